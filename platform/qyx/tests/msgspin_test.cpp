// Synchronous sends whether or not the bus spins: on one core (no spinning,
// the sender hands the core to the receiver), and to a receiver that is
// busy with an earlier message (the sender stops spinning and blocks). In
// both every send gets its own reply, in order, and none is lost.
// Posts keep their order while the receiver switches between working,
// spinning and sleeping; a sleeping receiver wakes for a message put into
// its queue by another thread's walk; a poster's remembered receiver does
// not outlive the receiver.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

// Records the order of kEcho posts (wParam: sender * 1,000,000 + sequence).
class Orderly : public chThreadLocal {
 public:
  Orderly() : chThreadLocal("SpinOrder") {}
  int TryThreadMessage(msgObject& msg) override {
    if (msg.message != kEcho) return 0;
    const int sender = static_cast<int>(msg.wParam / 1000000);
    const int seq = static_cast<int>(msg.wParam % 1000000);
    std::lock_guard<std::mutex> lock(m);
    if (seq != next[sender]) ++outOfOrder;
    next[sender] = seq + 1;
    ++count;
    c.notify_all();
    return 1;
  }
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(m);
    return c.wait_for(lock, std::chrono::seconds(30), [&] { return count >= n; });
  }
  std::mutex m;
  std::condition_variable c;
  int next[3] = {0, 0, 0};
  int outOfOrder = 0;
  int count = 0;
};

// Three posters send bursts separated by pauses of none, a few
// microseconds (the receiver spins or backs off) and a few milliseconds
// (it sleeps): every message arrives once and in each poster's order.
void OrderAcrossSleepsAndSpins() {
  Orderly worker;
  ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&worker), 1);
  const msgThread h = worker.GetThreadHandle();
  constexpr int kEach = 3000;
  std::vector<std::thread> posters;
  posters.reserve(3);
  for (int p = 0; p < 3; ++p) {
    posters.emplace_back([h, p] {
      for (int i = 0; i < kEach; ++i) {
        ASSERT_EQ(msgPostMsgToThread(h, kEcho, p * 1000000 + i, 0), 1);
        if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (i % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(5 + p * 10));
      }
    });
  }
  for (auto& t : posters) t.join();
  EXPECT_TRUE(worker.WaitFor(3 * kEach));
  {
    std::lock_guard<std::mutex> lock(worker.m);
    EXPECT_EQ(worker.count, 3 * kEach);
    EXPECT_EQ(worker.outOfOrder, 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(worker.next[p], kEach);
  }
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&worker);
}

TEST(BusOrder, PostsKeepTheirOrderAcrossSleepsAndSpinsOnAllCores) { OrderAcrossSleepsAndSpins(); }

TEST(BusOrder, PostsKeepTheirOrderAcrossSleepsAndSpinsOnOneCore) {
  OnOneCore([] { OrderAcrossSleepsAndSpins(); });
}

TEST(BusWake, AMessagePutInByAnotherThreadsWalkWakesTheSleepingReceiver) {
  Orderly worker;
  ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&worker), 1);
  const msgThread h = worker.GetThreadHandle();
  for (int round = 0; round < 20; ++round) {
    // Long enough for the receiver to stop spinning and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    chMsgQueue& q = worker.getMsgQueue();
    q.Lock();
    // Posted while this thread holds the queue: straight into its list.
    ASSERT_EQ(msgPostMsgToThread(h, kEcho, round, 0), 1);
    ASSERT_NE(q.read_message(nullptr), nullptr);
    q.Unlock();
    ASSERT_TRUE(worker.WaitFor(round + 1)) << round;
  }
  {
    std::lock_guard<std::mutex> lock(worker.m);
    EXPECT_EQ(worker.outOfOrder, 0);
  }
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&worker);
}

TEST(BusRegistry, APostToAReceiverThatLeftIsRefusedAfterEarlierPostsToIt) {
  for (int round = 0; round < 3; ++round) {
    auto* first = new Orderly;
    ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(first), 1);
    const msgThread old = first->GetThreadHandle();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(msgPostMsgToThread(old, kEcho, i, 0), 1);
    ASSERT_TRUE(first->WaitFor(10));
    uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(first);
    delete first;
    // Another receiver, possibly at the same address: the old handle stays dead.
    auto* second = new Orderly;
    ASSERT_EQ(uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(second), 1);
    EXPECT_NE(second->GetThreadHandle(), old);
    EXPECT_EQ(msgPostMsgToThread(old, kEcho, 10, 0), 0);
    EXPECT_EQ(msgSendMsgToThreadTimeout(old, kEcho, 10, 0, 0, nullptr, 1000, nullptr), false);
    EXPECT_EQ(msgPostMsgToThread(second->GetThreadHandle(), kEcho, 0, 0), 1);
    EXPECT_TRUE(second->WaitFor(1));
    uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(second);
    delete second;
  }
}

}  // namespace
