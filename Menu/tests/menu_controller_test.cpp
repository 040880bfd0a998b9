// The full menu controller over real menu files, the page-layer and host
// stand-ins and the message bus (what it shares with the reduced build is in
// menu_common_test.cpp).
#include "shared/menu/menu_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Menu/menu_generator.h"
#include "Olvane/zero_controller.h"
#include "kolbrin/kolbrin.h"
#include "menu_fixture.h"
#include "olvaneui/olvaneui_test.h"
#include "prelvin/prelvin_test.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_MENU::CMenuController;
using NS_MENU::CMenuGenerator;
using NS_MENU::CMenuTitleManager;
using standin::Call;

namespace {

using menutest::kPageTypeError;

class MenuControllerTest : public menutest::MenuFixture {
 protected:
  void SetUp() override {
    menutest::MenuFixture::SetUp();
    velmora_test::Reset();
    qyxmsghandler::NotificationClear();
  }
  // Every call either stand-in recorded, page layer first.
  static std::vector<Call> Opened() {
    std::vector<Call> calls = prelvin_test::Calls();
    for (const Call& c : velmora_test::Calls()) calls.push_back(c);
    return calls;
  }
};

}  // namespace

TEST_F(MenuControllerTest, DoActionOpensWhatTheVerbNames) {
  struct Case {
    const char* action;
    bool result;
    std::vector<Call> calls;
  };
  // The cases cover the verb as well as the argument. OpenDirectoryPage(other.xml) has a known
  // verb but an unknown page, so it must answer false and open nothing, while OpenDynamic(calllog)
  // must end in the same call as the concrete call-log action.
  const std::vector<Case> cases = {
      {"OpenMenu(menu_list.xml)",
       true,
       {{"Prelvin_CreateMenu", {"OpenMenu(menu_list.xml)", "0"}}, {"DM_SetSelectMode", {"0", "(null)"}}}},
      {"OpenPage(calibration)", true, {{"Calibration_CreateDlg", {"0"}}}},
      {"OpenPage(help_list.xml)", true, {{"SettingUI_OpenHelpPage", {}}}},
      {"OpenDirectoryPage(local_contact_list.xml)", true, {{"DM_EnterLocalDir", {"0"}}}},
      {"OpenDirectoryPage(remote_contact_list.xml)", true, {{"DM_EnterRemoteDir", {"0"}}}},
      {"OpenDirectoryPage(broadsoft_contact_list.xml)", true, {{"DM_EnterBroadSoftUI", {"0"}}}},
      {"OpenDirectoryPage(ldpa_contact_list.xml)", true, {{"DM_EnterLDAPDir", {"0"}}}},
      {"OpenDirectoryPage(other.xml)", false, {}},
      {"OpenCallLogPage(local_call_log_list.xml)",
       true,
       {{"CallLogUI_CreatePage", {"OpenCallLogPage(local_call_log_list.xml)", "0"}}}},
      {"EnterDial(123)", true, {{"talkLogic_EnterDialUI", {"", "-1", "1"}}}},
      {"EnterFavorites(x)", true, {{"DM_EnterFavorateUI", {}}}},
      {"OpenDynamic(calllog)",
       true,
       {{"CallLogUI_CreatePage", {"OpenCallLogPage(local_call_log_list.xml)", "0"}}}},
  };
  CMenuController* controller = CMenuController::GetInstance();
  for (const Case& c : cases) {
    prelvin_test::Reset();
    velmora_test::Reset();
    EXPECT_EQ(controller->DoAction(c.action), c.result) << c.action;
    std::vector<Call> opened = Opened();
    // The menu opener's select-mode reset is recorded by the host stand-in.
    EXPECT_EQ(opened.size(), c.calls.size()) << c.action;
    for (const Call& call : c.calls)
      EXPECT_NE(std::find(opened.begin(), opened.end(), call), opened.end())
          << c.action << " " << call.function;
  }
}

TEST_F(MenuControllerTest, TheDirectoryOpenersAnswerIsTheActions) {
  velmora_test::SetResult("DM_EnterLocalDir", 0);
  EXPECT_FALSE(CMenuController::GetInstance()->DoAction("OpenDirectoryPage(local_contact_list.xml)"));
}

TEST_F(MenuControllerTest, EnterPageByTypeTable) {
  struct Case {
    int type;
    int param;
    bool result;
    bool warned;
    std::vector<Call> calls;
  };
  // The parameter reaches the opener as text, so type 100 with 3 records "3". Type 105 records no
  // arguments, and type 107 goes to a call-log opener of its own rather than the one type 106
  // uses.
  const std::vector<Case> cases = {
      {100, 3, true, false, {{"DM_EnterLocalDir", {"3"}}}},
      {101, 1, true, false, {{"DM_EnterRemoteDir", {"1"}}}},
      {102, 1, true, false, {{"DM_EnterBroadSoftUI", {"1"}}}},
      {103, 2, true, false, {{"DM_EnterLDAPDir", {"2"}}}},
      {105, 0, true, false, {{"DM_EnterFavorateUI", {}}}},
      {106, 4, true, false, {{"CallLogUI_CreatePage", {"OpenCallLogPage(local_call_log_list.xml)", "4"}}}},
      {107,
       1,
       true,
       false,
       {{"CallLogUI_CreatePageBST", {"OpenCallLogPage(broadsoft_calllog_list.xml)", "1"}}}},
      {109, 2, true, false, {{"MessageUI_CreatePage", {"OpenPage(text_message_list.xml)", "2"}}}},
  };
  CMenuController* controller = CMenuController::GetInstance();
  for (const Case& c : cases) {
    prelvin_test::Reset();
    velmora_test::Reset();
    qyx::TraceClear();
    EXPECT_EQ(controller->EnterPageByType(c.type, c.param), c.result) << c.type;
    EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, kPageTypeError), c.warned ? 1u : 0u) << c.type;
    // Each case here expects a single call, so the whole joined list can be compared directly.
    EXPECT_EQ(Opened(), c.calls) << c.type;
  }
  // A failing opener does not change the answer.
  velmora_test::SetResult("DM_EnterLocalDir", 0);
  // This differs from DoAction, which returns the opener's answer: with the same failing opener,
  // EnterPageByType still reports true for a known type.
  EXPECT_TRUE(controller->EnterPageByType(100, 0));
  // 116 is the last valid type and 117 the first one past the end.
  EXPECT_TRUE(controller->IsPageValid(116));
  EXPECT_FALSE(controller->IsPageValid(117));
}

TEST_F(MenuControllerTest, VoiceMailPage) {
  EXPECT_TRUE(CMenuController::GetInstance()->EnterPageByType(110, 1));
  const std::vector<SubMenuData> pages = prelvin_test::Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].m_strClickAction, "OpenPage(voice_mail_list.xml)");
  EXPECT_EQ(pages[0].m_nParam, 1);
  // The flag is clear for voice mail, unlike the call-forward page, which sets it.
  EXPECT_FALSE(pages[0].m_bFlag);
}

TEST_F(MenuControllerTest, LdapConfigurationTitlesTheLdapDirectory) {
  // Called only to create the controller: its message handler exists only while the controller
  // does, as the last part of this test shows.
  CMenuController::GetInstance();
  CMenuTitleManager::GetInstance()->SetTitle("OpenDirectoryPage(ldpa_contact_list.xml)", "old");
  // The same message with 34 instead of 35 must leave the title alone and send nothing on, which
  // shows that the handler looks at the parameter and not just at the message id.
  QyxMsgHandler_NotifyApp(true, 0x10007, 34, 0);
  EXPECT_EQ(
      CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenDirectoryPage(ldpa_contact_list.xml)"),
      "old");
  EXPECT_EQ(qyxmsghandler::NotificationCount(0x7E4), 0u);

  QyxMsgHandler_NotifyApp(true, 0x10007, 35, 0);
  EXPECT_EQ(
      CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenDirectoryPage(ldpa_contact_list.xml)"),
      "LDAP");
  // Asserted before the loop, which would otherwise pass without checking anything if the
  // notification were absent.
  ASSERT_EQ(qyxmsghandler::NotificationCount(0x7E4), 1u);
  for (const qyxmsghandler::Notification& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == 0x7E4) {
      EXPECT_EQ(n.wParam, 0u);
      EXPECT_EQ(n.lParam, 0);
      // The follow-up message must be posted, not sent synchronously.
      EXPECT_FALSE(n.sync);
    }

  // After release the handler is gone.
  CMenuController::ReleaseInstance();
  // The title is put back to "old" first; it already reads "LDAP", so a handler that was still
  // attached would otherwise go unnoticed.
  CMenuTitleManager::GetInstance()->SetTitle("OpenDirectoryPage(ldpa_contact_list.xml)", "old");
  QyxMsgHandler_NotifyApp(true, 0x10007, 35, 0);
  EXPECT_EQ(
      CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenDirectoryPage(ldpa_contact_list.xml)"),
      "old");
}

TEST_F(MenuControllerTest, TheZeroTouchPageTypeAndActionEnterTheZeroTouchFlow) {
  olvaneui_test::Reset();
  // Entered from the menus the flow shows its main page even with the
  // setup program's switch off.
  kolbrin_SetConfigInt("ZeroActive", 0);
  CMenuController* controller = CMenuController::GetInstance();
  EXPECT_TRUE(controller->EnterPageByType(111, 0));
  EXPECT_TRUE(controller->DoAction("OpenPage(olvane)"));
  // The page type and the action each open the main page once, hence the same name twice.
  EXPECT_EQ(olvaneui_test::OpenedPages(), (std::vector<std::string>{"zero_main", "zero_main"}));
  EXPECT_EQ(olvaneui_test::CallsOf("Olvane_OpenDlg")[0].args, (std::vector<std::string>{"zero_main", "0"}));
  EXPECT_EQ(0u, olvaneui_test::CountOf("Olvane_Destroy"));
  EXPECT_TRUE(prelvin_test::Pages().empty());
  qyx::Singleton<CZeroController>::Release();
  olvaneui_test::Reset();
}
