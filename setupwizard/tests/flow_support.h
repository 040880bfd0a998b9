#pragma once
// What the flow tests share: the sample root with the loopback server and
// the provisioning stand-in, the program's start, the page on top of the
// setup screen, and running the event loop (with it the message pump) until
// a page is there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "drimmel/drimmel_test.h"
#include "setupwizard/dialogfactory.h"
#include "setupwizard/setup_main.h"
#include "setupwizard/setupscreen.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

namespace flowtest {

// Starts the loopback server, lays out the sample root with the settings
// settingsFor(server's port) gives and puts the provisioning stand-in in
// /boot/bin. Call through ASSERT_NO_FATAL_FAILURE.
inline void PrepareSampleRoot(testkit::ServerProcess& server,
                              const std::function<std::vector<std::string>(int port)>& settingsFor) {
  testkit::MakeDirs("/tmp");
  ASSERT_TRUE(server.Start({"/usr/bin/python3", std::string(DEMO_SERVER)}, testkit::Real("/tmp/server.log")));
  ASSERT_TRUE(server.WaitForLog("READY "));
  std::vector<std::string> command = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", SAMPLE_ROOT_TOOL,
                                      testkit::Root()};
  for (const std::string& setting : settingsFor(server.ReadyPort())) command.push_back(setting);
  ASSERT_TRUE(testkit::RunCommand(command, testkit::Real("/tmp/sample_root.log")));
  testkit::MakeDirs("/boot/bin");
  ASSERT_TRUE(testkit::RunCommand({"/bin/cp", PENTROW_STANDIN, testkit::Real("/boot/bin/Pentrow.exx")},
                                  testkit::Real("/tmp/cp.log")));
}

// Starts the program offscreen as its main does: style, application, then
// the services (the zero-touch flow is entered inside them). Once per
// process.
inline void StartSetupProgram() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  drimmel_test::Reset();
  static int argc = 1;
  static char name[] = "setupwizard";
  static char* argv[] = {name, nullptr};
  setupwizard::SetupInstallStyle();
  setupwizard::SetupApplication(argc, argv);
  setupwizard::SetupStartServices();
}

inline std::string Top() {
  CBaseDialog* top = CSetupScreen::GetInstance()->TopPage();
  return top == nullptr ? std::string() : top->PageName();
}

// Runs the event loop (and with it the pump) until the page is on top.
inline bool RunUntilTop(const std::string& page, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (Top() != page) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace flowtest
