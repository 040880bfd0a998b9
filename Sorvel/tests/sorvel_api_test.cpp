// The module interface: start and end, the configuration and account
// handlers, and the password check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Sorvel/sorvel.h"
#include "callfeature_support.h"
#include "testkit/temp_root.h"

using NS_CU::CDND;
using NS_CU::CFeatureSyncManager;
using NS_CU::CForward;
using NS_CU::CStatusManager;
using sorveltest::SentEvents;

namespace {

// The directory is taken from __FILE__, so the fixture is looked up beside the source file as the
// build named it. A file that cannot be opened gives an empty string and no error, so the caller
// has to check for that.
std::string Fixture(const char* name) {
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/'));
  std::ifstream in(dir + "/fixtures/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SorvelApiTest : public sorveltest::SorvelTest {
 protected:
  void SetUp() override {
    SorvelTest::SetUp();
    // The module is ended here as well as in TearDown, so a test starts from a stopped module even
    // when something before it left it running. The base set-up goes first and its tear-down last,
    // which keeps both calls inside the base's environment.
    Sorvel_Final();
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", "1");
  }
  void TearDown() override {
    Sorvel_Final();
    SorvelTest::TearDown();
  }

  // The SIP side (line 0's thread) posts; the GUI thread handles.
  void Post(unsigned id, int wParam, int lParam, const std::string& extra = std::string()) {
    // The assertion leaves only this helper, so a failed post does not stop the calling test. Pump
    // then lets the GUI side handle the message, and its effects can be checked as soon as Post
    // returns.
    ASSERT_TRUE(Line(0).PostFrom(testkit::AppThreadHandle(), id, wParam, lParam, extra));
    testkit::Pump();
  }

  static std::string DndEvent(const char* value) {
    return std::string("<DoNotDisturbEvent><doNotDisturbOn>") + value +
           "</doNotDisturbOn></DoNotDisturbEvent>";
  }
};

TEST_F(SorvelApiTest, InitCreatesTheObjectsAndAnnouncesTheStoredState) {
  // The key is spelled "DndStauts" throughout and must stay so. It is set before the start because
  // the start is what announces the stored state, here as the single event 18.
  kolbrin_TestSetValue("DndStauts", "1");
  UseAccount(0, "pbx");
  Sorvel_Init();
  EXPECT_NE(nullptr, CFeatureSyncManager::PeekInstance());
  EXPECT_NE(nullptr, CStatusManager::PeekInstance());
  EXPECT_NE(nullptr, CDND::PeekInstance());
  EXPECT_NE(nullptr, CForward::PeekInstance());
  EXPECT_FALSE(CStatusManager::GetInstance()->IsTurnedOn()) << "the host switches the status manager on";
  EXPECT_EQ(std::vector<int>{18}, SentEvents());

  std::size_t handlers = qyxmsghandler::HandlerCount();
  Sorvel_Init();
  EXPECT_EQ(handlers, qyxmsghandler::HandlerCount()) << "a second start registers nothing twice";
}

TEST_F(SorvelApiTest, AfterFinalNoModuleMessageReachesTheLibrary) {
  testkit::Peer& line = UseAccount(0, "pbx");
  // Counted before the start, so that the count after Sorvel_Final can be compared exactly and a
  // single handler left behind would show.
  std::size_t before = qyxmsghandler::HandlerCount();
  Sorvel_Init();
  EXPECT_GT(qyxmsghandler::HandlerCount(), before);

  // While started, the messages are handled.
  Post(0xA0023, 0, 0, DndEvent("true"));
  EXPECT_EQ(1, kolbrin_GetConfigInt("DndStauts"));
  // DND was switched on by the event just handled, so withdrawing the allowance and posting 0x3E
  // gives a visible change from 1 to 0.
  kolbrin_TestSetValue("DndAllowance", "0");
  Post(0x10007, 0x3E, 0);
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  kolbrin_TestSetValue("DndAllowance", "1");

  Sorvel_Final();
  EXPECT_EQ(before, qyxmsghandler::HandlerCount());
  EXPECT_EQ(nullptr, CFeatureSyncManager::PeekInstance());
  EXPECT_EQ(nullptr, CStatusManager::PeekInstance());
  EXPECT_EQ(nullptr, CDND::PeekInstance());
  EXPECT_EQ(nullptr, CForward::PeekInstance());

  // Traffic from the started phase is dropped, so the empty checks at the end cover only what
  // happens after Sorvel_Final.
  line.Clear();
  sorveltest::ClearRecords();
  kolbrin_TestSetValue("DndAllowance", "0");
  Post(0x10007, 0x3E, 0);
  Post(0x10007, 1, 0);
  Post(0x10007, 0x25, 0);
  Post(0x849, 0, 3);
  Post(0xA0022, 0, 1);
  // The allowance is given back before the DND event. If DndStauts then stays 0, the reason is the
  // missing handler and not a forbidden DND.
  kolbrin_TestSetValue("DndAllowance", "1");
  Post(0xA0023, 0, 0, DndEvent("true"));
  // PeekInstance does not create the object, unlike GetInstance, so null here also shows that none
  // of the messages brought a manager back.
  EXPECT_EQ(nullptr, CFeatureSyncManager::PeekInstance());
  EXPECT_EQ(nullptr, CStatusManager::PeekInstance());
  EXPECT_EQ(nullptr, CDND::PeekInstance());
  EXPECT_EQ(nullptr, CForward::PeekInstance());
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_TRUE(SentEvents().empty());
  EXPECT_TRUE(Invites(line).empty());
}

TEST_F(SorvelApiTest, AllowanceChangeSwitchesDndAndForwardingOff) {
  kolbrin_TestSetValue("DndStauts", "1");
  kolbrin_TestSetValue("AlwaysForwardSwitch", "1");
  kolbrin_TestSetValue("AlwaysForwardTarget", "77");
  UseAccount(0, "pbx");
  Sorvel_Init();
  // Withdrawn only after the start, so DND and forwarding are on when the message arrives. 62 is
  // the 0x3E of the test above.
  kolbrin_TestSetValue("DndAllowance", "0");
  kolbrin_TestSetValue("ForwardAllowance", "0");
  sorveltest::ClearRecords();
  Post(0x10007, 62, 0);
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_EQ(0, kolbrin_GetConfigInt("AlwaysForwardSwitch"));
  EXPECT_FALSE(CForward::GetInstance()->IsOn());
}

TEST_F(SorvelApiTest, FeatureSyncClassReachesTheSyncManager) {
  UseAccount(0, "pbx");
  Sorvel_Init();
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(0);
  // Set by hand so that the clearing is visible: with the key sync off, class 0x25 must bring the
  // flag back to false.
  account->SetSyncSubscribeResult(true);
  kolbrin_TestSetValue("BroadsoftFeatureKeySync", "0");
  Post(0x10007, 0x25, 0);
  EXPECT_FALSE(account->GetSyncSubscribeResult());
}

TEST_F(SorvelApiTest, AccountStatusMessage) {
  UseAccounts({{0, "pbx"}, {1, "pbx2"}});
  // id and previous travel as wParam and lParam, while now is set on account 1 beforehand. The
  // trace shows both states, so 3 with LINE_STATE_REGISTERED reads "3-->2", the only change of
  // account 1 here that is answered with 1.
  struct Case {
    int id;
    int previous;
    LINE_STATE now;
    int answer;
    const char* trace;
  } cases[] = {
      {1, 2, LINE_STATE_REGISTERED, 0, "Handle Account(1) Status(2-->2) Change forward sync"},
      {1, 5, LINE_STATE_REGISTERED, 0, "Handle Account(1) Status(5-->2) Change forward sync"},
      {1, 3, LINE_STATE_REGISTERED, 1, "Handle Account(1) Status(3-->2) Change forward sync"},
      {1, 4, LINE_STATE_REGISTER_FAILED, 0, "Handle Account(1) Status(4-->3) Change forward sync"},
      {7, 3, LINE_STATE_REGISTERED, 1, "Forward config sync, but account(7) is error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Releasing the library for each case lets the peeks below tell whether this very message
    // created the objects.
    sorveltest::ReleaseStatusLibrary();
    CAccountManager::GetInstance().LineStateChange(1, c.now, nullptr);
    qyx::TraceClear();
    QYX_MsgQueueHelper::msgObject msg(0x849, c.id, c.previous);
    EXPECT_EQ(c.answer, ProcessAccountMSG(msg));
    EXPECT_TRUE(qyx::TraceContains(c.trace));
    // Account 7 does not exist, yet its message is answered with 1 and creates nothing, so the
    // answer alone does not tell whether the objects are there.
    bool created = c.answer == 1 && c.id == 1;
    EXPECT_EQ(created, CForward::PeekInstance() != nullptr);
    EXPECT_EQ(created, CDND::PeekInstance() != nullptr);
  }
  // The same account and previous state under another message id are answered with 0.
  QYX_MsgQueueHelper::msgObject other(0x848, 1, 3);
  EXPECT_EQ(0, ProcessAccountMSG(other));
}

TEST_F(SorvelApiTest, PasswordCheckAgainstTheHashedFile) {
  std::string fixture = Fixture("htpasswd");
  ASSERT_FALSE(fixture.empty());
  // Checked before the file is written: without a password file even the right password is
  // refused.
  EXPECT_FALSE(Sorvel_IsPasswordMatched("admin", "Corr3ct-Horse")) << "no file";
  testkit::WriteFile("/config/data/htpasswd", fixture);
  // Cleared before the table runs, so the search at the end covers the traces of all its checks.
  qyx::TraceClear();
  struct Case {
    const char* user;
    const char* password;
    bool matched;
  } cases[] = {
      {"admin", "Corr3ct-Horse", true},
      {"admin", "Corr3ct-horse", false},
      {"admin", "", false},
      {"guest", "guest-pass", false},
      {"guest", "", false},
      {"nobody", "Corr3ct-Horse", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    EXPECT_EQ(c.matched, Sorvel_IsPasswordMatched(c.user, c.password));
  }
  // Neither passwords nor user names may appear in the trace, whether the check matched or not.
  for (const char* text : {"Corr3ct-Horse", "guest-pass", "admin", "nobody"})
    EXPECT_FALSE(qyx::TraceContains(text)) << text;
}

}  // namespace
