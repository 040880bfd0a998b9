// The provisioning process really started: the Pentrow stand-in program is
// put at /boot/bin/Pentrow.exx under the test root, spawned by the flow,
// found by its thread name, answers over the message bus between the two
// processes and quits when the flow ends (real time).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "Olvane/zero_api.h"
#include "shared/msgids.h"
#include "testkit/temp_root.h"
#include "zero_support.h"

namespace fs = std::filesystem;

class PentrowSpawnTest : public ZeroTest {
 protected:
  void SetUp() override {
    ZeroTest::SetUp();
    testkit::MakeDirs("/boot/bin");
    fs::copy_file(PENTROW_STANDIN_PATH, testkit::Real("/boot/bin/Pentrow.exx"));
  }
};

TEST_F(PentrowSpawnTest, TheFlowStartsPentrowTakesItsFailedResultAndAsksItToQuit) {
  ASSERT_EQ(0u, msgGetThreadByName(msgthreads::kProvision));
  zero_EnterNextStage("OpenPage(auto_provision_list.xml)", "next");
  CZeroModel* model = GetZeroController()->GetModel();
  EXPECT_TRUE(model->IsPentrowLanuched());
  EXPECT_GT(model->GetPentrowPid(), 0);
  EXPECT_NE(0u, msgGetThreadByName(msgthreads::kProvision));
  EXPECT_TRUE(qyx::TraceContains("[Zero]::PostMsg2Autop = 1"));
  // No server configured: the stand-in fetches nothing and answers 0.
  ASSERT_TRUE(testkit::PumpUntil([] { return Last() == "zero_updatefail"; }, 10000)) << Last();

  zero_Exit();
  EXPECT_TRUE(qyx::TraceContains("[Zero]::PostMsg To Autop TM_QUIT"));
  EXPECT_FALSE(model->IsPentrowLanuched());
  EXPECT_TRUE(testkit::WaitUntil([] { return msgGetThreadByName(msgthreads::kProvision) == 0; }, 10000));
  EXPECT_TRUE(testkit::WaitUntil([&] { return model->ReapPentrow(); }, 10000));
  EXPECT_EQ(0, model->GetPentrowPid());
  // A second exit sends nothing more.
  qyx::TraceClear();
  zero_Exit();
  EXPECT_FALSE(qyx::TraceContains("TM_QUIT"));
}
