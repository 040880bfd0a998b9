/*
 * Keeps a table of periodic timers for each message thread and turns due ones into queued
 * TM_THREAD_TIMER messages. FireDueTimers, or FireAllDue for the manual clock, marks an entry
 * pending and queues an expiry; TakeExpiry later checks it against the table, clears the mark and
 * hands out the callback. While the mark is set, further deadlines queue nothing. Thread timers
 * and object timers share the table, told apart by the bool in the key.
 */
#include "qyx/timer.h"

#include <vector>

#include "msg_internal.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"

namespace QYX_MsgQueueHelper {
namespace {

// Every SetTimerOn call takes a fresh number. An expiry queued for an earlier setting of the same
// id then no longer matches in TakeExpiry.
std::atomic<std::uint64_t> g_generation{1};

// A copy of what the message needs, because the table entry may change or vanish once the lock is
// released.
struct Due {
  bool object;
  std::intptr_t id;
  std::uint64_t generation;
};

// Queue the expiries collected under the timer lock (the lock is released
// by then: queue locks are never taken under it).
void QueueExpiries(chThreadLocal& t, const std::vector<Due>& due) {
  for (const Due& d : due) {
    msgObject* m = new msgObject(TM_THREAD_TIMER, d.id, 0);
    msgBusAccess::SetKind(*m, d.object ? kKindObjectTimer : kKindThreadTimer);
    msgBusAccess::SetTimer(*m, d.id, d.generation);
    // Reset first, so that fields other than the thread and its name hold their defaults.
    msgBusAccess::Sender(*m) = msgSender();
    msgBusAccess::Sender(*m).thread = t.GetThreadHandle();
    msgBusAccess::Sender(*m).threadName = t.GetThreadNameString();
    msgBusAccess::Enqueue(t, m);
  }
}

// Withdraw a queued expiry of (object, id).
void WithdrawExpiry(chThreadLocal& t, bool object, std::intptr_t id) {
  chMsgQueue& q = t.getMsgQueue();
  // A thread timer and an object timer may have the same id, so the kind has to match as well.
  int kind = object ? kKindObjectTimer : kKindThreadTimer;
  q.Lock();
  for (msgObject* m = q.read_message(nullptr); m;) {
    // Fetched before m may be freed, since the walk cannot continue from a freed message.
    msgObject* next = q.read_message(m);
    if (msgBusAccess::Kind(*m) == kind && m->message == TM_THREAD_TIMER && m->wParam == id) q.FreeMessage(m);
    m = next;
  }
  q.Unlock();
}

// Creates the timer or replaces the one with the same key. The period must be at least 1, which
// both callers check.
bool SetTimerOn(chThreadLocal& t, bool object, std::intptr_t id, int ms, std::function<void(msgObject&)> cb) {
  {
    msgTimerTable& table = msgBusAccess::Timers(t);
    std::lock_guard<std::mutex> lock(table.mutex);
    msgTimerEntry& e = table.entries[{object, id}];
    e.period = ms;
    e.deadline = QYX_BaseHelper::qyxGetTickCount() + static_cast<std::uint64_t>(ms);
    e.pending = false;
    e.generation = g_generation.fetch_add(1);
    e.callback = std::move(cb);
    // Mirrors the table size so that readers can skip the lock when no timer is set.
    table.count = table.entries.size();
  }
  // Runs after the table lock is released. An expiry already collected by another thread but not
  // yet queued escapes this sweep, and its old generation then makes TakeExpiry refuse it.
  WithdrawExpiry(t, object, id);
  msgBusAccess::Wake(t);  // the loop recomputes its wait
  return true;
}

// Returns whether the timer existed. The queue is searched only if it did.
bool KillTimerOn(chThreadLocal& t, bool object, std::intptr_t id) {
  bool had = false;
  {
    msgTimerTable& table = msgBusAccess::Timers(t);
    std::lock_guard<std::mutex> lock(table.mutex);
    had = table.entries.erase({object, id}) > 0;
    table.count = table.entries.size();
  }
  if (had) WithdrawExpiry(t, object, id);
  return had;
}

}  // namespace

void FireDueTimers(chThreadLocal& t, std::uint64_t now) {
  if (msgBusAccess::Timers(t).count.load(std::memory_order_acquire) == 0) return;
  std::vector<Due> due;
  {
    msgTimerTable& table = msgBusAccess::Timers(t);
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto& kv : table.entries) {
      msgTimerEntry& e = kv.second;
      if (e.deadline > now) continue;
      if (!e.pending) {
        e.pending = true;
        due.push_back({kv.first.first, kv.first.second, e.generation});
      }
      // Periods missed while busy are not made up.
      e.deadline += static_cast<std::uint64_t>(e.period);
      // With deadline 100, period 50 and now 275, the step above gives 150, which is still past,
      // so the next deadline becomes 325.
      if (e.deadline <= now) e.deadline = now + static_cast<std::uint64_t>(e.period);
    }
  }
  QueueExpiries(t, due);
}

// *deadline is written only when the result is true. The table can become empty between the count
// check and the lock, hence the separate found flag.
bool NextTimerDeadline(chThreadLocal& t, std::uint64_t* deadline) {
  msgTimerTable& table = msgBusAccess::Timers(t);
  if (table.count.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lock(table.mutex);
  bool found = false;
  for (auto& kv : table.entries) {
    if (!found || kv.second.deadline < *deadline) {
      *deadline = kv.second.deadline;
      found = true;
    }
  }
  return found;
}

// Leaves queued expiries where they are; TakeExpiry refuses them because their entries are gone.
void ClearTimers(chThreadLocal& t) {
  msgTimerTable& table = msgBusAccess::Timers(t);
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries.clear();
  table.count = 0;
}

// False means the timer was killed or set again after this expiry was queued. The callback is
// copied out so that it can run without the table lock and may itself set or kill timers.
bool TakeExpiry(chThreadLocal& t, bool object, std::intptr_t id, std::uint64_t generation,
                std::function<void(msgObject&)>* callback) {
  msgTimerTable& table = msgBusAccess::Timers(t);
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.entries.find({object, id});
  if (it == table.entries.end() || it->second.generation != generation) return false;
  it->second.pending = false;
  if (callback) *callback = it->second.callback;
  return true;
}

bool GlobalNextDeadline(std::uint64_t limit, std::uint64_t* deadline) {
  bool found = false;
  ForEachRegisteredThread([&](chThreadLocal& t) {
    std::uint64_t d = 0;
    // Testing found first keeps *deadline from being read before it has been written.
    if (NextTimerDeadline(t, &d) && d <= limit && (!found || d < *deadline)) {
      *deadline = d;
      found = true;
    }
  });
  return found;
}

void FireAllDue(std::uint64_t tick) {
  // Exactly the manual clock's steps: each periodic timer moves on by whole
  // periods; one whose expiry still waits skips the periods up to tick.
  ForEachRegisteredThread([&](chThreadLocal& t) {
    std::vector<Due> due;
    {
      msgTimerTable& table = msgBusAccess::Timers(t);
      std::lock_guard<std::mutex> lock(table.mutex);
      for (auto& kv : table.entries) {
        msgTimerEntry& e = kv.second;
        if (e.deadline > tick) continue;
        if (!e.pending) {
          e.pending = true;
          due.push_back({kv.first.first, kv.first.second, e.generation});
          e.deadline += static_cast<std::uint64_t>(e.period);
        }
        // Keeps the timer on its original grid. With deadline 100, period 50 and tick 275, the
        // step above gives 150, behind is 125, and adding 3 periods gives 300, where FireDueTimers
        // would give 325. The division relies on periods of at least 1.
        if (e.pending && e.deadline <= tick) {
          std::uint64_t behind = tick - e.deadline;
          std::uint64_t p = static_cast<std::uint64_t>(e.period);
          e.deadline += (behind / p + 1) * p;
        }
      }
    }
    QueueExpiries(t, due);
  });
}

// The table is emptied first, so that later timer passes find nothing to queue behind the sweep.
void chThreadLocal::KillAllTimers() {
  ClearTimers(*this);
  chMsgQueue& q = getMsgQueue();
  q.Lock();
  for (msgObject* m = q.read_message(nullptr); m;) {
    msgObject* next = q.read_message(m);
    int kind = msgBusAccess::Kind(*m);
    if (kind == kKindThreadTimer || kind == kKindObjectTimer) q.FreeMessage(m);
    m = next;
  }
  q.Unlock();
}

// ------------------------------------------------------------ chThreadTimer

chThreadTimer::chThreadTimer() : m_pOwner(msgGetCurrentThreadObject()), m_nOwnerHandle(0) {
  // The handle is kept beside the pointer because the thread may end before this object does.
  // Later calls look the handle up before they use the pointer.
  if (m_pOwner) m_nOwnerHandle = m_pOwner->GetThreadHandle();
}

// Takes the entry out of the table, so the callback does not stay registered after the object is
// gone.
chThreadTimer::~chThreadTimer() { KillTimer(); }

bool chThreadTimer::SetTimer(int ms, std::function<void(msgObject&)> fn) {
  if (!m_pOwner || ms < 1 || !uCSystemShareHelpergetGlobalObject()->GetLocalThreadByHandle(m_nOwnerHandle)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "object timer refused: no owning message thread or bad period");
    return false;
  }
  return SetTimerOn(*m_pOwner, true, GetTimerId(), ms, std::move(fn));
}

void chThreadTimer::KillTimer() {
  if (!m_pOwner || !uCSystemShareHelpergetGlobalObject()->GetLocalThreadByHandle(m_nOwnerHandle)) return;
  KillTimerOn(*m_pOwner, true, GetTimerId());
}

// Stays true between expiries, because an entry remains in the table until it is killed or
// cleared.
bool chThreadTimer::IsTimerRuning() const {
  if (!m_pOwner || !uCSystemShareHelpergetGlobalObject()->GetLocalThreadByHandle(m_nOwnerHandle))
    return false;
  msgTimerTable& table = msgBusAccess::Timers(*m_pOwner);
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.entries.count({true, GetTimerId()}) > 0;
}

}  // namespace QYX_MsgQueueHelper

using namespace QYX_MsgQueueHelper;

bool timerSetThreadTimer(std::intptr_t id, int ms) {
  chThreadLocal* t = msgGetCurrentThreadObject();
  if (!t || ms < 1) {
    qyxWarningMessage(0, __FILE__, __LINE__, "thread timer refused: no message thread or bad period");
    return false;
  }
  // Without a callback, TakeExpiry hands out an empty function for this timer.
  return SetTimerOn(*t, false, id, ms, nullptr);
}

// Looks only at the calling thread's table, so a timer set on another thread is not found.
bool timerKillThreadTimer(std::intptr_t id) {
  chThreadLocal* t = msgGetCurrentThreadObject();
  if (!t) return false;
  return KillTimerOn(*t, false, id);
}

bool timerIsThreadTimerSet(std::intptr_t id) {
  chThreadLocal* t = msgGetCurrentThreadObject();
  if (!t) return false;
  msgTimerTable& table = msgBusAccess::Timers(*t);
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.entries.count({false, id}) > 0;
}
