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
//
// Two opt-ins, read from T (private members are seen through the friend
// declaration), and Forget (below) for an instance deleted directly:
//
// * A class whose own static pointer member is part of its interface keeps
//   it, and names it once:
//
//     static CFoo* m_pInst;
//     static constexpr auto kSingletonMirror = &m_pInst;
//
//   The template writes the member whenever it publishes the instance and
//   clears it when the instance is unpublished (after MyFinal, before the
//   destructor), always under the creation lock. The member therefore holds
//   exactly what Peek would return to another thread. It may also be a
//   std::atomic<T*> for readers on other threads; a plain pointer is for
//   the owning thread only, like any other plain member. While MyInit runs
//   (default mode) the member is still empty: an accessor such as
//   PeekInstance asks Peek, which also finds the instance on that thread.
//
// * A class that must be found while its MyInit runs (MyInit starts work on
//   another thread that looks the instance up) declares
//
//     static constexpr bool kPublishBeforeInit = true;
//
//   Get then publishes the new object (and its mirror) before MyInit. What
//   still holds: one instance is made; MyInit runs once, on the creating
//   thread, under the creation lock; a Release from any thread waits until
//   MyInit has returned. What no longer holds: a Get or Peek on another
//   thread can return the object while its MyInit is still running, so
//   every member such a thread may reach needs the class's own
//   synchronisation (its lock), exactly as for a reader after MyInit.
#include <atomic>
#include <mutex>
#include <type_traits>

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
      if constexpr (PublishesBeforeInit<T>(0)) {
        Publish(p);
        CallInit(p, 0);
      } else {
        s_initialising = p;
        CallInit(p, 0);
        s_initialising = nullptr;
        // Published only once MyInit is done: another thread never gets an
        // object whose initialisation is still running.
        Publish(p);
      }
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
    Publish(nullptr);
    delete p;
  }

  // For a class whose instance may also be deleted directly (a window its
  // owner destroys): T's destructor calls Forget(this), which unpublishes it
  // when it is the instance, so the next Get makes a new one instead of
  // handing out a deleted object. MyFinal does not run on that path; inside
  // Release it does nothing (the instance is already unpublished).
  static void Forget(T* p) {
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    if (p == nullptr || s_instance.load(std::memory_order_relaxed) != p) return;
    Publish(nullptr);
  }

 private:
  static void Publish(T* p) {
    s_instance.store(p, std::memory_order_release);
    WriteMirror<T>(p, 0);
  }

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
  template <typename U>
  static auto WriteMirror(T* p, int) -> decltype(*U::kSingletonMirror = p, void()) {
    *U::kSingletonMirror = p;
  }
  template <typename U>
  static void WriteMirror(T*, long) {}
  template <typename U>
  static constexpr auto PublishesBeforeInit(int) -> decltype(bool(U::kPublishBeforeInit)) {
    return U::kPublishBeforeInit;
  }
  template <typename U>
  static constexpr bool PublishesBeforeInit(long) {
    return false;
  }

  static std::recursive_mutex& Mutex() {
    // Never destroyed: a Release from a static destructor still finds it.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
  }
  static inline std::atomic<T*> s_instance{nullptr};
  // The instance whose MyInit runs on this thread (null otherwise).
  static inline thread_local T* s_initialising = nullptr;
};

}  // namespace qyx
