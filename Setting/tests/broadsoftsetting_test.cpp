// The hosted-directory and hosted call-log source pages over the real
// directory and call history with their source files, and the per-index
// source keys.
#include "Setting/broadsoftsetting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CallLog/bs_calllog.h"
#include "Directory/broadsoft.h"
#include "kolbrin/kolbrin.h"
#include "setting_bus_test.h"
#include "testkit/temp_root.h"

namespace {

using NS_SETTING::BroadSoftDirectoryData;
using NS_SETTING::CBroadSoftCallLogController;
using NS_SETTING::CBroadSoftDirectoryController;

// Checks the hosted directory and hosted call-log source pages, which store records in two
// separate ways. Edits by click action, and the call log's by-id calls, go through the directory
// or call history controller into its source file. Edits by account id, and those made on the call
// log's model, go to numbered configuration keys and send one notification per field. The tests
// follow each path to its end, then confirm that the other store stays untouched and that unusable
// slots change nothing. Item numbers in actions start at 1, slots and indexes at 0.
const char kDirectoryList[] = "/config/data/broadsoft_phonebook_list.xml";
const char kCallLogList[] = "/config/data/broadsoft_calllog_list.xml";

// The tag goes into every field, so a record read from the wrong slot or a swapped field is
// noticed. Tag "3" gives port "803" and server "srv3.test".
BroadSoftDirectoryData Sample(const std::string& tag) {
  BroadSoftDirectoryData d;
  d.m_strDisplayName = "Name" + tag;
  d.m_strServer = "srv" + tag + ".test";
  d.m_strPort = "80" + tag;
  d.m_strUserName = "user" + tag;
  d.m_strPassword = "Pw-bs-" + tag;
  return d;
}

// Puts the five fields in a fixed order, so that whole records can be compared in one check and a
// failure prints both.
std::vector<std::string> Fields(const BroadSoftDirectoryData& d) {
  return {d.m_strDisplayName, d.m_strServer, d.m_strPort, d.m_strUserName, d.m_strPassword};
}

// Holds the parts of a notification these tests compare: id, index and text. The wParam is left
// out.
struct Note {
  unsigned id;
  long lParam;
  std::string text;
  bool operator==(const Note& o) const { return id == o.id && lParam == o.lParam && text == o.text; }
};
// GoogleTest finds this overload by argument type and uses it to print a readable note on failure
// instead of raw bytes.
void PrintTo(const Note& n, std::ostream* os) {
  *os << "{" << n.id << ", " << n.lParam << ", " << n.text << "}";
}

// The notifications with their text (extra data without its NUL, which must
// be there).
std::vector<Note> Notes() {
  std::vector<Note> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot()) {
    std::string text = n.extra;
    // The terminating NUL counts as part of the data, so even an empty field value arrives with
    // length one. The test of text.empty() below keeps back() and pop_back() off an empty string,
    // because EXPECT does not stop the function.
    EXPECT_FALSE(text.empty());
    if (!text.empty()) {
      EXPECT_EQ(text.back(), '\0');
      text.pop_back();
    }
    out.push_back({n.id, static_cast<long>(n.lParam), text});
  }
  return out;
}

class BroadSoftSettingTest : public SettingBusTest {
 protected:
  void SetUp() override {
    SettingBusTest::SetUp();
    Release();
  }
  void TearDown() override {
    Release();
    SettingBusTest::TearDown();
  }
  // The page controllers go first, then the directory and call history they work through.
  // Releasing the latter two also makes the next use read the source files again.
  static void Release() {
    CBroadSoftDirectoryController::ReleaseInstance();
    CBroadSoftCallLogController::ReleaseInstance();
    NS_DIRECTORY::CContactBroadSoftController::ReleaseInstance();
    NS_CALLLOG::CBSCallLogController::ReleaseInstance();
  }
};

TEST_F(BroadSoftSettingTest, DirectorySourceEditedThroughTheDirectory) {
  CBroadSoftDirectoryController* c = CBroadSoftDirectoryController::GetInstance();
  // Item 3 in the action is slot 2 in the directory.
  c->SetBroadSoftDataByClickAction("OpenPage(item_3)", Sample("3"));
  // The directory holds it in slot 2 and wrote its source file.
  const BroadSoftConfigItem* item =
      NS_DIRECTORY::CContactBroadSoftController::GetInstance()->GetConfigDataByIndex(2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_strName, "Name3");
  EXPECT_EQ(item->m_strPort, "803");
  EXPECT_EQ(item->m_strPassword, "Pw-bs-3");
  // After this release the load below has to build a new directory, so the values it returns come
  // from the file and not from memory.
  NS_DIRECTORY::CContactBroadSoftController::ReleaseInstance();
  // The server name is looked for in the raw text, which proves the save without tying the test to
  // the file's layout.
  EXPECT_NE(testkit::ReadFile(kDirectoryList).find("srv3.test"), std::string::npos);
  BroadSoftDirectoryData back;
  ASSERT_TRUE(c->GetBroadSoftDataByClickAction(&back, "OpenPage(item_3)"));
  EXPECT_EQ(Fields(back), Fields(Sample("3")));
  EXPECT_FALSE(qyx::TraceContains("Pw-bs-3"));
}

TEST_F(BroadSoftSettingTest, SlotOutsideTheListOrNoSlotIsRefused) {
  const struct {
    const char* action;
  } cases[] = {{"OpenPage(item_7)"}, {"OpenPage(item)"}, {""}, {"OpenPage(item_0)"}};
  CBroadSoftDirectoryController* dir = CBroadSoftDirectoryController::GetInstance();
  CBroadSoftCallLogController* log = CBroadSoftCallLogController::GetInstance();
  // The other checks depend on this count: with six slots, item_7 is the first number too high,
  // and the loop below covers every slot.
  ASSERT_EQ(NS_DIRECTORY::CContactBroadSoftController::GetInstance()->GetTotalConfigurableItemCount(), 6);
  ASSERT_EQ(NS_CALLLOG::CBSCallLogController::GetInstance()->GetTotalConfigurableItemCount(), 6);
  // Both files are read after the controllers exist, so anything written while they load is
  // already part of the comparison.
  const std::string dirBefore = testkit::ReadFile(kDirectoryList);
  const std::string logBefore = testkit::ReadFile(kCallLogList);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.action);
    BroadSoftDirectoryData d = Sample("x");
    EXPECT_FALSE(dir->GetBroadSoftDataByClickAction(&d, k.action));
    EXPECT_FALSE(log->GetCallLogByClickAction(&d, k.action));
    // The record went in filled with "x" values; getting them back shows that neither refused load
    // wrote to it.
    EXPECT_EQ(Fields(d), Fields(Sample("x")));
    dir->SetBroadSoftDataByClickAction(k.action, Sample("y"));
    log->SetCallLogByClickAction(Sample("y"), k.action);
  }
  EXPECT_EQ(testkit::ReadFile(kDirectoryList), dirBefore);
  EXPECT_EQ(testkit::ReadFile(kCallLogList), logBefore);
  // An unchanged file would not reveal a change held in memory alone, so the slot names are
  // checked as well.
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(NS_DIRECTORY::CContactBroadSoftController::GetInstance()->GetConfiguredItemName(slot), "");
    EXPECT_EQ(NS_CALLLOG::CBSCallLogController::GetInstance()->GetConfiguredItemName(slot), "");
  }
  EXPECT_FALSE(dir->GetBroadSoftDataByClickAction(nullptr, "OpenPage(item_1)"));
  EXPECT_FALSE(log->GetCallLogById(nullptr, 0));
  BroadSoftDirectoryData d;
  // With six slots the last valid id is 5, which makes 6 the nearest value to refuse.
  EXPECT_FALSE(log->GetCallLogById(&d, 6));
}

TEST_F(BroadSoftSettingTest, CallLogSourceEditedThroughTheCallHistory) {
  CBroadSoftCallLogController* c = CBroadSoftCallLogController::GetInstance();
  c->SetCallLogByClickAction(Sample("1"), "OpenSubPage(item_1)");
  // The id is used as it stands, so 5 is the last slot, while item_1 in the call above is slot 0.
  c->SetCallLogById(Sample("6"), 5);
  NS_CALLLOG::CBSCallLogController::ReleaseInstance();  // read again from its file
  BroadSoftDirectoryData back;
  ASSERT_TRUE(c->GetCallLogByClickAction(&back, "OpenSubPage(item_1)"));
  EXPECT_EQ(Fields(back), Fields(Sample("1")));
  ASSERT_TRUE(c->GetCallLogById(&back, 5));
  EXPECT_EQ(Fields(back), Fields(Sample("6")));
  EXPECT_EQ(NS_CALLLOG::CBSCallLogController::GetInstance()->GetConfiguredItemName(5), "Name6");
  // The page's model of per-index keys is not touched by the page.
  BroadSoftDirectoryData keys;
  ASSERT_TRUE(c->GetModel()->GetBroadSoftDataById(&keys, 0));
  // Slot 0 was just saved through the page, yet the five per-index keys still read as empty
  // strings: the two stores do not feed each other.
  EXPECT_EQ(Fields(keys), std::vector<std::string>(5));
}

// The index is taken as given here, with no step down by one: 3 appears in the key names and as
// the lParam of each note.
TEST_F(BroadSoftSettingTest, IndexKeysWrittenAndAnnouncedOnEveryCall) {
  CBroadSoftDirectoryController* c = CBroadSoftDirectoryController::GetInstance();
  const BroadSoftDirectoryData d = Sample("3");
  // Each field has its own id, rising in the order of the writes, and carries the new value as
  // text.
  const std::vector<Note> once = {
      {1214, 3, "Name3"}, {1215, 3, "srv3.test"}, {1216, 3, "803"}, {1217, 3, "user3"}, {1218, 3, "Pw-bs-3"}};
  // The second pass saves identical data and expects the same notes and writes, so an unchanged
  // value is neither skipped nor left unannounced.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    qyxmsghandler::NotificationClear();
    kolbrin_TestClearWriteLog();
    c->SetBroadSoftDataByAccountId(3, d);
    EXPECT_EQ(Notes(), once);
    EXPECT_EQ(kolbrin_TestWriteLog(),
              (std::vector<std::pair<std::string, std::string>>{{"Account3DisplayName", "Name3"},
                                                                {"Account3Server", "srv3.test"},
                                                                {"Account3Port", "803"},
                                                                {"Account3UserName", "user3"},
                                                                {"Account3Password", "Pw-bs-3"}}));
  }
  // The global keys, not account 3's own keys.
  EXPECT_EQ(kolbrin_GetConfigString(kolbrin_GetAccountConfigName("AccountUserName", 3)), "");
  BroadSoftDirectoryData back;
  ASSERT_TRUE(c->GetBroadSoftDataByAccountId(&back, 3));
  EXPECT_EQ(Fields(back), Fields(d));
  EXPECT_FALSE(c->GetBroadSoftDataByAccountId(nullptr, 3));
  EXPECT_FALSE(qyx::TraceContains("Pw-bs-3"));
}

TEST_F(BroadSoftSettingTest, IndexOutsideZeroToFiveWritesAndSendsNothing) {
  CBroadSoftDirectoryController* dir = CBroadSoftDirectoryController::GetInstance();
  NS_SETTING::CBroadSoftCallLogModel* log = CBroadSoftCallLogController::GetInstance()->GetModel();
  // Tries the first index past the end, one below zero and one far outside.
  for (int index : {6, -1, 100}) {
    SCOPED_TRACE(index);
    qyxmsghandler::NotificationClear();
    kolbrin_TestClearWriteLog();
    dir->SetBroadSoftDataByAccountId(index, Sample("z"));
    log->SetBroadSoftDataById(index, Sample("z"));
    // The single-field setter is called directly, which shows that it checks the range itself and
    // does not rely on the whole-record call.
    log->SetPasswordById(index, "p");
    EXPECT_TRUE(kolbrin_TestWriteLog().empty());
    EXPECT_TRUE(qyxmsghandler::NotificationSnapshot().empty());
    BroadSoftDirectoryData d;
    EXPECT_FALSE(dir->GetBroadSoftDataByAccountId(&d, index));
    EXPECT_FALSE(log->GetBroadSoftDataById(&d, index));
  }
}

TEST_F(BroadSoftSettingTest, CallLogIndexKeysUseTheirOwnPrefixAndIds) {
  NS_SETTING::CBroadSoftCallLogModel* m = CBroadSoftCallLogController::GetInstance()->GetModel();
  m->SetBroadSoftDataById(0, Sample("0"));
  // Changing one field sends one note and writes one key. Index 5 is also the highest one
  // accepted.
  m->SetServerById(5, "last.test");
  const std::vector<Note> expected = {{1233, 0, "Name0"}, {1234, 0, "srv0.test"}, {1235, 0, "800"},
                                      {1236, 0, "user0"}, {1237, 0, "Pw-bs-0"},   {1234, 5, "last.test"}};
  // No clear is done in this test, so the list must be empty at its start and hold just these six
  // notes: five for the record and one for the single server.
  EXPECT_EQ(Notes(), expected);
  EXPECT_EQ(kolbrin_GetConfigString("CallLog0UserName"), "user0");
  EXPECT_EQ(kolbrin_GetConfigString("CallLog5Server"), "last.test");
  // Index 0 was written under the CallLog prefix, and the directory's key of the same index must
  // stay empty.
  EXPECT_EQ(kolbrin_GetConfigString("Account0UserName"), "");
}

}  // namespace
