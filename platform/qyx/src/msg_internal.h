#pragma once
// Internals shared by the message bus, its timers, the clock and the
// cross-process transport.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "qyx/msgqueue.h"

namespace QYX_MsgQueueHelper {

enum msgKind : int {
  kKindPlain = 0,
  kKindProxy = 1,
  kKindThreadTimer = 2,
  kKindObjectTimer = 3,
};

// The in-process synchronous sender's side of a send. Shared between the
// sender and the message (two references).
struct msgWaiter {
  bool ok = false;       // written before spunDone is set
  msgResult result = 0;  // written before spunDone is set
  std::atomic<int> refs{2};
  // 1: the answer is there (ok and result with it). A sleeping sender waits
  // on this word (a futex word: an int).
  std::atomic<int> spunDone{0};
  std::atomic<int> sleeping{0};    // the sender waits on spunDone: only then is it woken
  std::atomic<bool> taken{false};  // the receiver has taken the message out of its queue
  void Release() {
    if (refs.fetch_sub(1) == 1) delete this;
  }
  // Ready for another send; only for a waiter no message refers to.
  void Rearm() {
    ok = false;
    result = 0;
    refs.store(2, std::memory_order_relaxed);
    spunDone.store(0, std::memory_order_relaxed);
    sleeping.store(0, std::memory_order_relaxed);
    taken.store(false, std::memory_order_relaxed);
  }
};

// Sleep on a futex word while it holds `expected`, at most `timeoutNs`
// (< 0: no limit). May return early (a wake-up, a signal, a changed word):
// callers look again.
void FutexWait(std::atomic<int>* word, int expected, std::int64_t timeoutNs);
// Wake up to n threads sleeping on the word.
void FutexWake(std::atomic<int>* word, int n);

struct msgTimerEntry {
  int period = 0;
  std::uint64_t deadline = 0;
  bool pending = false;                      // an expiry waits in the queue
  std::uint64_t generation = 0;              // changes on every set, so stale expiries drop
  std::function<void(msgObject&)> callback;  // object timers
};

// Per thread; its mutex is never held while a queue lock is taken.
struct msgTimerTable {
  std::mutex mutex;
  std::atomic<std::size_t> count{0};  // entries.size(), read without the lock
  // key: (object timer?, id)
  std::map<std::pair<bool, std::intptr_t>, msgTimerEntry> entries;
};

// The fields of proxies and timer expiries (plain posts have none).
struct msgSpecial {
  chMsgProcesser* receiver = nullptr;  // proxy receiver
  std::uint64_t receiverSerial = 0;
  msgProcessMember member = nullptr;
  std::intptr_t timerId = 0;  // timer expiries
  std::uint64_t timerGeneration = 0;
  msgDropHook dropHook;  // proxy: run when dropped undelivered
};

struct msgBusAccess {
  // Queue operations.
  static void Enqueue(chThreadBase& t, msgObject* m);
  static msgObject* Pop(chThreadLocal& t, bool wait, std::uint64_t waitUntilTick);
  static void Wake(chThreadBase& t);
  static void Complete(msgObject* m, bool ok, msgResult result);
  static void FreeMsg(msgObject* m);  // completes a waiting sender with failure

  // Dispatch of one message on the calling (owning) thread.
  static void Dispatch(chThreadLocal& t, msgObject* m);
  static msgResult DispatchOne(chThreadLocal& t, msgObject& m);

  static msgTimerTable& Timers(chThreadLocal& t) { return *t.m_pTimers; }
  static bool& Adopted(chThreadLocal& t) { return t.m_bAdopted; }
  static std::atomic<bool>& Running(chThreadLocal& t) { return t.m_bRunning; }
  static std::atomic<bool>& Quit(chThreadLocal& t) { return t.m_bQuit; }
  static std::atomic<msgTaskId>& TaskId(chThreadBase& t) { return t.m_taskId; }
  static void SetTarget(msgObject& m, msgThread h) { m.m_target = h; }
  static void SetKind(msgObject& m, int k) { m.m_kind = k; }
  static int Kind(const msgObject& m) { return m.m_kind; }
  static msgSender& Sender(msgObject& m) { return m.m_sender; }
  static void SetReplyFd(msgObject& m, int fd) { m.m_nReplyFd = fd; }
  static void SetWaiter(msgObject& m, msgWaiter* w) { m.m_pWaiter = w; }
  static msgSpecial& Special(msgObject& m) {
    if (!m.m_pSpecial) m.m_pSpecial = new msgSpecial;
    return *m.m_pSpecial;
  }
  static void SetTimer(msgObject& m, std::intptr_t id, std::uint64_t gen) {
    Special(m).timerId = id;
    Special(m).timerGeneration = gen;
  }
  static void SetDropHook(msgObject& m, msgDropHook hook) {
    if (hook) Special(m).dropHook = std::move(hook);
  }
  static void SetProxy(msgObject& m, chMsgProcesser* r, std::uint64_t serial, msgProcessMember f) {
    msgSpecial& s = Special(m);
    s.receiver = r;
    s.receiverSerial = serial;
    s.member = f;
  }
};

// Registry helpers (msgqueue.cpp).
void ForEachRegisteredThread(const std::function<void(chThreadLocal&)>& fn);
// The sender identity of the calling thread.
msgSender CurrentSender();
void FillSender(msgSender& s);

// Timers (timer.cpp).
void FireDueTimers(chThreadLocal& t, std::uint64_t now);
// Earliest deadline among the thread's timers that are not pending; false
// when none.
bool NextTimerDeadline(chThreadLocal& t, std::uint64_t* deadline);
// Drop every timer of a thread (shutdown).
void ClearTimers(chThreadLocal& t);
// At dispatch of an expiry: true when it is still current (clears the pending
// mark); object timers get their callback.
bool TakeExpiry(chThreadLocal& t, bool object, std::intptr_t id, std::uint64_t generation,
                std::function<void(msgObject&)>* callback);
// Manual clock: the earliest deadline over all threads up to limit.
bool GlobalNextDeadline(std::uint64_t limit, std::uint64_t* deadline);
// Manual clock: fire every timer whose deadline is exactly <= tick (once each,
// advancing periodic ones past tick when their expiry is still pending).
void FireAllDue(std::uint64_t tick);

// Clock (clock.cpp).
std::uint64_t RealTick();
// Under the manual clock: the lock that serialises advancing.
std::mutex& AdvanceMutex();
void SetVirtualNow(std::uint64_t tick);

// Cross-process transport (msgremote.cpp).
void RemoteExport(chThreadLocal& t);
void RemoteUnexport(chThreadLocal& t);
// A handle for a thread of another process with that name, 0 when none.
msgThread RemoteLookup(const char* name);
bool IsRemoteHandle(msgThread h);
int RemotePost(msgThread h, unsigned int id, msgWParam w, msgLParam l, int size, const void* data);
bool RemoteSend(msgThread h, unsigned int id, msgWParam w, msgLParam l, int size, const void* data,
                int timeoutMs, msgResult* reply);
int RemoteBroadpost(unsigned int id, msgWParam w, msgLParam l);
void RemoteReply(int fd, bool ok, msgResult result);
msgThread NewHandle();
// Marks the handles of threads in other processes (never set on a handle
// from NewHandle alone).
constexpr msgThread kRemoteHandleBit = msgThread(1) << 62;
// Queue m on the local thread with handle h; false (m freed) when none.
bool DeliverLocal(msgThread h, msgObject* m);

}  // namespace QYX_MsgQueueHelper
