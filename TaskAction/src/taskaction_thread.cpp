/*
 * Runs asynchronous actions on a list of worker threads and synchronous ones on the caller.
 * ExecAction picks a worker by request type, PostAction takes a reference and queues the action,
 * and TryThreadMessage on the worker executes it, offers it to its receiver and drops that
 * reference. Positions in the list carry meaning: the special workers come first and the general
 * ones follow, so CreateSpecialThread has to run before InitThreadList. Waiting local contact
 * searches are folded to the newest before one runs.
 */
#include "TaskAction/taskaction_thread.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "TaskAction/taskaction_callback.h"
#include "qyx/clock.h"
#include "qyx/trace.h"
#include "taskaction_worker.h"

using QYX_MsgQueueHelper::chMsgQueue;
using QYX_MsgQueueHelper::msgLParam;
using QYX_MsgQueueHelper::msgObject;

namespace NS_TA {

namespace {

unsigned long Address(const void* p) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

// The action a posted task-action message carries, null for any other
// message. A proxy 0x8000 (a finished action on its way to a receiver living
// on this worker) is no request: it is never taken for one.
CTaskAction* ActionOf(const msgObject* msg) {
  if (msg == nullptr || msg->IsProxy() || msg->message != TA_MSG_TASK_ACTION || msg->lParam == 0)
    return nullptr;
  return reinterpret_cast<CTaskAction*>(msg->lParam);
}

bool IsContactSearch(const msgObject* msg) {
  CTaskAction* action = ActionOf(msg);
  return action != nullptr && action->GetRequestType() == TA_REQUEST_LOCAL_CONTACT_SEARCH;
}

constexpr int kDefaultGeneralWorkers = 5;
constexpr int kMaxGeneralWorkers = 20;
// Slots 0 and 1 of the list belong to the two special workers.
constexpr std::size_t kFirstGeneralWorker = 2;

}  // namespace

// ---------------------------------------------------------------------------
// CTaskActionThread

CTaskActionThread::CTaskActionThread() : chThreadLocal(GenerateThreadName(1).c_str(), nullptr) {}

CTaskActionThread::~CTaskActionThread() = default;

std::string CTaskActionThread::GenerateThreadName(int way) {
  if (way != 1) return std::string();
  // A starting name only: the manager sets the lasting one before it launches the worker.
  return std::to_string(QYX_BaseHelper::qyxGetTickCount()) + "_gethostbyname";
}

bool CTaskActionThread::PostAction(CTaskAction* action) {
  if (action == nullptr || action->IsSync()) return false;
  // Cleared before the post, so a pick made while the message still waits already sees this worker
  // as busy.
  m_bIdle.store(false);
  // Taken before the post, because the worker may run and release the action before PostThreadMsg
  // returns. A failed post gives it back below.
  action->AddRef();
  if (PostThreadMsg(TA_MSG_TASK_ACTION, 0, reinterpret_cast<msgLParam>(action)) == 1) return true;
  qyxTrace(1, "--TaskAction: post to %s failed", GetThreadName());
  action->Release();
  return false;
}

int CTaskActionThread::TryThreadMessage(msgObject& msg) {
  if (msg.message != TA_MSG_TASK_ACTION) return 0;
  qyxTrace(3, "--TaskAction: TryThreadMessage taskaction is 0x%lx", static_cast<unsigned long>(msg.lParam));
  CTaskAction* action = ActionOf(&msg);
  if (action == nullptr) return 0;
  qyxTrace(3, "--TaskAction: Exec.");
  const bool result = action->Exec();
  if (action->GetCallback() != nullptr) {
    qyxTrace(3, "--TaskAction: Send message to call back base.");
    CTaskActionCallbackBase::DeliverToLiveCallback(action);
  }
  // Drops PostAction's reference, after the delivery has had the chance to take its own. If the
  // creator has let go too, a queued delivery may now be the last holder.
  action->Release();
  m_bIdle.store(true);
  return result ? 1 : 0;
}

msgObject* CTaskActionThread::FilterThreadMessage(msgObject* msg) { return FilterContactSearchMsg(msg); }

msgObject* CTaskActionThread::FilterContactSearchMsg(msgObject* msg) {
  // Super searches share this worker but have another request type, so they pass unchanged.
  if (!IsContactSearch(msg)) return msg;

  std::lock_guard<std::mutex> guard(m_filterLock);
  chMsgQueue& queue = getMsgQueue();
  // Posters wait on the queue lock only for the length of this walk.
  queue.Lock();
  std::vector<msgObject*> searches;
  // The walk only collects, since each message is the cursor for reading the next one and must not
  // be freed yet.
  for (msgObject* m = queue.read_message(nullptr); m != nullptr; m = queue.read_message(m)) {
    if (IsContactSearch(m)) searches.push_back(m);
  }
  if (searches.empty()) {
    queue.Unlock();
    return msg;
  }
  // The message in hand is already out of the queue and the oldest search:
  // it is dropped like the older waiting ones, and the newest takes its place.
  auto drop = [](msgObject* m, CTaskAction* action) {
    qyxTrace(2, "--TaskAction, begin to remove message %lx and taskaction is %lx", Address(m),
             Address(action));
  };
  drop(msg, ActionOf(msg));
  CTaskAction* inHand = ActionOf(msg);
  // Stops before the last entry, the newest. With A in hand and B, C, D waiting, B and C are freed
  // here, D is returned and A loses its reference at the end.
  for (std::size_t i = 0; i + 1 < searches.size(); ++i) {
    CTaskAction* action = ActionOf(searches[i]);
    drop(searches[i], action);
    queue.FreeMessage(searches[i]);
    action->Release();  // the reference the message held
  }
  // Detached rather than freed: the message and the reference it carries go on to
  // TryThreadMessage, which releases it after the run.
  msgObject* newest = queue.DetachMessage(searches.back());
  queue.Unlock();
  // The bus frees the message in hand once we hand back another one.
  inHand->Release();
  return newest;
}

// ---------------------------------------------------------------------------
// CTaskActionThreadManager

std::atomic<CTaskActionThreadManager*> CTaskActionThreadManager::m_pTaskActionThreadManager{nullptr};

CTaskActionThreadManager::CTaskActionThreadManager() : m_random(std::random_device{}()) {}

CTaskActionThreadManager::~CTaskActionThreadManager() { ClearThreadList(); }

CTaskActionThreadManager* CTaskActionThreadManager::GetInstance() {
  return qyx::Singleton<CTaskActionThreadManager>::Get();
}

void CTaskActionThreadManager::MyInit() {
  CreateSpecialThread();
  InitThreadList(-1);
}

void CTaskActionThreadManager::RemoveInstance() { qyx::Singleton<CTaskActionThreadManager>::Release(); }

bool CTaskActionThreadManager::CreateSpecialThread() {
  static const char* const kNames[] = {"ThreadPostLDAP", "ThreadLocalContactSearch"};
  for (const char* name : kNames) {
    CTaskActionThread* thread = new CTaskActionThread;
    thread->SetThreadName(name);
    m_threads.push_back(thread);
    uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(thread);
  }
  return true;
}

bool CTaskActionThreadManager::InitThreadList(int count) {
  // The -1 from MyInit becomes 5 workers, and a request for 50 is cut to 20.
  if (count < 1) count = kDefaultGeneralWorkers;
  if (count > kMaxGeneralWorkers) count = kMaxGeneralWorkers;
  // One failed launch makes the result false, but the remaining workers are still created.
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    CTaskActionThread* thread = new CTaskActionThread;
    // "RandThread_" + the character '1' + i (from the tenth on: ':' ';' ...).
    std::string name = "RandThread_";
    name += static_cast<char>('1' + i);
    thread->SetThreadName(name.c_str());
    m_threads.push_back(thread);
    if (uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(thread) != 1) {
      qyxTrace(1, "--TaskAction: launch %s failed", name.c_str());
      ok = false;
    }
  }
  return ok;
}

bool CTaskActionThreadManager::ClearThreadList() {
  for (CTaskActionThread* thread : m_threads) {
    // Shutdown comes before delete because a running worker still uses its thread object.
    uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(thread);
    delete thread;
  }
  m_threads.clear();
  return true;
}

// Needs at least one general worker, which GetIdleTaskThread checks first; otherwise the upper
// bound below would wrap around. With 7 threads in the list, general is 5, the draw gives 0 to 4
// and the slot is 2 to 6.
CTaskActionThread* CTaskActionThreadManager::MyPickRandomWorker() {
  const std::size_t general = m_threads.size() - kFirstGeneralWorker;
  // Each draw changes the generator's state, which all calling threads share.
  std::lock_guard<std::mutex> guard(m_randomLock);
  std::uniform_int_distribution<std::size_t> pick(0, general - 1);
  return m_threads[kFirstGeneralWorker + pick(m_random)];
}

// Returns null for a type outside 1 to TA_REQUEST_MAX and when the list has no worker for the
// type. Special types stay on their slot even when it is busy, so their requests queue up there.
CTaskActionThread* CTaskActionThreadManager::GetIdleTaskThread(int requestType) {
  if (requestType < 1 || requestType > TA_REQUEST_MAX) return nullptr;
  if (requestType == TA_REQUEST_LDAP) return m_threads.empty() ? nullptr : m_threads[0];
  if (requestType == TA_REQUEST_LOCAL_CONTACT_SEARCH || requestType == TA_REQUEST_SUPER_SEARCH)
    return m_threads.size() < 2 ? nullptr : m_threads[1];
  if (m_threads.size() <= kFirstGeneralWorker) return nullptr;
  for (std::size_t i = kFirstGeneralWorker; i < m_threads.size(); ++i) {
    // The flag is read, not reserved: two callers may pick the same idle worker, and the second
    // action then waits in its queue.
    if (m_threads[i] != nullptr && m_threads[i]->IsIdle()) return m_threads[i];
  }
  if (m_threads.size() == kFirstGeneralWorker + 1) return m_threads[kFirstGeneralWorker];
  return MyPickRandomWorker();
}

bool CTaskActionThreadManager::ExecAction(CTaskAction* action) {
  if (action == nullptr) return false;
  if (action->IsSync()) {
    // Holds the action during Exec. One on the stack goes from 0 to 1 and back to 0 and survives,
    // because its created flag is clear.
    action->AddRef();
    // Kept in a local because Release may delete the action.
    const bool result = action->Exec();
    action->Release();
    return result;
  }
  CTaskActionThread* thread = GetIdleTaskThread(action->GetRequestType());
  // An asynchronous action with request type 0 ends here: no worker takes it, and the process
  // aborts.
  if (thread == nullptr) {
    qyxErrorMessage(0, __FILE__, __LINE__, "pTaskActionThread != __null");
    std::abort();
  }
  return thread->PostAction(action);
}

}  // namespace NS_TA
