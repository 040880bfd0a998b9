#include "qyx/msgqueue.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <shared_mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "msg_internal.h"
#include "qyx/trace.h"

// The library is linked by every program that uses it (never loaded later
// with dlopen), so its hot per-thread variables can live in the static TLS
// block: one %fs-relative access each instead of a __tls_get_addr call.
#define QYX_FAST_TLS __attribute__((tls_model("initial-exec")))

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

// The registry's lock. Every post takes it shared to find its receiver, so
// a plain reader-writer lock would make all posting threads bump one shared
// counter and contend for its cache line. Readers count themselves on one of
// several lines instead (chosen per thread); the rare writer (a thread
// registered or leaving) raises its flag and waits until every line is at
// zero. A thread that already holds it shared may take it again.
struct RegistryHolder {
  int depth;
  int slot;  // -1 until chosen
};
thread_local RegistryHolder t_registryHolder QYX_FAST_TLS = {0, -1};

class RegistryLock {
 public:
  void lock_shared() {
    RegistryHolder& h = t_registryHolder;
    if (h.depth++ > 0) return;  // the outer hold keeps writers out
    Slot& slot = m_slots[MySlot(h)];
    for (;;) {
      slot.readers.fetch_add(1, std::memory_order_seq_cst);
      if (!m_writer.load(std::memory_order_seq_cst)) return;
      slot.readers.fetch_sub(1, std::memory_order_seq_cst);
      std::lock_guard<std::mutex> wait(m_writers);  // until the writer is done
    }
  }
  void unlock_shared() {
    RegistryHolder& h = t_registryHolder;
    if (--h.depth > 0) return;
    m_slots[MySlot(h)].readers.fetch_sub(1, std::memory_order_release);
  }
  void lock() {
    m_writers.lock();
    m_writer.store(true, std::memory_order_seq_cst);
    for (Slot& slot : m_slots)
      while (slot.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
  void unlock() {
    m_writer.store(false, std::memory_order_seq_cst);
    m_writers.unlock();
  }

 private:
  static constexpr unsigned kSlots = 16;
  struct alignas(64) Slot {
    std::atomic<int> readers{0};
  };
  unsigned MySlot(RegistryHolder& h) {
    if (h.slot < 0) h.slot = static_cast<int>(m_nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlots);
    return static_cast<unsigned>(h.slot);
  }
  Slot m_slots[kSlots];
  std::atomic<bool> m_writer{false};
  std::mutex m_writers;
  std::atomic<unsigned> m_nextSlot{0};
};

// Registered (launched or adopted) threads.
struct Registry {
  RegistryLock mutex;
  std::vector<chThreadLocal*> threads;  // registration order
  std::unordered_map<msgThread, chThreadLocal*> byHandle;
  // Changes (under the exclusive lock) whenever a thread is registered or
  // leaves: a poster's remembered look-up is valid while it has not moved.
  std::atomic<std::uint64_t> generation{1};
};
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

thread_local chThreadLocal* t_current QYX_FAST_TLS = nullptr;
thread_local msgObject* t_dispatching QYX_FAST_TLS = nullptr;
// Queues the calling thread holds through chMsgQueue::Lock: while none, a
// post or a receive need not ask whether the caller walks this queue.
thread_local int t_queueLocks QYX_FAST_TLS = 0;

// The queue's owner and a sending thread sleep on a futex word of their
// own: the thread that hands them something turns the word and wakes them
// with one system call, with no lock or condition of its own in between.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "a futex word must be a plain int");

// Before sleeping, a thread whose queue just ran empty (and a sender waiting
// for its reply) may watch for a few microseconds: a busy peer's next
// message usually follows within that, and sleeping costs a wake-up system
// call on both sides. That pays only while the peer can run at the same
// time: with one core, or every core busy, the spinner holds the very core
// its peer needs and the exchange takes the whole spin longer. So a thread
// spins only when at least one core besides its own is free (the cores it
// may run on, less the threads the system runs now and the threads of ours
// spinning already), and only while its peer is at work (a sender: while
// the receiver has taken its message; a receiver: while spinning keeps
// finding messages). Otherwise it blocks at once.
constexpr std::int64_t kSpinNs = 20000;
constexpr std::int64_t kTakeNs = 3000;  // a receiver that runs takes a message within this
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

std::atomic<int> g_spinning{0};  // threads of this process spinning now

// The threads the system runs or could run now (procs_running), -1 unknown.
int RunnableThreads() {
  int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[16384];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return -1;
  buf[n] = '\0';
  const char* p = std::strstr(buf, "procs_running ");
  return p ? std::atoi(p + 14) : -1;
}

// Cores this thread may use and free ones, looked at every 100 ms at most.
struct SpinView {
  int cpus = 0;
  int freeCores = 0;
  unsigned oneCoreLooks = 0;  // looks since the affinity was read, while it allowed one core
  std::chrono::steady_clock::time_point next{};
};
thread_local SpinView t_spinView QYX_FAST_TLS;

bool SpinPays() {
  SpinView& v = t_spinView;
  // A thread allowed one core reads its affinity again every 1024 looks,
  // without reading the clock in between.
  if (v.cpus == 1 && ++v.oneCoreLooks < 1024) return false;
  v.oneCoreLooks = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now >= v.next) {
    cpu_set_t set;
    CPU_ZERO(&set);
    v.cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    if (v.cpus < 2) {
      // One core: never worth a spin, and no need to ask the system how
      // busy it is (reading /proc/stat costs tens of microseconds).
      v.freeCores = 0;
    } else {
      const int running = RunnableThreads();  // this thread among them
      v.freeCores = running < 1 ? v.cpus - 1 : std::min(v.cpus - 1, v.cpus - running);
    }
    v.next = now + std::chrono::milliseconds(100);
  }
  if (v.cpus < 2) return false;
  return g_spinning.load(std::memory_order_relaxed) < v.freeCores;
}

// Spins until ready() or until the spin stops paying: its time is up, or
// peerAtWork(elapsed ns) says the peer is not working towards it. Returns
// ready() as it was last seen.
template <typename Ready, typename PeerAtWork>
bool SpinFor(Ready ready, PeerAtWork peerAtWork) {
  if (ready()) return true;
  if (!SpinPays()) return false;
  g_spinning.fetch_add(1, std::memory_order_relaxed);
  const auto start = std::chrono::steady_clock::now();
  bool got = false;
  for (;;) {
    // Look every few pauses only: each look pulls the poster's cache line
    // away from it, and letting a few messages gather costs a fraction of
    // a microsecond.
    for (int i = 0; i < 4 && !got; ++i) {
      for (int j = 0; j < 32; ++j) CpuRelax();
      got = ready();
    }
    if (got) break;
    const std::int64_t spent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (spent >= kSpinNs || !peerAtWork(spent)) {
      got = ready();
      break;
    }
  }
  g_spinning.fetch_sub(1, std::memory_order_relaxed);
  return got;
}

// A receiver's spins that found nothing make it skip the next ones
// (1, 2, 4 ... up to 64), so a thread whose posters have gone quiet blocks
// at once; a spin that finds a message spins fully again.
struct SpinBackoff {
  unsigned skip = 0;  // spins still to be skipped
  unsigned misses = 0;
};
thread_local SpinBackoff t_backoff QYX_FAST_TLS;
// The receiving thread's last message was a synchronous send (in-process).
thread_local bool t_answeredSend QYX_FAST_TLS = false;

// Renames of any thread; a poster's cached copy of its own name is current
// while this has not moved.
std::atomic<std::uint64_t> g_renames{0};

// ------------------------------------------------- message object recycling
//
// Freed message objects go to the freeing thread's cache (two lists: the
// active one and one full spare batch); a thread whose cache is empty takes
// a whole batch from the process-wide list. A poster and its receiver thus
// meet at the shared list once per kPoolBatch messages instead of taking the
// heap allocator's lock twice per message. Under AddressSanitizer objects go
// straight to the heap, so use-after-free stays visible.
#if defined(__SANITIZE_ADDRESS__)
#define QYX_MSG_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QYX_MSG_POOL 0
#endif
#endif
#ifndef QYX_MSG_POOL
#define QYX_MSG_POOL 1
#endif

// Asks for the lines of a message object a post or a receive touches (the
// first three), for writing or for reading.
inline void Prefetch(const void* p, bool write) {
  const char* c = static_cast<const char*>(p);
  if (write) {
    __builtin_prefetch(c, 1);
    __builtin_prefetch(c + 64, 1);
    __builtin_prefetch(c + 128, 1);
  } else {
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 128);
  }
}

#if QYX_MSG_POOL
struct FreeNode {
  FreeNode* next;       // within a batch
  FreeNode* nextBatch;  // first node of a batch on the shared list
  std::size_t count;    // first node of a batch: its length
};
static_assert(sizeof(msgObject) >= sizeof(FreeNode), "message too small for the pool");

constexpr std::size_t kPoolBatch = 64;
// Kept process-wide (beyond: freed): 8,192 messages, at most ~1.9 MiB, so a
// burst that fills a queue with thousands of messages is mostly served from
// the pool, not from the heap allocator.
constexpr std::size_t kPoolMaxBatches = 128;

struct SharedPool {
  std::mutex mutex;
  FreeNode* batches = nullptr;
  std::size_t count = 0;
};
SharedPool& Pool() {
  static SharedPool* p = new SharedPool;  // never destroyed: used until exit
  return *p;
}

struct LocalCache {  // trivially destructible: valid for the whole thread
  FreeNode* head;
  std::size_t count;
  FreeNode* spare;  // a full batch or null
  int state;        // 0 new, 1 flusher registered, 2 thread ending
};
thread_local LocalCache t_cache QYX_FAST_TLS = {nullptr, 0, nullptr, 0};

void FreeChain(FreeNode* n) {
  while (n) {
    FreeNode* next = n->next;
    ::operator delete(static_cast<void*>(n));
    n = next;
  }
}

void GiveBatch(FreeNode* head, std::size_t count) {
  if (!head) return;
  head->count = count;
  {
    std::lock_guard<std::mutex> lock(Pool().mutex);
    if (Pool().count < kPoolMaxBatches) {
      head->nextBatch = Pool().batches;
      Pool().batches = head;
      ++Pool().count;
      return;
    }
  }
  FreeChain(head);
}

struct CacheFlusher {
  ~CacheFlusher() {
    LocalCache& c = t_cache;
    c.state = 2;
    GiveBatch(c.head, c.count);
    GiveBatch(c.spare, kPoolBatch);
    c.head = c.spare = nullptr;
    c.count = 0;
  }
};

void* PoolAlloc() {
  LocalCache& c = t_cache;
  if (!c.head) {
    if (c.spare) {
      c.head = c.spare;
      c.count = kPoolBatch;
      c.spare = nullptr;
    } else {
      std::lock_guard<std::mutex> lock(Pool().mutex);
      if (FreeNode* b = Pool().batches) {
        Pool().batches = b->nextBatch;
        --Pool().count;
        c.head = b;
        c.count = b->count;
      }
    }
  }
  if (FreeNode* n = c.head) {
    c.head = n->next;
    --c.count;
    // The next post writes the next free object, last written by the thread
    // that freed it (usually the receiver, on another core): ask for its
    // lines now, while this message is filled and posted.
    if (FreeNode* next = c.head) Prefetch(next, true);
    return n;
  }
  return ::operator new(sizeof(msgObject));
}

void PoolFree(void* p) {
  LocalCache& c = t_cache;
  FreeNode* n = static_cast<FreeNode*>(p);
  if (c.state == 2) {  // thread-exit destructors: straight to the shared list
    n->next = nullptr;
    GiveBatch(n, 1);
    return;
  }
  if (c.state == 0) {
    static thread_local CacheFlusher flusher;  // flushes the cache at thread exit
    (void)flusher;
    c.state = 1;
  }
  n->next = c.head;
  c.head = n;
  if (++c.count < kPoolBatch) return;
  FreeNode* full = c.head;
  c.head = nullptr;
  c.count = 0;
  if (c.spare) GiveBatch(c.spare, kPoolBatch);
  c.spare = full;
}
#endif

msgTaskId CurrentTaskId() {
  static thread_local msgTaskId id QYX_FAST_TLS = static_cast<msgTaskId>(syscall(SYS_gettid));
  return id;
}

void RegisterThread(chThreadLocal* t) {
  std::unique_lock<RegistryLock> lock(Reg().mutex);
  Reg().threads.push_back(t);
  Reg().byHandle[t->GetThreadHandle()] = t;
  Reg().generation.fetch_add(1, std::memory_order_relaxed);
}

void UnregisterThread(chThreadLocal* t) {
  std::unique_lock<RegistryLock> lock(Reg().mutex);
  auto& v = Reg().threads;
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
  Reg().byHandle.erase(t->GetThreadHandle());
  Reg().generation.fetch_add(1, std::memory_order_relaxed);
}

bool IsRegistered(chThreadLocal* t) {
  std::shared_lock<RegistryLock> lock(Reg().mutex);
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
  FillSender(msgBusAccess::Sender(*m));
  return m;
}

// Queue m on the registered thread with handle h (the registry lock keeps
// the thread alive meanwhile). False (m freed) when there is none.
//
// A poster remembers its last receiver with the registry's generation: the
// next post to the same handle finds it without the map while no thread
// came or went. The remembered pointer is used only under the shared lock,
// and only while the generation read under that lock is the remembered
// one, so it is a registered thread.
struct LastReceiver {
  msgThread handle;
  chThreadLocal* thread;
  std::uint64_t generation;
};
thread_local LastReceiver t_lastReceiver QYX_FAST_TLS = {0, nullptr, 0};

bool PostLocal(msgThread h, msgObject* m) {
  Registry& reg = Reg();
  std::shared_lock<RegistryLock> lock(reg.mutex);
  LastReceiver& last = t_lastReceiver;
  const std::uint64_t generation = reg.generation.load(std::memory_order_relaxed);
  chThreadLocal* target = nullptr;
  if (last.handle == h && last.generation == generation) {
    target = last.thread;
  } else {
    auto it = reg.byHandle.find(h);
    if (it != reg.byHandle.end()) {
      target = it->second;
      last = {h, target, generation};
    }
  }
  if (!target || msgBusAccess::Quit(*target)) {
    lock.unlock();
    msgBusAccess::FreeMsg(m);
    return false;
  }
  msgBusAccess::Enqueue(*target, m);
  return true;
}

bool PostToObject(chThreadBase& base, msgObject* m) { return PostLocal(base.GetThreadHandle(), m); }

}  // namespace

msgThread NewHandle() { return g_nextHandle.fetch_add(1); }

void FutexWait(std::atomic<int>* word, int expected, std::int64_t timeoutNs) {
  timespec rel;
  timespec* limit = nullptr;
  if (timeoutNs >= 0) {
    rel.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
    rel.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
    limit = &rel;
  }
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, expected, limit, nullptr, 0);
}

void FutexWake(std::atomic<int>* word, int n) {
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
}

bool DeliverLocal(msgThread h, msgObject* m) { return PostLocal(h, m); }

// The process identity as the calling thread last read it (once per
// thread: no system call per post).
struct ProcessIdentity {
  bool known;
  pid_t pid;
  uid_t uid;
  gid_t gid;
};
thread_local ProcessIdentity t_identity QYX_FAST_TLS = {false, 0, 0, 0};

// The calling message thread's name as it last read it, again after any
// rename: no name lock per post.
struct NameCache {
  const chThreadLocal* named = nullptr;
  std::uint64_t renames = 0;
  std::string name;
};

void FillSender(msgSender& s) {
  ProcessIdentity& id = t_identity;
  if (!id.known) id = {true, getpid(), getuid(), getgid()};
  s.pid = id.pid;
  s.uid = id.uid;
  s.gid = id.gid;
  if (const chThreadLocal* self = t_current) {
    static thread_local NameCache cache;
    std::uint64_t renames = g_renames.load(std::memory_order_acquire);
    if (cache.named != self || cache.renames != renames) {
      cache.name = self->GetThreadNameString();
      cache.named = self;
      cache.renames = renames;
    }
    s.thread = self->GetThreadHandle();
    s.threadName = cache.name;
  } else {
    s.thread = 0;
    s.threadName.clear();
  }
}

msgSender CurrentSender() {
  msgSender s;
  FillSender(s);
  return s;
}

void ForEachRegisteredThread(const std::function<void(chThreadLocal&)>& fn) {
  std::shared_lock<RegistryLock> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads) fn(*t);
}

// ---------------------------------------------------------------- msgObject

msgObject::msgObject(unsigned int id, msgWParam w, msgLParam l, int size, const void* data)
    : message(id), wParam(w), lParam(l) {
  if (size > 0 && data != nullptr) SetExtraData(size, data);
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
  SetExtraData(other.m_nExtraSize, other.m_nExtraSize > 0 ? other.GetExtraData() : nullptr);
  m_lResult = other.m_lResult;
  m_bReplied = other.m_bReplied;
  m_sender = other.m_sender;
  m_target = other.m_target;
}

msgObject::~msgObject() {
  if (m_pSpecial) {
    if (m_pSpecial->dropHook) {
      // Still carrying its hook: the proxy was never delivered.
      msgDropHook hook = std::move(m_pSpecial->dropHook);
      m_pSpecial->dropHook = nullptr;
      hook(*this);
    }
    delete m_pSpecial;
  }
  delete[] m_pExtraHeap;
}

void* msgObject::operator new(std::size_t size) {
#if QYX_MSG_POOL
  if (size == sizeof(msgObject)) return PoolAlloc();
#endif
  return ::operator new(size);
}

void msgObject::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
#if QYX_MSG_POOL
  if (size == sizeof(msgObject)) {
    PoolFree(p);
    return;
  }
#else
  (void)size;
#endif
  ::operator delete(p);
}

bool msgObject::IsProxy() const { return m_kind == kKindProxy; }

const char* msgObject::GetExtraData() const {
  if (m_nExtraSize <= 0) return "";
  return m_pExtraHeap ? m_pExtraHeap : m_inlineExtra;
}

void msgObject::SetExtraData(int size, const void* data) {
  // data may point into this message's own extra data: copy before freeing.
  char* old = m_pExtraHeap;
  if (size <= 0 || data == nullptr) {
    m_pExtraHeap = nullptr;
    m_nExtraSize = 0;
  } else if (size < kInlineExtra) {
    std::memmove(m_inlineExtra, data, static_cast<std::size_t>(size));
    m_inlineExtra[size] = '\0';
    m_pExtraHeap = nullptr;
    m_nExtraSize = size;
  } else {
    char* buf = new char[static_cast<std::size_t>(size) + 1];
    std::memcpy(buf, data, static_cast<std::size_t>(size));
    buf[size] = '\0';
    m_pExtraHeap = buf;
    m_nExtraSize = size;
  }
  delete[] old;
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

chMsgQueue::chMsgQueue() : m_inboxTail(&m_stub), m_inboxHead(&m_stub) {}

chMsgQueue::~chMsgQueue() {
  Drain();
  msgObject* m = m_pHead;
  m_pHead = m_pTail = nullptr;
  while (m) {
    msgObject* next = m->m_pNext;
    m->m_pQueue = nullptr;
    msgBusAccess::FreeMsg(m);
    m = next;
  }
}

// The inbox is a queue of messages linked oldest first: a poster swaps
// itself in as the newest (one atomic exchange), then links the one before
// to itself. The owner takes a message once the next one is linked to it;
// the newest it takes by putting the stub behind it. Between a poster's
// exchange and its link the message is on its way: takers wait the moment
// it takes (a poster is never blocked there, only possibly preempted).
inline void chMsgQueue::PushInbox(msgObject* m) {
  m->m_pNext = nullptr;
  msgObject* prev = m_inboxTail.exchange(m, std::memory_order_seq_cst);
  __atomic_store_n(&prev->m_pNext, m, __ATOMIC_RELEASE);
}

inline msgObject* chMsgQueue::TakeInbox() {
  for (unsigned waits = 0;; ++waits) {
    msgObject* head = m_inboxHead;
    msgObject* next = __atomic_load_n(&head->m_pNext, __ATOMIC_ACQUIRE);
    if (head == &m_stub) {
      if (next) {
        m_inboxHead = head = next;
        next = __atomic_load_n(&head->m_pNext, __ATOMIC_ACQUIRE);
      }
    }
    if (head != &m_stub) {
      if (next) {
        m_inboxHead = next;
        return head;
      }
      if (m_inboxTail.load(std::memory_order_seq_cst) == head) {
        PushInbox(&m_stub);
        next = __atomic_load_n(&head->m_pNext, __ATOMIC_ACQUIRE);
        if (next) {
          m_inboxHead = next;
          return head;
        }
      }
    } else if (m_inboxTail.load(std::memory_order_seq_cst) == head) {
      return nullptr;  // empty
    }
    // A poster between its exchange and its link: a few instructions,
    // unless it was preempted right there.
    if (waits < 64)
      CpuRelax();
    else
      sched_yield();
  }
}

void chMsgQueue::Drain() {
  while (msgObject* m = TakeInbox()) {
    m->m_pNext = nullptr;
    m->m_pPrev = m_pTail;
    if (m_pTail)
      m_pTail->m_pNext = m;
    else
      m_pHead = m;
    m_pTail = m;
    ++m_count;
  }
}

void chMsgQueue::LockInternal() {
  if (IsLockedByCaller()) {
    ++m_depth;
    Drain();
    return;
  }
  m_mutex.lock();
  m_owner = std::this_thread::get_id();
  m_depth = 1;
  ++t_queueLocks;
  Drain();
}

void chMsgQueue::Lock() { LockInternal(); }

void chMsgQueue::Unlock() {
  if (m_owner.load() != std::this_thread::get_id() || m_depth <= 0) {
    qyxErrorMessage(0, __FILE__, __LINE__, "message queue unlocked by a thread that does not hold it");
    return;
  }
  if (--m_depth == 0) {
    m_owner = std::thread::id();
    --t_queueLocks;
    // A message put straight into the list (a post from inside the walk)
    // wakes a sleeping owner.
    bool wake = m_pHead != nullptr && m_nWaiting.load(std::memory_order_seq_cst) != 0 &&
                m_nWaiting.exchange(0, std::memory_order_seq_cst) != 0;
    m_mutex.unlock();
    if (wake) FutexWake(&m_nWaiting, 1);
  }
}

bool chMsgQueue::IsLockedByCaller() const {
  return t_queueLocks != 0 && m_owner.load() == std::this_thread::get_id();
}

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
  if (msg->m_pPrev)
    msg->m_pPrev->m_pNext = msg->m_pNext;
  else
    m_pHead = msg->m_pNext;
  if (msg->m_pNext)
    msg->m_pNext->m_pPrev = msg->m_pPrev;
  else
    m_pTail = msg->m_pPrev;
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
  m->m_pQueue = &q;
  m->m_pPrev = nullptr;
  if (q.IsLockedByCaller()) {  // inside a walk on this thread: straight in, in order
    q.Drain();
    m->m_pNext = nullptr;
    m->m_pPrev = q.m_pTail;
    if (q.m_pTail)
      q.m_pTail->m_pNext = m;
    else
      q.m_pHead = m;
    q.m_pTail = m;
    ++q.m_count;
    return;
  }
  // Lock-free push; m belongs to the owner from here on.
  q.PushInbox(m);
  // The owner marks itself sleeping, then looks at the inbox once more
  // before it waits on the mark: either it sees this message, or we see the
  // mark, clear it and wake it (a wait on a cleared mark returns at once, so
  // the wake-up cannot fall between its look and its wait). Only the first
  // poster that finds the mark wakes it; the ones after it find it gone.
  if (q.m_nWaiting.load(std::memory_order_seq_cst) != 0 &&
      q.m_nWaiting.exchange(0, std::memory_order_seq_cst) != 0)
    FutexWake(&q.m_nWaiting, 1);
}

void msgBusAccess::Wake(chThreadBase& t) {
  chMsgQueue& q = t.m_queue;
  bool own = q.IsLockedByCaller();
  if (!own) q.m_mutex.lock();
  ++q.m_nWakeups;
  if (!own) q.m_mutex.unlock();
  if (q.m_nWaiting.exchange(0, std::memory_order_seq_cst) != 0) FutexWake(&q.m_nWaiting, 1);
}

msgObject* msgBusAccess::Pop(chThreadLocal& t, bool wait, std::uint64_t waitUntilTick) {
  chMsgQueue& q = t.m_queue;
  if (q.IsLockedByCaller()) {
    // Called from inside a walk: take without waiting.
    q.Drain();
    msgObject* m = q.m_pHead;
    return m ? q.DetachMessage(m) : nullptr;
  }
  std::unique_lock<std::mutex> lock(q.m_mutex);
  // The inbox holds only messages newer than the list's: while the list has
  // one, the oldest is at its head; otherwise the inbox's oldest is taken
  // alone (the rest stays there, untouched until its turn).
  msgObject* m = q.m_pHead ? nullptr : q.TakeInbox();
  if (!m && !q.m_pHead && wait && !t.m_bQuit && q.m_nWakeups == 0) {
    SpinBackoff& b = t_backoff;
    if (b.skip > 0) {
      --b.skip;
    } else if (!SpinPays()) {
      if (t_spinView.cpus == 1 && t_answeredSend) {
        // One core, and the last message was a send: its sender is ready to
        // run (to take the answer and, usually, send again). Hand it the
        // core once before sleeping: its next send then finds us awake and
        // need not wake us, and we find it when we are back.
        t_answeredSend = false;
        lock.unlock();
        sched_yield();
        lock.lock();
        if (!q.m_pHead) m = q.TakeInbox();
      }
      // Otherwise (no core free) block at once, keeping the lock.
    } else {
      const msgObject* seen = q.m_inboxTail.load(std::memory_order_relaxed);  // the inbox is empty
      lock.unlock();
      const bool got = SpinFor(
          [&] {
            return q.m_inboxTail.load(std::memory_order_relaxed) != seen ||
                   t.m_bQuit.load(std::memory_order_relaxed);
          },
          [](std::int64_t) { return true; });
      if (got) {
        b.misses = 0;
      } else {
        b.misses = std::min(b.misses + 1, 7u);
        b.skip = (1u << b.misses) >> 1;  // 1, 2, 4 ... 64 after repeated misses
      }
      lock.lock();
      if (!q.m_pHead) m = q.TakeInbox();
    }
  }
  // A Wake since the last Pop (a timer set from another thread) ends the
  // wait at once: the caller recomputes its deadline.
  if (!m && !q.m_pHead && wait && !t.m_bQuit && q.m_nWakeups == 0) {
    const bool timed = waitUntilTick != 0;
    std::chrono::steady_clock::time_point deadline;
    if (timed) {
      std::uint64_t now = QYX_BaseHelper::qyxGetTickCount();
      deadline = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(waitUntilTick > now ? waitUntilTick - now : 0);
    }
    for (;;) {
      // Armed again before every look: a poster that found the mark of an
      // earlier sleep may clear it late, after its wake-up already went to
      // that earlier sleep.
      q.m_nWaiting.store(1, std::memory_order_seq_cst);
      if (!q.m_pHead) m = q.TakeInbox();  // a walk may have moved messages into the list meanwhile
      if (m || q.m_pHead || t.m_bQuit || q.m_nWakeups != 0) break;
      std::int64_t left = -1;
      if (timed) {
        left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
      }
      // Walkers and Wake take the lock while we sleep; a post from a walk
      // (straight into the list) and Wake clear the mark and wake us too.
      lock.unlock();
      FutexWait(&q.m_nWaiting, 1, left);
      lock.lock();
    }
    q.m_nWaiting.store(0, std::memory_order_relaxed);
  }
  q.m_nWakeups = 0;
  if (!m) {
    m = q.m_pHead;
    if (!m) return nullptr;
    q.m_pHead = m->m_pNext;
    if (q.m_pHead)
      q.m_pHead->m_pPrev = nullptr;
    else
      q.m_pTail = nullptr;
    --q.m_count;
  }
  // The next message is read while this one is dispatched.
  if (q.m_pHead)
    Prefetch(q.m_pHead, false);
  else if (q.m_inboxHead != &q.m_stub)
    Prefetch(q.m_inboxHead, false);
  m->m_pNext = m->m_pPrev = nullptr;
  m->m_pQueue = nullptr;
  t_answeredSend = m->m_pWaiter != nullptr;
  if (m->m_pWaiter) m->m_pWaiter->taken.store(true, std::memory_order_release);
  return m;
}

void msgBusAccess::Complete(msgObject* m, bool ok, msgResult result) {
  if (m->m_pWaiter) {
    msgWaiter* w = m->m_pWaiter;
    m->m_pWaiter = nullptr;
    w->ok = ok;
    w->result = result;
    // Either the sender sees the answer before it would sleep, or we see it
    // asleep (both sides look after their own store): only a sleeping
    // sender is woken; its wait on the answer word returns at once once the
    // word is set, so the wake-up cannot fall between its look and its wait.
    w->spunDone.store(1, std::memory_order_seq_cst);
    if (w->sleeping.load(std::memory_order_seq_cst) != 0) FutexWake(&w->spunDone, INT_MAX);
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
    case kKindProxy: {
      msgSpecial& s = Special(m);
      if (s.receiver && chMsgProcesser::IsAlive(s.receiver, s.receiverSerial)) {
        s.dropHook = nullptr;  // delivered: the receiver owns what it carries
        if (s.member)
          take((s.receiver->*s.member)(m));
        else
          take(s.receiver->TryThreadMessage(m));
      } else {
        // Dropped: the drop hook runs when the message is freed.
        qyxTrace(3, "[MSG] proxy message 0x%x dropped: its receiver is gone", m.message);
      }
      break;
    }
    case kKindObjectTimer: {
      std::function<void(msgObject&)> cb;
      if (TakeExpiry(t, true, Special(m).timerId, Special(m).timerGeneration, &cb) && cb) cb(m);
      break;
    }
    case kKindThreadTimer:
      if (!TakeExpiry(t, false, Special(m).timerId, Special(m).timerGeneration, nullptr)) break;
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
    g_renames.fetch_add(1, std::memory_order_release);
  }
  // A registered thread moves its socket to the new name.
  auto* local = dynamic_cast<chThreadLocal*>(this);
  if (local && IsRegistered(local)) RemoteExport(*local);
}

int chThreadBase::PostThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return PostToObject(*this, MakeMessage(id, w, l, 0, nullptr)) ? 1 : 0;
}

int chThreadBase::PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size, const void* data) {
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

int chThreadLocal::SendProxyMessage(unsigned int id, msgWParam w, msgLParam l, chMsgProcesser* receiver,
                                    msgProcessMember member) {
  return SendProxyMessage(id, w, l, receiver, member, msgDropHook());
}

int chThreadLocal::SendProxyMessage(unsigned int id, msgWParam w, msgLParam l, chMsgProcesser* receiver,
                                    msgProcessMember member, msgDropHook onDrop) {
  msgObject* m = MakeMessage(id, w, l, 0, nullptr);
  msgBusAccess::SetKind(*m, kKindProxy);
  msgBusAccess::SetDropHook(*m, std::move(onDrop));
  if (!receiver) {
    qyxWarningMessage(0, __FILE__, __LINE__, "proxy message without a receiver refused");
    delete m;  // runs the drop hook
    return 0;
  }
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
      // The clock is read only by a thread that has timers.
      std::uint64_t until = 0;  // 0: wait until woken
      if (msgBusAccess::Timers(*thread).count.load(std::memory_order_acquire) != 0) {
        FireDueTimers(*thread, QYX_BaseHelper::qyxGetTickCount());
        std::uint64_t next = 0;
        if (!qyx::IsManualClock() && NextTimerDeadline(*thread, &next)) until = next > 0 ? next : 1;
      }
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
  std::shared_lock<RegistryLock> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads)
    if (t->GetTaskId() == id) return t;
  return nullptr;
}

chThreadLocal* chProcessLocal::GetLocalThreadByName(const char* name) {
  if (!name || !*name) return nullptr;
  std::shared_lock<RegistryLock> lock(Reg().mutex);
  for (chThreadLocal* t : Reg().threads)
    if (t->GetThreadNameString() == name) return t;
  return nullptr;
}

chThreadLocal* chProcessLocal::GetLocalThreadByHandle(msgThread handle) {
  std::shared_lock<RegistryLock> lock(Reg().mutex);
  auto it = Reg().byHandle.find(handle);
  return it == Reg().byHandle.end() ? nullptr : it->second;
}

// ---------------------------------------------------------- chThreadRemote

chThreadRemote::chThreadRemote(const char* name) : m_handle(msgGetThreadByName(name)) {}

int chThreadRemote::PostThreadMsg(unsigned int id, msgWParam w, msgLParam l) {
  return msgPostMsgToThread(m_handle, id, w, l);
}
int chThreadRemote::PostThreadMsgEx(unsigned int id, msgWParam w, msgLParam l, int size, const void* data) {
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
  // Only a handle with the mark can be another process's thread.
  if ((thread & kRemoteHandleBit) != 0 && IsRemoteHandle(thread))
    return RemotePost(thread, id, w, l, size, data);
  return PostLocal(thread, MakeMessage(id, w, l, size, data)) ? 1 : 0;
}

msgResult msgSendMsgToThread(msgThread thread, unsigned int id, msgWParam w, msgLParam l) {
  return msgSendMsgToThreadEx(thread, id, w, l, 0, nullptr);
}

msgResult msgSendMsgToThreadEx(msgThread thread, unsigned int id, msgWParam w, msgLParam l, int size,
                               const void* data) {
  msgResult r = kMsgSendFailed;
  if (!msgSendMsgToThreadTimeout(thread, id, w, l, size, data, -1, &r)) return kMsgSendFailed;
  return r;
}

bool msgSendMsgToThreadTimeout(msgThread thread, unsigned int id, msgWParam w, msgLParam l, int size,
                               const void* data, int timeoutMs, msgResult* reply) {
  if (thread == 0 || !ValidExtra(size, data)) return false;
  if (timeoutMs < 0) timeoutMs = qyx::GetMsgSendTimeout();
  msgResult dummy = 0;
  if (!reply) reply = &dummy;
  if ((thread & kRemoteHandleBit) != 0 && IsRemoteHandle(thread))
    return RemoteSend(thread, id, w, l, size, data, timeoutMs, reply);

  chThreadLocal* self = QYX_MsgQueueHelper::t_current;
  if (self && self->GetThreadHandle() == thread) {
    msgObject m(id, w, l, size, data);
    msgBusAccess::Sender(m) = CurrentSender();
    msgBusAccess::SetTarget(m, thread);
    *reply = msgBusAccess::DispatchOne(*self, m);
    return true;
  }
  msgObject* m = MakeMessage(id, w, l, size, data);
  // A thread keeps the waiter of its last send when the message let go of
  // it: the next send needs no new mutex and condition.
  struct SpareWaiter {
    msgWaiter* waiter = nullptr;
    ~SpareWaiter() { delete waiter; }
  };
  static thread_local SpareWaiter t_spare QYX_FAST_TLS;
  msgWaiter* waiter = t_spare.waiter;
  t_spare.waiter = nullptr;
  if (waiter == nullptr) waiter = new msgWaiter;
  msgBusAccess::SetWaiter(*m, waiter);
  if (!PostLocal(thread, m)) {  // freed: the waiter got its failure and one release
    waiter->Release();
    return false;
  }
  bool ok = false;
  // Spin while the receiver works on the message; one that has not taken
  // it shortly after the post is asleep or busy: block.
  if (!SpinFor([&] { return waiter->spunDone.load(std::memory_order_acquire) != 0; },
               [&](std::int64_t spent) {
                 return spent < kTakeNs || waiter->taken.load(std::memory_order_acquire);
               }) &&
      t_spinView.cpus == 1) {
    // One core: the receiver, just woken, can only run when we stop. Hand
    // it the core once; it usually answers before we are back, and neither
    // side then sleeps or wakes the other.
    sched_yield();
  }
  if (!waiter->spunDone.load(std::memory_order_acquire)) {
    waiter->sleeping.store(1, std::memory_order_seq_cst);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (waiter->spunDone.load(std::memory_order_seq_cst) == 0) {
      const std::int64_t left =
          std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) break;
      FutexWait(&waiter->spunDone, 0, left);
    }
    waiter->sleeping.store(0, std::memory_order_relaxed);
  }
  // ok and result were written before spunDone was set.
  ok = waiter->spunDone.load(std::memory_order_acquire) != 0 && waiter->ok;
  if (ok) *reply = waiter->result;
  if (!ok)
    qyxTrace(2, "[MSG] send of 0x%x to thread %llu failed or timed out", id,
             static_cast<unsigned long long>(thread));
  if (waiter->refs.load(std::memory_order_acquire) == 1 && t_spare.waiter == nullptr) {
    // Ours alone (the message released it): kept for the next send.
    waiter->Rearm();
    t_spare.waiter = waiter;
  } else {
    waiter->Release();
  }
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
