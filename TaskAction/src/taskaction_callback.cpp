#include "TaskAction/taskaction_callback.h"

#include <cstdlib>

#include "TaskAction/taskaction_thread.h"
#include "qyx/trace.h"

using QYX_MsgQueueHelper::chThreadLocal;
using QYX_MsgQueueHelper::msgLParam;
using QYX_MsgQueueHelper::msgObject;

namespace NS_TA {

CTaskActionCallbackBase::CTaskActionCallbackBase() : m_pCallingThread(nullptr) {
  CTaskActionThreadManager::GetInstance();
  m_pCallingThread.store(uCSystemShareHelpergetGlobalObject()->GetLocalThreadByTaskID(qyxGetCurrentTaskId()));
}

CTaskActionCallbackBase::~CTaskActionCallbackBase() { m_pCallingThread.store(nullptr); }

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
      TA_MSG_TASK_ACTION, 0, reinterpret_cast<msgLParam>(action), this, nullptr,
      [](msgObject& msg) {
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
