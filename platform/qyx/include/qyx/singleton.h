#pragma once
// One life cycle for the libraries' singletons.
//
// A class T that lives once per process declares
//
//   static T* GetInstance() { return qyx::Singleton<T>::Get(); }
//   static void ReleaseInstance() { qyx::Singleton<T>::Release(); }
//
// and befriends qyx::Singleton<T> when its constructor is private. The
// instance is created on first use; Release destroys it (a later Get makes a
// new one). When T has `bool MyInit()` / `void MyFinal()` (public, or private
// with the friend declaration above), they run right after construction and
// right before destruction.
//
// The libraries' objects belong to the GUI thread, but creation and release
// are still serialised, so a worker reading a singleton never sees a half
// made one. Get after Release on another thread is the caller's race to avoid.
#include <atomic>
#include <mutex>

namespace qyx {

template <typename T>
class Singleton {
 public:
  static T* Get() {
    T* p = s_instance.load(std::memory_order_acquire);
    if (p != nullptr) return p;
    // MyInit of this thread reaching its own GetInstance.
    if (s_initialising != nullptr) return s_initialising;
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    p = s_instance.load(std::memory_order_relaxed);
    if (p == nullptr) {
      p = new T();
      s_initialising = p;
      CallInit(p, 0);
      s_initialising = nullptr;
      // Published only once MyInit is done: another thread never gets an
      // object whose initialisation is still running.
      s_instance.store(p, std::memory_order_release);
    }
    return p;
  }

  // The instance if it exists, without creating one (on the thread running
  // its MyInit, the instance being initialised).
  static T* Peek() {
    T* p = s_instance.load(std::memory_order_acquire);
    return p != nullptr ? p : s_initialising;
  }

  static void Release() {
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    T* p = s_instance.load(std::memory_order_relaxed);
    if (p == nullptr) return;
    CallFinal(p, 0);
    s_instance.store(nullptr, std::memory_order_release);
    delete p;
  }

 private:
  // The hooks are looked up here, inside the class T befriends, so that
  // private ones are found too (a trait outside it would not see them and
  // silently skip them). The int overload wins when the hook exists.
  template <typename U>
  static auto CallInit(U* p, int) -> decltype(p->MyInit(), void()) {
    p->MyInit();
  }
  template <typename U>
  static void CallInit(U*, long) {}
  template <typename U>
  static auto CallFinal(U* p, int) -> decltype(p->MyFinal(), void()) {
    p->MyFinal();
  }
  template <typename U>
  static void CallFinal(U*, long) {}

  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
  }
  static inline std::atomic<T*> s_instance{nullptr};
  // The instance whose MyInit runs on this thread (null otherwise).
  static inline thread_local T* s_initialising = nullptr;
};

}  // namespace qyx
