/*
 * Wraps a recursive mutex and records its owner and depth, so that Unlock can refuse a thread that
 * does not hold it. Each successful Lock or TryLock needs one Unlock.
 */
#include "qyx/sync.h"

#include "qyx/trace.h"

namespace QYX_BaseHelper {

chCriticalSection::chCriticalSection() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

chCriticalSection::~chCriticalSection() { pthread_mutex_destroy(&m_mutex); }

void chCriticalSection::Lock() {
  int rc = pthread_mutex_lock(&m_mutex);
  qyxErrorMessage(rc == 0, __FILE__, __LINE__, "pthread_mutex_lock(&m_mutex) == 0");
  if (rc != 0) return;
  m_owner = std::this_thread::get_id();
  ++m_depth;
}

void chCriticalSection::Unlock() {
  // Only the holder may release; anyone else is refused before the mutex is
  // touched.
  bool held = m_owner == std::this_thread::get_id() && m_depth > 0;
  qyxErrorMessage(held, __FILE__, __LINE__, "lock held by the calling thread");
  if (!held) return;
  // Clear the owner while the mutex is still held; after the release another thread may already
  // have stored its own id.
  if (--m_depth == 0) m_owner = std::thread::id();
  pthread_mutex_unlock(&m_mutex);
}

bool chCriticalSection::TryLock() {
  // A busy mutex is an ordinary result here and is not reported.
  if (pthread_mutex_trylock(&m_mutex) != 0) return false;
  m_owner = std::this_thread::get_id();
  ++m_depth;
  return true;
}

}  // namespace QYX_BaseHelper
