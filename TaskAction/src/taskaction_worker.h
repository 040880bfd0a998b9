#pragma once
// One worker thread of the task-action library: a message thread that runs
// the asynchronous actions posted to it (message 0x8000) and hands each to
// its receiver. The manager (TaskAction/taskaction_thread.h) creates and
// chooses the workers.
#include <atomic>
#include <mutex>
#include <string>

#include "TaskAction/taskaction.h"
#include "TaskAction/taskaction_thread.h"
#include "qyx/msgqueue.h"

namespace NS_TA {

class CTaskActionThread : public QYX_MsgQueueHelper::chThreadLocal {
 public:
  CTaskActionThread();
  ~CTaskActionThread() override;

  // Way 1: the decimal tick count followed by "_gethostbyname"; else "".
  static std::string GenerateThreadName(int way);

  // Queues an asynchronous action on this worker, holding one reference
  // while it waits and runs. False for a null or synchronous action or
  // when the post fails.
  bool PostAction(CTaskAction* action);

  // On the worker: runs the action of message 0x8000, hands it to its
  // receiver, drops the posting reference. Returns Exec's result.
  int TryThreadMessage(QYX_MsgQueueHelper::msgObject& msg) override;

  // The bus's message filter: a local contact search about to run is
  // replaced by the newest one waiting in the queue; the older ones are
  // released without a callback.
  QYX_MsgQueueHelper::msgObject* FilterThreadMessage(QYX_MsgQueueHelper::msgObject* msg) override;
  QYX_MsgQueueHelper::msgObject* FilterContactSearchMsg(QYX_MsgQueueHelper::msgObject* msg);

  bool IsIdle() const { return m_bIdle.load(); }

 private:
  std::atomic<bool> m_bIdle{true};
  // Held during the walk over the queue and each removal.
  std::mutex m_filterLock;
};

}  // namespace NS_TA
