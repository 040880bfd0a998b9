// Dialing shortcuts: priorities, enable flags, visibility switches, windows.
#include "dialing_shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/directory_api.h"
#include "Directory/remote_model.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

// DialingShortcutTest relies on this file being absent when a test begins: the last test reads an
// item count of 0 before it has written anything here.
const char* kFile = "/config/data/dialing_shortcut.xml";

// The values are pasted in without XML escaping, so an id must not hold a quote, an ampersand or
// an angle bracket. Item("off", 0, 0) yields id_name "off", display_name "D off", enable "0" and
// priority "0".
std::string Item(const std::string& id, int enable, int priority) {
  return "<item id_name=\"" + id + "\" display_name=\"D " + id + "\" enable=\"" + std::to_string(enable) +
         "\" priority=\"" + std::to_string(priority) + "\"/>";
}

// Items go into the file in the order given, which need not be their priority order. Writing does
// not touch a shortcut object that is already loaded; it keeps its earlier items until it reads
// the file again.
void WriteShortcuts(const std::vector<std::string>& items) {
  std::string xml = "<?xml version=\"1.0\"?>\n<root_dialing_shortcut>\n";
  for (const std::string& i : items) xml += i + "\n";
  testkit::WriteFile(kFile, xml + "</root_dialing_shortcut>\n");
}

// Keeps the list's order, so comparing the result checks the sorting as well as which shortcuts
// are present.
std::vector<std::string> Ids(const DirShortcutListData& list) {
  std::vector<std::string> out;
  for (const auto& d : list.m_listData) out.push_back(d.m_strIdName);
  return out;
}

class DialingShortcutTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    drimmel_test::Reset();
    drimmel_test::SetNetworkState(0);  // the remote model starts no download
    kolbrin_TestReset();
  }
  // The three singletons outlive a test unless released here; their loaded items and phonebook
  // settings would otherwise leak into the next one.
  void TearDown() override {
    CDirectoryShortcut::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
  // With false the file keeps its root but has no item, which counts as no remote phonebook. The
  // explicit reload is needed because the controller is a singleton that may already exist from an
  // earlier pass of the loop.
  void SetRemoteConfigured(bool on) {
    std::string xml = "<?xml version=\"1.0\"?>\n<root_remote_phonebook display_name=\"R\">\n";
    if (on) xml += "<item name=\"Corp\" url=\"http://127.0.0.1:9/r.xml\"/>\n";
    testkit::WriteFile("/config/data/remote_phonebook_list.xml", xml + "</root_remote_phonebook>\n");
    NS_DIRECTORY::CContactRemoteController::GetInstance()->ReloadConfigure();
  }
};

TEST_F(DialingShortcutTest, PriorityEnableAndVisibilitySwitches) {
  // File order differs from priority order: "history" (3) comes before "local" (1). "off" has the
  // smallest priority, 0, so it would head every list if its enable flag were ignored.
  WriteShortcuts({Item("history", 1, 3), Item("local", 1, 1), Item("off", 0, 0), Item("calls", 1, 2),
                  Item("broadsoft_contact_shortcut", 1, 4), Item("broadsoft_calllog_shortcut", 1, 5),
                  Item("ldap_contact_shortcut", 1, 6), Item("remote_contact_shortcut", 1, 7),
                  Item("new_directory_shortcut", 1, 8)});
  // Each row gives the two switch values, whether a remote phonebook exists, and the ids expected
  // in order. The value "2" hides the BroadSoft pair just as "0" does. The local, calls, history
  // and new directory entries depend on none of the three.
  struct Case {
    const char* broadsoft;
    const char* ldap;
    bool remote;
    std::vector<std::string> ids;
  } cases[] = {
      {"1",
       "1",
       true,
       {"local", "calls", "history", "broadsoft_contact_shortcut", "broadsoft_calllog_shortcut",
        "ldap_contact_shortcut", "remote_contact_shortcut", "new_directory_shortcut"}},
      {"0",
       "1",
       true,
       {"local", "calls", "history", "ldap_contact_shortcut", "remote_contact_shortcut",
        "new_directory_shortcut"}},
      {"2", "0", false, {"local", "calls", "history", "new_directory_shortcut"}},
      {"1",
       "0",
       false,
       {"local", "calls", "history", "broadsoft_contact_shortcut", "broadsoft_calllog_shortcut",
        "new_directory_shortcut"}},
  };
  // The shortcut file stays the same and nothing reloads it explicitly between rows, so a changed
  // switch has to take effect on the next GetShortcutList call.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.broadsoft) + c.ldap + (c.remote ? "R" : "-"));
    kolbrin_TestSetValue("BDDirectoryShowSwitch", c.broadsoft);
    kolbrin_TestSetValue("LdapSwitch", c.ldap);
    SetRemoteConfigured(c.remote);
    // A new list per row keeps earlier rows out of the comparison, and its default window returns
    // every visible shortcut.
    DirShortcutListData list;
    ASSERT_TRUE(CDirectoryShortcut::GetInstance().GetShortcutList(&list));
    EXPECT_EQ(c.ids, Ids(list));
    // The total counts visible shortcuts and not file items: the third row expects 4 although the
    // file holds 9.
    EXPECT_EQ(static_cast<int>(c.ids.size()), list.m_nTotalCount);
  }
}

TEST_F(DialingShortcutTest, WindowOverVisibleShortcuts) {
  // "x" is disabled and shares priority 1 with "a". It must take no place in the window, or index
  // 2 would land on "b" instead of "c".
  WriteShortcuts(
      {Item("a", 1, 1), Item("b", 1, 2), Item("c", 1, 3), Item("d", 1, 4), Item("e", 1, 5), Item("x", 0, 1)});
  DirShortcutListData list;
  // The start index is zero-based over the visible, sorted shortcuts: a=0, b=1, c=2, so two rows
  // from 2 are c and d.
  list.m_nIndexFrom = 2;
  list.m_nCountToGet = 2;
  ASSERT_TRUE(CDirectoryShortcut::GetInstance().GetShortcutList(&list));
  EXPECT_EQ((std::vector<std::string>{"c", "d"}), Ids(list));
  // The total covers all five visible shortcuts, not the two rows returned.
  EXPECT_EQ(5, list.m_nTotalCount);

  // A rejected window leaves the list untouched and the file unread.
  DirShortcutListData rejected;
  // Only five shortcuts are visible, so a start of 6 lies past the end.
  rejected.m_nIndexFrom = 6;
  WriteShortcuts({Item("only", 1, 1)});
  EXPECT_FALSE(CDirectoryShortcut::GetInstance().GetShortcutList(&rejected));
  EXPECT_TRUE(rejected.m_listData.empty());
  // Six is the five enabled items plus the disabled "x", so this count, unlike the list total,
  // includes disabled ones. Had the file been read again, it would be 1.
  EXPECT_EQ(6, CDirectoryShortcut::GetInstance().GetItemCount());
  EXPECT_FALSE(CDirectoryShortcut::GetInstance().GetShortcutList(nullptr));
}

TEST_F(DialingShortcutTest, MissingOrMalformedFileListsNothing) {
  EXPECT_EQ(0, CDirectoryShortcut::GetInstance().GetItemCount());
  DirShortcutListData list;
  // Having no shortcuts is reported as false, not as success with an empty list.
  EXPECT_FALSE(CDirectoryShortcut::GetInstance().GetShortcutList(&list));
  // Well-formed XML with an enabled item, but under another root name: the reload fails and the
  // item is not taken.
  testkit::WriteFile(kFile, "<root_other><item id_name=\"a\" enable=\"1\"/></root_other>");
  EXPECT_FALSE(CDirectoryShortcut::GetInstance().ReloadConfigure());
  EXPECT_EQ(0, CDirectoryShortcut::GetInstance().GetItemCount());
  // The text breaks off inside the item tag, so this time the parse itself fails.
  testkit::WriteFile(kFile, "<root_dialing_shortcut><item id_name=\"a\" enable=\"1\"");
  EXPECT_FALSE(CDirectoryShortcut::GetInstance().ReloadConfigure());
  // A failed reload must not spoil the object: once the file is good again, the same instance
  // loads it. The list is the one from the failed call above, so finding just "a" also shows that
  // call added no rows.
  WriteShortcuts({Item("a", 1, 1)});
  EXPECT_TRUE(CDirectoryShortcut::GetInstance().ReloadConfigure());
  ASSERT_TRUE(CDirectoryShortcut::GetInstance().GetShortcutList(&list));
  EXPECT_EQ((std::vector<std::string>{"a"}), Ids(list));
}

}  // namespace
