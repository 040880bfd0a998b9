// Synchronous sends whether or not the bus spins: on one core (no spinning,
// the sender hands the core to the receiver), and to a receiver that is
// busy with an earlier message (the sender stops spinning and blocks). In
// both every send gets its own reply, in order, and none is lost.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "qyx/msgqueue.h"

using namespace QYX_MsgQueueHelper;

namespace {

enum { kEcho = 1, kHold = 2 };

class Echo : public chThreadLocal {
 public:
  Echo() : chThreadLocal("SpinEcho") {}
  int TryThreadMessage(msgObject& msg) override {
    if (msg.message == kHold) {
      std::unique_lock<std::mutex> lock(m);
      holding = true;
      c.notify_all();
      c.wait(lock, [&] { return released; });
      return 7;
    }
    return static_cast<int>(msg.wParam) * 2 + 1;
  }
  std::mutex m;
  std::condition_variable c;
  bool holding = false;
  bool released = false;
};

// Runs fn on a thread of its own pinned to one core (threads it starts
// inherit that), and joins it.
void OnOneCore(const std::function<void()>& fn) {
  std::thread t([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &set)) ++cpu;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    fn();
  });
  t.join();
}

void ManyTrips(int n) {
  Echo echo;
  ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&echo), 1);
  for (int i = 0; i < n; ++i) {
    msgResult r = 0;
    ASSERT_TRUE(msgSendMsgToThreadTimeout(echo.GetThreadHandle(), kEcho, i, 0, 0, nullptr, 10000, &r)) << i;
    ASSERT_EQ(r, 2 * i + 1);
  }
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&echo);
}

TEST(BusSpin, EveryTripAnsweredOnAllCores) { ManyTrips(3000); }

TEST(BusSpin, EveryTripAnsweredOnOneCore) {
  OnOneCore([] { ManyTrips(3000); });
}

TEST(BusSpin, SendToABusyReceiverBlocksUntilItIsAnswered) {
  Echo echo;
  ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&echo), 1);
  const msgThread h = echo.GetThreadHandle();
  ASSERT_EQ(msgPostMsgToThread(h, kHold, 0, 0), 1);
  {
    std::unique_lock<std::mutex> lock(echo.m);
    ASSERT_TRUE(echo.c.wait_for(lock, std::chrono::seconds(10), [&] { return echo.holding; }));
  }
  std::atomic<bool> answered{false};
  msgResult r = 0;
  std::thread sender([&] {
    EXPECT_TRUE(msgSendMsgToThreadTimeout(h, kEcho, 20, 0, 0, nullptr, 20000, &r));
    answered = true;
  });
  // Held well past any spin: the sender must be waiting, not done.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(answered.load());
  {
    std::lock_guard<std::mutex> lock(echo.m);
    echo.released = true;
  }
  echo.c.notify_all();
  sender.join();
  EXPECT_TRUE(answered.load());
  EXPECT_EQ(r, 41);
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&echo);
}

}  // namespace
