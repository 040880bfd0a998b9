#include "qyx/msgqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qyx/trace.h"

using namespace QYX_MsgQueueHelper;

namespace {

// Waits (bounded) until cond holds.
bool Eventually(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A synchronous send used as a barrier, with the test's own bound instead of
// the bus's default send time-out: true when answered in time with the reply.
::testing::AssertionResult AnsweredWithin(msgThread h, unsigned int id, msgResult expected, int ms = 60000) {
  msgResult reply = 0;
  if (!msgSendMsgToThreadTimeout(h, id, 0, 0, 0, nullptr, ms, &reply))
    return ::testing::AssertionFailure() << "message " << id << " not answered within " << ms << " ms";
  if (reply != expected)
    return ::testing::AssertionFailure() << "message " << id << " answered " << reply << ", not " << expected;
  return ::testing::AssertionSuccess();
}

struct Seen {
  unsigned int id;
  msgWParam w;
  msgLParam l;
  std::string extra;
  int size;
  std::thread::id thread;
  msgSender sender;
};

// A worker that records what it receives and answers with a scripted value.
class RecordingThread : public chThreadLocal {
 public:
  explicit RecordingThread(const char* name) : chThreadLocal(name) {}
  int TryThreadMessage(msgObject& msg) override {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back({msg.message, msg.wParam, msg.lParam,
                    std::string(msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize())),
                    msg.GetExtraSize(), std::this_thread::get_id(), msg.GetSender()});
    if (msg.message == 0x500) msg.ReplyMessage(77);  // explicit reply wins over the answer
    if (msg.message == 0x501) return 5;
    if (msg.message == 0x502) {  // blocks until released
      std::unique_lock<std::mutex> l(mutex, std::adopt_lock);
      cond.wait(l, [&] { return release; });
      l.release();
    }
    return msg.message == 0x500 ? 1 : 0;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    cond.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cond;
  bool release = false;
  std::vector<Seen> seen;
};

struct Launched {
  explicit Launched(const char* name) : t(name) {
    EXPECT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&t));
  }
  ~Launched() { uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&t); }
  RecordingThread t;
};

class Receiver : public chMsgProcesser {
 public:
  int TryThreadMessage(msgObject& msg) override {
    thread = std::this_thread::get_id();
    got = msg.message;
    calls++;
    return 1;
  }
  int Member(msgObject& msg) {
    memberCalls++;
    return 2;
  }
  std::atomic<int> calls{0};
  std::atomic<int> memberCalls{0};
  std::atomic<unsigned> got{0};
  std::thread::id thread;
};

}  // namespace

TEST(MsgQueue, PostRunsTheHandlerOnTheNamedThreadWithItsData) {
  Launched w("MsgWorkerA");
  msgThread h = msgGetThreadByName("MsgWorkerA");
  ASSERT_NE(0u, h);
  EXPECT_EQ(w.t.GetThreadHandle(), h);
  int local = 0;
  const char bytes[4] = {'a', '\0', 'b', 'c'};
  std::intptr_t address = reinterpret_cast<std::intptr_t>(&local);
  ASSERT_EQ(1, msgPostMsgToThreadEx(h, 0x40002, -1, address, 4, bytes));
  ASSERT_EQ(1, msgPostMsgToThread(h, 0x40003, static_cast<msgWParam>(0x123456789ALL), -7));
  ASSERT_TRUE(Eventually([&] { return w.t.Count() == 2; }));
  std::lock_guard<std::mutex> lock(w.t.mutex);
  const Seen& a = w.t.seen[0];
  EXPECT_EQ(0x40002u, a.id);
  EXPECT_EQ(-1, a.w);
  EXPECT_EQ(address, a.l);
  EXPECT_EQ(std::string(bytes, 4), a.extra);  // embedded NUL kept, size given
  EXPECT_EQ(4, a.size);
  EXPECT_NE(std::this_thread::get_id(), a.thread);
  EXPECT_EQ(0, a.sender.thread);  // the test's thread is no message thread
  EXPECT_FALSE(a.sender.remote);
  EXPECT_EQ(getpid(), a.sender.pid);
  EXPECT_EQ(0x123456789ALL, w.t.seen[1].w);
  EXPECT_EQ(-7, w.t.seen[1].l);
  EXPECT_EQ(a.thread, w.t.seen[1].thread);
}

TEST(MsgQueue, ExtraDataIsCopiedAndNulTerminated) {
  msgObject m(1, 0, 0, 3, "xyz!!");
  EXPECT_EQ(3, m.GetExtraSize());
  EXPECT_STREQ("xyz", m.GetExtraData());
  msgObject empty(1, 0, 0);
  EXPECT_STREQ("", empty.GetExtraData());
  msgObject copy(m);  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
  EXPECT_STREQ("xyz", copy.GetExtraData());
  EXPECT_NE(m.GetExtraData(), copy.GetExtraData());
}

TEST(MsgQueue, PostsToNothingAreRefused) {
  EXPECT_EQ(0, msgPostMsgToThread(0, 1, 0, 0));
  EXPECT_EQ(0u, msgGetThreadByName("NoSuchThread"));
  EXPECT_EQ(0u, msgGetThreadByName(""));
  EXPECT_EQ(0u, msgGetThreadByName(nullptr));
  EXPECT_EQ(kMsgSendFailed, msgSendMsgToThread(0, 1, 0, 0));
  msgThread ended = 0;
  {
    Launched w("MsgShortLived");
    ended = w.t.GetThreadHandle();
    // Bad extra data: refused, not crashed.
    EXPECT_EQ(0, msgPostMsgToThreadEx(ended, 1, 0, 0, -1, "x"));
    EXPECT_EQ(0, msgPostMsgToThreadEx(ended, 1, 0, 0, 5, nullptr));
  }
  EXPECT_EQ(0, msgPostMsgToThread(ended, 1, 0, 0));
  EXPECT_EQ(kMsgSendFailed, msgSendMsgToThread(ended, 1, 0, 0));
}

TEST(MsgQueue, SendReturnsTheReplyRules) {
  Launched w("MsgWorkerSend");
  msgThread h = w.t.GetThreadHandle();
  EXPECT_EQ(77, msgSendMsgToThread(h, 0x500, 0, 0));  // ReplyMessage beats the answer 1
  EXPECT_EQ(5, msgSendMsgToThread(h, 0x501, 0, 0));   // the non-zero answer
  EXPECT_EQ(0, msgSendMsgToThread(h, 0x503, 0, 0));   // nobody answered
}

TEST(MsgQueue, SendToABusyThreadEndsAtItsDeadline) {
  Launched w("MsgWorkerBusy");
  msgThread h = w.t.GetThreadHandle();
  ASSERT_EQ(1, msgPostMsgToThread(h, 0x502, 0, 0));  // blocks the worker
  msgResult r = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(msgSendMsgToThreadTimeout(h, 0x501, 0, 0, 0, nullptr, 100, &r));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  w.t.Release();
  // The late message is still dispatched; the worker goes on.
  EXPECT_EQ(5, msgSendMsgToThread(h, 0x501, 0, 0));
}

TEST(MsgQueue, SendToOwnThreadRunsInline) {
  struct Self : public chThreadLocal {
    Self() : chThreadLocal("MsgSelf") {}
    int TryThreadMessage(msgObject& msg) override {
      if (msg.message == 1) {
        inner = msgSendMsgToThread(GetThreadHandle(), 2, 0, 0);
        return 1;
      }
      return msg.message == 2 ? 42 : 0;
    }
    std::atomic<msgResult> inner{0};
  } self;
  ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&self));
  EXPECT_EQ(1, msgSendMsgToThread(self.GetThreadHandle(), 1, 0, 0));
  EXPECT_EQ(42, self.inner.load());
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&self);
}

TEST(MsgQueue, ProxyRunsOnTheReceiversThreadOnly) {
  Launched owner("MsgProxyOwner");
  Receiver r;
  ASSERT_EQ(1, owner.t.SendProxyMessage(0x8000, 0, 0, &r));
  ASSERT_EQ(1, owner.t.SendProxyMessage(0x8000, 0, 0, &r, static_cast<msgProcessMember>(&Receiver::Member)));
  ASSERT_TRUE(Eventually([&] { return r.calls == 1 && r.memberCalls == 1; }));
  EXPECT_EQ(0x8000u, r.got.load());
  // The thread's own processing never saw them.
  EXPECT_EQ(0u, owner.t.Count());
  // Compare the thread that ran the receiver with the owner's thread.
  std::thread::id ownerId;
  ASSERT_EQ(1, owner.t.PostThreadMsg(0x9, 0, 0));
  ASSERT_TRUE(Eventually([&] { return owner.t.Count() == 1; }));
  {
    std::lock_guard<std::mutex> lock(owner.t.mutex);
    ownerId = owner.t.seen[0].thread;
  }
  EXPECT_EQ(ownerId, r.thread);
  EXPECT_NE(std::this_thread::get_id(), r.thread);
}

TEST(MsgQueue, ProxyForADestroyedReceiverIsDropped) {
  Launched owner("MsgProxyOwner2");
  ASSERT_EQ(1, owner.t.PostThreadMsg(0x502, 0, 0));  // hold the thread
  auto* gone = new Receiver;
  ASSERT_EQ(1, owner.t.SendProxyMessage(0x8000, 0, 0, gone));
  delete gone;
  Receiver alive;
  ASSERT_EQ(1, owner.t.SendProxyMessage(0x8000, 0, 0, &alive));
  owner.t.Release();
  ASSERT_TRUE(Eventually([&] { return alive.calls == 1; }));
  // Reaching here without a crash under the sanitizers is the point; the
  // dropped proxy is traced.
  EXPECT_TRUE(qyx::TraceContains("proxy message 0x8000 dropped"));
}

TEST(MsgQueue, BroadcastReachesEveryThread) {
  Launched a("MsgCastA");
  Launched b("MsgCastB");
  EXPECT_GE(msgBroadpostThreadMsg(0x10007, 3, -1), 2);
  ASSERT_TRUE(Eventually([&] { return a.t.Count() == 1 && b.t.Count() == 1; }));
  std::lock_guard<std::mutex> lock(a.t.mutex);
  EXPECT_EQ(0x10007u, a.t.seen[0].id);
  EXPECT_EQ(-1, a.t.seen[0].l);
}

TEST(MsgQueue, RegistryFindsThreadsByTaskIdAndName) {
  EXPECT_EQ(nullptr, msgGetCurrentThreadObject());
  EXPECT_EQ(nullptr, uCSystemShareHelpergetGlobalObject()->GetLocalThreadByTaskID(qyxGetCurrentTaskId()));
  struct Probe : public chThreadLocal {
    Probe() : chThreadLocal("MsgProbe") {}
    int TryThreadMessage(msgObject&) override {
      current = msgGetCurrentThreadObject();
      byTask = uCSystemShareHelpergetGlobalObject()->GetLocalThreadByTaskID(qyxGetCurrentTaskId());
      return 1;
    }
    chThreadLocal* current = nullptr;
    chThreadLocal* byTask = nullptr;
  } probe;
  ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&probe));
  EXPECT_EQ(0, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&probe));  // twice
  ASSERT_EQ(1, msgSendMsgToThread(probe.GetThreadHandle(), 1, 0, 0));
  EXPECT_EQ(&probe, probe.current);
  EXPECT_EQ(&probe, probe.byTask);
  EXPECT_NE(0, probe.GetTaskId());
  // A rename is seen by lookups at once.
  probe.SetThreadName("MsgProbeRenamed");
  EXPECT_EQ(0u, msgGetThreadByName("MsgProbe"));
  EXPECT_EQ(probe.GetThreadHandle(), msgGetThreadByName("MsgProbeRenamed"));
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&probe);
  EXPECT_EQ(0u, msgGetThreadByName("MsgProbeRenamed"));
}

TEST(MsgQueue, ShutdownFailsWaitingSendersAndFreesTheQueue) {
  auto* w = new Launched("MsgDying");
  msgThread h = w->t.GetThreadHandle();
  ASSERT_EQ(1, msgPostMsgToThread(h, 0x502, 0, 0));
  std::atomic<bool> finished{false};
  msgResult r = 0;
  std::thread sender([&] {
    r = msgSendMsgToThread(h, 0x501, 0, 0);
    finished = true;
  });
  ASSERT_TRUE(Eventually([&] { return w->t.getMsgQueue().GetMessageCount() == 1; }));
  // Unregister first (no new posts), then let the blocked handler end: the
  // queued send is freed with a failure.
  RecordingThread& t = w->t;
  std::thread killer([&] { delete w; });
  ASSERT_TRUE(Eventually([&] { return msgGetThreadByName("MsgDying") == 0; }));
  t.Release();
  killer.join();
  sender.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(kMsgSendFailed, r);
}

TEST(MsgQueue, CreatedThreadRunsItsFunction) {
  static std::atomic<int> calls{0};
  static std::atomic<unsigned> lastId{0};
  calls = 0;
  msgThread h = msgCreateThread("MsgFuncThread", [](msgObject& m) -> int {
    calls++;
    lastId = m.message;
    return 9;
  });
  ASSERT_NE(0u, h);
  EXPECT_EQ(h, msgGetThreadByName("MsgFuncThread"));
  EXPECT_EQ(9, msgSendMsgToThread(h, 0x77, 0, 0));
  EXPECT_EQ(1, calls.load());
  EXPECT_EQ(0x77u, lastId.load());
  EXPECT_TRUE(msgDestroyThread(h));
  EXPECT_FALSE(msgDestroyThread(h));
  EXPECT_EQ(0u, msgGetThreadByName("MsgFuncThread"));
}

// The walk-and-remove of the task-action filter: the owning thread walks
// and removes from its queue while another thread posts 10,000 messages.
TEST(MsgQueue, WalkAndRemoveUnderAConcurrentPoster) {
  struct Filtering : public chThreadLocal {
    Filtering() : chThreadLocal("MsgFiltering") {}
    msgObject* FilterThreadMessage(msgObject* msg) override {
      chMsgQueue& q = getMsgQueue();
      q.Lock();
      for (msgObject* m = q.read_message(nullptr); m;) {
        msgObject* next = q.read_message(m);
        if (m->message == 1 && (m->wParam & 1)) {
          q.FreeMessage(m);
          removed++;
        }
        m = next;
      }
      q.Unlock();
      if (msg->message == 1 && (msg->wParam & 1)) {
        removed++;
        return nullptr;  // drop the one in hand too
      }
      return msg;
    }
    int TryThreadMessage(msgObject& msg) override {
      if (msg.message == 1) {
        if (msg.wParam & 1)
          oddProcessed++;
        else
          evenProcessed++;
      }
      return 1;
    }
    std::atomic<int> removed{0};
    std::atomic<int> evenProcessed{0};
    std::atomic<int> oddProcessed{0};
  } f;
  ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&f));
  constexpr int kPosts = 10000;
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(1, f.PostThreadMsg(1, i, 0));
  });
  poster.join();
  // Every even message is processed (bounded by the test, not by the bus's
  // send time-out: the walks are slow under the sanitizers), and a send is
  // processed after everything posted before it.
  EXPECT_TRUE(Eventually([&] { return f.evenProcessed.load() == kPosts / 2; }, 60000));
  EXPECT_TRUE(AnsweredWithin(f.GetThreadHandle(), 2, 1));
  EXPECT_EQ(kPosts / 2, f.evenProcessed.load());
  EXPECT_EQ(0, f.oddProcessed.load());
  EXPECT_EQ(kPosts / 2, f.removed.load());
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&f);
}

// Posts from several threads at once arrive whole and, per poster, in the
// order posted (posters hand messages over without the queue's lock).
TEST(MsgQueue, ConcurrentPostersKeepTheirOrderAndExtraData) {
  struct Ordered : public chThreadLocal {
    Ordered() : chThreadLocal("MsgOrdered") {}
    int TryThreadMessage(msgObject& msg) override {
      if (msg.message != 3) return 0;
      int poster = static_cast<int>(msg.wParam >> 20);
      int seq = static_cast<int>(msg.wParam & 0xFFFFF);
      std::string expect(static_cast<std::size_t>(msg.lParam), static_cast<char>('a' + poster));
      if (seq != next[poster] ||
          std::string(msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize())) != expect ||
          msg.GetExtraData()[msg.GetExtraSize()] != '\0')
        bad++;
      next[poster] = seq + 1;
      done++;
      return 1;
    }
    int next[4] = {0, 0, 0, 0};
    std::atomic<int> bad{0};
    std::atomic<int> done{0};
  } o;
  ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(&o));
  constexpr int kPosts = 5000;
  // Sizes on both sides of the in-message limit of extra data.
  const int sizes[] = {0, 1, 62, 63, 64, 65, 300};
  std::vector<std::thread> posters;
  posters.reserve(4);
  for (int p = 0; p < 4; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kPosts; ++i) {
        int size = sizes[i % 7];
        std::string data(static_cast<std::size_t>(size), static_cast<char>('a' + p));
        ASSERT_EQ(1, msgPostMsgToThreadEx(o.GetThreadHandle(), 3, (p << 20) | i, size, size, data.data()));
      }
    });
  }
  for (auto& t : posters) t.join();
  EXPECT_TRUE(Eventually([&] { return o.done.load() == 4 * kPosts; }, 60000));
  // Answered after everything posted before it.
  EXPECT_TRUE(AnsweredWithin(o.GetThreadHandle(), 4, 0));
  EXPECT_EQ(4 * kPosts, o.done.load());
  EXPECT_EQ(0, o.bad.load());
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(&o);
}

TEST(MsgQueue, ExtraDataSurvivesCopiesAcrossTheInMessageLimit) {
  std::string big(5000, 'B');
  msgObject a(1, 0, 0, static_cast<int>(big.size()), big.data());
  msgObject b(2, 0, 0, 5, "small");
  b = a;  // small -> large
  EXPECT_EQ(big, std::string(b.GetExtraData(), 5000));
  a.SetExtraData(3, "abc");  // large -> small
  EXPECT_STREQ("abc", a.GetExtraData());
  EXPECT_EQ(big, std::string(b.GetExtraData(), 5000));
  b.SetExtraData(4, b.GetExtraData() + 10);  // from its own data
  EXPECT_STREQ("BBBB", b.GetExtraData());
  a.SetExtraData(2, a.GetExtraData() + 1);
  EXPECT_STREQ("bc", a.GetExtraData());
}

// A walk over the queue tells a proxy from a plain post of the same id.
TEST(MsgQueue, WalkTellsProxiesFromPlainPosts) {
  Launched owner("MsgProxyWalk");
  ASSERT_EQ(1, owner.t.PostThreadMsg(0x502, 0, 0));  // hold the thread
  ASSERT_TRUE(Eventually([&] { return owner.t.getMsgQueue().GetMessageCount() == 0; }));
  Receiver r;
  ASSERT_EQ(1, owner.t.PostThreadMsg(0x8000, 0, 1));
  ASSERT_EQ(1, owner.t.SendProxyMessage(0x8000, 0, 2, &r));
  std::vector<std::pair<msgLParam, bool>> seen;
  chMsgQueue& q = owner.t.getMsgQueue();
  q.Lock();
  for (msgObject* m = q.read_message(nullptr); m; m = q.read_message(m))
    seen.push_back({m->lParam, m->IsProxy()});
  q.Unlock();
  owner.t.Release();
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(std::make_pair(msgLParam(1), false), seen[0]);
  EXPECT_EQ(std::make_pair(msgLParam(2), true), seen[1]);
  EXPECT_FALSE(msgObject(0x8000, 0, 0).IsProxy());
  ASSERT_TRUE(Eventually([&] { return r.calls == 1; }));
}

// The drop hook of a proxy: exactly one of delivery and hook, whatever
// happens to the receiver or the thread.
TEST(MsgQueue, ProxyDropHookRunsExactlyOnceWhenUndelivered) {
  enum Fate { kDelivered, kReceiverDestroyed, kThreadRemoved, kThreadNotRunning, kNoReceiver };
  struct Case {
    Fate fate;
    int queued;     // SendProxyMessage's answer
    int delivered;  // receiver calls
    int dropped;    // hook runs
  };
  const Case cases[] = {
      {kDelivered, 1, 1, 0},        {kReceiverDestroyed, 1, 0, 1}, {kThreadRemoved, 1, 0, 1},
      {kThreadNotRunning, 0, 0, 1}, {kNoReceiver, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fate));
    std::atomic<int> dropped{0};
    std::atomic<msgLParam> droppedParam{0};
    auto hook = [&](msgObject& m) {
      droppedParam = m.lParam;
      ++dropped;
    };
    Receiver* r = new Receiver;
    std::atomic<int> calls{0};
    int queued = -1;
    if (c.fate == kDelivered || c.fate == kReceiverDestroyed) {
      Launched owner("MsgHookOwner");
      ASSERT_EQ(1, owner.t.PostThreadMsg(0x502, 0, 0));  // hold the thread
      queued = owner.t.SendProxyMessage(0x8000, 0, 55, r, nullptr, hook);
      if (c.fate == kReceiverDestroyed) {
        delete r;
        r = nullptr;
      }
      owner.t.Release();
      // Answered after everything queued before it was dispatched.
      ASSERT_EQ(77, msgSendMsgToThread(owner.t.GetThreadHandle(), 0x500, 0, 0));
      if (r) calls = r->calls.load();
    } else if (c.fate == kThreadRemoved) {
      // An adopted thread that never pumps, removed with the proxy queued.
      chThreadLocal adopted("MsgHookAdopted");
      std::thread os([&] {
        ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->CreateLocalThread(adopted));
        queued = adopted.SendProxyMessage(0x8000, 0, 55, r, nullptr, hook);
        EXPECT_EQ(0, dropped.load());
        EXPECT_EQ(1, uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(adopted));
      });
      os.join();
      calls = r->calls.load();
    } else {
      chThreadLocal idle("MsgHookIdle");  // never launched
      queued = idle.SendProxyMessage(0x8000, 0, 55, c.fate == kNoReceiver ? nullptr : r, nullptr, hook);
      calls = r->calls.load();
    }
    delete r;
    EXPECT_EQ(c.queued, queued);
    EXPECT_EQ(c.delivered, calls.load());
    EXPECT_EQ(c.dropped, dropped.load());
    if (c.dropped) {
      EXPECT_EQ(55, droppedParam.load());
    }
  }
}

// A thread with nothing to do sleeps: it does not spin between messages.
TEST(MsgQueue, AnIdleThreadUsesNoCpu) {
  Launched w("MsgIdle");
  ASSERT_EQ(1, w.t.PostThreadMsg(0x9, 0, 0));
  ASSERT_TRUE(Eventually([&] { return w.t.Count() == 1; }));
  auto cpuNs = [&] {
    // First field of schedstat: time spent on a CPU, in ns.
    std::string path = "/proc/self/task/" + std::to_string(w.t.GetTaskId()) + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "r");
    unsigned long long ns = 0;
    if (f) {
      if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
      std::fclose(f);
    }
    return ns;
  };
  unsigned long long before = cpuNs();
  ASSERT_GT(before, 0u);
  // Measuring idleness needs a stretch of idle time.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  unsigned long long used = cpuNs() - before;
  EXPECT_LT(used, 15ull * 1000 * 1000) << used << " ns on a CPU while idle";
}
