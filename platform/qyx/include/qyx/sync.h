#pragma once
// Locks of the base library.
//
// chCriticalSection is recursive: the thread that holds it may take it again
// and must release it as often as it took it. That way an operation that
// calls another one under the same lock cannot dead-lock itself. Releasing a
// lock that the calling thread does not hold is reported (qyxErrorMessage)
// and changes nothing.
#include <pthread.h>

#include <atomic>
#include <thread>

namespace QYX_BaseHelper {

class chCriticalSection {
 public:
  chCriticalSection();
  ~chCriticalSection();
  chCriticalSection(const chCriticalSection&) = delete;
  chCriticalSection& operator=(const chCriticalSection&) = delete;

  void Lock();
  void Unlock();
  // Take the lock when it is free (or already held by this thread).
  bool TryLock();

 private:
  pthread_mutex_t m_mutex;
  std::atomic<std::thread::id> m_owner{};  // the holding thread, none when free
  int m_depth = 0;                         // times the holder took it
};

// Holds a critical section for the lifetime of the guard.
class chScopedLock {
 public:
  explicit chScopedLock(chCriticalSection& section) : m_section(section) { m_section.Lock(); }
  ~chScopedLock() { m_section.Unlock(); }
  chScopedLock(const chScopedLock&) = delete;
  chScopedLock& operator=(const chScopedLock&) = delete;

 private:
  chCriticalSection& m_section;
};

}  // namespace QYX_BaseHelper
