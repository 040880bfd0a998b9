// Asynchronous actions on real worker threads, delivered to receivers on the
// test's application thread.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_thread.h"
#include "probe.h"
#include "qyx/trace.h"
#include "taskaction_worker.h"

using NS_TA::CTaskActionThreadManager;
using probe::Gate;
using probe::ProbeAction;
using probe::Receiver;

namespace {

// The tests share one manager and its workers, so each waits for the idle state before it relies
// on which worker is chosen.
class TaskActionDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives the test's thread a message thread, which receivers built on it record as their
    // calling thread.
    probe::AppThread();
    manager_ = CTaskActionThreadManager::GetInstance();
    // Every worker has finished what earlier tests gave it.
    ASSERT_TRUE(probe::WaitUntil([this] {
      for (auto* t : manager_->GetThreadList())
        if (!t->IsIdle()) return false;
      return true;
    }));
  }
  CTaskActionThreadManager* manager_ = nullptr;
};

// The caller owns the creator's reference and must release it. A gate in hold keeps the action
// running until it is opened, null lets it finish at once, and destroyed counts destructions.
ProbeAction* MakeAsync(int type, Receiver* r, Gate* hold, std::atomic<int>* destroyed) {
  ProbeAction* a = NS_TA::CreateObject<ProbeAction>(type, hold, destroyed);
  a->SetSync(false);
  a->SetCallback(r);
  return a;
}

TEST_F(TaskActionDispatch, CreatorDropsRightAfterExecStillDeliveredThenDeletedOnce) {
  std::atomic<int> destroyed{0};
  Receiver receiver(&destroyed);
  ASSERT_EQ(probe::AppThread(), receiver.GetCallingThread());
  ProbeAction* action = MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, &receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  // Nothing has been pumped yet, so even a finished worker leaves the queued delivery's reference
  // behind: 1 or 2 remain.
  EXPECT_GE(action->Release(), 1);  // the creator's reference; the worker holds another
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() == 1; }));

  probe::Delivery d = receiver.Deliveries()[0];
  EXPECT_EQ(action, d.action);
  EXPECT_EQ(probe::AppThread(), d.thread);
  EXPECT_EQ(0, d.destroyedAt);  // alive during the callback
  // The delivery's own reference lasts until OnTaskActionCallback has returned.
  EXPECT_GE(d.referCount, 1);
  // The delivery's release or the worker's, whichever is last, deletes it.
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 1; }));
  // Another round of the queue would bring out a second delivery or a second release.
  probe::Pump();
  EXPECT_EQ(1, destroyed.load());
  EXPECT_EQ(1u, receiver.Count());
}

TEST_F(TaskActionDispatch, SynchronousRunsOnCallerWithoutCallback) {
  Receiver receiver;
  ProbeAction sync(NS_TA::TA_REQUEST_NONE);  // type 0 is fine when synchronous
  sync.SetCallback(&receiver);
  EXPECT_TRUE(TaskAction_ExecAction(&sync));
  EXPECT_EQ(1, sync.execs.load());
  EXPECT_EQ(probe::AppThread()->GetThreadNameString(), sync.ThreadName());
  // ExecAction's AddRef and Release cancel out, and the stack object is not deleted at zero.
  EXPECT_EQ(0, sync.GetReferCount());

  // An asynchronous action to the same receiver, posted after: when it
  // arrives, anything the synchronous run had sent would have arrived first.
  ProbeAction* marker = MakeAsync(NS_TA::TA_REQUEST_NETWORK_FILE, &receiver, nullptr, nullptr);
  ASSERT_TRUE(TaskAction_ExecAction(marker));
  marker->Release();
  // Waiting for at least one lets an unwanted extra callback reach the exact check below instead
  // of running into a timeout.
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() >= 1; }));
  probe::Pump();
  ASSERT_EQ(1u, receiver.Count());
  EXPECT_EQ(marker, receiver.Deliveries()[0].action);
}

// Posting works for an action that did not come from CreateObject: the worker and the delivery
// take and drop their references, and its scope alone destroys it.
TEST_F(TaskActionDispatch, NotCreatedActionEndsAtZeroAndSurvives) {
  std::atomic<int> destroyed{0};
  Receiver receiver;
  {
    ProbeAction member(NS_TA::TA_REQUEST_RING_FILE, nullptr, &destroyed);
    member.SetSync(false);
    member.SetCallback(&receiver);
    ASSERT_TRUE(TaskAction_ExecAction(&member));
    ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() == 1; }));
    // The callback can finish before the worker drops its reference. Leaving the scope with a
    // count above zero would abort in the destructor.
    ASSERT_TRUE(probe::WaitUntil([&] { return member.GetReferCount() == 0; }));
    EXPECT_EQ(0, destroyed.load());
    // An idle worker has passed its Release, so none still touches the stack object when the scope
    // ends.
    ASSERT_TRUE(probe::WaitUntil([&] {
      for (auto* t : manager_->GetThreadList())
        if (!t->IsIdle()) return false;
      return true;
    }));
  }
  // The single destruction comes from the end of the scope, not from a Release.
  EXPECT_EQ(1, destroyed.load());
}

// A receiver built on a thread without a message thread stores null, so SendMessageToCallingThread
// returns before it takes a reference or queues anything.
TEST_F(TaskActionDispatch, ReceiverWithoutMessageThreadGetsNothingCountReturns) {
  std::atomic<int> destroyed{0};
  Receiver* receiver = nullptr;
  std::thread plain([&] { receiver = new Receiver; });  // no message thread
  plain.join();
  EXPECT_EQ(nullptr, receiver->GetCallingThread());
  ProbeAction* action = MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  // The action has run and the worker has let go; the 1 left is the creator's reference.
  ASSERT_TRUE(probe::WaitUntil([&] { return action->execs.load() == 1 && action->GetReferCount() == 1; }));
  probe::Pump();
  EXPECT_EQ(0u, receiver->Count());
  // The last reference of a created object: Release deletes it on this thread and returns 0, so
  // the next check needs no wait.
  EXPECT_EQ(0, action->Release());
  EXPECT_EQ(1, destroyed.load());

  // Naming a thread afterwards makes it deliver there.
  receiver->SetCallBackThread(probe::AppThread());
  ProbeAction* second = MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(second));
  second->Release();
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver->Count() == 1; }));
  // Counts both actions, the undelivered first one and this one.
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 2; }));
  delete receiver;
}

// Both messages are turned away before the callback and before Release, which would have taken the
// stack action's count below zero.
TEST_F(TaskActionDispatch, OtherMessagesAreNotTaken) {
  Receiver receiver;
  ProbeAction action(NS_TA::TA_REQUEST_LOCAL_FILE);
  // A valid action under a different message number.
  QYX_MsgQueueHelper::msgObject other(0x8001, 0, reinterpret_cast<std::intptr_t>(&action));
  EXPECT_EQ(0, receiver.TryThreadMessage(other));
  // The right message number, but no action in it.
  QYX_MsgQueueHelper::msgObject empty(0x8000, 0, 0);
  EXPECT_EQ(0, receiver.TryThreadMessage(empty));
  EXPECT_EQ(0u, receiver.Count());
  EXPECT_EQ(0, action.GetReferCount());
}

// With the contact-search worker busy, three more local contact searches are
// posted: only the newest runs and is delivered; the two older ones are
// released without a callback.
TEST_F(TaskActionDispatch, WaitingContactSearchesFoldToTheNewest) {
  std::atomic<int> destroyed{0};
  Receiver receiver(&destroyed);
  Gate hold;
  ProbeAction* busy = MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &receiver, &hold, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(busy));
  // The first search must be running before others are posted. If it were still queued, the filter
  // would drop it along with the older ones.
  ASSERT_TRUE(probe::WaitUntil([&] { return busy->started.load(); }));
  EXPECT_EQ("ThreadLocalContactSearch", busy->ThreadName());

  std::vector<ProbeAction*> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &receiver, nullptr, &destroyed));
    ASSERT_TRUE(TaskAction_ExecAction(waiting.back()));
    // The queued message's reference keeps each action alive. For the two older searches it is the
    // last one, so the filter's release deletes them.
    waiting.back()->Release();  // creators drop theirs at once
  }
  busy->Release();
  hold.Open();

  // Two callbacks: the busy search and the newest of the three. The filter drops waiting[0] in
  // hand and waiting[1] in the queue, then returns waiting[2].
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() == 2; }));
  // All four are gone, the busy one and the three that waited, although only two were delivered.
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 4; }));
  // A later search, delivered after anything still pending from the others.
  ProbeAction* later = MakeAsync(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH, &receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(later));
  later->Release();
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() == 3; }));
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 5; }));
  probe::Pump();

  std::vector<probe::Delivery> got = receiver.Deliveries();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(busy, got[0].action);
  // Compares addresses only, since the actions themselves have been deleted by now.
  EXPECT_EQ(waiting[2], got[1].action);
  EXPECT_EQ(later, got[2].action);
  EXPECT_TRUE(qyx::TraceContains("--TaskAction, begin to remove message"));
}

// Other request types go to the first idle general worker; with all of them
// busy the choice is random and spreads over the workers (it is not pinned
// to one worker for the whole second).
TEST_F(TaskActionDispatch, GeneralWorkersFirstIdleThenSpread) {
  std::atomic<int> destroyed{0};
  Gate hold;
  std::vector<ProbeAction*> blockers;
  // Each post marks its worker busy at once, so five posts in a row fill the five default general
  // workers in list order, slots 2 to 6.
  for (int i = 0; i < 5; ++i) {
    blockers.push_back(MakeAsync(NS_TA::TA_REQUEST_LOCAL_FILE, nullptr, &hold, &destroyed));
    ASSERT_TRUE(TaskAction_ExecAction(blockers.back()));
  }
  for (int i = 0; i < 5; ++i) {
    // The thread name is read only once the action has started on its worker.
    ASSERT_TRUE(probe::WaitUntil([&] { return blockers[i]->started.load(); }));
    // Worker i carries the character '1' + i, which for these five equals the number i + 1.
    EXPECT_EQ("RandThread_" + std::to_string(i + 1), blockers[i]->ThreadName());
  }
  std::vector<ProbeAction*> extra;
  // No worker is idle now, so each post draws at random. The chance that all 24 draws hit the same
  // one of 5 workers is (1/5) to the power 23.
  for (int i = 0; i < 24; ++i) {
    extra.push_back(MakeAsync(NS_TA::TA_REQUEST_XML_BROWSER_PARSER, nullptr, nullptr, &destroyed));
    ASSERT_TRUE(TaskAction_ExecAction(extra.back()));
  }
  hold.Open();
  std::set<std::string> used;
  for (ProbeAction* a : extra) {
    // There is no receiver, so no callback to pump for; the run count shows completion. The
    // creator's reference keeps each action readable afterwards.
    ASSERT_TRUE(probe::WaitUntil([&] { return a->execs.load() == 1; }));
    used.insert(a->ThreadName());
  }
  EXPECT_GT(used.size(), 1u);
  for (const std::string& n : used) EXPECT_EQ(0u, n.find("RandThread_")) << n;
  for (ProbeAction* a : blockers) a->Release();
  for (ProbeAction* a : extra) a->Release();
  // 5 blockers and 24 extras make 29.
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 29; }));
}

TEST_F(TaskActionDispatch, SpecialWorkersAndRefusals) {
  std::atomic<int> destroyed{0};
  Receiver receiver;
  ProbeAction* ldap = MakeAsync(NS_TA::TA_REQUEST_LDAP, &receiver, nullptr, &destroyed);
  ProbeAction* super = MakeAsync(NS_TA::TA_REQUEST_SUPER_SEARCH, &receiver, nullptr, &destroyed);
  ASSERT_TRUE(TaskAction_ExecAction(ldap));
  ASSERT_TRUE(TaskAction_ExecAction(super));
  // The two run on different workers and may arrive in either order, so only their number is
  // checked.
  ASSERT_TRUE(probe::PumpUntil([&] { return receiver.Count() == 2; }));
  EXPECT_EQ("ThreadPostLDAP", ldap->ThreadName());
  EXPECT_EQ("ThreadLocalContactSearch", super->ThreadName());
  ldap->Release();
  super->Release();

  // 0 and 11 both fall outside the accepted range of request types.
  EXPECT_EQ(nullptr, manager_->GetIdleTaskThread(0));
  EXPECT_EQ(nullptr, manager_->GetIdleTaskThread(11));
  ProbeAction sync(NS_TA::TA_REQUEST_LOCAL_FILE);
  // Slot 2 is the first general worker. The refusal comes before the reference is taken and before
  // the idle flag is cleared, so the worker still counts as idle.
  EXPECT_FALSE(manager_->GetThreadList()[2]->PostAction(&sync));  // synchronous: refused
  EXPECT_FALSE(manager_->GetThreadList()[2]->PostAction(nullptr));
  EXPECT_EQ(0, sync.GetReferCount());
  ASSERT_TRUE(probe::WaitUntil([&] { return destroyed.load() == 2; }));
}

// Type 0 is accepted for a synchronous action but has no worker when asynchronous, so ExecAction
// reports the failed check and aborts. The death test runs this in a child process.
TEST(TaskActionDispatchDeath, AsynchronousWithoutRequestTypeStops) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // It aborts, after reporting the failed check (printed once traces print).
  EXPECT_EXIT(
      {
        qyx::SetTracePrintLevel(1);
        ProbeAction* a = NS_TA::CreateObject<ProbeAction>(NS_TA::TA_REQUEST_NONE);
        a->SetSync(false);
        TaskAction_ExecAction(a);
      },
      ::testing::KilledBySignal(SIGABRT), "error .*: pTaskActionThread != __null");
}

}  // namespace
