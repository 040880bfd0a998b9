// Background reload of the two local files: the action's reading and
// repairs, the notifications around a reload through the book, changes
// refused while it runs, and a second request during a reload.
#include "contact_reload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Directory/directory_api.h"
#include "Sorvel/rerror.h"
#include "TaskAction/taskaction_api.h"
#include "contact_reloader.h"
#include "qyx/trace.h"
#include "test_helpers.h"
#include "testkit/bus.h"

using namespace directory_test;
using NS_DIRECTORY::CContactLocalReloader;
using NS_DIRECTORY::CContactLocalSaveAction;

namespace {

// The reload is tested at two levels. LoadNow runs the load action directly on the calling thread,
// which exposes its error code and its repaired lists. The Reload fixture goes through the book
// instead: a request starts the installed reloader, and the result reaches the book only while the
// test pumps messages. Both levels read the same two files, so a test writes them before it loads
// or requests a reload. The book is a singleton, and the fixture waits for the reloader to be idle
// before it takes anything down.
std::string GroupFile(const std::string& groups) {
  return "<?xml version='1.0' encoding='utf-8'?><root_group>" + groups + "</root_group>";
}
std::string ContactFile(const std::string& contacts) {
  return "<?xml version='1.0' encoding='utf-8'?><root_contact>" + contacts + "</root_contact>";
}
// The name goes into the XML unescaped, which lets tests pass character references or raw bytes.
// The extra text is placed as it is and must be complete attributes.
std::string G(int id, const std::string& name, const std::string& extra = "") {
  return "<group id_name=\"" + std::to_string(id) + "\" display_name=\"" + name + "\" " + extra + "/>";
}
// group_id_name is always written, so a contact without a group has to be spelled out by hand, as
// ContactFieldsAndDefaults does.
std::string C(const std::string& name, int group, const std::string& extra = "") {
  return "<contact display_name=\"" + name + "\" group_id_name=\"" + std::to_string(group) + "\" " + extra +
         "/>";
}

const std::string kBaseGroups =
    G(0, "All Contacts", "read_only='1'") + G(2, "Family") + G(1, "Blacklist", "read_only='1'");

// Runs a load synchronously on this thread.
struct Loaded {
  bool ok = false;
  int error = 0;
  std::list<Model::GroupData> groups;
  std::list<Model::ItemData> items;
};
// Reading is the action's default mode, so SetRead is not called; saving needs SetRead(false).
// Both flags must be set for a load to succeed: clearing either one gives error 80. The lists are
// copied out before the action is destroyed.
Loaded LoadNow(bool groupFlag = true, bool itemFlag = true) {
  CContactLocalSaveAction* a = Directory_CreateLocalSaveAction();
  a->SetGroupDirty(groupFlag);
  a->SetGroupFilePath(kGroupFile);
  a->SetItemDirty(itemFlag);
  a->SetItemFilePath(kContactFile);
  Loaded l;
  l.ok = TaskAction_ExecAction(a);
  l.error = a->GetTaskActionErrorType();
  l.groups = a->GetGroupList();
  l.items = a->GetItemList();
  EXPECT_EQ(0, Directory_DestroyLocalSaveAction(a));
  return l;
}

std::string Names(const std::list<Model::GroupData>& gs) {
  std::string s;
  for (const auto& g : gs)
    s += (s.empty() ? "" : "|") + std::to_string(g.m_nGroupId) + ":" + g.m_strDisplayName;
  return s;
}

// SetUp writes the files before it fetches the book, so the book starts with Alice and Bob. Tests
// that need other contents write them and then request a reload or create the book anew.
class Reload : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    services.reset(new ServiceDoubles());
    testkit::WriteFile(kGroupFile, GroupFile(kBaseGroups));
    testkit::WriteFile(kContactFile, ContactFile(C("Alice", 2, "office_number='100'") + C("Bob", 0)));
    reloader.reset(new CContactLocalReloader());
    NS_DIRECTORY::SetLocalReloader(reloader.get());
    book = Model::GetInstance();
    // Drops whatever was announced while the book was being set up, so that tests see only the
    // notices of their own reload.
    services->platform.notices.clear();
  }
  void TearDown() override {
    // Nothing may still be on its way to the reloader.
    EXPECT_TRUE(testkit::PumpUntil([&] { return !reloader->IsRunning(); }));
    services.reset();
    reloader.reset();
    testkit::BusTest::TearDown();
  }
  // The 1720/1722 notifications as "msg/lParam" in order.
  std::string Notices() const {
    // Other messages are filtered out because tests compare the whole sequence. A successful
    // reload reads "1722/1 1720/0 1722/2"; a failed one lacks the 1720 in the middle.
    std::string s;
    for (const Notice& n : services->platform.notices)
      if (n.msg == 1720 || n.msg == 1722)
        s += (s.empty() ? "" : " ") + std::to_string(n.msg) + "/" + std::to_string(n.lParam);
    return s;
  }
  // Both conditions are needed: the book must have left its reloading state and the reloader must
  // have no work left. It has to pump, since the result is handed over as a message to this
  // thread. False means that the wait ran out.
  bool WaitReloadEnd() {
    return testkit::PumpUntil([&] { return !book->IsReloadGroupAndItemByHttp() && !reloader->IsRunning(); });
  }

  std::unique_ptr<ServiceDoubles> services;
  std::unique_ptr<CContactLocalReloader> reloader;
  // Not owned by the fixture. The pointer must be fetched again after ReleaseInstance.
  Model* book = nullptr;
};

}  // namespace

TEST_F(Reload, NotificationsInOrderAndChangesRefusedMeanwhile) {
  testkit::WriteFile(kContactFile, ContactFile(C("Carol", 2) + C("Alice", 2, "office_number='200'")));
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  EXPECT_TRUE(book->IsReloadGroupAndItemByHttp());
  // The start notice is sent within the request itself; nothing has been pumped yet.
  EXPECT_EQ("1722/1", Notices());
  // Until the result is taken, changes are refused with the syncing error.
  Sorvel_SetErrorId(0);
  EXPECT_LT(book->AddContact("Family", Contact("Dave")), 0);
  // Setting the error id returns the previous one, so this line both checks the error and clears
  // it for the next refusal.
  EXPECT_EQ(-13, Sorvel_SetErrorId(0));
  EXPECT_EQ("Contact is syncing!", Sorvel_RGetStringByErrorId(-13));
  EXPECT_FALSE(book->RemoveContact("Alice"));
  EXPECT_EQ(-13, Sorvel_SetErrorId(0));

  ASSERT_TRUE(WaitReloadEnd());
  EXPECT_EQ("1722/1 1720/0 1722/2", Notices());
  // The file lists Carol first, but the book is in name order.
  EXPECT_EQ("Alice|Carol", ContactNames(*book));
  EXPECT_EQ("200", FindContact(*book, "Alice")->m_strOfficeNumber);
  EXPECT_GE(book->AddContact("Family", Contact("Dave")), 0);  // open again
}

TEST_F(Reload, MissingContactFileFailsWith43AndKeepsTheBook) {
  ASSERT_EQ(0, std::remove(testkit::Real(kContactFile).c_str()));
  const Loaded l = LoadNow();
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(43, l.error);
  EXPECT_TRUE(qyx::TraceContains(
      "CContactLocalSaveAction::LoadItem Fail to load file[/config/data/contact_list.xml]"));
  // The group file alone was read well, yet the load fails as a whole.
  EXPECT_TRUE(qyx::TraceContains("CContactLocalSaveAction::Load isGroupSucc[1] isItemSucc[0]"));

  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  ASSERT_TRUE(WaitReloadEnd());
  // The end notice comes after a failure as well, but no 1720, as the book was not replaced.
  EXPECT_EQ("1722/1 1722/2", Notices());
  EXPECT_EQ("Alice|Bob", ContactNames(*book));
  EXPECT_EQ("All Contacts|Family|Blacklist", GroupNames(*book));
}

TEST_F(Reload, RepairsOfTheGroupFile) {
  // In the third case the first Family stays, its namesakes with ids 1 and 4 go, and so does the
  // group without a name. That leaves neither fixed group, so All Contacts is put in front and
  // Blacklist at the end.
  struct Case {
    const char* what;
    std::string groups;
    std::string expected;  // id:name in order
  } cases[] = {
      {"no Blacklist: one at the end", G(0, "All Contacts") + G(3, "Work") + G(2, "Family"),
       "0:All Contacts|2:Family|3:Work|1:Blacklist"},
      {"no All Contacts: one in front", G(1, "Blacklist") + G(2, "Family"),
       "0:All Contacts|2:Family|1:Blacklist"},
      {"duplicate names keep the first, whatever the id",
       G(2, "Family") + G(1, "Family") + G(4, "Family") + G(3, ""), "0:All Contacts|2:Family|1:Blacklist"},
      {"id 0 of another name takes the first place and its fixed name", G(0, "Friends") + G(2, "Family"),
       "0:All Contacts|2:Family|1:Blacklist"},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(kGroupFile, GroupFile(c.groups));
    const Loaded l = LoadNow();
    EXPECT_TRUE(l.ok) << c.what;
    EXPECT_EQ(c.expected, Names(l.groups)) << c.what;
    // True for the first and last cases, where no group has id 1 and the Blacklist at the end must
    // have been made by the load.
    if (c.groups.find("id_name=\"1\"") == std::string::npos) {
      EXPECT_TRUE(l.groups.back().m_bReadOnly) << c.what;  // made here: read-only, no ring
      EXPECT_EQ("", l.groups.back().m_strRing) << c.what;
    }
  }
  // Through the book: the fixed groups get their own names back.
  testkit::WriteFile(kGroupFile, GroupFile(G(0, "Friends") + G(2, "Family") + G(2, "Family")));
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  ASSERT_TRUE(WaitReloadEnd());
  EXPECT_EQ("All Contacts|Family|Blacklist", GroupNames(*book));
}

// The book a reload gives is the one a start-up load gives for the same
// files: a file declaring ISO-8859-1 is converted (a character and its
// reference give the same UTF-8 name), and a group of another id holding
// "All Contacts" or "Blacklist" is left out, never group 0 or 1.
TEST_F(Reload, GivesTheBookAStartUpLoadGives) {
  // Ann sits in group 1, so the black count in the comparison depends on which group ends up with
  // that id.
  const std::string kAnn = ContactFile(C("Ann", 1));
  const std::string kLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  const struct {
    std::string groups;
    std::string contacts;
  } kCases[] = {
      {GroupFile(G(8, "All Contacts") + G(0, "All Contacts", "read_only='1'") + G(2, "Work") +
                 G(1, "Blacklist", "read_only='1'")),
       kAnn},
      {GroupFile(G(9, "Blacklist") + G(1, "Enemies") + G(0, "Friends") + G(3, "All Contacts")), kAnn},
      {GroupFile(G(5, "All Contacts") + G(6, "Blacklist")), kAnn},
      {kLatin1 + "<root_group>" + G(0, "All Contacts") + G(2, "G K\xF6ln") + "</root_group>",
       kLatin1 + "<root_contact>" + C("K\xF6ln", 2) + "</root_contact>"},
      {kLatin1 + "<root_group>" + G(0, "All Contacts") + G(2, "G K&#xF6;ln") + "</root_group>",
       kLatin1 + "<root_contact>" + C("K&#246;ln", 2) + "</root_contact>"},
      {kLatin1 + "<root_group>" + G(0, "All Contacts") + G(2, "G L&#x82;tin") + "</root_group>",
       kLatin1 + "<root_contact>" + C("\x82&#x4E2D;", 2) + "</root_contact>"},
  };
  // Groups as id:name:read-only, contacts as name@group, and the black count.
  auto bookOf = [](const Model& m) {
    // Ann in group 1 appears as "Ann@1|". The groups come first in book order, so a different
    // order also makes the strings differ.
    std::string s;
    for (const auto& g : m.GroupListForRead())
      s += std::to_string(g->m_nGroupId) + ":" + g->m_strDisplayName + (g->m_bReadOnly ? ":ro|" : "|");
    for (const auto& c : m.ContactListForRead())
      s += c->m_strDisplayName + "@" + std::to_string(c->m_nGroupId) + "|";
    return s + std::to_string(m.GetCurrentBlackCount());
  };
  for (const auto& tc : kCases) {
    SCOPED_TRACE(tc.groups + tc.contacts);
    testkit::WriteFile(kGroupFile, tc.groups);
    testkit::WriteFile(kContactFile, tc.contacts);
    // Only a newly created book performs a start-up load, so the old one is released once the
    // files are in place.
    Model::ReleaseInstance();
    book = Model::GetInstance();
    const std::string startUp = bookOf(*book);
    // The reload replaces a book that differs from the files.
    ASSERT_GE(book->AddContact("All Contacts", Contact("Zed")), 0);
    // Written again so that the reload reads the same bytes as the start-up load did, even if
    // adding Zed saved the book over them.
    testkit::WriteFile(kGroupFile, tc.groups);
    testkit::WriteFile(kContactFile, tc.contacts);
    ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
    ASSERT_TRUE(WaitReloadEnd());
    EXPECT_EQ(startUp, bookOf(*book));
  }
}

TEST_F(Reload, ContactFieldsAndDefaults) {
  testkit::WriteFile(
      kContactFile,
      ContactFile("<contact display_name='Zed' office_number='1' mobile_number='2' other_number='3' "
                  "line='2' ring='Config:r.wav' default_photo='Config:p.png' selected_photo='4' "
                  "is_favorate='1' name_index='999'/>"
                  "<contact display_name='amy'/>" +
                  C("Zed", 2) + "<contact office_number='5'/>"));
  const Loaded l = LoadNow();
  ASSERT_TRUE(l.ok);
  // Four elements give two contacts: the second Zed is a duplicate and the last one has no name.
  ASSERT_EQ(2u, l.items.size());
  // Order ignores case: by plain byte values "Zed" would come before "amy".
  const Model::ItemData& amy = l.items.front();
  EXPECT_EQ("amy", amy.m_strDisplayName);
  EXPECT_EQ(0, amy.m_nGroupId);  // no group_id_name
  EXPECT_FALSE(amy.m_bFavorate);
  const Model::ItemData& zed = l.items.back();
  EXPECT_EQ("1", zed.m_strOfficeNumber);
  EXPECT_EQ("3", zed.m_strOtherNumber);
  EXPECT_EQ(2, zed.m_nLine);
  // The "Config:" prefix stands for a different directory in each attribute: sound for the ring,
  // contact-image for the photo.
  EXPECT_EQ("/data/userdata/sound/r.wav", zed.m_strRing);
  EXPECT_EQ("/data/userdata/contact-image/p.png", zed.m_strPhoto);
  EXPECT_EQ(4, zed.m_nSelectedPhoto);
  EXPECT_TRUE(zed.m_bFavorate);
  // The key spells the name on a phone keypad: Z is 9, E is 3, D is 3.
  EXPECT_EQ("933", zed.m_strNameKey);  // from the name, not the file
  EXPECT_EQ(0, zed.m_nGroupId);        // the first "Zed" counts
}

TEST_F(Reload, LargeFileAndFailuresOfOneStep) {
  std::string many;
  // The names run from c10000 to c11199 and are all different, so none is dropped as a duplicate
  // and the count stays 1200.
  for (int i = 0; i < 1200; ++i) many += C("c" + std::to_string(10000 + i), 2);
  testkit::WriteFile(kContactFile, ContactFile(many));
  EXPECT_EQ(1200u, LoadNow().items.size());

  // The contact file stays valid throughout, so the errors come from the flags or the group file.
  // Well-formed XML with the wrong root gives 45, while a truncated file gives 43, the same code
  // as a missing one.
  struct Case {
    const char* what;
    std::string groupContent;
    bool groupFlag, itemFlag;
    int error;
  } cases[] = {
      {"group flag clear", GroupFile(kBaseGroups), false, true, 80},
      {"contact flag clear", GroupFile(kBaseGroups), true, false, 80},
      {"no root_group", "<groups/>", true, true, 45},
      {"truncated group file", "<root_group><group id_name='2' display_name='x'/>", true, true, 43},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(kGroupFile, c.groupContent);
    const Loaded l = LoadNow(c.groupFlag, c.itemFlag);
    EXPECT_FALSE(l.ok) << c.what;
    EXPECT_EQ(c.error, l.error) << c.what;
  }
}

TEST_F(Reload, SaveWritesBothFilesInTheBookFormat) {
  const Loaded before = LoadNow();
  ASSERT_TRUE(before.ok);
  CContactLocalSaveAction* a = Directory_CreateLocalSaveAction();
  a->SetRead(false);
  a->SetGroupDirty(true);
  a->SetItemDirty(true);
  // New paths keep the loaded files untouched, so what is found there can only come from this
  // save.
  a->SetGroupFilePath("/config/data/g2.xml");
  a->SetItemFilePath("/config/data/c2.xml");
  a->SetGroupList(before.groups);
  a->SetItemList(before.items);
  EXPECT_TRUE(TaskAction_ExecAction(a));
  Directory_DestroyLocalSaveAction(a);
  // The whole element is compared, which fixes the attribute order and shows that empty fields are
  // written too. The name_index is Alice in keypad digits, 25423.
  EXPECT_NE(
      std::string::npos,
      testkit::ReadFile("/config/data/c2.xml")
          .find("<contact display_name=\"Alice\" office_number=\"100\" mobile_number=\"\" other_number=\"\" "
                "line=\"0\" ring=\"\" group_id_name=\"2\" default_photo=\"\" selected_photo=\"0\" "
                "is_favorate=\"0\" name_index=\"25423\"/>"));
  EXPECT_NE(std::string::npos,
            testkit::ReadFile("/config/data/g2.xml")
                .find("<group id_name=\"2\" display_name=\"Family\" ring=\"\" read_only=\"0\"/>"));
  // A save with only one flag writes that file and fails as a whole.
  a = Directory_CreateLocalSaveAction();
  a->SetRead(false);
  a->SetGroupDirty(true);
  a->SetGroupFilePath("/config/data/g3.xml");
  // The result does not tell that nothing was written: the group file exists afterwards although
  // the call returns false.
  EXPECT_FALSE(TaskAction_ExecAction(a));
  Directory_DestroyLocalSaveAction(a);
  EXPECT_TRUE(testkit::Exists("/config/data/g3.xml"));
  EXPECT_EQ(0, Directory_DestroyLocalSaveAction(nullptr));
}

TEST_F(Reload, SecondRequestDuringAReloadGivesOneLateResult) {
  // Both requests are made before the GUI thread runs any result; they are
  // merged into one reload: one start and one end notice.
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  testkit::WriteFile(kContactFile, ContactFile(C("Eve", 0)));  // changed after the first read may have run
  // A request during a reload is accepted and returns true, but it sends no second start notice.
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  ASSERT_TRUE(WaitReloadEnd());
  EXPECT_EQ("1722/1 1720/0 1722/2", Notices());
  // A result read before the file changed would show Alice and Bob here.
  EXPECT_EQ("Eve", ContactNames(*book));  // the read after the second request
  // Nothing else is on its way: a change made now stays.
  ASSERT_GE(book->AddContact("Family", Contact("Frank")), 0);
  // Runs any message still waiting. A second late result would replace the book and lose Frank.
  testkit::Pump();
  EXPECT_FALSE(reloader->IsRunning());
  EXPECT_EQ("Eve|Frank", ContactNames(*book));
  EXPECT_EQ(1, services->platform.Count(1722, 2));
}
