// The zero-touch flow over the page, page-layer, device and UI-manager
// stand-ins, the configuration store, the INI file and the message bus,
// with a peer thread standing for the provisioning process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Olvane/zero_api.h"
#include "Olvane/zero_pages.h"
#include "qyx/msgtest.h"
#include "shared/msgids.h"
#include "zero_support.h"

using Pages = std::vector<std::string>;

namespace {
const char* kNetworkMenu = "OpenPage(zero_network_list.xml) mode 1";
const char* kProvisionMenu = "OpenPage(auto_provision_list.xml) mode 1";
const char* kStatusMenu = "OpenPage(zero_status_list.xml) mode 1";
}  // namespace

TEST_F(ZeroTest, PageTableAndUnknownKeysLeadBackToTheMainPage) {
  struct Case {
    const char* page;
    const char* action;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"zero_main", "next", kNetworkMenu},
      {"zero_main", "status", kStatusMenu},
      {"OpenPage(zero_network_list.xml)", "next", kProvisionMenu},
      {"OpenPage(zero_network_list.xml)", "back", "zero_main"},
      {"OpenPage(auto_provision_list.xml)", "back", kNetworkMenu},
      {"OpenPage(zero_status_list.xml)", "next", "zero_main"},
      {"OpenPage(zero_status_list.xml)", "back", "zero_main"},
      {"zero_updating", "next", "zero_main"},
      {"zero_updatefinish", "next", "zero_main"},
      {"zero_main", "back", "zero_main"},
      {"no_such_page", "next", "zero_main"},
  };
  for (const Case& c : cases) {
    Shown().clear();
    zero_EnterNextStage(c.page, c.action);
    EXPECT_EQ(Pages{c.shown}, Shown()) << c.page << " " << c.action;
  }
  CZeroModel* model = GetZeroController()->GetModel();
  EXPECT_EQ("zero_updating", model->GetNextPage("OpenPage(auto_provision_list.xml)", "next"));
  EXPECT_EQ("", model->GetNextPage("zero_updating", "next"));
  EXPECT_EQ("", model->GetNextPage("nowhere", "next"));
}

TEST_F(ZeroTest, SetupMainRoadWithTheNetworkUpStartsProvisioningAndShowsTheResult) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  kolbrin_SetConfigInt("ZeroActive", 1);
  zero_SetLanuchByZeroMain(true);
  zero_Enter();
  zero_EnterNextStage("zero_main", "next");
  zero_EnterNextStage("OpenPage(zero_network_list.xml)", "next");
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  EXPECT_EQ((Pages{"zero_main", kNetworkMenu, kProvisionMenu, "zero_network_check", "zero_updating"}),
            Shown());
  EXPECT_EQ((std::vector<std::string>{"zero_network_check", "1"}),
            olvaneui_test::CallsOf("Olvane_OpenDlg")[1].args);
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStart, 1));
  EXPECT_EQ(0, pentrow.MessagesWithId(msgids::kProvisionStart)[0].wParam);
  EXPECT_EQ(0u, pentrow.Count(msgids::kProvisionStartUrl));
  EXPECT_TRUE(qyx::TraceContains("[Zero]::PostMsg2Autop = 1"));
  EXPECT_TRUE(GetZeroController()->IsUpdatingByZero());
  EXPECT_EQ(0, drimmel_test::RebootCount());

  pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, 1);
  ASSERT_TRUE(testkit::PumpUntil([] { return Last() == "zero_updatefinish"; }));
}

TEST_F(ZeroTest, NetworkDownForFiveSecondsShowsTheFailurePageAndPostsNothing) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  drimmel_test::SetNetworkState(1);
  std::uint64_t before = clock.Now();
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  EXPECT_EQ((Pages{"zero_network_check", "zero_networkfail"}), Shown());
  EXPECT_GE(clock.Now() - before, 5000u);
  EXPECT_LE(clock.Now() - before, 6000u);
  EXPECT_TRUE(qyx::TraceContains("[Zero]::Network not ready, skip upgrade"));
  testkit::Pump();
  EXPECT_EQ(0u, pentrow.Messages().size());
  EXPECT_FALSE(GetZeroController()->IsUpdatingByZero());
}

TEST_F(ZeroTest, NetworkComingUpDuringTheWaitStillProvisions) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  drimmel_test::SetNetworkState(1);
  // The network comes up 1.5 s into the wait.
  int waits = 0;
  std::uint64_t before = clock.Now();
  QYX_MsgQueueHelper::chThreadTimer up;
  up.SetTimer(1500, [&](QYX_MsgQueueHelper::msgObject&) {
    ++waits;
    drimmel_test::SetNetworkState(2);
  });
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  EXPECT_EQ((Pages{"zero_network_check", "zero_updating"}), Shown());
  EXPECT_EQ(1, waits);
  EXPECT_LT(clock.Now() - before, 5000u);
  EXPECT_TRUE(pentrow.WaitForCount(msgids::kProvisionStart, 1));
}

TEST_F(ZeroTest, ChangedNetworkRebootsOnceAndTheNextStartGoesStraightToProvisioning) {
  testkit::ManualClock clock;
  GetNetworkChangeObjectInstance()->SetNetworkChangeFlag(true);
  std::uint64_t before = clock.Now();
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  EXPECT_EQ(Pages{"zero_rebooting"}, Shown());
  EXPECT_EQ((std::vector<std::string>{"zero_rebooting", "1"}),
            olvaneui_test::CallsOf("Olvane_OpenDlg")[0].args);
  EXPECT_EQ(1, AutopNow());
  EXPECT_EQ(1, drimmel_test::RebootCount());
  EXPECT_EQ((std::vector<std::string>{"1"}), drimmel_test::CallsOf("sysreboot").at(0).args);
  EXPECT_GE(clock.Now() - before, 5000u);
  EXPECT_TRUE(qyx::TraceContains("--------------network is changed, need reboot"));

  // After the reboot: provisioning at once, the flag reset.
  qyx::Singleton<CZeroController>::Release();
  Shown().clear();
  testkit::Peer pentrow(msgthreads::kProvision);
  kolbrin_SetConfigInt("ZeroActive", 1);
  zero_SetLanuchByZeroMain(true);
  zero_Enter();
  EXPECT_EQ(Pages{"zero_updating"}, Shown());
  EXPECT_EQ(0, AutopNow());
  EXPECT_TRUE(pentrow.WaitForCount(msgids::kProvisionStart, 1));
}

TEST_F(ZeroTest, EnterChoosesItsFirstPage) {
  struct Case {
    bool bySetup;
    int zeroActive;
    int autopNow;
    Pages shown;
    bool destroyed;
  };
  const std::vector<Case> cases = {
      {true, 1, 0, {"zero_main"}, false},
      {true, 0, 0, {}, true},
      {false, 0, 0, {"zero_main"}, false},  // the menus' entry ignores ZeroActive
      {false, 0, 1, {"zero_updating"}, false},
  };
  for (const Case& c : cases) {
    qyx::Singleton<CZeroController>::Release();
    olvaneui_test::ClearCalls();
    Shown().clear();
    qyx::TraceClear();
    testkit::Peer pentrow(msgthreads::kProvision);
    kolbrin_SetConfigInt("ZeroActive", c.zeroActive);
    SetAutopNow(c.autopNow);
    zero_SetLanuchByZeroMain(c.bySetup);
    zero_Enter();
    EXPECT_EQ(c.shown, Shown()) << c.bySetup << c.zeroActive << c.autopNow;
    EXPECT_EQ(c.destroyed ? 1u : 0u, olvaneui_test::CountOf("Olvane_Destroy"));
    EXPECT_EQ(c.destroyed, qyx::TraceContains("------------------zero is forbided"));
    EXPECT_EQ(0, AutopNow());
  }
}

TEST_F(ZeroTest, ResultsShowFinishOrFailAndOnlyWhenThisFlowStartedProvisioning) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  GetZeroController();  // the controller registers its handler when it is built
  // Not started by this flow: ignored.
  pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, 1);
  ASSERT_TRUE(testkit::PumpUntil([] { return qyx::TraceContains("but doesn't update by zero"); }));
  EXPECT_TRUE(Shown().empty());

  for (long result : {0L, 7L}) {
    Shown().clear();
    zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
    pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, result);
    const char* want = result ? "zero_updatefinish" : "zero_updatefail";
    ASSERT_TRUE(testkit::PumpUntil([&] { return Last() == want; })) << result;
  }
}

TEST_F(ZeroTest, AResultWhileNoZeroPageIsOnTopIsKeptAndShownOnceOneIs) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  ondrel_test::SetTopWndZero(false);
  Shown().clear();
  pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, 0);
  ASSERT_TRUE(
      testkit::PumpUntil([] { return qyx::TraceContains("kept until a zero-touch page is on top"); }));
  clock.AdvanceAndPump(3000);
  EXPECT_TRUE(Shown().empty());
  ondrel_test::SetTopWndZero(true);
  clock.AdvanceAndPump(1000);
  EXPECT_EQ(Pages{"zero_updatefail"}, Shown());
  clock.AdvanceAndPump(5000);
  EXPECT_EQ(Pages{"zero_updatefail"}, Shown());
}

TEST_F(ZeroTest, AResultFromAnotherUsersProcessChangesNothing) {
  testkit::Peer pentrow(msgthreads::kProvision);
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  Shown().clear();
  QYX_MsgQueueHelper::msgObject msg(msgids::kProvisionResult, 0, 1);
  QYX_MsgQueueHelper::msgSender other;
  other.remote = true;
  other.pid = 1;
  other.uid = getuid() + 1;
  qyx::SetMsgSenderForTest(msg, other);
  EXPECT_EQ(0, zero_ReceiveMSG(msg));
  EXPECT_TRUE(Shown().empty());
  // The same from a process of our own user counts.
  other.uid = getuid();
  qyx::SetMsgSenderForTest(msg, other);
  EXPECT_EQ(1, zero_ReceiveMSG(msg));
  EXPECT_EQ(Pages{"zero_updatefinish"}, Shown());
}

TEST_F(ZeroTest, WithPentrowAlreadyRunningNothingIsStartedOrAskedToQuit) {
  testkit::Peer pentrow(msgthreads::kProvision);
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStart, 1));
  EXPECT_FALSE(GetZeroController()->GetModel()->IsPentrowLanuched());
  EXPECT_EQ(0, GetZeroController()->GetModel()->GetPentrowPid());
  zero_Exit();
  testkit::Pump();
  EXPECT_EQ(0u, pentrow.Count(msgids::kProvisionQuit));
  EXPECT_FALSE(qyx::TraceContains("[Zero]::PostMsg To Autop TM_QUIT"));
}

TEST_F(ZeroTest, WithoutPentrowProgramThePostFailsAndNothingWaits) {
  testkit::ManualClock clock;
  std::uint64_t before = clock.Now();
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  EXPECT_TRUE(qyx::TraceContains("[Zero]::PostMsg2Autop = 0"));
  EXPECT_TRUE(qyx::TraceContains("cannot be started"));
  EXPECT_FALSE(GetZeroController()->IsUpdatingByZero());
  EXPECT_FALSE(GetZeroController()->GetModel()->IsPentrowLanuched());
  EXPECT_LT(clock.Now() - before, 100u);
}
