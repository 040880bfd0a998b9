// URI actions on the real libraries: dialling through the voice channel and
// the host's talk logic, the lamp, injected keys, and the reset, reboot,
// call-history and directory commands.
#include "XmlBrowser/uri_processor.h"

#include <gtest/gtest.h>

#include <atomic>

#include "CallLog/calllog_api.h"
#include "CallLog/calllog_controller.h"
#include "Directory/contact_controller.h"
#include "Directory/directory_msg.h"
#include "Setting/reset.h"
#include "drimmel/drimmel_test.h"
#include "hespar/hespar_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/root.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

// 1720 as the main program gets it (wParam and lParam 0). It is sent: it has
// arrived when the URI has been processed, without pumping.
std::atomic<int> g_cleared{0};
int OnCleared(QYX_MsgQueueHelper::msgObject& m) {
  if (m.message == DIRECTORY_MSG_LOCAL_CHANGED && m.wParam == 0 && m.lParam == 0) ++g_cleared;
  return 0;
}

class UriProcessorTest : public XmlBrowserTest {
 protected:
  void TearDown() override {
    CContactGeneralController::ReleaseInstance();
    NS_CALLLOG::CCallLogController::ReleaseInstance();
    XmlBrowserTest::TearDown();
  }

  // Every effect a URI can have, as text, in order.
  static std::vector<std::string> Effects() {
    std::vector<std::string> out;
    for (const standin::Call& c : velmora_test::CallsOf("talkLogic_CallOut"))
      out.push_back("call " + c.args[0] + "|" + c.args[1] + "|" + c.args[2]);
    tuvane_test::Pattern p;
    if (tuvane_test::CustomPattern(0, p))
      out.push_back("lamp " + std::to_string(p.on) + "," + std::to_string(p.off));
    for (const hespar_test::KeyEvent& k : hespar_test::SentKeys())
      out.push_back("key " + std::to_string(k.key) + (k.pressed ? " down" : " up"));
    if (drimmel_test::RebootCount() > 0)
      out.push_back("reboot " + std::to_string(drimmel_test::RebootCount()));
    for (const std::string& command : drimmel_test::Commands()) out.push_back("run " + command);
    if (velmora_test::CountOf("XmlBrowserUI_ShowMessage") > 0) out.push_back("tip");
    return out;
  }

  static void ResetEffects() {
    velmora_test::Reset();
    tuvane_test::Reset();
    hespar_test::Reset();
    drimmel_test::Reset();
  }
};

TEST_F(UriProcessorTest, OneTableOfUris) {
  const std::string longDial = "dial:" + std::string(1020, '1');  // 1025 characters
  const std::string maxDial = "Dial:" + std::string(1019, '2');   // 1024 characters
  struct Case {
    std::string uri;
    std::vector<std::string> effects;
  } cases[] = {
      {"Dial:1234 5678", {"call 1234||-1"}},
      {"Dial:1234\t5678", {"call 1234||-1"}},
      {"dial:1234", {}},  // the scheme is case-sensitive
      {longDial, {}},
      {maxDial, {"call " + std::string(1019, '2') + "||-1"}},
      {"Dial:" + std::string(1020, '3'), {}},  // 1025 characters
      {"Dial:", {}},
      {"Led:SIGNAL=slowflash", {"lamp 2000,2000"}},
      {"Led:SIGNAL=fastflash", {"lamp 500,500"}},
      {"Led:SIGNAL=on", {"lamp 0,0"}},
      {"Led:SIGNAL=off", {"lamp -1,-1"}},
      {"Led:SIGNALX=on", {"lamp 0,0"}},  // the first six characters qualify
      {"Led:signal=on", {}},
      {"Led:SIGNAL", {}},
      {"Led:SIGNAL=", {}},
      {"Led:=on", {}},
      {"Led:SIGNAL=blink", {}},
      {"Led:SIGNAL=" + std::string(40, 'x'), {}},
      {"Key:KEY_5", {"key 53 down", "key 53 up"}},
      {"Key:OFF_HOOK", {"key 33554561 down", "key 33554561 up"}},
      {"Key:POUND", {"key 35 down", "key 35 up"}},
      {"Key:key_5", {}},
      {"Key:NOPE", {}},
      {"Wav.Play:a.wav", {}},
      {"Wav.Stop", {}},
      {"Command:Nothing", {}},
      {"Command:reboot", {}},
      {"Command:Reboot", {"reboot 1"}},
      {"Nothing:at all", {}},
      {std::string(32, 'D') + ":1", {}},  // a scheme of 32 characters matches nothing
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri.substr(0, 40));
    ResetEffects();
    GetURIProcesserInstance()->ProcessURI(c.uri);
    EXPECT_EQ(c.effects, Effects());
  }
  // Dialling stops a ring first (the voice channel), then calls out.
  EXPECT_EQ(1, CURIProcesser::GetLightStatus("off"));
  EXPECT_EQ(4, CURIProcesser::GetLightStatus("fastflash"));
  EXPECT_EQ(0, CURIProcesser::GetLightStatus("Off"));
}

TEST_F(UriProcessorTest, HttpUrisOpenWholeAndStackOnTheCurrentDocument) {
  CFixtureElement* menu = MakeElement(Document("MyTextMenu"));
  ASSERT_NE(nullptr, menu);
  menu->AfterCreate();
  velmora_test::ClearCalls();
  GetURIProcesserInstance()->ProcessURI("http://127.0.0.1:1/a b.xml");
  // Nothing cleared, the loading tip shown; the download (refused) ends in tip 3.
  EXPECT_EQ(menu, GetElementManagerInstance()->GetTopElement());
  ASSERT_TRUE(WaitForTips(2));
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, XB_TIP_LOAD_FAILED}), Tips());
  EXPECT_EQ(menu, GetElementManagerInstance()->GetTopElement());
}

TEST_F(UriProcessorTest, CommandsOnTheRealLibraries) {
  // Reset: the factory script, with no option (the full reset).
  testkit::WriteFile("/phone/scripts/factory.sh", "#!/bin/sh\n");
  GetURIProcesserInstance()->ProcessURI("Command:Reset");
  EXPECT_EQ((std::vector<std::string>{qyx::RealPath("/phone/scripts/factory.sh")}), drimmel_test::Commands());
  EXPECT_EQ(0, drimmel_test::RebootCount());

  // ClearDirectory empties All Contacts and tells the main program (1720).
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  for (const char* name : {"Ann", "Bob"}) {
    ContactGeneralItemData item;
    item.m_strDisplayName = name;
    item.m_strOfficeNumber = "100";
    ASSERT_GE(contacts->AddLocalContact(item), 0) << name;
  }
  ASSERT_EQ(2, contacts->GetCurrentContactCount());
  static bool listening = false;
  if (!listening) {
    listening = true;
    QyxMsgHandler_RegisterMsgHandle(DIRECTORY_MSG_LOCAL_CHANGED, DIRECTORY_MSG_LOCAL_CHANGED, &OnCleared);
  }
  g_cleared = 0;
  GetURIProcesserInstance()->ProcessURI("Command:ClearDirectory");
  EXPECT_EQ(0, contacts->GetCurrentContactCount());
  EXPECT_EQ(1, g_cleared.load());
  // Sent even when nothing was removed.
  GetURIProcesserInstance()->ProcessURI("Command:ClearDirectory");
  EXPECT_EQ(2, g_cleared.load());

  // ClearCallersList empties list 1 (every call), ClearRedialList list 2.
  kolbrin_TestSetValue("HistorySavedSwitch", "1");
  auto add = [](int type, const char* number) {
    CallLogAddItemData call;
    call.m_nType = type;
    call.m_nBornTick = 1700000000;
    call.m_strRemoteSipName = number;
    call.m_strRemoteSipServer = "pbx";
    ASSERT_EQ(0, CallLog_AddLog(&call));
  };
  auto count = [](const char* action) {
    CallLogSimpleListData list;
    list.m_nCountToGet = 100;
    NS_CALLLOG::CCallLogController::GetInstance()->GetLogListByClickAction(&list, action);
    return list.m_nTotalCount;
  };
  add(1, "201");
  add(2, "202");
  add(3, "203");
  ASSERT_EQ(3, count("OpenSubPage(call_log_1)"));
  GetURIProcesserInstance()->ProcessURI("Command:ClearRedialList");
  EXPECT_EQ(0, count("OpenSubPage(call_log_2)"));
  EXPECT_EQ(2, count("OpenSubPage(call_log_1)"));
  GetURIProcesserInstance()->ProcessURI("Command:ClearCallersList");
  EXPECT_EQ(0, count("OpenSubPage(call_log_1)"));
}

}  // namespace
}  // namespace xbtest
