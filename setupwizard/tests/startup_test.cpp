// The setup program's start-up, pump, message handler and pages, offscreen,
// on a sample root laid out by the sample-root tool: the 20 steps in order
// with "zero_main" on top, a posted message handled within two pumps, the
// network-change reboot, the time-zone reload, the menu pages and a saved
// network dialog that sets the change flag and announces nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimerEvent>
#include <cstdlib>
#include <string>
#include <vector>

#include "Glavin/languagehelper.h"
#include "Olvane/zero_controller.h"
#include "Setting/datetime.h"
#include "drimmel/drimmel_test.h"
#include "olvaneui/olvaneui.h"
#include "ondrel/ondrel.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "setupwizard/dialogfactory.h"
#include "setupwizard/setup_main.h"
#include "setupwizard/setupdialogs.h"
#include "setupwizard/setupscreen.h"
#include "setupwizard/zeropages.h"
#include "shared/msgids.h"
#include "testkit/temp_root.h"

namespace {

constexpr const char* kPassword = "Pw-never-in-a-trace-7";

std::vector<std::string> Zones() {
  NS_SETTING::TimeZoneListData data;
  NS_SETTING::CDateAndTimeController::GetInstance()->GetTimeZoneList(&data);
  return {data.listZone.begin(), data.listZone.end()};
}

// Two passes of the pump, as its timer would run them.
void PumpTwice(QTAVOApplication* app) {
  for (int i = 0; i < 2; ++i) {
    QTimerEvent e(app->PumpTimerId());
    QCoreApplication::sendEvent(app, &e);
  }
}

void Post(unsigned int id, long w, long l) {
  ASSERT_EQ(1, msgPostMsgToThread(msgGetThreadByName(setupwizard::kGuiThreadName), id, w, l));
}

void Key(int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(CSetupScreen::GetInstance(), &press);
}

// The title shown, translated as the style paints it.
std::string Title() {
  return GetLanguageHelper()->ParseLangText(CSetupScreen::GetInstance()->TitleLabel()->text()).toStdString();
}

std::string Top() {
  CBaseDialog* top = CSetupScreen::GetInstance()->TopPage();
  return top == nullptr ? std::string() : top->PageName();
}

}  // namespace

TEST(SetupProgram, StartsInTwentyStepsPumpsMessagesAndWalksThePages) {
  // (Qt's offscreen platform keeps its screen objects to the end of the
  // tool's process: no leak report for that helper.)
  const std::string tool = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SAMPLE_ROOT_TOOL) + " '" +
                           testkit::Root() +
                           "' RedirectEnable=0 AutoProvisionUser=alice AutoProvisionPassword=" + kPassword;
  ASSERT_EQ(0, std::system(tool.c_str()));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  drimmel_test::Reset();

  static int argc = 1;
  static char name[] = "setupwizard";
  static char* argv[] = {name, nullptr};
  setupwizard::SetupInstallStyle();
  QTAVOApplication* app = setupwizard::SetupApplication(argc, argv);
  setupwizard::SetupStartServices();

  // Steps 1 to 19 in order (20 is the event loop), the main window, then
  // "zero_main" on top.
  std::vector<std::string> expected = setupwizard::StartupStepNames();
  ASSERT_EQ(20u, expected.size());
  expected.pop_back();
  EXPECT_EQ(expected, setupwizard::StartupStepsRun());
  EXPECT_EQ((std::vector<std::string>{"main window", "zero_main"}),
            CSetupScreen::GetInstance()->ShownPages());
  EXPECT_TRUE(LogicOndrel_IsTopWndZero());
  EXPECT_EQ(setupwizard::kGuiThreadName, GetQYXMSGInstance()->GetThreadNameString());
  ASSERT_NE(nullptr, QApplication::overrideCursor());
  EXPECT_EQ(Qt::BlankCursor, QApplication::overrideCursor()->shape());
  EXPECT_EQ(std::vector<std::string>{"killall Sivrel.exx"}, drimmel_test::Commands());
  EXPECT_EQ(0, drimmel_test::RebootCount());
  // The base dialogs, the ten setup dialogs in their order, the zero pages.
  const std::vector<std::string> names = CDialogFactory::RegisteredNames();
  ASSERT_GE(names.size(), 11u);
  EXPECT_EQ("CDlgMenuPage", names[0]);
  const std::vector<const char*>& dialogs = SetupDialogClassNames();
  ASSERT_EQ(10u, dialogs.size());
  for (std::size_t i = 0; i < dialogs.size(); ++i) EXPECT_EQ(dialogs[i], names[i + 1]);
  EXPECT_STREQ("CDlgNetwork_VLAN", dialogs.front());
  EXPECT_STREQ("CDlgAutoProvision", dialogs.back());

  // 0x2011 reloads the zone file, within two pumps.
  EXPECT_EQ((std::vector<std::string>{"0 London", "+1 Berlin"}), Zones());
  testkit::WriteFile(
      "/config/data/AutoDST.xml",
      "<?xml version=\"1.0\"?>\n<DSTData>\n  <DST szTime=\"+9\" szZone=\"Tokyo\"/>\n</DSTData>\n");
  Post(msgids::kTimeZoneChanged, 0, 0);
  PumpTwice(app);
  EXPECT_EQ(std::vector<std::string>{"+9 Tokyo"}, Zones());
  EXPECT_TRUE(qyx::TraceContains("Receive Msg: ***** MSG_UPDATE_TIMEZONE ******"));

  // 0x10007: the program's handler reboots for class 9 only.
  for (long w : {3L, 10L, 0L}) Post(msgids::kConfigChanged, w, -1);
  PumpTwice(app);
  EXPECT_EQ(0, drimmel_test::RebootCount());
  Post(msgids::kConfigChanged, 9, -1);
  PumpTwice(app);
  EXPECT_EQ(1, drimmel_test::RebootCount());
  QYX_MsgQueueHelper::msgObject other;
  other.message = 0x4242;
  EXPECT_EQ(0, OnMessageProcess(other));

  // The flow's pages by their soft keys: Next opens the network menu page,
  // titled "Network" by the reduced menu build; Enter its first dialog.
  qyxmsghandler::NotificationClear();
  Key(Qt::Key_F4);
  EXPECT_EQ("OpenPage(zero_network_list.xml)", Top());
  EXPECT_EQ("Network", Title());
  EXPECT_FALSE(LogicOndrel_IsTopWndZero());
  Key(Qt::Key_F3);
  EXPECT_EQ("CDlgNetworkWANPort", Top());
  EXPECT_FALSE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  // Save: the flag is set, nothing is announced, the menu page is back.
  Key(Qt::Key_F4);
  EXPECT_TRUE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  EXPECT_EQ(0u, qyxmsghandler::NotificationCount(msgids::kConfigChanged));
  EXPECT_EQ("OpenPage(zero_network_list.xml)", Top());
  // Back leads to "zero_main"; Status to the status page; Back again.
  Key(Qt::Key_F1);
  EXPECT_EQ("zero_main", Top());
  Key(Qt::Key_F1);
  EXPECT_EQ("OpenPage(zero_status_list.xml)", Top());
  EXPECT_EQ("Status", Title());
  Key(Qt::Key_F1);
  EXPECT_EQ("zero_main", Top());

  // The provisioning password shown on its dialog never reaches a trace.
  Key(Qt::Key_F4);
  Key(Qt::Key_F4);
  EXPECT_EQ("OpenPage(auto_provision_list.xml)", Top());
  Key(Qt::Key_F3);
  EXPECT_EQ("CDlgAutoProvision", Top());
  Key(Qt::Key_F4);
  EXPECT_FALSE(qyx::TraceContains(kPassword));

  // The credentials page hands what was typed to the flow before "next";
  // the password field shows no text and the password reaches no trace.
  Olvane_OpenDlg("zero_redirector_config", false);
  ASSERT_EQ("zero_redirector_config", Top());
  auto* page = dynamic_cast<CDlgZeroPage*>(CSetupScreen::GetInstance()->TopPage());
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->UserEdit());
  EXPECT_EQ(QLineEdit::Password, page->PasswordEdit()->echoMode());
  page->UserEdit()->setText("bob");
  page->PasswordEdit()->setText(kPassword);
  Key(Qt::Key_F4);
  CRedirectModel* redirect = GetZeroController()->GetRedirectController().GetRedirectModel();
  ASSERT_NE(nullptr, redirect);
  EXPECT_EQ("bob", redirect->GetUserName());
  EXPECT_EQ(kPassword, redirect->GetPassword());
  // Redirect off: no row for the page, so the main page follows.
  EXPECT_EQ("zero_main", Top());
  EXPECT_FALSE(qyx::TraceContains(kPassword));

  setupwizard::SetupShutdown();
  CSetupScreen::ReleaseInstance();
}
