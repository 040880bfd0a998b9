// Call features, call waiting and intercom over the real configuration and
// accounts: one table over the seventeen settings.
#include "Setting/callfeature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace {

using namespace NS_SETTING;

// Reduces the recorded notifications to pairs of id and lParam, in snapshot order, so a test can
// compare a whole sequence, including its length, with one vector. The text in extra is dropped
// here; a test that needs it reads the snapshot itself.
std::vector<std::pair<unsigned, long>> Notes() {
  std::vector<std::pair<unsigned, long>> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    out.emplace_back(n.id, static_cast<long>(n.lParam));
  return out;
}

class CallFeatureTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    // The configuration and the notification list outlive a single test, so both are emptied
    // before each one.
    kolbrin_TestReset();
    qyxmsghandler::NotificationClear();
  }
  void TearDown() override {
    // The controllers are singletons. Releasing them here makes the next test build new ones over
    // its own configuration.
    CAdvancedCallFeatureController::ReleaseInstance();
    CCallWaitingController::ReleaseInstance();
    CIntercomController::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
};

TEST_F(CallFeatureTest, EverySettingByTheTable) {
  const struct {
    CallFeatureSetting setting;
    const char* key;
    bool isSwitch;
    unsigned notify;
  } rows[] = {
      {kTVOutFormat, "TVOutFormat", false, 0},
      {kTVOutMode, "TVOutMode", false, 0},
      {kTVOutEnable, "TVOutEnable", true, 1121},
      {kKeyAsSend, "KeyAsSendSwitch", false, 0},
      {kHotlineDelay, "HotlineDelay", false, 1116},
      {kAutoRedial, "AutoRedialSwitch", true, 1117},
      {kAutoRedialInterval, "AutoRedialInterval", false, 1118},
      {kAutoRedialTimes, "AutoRedialTimes", false, 1119},
      {kHistorySaved, "HistorySavedSwitch", true, 1114},
      {kCallCompletion, "CallCompletionSwitch", true, 1120},
      {kCallWaiting, "CallWaitingSwitch", true, 911},
      {kCallWaitingTone, "CallWaitingToneSwitch", true, 912},
      {kIntercomAllowed, "IntercomAllowance", true, 1012},
      {kIntercomMute, "IntercomMuteSwitch", true, 1013},
      {kIntercomTone, "IntercomToneSwitch", true, 1014},
      {kIntercomBarge, "IntercomBargeSwitch", true, 1015},
  };
  // Notifications and the write log are cleared for each row, because the checks below compare the
  // full lists and not just the last entry.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_STREQ(CallFeatureKeyOf(r.setting).key, r.key);
    qyxmsghandler::NotificationClear();
    kolbrin_TestClearWriteLog();
    if (r.isSwitch) {
      // The text "5" is neither 0 nor 1 and reads as off. Saving false must still write, since the
      // stored 5 differs from 0.
      kolbrin_TestSetValue(r.key, "5");
      EXPECT_FALSE(GetCallFeatureSwitch(r.setting));
      SetCallFeatureSwitch(r.setting, false);  // 5 is invalid, so it is rewritten
      EXPECT_EQ(kolbrin_GetConfigInt(r.key), 0);
      // The key already holds 0, so this repeat raises nothing. The three saves false, false, true
      // therefore leave two notifications, with values 0 and 1.
      SetCallFeatureSwitch(r.setting, false);
      SetCallFeatureSwitch(r.setting, true);
      EXPECT_TRUE(GetCallFeatureSwitch(r.setting));
      EXPECT_EQ(Notes(), (std::vector<std::pair<unsigned, long>>{{r.notify, 0}, {r.notify, 1}}));
    } else {
      // An integer equal to the stored one is not written at all, while the 8 below differs from 3
      // and is stored.
      kolbrin_TestSetValue(r.key, "3");
      SetCallFeatureInt(r.setting, 3);
      EXPECT_TRUE(kolbrin_TestWriteLog().empty());
      SetCallFeatureInt(r.setting, 8);
      EXPECT_EQ(GetCallFeatureInt(r.setting), 8);
      // A notify id of 0 in the table marks a setting whose change is stored without raising a
      // notification.
      if (r.notify)
        EXPECT_EQ(Notes(), (std::vector<std::pair<unsigned, long>>{{r.notify, 8}}));
      else
        EXPECT_TRUE(Notes().empty());
    }
  }
}

TEST_F(CallFeatureTest, HotlineAndRedialThroughTheController) {
  CAdvancedCallFeatureController* c = CAdvancedCallFeatureController::GetInstance();
  kolbrin_TestSetValue("HotlineNumber", "100");
  // The delay is passed back exactly as stored, so the number alone decides whether anything is
  // raised: "100" equals the stored one, "200" does not.
  c->SetHotlineData({"100", kolbrin_GetConfigInt("HotlineDelay")});
  EXPECT_TRUE(Notes().empty());
  c->SetHotlineData({"200", kolbrin_GetConfigInt("HotlineDelay")});
  const auto notes = qyxmsghandler::NotificationSnapshot();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, 1115u);
  // The notification text includes its closing null, four bytes for "200". The explicit length is
  // needed, as a plain literal would end at three.
  EXPECT_EQ(notes[0].extra, std::string("200\0", 4));
  AdvancedCallFeatureAutoRedialData r;
  ASSERT_TRUE(c->GetAutoRedialData(&r));
  qyxmsghandler::NotificationClear();
  // One field of the record is changed. The switch and interval are saved unchanged and stay
  // silent, which leaves 1119 alone in the list.
  r.m_nRedialTimes += 1;
  c->SetAutoRedialData(r);
  EXPECT_EQ(Notes(), (std::vector<std::pair<unsigned, long>>{{1119, r.m_nRedialTimes}}));
  EXPECT_FALSE(c->GetAutoRedialData(nullptr));
}

TEST_F(CallFeatureTest, UsableAccountsAndTheDefault) {
  for (int id = 0; id < 2; ++id) {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", id), "1");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", id), "u" + std::to_string(id));
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", id), "s" + std::to_string(id));
  }
  // The accounts are loaded after their keys are set. Being enabled and filled in is not enough:
  // until their state is set to 2 the list call fails and the default is -1.
  CAccountManager::GetInstance().LoadAllLineAccount();
  CAdvancedCallFeatureController* c = CAdvancedCallFeatureController::GetInstance();
  AccountItemListData none;
  EXPECT_FALSE(c->GetValidAccountList(&none));
  EXPECT_EQ(c->GetDefaultAccountID(), -1);
  for (int id = 0; id < 2; ++id) CAccountManager::GetInstance().GetAccountByAccountId(id)->SetAccountState(2);
  AccountItemListData list;
  ASSERT_TRUE(c->GetValidAccountList(&list));
  ASSERT_EQ(list.m_listAccount.size(), 2u);
  EXPECT_EQ(list.m_listAccount.front().m_strText, "u0@s0");
  EXPECT_EQ(list.m_listAccount.back().m_nAccountId, 1);
  // The list is appended to and not cleared first, so a second call with the same record turns 2
  // entries into 4.
  ASSERT_TRUE(c->GetValidAccountList(&list));
  EXPECT_EQ(list.m_listAccount.size(), 4u);
  // The account manager is shared by the tests, so the states are put back to 0 before the fixture
  // tears down.
  for (int id = 0; id < 2; ++id) CAccountManager::GetInstance().GetAccountByAccountId(id)->SetAccountState(0);
  testkit::Pump();
}

}  // namespace
