#include "TaskAction/taskaction_callback.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "TaskAction/taskaction_thread.h"
#include "qyx/trace.h"

using QYX_MsgQueueHelper::chThreadLocal;
using QYX_MsgQueueHelper::msgLParam;
using QYX_MsgQueueHelper::msgObject;

namespace NS_TA {

namespace {

// The live receivers and their serials. Workers hand results over under this
// lock, and a receiver leaves the registry under it before it is gone.
struct LiveReceivers {
  std::mutex lock;
  std::unordered_map<const CTaskActionCallbackBase*, std::uint64_t> serials;
  std::uint64_t next = 0;
};

LiveReceivers& Live() {
  static LiveReceivers* live = new LiveReceivers;  // outlives static destructors
  return *live;
}

}  // namespace

std::uint64_t TaskActionCallbackSerial(const CTaskActionCallbackBase* callback) {
  if (callback == nullptr) return 0;
  LiveReceivers& live = Live();
  std::lock_guard<std::mutex> guard(live.lock);
  auto it = live.serials.find(callback);
  return it == live.serials.end() ? 0 : it->second;
}

CTaskActionCallbackBase::CTaskActionCallbackBase() : m_pCallingThread(nullptr) {
  CTaskActionThreadManager::GetInstance();
  m_pCallingThread.store(uCSystemShareHelpergetGlobalObject()->GetLocalThreadByTaskID(qyxGetCurrentTaskId()));
  LiveReceivers& live = Live();
  std::lock_guard<std::mutex> guard(live.lock);
  m_nSerial = ++live.next;
  live.serials[this] = m_nSerial;
}

CTaskActionCallbackBase::~CTaskActionCallbackBase() {
  {
    LiveReceivers& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    live.serials.erase(this);
  }
  m_pCallingThread.store(nullptr);
}

bool CTaskActionCallbackBase::DeliverToLiveCallback(CTaskAction* action) {
  if (action == nullptr || action->GetCallback() == nullptr) return false;
  LiveReceivers& live = Live();
  std::lock_guard<std::mutex> guard(live.lock);
  auto it = live.serials.find(action->GetCallback());
  if (it == live.serials.end() || it->second != action->GetCallbackSerial()) {
    qyxTrace(2, "--TaskAction: receiver of 0x%lx is gone, result dropped",
             reinterpret_cast<unsigned long>(action));
    return false;
  }
  // Only queues a proxy message: short enough to hold the lock for.
  action->GetCallback()->SendMessageToCallingThread(action);
  return true;
}

void CTaskActionCallbackBase::SetCallBackThread(void* thread) {
  if (thread == nullptr) {
    qyxErrorMessage(0, __FILE__, __LINE__, "m_pCallingThread != __null");
    std::abort();
  }
  m_pCallingThread.store(static_cast<chThreadLocal*>(thread));
}

void CTaskActionCallbackBase::SendMessageToCallingThread(CTaskAction* action) {
  chThreadLocal* thread = m_pCallingThread.load();
  if (thread == nullptr || action == nullptr) return;
  // The delivery's reference: released by TryThreadMessage after the
  // callback, or by the drop hook when the bus drops the message undelivered
  // (this receiver destroyed first, the calling thread ended or refusing).
  action->AddRef();
  qyxTrace(3, "--TaskAction: Send message to calling thread.");
  const int queued = thread->SendProxyMessage(
      TA_MSG_TASK_ACTION, 0, reinterpret_cast<msgLParam>(action), this, nullptr, [](msgObject& msg) {
        qyxTrace(2, "--TaskAction: result 0x%lx not delivered, released",
                 static_cast<unsigned long>(msg.lParam));
        reinterpret_cast<CTaskAction*>(msg.lParam)->Release();
      });
  if (queued != 1) qyxTrace(1, "--TaskAction: calling thread can not take the result.");
}

int CTaskActionCallbackBase::TryThreadMessage(msgObject& msg) {
  if (msg.message != TA_MSG_TASK_ACTION || msg.lParam == 0) return 0;
  CTaskAction* action = reinterpret_cast<CTaskAction*>(msg.lParam);
  qyxTrace(3, "--TaskAction: Begin to Call back!");
  OnTaskActionCallback(action);
  action->Release();
  return 1;
}

}  // namespace NS_TA
