// The way back of a finished action: the proxy message 0x8000 to its
// receiver's thread, when the receiver or that thread is gone before it
// arrives, and next to queued requests on a worker.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_thread.h"
#include "probe.h"
#include "taskaction_worker.h"

using NS_TA::CTaskActionThreadManager;
using probe::Gate;
using probe::ProbeAction;
using probe::Receiver;
using QYX_MsgQueueHelper::chThreadLocal;

namespace {

// Counts its callbacks outside itself, so a call after its destruction
// would still be seen (and flagged by the address sanitizer).
class CountingReceiver : public NS_TA::CTaskActionCallbackBase {
 public:
  explicit CountingReceiver(std::atomic<int>* calls) : calls_(calls) {}
  void OnTaskActionCallback(NS_TA::CTaskAction*) override { ++*calls_; }

 private:
  std::atomic<int>* calls_;
};

class TaskActionDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    probe::AppThread();
    manager_ = CTaskActionThreadManager::GetInstance();
    ASSERT_TRUE(AllIdle());
  }
  bool AllIdle() {
    return probe::WaitUntil([this] {
      for (auto* t : manager_->GetThreadList())
        if (!t->IsIdle()) return false;
      return true;
    });
  }
  CTaskActionThreadManager* manager_ = nullptr;
};

ProbeAction* MakeAsync(int type, NS_TA::CTaskActionCallbackBase* r, Gate* hold, std::atomic<int>* destroyed) {
  ProbeAction* a = NS_TA::CreateObject<ProbeAction>(type, hold, destroyed);
  a->SetSync(false);
  a->SetCallback(r);
  return a;
}

TEST_F(TaskActionDelivery, ReceiverDestroyedBeforeItsResultArrivesReleasesTheActionOnce) {
  std::atomic<int> destroyed{0};
  std::atomic<int> calls{0};
  auto* receiver = new CountingReceiver(&calls);  // its calling thread: the test's thread
  ProbeAction* action = MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  action->Release();  // the creator's reference
  // The result waits in the test thread's queue (not pumped yet), holding
  // the delivery's reference only.
  ASSERT_TRUE(probe::WaitUntil([&] { return probe::AppThread()->getMsgQueue().GetMessageCount() == 1; }));
  ASSERT_TRUE(AllIdle());
  EXPECT_EQ(1, action->GetReferCount());
  EXPECT_EQ(0, destroyed.load());

  delete receiver;
  ASSERT_TRUE(probe::PumpUntil([&] { return destroyed.load() == 1; }));
  probe::Pump();
  EXPECT_EQ(1, destroyed.load());
  EXPECT_EQ(0, calls.load());
}

TEST_F(TaskActionDelivery, CallingThreadEndedWithTheResultQueuedReleasesTheActionOnce) {
  std::atomic<int> destroyed{0};
  std::atomic<int> calls{0};
  CountingReceiver receiver(&calls);
  // A calling thread that never pumps and is removed with the result queued.
  chThreadLocal caller("DeliveryCaller");
  Gate adopted, remove;
  std::thread os([&] {
    ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->CreateLocalThread(caller));
    adopted.Open();
    remove.Wait();
    uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(caller);
  });
  ASSERT_TRUE(adopted.Wait());
  receiver.SetCallBackThread(&caller);
  ProbeAction* action = MakeAsync(NS_TA::TA_REQUEST_NETWORK_FILE, &receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  action->Release();
  ASSERT_TRUE(probe::WaitUntil([&] { return caller.getMsgQueue().GetMessageCount() == 1; }));
  ASSERT_TRUE(AllIdle());
  EXPECT_EQ(0, destroyed.load());

  remove.Open();
  os.join();
  EXPECT_EQ(1, destroyed.load());
  EXPECT_EQ(0, calls.load());
}

// A finished contact search on its way to a receiver that lives on the
// contact-search worker is no waiting search: the search queued before it
// still runs and is delivered, and the result reaches its receiver there.
TEST_F(TaskActionDelivery, AQueuedResultOnTheSearchWorkerIsNotTakenForASearch) {
  std::atomic<int> destroyed{0};
  chThreadLocal* searchWorker = manager_->GetThreadList()[1];
  ASSERT_STREQ("ThreadLocalContactSearch", searchWorker->GetThreadName());
  Receiver app(&destroyed);  // on the test's thread
  std::atomic<int> finishedGone{0};
  Receiver onWorker(&finishedGone);
  onWorker.SetCallBackThread(searchWorker);

  Gate hold;
  ProbeAction* busy = MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &app, &hold, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(busy));
  ASSERT_TRUE(probe::WaitUntil([&] { return busy->started.load(); }));
  ProbeAction* waiting = MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &app, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(waiting));
  waiting->Release();
  // Behind the waiting search: a finished search for the worker's receiver.
  ProbeAction* finished =
      MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &onWorker, nullptr, &finishedGone);
  onWorker.SendMessageToCallingThread(finished);
  finished->Release();
  ASSERT_EQ(2u, searchWorker->getMsgQueue().GetMessageCount());
  busy->Release();
  hold.Open();

  ASSERT_TRUE(probe::PumpUntil([&] { return app.Count() == 2 && onWorker.Count() == 1; }));
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 2 && finishedGone.load() == 1; }));
  std::vector<probe::Delivery> got = app.Deliveries();
  EXPECT_EQ(busy, got[0].action);
  EXPECT_EQ(waiting, got[1].action);
  probe::Delivery result = onWorker.Deliveries()[0];
  EXPECT_EQ(finished, result.action);
  EXPECT_EQ(searchWorker, result.thread);
  EXPECT_EQ(0, result.destroyedAt);
}

// The receiver goes away while its action still runs on a worker: the worker
// hands nothing to the destroyed receiver (nor to a new one that may reuse
// its address) and the action is deleted exactly once.
TEST_F(TaskActionDelivery, ReceiverDestroyedWhileItsActionRunsGetsNothing) {
  std::atomic<int> destroyed{0};
  std::atomic<int> calls{0};
  auto* receiver = new CountingReceiver(&calls);
  Gate hold;
  ProbeAction* action = MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, receiver, &hold, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  action->Release();  // the creator's reference
  ASSERT_TRUE(probe::WaitUntil([&] { return action->started.load(); }));
  delete receiver;
  std::atomic<int> laterCalls{0};
  CountingReceiver later(&laterCalls);  // may take the freed address
  hold.Open();
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 1; }));
  ASSERT_TRUE(AllIdle());
  probe::Pump();
  EXPECT_EQ(0, calls.load());
  EXPECT_EQ(0, laterCalls.load());
  EXPECT_EQ(0u, probe::AppThread()->getMsgQueue().GetMessageCount());
}

}  // namespace
