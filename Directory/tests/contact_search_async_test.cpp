// Asynchronous local searches on "ThreadLocalContactSearch": only the newest
// of the searches waiting behind a busy worker is delivered, on the GUI
// thread; synchronous searches from other threads, asynchronous ones and
// changes of the book run together without a data race (run this program in
// the thread-sanitizer build too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Directory/contact_controller.h"
#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_callback.h"
#include "TaskAction/taskaction_thread.h"
#include "search_book.h"
#include "testkit/bus.h"

using namespace directory_test;
using NS_DIRECTORY::CLocalContactSearchAction;

namespace {

// Runs once after the last test of the whole program. gtest owns the object registered below and
// deletes it itself, so nothing here frees it.
class ShutdownWorkers : public ::testing::Environment {
 public:
  void TearDown() override { NS_TA::CTaskActionThreadManager::RemoveInstance(); }
};
::testing::Environment* const kShutdown = ::testing::AddGlobalTestEnvironment(new ShutdownWorkers);

// A copy of what one callback saw, taken inside the callback so that later checks do not depend on
// how long the action lives. The thread id shows where the callback ran.
struct Delivery {
  std::thread::id thread;
  std::string key;
  int total;
  int error;
  std::vector<std::string> names;
};

// Built on the GUI thread: its results come back there.
class Receiver : public NS_TA::CTaskActionCallbackBase {
 public:
  // Actions of other types are ignored by the cast. The list is filled without a lock because
  // callbacks and test bodies share one thread; the tests check that assumption through the
  // recorded thread ids.
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    auto* search = dynamic_cast<CLocalContactSearchAction*>(action);
    if (search == nullptr) return;
    const ContactGeneralSearchItemListData* r = search->GetResult();
    got.push_back({std::this_thread::get_id(), r->m_strKey, r->m_nTotalCount,
                   static_cast<int>(search->GetTaskActionErrorType()), Names(r->m_listData)});
  }
  std::vector<Delivery> got;
};

// Holds the contact-search worker until opened.
class Blocker : public NS_TA::CTaskAction {
 public:
  // The request type has to lead to the same worker as the local contact searches. Otherwise they
  // would not queue up behind this action and the tests would have nothing to fold.
  Blocker() { SetRequestType(NS_TA::TA_REQUEST_SUPER_SEARCH); }
  bool Exec() override {
    std::unique_lock<std::mutex> lock(m_);
    started_ = true;
    cv_.notify_all();
    // The wait gives up the mutex, so Open can take it. The ten-second limit keeps a test that
    // ends early, before calling Open, from holding the worker for good; Exec returns true either
    // way.
    cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    return true;
  }
  bool WaitStarted() {
    std::unique_lock<std::mutex> lock(m_);
    // The flag is tested before waiting, so a start that happened before this call is not missed.
    // False means the worker did not reach Exec within ten seconds.
    return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  // Guards both flags. One condition variable serves both directions, started and opened, and each
  // waiter tests its own flag.
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false;
  bool open_ = false;
};

// Names end in the index, so they never repeat. Contact 3, for example, is "Dora 3" in Friend with
// office number 221 and mobile 553; only every third contact has a mobile. The function returns
// void because gtest's fatal assertions require it.
void FillBook(Model* book, int n) {
  const char* first[] = {"Ann", "Bert", "Carl", "Dora", "Abby", "Cobb", "Bea", "Adam", "Cara", "Ben"};
  for (int i = 0; i < n; ++i) {
    const std::string name = std::string(first[i % 10]) + " " + std::to_string(i);
    ASSERT_GE(book->AddContact(i % 2 ? "Friend" : "Family", Contact(name, std::to_string(200 + i * 7),
                                                                    i % 3 ? "" : "55" + std::to_string(i))),
              0);
  }
}

class AsyncSearch : public testkit::BusTest {};

TEST_F(AsyncSearch, OnlyTheNewestWaitingSearchIsDeliveredOnTheGuiThread) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book, 60);
  Receiver receiver;
  CContactGeneralController* controller = CContactGeneralController::GetInstance();

  Blocker* blocker = NS_TA::CreateObject<Blocker>();
  blocker->SetSync(false);
  ASSERT_TRUE(TaskAction_ExecAction(blocker));
  // Queueing may start only when the worker is certainly inside Exec. Before that, the search for
  // "2" could run at once and be delivered as well.
  ASSERT_TRUE(blocker->WaitStarted());
  for (const char* key : {"2", "22", "226"})
    ASSERT_TRUE(controller->SearchAsync("local_contact_1", key, 0, 0, &receiver));
  blocker->Open();
  // Results arrive through this thread's own message loop, so the test has to pump while it waits;
  // merely sleeping would never deliver them.
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.got.size() >= 1; }));
  // A later search marks the end: everything before it has been delivered.
  ASSERT_TRUE(controller->SearchAsync("local_contact_1", "a", 0, 0, &receiver));
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.got.size() >= 2; }));
  // One more pump gives a surplus delivery the chance to show up before the exact count is
  // checked.
  testkit::Pump();

  ASSERT_EQ(receiver.got.size(), 2u);
  EXPECT_EQ(receiver.got[0].key, "226");
  EXPECT_EQ(receiver.got[0].error, 0);
  EXPECT_EQ(receiver.got[0].names, PlainScan(*book, 0, "226"));
  EXPECT_EQ(receiver.got[0].total, static_cast<int>(PlainScan(*book, 0, "226").size()));
  EXPECT_EQ(receiver.got[1].key, "a");
  EXPECT_EQ(receiver.got[1].names, PlainScan(*book, 0, "a"));
  for (const Delivery& d : receiver.got) EXPECT_EQ(d.thread, std::this_thread::get_id());
  // Gives up the test's own hold on the action, kept until here because Open uses the object after
  // it was handed to the worker.
  blocker->Release();
  CContactGeneralController::ReleaseInstance();
}

TEST_F(AsyncSearch, TypedKeysNarrowTheSharedCacheAndPagesComeFromTheRecord) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book, 40);
  Receiver receiver;
  // Covers narrowing, a step back from "553" to "55", and a switch from digits to letters. Among
  // 40 contacts, "553" is a prefix of the mobiles 553, 5530, 5533, 5536 and 5539.
  const std::vector<std::string> keys = {"5", "55", "553", "55", "b", "be", "ben"};
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(book->SearchAsync("local_contact_1", keys[i], 0, 0, &receiver));
    // Each result is awaited before the next key is sent, so no search is folded away and result i
    // belongs to key i. Rows are compared as sets because a narrowed search may order them
    // differently from a scan.
    ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.got.size() == i + 1; }));
    EXPECT_EQ(AsSet(receiver.got[i].names), AsSet(PlainScan(*book, 0, keys[i]))) << keys[i];
    EXPECT_EQ(receiver.got[i].total, static_cast<int>(PlainScan(*book, 0, keys[i]).size()));
  }
  // The multi-number form takes group and window from the caller's record.
  ContactGeneralSearchItemListData request;
  // Skip one match and take two, so the expected rows are the second and third of the scan. That
  // is why at least three friends must match below.
  request.m_nIndexFrom = 1;
  request.m_nCountToGet = 2;
  ASSERT_TRUE(book->SearchWithMutlNumberAsync(&request, "Friend", "b", &receiver));
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.got.size() == keys.size() + 1; }));
  const std::vector<std::string> friends = PlainScan(*book, 4, "b");
  ASSERT_GE(friends.size(), 3u);
  EXPECT_EQ(receiver.got.back().names, std::vector<std::string>(friends.begin() + 1, friends.begin() + 3));
  // The caller's record supplies only the window; the rows go into the action's own result.
  EXPECT_TRUE(request.m_listData.empty());
  // An unknown group or click action is refused by the call itself, so there is no delivery to
  // wait for.
  EXPECT_FALSE(book->SearchWithMutlNumberAsync(&request, "Nobody", "b", &receiver));
  EXPECT_FALSE(book->SearchAsync("nothing", "b", 0, 0, &receiver));
}

TEST_F(AsyncSearch, SyncAndAsyncSearchesWhileTheBookChanges) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book, 80);
  Receiver receiver;

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::mutex badLock;
  std::string firstBad;  // the first row that should not have come back
  std::atomic<long> searches{0};
  std::vector<std::thread> searchers;
  searchers.reserve(2);
  for (int t = 0; t < 2; ++t) {
    // The loop variable is captured by value because it changes while the thread runs. Everything
    // else is captured by reference and must outlive the threads, which are joined before the test
    // ends.
    searchers.emplace_back([&, t] {
      const char* keys[] = {"a", "ad", "ada", "b", "be", "2", "20", "5", "55"};
      int i = t;
      while (!stop.load()) {
        const std::string key = keys[i++ % 9];
        ContactGeneralSearchItemListData r;
        if (!book->SearchWithMutlNumber(&r, "local_contact_1", key)) continue;
        ++searches;
        // The book changes during the search, so there is no fixed scan to compare with. Each row
        // is instead judged by its own fields: it must match the key and must not be blacklisted,
        // whatever moment the search saw.
        for (const ContactGeneralItemData& row : r.m_listData) {
          const bool number = std::isdigit(static_cast<unsigned char>(key[0]));
          const bool ok = number ? (StartsWithNoCase(row.m_strOfficeNumber, key) ||
                                    StartsWithNoCase(row.m_strMobileNumber, key) ||
                                    StartsWithNoCase(KeypadDigits(row.m_strDisplayName), key))
                                 : StartsWithNoCase(row.m_strDisplayName, key);
          if (ok && row.m_strGroupName != "Blacklist") continue;
          // The atomic increment lets exactly one thread see zero and write the message. The main
          // thread reads the text only after joining both.
          if (bad++ == 0) {
            std::lock_guard<std::mutex> lock(badLock);
            firstBad = "key \"" + key + "\" gave \"" + row.m_strDisplayName + "\" of group \"" +
                       row.m_strGroupName + "\" (office \"" + row.m_strOfficeNumber + "\", mobile \"" +
                       row.m_strMobileNumber + "\")";
          }
        }
      }
    });
  }
  const char* typed[] = {"a", "ad", "b", "5", "55", "2"};
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(book->SearchAsync("local_contact_1", typed[i % 6], 0, 0, &receiver));
    const std::string name = "Added " + std::to_string(i);
    ASSERT_GE(book->AddContact("Company", Contact(name, "55" + std::to_string(i))), 0);
    // Changes name, number and group in one update: round 1 turns "Added 1", 551, Company into
    // "Adx 1", 21, Friend. The contact thus leaves the matches of "55" and enters those of "2",
    // while "ad" finds it under both names.
    ContactGeneralItemData renamed = Contact("Adx " + std::to_string(i), "2" + std::to_string(i));
    renamed.m_strGroupName = "Friend";
    ASSERT_GE(book->UpdateContactData(name, renamed), 0);
    if (i % 4 == 0) {
      ASSERT_TRUE(book->SetContactGroupId("Adx " + std::to_string(i), 1));
    }
    if (i % 3 == 0) {
      ASSERT_TRUE(book->RemoveContact("Adx " + std::to_string(i)));
    }
    // Delivers what is ready without waiting for the search just started, so that search can
    // overlap the next round of changes.
    testkit::Pump();
  }
  // Without a minimum number of finished searches, a count of zero bad rows would prove nothing.
  ASSERT_TRUE(testkit::WaitUntil([&] { return searches.load() > 20; }));
  stop = true;
  for (std::thread& t : searchers) t.join();
  ASSERT_TRUE(book->SearchAsync("local_contact_1", "ad", 0, 0, &receiver));
  // How many of the loop's searches get delivered is not known, since waiting ones are folded, so
  // the wait goes by the latest key and not by a count.
  ASSERT_TRUE(testkit::PumpUntil([&] { return !receiver.got.empty() && receiver.got.back().key == "ad"; }));
  EXPECT_EQ(bad.load(), 0) << firstBad;
  EXPECT_EQ(AsSet(receiver.got.back().names), AsSet(PlainScan(*book, 0, "ad")));
  for (const Delivery& d : receiver.got) EXPECT_EQ(d.thread, std::this_thread::get_id());
}

// The book goes away while searches wait behind a busy worker: they fail
// (or are folded away) instead of reading the freed book.
TEST_F(AsyncSearch, ReleasingTheBookWithSearchesQueued) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book, 20);
  Receiver receiver;
  Blocker* blocker = NS_TA::CreateObject<Blocker>();
  blocker->SetSync(false);
  ASSERT_TRUE(TaskAction_ExecAction(blocker));
  ASSERT_TRUE(blocker->WaitStarted());
  ASSERT_TRUE(book->SearchAsync("local_contact_1", "a", 0, 0, &receiver));
  // The release must come before Open. The worker is still held, so the queued search can only
  // start once the book is gone.
  Model::ReleaseInstance();
  blocker->Open();
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.got.size() == 1; }));
  EXPECT_EQ(receiver.got[0].error, NS_TA::TA_LOCAL_SEARCH_FAILED);
  blocker->Release();
}

}  // namespace
