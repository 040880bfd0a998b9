#pragma once
// Timers of the base library's message threads.
//
// Thread timers: timerSetThreadTimer(id, ms) arms a periodic timer of the
// calling message thread; every period the thread receives message 0x8113
// (TM_THREAD_TIMER) with wParam = id, through its normal processing (on the
// application thread: every handler registered for 0x8113). Timers are per
// thread and per id: setting an id again restarts it (and withdraws an
// expiry not yet processed); at most one expiry per id waits in the queue at
// a time; killing withdraws the waiting expiry, so a killed timer delivers
// nothing. Ids are pointer-sized: the address of an object's timer field
// works whole (timerIdOf(&m_nTimer)).
//
// Object timers: a chThreadTimer belongs to the message thread that
// constructed it and calls its owner there (worker threads included);
// nobody else sees its expiries.
//
//   class CModel {
//     QYX_MsgQueueHelper::chThreadTimer m_timer;       // on the owning thread
//     bool OnTimerOut(QYX_MsgQueueHelper::msgObject&); // runs there
//     void Start() { m_timer.SetTimer(1000, this, &CModel::OnTimerOut); }
//   };
//
// Destroy an object timer on its owning thread.
#include <cstdint>
#include <functional>

namespace QYX_MsgQueueHelper {
class msgObject;
class chThreadLocal;
}  // namespace QYX_MsgQueueHelper

// The timer-expiry message.
constexpr unsigned int TM_THREAD_TIMER = 0x8113;

// An object address as a timer id.
inline std::intptr_t timerIdOf(const volatile void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Arm (or restart) timer id of the calling message thread, period ms (> 0).
// False when the calling thread is no message thread or ms < 1.
bool timerSetThreadTimer(std::intptr_t id, int ms);
// Kill timer id of the calling thread; false when it was not set.
bool timerKillThreadTimer(std::intptr_t id);
// True while timer id of the calling thread is armed.
bool timerIsThreadTimerSet(std::intptr_t id);

namespace QYX_MsgQueueHelper {

class chThreadTimer {
 public:
  // Owned by the constructing thread's message thread (none: SetTimer fails).
  chThreadTimer();
  ~chThreadTimer();  // kills the timer
  chThreadTimer(const chThreadTimer&) = delete;
  chThreadTimer& operator=(const chThreadTimer&) = delete;

  // Periodic: fn(expiry message) every ms on the owning thread. Restarts
  // when already running. False without an owning thread or for ms < 1.
  bool SetTimer(int ms, std::function<void(msgObject&)> fn);
  // Same, calling obj->member(msg) (any return type).
  template <class T, class R>
  bool SetTimer(int ms, T* obj, R (T::*member)(msgObject&)) {
    return SetTimer(ms, std::function<void(msgObject&)>([obj, member](msgObject& m) { (obj->*member)(m); }));
  }
  void KillTimer();
  bool IsTimerRuning() const;
  // The expiry's wParam: this object's address.
  std::intptr_t GetTimerId() const { return timerIdOf(this); }
  chThreadLocal* GetOwnerThread() const { return m_pOwner; }

 private:
  chThreadLocal* m_pOwner;
  std::uint64_t m_nOwnerHandle;
};

}  // namespace QYX_MsgQueueHelper
