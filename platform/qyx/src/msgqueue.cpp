#include "qyx/msgqueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "msg_internal.h"
#include "qyx/trace.h"

namespace QYX_MsgQueueHelper {
namespace {

std::atomic<std::uint64_t> g_nextHandle{1};
std::atomic<std::uint64_t> g_nextSerial{1};

// Living receivers: address -> serial.
struct ProcesserSet {
  std::mutex mutex;
  std::unordered_map<const chMsgProcesser*, std::uint64_t> alive;
};
ProcesserSet& Processers() {
  static ProcesserSet* s = new ProcesserSet;  // never destroyed: used until exit
  return *s;
}

// Registered (launched or adopted) threads.
struct Registry {
  std::shared_mutex mutex;
  std::vector<chThreadLocal*> threads;  // registration order
  std::unordered_map<msgThread, chThreadLocal*> byHandle;
};
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

thread_local chThreadLocal* t_current = nullptr;

constexpr int kSpinRounds = 4000;  // some tens of microseconds
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
thread_local msgObject* t_dispatching = nullptr;

msgTaskId CurrentTaskId() {
  static thread_local msgTaskId id = static_cast<msgTaskId>(syscall(SYS_gettid));
  return id;
}

void RegisterThread(chThreadLocal* t) {
  std::unique_lock<std::shared_mutex> lock(Reg().mutex);
  Reg().threads.push_back(t);
  Reg().byHandle[t->GetThreadHandle()] = t;
}

void UnregisterThread(chThreadLocal* t) {
  std::unique_lock<std::shared_mutex> lock(Reg().mutex);
  auto& v = Reg().threads;
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
  Reg().byHandle.erase(t->GetThreadHandle());
}

bool IsRegistered(chThreadLocal* t) {
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  return std::find(Reg().threads.begin(), Reg().threads.end(), t) != Reg().threads.end();
}

bool ValidExtra(int size, const void* data) {
  if (size < 0 || (size > 0 && data == nullptr)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "message extra data refused: bad size or no data");
    return false;
  }
  return true;
}

msgObject* MakeMessage(unsigned int id, msgWParam w, msgLParam l, int size, const void* data) {
  msgObject* m = new msgObject(id, w, l, size, data);
  msgBusAccess::Sender(*m) = CurrentSender();
  return m;
}

// Queue m on the registered thread with handle h (the registry lock keeps
// the thread alive meanwhile). False (m freed) when there is none.
bool PostLocal(msgThread h, msgObject* m) {
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  auto it = Reg().byHandle.find(h);
  if (it == Reg().byHandle.end() || msgBusAccess::Quit(*it->second)) {
    lock.unlock();
    msgBusAccess::FreeMsg(m);
    return false;
  }
  msgBusAccess::Enqueue(*it->second, m);
  return true;
}

bool PostToObject(chThreadBase& base, msgObject* m) {
  return PostLocal(base.GetThreadHandle(), m);
}

}  // namespace

msgThread NewHandle() { return g_nextHandle.fetch_add(1); }

bool DeliverLocal(msgThread h, msgObject* m) { return PostLocal(h, m); }

msgSender CurrentSender() {
  // The process identity, read once per thread (no system calls per post).
  struct Identity {
    pid_t pid = getpid();
    uid_t uid = getuid();
    gid_t gid = getgid();
  };
  static thread_local Identity id;
  msgSender s;
  s.pid = id.pid;
  s.uid = id.uid;
  s.gid = id.gid;
  if (t_current) {
    s.thread = t_current->GetThreadHandle();
    s.threadName = t_current->GetThreadNameString();
  }
  return s;
}

void ForEachRegisteredThread(const std::function<void(chThreadLocal&)>& fn) {
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads) fn(*t);
}

// ---------------------------------------------------------------- msgObject

msgObject::msgObject(unsigned int id, msgWParam w, msgLParam l, int size, const void* data)
    : message(id), wParam(w), lParam(l) {
  SetExtraData(size, data);
}

msgObject::msgObject(const msgObject& other) { CopyFrom(other); }

msgObject& msgObject::operator=(const msgObject& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void msgObject::CopyFrom(const msgObject& other) {
  message = other.message;
  wParam = other.wParam;
  lParam = other.lParam;
  SetExtraData(other.m_nExtraSize, other.m_pExtra.get());
  m_lResult = other.m_lResult;
  m_bReplied = other.m_bReplied;
  m_sender = other.m_sender;
  m_target = other.m_target;
}

msgObject::~msgObject() = default;

const char* msgObject::GetExtraData() const { return m_pExtra ? m_pExtra.get() : ""; }

void msgObject::SetExtraData(int size, const void* data) {
  if (size <= 0 || data == nullptr) {
    m_pExtra.reset();
    m_nExtraSize = 0;
    return;
  }
  std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(size) + 1]);
  std::memcpy(buf.get(), data, static_cast<std::size_t>(size));
  buf[size] = '\0';
  m_pExtra = std::move(buf);
  m_nExtraSize = size;
}

void msgObject::ReplyMessage(msgResult value) {
  m_lResult = value;
  m_bReplied = true;
}

// ----------------------------------------------------------- chMsgProcesser

chMsgProcesser::chMsgProcesser() : m_nSerial(g_nextSerial.fetch_add(1)) {
  std::lock_guard<std::mutex> lock(Processers().mutex);
  Processers().alive[this] = m_nSerial;
}

chMsgProcesser::~chMsgProcesser() {
  std::lock_guard<std::mutex> lock(Processers().mutex);
  Processers().alive.erase(this);
}

int chMsgProcesser::TryThreadMessage(msgObject&) { return 0; }

bool chMsgProcesser::IsAlive(const chMsgProcesser* p, std::uint64_t serial) {
  std::lock_guard<std::mutex> lock(Processers().mutex);
  auto it = Processers().alive.find(p);
  return it != Processers().alive.end() && it->second == serial;
}

// --------------------------------------------------------------- chMsgQueue

chMsgQueue::chMsgQueue() = default;

chMsgQueue::~chMsgQueue() {
  msgObject* m = m_pHead;
  m_pHead = m_pTail = nullptr;
  while (m) {
    msgObject* next = m->m_pNext;
    m->m_pQueue = nullptr;
    msgBusAccess::FreeMsg(m);
    m = next;
  }
}

void chMsgQueue::LockInternal() {
  if (m_owner.load() == std::this_thread::get_id()) {
    ++m_depth;
    return;
  }
  m_mutex.lock();
  m_owner = std::this_thread::get_id();
  m_depth = 1;
}

void chMsgQueue::Lock() { LockInternal(); }

void chMsgQueue::Unlock() {
  if (m_owner.load() != std::this_thread::get_id() || m_depth <= 0) {
    qyxErrorMessage(0, __FILE__, __LINE__, "message queue unlocked by a thread that does not hold it");
    return;
  }
  if (--m_depth == 0) {
    m_owner = std::thread::id();
    bool wake = m_bWaiting && m_pHead != nullptr;
    m_mutex.unlock();
    if (wake) m_cond.notify_one();
  }
}

bool chMsgQueue::IsLockedByCaller() const { return m_owner.load() == std::this_thread::get_id(); }

msgObject* chMsgQueue::read_message(msgObject* after) {
  LockInternal();
  msgObject* r = nullptr;
  if (after == nullptr) {
    r = m_pHead;
  } else if (after->m_pQueue == this) {
    r = after->m_pNext;
  }
  Unlock();
  return r;
}

msgObject* chMsgQueue::DetachMessage(msgObject* msg) {
  if (msg == nullptr) return nullptr;
  LockInternal();
  if (msg->m_pQueue != this) {
    Unlock();
    return nullptr;
  }
  if (msg->m_pPrev) msg->m_pPrev->m_pNext = msg->m_pNext; else m_pHead = msg->m_pNext;
  if (msg->m_pNext) msg->m_pNext->m_pPrev = msg->m_pPrev; else m_pTail = msg->m_pPrev;
  msg->m_pPrev = msg->m_pNext = nullptr;
  msg->m_pQueue = nullptr;
  --m_count;
  Unlock();
  return msg;
}

bool chMsgQueue::FreeMessage(msgObject* msg) {
  msgObject* m = DetachMessage(msg);
  if (!m) return false;
  msgBusAccess::FreeMsg(m);
  return true;
}

std::size_t chMsgQueue::GetMessageCount() {
  LockInternal();
  std::size_t n = m_count;
  Unlock();
  return n;
}

// -------------------------------------------------------- bus access (core)

void msgBusAccess::Enqueue(chThreadBase& t, msgObject* m) {
  chMsgQueue& q = t.m_queue;
  m->m_target = t.m_handle;
  bool own = q.IsLockedByCaller();
  if (!own) q.m_mutex.lock();
  m->m_pQueue = &q;
  m->m_pNext = nullptr;
  m->m_pPrev = q.m_pTail;
  if (q.m_pTail) q.m_pTail->m_pNext = m; else q.m_pHead = m;
  q.m_pTail = m;
  ++q.m_count;
  bool wake = q.m_bWaiting;
  if (!own) q.m_mutex.unlock();
  if (wake) q.m_cond.notify_one();
}

void msgBusAccess::Wake(chThreadBase& t) {
  chMsgQueue& q = t.m_queue;
  bool own = q.IsLockedByCaller();
  if (!own) q.m_mutex.lock();
  ++q.m_nWakeups;
  if (!own) q.m_mutex.unlock();
  q.m_cond.notify_all();
}

msgObject* msgBusAccess::Pop(chThreadLocal& t, bool wait, std::uint64_t waitUntilTick) {
  chMsgQueue& q = t.m_queue;
  if (q.IsLockedByCaller()) {
    // Called from inside a walk: take without waiting.
    msgObject* m = q.m_pHead;
    return m ? q.DetachMessage(m) : nullptr;
  }
  if (wait && q.m_count.load(std::memory_order_acquire) == 0) {
    // Spin a little before sleeping: a busy sender's next message usually
    // follows within microseconds, and a sleep costs a wake-up each time.
    for (int i = 0; i < kSpinRounds && q.m_count.load(std::memory_order_acquire) == 0 && !t.m_bQuit; ++i)
      CpuRelax();
  }
  std::unique_lock<std::mutex> lock(q.m_mutex);
  if (!q.m_pHead && wait && !t.m_bQuit) {
    std::uint64_t wakeups = q.m_nWakeups;
    q.m_bWaiting = true;
    auto ready = [&] { return q.m_pHead || t.m_bQuit || q.m_nWakeups != wakeups; };
    if (waitUntilTick == 0) {
      q.m_cond.wait(lock, ready);
    } else {
      std::uint64_t now = QYX_BaseHelper::qyxGetTickCount();
      if (waitUntilTick > now) {
        q.m_cond.wait_for(lock, std::chrono::milliseconds(waitUntilTick - now), ready);
      }
    }
    q.m_bWaiting = false;
  }
  msgObject* m = q.m_pHead;
  if (!m) return nullptr;
  q.m_pHead = m->m_pNext;
  if (q.m_pHead) q.m_pHead->m_pPrev = nullptr; else q.m_pTail = nullptr;
  m->m_pNext = m->m_pPrev = nullptr;
  m->m_pQueue = nullptr;
  --q.m_count;
  return m;
}

void msgBusAccess::Complete(msgObject* m, bool ok, msgResult result) {
  if (m->m_pWaiter) {
    msgWaiter* w = m->m_pWaiter;
    m->m_pWaiter = nullptr;
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->done = true;
      w->spunDone.store(true, std::memory_order_release);
      w->ok = ok;
      w->result = result;
    }
    w->cond.notify_all();
    w->Release();
  }
  if (m->m_nReplyFd >= 0) {
    int fd = m->m_nReplyFd;
    m->m_nReplyFd = -1;
    RemoteReply(fd, ok, result);
  }
}

void msgBusAccess::FreeMsg(msgObject* m) {
  if (!m) return;
  Complete(m, false, kMsgSendFailed);
  delete m;
}

msgResult msgBusAccess::DispatchOne(chThreadLocal& t, msgObject& m) {
  msgObject* saved = t_dispatching;
  t_dispatching = &m;
  msgResult first = 0;
  auto take = [&first](msgResult r) {
    if (first == 0 && r != 0) first = r;
  };
  switch (m.m_kind) {
    case kKindProxy:
      if (m.m_pReceiver && chMsgProcesser::IsAlive(m.m_pReceiver, m.m_nReceiverSerial)) {
        if (m.m_pMember) take((m.m_pReceiver->*m.m_pMember)(m));
        else take(m.m_pReceiver->TryThreadMessage(m));
      } else {
        qyxTrace(3, "[MSG] proxy message 0x%x dropped: its receiver is gone", m.message);
      }
      break;
    case kKindObjectTimer: {
      std::function<void(msgObject&)> cb;
      if (TakeExpiry(t, true, m.m_nTimerId, m.m_nTimerGeneration, &cb) && cb) cb(m);
      break;
    }
    case kKindThreadTimer:
      if (!TakeExpiry(t, false, m.m_nTimerId, m.m_nTimerGeneration, nullptr)) break;
      [[fallthrough]];
    default: {
      if (t.m_hook) take(t.m_hook(m));
      take(t.TryThreadMessage(m));
      if (first == 0 && !m.m_bReplied) take(t.DefaultProcessMessage(m));
      break;
    }
  }
  t_dispatching = saved;
  return m.m_bReplied ? m.m_lResult : first;
}

void msgBusAccess::Dispatch(chThreadLocal& t, msgObject* m) {
  if (m->m_kind == kKindPlain) {
    msgObject* chosen = t.FilterThreadMessage(m);
    if (chosen != m) {
      FreeMsg(m);
      if (!chosen) return;
      m = chosen;
    }
  }
  msgResult r = DispatchOne(t, *m);
  Complete(m, true, r);
  delete m;
}

// ------------------------------------------------------------ chThreadBase

chThreadBase::chThreadBase() : m_handle(NewHandle()) {}

chThreadBase::~chThreadBase() = default;

const char* chThreadBase::GetThreadName() const {
  // The pointer stays valid until the next rename.
  std::lock_guard<std::mutex> lock(m_nameMutex);
  return m_name.c_str();
}

std::string chThreadBase::GetThreadNameString() const {
  std::lock_guard<std::mutex> lock(m_nameMutex);
  return m_name;
}

void chThreadBase::SetThreadName(const char* name) {
  {
    std::lock_guard<std::mutex> lock(m_nameMutex);
    m_name = name ? name : "";
  }
  // A registered thread moves its socket to the new name.
  auto* local = dynamic_cast<chThreadLocal*>(this);
  if (local && IsRegistered(local)) RemoteExport(*local);
}

int chThreadBase::PostThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return PostToObject(*this, MakeMessage(id, w, l, 0, nullptr)) ? 1 : 0;
}

int chThreadBase::PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size,
                                  const void* data) {
  if (!ValidExtra(size, data)) return 0;
  return PostToObject(*this, MakeMessage(id, w, l, size, data)) ? 1 : 0;
}

msgResult chThreadBase::SendThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return msgSendMsgToThread(m_handle, id, w, l);
}

// ----------------------------------------------------------- chThreadLocal

chThreadLocal::chThreadLocal(const char* name, msgThreadProc hook)
    : m_hook(hook), m_pTimers(new msgTimerTable) {
  SetThreadName(name);
}

chThreadLocal::~chThreadLocal() {
  if (m_bAdopted) {
    uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(*this);
  } else if (m_thread.joinable() || IsRegistered(this)) {
    uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(this);
  }
  delete m_pTimers;
}

int chThreadLocal::TryThreadMessage(msgObject&) { return 0; }
void chThreadLocal::AfterThreadLaunched() {}
void chThreadLocal::BeforeThreadShutdown() {}
int chThreadLocal::DefaultProcessMessage(msgObject&) { return 0; }
msgObject* chThreadLocal::FilterThreadMessage(msgObject* msg) { return msg; }

bool chThreadLocal::IsCurrentThread() const { return t_current == this; }

int chThreadLocal::SendProxyMessage(unsigned int id, msgWParam w, msgLParam l,
                                    chMsgProcesser* receiver, msgProcessMember member) {
  if (!receiver) {
    qyxWarningMessage(0, __FILE__, __LINE__, "proxy message without a receiver refused");
    return 0;
  }
  msgObject* m = MakeMessage(id, w, l, 0, nullptr);
  msgBusAccess::SetKind(*m, kKindProxy);
  msgBusAccess::SetProxy(*m, receiver, receiver->GetProcesserSerial(), member);
  return PostToObject(*this, m) ? 1 : 0;
}

int chThreadLocal::ProcessThreadMessageOnce() {
  if (!IsCurrentThread()) return 0;
  FireDueTimers(*this, QYX_BaseHelper::qyxGetTickCount());
  // Only what is pending now: messages posted while we work wait for the
  // next pass.
  std::size_t pending = getMsgQueue().GetMessageCount();
  int done = 0;
  while (pending-- > 0 && !m_bQuit) {
    msgObject* m = msgBusAccess::Pop(*this, false, 0);
    if (!m) break;
    msgBusAccess::Dispatch(*this, m);
    ++done;
  }
  return done;
}

void chThreadLocal::Dogsleep(int ms) {
  if (!IsCurrentThread()) {
    QYX_MiscHelper::qyxSleep(ms);
    return;
  }
  if (ms < 0) ms = 0;
  if (qyx::IsManualClock()) {
    std::uint64_t end = QYX_BaseHelper::qyxGetTickCount() + static_cast<std::uint64_t>(ms);
    ProcessThreadMessageOnce();
    for (;;) {
      std::uint64_t next = 0;
      if (!GlobalNextDeadline(end, &next)) break;
      qyx::AdvanceClockTo(next);
      ProcessThreadMessageOnce();
    }
    qyx::AdvanceClockTo(end);
    ProcessThreadMessageOnce();
    return;
  }
  QYX_BaseHelper::chTimeout timeout(ms);
  std::uint64_t end = QYX_BaseHelper::qyxGetTickCount() + static_cast<std::uint64_t>(ms);
  for (;;) {
    ProcessThreadMessageOnce();
    if (timeout.IsTimeout() || m_bQuit) break;
    std::uint64_t until = end;
    std::uint64_t next = 0;
    if (NextTimerDeadline(*this, &next) && next < until) until = next;
    msgObject* m = msgBusAccess::Pop(*this, true, until > 0 ? until : 1);
    if (m) msgBusAccess::Dispatch(*this, m);
    if (qyx::IsManualClock()) {  // switched meanwhile
      int left = timeout.GetRemaining();
      if (left > 0) Dogsleep(left);
      return;
    }
  }
}

// --------------------------------------------------------- chProcessLocal

int chProcessLocal::LaunchLocalThread(chThreadLocal* thread) {
  if (!thread) return 0;
  if (thread->m_bRunning || thread->m_thread.joinable() || IsRegistered(thread)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "message thread launched twice");
    return 0;
  }
  thread->m_bQuit = false;
  thread->m_bRunning = true;
  RegisterThread(thread);
  std::mutex startMutex;
  std::condition_variable started;
  bool ready = false;
  thread->m_thread = std::thread([thread, &startMutex, &started, &ready] {
    t_current = thread;
    thread->m_taskId = CurrentTaskId();
    {
      // Notified under the lock: the launcher destroys the condition as
      // soon as it sees ready.
      std::lock_guard<std::mutex> lock(startMutex);
      ready = true;
      started.notify_all();
    }
    thread->AfterThreadLaunched();
    while (!thread->m_bQuit) {
      FireDueTimers(*thread, QYX_BaseHelper::qyxGetTickCount());
      std::uint64_t next = 0;
      std::uint64_t until = 0;  // 0: wait until woken
      if (!qyx::IsManualClock() && NextTimerDeadline(*thread, &next)) until = next > 0 ? next : 1;
      msgObject* m = msgBusAccess::Pop(*thread, true, until);
      if (m) msgBusAccess::Dispatch(*thread, m);
    }
    thread->BeforeThreadShutdown();
    thread->m_taskId = 0;
    t_current = nullptr;
  });
  std::unique_lock<std::mutex> lock(startMutex);
  started.wait(lock, [&] { return ready; });
  RemoteExport(*thread);
  return 1;
}

int chProcessLocal::ShutdownLocalThread(chThreadLocal* thread) {
  if (!thread) return 0;
  if (thread->IsCurrentThread()) {
    qyxWarningMessage(0, __FILE__, __LINE__, "a message thread cannot shut itself down");
    return 0;
  }
  RemoteUnexport(*thread);
  UnregisterThread(thread);  // no new posts from here on
  thread->m_bQuit = true;
  msgBusAccess::Wake(*thread);
  if (thread->m_thread.joinable()) thread->m_thread.join();
  thread->m_bRunning = false;
  ClearTimers(*thread);
  chMsgQueue& q = thread->getMsgQueue();
  while (msgObject* m = q.read_message(nullptr)) q.FreeMessage(m);
  return 1;
}

int chProcessLocal::CreateLocalThread(chThreadLocal& thread) {
  if (t_current && t_current != &thread) {
    qyxWarningMessage(0, __FILE__, __LINE__, "the calling thread is already another message thread");
    return 0;
  }
  if (IsRegistered(&thread)) return t_current == &thread ? 1 : 0;
  thread.m_bAdopted = true;
  thread.m_bQuit = false;
  thread.m_bRunning = true;
  thread.m_taskId = CurrentTaskId();
  t_current = &thread;
  RegisterThread(&thread);
  RemoteExport(thread);
  return 1;
}

int chProcessLocal::DestroyLocalThread(chThreadLocal& thread) {
  if (!IsRegistered(&thread)) return 0;
  RemoteUnexport(thread);
  UnregisterThread(&thread);
  thread.m_bRunning = false;
  thread.m_taskId = 0;
  ClearTimers(thread);
  chMsgQueue& q = thread.getMsgQueue();
  while (msgObject* m = q.read_message(nullptr)) q.FreeMessage(m);
  if (t_current == &thread) t_current = nullptr;
  thread.m_bAdopted = false;
  return 1;
}

chThreadLocal* chProcessLocal::GetLocalThreadByTaskID(msgTaskId id) {
  if (id == 0) return nullptr;
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads)
    if (t->GetTaskId() == id) return t;
  return nullptr;
}

chThreadLocal* chProcessLocal::GetLocalThreadByName(const char* name) {
  if (!name || !*name) return nullptr;
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads)
    if (t->GetThreadNameString() == name) return t;
  return nullptr;
}

chThreadLocal* chProcessLocal::GetLocalThreadByHandle(msgThread handle) {
  std::shared_lock<std::shared_mutex> lock(Reg().mutex);
  auto it = Reg().byHandle.find(handle);
  return it == Reg().byHandle.end() ? nullptr : it->second;
}

// ---------------------------------------------------------- chThreadRemote

chThreadRemote::chThreadRemote(const char* name) : m_handle(msgGetThreadByName(name)) {}

int chThreadRemote::PostThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return msgPostMsgToThread(m_handle, id, w, l);
}
int chThreadRemote::PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size,
                                    const void* data) {
  return msgPostMsgToThreadEx(m_handle, id, w, l, size, data);
}
msgResult chThreadRemote::SendThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return msgSendMsgToThread(m_handle, id, w, l);
}
msgResult chThreadRemote::SendThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size,
                                          const void* data) {
  return msgSendMsgToThreadEx(m_handle, id, w, l, size, data);
}

}  // namespace QYX_MsgQueueHelper

using namespace QYX_MsgQueueHelper;

chProcessLocal* uCSystemShareHelpergetGlobalObject() {
  static chProcessLocal registry;
  return &registry;
}

msgTaskId qyxGetCurrentTaskId() { return QYX_MsgQueueHelper::CurrentTaskId(); }

msgThread msgGetThreadByName(const char* name) {
  if (!name || !*name) return 0;
  if (chThreadLocal* t = uCSystemShareHelpergetGlobalObject()->GetLocalThreadByName(name))
    return t->GetThreadHandle();
  return RemoteLookup(name);
}

chThreadLocal* msgGetCurrentThreadObject() { return QYX_MsgQueueHelper::t_current; }

msgThread msgGetCurrentThread() {
  return QYX_MsgQueueHelper::t_current ? QYX_MsgQueueHelper::t_current->GetThreadHandle() : 0;
}

msgObject* msgGetCurrentMessage() { return QYX_MsgQueueHelper::t_dispatching; }

int msgPostMsgToThread(msgThread thread, unsigned int id, msgWParam w, msgLParam l) {
  return msgPostMsgToThreadEx(thread, id, w, l, 0, nullptr);
}

int msgPostMsgToThreadEx(msgThread thread, unsigned int id, msgWParam w, msgLParam l, int size,
                         const void* data) {
  if (thread == 0) return 0;
  if (!ValidExtra(size, data)) return 0;
  if (IsRemoteHandle(thread)) return RemotePost(thread, id, w, l, size, data);
  return PostLocal(thread, MakeMessage(id, w, l, size, data)) ? 1 : 0;
}

msgResult msgSendMsgToThread(msgThread thread, unsigned int id, msgWParam w, msgLParam l) {
  return msgSendMsgToThreadEx(thread, id, w, l, 0, nullptr);
}

msgResult msgSendMsgToThreadEx(msgThread thread, unsigned int id, msgWParam w, msgLParam l,
                               int size, const void* data) {
  msgResult r = kMsgSendFailed;
  if (!msgSendMsgToThreadTimeout(thread, id, w, l, size, data, -1, &r)) return kMsgSendFailed;
  return r;
}

bool msgSendMsgToThreadTimeout(msgThread thread, unsigned int id, msgWParam w, msgLParam l,
                               int size, const void* data, int timeoutMs, msgResult* reply) {
  if (thread == 0 || !ValidExtra(size, data)) return false;
  if (timeoutMs < 0) timeoutMs = qyx::GetMsgSendTimeout();
  msgResult dummy = 0;
  if (!reply) reply = &dummy;
  if (IsRemoteHandle(thread)) return RemoteSend(thread, id, w, l, size, data, timeoutMs, reply);

  chThreadLocal* self = QYX_MsgQueueHelper::t_current;
  if (self && self->GetThreadHandle() == thread) {
    msgObject m(id, w, l, size, data);
    msgBusAccess::Sender(m) = CurrentSender();
    msgBusAccess::SetTarget(m, thread);
    *reply = msgBusAccess::DispatchOne(*self, m);
    return true;
  }
  msgObject* m = MakeMessage(id, w, l, size, data);
  msgWaiter* waiter = new msgWaiter;
  msgBusAccess::SetWaiter(*m, waiter);
  if (!PostLocal(thread, m)) {  // freed: the waiter got its failure and one release
    waiter->Release();
    return false;
  }
  bool ok = false;
  for (int i = 0; i < kSpinRounds && !waiter->spunDone.load(std::memory_order_acquire); ++i) CpuRelax();
  {
    std::unique_lock<std::mutex> lock(waiter->mutex);
    waiter->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiter->done; });
    ok = waiter->done && waiter->ok;
    if (ok) *reply = waiter->result;
  }
  if (!ok) qyxTrace(2, "[MSG] send of 0x%x to thread %llu failed or timed out", id,
                    static_cast<unsigned long long>(thread));
  waiter->Release();
  return ok;
}

int msgBroadpostThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  std::vector<msgThread> handles;
  QYX_MsgQueueHelper::ForEachRegisteredThread(
      [&](chThreadLocal& t) { handles.push_back(t.GetThreadHandle()); });
  int reached = 0;
  for (msgThread h : handles) reached += msgPostMsgToThread(h, id, w, l);
  reached += RemoteBroadpost(id, w, l);
  return reached;
}

namespace {

class chFuncThread : public chThreadLocal {
 public:
  chFuncThread(const char* name, msgThreadProc proc) : chThreadLocal(name, proc) {}
};

std::mutex g_funcMutex;
std::unordered_map<msgThread, chFuncThread*>& FuncThreads() {
  static auto* m = new std::unordered_map<msgThread, chFuncThread*>;
  return *m;
}

}  // namespace

msgThread msgCreateThread(const char* name, msgThreadProc proc) {
  if (!proc) return 0;
  auto* t = new chFuncThread(name, proc);
  if (!uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(t)) {
    delete t;
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_funcMutex);
  FuncThreads()[t->GetThreadHandle()] = t;
  return t->GetThreadHandle();
}

bool msgDestroyThread(msgThread thread) {
  chFuncThread* t = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_funcMutex);
    auto it = FuncThreads().find(thread);
    if (it == FuncThreads().end()) return false;
    t = it->second;
    FuncThreads().erase(it);
  }
  uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(t);
  delete t;
  return true;
}
