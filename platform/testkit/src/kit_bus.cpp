/*
 * Lets one process play both sides of the bus: the test's own thread becomes the application
 * thread and is pumped by hand, while each peer runs a real message thread. What reaches a peer
 * goes through TryThreadMessage, which records a copy, wakes waiters and then answers from a
 * handler or a scripted value. In the other direction, PostFrom and SendFrom hand a closure to the
 * peer's thread as a private message, so the library sees the peer as sender. Records, replies and
 * handlers are shared by test and peer threads under one mutex per peer. Deadlines use the steady
 * clock, so they run in real time even under the manual clock.
 */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"

using QYX_MsgQueueHelper::chThreadLocal;
using QYX_MsgQueueHelper::msgLParam;
using QYX_MsgQueueHelper::msgObject;
using QYX_MsgQueueHelper::msgResult;
using QYX_MsgQueueHelper::msgThread;
using QYX_MsgQueueHelper::msgWParam;

namespace testkit {

chThreadLocal* AdoptAppThread() {
  chThreadLocal* app = GetQYXMSGInstance();
  if (app->IsCurrentThread()) return app;
  // An instance that another thread runs cannot be taken over; the caller still gets the pointer,
  // but is not on its thread.
  if (app->IsRunning()) {
    qyxWarningMessage(0, __FILE__, __LINE__, "the application thread belongs to another thread");
    return app;
  }
  if (uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*app)) app->AfterThreadLaunched();
  return app;
}

msgThread AppThreadHandle() { return GetQYXMSGInstance()->GetThreadHandle(); }

int Pump() { return AdoptAppThread()->ProcessThreadMessageOnce(); }

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Pumping comes before the first check, so messages already queued are handled even with a
    // time-out of 0.
    Pump();
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return cond();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// Suits conditions that another thread makes true. On the application thread, a condition that
// needs a message handled there runs into the time-out.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= deadline) return cond();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

void ResetAppThread() {
  chThreadLocal* app = AdoptAppThread();
  // Timers go before the queue is drained, so that none falls due afterwards and leaves an expiry
  // behind.
  app->KillAllTimers();
  // Messages are taken out and freed without being dispatched, so no handler runs for them.
  QYX_MsgQueueHelper::chMsgQueue& q = app->getMsgQueue();
  while (msgObject* m = q.read_message(nullptr)) q.FreeMessage(m);
}

// ------------------------------------------------------------- ManualClock

ManualClock::ManualClock() { qyx::SetManualClock(true); }
ManualClock::~ManualClock() { qyx::SetManualClock(false); }
void ManualClock::Advance(std::uint64_t ms) { qyx::AdvanceClock(ms); }
void ManualClock::AdvanceAndPump(std::uint64_t ms) {
  // Dogsleep on the application thread under the manual clock steps from
  // timer to timer and dispatches at each step.
  AdoptAppThread()->Dogsleep(static_cast<int>(ms));
}
std::uint64_t ManualClock::Now() const { return QYX_BaseHelper::qyxGetTickCount(); }

// -------------------------------------------------------------------- Peer

namespace {
// Internal: run a closure on the peer's thread (never recorded).
constexpr unsigned int kPeerRun = 0xFFFF0F01u;
}  // namespace

// Allocated by RunOnPeer and shared with the peer's thread; once done is true the peer no longer
// touches it and the poster may delete it.
struct Job {
  std::function<void()> fn;
  std::atomic<bool> done{false};
};

class Peer::Thread : public chThreadLocal {
 public:
  explicit Thread(const std::string& name) : chThreadLocal(name.c_str()) {}

  int TryThreadMessage(msgObject& msg) override {
    // lParam is about to be used as a raw pointer, so a job must come from this very process and
    // repeat the id in wParam. Other messages with this id are recorded like ordinary ones.
    if (msg.message == kPeerRun && msg.GetSender().remote == false && msg.GetSender().pid == getpid() &&
        msg.wParam == kPeerRun) {
      auto* job = reinterpret_cast<Job*>(msg.lParam);
      job->fn();
      // Has to be the last access to the job, because the waiting thread may delete it as soon as
      // it sees true.
      job->done = true;
      return 1;
    }
    PeerMessage pm;
    pm.id = msg.message;
    pm.wParam = msg.wParam;
    pm.lParam = msg.lParam;
    // Copied by size, so zero bytes inside the extra data survive.
    pm.extra.assign(msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize()));
    pm.sender = msg.GetSender();
    pm.sync = msg.IsSynchronous();
    std::function<msgResult(const PeerMessage&)> fn;
    msgResult reply = 0;
    {
      // The handler is only copied under the lock and is called after it is released, so it may
      // itself use Count, Clear or ScriptReply, which take the same non-recursive mutex.
      std::lock_guard<std::mutex> lock(mutex);
      messages.push_back(pm);
      auto f = handlers.find(pm.id);
      if (f != handlers.end()) fn = f->second;
      auto r = replies.find(pm.id);
      if (r != replies.end()) reply = r->second;
    }
    // Waiters wake before the handler runs, so a successful WaitForCount does not mean that the
    // handler has finished.
    cond.notify_all();
    // A handler wins over a scripted reply, even when it returns 0: with 7 scripted and a handler
    // returning 0, reply ends up 0.
    if (fn) reply = fn(pm);
    if (reply != 0) msg.ReplyMessage(reply);
    return reply != 0 ? 1 : 0;
  }

  mutable std::mutex mutex;
  mutable std::condition_variable cond;
  std::vector<PeerMessage> messages;
  std::map<unsigned int, msgResult> replies;
  std::map<unsigned int, std::function<msgResult(const PeerMessage&)>> handlers;
};

Peer::Peer(const std::string& name) : name_(name), thread_(new Thread(name)) {
  uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(thread_.get());
}

// The thread must be shut down before the unique_ptr member frees the object whose mutex and
// containers it uses.
Peer::~Peer() { uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(thread_.get()); }

msgThread Peer::Handle() const { return thread_->GetThreadHandle(); }

void Peer::ScriptReply(unsigned int id, msgResult value) {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  thread_->replies[id] = value;
}

void Peer::OnMessage(unsigned int id, std::function<msgResult(const PeerMessage&)> fn) {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  thread_->handlers[id] = std::move(fn);
}

std::vector<PeerMessage> Peer::Messages() const {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  return thread_->messages;
}

std::vector<PeerMessage> Peer::MessagesWithId(unsigned int id) const {
  std::vector<PeerMessage> out;
  std::lock_guard<std::mutex> lock(thread_->mutex);
  for (const auto& m : thread_->messages)
    if (m.id == id) out.push_back(m);
  return out;
}

std::size_t Peer::Count(unsigned int id) const { return MessagesWithId(id).size(); }

void Peer::Clear() {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  // Scripted replies and handlers stay in place; only the counting starts again from zero.
  thread_->messages.clear();
}

bool Peer::WaitForCount(unsigned int id, std::size_t count, int timeoutMs) const {
  // The wait releases the mutex, so the peer can record meanwhile. Every arrival wakes it whatever
  // its id, hence the recount; messages recorded before the call count too.
  std::unique_lock<std::mutex> lock(thread_->mutex);
  auto counted = [&] {
    std::size_t n = 0;
    for (const auto& m : thread_->messages)
      if (m.id == id) ++n;
    return n >= count;
  };
  return thread_->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), counted);
}

// Must not be called from the peer's own handlers: that thread would wait for a job that only it
// can run.
void Peer::RunOnPeer(const std::function<void()>& fn) {
  // Posted, and the caller pumps the application thread while it waits when
  // it is that thread, so the job may send to it.
  auto* job = new Job;
  job->fn = fn;
  if (!msgPostMsgToThread(Handle(), kPeerRun, kPeerRun, reinterpret_cast<msgLParam>(job))) {
    // The job never reached the queue, so it still belongs to this function.
    delete job;
    return;
  }
  bool pump = GetQYXMSGInstance()->IsCurrentThread();
  auto done = [job] { return job->done.load(); };
  bool finished = pump ? PumpUntil(done, 60000) : WaitUntil(done, 60000);
  if (finished) delete job;  // else left to the peer: it may still run
}

int Peer::PostFrom(msgThread target, unsigned int id, msgWParam w, msgLParam l, const std::string& extra) {
  int rc = 0;
  RunOnPeer([&] {
    rc = msgPostMsgToThreadEx(target, id, w, l, static_cast<int>(extra.size()),
                              extra.empty() ? nullptr : extra.data());
  });
  return rc;
}

msgResult Peer::SendFrom(msgThread target, unsigned int id, msgWParam w, msgLParam l,
                         const std::string& extra) {
  // Stays at this value when the job cannot be posted, so that case is not mistaken for a reply of
  // 0.
  msgResult r = QYX_MsgQueueHelper::kMsgSendFailed;
  RunOnPeer([&] {
    r = msgSendMsgToThreadEx(target, id, w, l, static_cast<int>(extra.size()),
                             extra.empty() ? nullptr : extra.data());
  });
  return r;
}

// ----------------------------------------------------------------- BusTest

void BusTest::SetUp() {
  qyx::SetManualClock(false);
  AdoptAppThread();
  ResetAppThread();
  qyxmsghandler::NotificationClear();
  qyx::SetMsgSendTimeout(5000);
  qyx::ResetMsgAllowedPeerUid();
  qyx::MsgRebindSockets();
}

void BusTest::TearDown() {
  qyx::SetManualClock(false);
  // Peers declared in the test body are already destroyed here, so they cannot post behind this
  // drain.
  ResetAppThread();
  qyx::ResetMsgAllowedPeerUid();
}

}  // namespace testkit
