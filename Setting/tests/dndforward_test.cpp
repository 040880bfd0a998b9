// The DND-code and call-forward pages over the real status library: codes
// dialled as short calls to a SIP client peer, forward keys in the real
// configuration store.
#include "Setting/dndforward.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "Sorvel/dnd.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "kolbrin/kolbrin.h"
#include "setting_bus_test.h"

namespace {

using NS_SETTING::CCallForwardController;
using NS_SETTING::CDndController;
using NS_SETTING::DndData;

// Runs the two controllers against one registered account whose SIP client thread is replaced by a
// peer. A test sets keys, saves through a controller, and then compares the stored keys with the
// calls that reached the line.
class DndForwardTest : public SettingBusTest {
 protected:
  void SetUp() override {
    SettingBusTest::SetUp();
    // Drops singletons left by an earlier test, so that new ones are built from the keys set
    // below.
    Release();
    // Account 0 on "pbx", registered and the default; its SIP client thread
    // records the short calls the codes make.
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 0), "1");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", 0), "user0");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", 0), "pbx");
    // The peer is in place before the accounts start, so messages to this line already have a
    // receiver.
    line_ = std::make_unique<testkit::Peer>("app_Malvek0");
    CAccountManager& m = CAccountManager::GetInstance();
    m.InitializeObject();
    // The codes go out through the default account, so account 0 is made both registered and
    // default.
    m.LineStateChange(0, LINE_STATE_REGISTERED, nullptr);
    m.SetDefaultAccount(0);
    kolbrin_TestSetValue("DndAllowance", "1");
    kolbrin_TestSetValue("ForwardAllowance", "1");
  }
  void TearDown() override {
    Release();
    CAccountManager::GetInstance().UninitializeObject();
    kolbrin_TestReset();
    // The keys are emptied first and the accounts loaded after that, so the shared manager does
    // not carry this account into other tests.
    CAccountManager::GetInstance().LoadAllLineAccount();
    NS_AU::CActionUrl::ReleaseInstance();
    backlight_UnInit();
    line_.reset();
    testkit::BusTest::TearDown();
  }
  // Releases the controllers first and the status objects beneath them afterwards. It runs at both
  // ends of a test.
  static void Release() {
    CDndController::ReleaseInstance();
    CCallForwardController::ReleaseInstance();
    NS_CU::CForward::ReleaseInstance();
    NS_CU::CDND::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
  }
  // The short calls the line received since the last call, as URIs.
  std::vector<std::string> Calls() {
    testkit::Pump();
    // An empty job on the peer's own thread lets it get through the messages queued before, so
    // none is missed below.
    line_->RunOnPeer([] {});
    std::vector<std::string> out;
    for (const testkit::PeerMessage& msg : line_->MessagesWithId(0x40003)) {
      std::string uri = msg.extra;
      // The URI arrives with its closing null, which would make it differ from the plain text the
      // tests compare with.
      if (!uri.empty() && uri.back() == '\0') uri.pop_back();
      out.push_back(uri);
    }
    // Clearing makes each call report only what is new, which the checks for nothing dialled
    // depend on.
    line_->Clear();
    return out;
  }
  std::unique_ptr<testkit::Peer> line_;
};

TEST_F(DndForwardTest, DndCodesEqualToTheStoredOnesChangeAndDialNothing) {
  kolbrin_TestSetValue("DndOnCode", "*78");
  kolbrin_TestSetValue("DndOffCode", "*79");
  CDndController* c = CDndController::GetInstance();
  DndData d;
  ASSERT_TRUE(c->GetDndData(&d));
  EXPECT_EQ(d.m_strOnCode, "*78");
  EXPECT_EQ(d.m_strOffCode, "*79");
  EXPECT_FALSE(c->GetDndData(nullptr));
  Calls();  // whatever creating DND sent
  kolbrin_TestClearWriteLog();
  // The record goes back exactly as it was read, so neither code differs from its key.
  c->SetDndData(d);
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DndForwardTest, ChangedOnCodeWhileOnIsDialledOnce) {
  kolbrin_TestSetValue("DndOnCode", "*78");
  kolbrin_TestSetValue("DndOffCode", "*79");
  // The key is spelled this way in the store and has to be matched exactly. It is set before the
  // controller is created, so the phone starts with DND on.
  kolbrin_TestSetValue("DndStauts", "1");
  CDndController* c = CDndController::GetInstance();
  DndData d;
  ASSERT_TRUE(c->GetDndData(&d));
  Calls();
  d.m_strOnCode = "*88";
  c->SetDndData(d);
  EXPECT_EQ(kolbrin_GetConfigString("DndOnCode"), "*88");
  // The new on code is dialled at once because DND is already on: code "*88" and host "pbx" give
  // sip:*88@pbx. Saving the same record again dials nothing.
  EXPECT_EQ(Calls(), std::vector<std::string>{"sip:*88@pbx"});
  c->SetDndData(d);
  EXPECT_TRUE(Calls().empty());
  // The off code of an "on" phone is stored and not dialled; the state stays.
  d.m_strOffCode = "*89";
  c->SetDndData(d);
  EXPECT_EQ(kolbrin_GetConfigString("DndOffCode"), "*89");
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(kolbrin_GetConfigInt("DndStauts"), 1);
}

TEST_F(DndForwardTest, ForwardReadKeepsTheCallersDelayExceptForNoAnswer) {
  kolbrin_TestSetValue("BusyForwardSwitch", "1");
  kolbrin_TestSetValue("BusyForwardTarget", "300");
  kolbrin_TestSetValue("BusyForwardOnCode", "*90");
  kolbrin_TestSetValue("BusyForwardOffCode", "*91");
  kolbrin_TestSetValue("NoAnswerForwardDelayTime", "12");
  CCallForwardController* c = CCallForwardController::GetInstance();
  ForwardData d;
  // Busy forwarding has no delay of its own, so the caller's 30 must come back untouched, although
  // 12 is stored for the no-answer type.
  d.m_nDelayTime = 30;
  ASSERT_TRUE(c->GetForwardDataByType(&d, FORWARD_TYPE_BUSY));
  EXPECT_TRUE(d.m_bOn);
  EXPECT_EQ(d.m_strTarget, "300");
  EXPECT_EQ(d.m_strOnCode, "*90");
  EXPECT_EQ(d.m_strOffCode, "*91");
  EXPECT_EQ(d.m_nDelayTime, 30);
  // The same record is reused. The switch for this type was never set, so the on flag from the
  // busy read has to be overwritten with false.
  ASSERT_TRUE(c->GetForwardDataByType(&d, FORWARD_TYPE_NO_ANSWER));
  EXPECT_FALSE(d.m_bOn);
  EXPECT_EQ(d.m_nDelayTime, 12);
  EXPECT_FALSE(c->GetForwardDataByType(nullptr, FORWARD_TYPE_ALWAYS));
}

TEST_F(DndForwardTest, ForwardSaveWithMinusOneKeepsTheDelay) {
  kolbrin_TestSetValue("NoAnswerForwardDelayTime", "12");
  CCallForwardController* c = CCallForwardController::GetInstance();
  ForwardData d;
  d.m_bOn = true;
  d.m_strTarget = "400";
  d.m_strOnCode = "*92";
  d.m_strOffCode = "*93";
  // A delay of -1 means leave the stored one alone, so the key keeps 12 while the other fields are
  // saved.
  d.m_nDelayTime = -1;
  c->SetForwardDataByType(FORWARD_TYPE_NO_ANSWER, d);
  EXPECT_EQ(kolbrin_GetConfigInt("NoAnswerForwardDelayTime"), 12);
  EXPECT_EQ(kolbrin_GetConfigInt("NoAnswerForwardSwitch"), 1);
  EXPECT_EQ(kolbrin_GetConfigString("NoAnswerForwardTarget"), "400");
  EXPECT_EQ(kolbrin_GetConfigString("NoAnswerForwardOnCode"), "*92");
  EXPECT_EQ(kolbrin_GetConfigString("NoAnswerForwardOffCode"), "*93");
  EXPECT_TRUE(StatusRaised(PS_STATE_FORWARD));
  // The type's on code, followed by the target, goes to the default account.
  EXPECT_EQ(Calls(), std::vector<std::string>{"sip:*92400@pbx"});
  ForwardData back;
  ASSERT_TRUE(c->GetForwardDataByType(&back, FORWARD_TYPE_NO_ANSWER));
  // The saved record carried -1 and the one read back carries 12, so the field is adjusted before
  // the two are compared as a whole.
  d.m_nDelayTime = 12;
  EXPECT_EQ(back, d);
  // A delay that is given is stored; switching off clears the icon.
  d.m_nDelayTime = 20;
  d.m_bOn = false;
  c->SetForwardDataByType(FORWARD_TYPE_NO_ANSWER, d);
  EXPECT_EQ(kolbrin_GetConfigInt("NoAnswerForwardDelayTime"), 20);
  EXPECT_FALSE(StatusRaised(PS_STATE_FORWARD));
  // Switching off dials the off code by itself. Switching on had joined code and target, "*92" and
  // "400", into *92400.
  EXPECT_EQ(Calls(), std::vector<std::string>{"sip:*93@pbx"});
}

}  // namespace
