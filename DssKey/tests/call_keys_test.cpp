// The call-control keys through the real manager and key files, against the
// real status library's DND and forward services (configuration, feature
// codes to the SIP client peer), the real text-message store, the
// talk-logic, input-hook and key-UI stand-ins and the menu double.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_call_keys.h"
#include "DssKey/dsskey_manager.h"
#include "Setting/setting_api.h"
#include "Setting/textmessage.h"
#include "Sorvel/callforward.h"
#include "Sorvel/dnd.h"
#include "Sorvel/statusmanager.h"
#include "hespar/hespar_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "menu_double/menu_double.h"
#include "ondrel/ondrel_test.h"
#include "qyx/trace.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

// Memory keys in this order; the rest N/A.
const char* const kItems[] = {
    "<item type=\"1\"><itemdata/></item>",                                  // 0 conference
    "<item type=\"4\"><itemdata/></item>",                                  // 1 hold
    "<item type=\"18\"><itemdata/></item>",                                 // 2 group listening
    "<item type=\"19\"><itemdata/></item>",                                 // 3 public hold
    "<item type=\"20\"><itemdata/></item>",                                 // 4 private hold
    "<item type=\"3\"><itemdata value=\"\"/></item>",                       // 5 transfer, no value
    "<item type=\"3\"><itemdata value=\"300\" label=\"To 300\"/></item>",   // 6 transfer to 300
    "<item type=\"2\"><itemdata value=\"400\"/></item>",                    // 7 forward
    "<item type=\"5\"><itemdata/></item>",                                  // 8 DND
    "<item type=\"6\"><itemdata/></item>",                                  // 9 redial
    "<item type=\"7\"><itemdata/></item>",                                  // 10 call return
    "<item type=\"8\"><itemdata/></item>",                                  // 11 SMS
    "<item type=\"24\"><itemdata value=\"224.0.0.1\" line=\"1\"/></item>",  // 12 paging, account 0
    "<item type=\"24\"><itemdata value=\"\" line=\"x\"/></item>",           // 13 paging, no value, no line
    "<item type=\"25\"><itemdata/></item>",                                 // 14 record
    "<item type=\"35\"><itemdata value=\"rec\"/></item>",                   // 15 URL record
};

class CallKeysTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    // The call features' action URLs go nowhere.
    NS_AU::CActionUrl::SetRequestSender([](const std::string&) { return true; });
    Release();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    hespar_test::Reset();
    menu_double::Reset();
    const std::pair<const char*, const char*> config[] = {
        {"DndAllowance", "1"},          {"DndStauts", "0"},
        {"DndOnCode", "*78"},           {"DndOffCode", "*79"},
        {"ForwardAllowance", "1"},      {"AlwaysForwardSwitch", "0"},
        {"BusyForwardSwitch", "0"},     {"NoAnswerForwardSwitch", "0"},
        {"AlwaysForwardTarget", ""},    {"BusyForwardTarget", ""},
        {"NoAnswerForwardTarget", ""},  {"ForwardTypeLastSaved", "0"},
        {"AlwaysForwardOnCode", "*72"}, {"AlwaysForwardOffCode", "*73"}};
    for (const auto& c : config) kolbrin_TestSetValue(c.first, c.second);
    auto set = [](const char* key, const std::string& value) {
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, 0), value);
    };
    set("AccountEnable", "1");
    set("AccountDirectIP", "0");
    set("AccountUserName", "u0");
    set("AccountSIPServerHost", "pbx");
    line_ = std::make_unique<testkit::Peer>("app_Malvek0");
    CAccountManager::GetInstance().InitializeObject();
    CAccountManager::GetInstance().LineStateChange(0, LINE_STATE_REGISTERED, nullptr);
    CAccountManager::GetInstance().SetDefaultAccount(0);
    std::string mem = "<dsskey>";
    for (const char* item : kItems) mem += item;
    for (std::size_t i = sizeof kItems / sizeof kItems[0]; i < 18; ++i)
      mem += "<item type=\"0\"><itemdata/></item>";
    testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
    testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey></dsskey>");
    GetDsskeyManagerInstance()->Init();
    testkit::Pump();
    Clear();
  }
  void TearDown() override {
    Release();
    velmora_test::Reset();
    line_.reset();
    NS_AU::CActionUrl::ReleaseInstance();
    NS_AU::CActionUrl::SetRequestSender(nullptr);
    testkit::BusTest::TearDown();
  }
  static void Release() {
    NS_CU::CForward::ReleaseInstance();
    NS_CU::CDND::ReleaseInstance();
    NS_SETTING::CTextMessageController::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
  }
  void Clear() {
    line_->RunOnPeer([] {});
    line_->Clear();
    velmora_test::ClearCalls();
    ondrel_test::ClearCalls();
    hespar_test::Reset();
    menu_double::Reset();
  }
  // The short calls (feature codes) the SIP client received, as URIs.
  std::vector<std::string> Codes() {
    line_->RunOnPeer([] {});
    std::vector<std::string> out;
    for (const testkit::PeerMessage& m : line_->MessagesWithId(0x40003)) out.push_back(m.extra.c_str());
    return out;
  }
  static CDssKey* Key(int i) { return GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(i); }
  static std::vector<std::string> Actions() {
    std::vector<std::string> out;
    for (const auto& c : velmora_test::CallsOf("CTalklogicManager::ProcessDsskeyAction"))
      out.push_back(c.args.at(1));
    return out;
  }
  std::unique_ptr<testkit::Peer> line_;
};

// Every class without and with a focused call session.
TEST_F(CallKeysTest, EveryClassWithoutAndWithACall) {
  struct Row {
    int key;
    bool idle;             // press result without a call session
    bool inCall;           // with a focused talk session
    const char* action;    // talk action passed in a call ("" none)
    bool idleReturnsIdle;  // Ondrel_ReturnToIdle without a call
  } rows[] = {
      {0, false, true, "15", false}, {1, false, true, "31", false}, {2, false, true, "28", false},
      {3, false, true, "29", false}, {4, false, true, "30", false}, {5, false, true, "14", false},
      {7, true, true, "", false},    {8, true, true, "", false},    {9, true, true, "", false},
      {10, true, true, "", false},   {11, true, false, "", false},  {12, true, true, "", true},
      {13, false, false, "", false}, {14, false, false, "", false}, {15, false, false, "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    velmora_test::SetResult("talkLogic_SessionExist", 0);
    Clear();
    EXPECT_EQ(r.idle, dsskey_OnMemkeyClick(r.key));
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(r.idleReturnsIdle ? 1u : 0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));

    velmora_test::SetResult("talkLogic_SessionExist", 1);
    CSingleSession* call = talklogic_test::AddSingleSession(talklogic_test::kTalk);
    Clear();
    EXPECT_EQ(r.inCall, dsskey_OnMemkeyClick(r.key));
    EXPECT_EQ(r.action[0] != '\0' ? std::vector<std::string>{r.action} : std::vector<std::string>{},
              Actions());
    if (r.action[0] != '\0') {
      EXPECT_EQ(standin::Arg(static_cast<CBaseSession*>(call)),
                velmora_test::CallsOf("CTalklogicManager::ProcessDsskeyAction").at(0).args.at(0));
      EXPECT_EQ(1u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
      EXPECT_EQ(0u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
      EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
      // A declined action: false, nothing else.
      velmora_test::SetResult("CTalklogicManager::ProcessDsskeyAction", 0);
      ondrel_test::ClearCalls();
      EXPECT_FALSE(dsskey_OnMemkeyClick(r.key));
      EXPECT_EQ(0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
      velmora_test::SetResult("CTalklogicManager::ProcessDsskeyAction", 1);
      // A call session without a focused one: false.
      talklogic_test::SetFocusedSession(nullptr);
      velmora_test::ClearCalls();
      EXPECT_FALSE(dsskey_OnMemkeyClick(r.key));
      EXPECT_TRUE(Actions().empty());
    }
    talklogic_test::RemoveSession(call);
  }
  velmora_test::SetResult("talkLogic_SessionExist", 0);

  // Labels: configured, else the marked default; values where the key has one.
  const std::list<DssKeyLogicData> shown = dsskey_GetMemkeyDataList();
  const std::vector<DssKeyLogicData> records(shown.begin(), shown.end());
  const char* const defaults[] = {"Conference",   "Hold",     "Group Listening", "Public Hold",
                                  "Private Hold", "Transfer", nullptr,           "Forward",
                                  "DND",          "Redial",   "Call Return",     "SMS",
                                  "Paging",       "Paging",   "Record",          "URL Record"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(-1, records[i].m_iStatus);
    if (defaults[i] != nullptr) {
      EXPECT_EQ(AddTranslateFlag(defaults[i]), records[i].m_strLabel);
    }
  }
  EXPECT_EQ("To 300", records[6].m_strLabel);
  EXPECT_EQ("300", records[6].m_strValue);
  EXPECT_EQ("400", records[7].m_strValue);
  EXPECT_EQ("224.0.0.1", records[12].m_strValue);
  EXPECT_EQ("rec", records[15].m_strValue);
  EXPECT_TRUE(records[0].m_strValue.empty());
  EXPECT_EQ(0, records[12].m_iAccount);
  EXPECT_EQ(-1, records[13].m_iAccount);
  EXPECT_TRUE(dsskey_GetDsskeyDataByIndex(14, false).m_strLabel.empty());

  // Paging: the talk logic dials the value on the account.
  auto* paging = dynamic_cast<CDssKeyPaging*>(Key(12));
  ASSERT_NE(nullptr, paging);
  EXPECT_EQ("224.0.0.1", paging->GetCallOutNumber());
  EXPECT_EQ(0, paging->GetRealAccount());
  EXPECT_EQ(-1, dynamic_cast<CDssKeyPaging*>(Key(13))->GetRealAccount());

  // Redial: only the press event of the redial key; call return calls back.
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(9));
  EXPECT_EQ((std::vector<hespar_test::KeyEvent>{{0x1000038, true}}), hespar_test::SentKeys());
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  EXPECT_TRUE(dsskey_OnMemkeyClick(10));
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallReturn"));
}

// Transfer with a value: offered to the session first; consumed with the
// redraw flag cleared still transfers.
TEST_F(CallKeysTest, TransferOffersItselfFirst) {
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  talklogic_test::AddSingleSession(talklogic_test::kTalk);
  // Empty value: straight to action 14.
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(5));
  EXPECT_EQ(0u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_EQ(std::vector<std::string>{"14"}, Actions());
  // Consumed, flag kept: back to idle, redraw, no action.
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(6));
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(1u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  // Consumed, flag cleared: action 14 all the same.
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", true);
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(6));
  EXPECT_EQ(std::vector<std::string>{"14"}, Actions());
  EXPECT_EQ(0u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  // Not consumed: action 14.
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", false);
  velmora_test::SetResult("CBaseSession::ProcessUnboundDsskey", 0);
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(6));
  EXPECT_EQ(std::vector<std::string>{"14"}, Actions());
}

// Forward through the real forward service; DND through the real DND
// service, in every call state.
TEST_F(CallKeysTest, ForwardAndDndUseTheCallFeatures) {
  // Forwarding on: every type off, true, the key dialog left open.
  kolbrin_TestSetValue("BusyForwardSwitch", "1");
  kolbrin_TestSetValue("BusyForwardTarget", "500");
  NS_CU::CForward::GetInstance();
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(7));
  EXPECT_EQ(0, kolbrin_GetConfigInt("BusyForwardSwitch"));
  EXPECT_FALSE(NS_CU::CForward::GetInstance()->IsOn());
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  EXPECT_TRUE(menu_double::Pages().empty());
  // Nothing on, no saved type with a target: the forward page, dialog closed.
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(7));
  EXPECT_EQ((std::vector<menu_double::Page>{{108, 0}}), menu_double::Pages());
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  // A focused session that consumes the key and keeps the flag ends it there.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  talklogic_test::AddSingleSession(talklogic_test::kTalk);
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(7));
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_EQ(1u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  EXPECT_TRUE(menu_double::Pages().empty());
  // Consumed with the flag cleared: the shortcut after all.
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", true);
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(7));
  EXPECT_EQ((std::vector<menu_double::Page>{{108, 0}}), menu_double::Pages());

  // DND toggles with its codes, during the call and on idle.
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(8));
  EXPECT_EQ(1, kolbrin_GetConfigInt("DndStauts"));
  velmora_test::SetResult("talkLogic_SessionExist", 0);
  EXPECT_TRUE(dsskey_OnMemkeyClick(8));
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_EQ((std::vector<std::string>{"sip:*78@pbx", "sip:*79@pbx"}), Codes());
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  // Not allowed: false, nothing changes.
  NS_CU::CDND::GetInstance()->SetAllowed(false);
  Clear();
  EXPECT_FALSE(dsskey_OnMemkeyClick(8));
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_TRUE(Codes().empty());
}

// SMS: false in a call; on idle the unread count and page 109 with 1.
TEST_F(CallKeysTest, SmsOpensTheTextMessagePage) {
  ASSERT_NE(nullptr, NS_SETTING::CTextMessageController::GetInstance());
  for (const char* text : {"one", "two"}) {
    std::string data = text + std::string(600, '\0');
    data.replace(std::strlen(text) + 100, 4, "2000");
    QYX_MsgQueueHelper::msgObject msg(0xA0010, 0, static_cast<long>(std::strlen(text)),
                                      static_cast<int>(data.size()), data.data());
    NS_SETTING::CTextMessageController::OnMessage(msg);
  }
  ASSERT_EQ(2, Setting_GetTotalUnReadMessage());
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  Clear();
  EXPECT_FALSE(dsskey_OnMemkeyClick(11));
  EXPECT_TRUE(menu_double::Pages().empty());

  velmora_test::SetResult("talkLogic_SessionExist", 0);
  qyx::TraceClear();
  Clear();
  EXPECT_TRUE(dsskey_OnMemkeyClick(11));
  EXPECT_TRUE(qyx::TraceContains("-----UnReadMessage 2"));
  EXPECT_EQ((std::vector<menu_double::Page>{{109, 1}}), menu_double::Pages());
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  // No menu controller: refused, the dialog stays.
  Clear();
  menu_double::SetAbsent(true);
  EXPECT_FALSE(dsskey_OnMemkeyClick(11));
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  menu_double::SetAbsent(false);
}

}  // namespace
