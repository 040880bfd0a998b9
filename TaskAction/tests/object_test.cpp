// Reference counts of task-action objects.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "TaskAction/taskaction.h"
#include "qyx/trace.h"

namespace {

// Checks the reference counts that decide when task-action objects are deleted. The destructor of
// CountedAction raises this counter, so a test can see a deletion without touching the freed
// object; tests that read the counter set it to 0 first. Objects from CreateObject start with one
// reference and go away at zero, while plain ones start at zero and are left to their scope.
std::atomic<int> g_destroyed{0};

class CountedAction : public NS_TA::CTaskAction {
 public:
  CountedAction() { SetRequestType(NS_TA::TA_REQUEST_LOCAL_FILE); }
  ~CountedAction() override { ++g_destroyed; }
  bool Exec() override { return true; }
};

TEST(ChObject, ReleaseDeletesOnlyFactoryObjectsAtZero) {
  g_destroyed = 0;
  CountedAction* made = NS_TA::CreateObject<CountedAction>();
  EXPECT_TRUE(made->IsCreated());
  EXPECT_EQ(2, made->AddRef());
  EXPECT_EQ(1, made->Release());
  EXPECT_EQ(0, g_destroyed.load());
  qyx::TraceClear();
  EXPECT_EQ(0, made->Release());
  EXPECT_EQ(1, g_destroyed.load());
  EXPECT_TRUE(qyx::TraceContains("--chObject, delete object 0x"));

  {
    CountedAction member;  // created flag false: counts never delete it
    // One, not two as above, because no creator's reference was counted.
    EXPECT_EQ(1, member.AddRef());
    EXPECT_EQ(0, member.Release());
    EXPECT_EQ(1, g_destroyed.load());
    EXPECT_TRUE(qyx::TraceContains("refer count is 0"));
  }
  // The end of the scope destroyed the object, not its count.
  EXPECT_EQ(2, g_destroyed.load());

  EXPECT_EQ(-1, NS_TA::AddRefObject(nullptr));
  EXPECT_EQ(-1, NS_TA::ReleaseObject(nullptr));
}

TEST(ChObject, NewActionDefaults) {
  CountedAction a;
  EXPECT_EQ(0, a.GetReferCount());
  EXPECT_EQ(80, a.GetTaskActionErrorType());
  EXPECT_FALSE(a.IsOperationSucceed());
  EXPECT_TRUE(a.IsRead());
  EXPECT_TRUE(a.IsSync());
  EXPECT_EQ(nullptr, a.GetCallback());
  a.SetTaskActionErrorType(0);
  EXPECT_TRUE(a.IsOperationSucceed());
}

TEST(ChObject, HolderKeepsObjectAlive) {
  g_destroyed = 0;
  CountedAction* made = NS_TA::CreateObject<CountedAction>();
  {
    NS_TA::chReferObject holder(made);
    // The copy is the point: it holds a second reference of its own.
    NS_TA::chReferObject copy = holder;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(made, copy.data());
    // Three references: the creator's, the holder's and the copy's. After the creator's release,
    // the two holders drop theirs at the end of the block and the last one deletes.
    EXPECT_EQ(3, made->GetReferCount());
    made->Release();  // the creator's reference
    EXPECT_EQ(0, g_destroyed.load());
  }
  EXPECT_EQ(1, g_destroyed.load());
}

// Many threads adding and dropping references: exactly one deletion.
TEST(ChObject, ConcurrentCountsDeleteExactlyOnce) {
  g_destroyed = 0;
  for (int round = 0; round < 50; ++round) {
    CountedAction* made = NS_TA::CreateObject<CountedAction>();
    constexpr int kThreads = 4;
    // Each thread's reference is taken before any thread starts. Taken inside the thread, it could
    // come after the creator's release had already deleted the object.
    for (int i = 0; i < kThreads; ++i) made->AddRef();
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([made] {
        for (int k = 0; k < 100; ++k) {
          made->AddRef();
          made->Release();
        }
        made->Release();
      });
    // Dropped while the threads may still be running, so any of the five owners can turn out to be
    // the last.
    made->Release();
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(50, g_destroyed.load());
}

TEST(ChObjectDeath, DestroyedWithReferencesIsFatal) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // It aborts, after reporting the failed check (printed once traces print).
  EXPECT_EXIT(
      {
        qyx::SetTracePrintLevel(1);
        CountedAction a;
        a.AddRef();
      },
      ::testing::KilledBySignal(SIGABRT), "error .*: m_nReferCount == 0");
}

}  // namespace
