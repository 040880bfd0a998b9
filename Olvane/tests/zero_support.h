#pragma once
// Fixture of the zero-touch flow tests: fresh root and application thread,
// every stand-in reset, a fresh process-wide controller per test, and the
// pages shown by both page stand-ins in one ordered list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "Olvane/zero_controller.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "olvaneui/olvaneui_test.h"
#include "ondrel/ondrel_test.h"
#include "prelvin/prelvin_test.h"
#include "qyx/ini.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"
#include "shared/msgids.h"
#include "testkit/bus.h"

class ZeroTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    olvaneui_test::Reset();
    ondrel_test::Reset();
    prelvin_test::Reset();
    drimmel_test::Reset();
    qyx::TraceClear();
    Shown().clear();
    // Zero-touch pages by name, menu pages by their click action and mode.
    olvaneui_test::SetListener([](const standin::Call& c) {
      if (c.function == "Olvane_OpenDlg") Shown().push_back(c.args.at(0));
    });
    prelvin_test::SetListener([](const standin::Call& c) {
      if (c.function == "Prelvin_CreatePage") Shown().push_back(c.args.at(0) + " mode " + c.args.at(4));
    });
  }
  void TearDown() override {
    EndStartedPentrow();
    qyx::Singleton<CZeroController>::Release();
    olvaneui_test::Reset();
    prelvin_test::Reset();
    testkit::BusTest::TearDown();
  }
  // A Pentrow stand-in the flow started and a failed check left running:
  // asked to quit, then ended by its pid (the test started it) and reaped.
  static void EndStartedPentrow() {
    CZeroModel* model = qyx::Singleton<CZeroController>::Peek() ? GetZeroController()->GetModel() : nullptr;
    if (model == nullptr || model->GetPentrowPid() <= 0) return;
    if (model->ReapPentrow()) return;
    msgPostMsgToThread(msgGetThreadByName(msgthreads::kProvision), msgids::kProvisionQuit, 0, 0);
    if (testkit::WaitUntil([&] { return model->ReapPentrow(); }, 2000)) return;
    pid_t pid = model->GetPentrowPid();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    model->SetPentrowPid(0);
  }
  static int AutopNow() {
    return qyxGetRegistryInt(zero::kUserIni, zero::kZeroSection, zero::kAutopNowKey, -1);
  }
  static void SetAutopNow(int v) {
    qyxSetRegistryInt(zero::kUserIni, zero::kZeroSection, zero::kAutopNowKey, v);
  }
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> pages;
    return pages;
  }
  static std::string Last() { return Shown().empty() ? std::string() : Shown().back(); }
};
