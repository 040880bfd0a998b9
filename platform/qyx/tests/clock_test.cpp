/*
 * Checks the tick count, sleeping, timeouts and thread timers under real time and under a manual
 * clock that the tests push forward. The steady clock is the independent witness that a real sleep
 * takes time and a manual one returns at once. The last test sends one message to a scenario
 * thread, whose handler sleeps and takes timer messages meanwhile, then compares the order and
 * ticks of the recorded events.
 */
#include "qyx/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "qyx/msgqueue.h"
#include "qyx/timer.h"

using namespace QYX_MsgQueueHelper;

namespace {

// Destruction brings real time back even when an ASSERT leaves the test early, so later tests do
// not inherit the manual clock.
struct ManualClockOn {
  ManualClockOn() { qyx::SetManualClock(true); }
  ~ManualClockOn() { qyx::SetManualClock(false); }
};

// Runs a scenario on its own thread: a 60-second timer and a 5-second wait,
// then a wait long enough for the timer. Records what happened at which tick.
class Scenario : public chThreadLocal {
 public:
  Scenario() : chThreadLocal("ClockScenario") {}
  int TryThreadMessage(msgObject& msg) override {
    if (msg.message == 1) {
      start = QYX_BaseHelper::qyxGetTickCount();
      timerSetThreadTimer(60, 60000);
      QYX_BaseHelper::chTimeout wait(5000);
      while (!wait.IsTimeout()) msgGetCurrentThreadObject()->Dogsleep(1000);
      Log("wait");
      // The first wait ends at 5000, so this one runs to 61000 and passes the timer's due tick of
      // 60000. The timer message must be handled inside this sleep, before the handler returns.
      msgGetCurrentThreadObject()->Dogsleep(56000);
      Log("slept");
      timerKillThreadTimer(60);
      return 1;
    }
    if (msg.message == TM_THREAD_TIMER && msg.wParam == 60) Log("timer");
    return 0;
  }
  // Ticks are stored relative to start, so the expected strings hold whatever the clock showed at
  // the beginning.
  void Log(const char* what) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::string(what) + "@" + std::to_string(QYX_BaseHelper::qyxGetTickCount() - start));
  }
  std::mutex mutex;
  std::vector<std::string> events;
  std::uint64_t start = 0;
};

}  // namespace

TEST(Clock, RealTimeByDefault) {
  EXPECT_FALSE(qyx::IsManualClock());
  std::uint64_t a = QYX_BaseHelper::qyxGetTickCount();
  auto t0 = std::chrono::steady_clock::now();
  QYX_MiscHelper::qyxSleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
  // One less than the sleep, to allow for a tick count cut to whole milliseconds.
  EXPECT_GE(QYX_BaseHelper::qyxGetTickCount() - a, 19u);
  EXPECT_TRUE(QYX_BaseHelper::chTimeout(0).IsTimeout());
  // A limit of -1 does not expire and reports -1 as its remaining time, while 0 has expired at
  // once.
  EXPECT_FALSE(QYX_BaseHelper::chTimeout(-1).IsTimeout());
  EXPECT_EQ(-1, QYX_BaseHelper::chTimeout(-1).GetRemaining());
  EXPECT_FALSE(QYX_BaseHelper::chTimeout(60000).IsTimeout());
}

TEST(Clock, ManualClockMovesOnlyWhenAdvancedOrSlept) {
  ManualClockOn on;
  std::uint64_t t0 = QYX_BaseHelper::qyxGetTickCount();
  QYX_BaseHelper::chTimeout timeout(5000);
  auto real0 = std::chrono::steady_clock::now();
  QYX_MiscHelper::qyxSleep(4999);
  EXPECT_EQ(t0 + 4999, QYX_BaseHelper::qyxGetTickCount());
  EXPECT_FALSE(timeout.IsTimeout());
  EXPECT_EQ(1, timeout.GetRemaining());
  qyx::AdvanceClock(1);
  EXPECT_TRUE(timeout.IsTimeout());
  EXPECT_LT(std::chrono::steady_clock::now() - real0, std::chrono::seconds(1));
  qyx::AdvanceClockTo(t0);  // the past: nothing
  EXPECT_EQ(t0 + 5000, QYX_BaseHelper::qyxGetTickCount());
}

TEST(Clock, TickNeverRunsBackwardsAcrossTheSwitch) {
  std::uint64_t before = 0;
  {
    ManualClockOn on;
    qyx::AdvanceClock(std::uint64_t{3600} * 1000);  // an hour ahead of real time
    before = QYX_BaseHelper::qyxGetTickCount();
  }
  EXPECT_GE(QYX_BaseHelper::qyxGetTickCount(), before);
}

TEST(Clock, AdvanceIsRefusedUnderRealTime) {
  std::uint64_t a = QYX_BaseHelper::qyxGetTickCount();
  qyx::AdvanceClock(100000);
  EXPECT_LT(QYX_BaseHelper::qyxGetTickCount() - a, 100000u);
}

TEST(Clock, AFiveSecondWaitAndASixtySecondTimerCompleteAtOnceInOrder) {
  ManualClockOn on;
  Scenario s;
  ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&s));
  auto real0 = std::chrono::steady_clock::now();
  ASSERT_EQ(1, msgSendMsgToThreadTimeout(s.GetThreadHandle(), 1, 0, 0, 0, nullptr, 5000, nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - real0, std::chrono::seconds(2));
  // events is read below without its mutex, so the thread is shut down first.
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&s);
  std::vector<std::string> expected = {"wait@5000", "timer@60000", "slept@61000"};
  EXPECT_EQ(expected, s.events);
}
