#pragma once
// Message bus of the base library: message objects, message threads with
// their own queues, the process-wide thread registry, posts, sends,
// broadcasts, proxy messages and threads of other processes.
//
// ---------------------------------------------------------------------------
// Creating a library thread
//
//   class CMyWorker : public QYX_MsgQueueHelper::chThreadLocal {
//    public:
//     CMyWorker() : chThreadLocal("MyWorker") {}
//     int TryThreadMessage(QYX_MsgQueueHelper::msgObject& msg) override {
//       if (msg.message != 0x8000) return 0;     // not mine
//       Work(reinterpret_cast<Job*>(msg.lParam));
//       return 1;                                // answer for a send
//     }
//   };
//   CMyWorker* w = new CMyWorker;
//   uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(w);   // runs now
//   msgPostMsgToThread(msgGetThreadByName("MyWorker"), 0x8000, 0,
//                      reinterpret_cast<std::intptr_t>(job));
//   ...
//   uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(w);  // joins
//   delete w;
//
// Without a class: msgCreateThread("MyWorker", &MyProc) launches a thread
// whose messages go to the function MyProc(msgObject&); msgDestroyThread
// ends it.
//
// Adopting an existing thread (the GUI thread of a host program, the test
// kit's application thread): CreateLocalThread(thread) makes the calling OS
// thread that message thread without starting a new one; the host then pumps
// it with ProcessThreadMessageOnce() (the setup program every 20 ms) or
// sleeps with Dogsleep(ms), and removes it with DestroyLocalThread.
//
// How a thread processes one message (on that thread, in queue order):
//   1. Due thread timers are queued as message 0x8113 (wParam = timer id).
//   2. The message is taken out of the queue and handed to
//      FilterThreadMessage(msg), which may return another message to process
//      in its place (one it detached from the queue) or null to drop it.
//   3. Proxy message: only its receiver gets it (receiver->TryThreadMessage,
//      or the member given); a proxy for a destroyed receiver is dropped
//      (its drop hook runs, when it has one). msg.IsProxy() tells proxies
//      from plain posts (FilterThreadMessage gets plain posts only, but a
//      walk over the queue sees both).
//      Object-timer expiry: only the timer's callback gets it.
//   4. Otherwise: the thread's hook function (when given), then
//      TryThreadMessage(msg), then, when both answered 0,
//      DefaultProcessMessage(msg). The application thread of the message
//      handler library runs every registered handler in its TryThreadMessage.
//   5. A synchronous sender gets the reply: the value given with
//      msg.ReplyMessage(v), else the first non-zero answer, else 0.
// A message thread that sends to itself runs the message inline.
//
// Threads in other processes: every named message thread of a process is
// reachable from the other processes of the same user through a Unix-domain
// socket named after the thread in the private run directory (logical
// qyx::kMsgRunDir, mode 0700). msgGetThreadByName finds local threads first,
// then sockets there. A message from a process of another user (SO_PEERCRED)
// is dropped; extra data above qyx::kMsgMaxRemoteExtraSize is refused; a send
// across processes ends after the send time-out. The receiver sees the
// sender's pid/uid/gid in msg.GetSender().
// ---------------------------------------------------------------------------
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "qyx/clock.h"
#include "qyx/timer.h"

namespace QYX_MsgQueueHelper {

// wParam and lParam are pointer-sized and signed: an object address fits
// whole, and -1 posted as an int arrives as -1.
typedef std::intptr_t msgWParam;
typedef std::intptr_t msgLParam;
typedef std::intptr_t msgResult;
// Handle of a message thread (this process or another); 0 = none. Handles
// are never reused, so a handle of an ended thread simply fails.
typedef std::uint64_t msgThread;
// OS thread id (gettid) of a message thread.
typedef long msgTaskId;

// The answer of a synchronous send that failed (no such thread, time-out).
constexpr msgResult kMsgSendFailed = -1;

class chMsgQueue;
class chThreadLocal;
class chMsgProcesser;
struct msgBusAccess;

// Who sent a message.
struct msgSender {
  msgThread thread = 0;    // the sending message thread (0: none or another process)
  std::string threadName;  // its name ("" when the sender is no message thread)
  bool remote = false;     // true: from another process
  pid_t pid = 0;           // sending process (peer credentials for another process)
  uid_t uid = 0;
  gid_t gid = 0;
};

// One message. The bus owns queued messages; a receiver gets a reference
// for the time of the call. Tests may build one on the stack to call a
// handler directly.
class msgObject {
 public:
  msgObject() = default;
  msgObject(unsigned int id, msgWParam w, msgLParam l, int size = 0, const void* data = nullptr);
  msgObject(const msgObject& other);  // copies the content, not the queue links
  msgObject& operator=(const msgObject& other);
  ~msgObject();

  unsigned int message = 0;  // 32-bit message id
  msgWParam wParam = 0;
  msgLParam lParam = 0;

  unsigned int GetMessageId() const { return message; }
  // The extra data copied into the message (always NUL-terminated after its
  // size; an empty text when there is none) and its size in bytes.
  const char* GetExtraData() const;
  int GetExtraSize() const { return m_nExtraSize; }
  void SetExtraData(int size, const void* data);

  // Answer a synchronous sender (the last call wins); the answer is also kept
  // for posted messages, where nobody reads it.
  void ReplyMessage(msgResult value);
  bool IsReplied() const { return m_bReplied; }
  msgResult GetReply() const { return m_lResult; }
  // True while a sender waits for this message's reply.
  bool IsSynchronous() const { return m_pWaiter != nullptr || m_nReplyFd >= 0; }

  const msgSender& GetSender() const { return m_sender; }
  // The thread whose queue holds the message (0 once it is dispatched by a
  // stack copy).
  msgThread GetTargetThread() const { return m_target; }

  // True for a proxy message (chThreadLocal::SendProxyMessage): it goes to
  // its one receiver, never to the thread's own processing, whatever its id.
  // A walk over a queue tells proxies from plain posts with it.
  bool IsProxy() const;

  // The bus recycles message objects (per-thread caches of freed objects,
  // handed between threads in batches), so posting does not go to the heap
  // allocator; new and delete are used as for any object.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 private:
  friend class chMsgQueue;
  friend struct msgBusAccess;
  void CopyFrom(const msgObject& other);

  // Bus internals. What every message uses sits next to the id and the
  // parameters (the first two cache lines); proxies and timer expiries keep
  // their own fields in a side block.
  int m_kind = 0;                // plain, proxy, timer
  msgObject* m_pPrev = nullptr;  // queue links
  msgObject* m_pNext = nullptr;
  chMsgQueue* m_pQueue = nullptr;  // the queue holding it, null when none
  msgThread m_target = 0;
  struct msgWaiter* m_pWaiter = nullptr;  // in-process synchronous sender
  int m_nExtraSize = 0;
  int m_nReplyFd = -1;  // sender in another process
  msgResult m_lResult = 0;
  bool m_bReplied = false;
  char* m_pExtraHeap = nullptr;             // extra data too large for m_inlineExtra
  struct msgSpecial* m_pSpecial = nullptr;  // receiver, member, timer, drop hook
  msgSender m_sender;
  // Extra data of up to kInlineExtra - 1 bytes live in the message itself;
  // larger ones on the heap. Size + 1 bytes, NUL at the end.
  static constexpr int kInlineExtra = 64;
  char m_inlineExtra[kInlineExtra];
};

// Run when a proxy message is dropped without being delivered: its receiver
// was destroyed before it arrived, its thread ended (or was removed) with the
// message still queued, the send was refused, or a queue walk freed it.
// Lets the sender release what it handed over with the message (the message
// is passed to read wParam/lParam). Runs once, on the thread that drops it,
// possibly under that queue's lock: do not wait on that thread from it.
typedef std::function<void(msgObject& msg)> msgDropHook;

// Anything that receives messages: threads, task-action receivers, object
// timer owners. A receiver registers itself while it lives, so proxy messages
// queued for it after its destruction are dropped.
class chMsgProcesser {
 public:
  chMsgProcesser();
  virtual ~chMsgProcesser();
  chMsgProcesser(const chMsgProcesser&) = delete;
  chMsgProcesser& operator=(const chMsgProcesser&) = delete;

  // Returns non-zero when it handled the message. Default: 0.
  virtual int TryThreadMessage(msgObject& msg);

  std::uint64_t GetProcesserSerial() const { return m_nSerial; }
  // True while the receiver at this address with this serial lives.
  static bool IsAlive(const chMsgProcesser* p, std::uint64_t serial);

 private:
  std::uint64_t m_nSerial;
};

// A member of a receiver that a proxy message calls instead of
// TryThreadMessage (cast the member: static_cast<msgProcessMember>(&C::F)).
typedef int (chMsgProcesser::*msgProcessMember)(msgObject&);

// A thread's queue. Posters append at the tail (through a lock-free inbox
// that is moved into the queue, in order, whenever the queue's lock is
// taken); only the owning thread takes messages out. The walk-and-remove:
//
//   chMsgQueue& q = getMsgQueue();
//   q.Lock();                                   // sees every message posted so far
//   for (msgObject* m = q.read_message(nullptr); m; ) {
//     msgObject* next = q.read_message(m);
//     if (Unwanted(*m)) q.FreeMessage(m);       // unlink and free
//     m = next;
//   }
//   q.Unlock();
//
// read_message and FreeMessage/DetachMessage need the lock held by the
// calling thread (they take it themselves, recursively, when it is not).
class chMsgQueue {
 public:
  chMsgQueue();
  ~chMsgQueue();  // frees what is left
  chMsgQueue(const chMsgQueue&) = delete;
  chMsgQueue& operator=(const chMsgQueue&) = delete;

  void Lock();
  void Unlock();
  bool IsLockedByCaller() const;

  // The waiting message after `after` (the oldest when null); null at the end.
  msgObject* read_message(msgObject* after);
  // Unlink a waiting message and free it (its synchronous sender gets the
  // failure). False when it is not in this queue.
  bool FreeMessage(msgObject* msg);
  // Unlink a waiting message and hand it to the caller (who passes it back
  // from FilterThreadMessage or frees it with delete).
  msgObject* DetachMessage(msgObject* msg);

  std::size_t GetMessageCount();

 private:
  friend struct msgBusAccess;
  void LockInternal();
  void Drain();            // inbox -> list, under m_mutex
  msgObject* TakeInbox();  // the oldest linked message of the inbox, under m_mutex
  void PushInbox(msgObject* m);
  // What posters touch on every post, on its own cache line: the newest
  // message of the inbox (a queue linked through m_pNext, oldest first).
  alignas(64) std::atomic<msgObject*> m_inboxTail;
  // 1 while the owner sleeps (or is about to) on this word; whoever turns it
  // to 0 wakes it (a futex word: an int).
  std::atomic<int> m_nWaiting{0};
  // The owner's side (and walkers'): under m_mutex.
  alignas(64) std::mutex m_mutex;
  std::atomic<std::thread::id> m_owner{};  // the thread holding it through Lock()
  int m_depth = 0;
  msgObject* m_pHead = nullptr;
  msgObject* m_pTail = nullptr;
  std::size_t m_count = 0;       // messages in the list
  std::uint64_t m_nWakeups = 0;  // Wake calls not yet seen by the owner
  msgObject* m_inboxHead;        // the inbox's oldest node (taken once its successor is linked)
  // Stands in for the last message taken, so the newest one can be taken
  // while posters link behind it. Never dispatched.
  alignas(64) msgObject m_stub;
};

// The posting side of a message thread.
class chThreadBase {
 public:
  chThreadBase();
  virtual ~chThreadBase();

  const char* GetThreadName() const;
  std::string GetThreadNameString() const;
  // Rename (also while registered; lookups see the new name at once).
  void SetThreadName(const char* name);

  msgThread GetThreadHandle() const { return m_handle; }
  // OS thread id while the thread runs (or is adopted); 0 otherwise.
  msgTaskId GetTaskId() const { return m_taskId.load(); }
  chMsgQueue& getMsgQueue() { return m_queue; }

  // Queue a message for this thread; 1 when queued, 0 when the thread is
  // not running.
  int PostThreadMsg(unsigned int id, msgWParam w, msgLParam l);
  int PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size, const void* data);
  // Synchronous: the reply, kMsgSendFailed on failure (see msgSendMsgToThread).
  msgResult SendThreadMsg(unsigned int id, msgWParam w, msgLParam l);

 private:
  friend struct msgBusAccess;
  friend class chThreadLocal;
  friend class chProcessLocal;
  chMsgQueue m_queue;
  msgThread m_handle;
  std::atomic<msgTaskId> m_taskId{0};
  mutable std::mutex m_nameMutex;
  std::string m_name;
};

// A message-processing function (msgCreateThread, chThreadLocal's hook).
typedef int (*msgThreadProc)(msgObject& msg);

// A message thread of this process.
class chThreadLocal : public chMsgProcesser, public chThreadBase {
 public:
  explicit chThreadLocal(const char* name = "", msgThreadProc hook = nullptr);
  ~chThreadLocal() override;  // shuts the thread down when it still runs

  // The thread's own processing (after the hook). Default: 0.
  int TryThreadMessage(msgObject& msg) override;
  // Called on the thread after it starts (or is adopted) and before it ends.
  virtual void AfterThreadLaunched();
  virtual void BeforeThreadShutdown();
  // Messages nobody answered. Default: 0.
  virtual int DefaultProcessMessage(msgObject& msg);
  // The message about to be processed, already out of the queue; return it,
  // another one detached from the queue (the given one is then freed too),
  // or null to drop it. Default: msg.
  virtual msgObject* FilterThreadMessage(msgObject* msg);

  // Queue a proxy message for receiver on this thread: it runs
  // receiver->TryThreadMessage(msg) (or receiver->*member) there and nowhere
  // else. Asynchronous: returns 1 when queued.
  int SendProxyMessage(unsigned int id, msgWParam w, msgLParam l, chMsgProcesser* receiver,
                       msgProcessMember member = nullptr);
  // Same with a drop hook: exactly one of the two happens for the message,
  // the receiver's call or onDrop. When the message cannot be queued (no
  // receiver, thread not running: returns 0) onDrop has run before the
  // return, so the caller never releases on its own.
  int SendProxyMessage(unsigned int id, msgWParam w, msgLParam l, chMsgProcesser* receiver,
                       msgProcessMember member, msgDropHook onDrop);

  // One pass over the messages pending now (due timers first); returns the
  // number processed. Only on the owning thread (0 elsewhere).
  int ProcessThreadMessageOnce();
  // Wait ms milliseconds while dispatching this thread's messages and
  // timers (only on the owning thread; elsewhere a plain sleep).
  void Dogsleep(int ms);

  bool IsRunning() const { return m_bRunning.load(); }
  bool IsCurrentThread() const;
  // Kill every thread and object timer of this thread and withdraw their
  // waiting expiries.
  void KillAllTimers();

 private:
  friend struct msgBusAccess;
  friend class chProcessLocal;
  msgThreadProc m_hook;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bQuit{false};
  bool m_bAdopted = false;
  std::thread m_thread;
  struct msgTimerTable* m_pTimers;
};

// The process-wide registry of message threads.
class chProcessLocal {
 public:
  // Start an OS thread that runs thread's message loop; 1 on success, 0 when
  // it is null or already running.
  int LaunchLocalThread(chThreadLocal* thread);
  // Ask a launched thread to end after the message in hand, wait for it and
  // unregister it; queued messages are freed (waiting senders fail). 1 on
  // success. Not from the thread itself.
  int ShutdownLocalThread(chThreadLocal* thread);
  // Make the calling OS thread the given message thread (no new thread);
  // calls nothing else (the host calls AfterThreadLaunched itself).
  int CreateLocalThread(chThreadLocal& thread);
  // Remove an adopted thread from the registry (its queue is freed).
  int DestroyLocalThread(chThreadLocal& thread);

  chThreadLocal* GetLocalThreadByTaskID(msgTaskId id);
  chThreadLocal* GetLocalThreadByName(const char* name);
  chThreadLocal* GetLocalThreadByHandle(msgThread handle);
};

// A thread of this or another process, looked up by name when constructed.
class chThreadRemote {
 public:
  explicit chThreadRemote(const char* name);
  bool IsValid() const { return m_handle != 0; }
  msgThread GetThreadHandle() const { return m_handle; }
  int PostThreadMsg(unsigned int id, msgWParam w, msgLParam l);
  int PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size, const void* data);
  msgResult SendThreadMsg(unsigned int id, msgWParam w, msgLParam l);
  msgResult SendThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size, const void* data);

 private:
  msgThread m_handle;
};

}  // namespace QYX_MsgQueueHelper

// The process-wide registry.
QYX_MsgQueueHelper::chProcessLocal* uCSystemShareHelpergetGlobalObject();
// OS thread id of the calling thread.
QYX_MsgQueueHelper::msgTaskId qyxGetCurrentTaskId();

// Handle of the message thread of that name: this process first, then the
// other processes of the run directory; 0 when none.
QYX_MsgQueueHelper::msgThread msgGetThreadByName(const char* name);
// The calling thread's message-thread object, null when it has none.
QYX_MsgQueueHelper::chThreadLocal* msgGetCurrentThreadObject();
// Handle of the calling thread's message thread, 0 when none.
QYX_MsgQueueHelper::msgThread msgGetCurrentThread();
// The message being dispatched on the calling thread right now, null when
// none (innermost one for nested dispatch).
QYX_MsgQueueHelper::msgObject* msgGetCurrentMessage();

// Queue a message and return: 1 when queued, 0 otherwise (handle 0, unknown
// or ended thread, bad extra data, another process unreachable or refusing).
int msgPostMsgToThread(QYX_MsgQueueHelper::msgThread thread, unsigned int id, QYX_MsgQueueHelper::msgWParam w,
                       QYX_MsgQueueHelper::msgLParam l);
// Same with `size` bytes of extra data copied into the message.
int msgPostMsgToThreadEx(QYX_MsgQueueHelper::msgThread thread, unsigned int id,
                         QYX_MsgQueueHelper::msgWParam w, QYX_MsgQueueHelper::msgLParam l, int size,
                         const void* data);
// Synchronous: blocks until the receiver dispatched the message and returns
// its reply; kMsgSendFailed when it could not be delivered or the send
// time-out (qyx::GetMsgSendTimeout) passed. To one's own thread: inline.
QYX_MsgQueueHelper::msgResult msgSendMsgToThread(QYX_MsgQueueHelper::msgThread thread, unsigned int id,
                                                 QYX_MsgQueueHelper::msgWParam w,
                                                 QYX_MsgQueueHelper::msgLParam l);
QYX_MsgQueueHelper::msgResult msgSendMsgToThreadEx(QYX_MsgQueueHelper::msgThread thread, unsigned int id,
                                                   QYX_MsgQueueHelper::msgWParam w,
                                                   QYX_MsgQueueHelper::msgLParam l, int size,
                                                   const void* data);
// The full form: true and *reply when answered in time, false otherwise.
// timeoutMs < 0 uses the default send time-out.
bool msgSendMsgToThreadTimeout(QYX_MsgQueueHelper::msgThread thread, unsigned int id,
                               QYX_MsgQueueHelper::msgWParam w, QYX_MsgQueueHelper::msgLParam l, int size,
                               const void* data, int timeoutMs, QYX_MsgQueueHelper::msgResult* reply);
// Post to every message thread of this process and of the other processes of
// the run directory; returns the number of threads it reached.
int msgBroadpostThreadMsg(unsigned int id, QYX_MsgQueueHelper::msgWParam w, QYX_MsgQueueHelper::msgLParam l);

// Start a named message thread whose messages go to proc (on that thread);
// returns its handle, 0 on failure. msgDestroyThread ends and frees it.
QYX_MsgQueueHelper::msgThread msgCreateThread(const char* name, QYX_MsgQueueHelper::msgThreadProc proc);
bool msgDestroyThread(QYX_MsgQueueHelper::msgThread thread);

namespace qyx {

// The private run directory of the bus sockets (logical; opened through
// RealPath under the root in force).
constexpr const char* kMsgRunDir = "/tmp/run/msg";
// Largest extra data carried to another process.
constexpr int kMsgMaxRemoteExtraSize = 64 * 1024;

// Time-out of synchronous sends in ms (default 5000).
void SetMsgSendTimeout(int ms);
int GetMsgSendTimeout();

// The user whose processes may deliver messages (default: our own uid).
// A seam for tests that check the refusal without a second user.
void SetMsgAllowedPeerUid(uid_t uid);
void ResetMsgAllowedPeerUid();

// Bind the sockets of all named threads of this process again under the
// root in force (after the root changed, e.g. in tests). Threads launched
// or adopted afterwards bind theirs at once.
void MsgRebindSockets();

}  // namespace qyx
