#include "qyx/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "qyx/clock.h"
#include "qyx/msgqueue.h"

using namespace QYX_MsgQueueHelper;

namespace {

bool Eventually(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Expiry {
  std::intptr_t id;
  std::thread::id thread;
  std::uint64_t tick;
};

// A worker that arms/kills timers on request (they belong to the calling
// thread) and records the expiries it receives.
class TimerThread : public chThreadLocal {
 public:
  TimerThread() : chThreadLocal("TimerWorker") {
    uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(this);
  }
  ~TimerThread() override { uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(this); }

  enum : unsigned { kSet = 1, kKill = 2, kBlock = 3, kObjectSet = 4, kObjectKill = 5 };

  int TryThreadMessage(msgObject& msg) override {
    switch (msg.message) {
      case kSet:
        return timerSetThreadTimer(msg.wParam, static_cast<int>(msg.lParam)) ? 1 : 0;
      case kKill:
        return timerKillThreadTimer(msg.wParam) ? 1 : 0;
      case kObjectSet:
        if (!objectTimer) objectTimer.reset(new chThreadTimer);
        return objectTimer->SetTimer(static_cast<int>(msg.lParam), this, &TimerThread::OnObjectTimer) ? 1 : 0;
      case kObjectKill:
        objectTimer->KillTimer();
        return 1;
      case kBlock: {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return released; });
        return 1;
      }
      case TM_THREAD_TIMER: {
        std::lock_guard<std::mutex> lock(mutex);
        expiries.push_back({msg.wParam, std::this_thread::get_id(), QYX_BaseHelper::qyxGetTickCount()});
        return 1;
      }
    }
    return 0;
  }
  bool OnObjectTimer(msgObject& msg) {
    std::lock_guard<std::mutex> lock(mutex);
    objectExpiries.push_back({msg.wParam, std::this_thread::get_id(), 0});
    return true;
  }
  std::size_t CountOf(std::intptr_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t n = 0;
    for (auto& e : expiries) n += e.id == id;
    return n;
  }
  std::vector<Expiry> Expiries() {
    std::lock_guard<std::mutex> lock(mutex);
    return expiries;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    cond.notify_all();
  }
  // A synchronous request with the test's own bound (not the bus's default
  // send time-out); kMsgSendFailed when it was not answered in time.
  msgResult Send(unsigned id, msgWParam w, msgLParam l) {
    msgResult reply = kMsgSendFailed;
    if (!msgSendMsgToThreadTimeout(GetThreadHandle(), id, w, l, 0, nullptr, 30000, &reply))
      return kMsgSendFailed;
    return reply;
  }

  std::mutex mutex;
  std::condition_variable cond;
  bool released = false;
  std::vector<Expiry> expiries;
  std::vector<Expiry> objectExpiries;
  std::unique_ptr<chThreadTimer> objectTimer;
  std::thread::id worker;
};

}  // namespace

TEST(ThreadTimer, DeliversItsIdOnTheOwningThreadNeverFasterThanItsPeriod) {
  TimerThread t;
  const std::uint64_t setAt = QYX_BaseHelper::qyxGetTickCount();
  ASSERT_EQ(1, t.Send(TimerThread::kSet, 90010, 20));
  ASSERT_TRUE(Eventually([&] { return t.CountOf(90010) >= 3; }));
  ASSERT_EQ(1, t.Send(TimerThread::kKill, 90010, 0));
  std::vector<Expiry> e = t.Expiries();
  for (const Expiry& x : e) {
    EXPECT_EQ(90010, x.id);
    EXPECT_NE(std::this_thread::get_id(), x.thread);
    EXPECT_EQ(e[0].thread, x.thread);
  }
  // Periodic, never faster than the period: the k-th expiry comes k periods
  // after the set at the earliest (a late dispatch of one may bring it
  // closer to the next, which keeps the timer's own schedule).
  for (std::size_t k = 0; k < 3; ++k) EXPECT_GE(e[k].tick - setAt, 20u * (k + 1)) << k;
  EXPECT_EQ(0, t.Send(TimerThread::kKill, 90010, 0));  // already gone
}

// Killed before it fell due: under the manual clock no time passes between
// the set and the kill, however slowly the worker runs.
TEST(ThreadTimer, AKilledTimerDeliversNothing) {
  qyx::SetManualClock(true);
  {
    TimerThread t;
    const std::intptr_t killed = 0x11177;
    ASSERT_EQ(1, t.Send(TimerThread::kSet, killed, 20));
    ASSERT_EQ(1, t.Send(TimerThread::kSet, 90011, 20));
    ASSERT_EQ(1, t.Send(TimerThread::kKill, killed, 0));
    qyx::AdvanceClock(1000);
    ASSERT_TRUE(Eventually([&] { return t.CountOf(90011) >= 1; }));
    // Answered after every expiry queued before it.
    ASSERT_EQ(1, t.Send(TimerThread::kKill, 90011, 0));
    EXPECT_EQ(0u, t.CountOf(killed));
    EXPECT_EQ(0, t.Send(TimerThread::kKill, killed, 0));  // already gone
  }
  qyx::SetManualClock(false);
}

TEST(ThreadTimer, AnAddressSizedIdComesBackWhole) {
  TimerThread t;
  // An id above 32 bits: the address of a heap field on this 64-bit host, and
  // a made-up one whose low half alone would be another id.
  auto field = std::make_unique<int>(0);
  const std::intptr_t ids[] = {timerIdOf(field.get()), static_cast<std::intptr_t>(0x7ABC00000001LL)};
  for (std::intptr_t id : ids) ASSERT_EQ(1, t.Send(TimerThread::kSet, id, 10));
  ASSERT_TRUE(Eventually([&] { return t.CountOf(ids[0]) >= 1 && t.CountOf(ids[1]) >= 1; }));
  for (std::intptr_t id : ids) EXPECT_EQ(1, t.Send(TimerThread::kKill, id, 0));
  EXPECT_EQ(0u, t.CountOf(1));  // nothing arrived truncated
}

TEST(ThreadTimer, RefusedWithoutAMessageThreadOrPeriod) {
  EXPECT_FALSE(timerSetThreadTimer(1, 10));  // the test thread is no message thread
  EXPECT_FALSE(timerKillThreadTimer(1));
  TimerThread t;
  EXPECT_EQ(0, t.Send(TimerThread::kSet, 1, 0));
  EXPECT_EQ(0, t.Send(TimerThread::kSet, 1, -5));
  chThreadTimer orphan;  // built on a thread without a message thread
  EXPECT_FALSE(orphan.SetTimer(10, [](msgObject&) {}));
}

TEST(ThreadTimer, ObjectTimerCallsItsOwnerOnTheWorker) {
  TimerThread t;
  ASSERT_EQ(1, t.Send(TimerThread::kObjectSet, 0, 10));
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.objectExpiries.size() >= 2;
  }));
  EXPECT_EQ(1, t.Send(TimerThread::kObjectKill, 0, 0));
  std::lock_guard<std::mutex> lock(t.mutex);
  EXPECT_EQ(timerIdOf(t.objectTimer.get()), t.objectExpiries[0].id);
  EXPECT_NE(std::this_thread::get_id(), t.objectExpiries[0].thread);
  EXPECT_TRUE(t.expiries.empty());  // the thread's own processing never saw it
}

TEST(ThreadTimer, AtMostOneExpiryWaitsAndARestartWithdrawsIt) {
  qyx::SetManualClock(true);
  {
    TimerThread t;
    ASSERT_EQ(1, t.Send(TimerThread::kSet, 7, 10));
    ASSERT_EQ(1, t.Send(TimerThread::kSet, 8, 10));
    ASSERT_EQ(1, msgPostMsgToThread(t.GetThreadHandle(), TimerThread::kBlock, 0, 0));
    ASSERT_TRUE(Eventually([&] { return t.getMsgQueue().GetMessageCount() == 0; }));
    // Queued before the expiries: restarting 8 from the worker then
    // withdraws the expiry of 8 that waits behind it.
    ASSERT_EQ(1, msgPostMsgToThread(t.GetThreadHandle(), TimerThread::kSet, 8, 10));
    qyx::AdvanceClock(1000);                           // a hundred periods while the worker is busy
    EXPECT_EQ(3u, t.getMsgQueue().GetMessageCount());  // the restart and one expiry per id
    t.Release();
    ASSERT_EQ(0, t.Send(99, 0, 0));  // answered once everything before it is done
    EXPECT_EQ(1u, t.CountOf(7));
    EXPECT_EQ(0u, t.CountOf(8));
    qyx::AdvanceClock(10);
    ASSERT_TRUE(Eventually([&] { return t.CountOf(7) == 2 && t.CountOf(8) == 1; }));
  }
  qyx::SetManualClock(false);
}
