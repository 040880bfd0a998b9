// The setup program's flow without redirect, offscreen, end to end: its
// pages by their soft keys, the real zero-touch library, the provisioning
// stand-in really started from the sample root and a loopback provisioning
// server. Then a network setting saved: the reboot page, one recorded
// reboot, and the flow entered again (the next start) goes straight to
// updating and its result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "Olvane/zero_api.h"
#include "drimmel/drimmel_test.h"
#include "flow_support.h"
#include "olvaneui/olvaneui.h"
#include "qyx/ini.h"
#include "qyx/trace.h"
#include "setupwizard/dialogfactory.h"
#include "setupwizard/setup_main.h"
#include "setupwizard/setupscreen.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

using flowtest::RunUntilTop;
using flowtest::Top;

namespace {

void Key(int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(CSetupScreen::GetInstance(), &press);
}

}  // namespace

TEST(SetupFlow, ProvisionsWithoutRedirectThenRebootsAfterANetworkChange) {
  testkit::ServerProcess server;
  ASSERT_NO_FATAL_FAILURE(flowtest::PrepareSampleRoot(server, [](int port) {
    return std::vector<std::string>{
        "RedirectEnable=0", "AutoProvisionServerURL=http://127.0.0.1:" + std::to_string(port) + "/prov/"};
  }));
  flowtest::StartSetupProgram();
  ASSERT_EQ("zero_main", Top());

  // main -> Next -> Next -> Next: checking, updating, the result.
  Key(Qt::Key_F4);
  ASSERT_EQ("OpenPage(zero_network_list.xml)", Top());
  Key(Qt::Key_F4);
  ASSERT_EQ("OpenPage(auto_provision_list.xml)", Top());
  Key(Qt::Key_F4);
  EXPECT_TRUE(RunUntilTop("zero_updatefinish")) << Top();
  const std::vector<std::string>& shown = CSetupScreen::GetInstance()->ShownPages();
  std::vector<std::string> tail(shown.end() - 3, shown.end());
  EXPECT_EQ((std::vector<std::string>{"zero_network_check", "zero_updating", "zero_updatefinish"}), tail);
  EXPECT_EQ(1u, testkit::CountLines(server.Log(), "REQ /prov/q000000000023.cfg 200"));

  // OK leads back to the main page; a VLAN setting saved, then Next to
  // provisioning: the reboot page and one reboot request.
  Key(Qt::Key_F4);
  ASSERT_EQ("zero_main", Top());
  Key(Qt::Key_F4);
  CBaseDialog* network = CSetupScreen::GetInstance()->TopPage();
  ASSERT_NE(nullptr, network);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(network->focusWidget() != nullptr ? network->focusWidget() : network, &down);
  Key(Qt::Key_F3);
  ASSERT_EQ("CDlgNetwork_VLAN", Top());
  Key(Qt::Key_F4);
  EXPECT_TRUE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  ASSERT_EQ("OpenPage(zero_network_list.xml)", Top());
  Key(Qt::Key_F4);
  ASSERT_EQ(0, drimmel_test::RebootCount());
  Key(Qt::Key_F4);
  EXPECT_EQ("zero_rebooting", Top());
  EXPECT_EQ(1, drimmel_test::RebootCount());
  // Provisioning right after the next start.
  EXPECT_EQ(1, qyxGetRegistryInt("/config/user/user.ini", "Zero", "bAutopNow", 0));

  // The next start of the flow goes straight to updating.
  GetNetworkChangeObjectInstance()->SetNetworkChangeFlag(false);
  zero_Enter();
  EXPECT_EQ("zero_updating", Top());
  EXPECT_TRUE(RunUntilTop("zero_updatefinish")) << Top();
  EXPECT_EQ(2u, testkit::CountLines(server.Log(), "REQ /prov/q000000000023.cfg 200"));

  zero_Exit();
  setupwizard::SetupShutdown();
  CSetupScreen::ReleaseInstance();
}
