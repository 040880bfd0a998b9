// The account page over the real configuration store and message bus.
#include "Setting/accountsetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Account/accountmanager.h"
#include "kolbrin/kolbrin.h"
#include "setting_bus_test.h"

namespace {

using NS_SETTING::AccountDetailData;
using NS_SETTING::CAccountController;
using Log = std::vector<std::pair<std::string, std::string>>;

// Checks that the account page saves and loads one account record through eleven configuration
// keys and announces each save twice, as a bus broadcast and as a notification. A test passes a
// click action and a record to the controller, then compares the write log, what a second peer
// received and the notification snapshot. The number in the action starts at 1 while keys and
// messages use an index from 0, so account_2 is index 1. The keys are listed in the order the
// controller must write them, and the expected values follow the same order.
const char* const kKeys[] = {"AccountLabel",          "AccountDisplayName",    "AccountRegisterName",
                             "AccountUserName",       "AccountPassword",       "AccountOutboundProxy",
                             "AccountSIPServerHost",  "AccountStunServerHost", "AccountEnable",
                             "AccountOutboundSwitch", "AccountStunSwitch"};

// Adds a listening peer to the bus fixture, so a test can see the broadcast from the receiving
// side.
class AccountSettingTest : public SettingBusTest {
 protected:
  void SetUp() override {
    SettingBusTest::SetUp();
    // Dropping the controller before and after a test keeps one test's instance from reaching the
    // next.
    CAccountController::ReleaseInstance();
    other_ = std::make_unique<testkit::Peer>("app_Malvek1");
  }
  void TearDown() override {
    CAccountController::ReleaseInstance();
    other_.reset();
    SettingBusTest::TearDown();
  }
  // 0x10007 messages the peer thread received (the broadcast reaches it).
  std::vector<std::pair<long, long>> Broadcasts() {
    // The empty job runs on the peer thread before its log is read, giving messages queued ahead
    // of it the chance to be recorded first.
    other_->RunOnPeer([] {});
    std::vector<std::pair<long, long>> out;
    for (const auto& m : other_->MessagesWithId(0x10007))
      out.emplace_back(static_cast<long>(m.wParam), static_cast<long>(m.lParam));
    return out;
  }
  // Reads the other channel in the same form as Broadcasts, wParam then lParam, so both can be
  // compared with the same expected pair.
  static std::vector<std::pair<long, long>> Notes() {
    std::vector<std::pair<long, long>> out;
    for (const auto& n : qyxmsghandler::NotificationSnapshot())
      if (n.id == 0x10007) out.emplace_back(static_cast<long>(n.wParam), static_cast<long>(n.lParam));
    return out;
  }
  // Each text differs from the others, so a value stored under the wrong key shows up. The
  // outbound switch is off while the other two are on, which exposes it being swapped with either
  // of them.
  static AccountDetailData Sample() {
    AccountDetailData d;
    d.m_strLabel = "Office";
    d.m_strDisplayName = "Ann";
    d.m_strRegisterName = "reg1";
    d.m_strUserName = "1001";
    d.m_strPassword = "Pw-acc-77";
    d.m_strOutboundProxy = "proxy.test";
    d.m_strSIPServerHost = "pbx.test";
    d.m_strStunServerHost = "stun.test";
    d.m_bEnabled = true;
    d.m_bOutboundProxyUsed = false;
    d.m_bStunUsed = true;
    return d;
  }
  std::unique_ptr<testkit::Peer> other_;
};

TEST_F(AccountSettingTest, RecordRoundTripsThroughTheElevenKeysOfItsAccount) {
  CAccountController* c = CAccountController::GetInstance();
  kolbrin_TestClearWriteLog();
  c->SetAccountByClickAction("OpenPage(account_2)", Sample());
  Log expected;
  // The last three values are the switches as text: enabled "1", outbound "0", STUN "1".
  const std::vector<std::string> values = {"Office",   "Ann",       "reg1", "1001", "Pw-acc-77", "proxy.test",
                                           "pbx.test", "stun.test", "1",    "0",    "1"};
  for (size_t i = 0; i < values.size(); ++i)
    expected.emplace_back(kolbrin_GetAccountConfigName(kKeys[i], 1), values[i]);
  // Comparing the whole log fixes the order and also rules out an extra or missing write.
  EXPECT_EQ(kolbrin_TestWriteLog(), expected);
  // The second number is the account index, so account_2 gives {3, 1}; the same pair is expected
  // on both channels.
  EXPECT_EQ(Broadcasts(), (std::vector<std::pair<long, long>>{{3, 1}}));
  EXPECT_EQ(Notes(), (std::vector<std::pair<long, long>>{{3, 1}}));
  AccountDetailData back;
  ASSERT_TRUE(c->GetAccountByClickAction(&back, "OpenPage(account_2)"));
  EXPECT_EQ(back.m_strLabel, "Office");
  EXPECT_EQ(back.m_strPassword, "Pw-acc-77");
  EXPECT_EQ(back.m_strStunServerHost, "stun.test");
  EXPECT_TRUE(back.m_bEnabled);
  EXPECT_FALSE(back.m_bOutboundProxyUsed);
  EXPECT_TRUE(back.m_bStunUsed);
  // Account 1 only: account 0 has nothing.
  AccountDetailData first;
  ASSERT_TRUE(c->GetAccountByClickAction(&first, "OpenPage(account_1)"));
  EXPECT_TRUE(first.m_strUserName.empty());
  // The password has gone through a save and a load by now, so neither may have put it in the
  // trace.
  EXPECT_FALSE(qyx::TraceContains("Pw-acc-77"));
}

TEST_F(AccountSettingTest, IdenticalRecordStillWritesEveryKeyAndSendsBoth) {
  CAccountController* c = CAccountController::GetInstance();
  c->SetAccountByClickAction("OpenPage(account_1)", Sample());
  AccountDetailData same;
  ASSERT_TRUE(c->GetAccountByClickAction(&same, "OpenPage(account_1)"));
  // The result is not needed. The call lets the first save's broadcast arrive before Clear; if it
  // came later, it would be counted with the second save.
  Broadcasts();
  other_->Clear();
  qyxmsghandler::NotificationClear();
  kolbrin_TestClearWriteLog();
  c->SetAccountByClickAction("OpenPage(account_1)", same);
  // Saving a record equal to the stored one skips nothing: all eleven keys are written again.
  EXPECT_EQ(kolbrin_TestWriteLog().size(), 11u);
  EXPECT_EQ(Broadcasts(), (std::vector<std::pair<long, long>>{{3, 0}}));
  EXPECT_EQ(Notes(), (std::vector<std::pair<long, long>>{{3, 0}}));
}

// Loading turns a stored number into a bool and saving writes it back as "1" or "0". A stored "2"
// therefore reads as off and becomes "0" after a load and save.
TEST_F(AccountSettingTest, SwitchesAreOnOnlyForOne) {
  const struct {
    const char* stored;
    bool on;
    const char* savedBack;
  } cases[] = {{"1", true, "1"}, {"2", false, "0"}, {"0", false, "0"}, {"-1", false, "0"}};
  CAccountController* c = CAccountController::GetInstance();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stored);
    for (const char* key : {"AccountEnable", "AccountOutboundSwitch", "AccountStunSwitch"})
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, 0), k.stored);
    AccountDetailData d;
    // The bare form without OpenPage( ) is accepted too, and still means index 0.
    ASSERT_TRUE(c->GetAccountByClickAction(&d, "account_1"));
    EXPECT_EQ(d.m_bEnabled, k.on);
    EXPECT_EQ(d.m_bOutboundProxyUsed, k.on);
    EXPECT_EQ(d.m_bStunUsed, k.on);
    c->SetAccountByClickAction("account_1", d);
    EXPECT_EQ(kolbrin_GetConfigString(kolbrin_GetAccountConfigName("AccountEnable", 0)), k.savedBack);
  }
}

// The actions cover no text, no number, zero, numbers past the last account, and a valid number
// behind the wrong word.
TEST_F(AccountSettingTest, ActionsWithoutAUsableAccountNumberAreRefused) {
  CAccountController* c = CAccountController::GetInstance();
  // Account 5 is the last the manager holds (five accounts, 0 to 4): the
  // sixth and the ninth are refused like an action without a number.
  for (const char* action : {"", "OpenPage(account)", "OpenPage(account_0)", "OpenPage(account_6)",
                             "OpenPage(account_9)", "OpenPage(status_1)"}) {
    SCOPED_TRACE(action);
    AccountDetailData d = Sample();
    EXPECT_FALSE(c->GetAccountByClickAction(&d, action));
    // The record was filled beforehand, so these checks show that a refused load leaves the
    // caller's data alone.
    EXPECT_EQ(d.m_strLabel, "Office");
    EXPECT_EQ(d.m_strPassword, "Pw-acc-77");
    kolbrin_TestClearWriteLog();
    qyxmsghandler::NotificationClear();
    c->SetAccountByClickAction(action, Sample());
    EXPECT_TRUE(kolbrin_TestWriteLog().empty());
    EXPECT_TRUE(Notes().empty());
  }
  // The peer's log is not cleared inside the loop, so this one check covers the refused saves of
  // every action.
  EXPECT_TRUE(Broadcasts().empty());
  EXPECT_FALSE(c->GetAccountByClickAction(nullptr, "OpenPage(account_1)"));
  // The last account the manager holds is accepted.
  AccountDetailData d;
  EXPECT_TRUE(c->GetAccountByClickAction(&d, "OpenPage(account_5)"));
}

TEST_F(AccountSettingTest, TheBroadcastLoadsANewAccount) {
  // No account file for account 2 yet: the write makes it, and the accounts
  // load it on the broadcast.
  CAccountManager& m = CAccountManager::GetInstance();
  m.InitializeObject();
  ASSERT_EQ(m.GetAccountByAccountId(2), nullptr);
  CAccountController::GetInstance()->SetAccountByClickAction("OpenPage(account_3)", Sample());
  // The account is loaded by handling the broadcast, not inside the save call, so messages must be
  // pumped until it appears. The ASSERT stops the test before the next line would use a null
  // account.
  ASSERT_TRUE(testkit::PumpUntil([&] { return m.GetAccountByAccountId(2) != nullptr; }));
  EXPECT_EQ(m.GetAccountByAccountId(2)->GetUserName(), "1001");
  // The manager is shared through GetInstance, so the test ends its own InitializeObject and loads
  // the line accounts again before leaving.
  m.UninitializeObject();
  m.LoadAllLineAccount();
}

}  // namespace
