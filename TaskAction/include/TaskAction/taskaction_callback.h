#pragma once
// Receiver of asynchronous task-action results.
//
// A receiver is constructed on the thread that must get the results (or is
// given that thread with SetCallBackThread). When a worker has run an action
// naming this receiver, the action travels back as the proxy message 0x8000
// to that thread, where TryThreadMessage calls OnTaskActionCallback. The
// receiver therefore never needs a lock for its results. Keep your own
// reference (AddRef) on an action you use after the call.
#include <atomic>
#include <cstdint>

#include "TaskAction/taskaction.h"
#include "qyx/msgqueue.h"
#include "shared/msgids.h"

namespace NS_TA {

// The task-action message: requester to worker (posted, lParam the action)
// and worker to receiver (proxy message on the receiver's calling thread).
constexpr unsigned int TA_MSG_TASK_ACTION = msgids::kTaskAction;

class CTaskActionCallbackBase : public QYX_MsgQueueHelper::chMsgProcesser, public chObject {
 public:
  // Makes sure the worker threads exist and takes the constructing thread's
  // message thread as the calling thread (null when it has none: such a
  // receiver gets no callbacks until SetCallBackThread names one).
  CTaskActionCallbackBase();
  ~CTaskActionCallbackBase() override;

  // Turns message 0x8000 into OnTaskActionCallback; 0 for other messages.
  int TryThreadMessage(QYX_MsgQueueHelper::msgObject& msg) override;
  virtual void OnTaskActionCallback(CTaskAction* action) = 0;

  // Replaces the calling thread (a QYX_MsgQueueHelper::chThreadLocal*). A
  // null thread is a programming error and stops the process.
  void SetCallBackThread(void* thread);
  QYX_MsgQueueHelper::chThreadLocal* GetCallingThread() const { return m_pCallingThread.load(); }

  // Runs on the worker: hands the finished action to the calling thread,
  // holding one reference until the callback has returned, or until the bus
  // drops the message undelivered (this receiver destroyed before it
  // arrived, the calling thread ended): then the reference is released
  // without a callback. Without a calling thread nothing happens.
  void SendMessageToCallingThread(CTaskAction* action);

  // Runs on the worker once the action has run: hands it to its receiver
  // when that receiver still lives (the same one the action was given);
  // false, with nothing sent, when it was destroyed meanwhile. A receiver's
  // destructor waits for a hand-over in progress, so it never races one.
  static bool DeliverToLiveCallback(CTaskAction* action);

  std::uint64_t GetSerial() const { return m_nSerial; }

 private:
  std::atomic<QYX_MsgQueueHelper::chThreadLocal*> m_pCallingThread;
  std::uint64_t m_nSerial = 0;
};

}  // namespace NS_TA
