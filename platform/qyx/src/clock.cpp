/*
 * Supplies the millisecond tick behind timeouts and sleeps, taken from the monotonic clock or from
 * a manual clock that moves only when advanced. Switching and advancing share one mutex, while
 * readers use only atomics, so a switch stores the new base before it flips the mode flag.
 */
#include "qyx/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "msg_internal.h"
#include "qyx/trace.h"

namespace QYX_MsgQueueHelper {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<std::uint64_t> g_virtualNow{0};
// Added to the monotonic clock so that the tick never runs backwards after
// the manual clock was switched off.
std::atomic<std::uint64_t> g_offset{0};

void WakeAll() {
  ForEachRegisteredThread([](chThreadLocal& t) { msgBusAccess::Wake(t); });
}

}  // namespace

std::uint64_t RealTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Allocated once and not freed, so it stays usable while static objects are being destroyed.
std::mutex& AdvanceMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Raises the manual tick, never lowers it: a failed exchange reloads cur, so a larger value stored
// concurrently ends the loop.
void SetVirtualNow(std::uint64_t tick) {
  std::uint64_t cur = g_virtualNow.load();
  while (tick > cur && !g_virtualNow.compare_exchange_weak(cur, tick)) {
  }
}

}  // namespace QYX_MsgQueueHelper

namespace QYX_BaseHelper {

std::uint64_t qyxGetTickCount() {
  using namespace QYX_MsgQueueHelper;
  if (g_manual.load()) return g_virtualNow.load();
  return RealTick() + g_offset.load();
}

// A negative ms never expires; 0 has expired by the next check.
void chTimeout::SetTimeout(int ms) {
  m_infinite = ms < 0;
  m_deadline = qyxGetTickCount() + (ms > 0 ? static_cast<std::uint64_t>(ms) : 0);
}

bool chTimeout::IsTimeout() const { return !m_infinite && qyxGetTickCount() >= m_deadline; }

// The tick is read once, so the unsigned subtraction cannot wrap.
int chTimeout::GetRemaining() const {
  if (m_infinite) return -1;
  std::uint64_t now = qyxGetTickCount();
  return now >= m_deadline ? 0 : static_cast<int>(m_deadline - now);
}

}  // namespace QYX_BaseHelper

namespace QYX_MiscHelper {

// Under the manual clock this advances time instead of blocking, which also fires the deadlines
// passed.
void qyxSleep(int ms) {
  if (ms < 0) ms = 0;
  if (qyx::IsManualClock()) {
    qyx::AdvanceClock(static_cast<std::uint64_t>(ms));
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace QYX_MiscHelper

namespace qyx {

void SetManualClock(bool on) {
  using namespace QYX_MsgQueueHelper;
  std::lock_guard<std::mutex> lock(AdvanceMutex());
  if (on == g_manual.load()) return;
  if (on) {
    g_virtualNow = RealTick() + g_offset.load();
    g_manual = true;
  } else {
    std::uint64_t v = g_virtualNow.load();
    std::uint64_t real = RealTick();
    // Manual tick 5000 over real 3000 gives offset 2000, so time continues from 5000.
    g_offset = v > real ? v - real : 0;
    g_manual = false;
  }
  WakeAll();
}

bool IsManualClock() { return QYX_MsgQueueHelper::g_manual.load(); }

void AdvanceClock(std::uint64_t ms) {
  if (!IsManualClock()) {
    qyxWarningMessage(0, __FILE__, __LINE__, "AdvanceClock needs the manual clock");
    return;
  }
  AdvanceClockTo(QYX_BaseHelper::qyxGetTickCount() + ms);
}

void AdvanceClockTo(std::uint64_t tick) {
  using namespace QYX_MsgQueueHelper;
  if (!IsManualClock()) {
    qyxWarningMessage(0, __FILE__, __LINE__, "AdvanceClockTo needs the manual clock");
    return;
  }
  std::lock_guard<std::mutex> lock(AdvanceMutex());
  for (;;) {
    std::uint64_t next = 0;
    if (!GlobalNextDeadline(tick, &next)) break;
    // The clock stands at each deadline while it fires: going from 100 to 200 with deadlines 150
    // and 180, it reads 150, 180, then 200.
    SetVirtualNow(next);
    FireAllDue(next);
  }
  SetVirtualNow(tick);
}

}  // namespace qyx
