// The pickup, group-pickup, voice-mail and prefix keys through the real
// manager and key files, against the talk-logic stand-in, real accounts and
// the real user INI file.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_dial_keys.h"
#include "DssKey/dsskey_manager.h"
#include "hespar/hespar_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "qyx/ini.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

class DialKeysTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    auto set = [](const std::string& key, const std::string& v) {
      ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, 0), v)));
    };
    set("AccountEnable", "1");
    set("AccountUserName", "u0");
    set("AccountSIPServerHost", "sip.test");
    CAccountManager::GetInstance().LoadAllLineAccount();
    ASSERT_EQ(1, CAccountManager::GetInstance().GetAccountNum(true));
    std::string mem =
        "<dsskey>"
        "<item type=\"9\"><itemdata value=\"*8\" line=\"1\"/></item>"
        "<item type=\"23\"><itemdata value=\"\" line=\"1\"/></item>"
        "<item type=\"12\"><itemdata value=\"\" line=\"1\"/></item>"
        "<item type=\"12\"><itemdata value=\"\" line=\"2\"/></item>"
        "<item type=\"40\"><itemdata value=\"9\"/></item>"
        "<item type=\"40\"><itemdata value=\"\"/></item>";
    for (int i = 6; i < 18; ++i) mem += "<item type=\"0\"><itemdata/></item>";
    testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
    testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey></dsskey>");
    GetDsskeyManagerInstance()->Init();
    testkit::Pump();
  }
  void TearDown() override {
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  template <class T>
  static T* Key(int i) {
    return dynamic_cast<T*>(GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(i));
  }
};

TEST_F(DialKeysTest, PickupVoiceMailAndPrefix) {
  auto* pickup = Key<CDssKeyPickUp>(0);
  auto* group = Key<CDssKeyGroupPickUp>(1);
  auto* mail0 = Key<CDssKeyVoiceMail>(2);
  auto* mail1 = Key<CDssKeyVoiceMail>(3);
  auto* prefix = Key<CDssKeyPrefix>(4);
  auto* emptyPrefix = Key<CDssKeyPrefix>(5);
  ASSERT_TRUE(pickup && group && mail0 && mail1 && prefix && emptyPrefix);
  EXPECT_EQ(0, pickup->GetRealAccount());
  EXPECT_EQ("*8", pickup->GetCallOutNumber());
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  EXPECT_FALSE(dsskey_OnMemkeyClick(1));
  const std::list<DssKeyLogicData> list = dsskey_GetMemkeyDataList();
  const std::vector<DssKeyLogicData> shown(list.begin(), list.end());
  ASSERT_EQ(18u, shown.size());
  EXPECT_EQ(AddTranslateFlag("Pick Up"), shown[0].m_strLabel);
  EXPECT_EQ(AddTranslateFlag("Group Pick Up"), shown[1].m_strLabel);
  EXPECT_EQ(AddTranslateFlag("Voice Mail"), shown[2].m_strLabel);
  EXPECT_EQ(AddTranslateFlag("Prefix:") + "9", shown[4].m_strLabel);
  EXPECT_TRUE(dsskey_GetDsskeyDataByIndex(4, false).m_strLabel.empty());

  // Voice mail: a key without value ignores presses; the fallback number
  // for line 0, none for a line equal to the account count.
  qyxSetProfileString("/config/user/user.ini", "Message", "VoiceNumber0", "*97");
  qyxSetProfileString("/config/user/user.ini", "Message", "VoiceNumber1", "*98");
  EXPECT_FALSE(dsskey_OnMemkeyClick(2));
  EXPECT_EQ("*97", mail0->GetCallOutNumber());
  EXPECT_EQ(1, mail1->GetRealAccount());
  EXPECT_EQ("", mail1->GetCallOutNumber());

  // Prefix with no call: the dial screen with its value on account -1.
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(4));
  const auto dial = velmora_test::CallsOf("talkLogic_EnterDialUI");
  ASSERT_EQ(1u, dial.size());
  EXPECT_EQ("9", dial[0].args.at(0));
  EXPECT_EQ("-1", dial[0].args.at(1));
  EXPECT_FALSE(dsskey_OnMemkeyClick(5));
  // During a call the focused session takes the key.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  talklogic_test::AddSingleSession(talklogic_test::kTalk);
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(4));
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_EnterDialUI"));
}

// DTMF on the manual clock: one valid character per 180 ms.
TEST_F(DialKeysTest, DtmfSendsOneCharacterPerPeriod) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    dsskey_Init();  // the timer handler
  }
  testkit::ManualClock clock;
  auto load = [](const std::string& value) {
    std::string mem = "<dsskey><item type=\"11\"><itemdata value=\"" + value + "\"/></item>";
    for (int i = 1; i < 18; ++i) mem += "<item type=\"0\"><itemdata/></item>";
    testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
    GetDsskeyManagerInstance()->Init();
    testkit::Pump();
    return dynamic_cast<CDssKeyCustom*>(GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(0));
  };
  auto sent = [] {
    std::string keys;
    for (const auto& k : hespar_test::SentKeys()) keys += static_cast<char>(k.key);
    return keys;
  };
  CDssKeyCustom* key = load("12#");
  ASSERT_NE(nullptr, key);
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));  // no call
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  CallInfo info;
  info.m_nCallState = 7;
  CSingleSession* call = talklogic_test::AddSingleSession(talklogic_test::kTalk, info);
  EXPECT_EQ(2, key->GetCustomStatus());
  hespar_test::Reset();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  const char* expected[] = {"1", "12", "12#"};
  for (const char* e : expected) {
    clock.AdvanceAndPump(179);
    clock.AdvanceAndPump(1);
    EXPECT_EQ(e, sent());
  }
  EXPECT_EQ(2, key->GetPosition());
  clock.AdvanceAndPump(180);  // 720 ms: the end
  EXPECT_EQ(-1, key->GetPosition());
  clock.AdvanceAndPump(1000);
  EXPECT_EQ("12#", sent());

  const struct {
    const char* value;
    const char* keys;
    int ticks;
  } table[] = {{"1x2", "12", 2}, {"abc", "", 0}};
  for (const auto& row : table) {
    key = load(row.value);
    ASSERT_NE(nullptr, key);
    hespar_test::Reset();
    EXPECT_TRUE(dsskey_OnMemkeyClick(0));
    for (int t = 0; t < row.ticks; ++t) clock.AdvanceAndPump(180);
    EXPECT_EQ(row.keys, sent()) << row.value;
    clock.AdvanceAndPump(180);  // the next tick ends it
    EXPECT_EQ(-1, key->GetPosition()) << row.value;
    clock.AdvanceAndPump(1000);
    EXPECT_EQ(row.keys, sent()) << row.value;
  }

  // A call-state change between ticks stops the sequence.
  key = load("123");
  hespar_test::Reset();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  clock.AdvanceAndPump(180);
  EXPECT_EQ("1", sent());
  call->GetCallInfo()->m_nHoldState = 1;
  clock.AdvanceAndPump(180);
  EXPECT_EQ(-1, key->GetPosition());
  clock.AdvanceAndPump(1000);
  EXPECT_EQ("1", sent());
}

}  // namespace
