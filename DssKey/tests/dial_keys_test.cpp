// The pickup, group-pickup, voice-mail and prefix keys through the real
// manager and key files, against the talk-logic stand-in, real accounts and
// the real user INI file.
#include <gtest/gtest.h>

#include <list>
#include <memory>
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

// Call park: calling the parked call, parking a talk or ringing call, the
// fetch with its dialog pickup index.
TEST_F(DialKeysTest, CallParkParksFetchesAndCalls) {
  std::string mem =
      "<dsskey><item type=\"10\"><itemdata value=\"*68 1@x;y\" line=\"1\"/></item>"
      "<item type=\"10\"><itemdata value=\"\" line=\"1\"/></item>";
  for (int i = 2; i < 18; ++i) mem += "<item type=\"0\"><itemdata/></item>";
  testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
  GetDsskeyManagerInstance()->Init();
  testkit::Pump();
  auto* park = Key<CDssKeyCallPark>(0);
  auto* empty = Key<CDssKeyCallPark>(1);
  ASSERT_TRUE(park && empty);
  EXPECT_EQ(0, park->GetRealAccount());
  EXPECT_EQ(AddTranslateFlag("Call Park"), dsskey_GetMemkeyDataList().front().m_strLabel);
  EXPECT_EQ(3, park->GetRemoteStatus());
  // The key index the talk logic sees while it places each call.
  std::vector<int> pickupIndex;
  velmora_test::SetListener([&](const standin::Call& c) {
    if (c.function == "talkLogic_CallOut(key)" || c.function == "CBaseSession::ProcessUnboundDsskey")
      pickupIndex.push_back(park->GetCallOutParam().m_iKeyIndex);
  });

  // No call: a fetch, a plain call-out.
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(std::vector<int>{-1}, pickupIndex);
  EXPECT_FALSE(dsskey_OnMemkeyClick(1));
  // Without a value the byte is not taken.
  empty->UpdateRemoteStatus(static_cast<char>(0x82));
  EXPECT_FALSE(empty->HavingParkCall());

  // 0x82: the number is called even with a parkable call focused.
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(0);
  ASSERT_NE(nullptr, account);
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  CallInfo info;
  info.m_nCallId = 42;
  info.m_nCallState = 7;
  info.m_pAccount = account;
  CSingleSession* talk = talklogic_test::AddSingleSession(talklogic_test::kTalk, info);
  auto sip = std::make_unique<testkit::Peer>("app_Malvek0");
  park->UpdateRemoteStatus(static_cast<char>(0x82));
  ASSERT_TRUE(park->HavingParkCall());
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_EQ(0u, velmora_test::CountOf("CBaseSession::ExitSession"));

  // Any other byte: the focused talk call (hold 0) is parked.
  park->UpdateRemoteStatus(static_cast<char>(2));
  velmora_test::ClearCalls();
  ondrel_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  ASSERT_TRUE(sip->WaitForCount(0x4000A, 1));
  const testkit::PeerMessage m = sip->MessagesWithId(0x4000A).at(0);
  EXPECT_EQ(42u, static_cast<unsigned>(m.wParam));
  EXPECT_EQ(-1, static_cast<int>(m.lParam));
  EXPECT_EQ(std::string("sip:*681xy@sip.test\0", 20), m.extra);
  const auto exits = velmora_test::CallsOf("CBaseSession::ExitSession");
  ASSERT_EQ(1u, exits.size());
  EXPECT_EQ((std::vector<std::string>{standin::Arg(static_cast<CBaseSession*>(talk)), "0", "1"}),
            exits[0].args);
  EXPECT_EQ(1u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));

  // The SIP client gone: nothing posted, the call is kept, the press fails.
  sip.reset();
  velmora_test::ClearCalls();
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(0u, velmora_test::CountOf("CBaseSession::ExitSession"));

  // A held call is not parked: it is fetched only in routine state 7, and
  // the dialog pickup index rides only on that fetch.
  talk->GetCallInfo()->m_nHoldState = 1;
  velmora_test::ClearCalls();
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  ASSERT_TRUE(
      kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountDialogPickup", 0), "1")));
  talklogic_test::SetRoutineState(talk, 7);
  park->UpdateRemoteStatus(static_cast<char>(0x81));
  pickupIndex.clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  park->UpdateRemoteStatus(static_cast<char>(0x01));
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ((std::vector<int>{0, -1}), pickupIndex);
  EXPECT_EQ(-1, park->GetCallOutParam().m_iKeyIndex);
  EXPECT_EQ(0u, velmora_test::CountOf("CBaseSession::ExitSession"));

  // A ringing call is forwarded to the park number.
  talklogic_test::RemoveSession(talk);
  CSingleSession* ringing = talklogic_test::AddSingleSession(talklogic_test::kRinging, info);
  talklogic_test::SetFocusedSession(ringing);
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  const auto forwards = velmora_test::CallsOf("CRingingRoutine::ForwardIncomingCall");
  ASSERT_EQ(1u, forwards.size());
  EXPECT_EQ("*68 1@x;y", forwards[0].args.at(1));
  velmora_test::SetListener(nullptr);
}

}  // namespace
