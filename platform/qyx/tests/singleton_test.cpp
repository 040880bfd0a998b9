#include "qyx/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

int g_inits = 0;
int g_finals = 0;
int g_alive = 0;

class Plain {
 public:
  static Plain* GetInstance() { return qyx::Singleton<Plain>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<Plain>::Release(); }

 private:
  friend class qyx::Singleton<Plain>;
  Plain() { ++g_alive; }
  ~Plain() { --g_alive; }
};

class WithHooks {
 public:
  static WithHooks* GetInstance() { return qyx::Singleton<WithHooks>::Get(); }
  bool MyInit() {
    ++g_inits;
    // Reaching the singleton from its own init must not dead-lock or recurse.
    seen_self = (GetInstance() == this);
    return true;
  }
  void MyFinal() { ++g_finals; }
  bool seen_self = false;
};

// Hooks kept private, reached through the friend declaration.
int g_privateInits = 0;
int g_privateFinals = 0;
class PrivateHooks {
 public:
  static PrivateHooks* GetInstance() { return qyx::Singleton<PrivateHooks>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<PrivateHooks>::Release(); }
  bool loaded = false;

 private:
  friend class qyx::Singleton<PrivateHooks>;
  PrivateHooks() = default;
  ~PrivateHooks() = default;
  void MyInit() {
    ++g_privateInits;
    loaded = true;
  }
  void MyFinal() { ++g_privateFinals; }
};

TEST(Singleton, CreatedOnFirstUseAndReleasedOnce) {
  EXPECT_EQ(qyx::Singleton<Plain>::Peek(), nullptr);
  Plain* a = Plain::GetInstance();
  EXPECT_EQ(a, Plain::GetInstance());
  EXPECT_EQ(g_alive, 1);
  Plain::ReleaseInstance();
  Plain::ReleaseInstance();  // a second release is harmless
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(qyx::Singleton<Plain>::Peek(), nullptr);
  Plain::GetInstance();  // made again after a release
  EXPECT_EQ(g_alive, 1);
  Plain::ReleaseInstance();
}

TEST(Singleton, PrivateHooksRunToo) {
  EXPECT_TRUE(PrivateHooks::GetInstance()->loaded);
  EXPECT_EQ(g_privateInits, 1);
  PrivateHooks::ReleaseInstance();
  EXPECT_EQ(g_privateFinals, 1);
}

TEST(Singleton, InitAndFinalHooksRunAroundTheInstance) {
  WithHooks* p = WithHooks::GetInstance();
  EXPECT_TRUE(p->seen_self);
  EXPECT_EQ(g_inits, 1);
  qyx::Singleton<WithHooks>::Release();
  EXPECT_EQ(g_finals, 1);
}

TEST(Singleton, ConcurrentFirstUseMakesOneInstance) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  threads.reserve(8);
  std::vector<Plain*> seen(8, nullptr);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = Plain::GetInstance();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (Plain* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(g_alive, 1);
  Plain::ReleaseInstance();
}

// An object whose MyInit is slow: another thread asking for it meanwhile
// waits for the initialisation instead of getting a half made object.
std::atomic<bool> g_otherAsking{false};

class SlowInit {
 public:
  static SlowInit* GetInstance() { return qyx::Singleton<SlowInit>::Get(); }
  bool MyInit() {
    // Give the other thread its chance to ask while this runs (bounded).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!g_otherAsking.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < settle) std::this_thread::yield();
    ready.store(true);
    return true;
  }
  std::atomic<bool> ready{false};
};

TEST(Singleton, OtherThreadsGetTheInstanceOnlyOnceItsInitIsDone) {
  std::atomic<bool> firstInside{false};
  bool readyWhenSeen = false;
  std::thread first([&] {
    firstInside = true;
    SlowInit::GetInstance();
  });
  while (!firstInside.load()) std::this_thread::yield();
  std::thread second([&] {
    g_otherAsking = true;
    readyWhenSeen = SlowInit::GetInstance()->ready.load();
  });
  first.join();
  second.join();
  EXPECT_TRUE(readyWhenSeen);
  qyx::Singleton<SlowInit>::Release();
}

// ---------------------------------------------------------------------------
// The class's own instance member, kept in step by the template.

class PlainMirror {
 public:
  static PlainMirror* GetInstance() { return qyx::Singleton<PlainMirror>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<PlainMirror>::Release(); }
  static PlainMirror* m_pInst;
  // What the member held while MyInit ran (on the creating thread).
  PlainMirror* mirrorInInit = reinterpret_cast<PlainMirror*>(1);

 private:
  friend class qyx::Singleton<PlainMirror>;
  static constexpr auto kSingletonMirror = &m_pInst;
  PlainMirror() = default;
  ~PlainMirror() { mirrorInDestructor = m_pInst; }
  void MyInit() { mirrorInInit = m_pInst; }
  void MyFinal() { mirrorInFinal = m_pInst; }

 public:
  static inline PlainMirror* mirrorInFinal = nullptr;
  static inline PlainMirror* mirrorInDestructor = reinterpret_cast<PlainMirror*>(1);
};
PlainMirror* PlainMirror::m_pInst = nullptr;

// A mirror other threads read, published before MyInit.
class AtomicMirrorEarly {
 public:
  static AtomicMirrorEarly* GetInstance() { return qyx::Singleton<AtomicMirrorEarly>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<AtomicMirrorEarly>::Release(); }
  static std::atomic<AtomicMirrorEarly*> m_pInst;
  static constexpr auto kSingletonMirror = &m_pInst;
  static constexpr bool kPublishBeforeInit = true;
  AtomicMirrorEarly* mirrorInInit = nullptr;
  void MyInit() { mirrorInInit = m_pInst.load(); }
  void MyFinal() { mirrorInFinal = m_pInst.load(); }
  static inline AtomicMirrorEarly* mirrorInFinal = nullptr;
};
std::atomic<AtomicMirrorEarly*> AtomicMirrorEarly::m_pInst{nullptr};

template <typename C>
C* MirrorOf() {
  if constexpr (std::is_same_v<C, AtomicMirrorEarly>) {
    return C::m_pInst.load();
  } else {
    return C::m_pInst;
  }
}

// One fixture for the tables of singleton classes below.
template <typename C>
class SingletonOf : public ::testing::Test {};

template <typename C>
using SingletonMirror = SingletonOf<C>;
using MirrorKinds = ::testing::Types<PlainMirror, AtomicMirrorEarly>;
TYPED_TEST_SUITE(SingletonMirror, MirrorKinds);

TYPED_TEST(SingletonMirror, FollowsGetAndRelease) {
  using C = TypeParam;
  EXPECT_EQ(MirrorOf<C>(), nullptr);
  C* first = C::GetInstance();
  EXPECT_EQ(MirrorOf<C>(), first);
  EXPECT_EQ(MirrorOf<C>(), qyx::Singleton<C>::Peek());
  // MyFinal still sees the member set; it is cleared before the destructor.
  C::ReleaseInstance();
  EXPECT_EQ(C::mirrorInFinal, first);
  EXPECT_EQ(MirrorOf<C>(), nullptr);
  C::ReleaseInstance();
  EXPECT_EQ(MirrorOf<C>(), nullptr);
  // Made again: the member names the new instance.
  C* second = C::GetInstance();
  EXPECT_EQ(MirrorOf<C>(), second);
  C::ReleaseInstance();
  EXPECT_EQ(MirrorOf<C>(), nullptr);
}

TEST(Singleton, MirrorIsSetWhenTheInstanceIsPublished) {
  // Default mode: published after MyInit, so the member is still empty in it.
  EXPECT_EQ(PlainMirror::GetInstance()->mirrorInInit, nullptr);
  PlainMirror::ReleaseInstance();
  EXPECT_EQ(PlainMirror::mirrorInDestructor, nullptr);
  // Published before MyInit: the member is already set in it.
  AtomicMirrorEarly* early = AtomicMirrorEarly::GetInstance();
  EXPECT_EQ(early->mirrorInInit, early);
  AtomicMirrorEarly::ReleaseInstance();
}

// An instance its owner may delete directly forgets itself.
class DeletedDirectly {
 public:
  static DeletedDirectly* GetInstance() { return qyx::Singleton<DeletedDirectly>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<DeletedDirectly>::Release(); }
  static DeletedDirectly* m_pInstance;
  static constexpr auto kSingletonMirror = &m_pInstance;
  ~DeletedDirectly() {
    ++destroyed;
    qyx::Singleton<DeletedDirectly>::Forget(this);
  }
  static inline int destroyed = 0;
};
DeletedDirectly* DeletedDirectly::m_pInstance = nullptr;

TEST(Singleton, AnInstanceDeletedDirectlyIsForgotten) {
  DeletedDirectly other;  // not the instance: forgetting it changes nothing
  DeletedDirectly* first = DeletedDirectly::GetInstance();
  qyx::Singleton<DeletedDirectly>::Forget(&other);
  EXPECT_EQ(DeletedDirectly::m_pInstance, first);
  delete first;
  EXPECT_EQ(qyx::Singleton<DeletedDirectly>::Peek(), nullptr);
  EXPECT_EQ(DeletedDirectly::m_pInstance, nullptr);
  DeletedDirectly::ReleaseInstance();  // nothing left to release
  EXPECT_EQ(DeletedDirectly::destroyed, 1);
  DeletedDirectly* second = DeletedDirectly::GetInstance();
  EXPECT_EQ(DeletedDirectly::m_pInstance, second);
  DeletedDirectly::ReleaseInstance();  // Forget from inside Release is harmless
  EXPECT_EQ(DeletedDirectly::destroyed, 2);
  EXPECT_EQ(DeletedDirectly::m_pInstance, nullptr);
}

// ---------------------------------------------------------------------------
// Who finds the object while its MyInit runs. MyInit starts a thread that
// looks the instance up (as a worker parsing the first download would) and
// waits, bounded, for its answer before returning.

template <typename C>
class LookedUpInInit {
 public:
  static C* GetInstance() { return qyx::Singleton<C>::Get(); }
  // What the other thread got while MyInit ran (null: nothing, or not yet).
  std::atomic<C*> peeked{nullptr};
  std::atomic<C*> got{nullptr};
  std::thread asker;

  void MyInit() {
    std::atomic<bool> peekDone{false};
    asker = std::thread([this, &peekDone] {
      peeked = qyx::Singleton<C>::Peek();
      peekDone = true;
      got = GetInstance();  // hidden: waits here until MyInit has returned
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!peekDone.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    const auto settle =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(C::kPublishBeforeInit ? 5000 : 20);
    while (got.load() == nullptr && std::chrono::steady_clock::now() < settle) std::this_thread::yield();
    gotDuringInit = got.load();
  }
  C* gotDuringInit = nullptr;
};

class HiddenDuringInit : public LookedUpInInit<HiddenDuringInit> {
 public:
  static constexpr bool kPublishBeforeInit = false;
};

class FoundDuringInit : public LookedUpInInit<FoundDuringInit> {
 public:
  static constexpr bool kPublishBeforeInit = true;
};

template <typename C>
using SingletonInitVisibility = SingletonOf<C>;
using InitModes = ::testing::Types<HiddenDuringInit, FoundDuringInit>;
TYPED_TEST_SUITE(SingletonInitVisibility, InitModes);

TYPED_TEST(SingletonInitVisibility, OtherThreadFindsTheObjectDuringInitOnlyWhenPublishedEarly) {
  TypeParam* self = TypeParam::GetInstance();
  self->asker.join();
  TypeParam* expected = TypeParam::kPublishBeforeInit ? self : nullptr;
  EXPECT_EQ(self->peeked.load(), expected);
  EXPECT_EQ(self->gotDuringInit, expected);
  // Either way the other thread ends up with the one instance.
  EXPECT_EQ(self->got.load(), self);
  qyx::Singleton<TypeParam>::Release();
}

// A release from another thread waits until an early published object's
// MyInit has returned.
class ReleasedDuringInit {
 public:
  static ReleasedDuringInit* GetInstance() { return qyx::Singleton<ReleasedDuringInit>::Get(); }
  static constexpr bool kPublishBeforeInit = true;
  static inline std::atomic<bool> initEnded{false};
  static inline std::atomic<bool> releaseReturned{false};
  static inline std::atomic<bool> releaseReturnedBeforeInitEnded{false};
  static inline std::thread releaser;
  void MyInit() {
    releaser = std::thread([] {
      qyx::Singleton<ReleasedDuringInit>::Release();
      releaseReturnedBeforeInitEnded = !initEnded.load();
      releaseReturned = true;
    });
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (!releaseReturned.load() && std::chrono::steady_clock::now() < settle) std::this_thread::yield();
    initEnded = true;
  }
};

TEST(Singleton, ReleaseFromAnotherThreadWaitsForAnEarlyPublishedInit) {
  ReleasedDuringInit::GetInstance();
  ReleasedDuringInit::releaser.join();
  EXPECT_FALSE(ReleasedDuringInit::releaseReturnedBeforeInitEnded.load());
  EXPECT_EQ(qyx::Singleton<ReleasedDuringInit>::Peek(), nullptr);
}

}  // namespace
