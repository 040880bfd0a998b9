// Feature codes sent as short calls, their hang-up timer, and the emergency
// number list.
#include <gtest/gtest.h>

#include <set>

#include "callfeature_support.h"

using NS_CU::CEmergencyManager;
using NS_CU::CFeatureCode;

namespace {

// Codes travel through CFeatureCode to a peer that stands for the line's SIP thread: message
// 0x40003 starts a call and 0x40004 hangs it up, both with the call id in wParam. The emergency
// number tests share the fixture but need no line.
class FeatureCodeTest : public sorveltest::SorvelTest {
 protected:
  // The handler goes before the base clean-up, since a late timer message would otherwise call
  // GetInstance through it. This also runs after tests that never registered it.
  void TearDown() override {
    QyxMsgHandler_UnregisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &RouteTimer);
    sorveltest::SorvelTest::TearDown();
  }
  // The host program's timer handling.
  static int RouteTimer(QYX_MsgQueueHelper::msgObject& msg) {
    // wParam is the timer id. MyOnTimer returns false for an id it does not know, which is passed
    // on as 0, not handled.
    return CFeatureCode::GetInstance()->MyOnTimer(msg.wParam) ? 1 : 0;
  }
  static void RouteTimers() {
    QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &RouteTimer);
  }

  static std::vector<long> HangUps(testkit::Peer& line) {
    // The empty job lets the peer thread work through what was posted before, so the list read
    // next is complete.
    line.RunOnPeer([] {});
    std::vector<long> out;
    for (const testkit::PeerMessage& m : line.MessagesWithId(0x40004)) {
      EXPECT_EQ(0, m.lParam);
      out.push_back(static_cast<long>(m.wParam));
    }
    return out;
  }
};

// Line -1 means the default account, here account 0, both when sending and when looking up the
// record. The host part of the address comes from the account that is used, and the lookup returns
// the id that was posted. An account without a record gives 0.
TEST_F(FeatureCodeTest, CodeGoesAsAShortCallToTheAccountsServer) {
  UseAccounts({{0, "pbx.example"}, {1, "other.example"}});
  testkit::Peer& line0 = Line(0);
  testkit::Peer& line1 = Line(1);

  ASSERT_TRUE(CFeatureCode::GetInstance()->SendCodeToServer(-1, "*78"));
  ASSERT_TRUE(CFeatureCode::GetInstance()->SendCodeToServer(1, "*30"));
  EXPECT_EQ(std::vector<std::string>{"sip:*78@pbx.example"}, Invites(line0));
  EXPECT_EQ(std::vector<std::string>{"sip:*30@other.example"}, Invites(line1));

  std::vector<testkit::PeerMessage> m = line0.MessagesWithId(0x40003);
  ASSERT_EQ(1u, m.size());
  EXPECT_EQ(0, m[0].lParam);
  // The record of a code sent for the default account names that account.
  EXPECT_EQ(m[0].wParam, CFeatureCode::GetInstance()->GetCallIdByLineId(0));
  EXPECT_EQ(m[0].wParam, CFeatureCode::GetInstance()->GetCallIdByLineId(-1));
  EXPECT_EQ(line1.MessagesWithId(0x40003)[0].wParam, CFeatureCode::GetInstance()->GetCallIdByLineId(1));
  EXPECT_EQ(0, CFeatureCode::GetInstance()->GetCallIdByLineId(4));
}

TEST_F(FeatureCodeTest, RefusedWithoutAUsableAccountOrCode) {
  // Must run before UseAccount, while there is no default account for -1 to fall back on.
  EXPECT_FALSE(CFeatureCode::GetInstance()->SendCodeToServer(-1, "*78")) << "no account at all";
  testkit::Peer& line0 = UseAccount(0, "pbx");
  // Account 3 registers and fails; account 4 is direct IP.
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 3), "1");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", 3), "pbx");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 4), "1");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountDirectIP", 4), "1");
  kolbrin_TestSetValue("EnableDirectIPCall", "1");
  // Accounts are read again from the config written above, so the line states have to be reported
  // after this call, account 0 included.
  CAccountManager::GetInstance().InitializeObject();
  CAccountManager::GetInstance().LineStateChange(0, LINE_STATE_REGISTERED, nullptr);
  CAccountManager::GetInstance().LineStateChange(3, LINE_STATE_REGISTER_FAILED, nullptr);
  line0.RunOnPeer([] {});
  // Drops whatever the set-up sent, so the final check for no calls covers the refused codes
  // alone.
  line0.Clear();

  const struct {
    int line;
    const char* code;
  } cases[] = {{0, ""}, {-1, ""}, {3, "*78"}, {4, "*78"}, {7, "*78"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.code);
    EXPECT_FALSE(CFeatureCode::GetInstance()->SendCodeToServer(c.line, c.code));
    EXPECT_EQ(0, CFeatureCode::GetInstance()->GetCallIdByLineId(c.line));
  }
  EXPECT_TRUE(Invites(line0).empty());
}

TEST_F(FeatureCodeTest, NoThreadForTheLineIsAFailure) {
  UseAccount(0, "pbx");
  lines_.clear();  // the SIP client thread is gone
  // The account is still registered, so the refusal comes from the failed post to the line. A
  // record left behind would name a call that never started.
  EXPECT_FALSE(CFeatureCode::GetInstance()->SendCodeToServer(0, "*78"));
  EXPECT_EQ(0, CFeatureCode::GetInstance()->GetCallIdByLineId(0)) << "no record is kept";
}

TEST_F(FeatureCodeTest, DefaultAccountCodeIsHungUpAfterTheDelay) {
  testkit::Peer& line = UseAccount(0, "pbx");
  testkit::ManualClock clock;
  RouteTimers();
  CFeatureCode* fc = CFeatureCode::GetInstance();

  ASSERT_TRUE(fc->SendCodeToServer(-1, "*78"));
  // Unlike CDND, this class does not hold back a repeated code: both sends succeed and keep
  // separate records under account 0.
  ASSERT_TRUE(fc->SendCodeToServer(-1, "*78"));
  line.RunOnPeer([] {});
  std::vector<testkit::PeerMessage> calls = line.MessagesWithId(0x40003);
  ASSERT_EQ(2u, calls.size());
  long first = static_cast<long>(calls[0].wParam);
  long second = static_cast<long>(calls[1].wParam);
  EXPECT_NE(first, second) << "every code has its own call id";
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);

  // The id must differ from the first call's, hence the choice between two numbers. StartTimer
  // refuses an id for which there is no record.
  EXPECT_FALSE(fc->StartTimer(12345u == static_cast<unsigned>(first) ? 54321u : 12345u));
  ASSERT_TRUE(fc->StartTimer(static_cast<unsigned>(first)));
  // The delay is 1500 ms: nothing at 1499, the hang-up one millisecond later.
  clock.AdvanceAndPump(1499);
  EXPECT_TRUE(HangUps(line).empty());
  clock.AdvanceAndPump(1);
  EXPECT_EQ(std::vector<long>{first}, HangUps(line));
  EXPECT_EQ(second, fc->GetCallIdByLineId(0)) << "the hung-up record is gone";

  ASSERT_TRUE(fc->StartTimer(static_cast<unsigned>(second)));
  clock.AdvanceAndPump(1500);
  // Twice the delay passes again without another hang-up, so the timer stops after it has fired
  // once.
  clock.AdvanceAndPump(3000);
  EXPECT_EQ((std::vector<long>{first, second}), HangUps(line)) << "each hung up once";
  EXPECT_EQ(0, fc->GetCallIdByLineId(0));
  EXPECT_FALSE(fc->MyOnTimer(12345));
}

// Ids are random, so a few repeats are tolerated: more than 1990 distinct values in 2000 draws
// allows at most nine. They must be positive because 0 stands for no record.
TEST_F(FeatureCodeTest, CallIdsDoNotRepeat) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int id = NS_CU::GetRandNumber();
    EXPECT_GT(id, 0);
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 1990u);
}

// Commas separate entries, other characters that are not digits are dropped, and duplicates keep
// their first place. An empty setting gives the four default numbers, but text without digits
// gives an empty list, not the defaults.
TEST_F(FeatureCodeTest, EmergencyListParsing) {
  struct Case {
    const char* text;
    std::list<std::string> entries;
  } cases[] = {
      {"112, 911;", {"112", "911"}},
      {"110,,119,110", {"110", "119"}},
      {"", {"110", "119", "120", "999"}},
      {"no digits, at all", {}},
      {"1-1-2,", {"112"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kolbrin_TestSetValue("EmergencyNumberList", c.text);
    // Released after the value is written, since the list is read when the next instance is
    // created.
    CEmergencyManager::ReleaseInstance();
    EXPECT_EQ(c.entries, CEmergencyManager::GetInstance()->GetList());
  }
  // Read once: a later change does not reload.
  kolbrin_TestSetValue("EmergencyNumberList", "555");
  EXPECT_EQ(std::list<std::string>{"112"}, CEmergencyManager::GetInstance()->GetList());
}

// With true, a dialled number matches if it begins with a listed one: 1101 starts with 110. 11 is
// too short, and 0110 holds the digits in the wrong place.
TEST_F(FeatureCodeTest, EmergencyNumberMatching) {
  kolbrin_TestSetValue("EmergencyNumberList", "110,999");
  const struct {
    const char* number;
    bool exact;
    bool prefix;
  } cases[] = {{"110", true, true}, {"1101", false, true}, {"11", false, false},
               {"999", true, true}, {"", false, false},    {"0110", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.exact, CEmergencyManager::GetInstance()->IsEmergencyNumber(c.number, false)) << c.number;
    EXPECT_EQ(c.prefix, CEmergencyManager::GetInstance()->IsEmergencyNumber(c.number, true)) << c.number;
  }
  kolbrin_TestSetValue("EmergencyNumberList", "x");
  // The old instance would still hold 110 and 999. The new one reads "x", has an empty list and
  // matches nothing, even by prefix.
  CEmergencyManager::ReleaseInstance();
  EXPECT_FALSE(CEmergencyManager::GetInstance()->IsEmergencyNumber("110", true));
}

}  // namespace
