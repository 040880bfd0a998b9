#include "qyx/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

}  // namespace
