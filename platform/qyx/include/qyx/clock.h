#pragma once
// Time of the base library: the millisecond tick, time-outs, sleeps, and the
// manual clock that tests switch on.
//
// Real time is the default: the tick is the monotonic clock in milliseconds.
//
// Manual clock (tests): qyx::SetManualClock(true) freezes the tick. From then
// on time moves only when
//   - a test calls qyx::AdvanceClock(ms) (or AdvanceClockTo), or
//   - a thread sleeps: qyxSleep(ms) and chThreadLocal::Dogsleep(ms) advance
//     virtual time to their own deadline and return at once.
// Advancing walks through every thread timer that falls due on the way in
// deadline order: virtual time is set to each deadline in turn and the
// expiry is queued on the owning thread, so a 5-second wait and a 60-second
// timer both complete at once and in the right order. Dogsleep also
// dispatches its thread's messages at each of those steps, so the expiries
// of its own thread run inside the sleep at their virtual time.
// Switching the manual clock off continues the tick from the virtual time
// (it never runs backwards). Time-outs of synchronous sends are real time
// under either clock, so a send to a dead peer still ends.
#include <cstdint>

namespace QYX_BaseHelper {

// 64-bit millisecond tick (monotonic; virtual under the manual clock).
std::uint64_t qyxGetTickCount();

// A time-out started at construction: IsTimeout() once ms have passed on the
// tick. A negative time never expires; 0 is expired at once.
class chTimeout {
 public:
  explicit chTimeout(int ms = 0) { SetTimeout(ms); }
  // Restart with a new period from now.
  void SetTimeout(int ms);
  bool IsTimeout() const;
  // Milliseconds left (0 when expired, -1 when it never expires).
  int GetRemaining() const;

 private:
  std::uint64_t m_deadline = 0;
  bool m_infinite = false;
};

}  // namespace QYX_BaseHelper

namespace QYX_MiscHelper {

// Block the calling thread for ms milliseconds without dispatching its
// messages (under the manual clock: advance virtual time and return).
void qyxSleep(int ms);

}  // namespace QYX_MiscHelper

namespace qyx {

// The manual-clock switch (see above).
void SetManualClock(bool on);
bool IsManualClock();

// Advance virtual time by ms (manual clock only; refused with a warning
// otherwise), firing every thread timer that falls due on the way, in order.
void AdvanceClock(std::uint64_t ms);
// Advance to an absolute tick (no-op when it is not in the future).
void AdvanceClockTo(std::uint64_t tick);

}  // namespace qyx
