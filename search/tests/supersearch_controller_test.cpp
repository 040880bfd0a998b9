// The unified search's controller and exported functions over the real
// sources: the book, remote phonebooks from the directory's loopback server,
// the call history and the LDAP model (scripted LDAP actions), with the
// messages the controller handles sent on the GUI thread.
#include "search/supersearch_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "remote_book_support.h"
#include "remote_test_util.h"
#include "search_test_support.h"
#include "shared/msgids.h"
#include "testkit/bus.h"

namespace {

using namespace search_test;
using NS_SS::CSuperSearchController;

// Occupies the contact-search worker until opened.
class Blocker : public NS_TA::CTaskAction {
 public:
  // Sharing the search's request type puts this task on the worker that runs searches, so a search
  // queued later has to wait behind it.
  Blocker() { SetRequestType(NS_TA::TA_REQUEST_SUPER_SEARCH); }
  bool Exec() override {
    std::unique_lock<std::mutex> g(m);
    running = true;
    // The wait gives up the mutex, which lets Open() take it. The predicate also covers an Open()
    // that came before Exec, since the wait then returns at once.
    cv.wait(g, [&] { return open; });
    return true;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> g(m);
      open = true;
    }
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // Atomic because the test polls it without holding the mutex.
  std::atomic<bool> running{false};
};

// Adds a page server and two contacts to the search fixture: Ann with 5100 and Bea with 2200. The
// expected rows in the tests below come from these and from the company book.
class Controller : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    search_test::SilenceRemoteStatus();
    ASSERT_TRUE(server_.Start());
    search_test::ServeCompanyBook(server_);
    calllog_test::WriteContacts({{"Ann", "5100", ""}, {"Bea", "2200", ""}});
  }
  void TearDown() override {
    // The controller goes before the directory objects it calls, and the server stops once those
    // are gone.
    CSuperSearchController::ReleaseInstance();
    // The predicate is never true, so this simply handles messages for 50 ms.
    testkit::PumpUntil([] { return false; }, 50);
    NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    server_.Stop();
    SearchTest::TearDown();
  }
  // The send waits for the handler and returns its answer, so tests can check for the 0 or 1 from
  // OnMessage.
  static long Send(unsigned id, unsigned wParam) {
    return static_cast<long>(msgSendMsgToThread(testkit::AppThreadHandle(), id, wParam, 0));
  }
  bool WaitForRemoteCycle() {
    auto* model = NS_DIRECTORY::CContactRemoteModel::GetInstance();
    // Returns false when 10 seconds pass without the cycle ending, so callers assert the result.
    return testkit::PumpUntil([&] { return model->GetCycleState() == 1 && model->GetPendingCount() == 0; },
                              10000);
  }
  // Searches through the export and waits for a carrier for the key.
  Page Union(const std::string& key, int from = 0, int count = 0) {
    EXPECT_TRUE(SuperSearch_SearchUnion(key, from, count, &receiver_)) << key;
    // A late page for an earlier key does not end the wait. A key the last carrier already has
    // would end it at once, so a test should use a different key for each call.
    EXPECT_TRUE(testkit::PumpUntil([&] { return receiver_.LastCarrier().key == key; })) << key;
    return receiver_.LastCarrier();
  }
  remote_test::PageServer server_;
};

TEST_F(Controller, FirstSearchCreatesEverythingAndPagesArriveOnTheReceiversThread) {
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kCallLogSourceId});
  ASSERT_EQ(nullptr, CSuperSearchController::PeekInstance());
  const Page p = Union("5");
  CSuperSearchController* c = CSuperSearchController::PeekInstance();
  ASSERT_NE(nullptr, c);
  EXPECT_NE(nullptr, c->GetModel());
  EXPECT_NE(nullptr, c->GetSearchAction());
  // Key "5" matches Ann's 5100 and nothing in Bea's 2200, so one row is expected.
  EXPECT_EQ((Pairs{{"Ann", "5100"}}), p.rows);
  EXPECT_EQ(std::this_thread::get_id(), p.thread);
  NS_SS::SuperSearchCfgListData list;
  ASSERT_TRUE(c->GetEnableCfgList(&list));
  ASSERT_EQ(2u, list.m_listCfg.size());
  EXPECT_EQ("local_directory_search shown", list.m_listCfg.front().m_strDisplayName);
}

TEST_F(Controller, ANullReceiverQueuesNothing) {
  WriteOrder({NS_SS::kLocalSourceId});
  EXPECT_FALSE(SuperSearch_SearchUnion("5", 0, 0, nullptr));
  // The export refuses the request before it asks for the instance, so there is still none.
  EXPECT_EQ(nullptr, CSuperSearchController::PeekInstance());
  SuperSearch_DestroySearchAction(nullptr);
  SuperSearch_DestroySearchCBAction(nullptr);
  ASSERT_TRUE(SuperSearch_PreInit());
  EXPECT_FALSE(CSuperSearchController::GetInstance()->SearchUnion("5", 0, 0, nullptr));
  // A count of 1 is the controller's own reference; a queued task would hold another.
  EXPECT_EQ(1, static_cast<NS_TA::CTaskAction*>(CSuperSearchController::GetInstance()->GetSearchAction())
                   ->GetReferCount());
}

TEST_F(Controller, PreInitDownloadsAndARemoteNoticeBeforeAnySearchFeedsTheNextOne) {
  WriteOrder({NS_SS::kRemoteSourceId});
  ASSERT_TRUE(SuperSearch_PreInit());
  // The page is requested before any search has run, so the download comes from PreInit.
  ASSERT_TRUE(server_.WaitForRequests("book.xml", 1));
  // The directory's own 0x71E at the end of its cycle reaches the engine.
  ASSERT_TRUE(WaitForRemoteCycle());
  testkit::PumpUntil([] { return false; }, 50);
  // Key "555" matches Lena's second number, 5559. Her other number, 7000, comes along as a row,
  // but after the matching one although the book lists it first.
  EXPECT_EQ((Pairs{{"Lena", "5559"}, {"Lena", "7000"}}), Union("555").rows);
  EXPECT_EQ(1, Send(0x71E, 0));
}

TEST_F(Controller, ConfigurationClass43ReloadsTheSourcesAndOtherClassesDoNothing) {
  WriteOrder({NS_SS::kLocalSourceId});
  ASSERT_TRUE(SuperSearch_PreInit());
  EXPECT_EQ((Pairs{{"Ann", "5100"}}), Union("5").rows);
  WriteOrder({NS_SS::kCallLogSourceId});
  AddCall(1, 1000, "5300", "Cal");
  // The file already names the call history, but class 0x23 must not cause a reload, so the list
  // read next still starts with the local source.
  EXPECT_EQ(0, Send(msgids::kConfigChanged, 0x23));
  NS_SS::SuperSearchCfgListData list;
  CSuperSearchController::GetInstance()->GetEnableCfgList(&list);
  EXPECT_EQ(NS_SS::kLocalSourceId, list.m_listCfg.front().m_strIdName);
  EXPECT_EQ(1, Send(msgids::kConfigChanged, 0x43));
  // (A key extending the last one only narrows the rows held; this one does not.)
  EXPECT_EQ((Pairs{{"Cal", "5300"}}), Union("ca").rows);
  // A broken file leaves no sources: pages arrive empty.
  testkit::WriteFile("/config/data/super_search.xml", "<root_super_search><item");
  // The load fails, hence the 0, yet the emptied list has been passed to the engine.
  EXPECT_EQ(0, Send(msgids::kConfigChanged, 0x43));
  // Key "2" would find Bea's 2200 if the local source were still in use, so an empty page shows
  // that the old sources are gone.
  const Page empty = Union("2");
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(0, empty.total);
}

TEST_F(Controller, AfterReleaseNoHandlerAnswersAndANewInstanceRegistersOnce) {
  WriteOrder({NS_SS::kRemoteSourceId});
  ASSERT_TRUE(SuperSearch_PreInit());
  ASSERT_TRUE(WaitForRemoteCycle());
  // Lets messages left over from the download cycle run now, so they cannot add to the trace count
  // below.
  testkit::PumpUntil([] { return false; }, 50);
  CSuperSearchController::ReleaseInstance();
  qyx::TraceClear();
  EXPECT_EQ(0, Send(0x71E, 0));
  EXPECT_EQ(0, Send(msgids::kConfigChanged, 0x43));
  EXPECT_EQ(0u, qyx::TraceCount(qyx::TraceKind::Trace, "remote rows"));
  EXPECT_EQ(nullptr, CSuperSearchController::PeekInstance());
  CSuperSearchController::GetInstance();
  EXPECT_EQ(1, Send(0x71E, 0));
  // One message must leave one trace line; a handler registered twice would leave two.
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "remote rows"));
}

TEST_F(Controller, ReleaseWhileASearchIsQueuedOnABusyWorker) {
  WriteOrder({NS_SS::kLocalSourceId});
  ASSERT_TRUE(SuperSearch_PreInit());
  Blocker* blocker = NS_TA::CreateObject<Blocker>();
  blocker->SetSync(false);
  ASSERT_TRUE(TaskAction_ExecAction(blocker));
  // The worker has to be inside the blocker before the search is queued, or the search could run
  // before the release.
  ASSERT_TRUE(testkit::WaitUntil([&] { return blocker->running.load(); }));
  ASSERT_TRUE(SuperSearch_SearchUnion("5", 0, 0, &receiver_));
  CSuperSearchController::ReleaseInstance();
  blocker->Open();
  // Gives the freed worker 200 ms to reach the queued search, so a page delivered by mistake would
  // be counted below.
  testkit::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(nullptr, CSuperSearchController::PeekInstance());
  EXPECT_EQ(0u, receiver_.Count());
  // Returns the reference held since CreateObject, after the worker has had time to finish with
  // the task.
  blocker->Release();
}

TEST_F(Controller, ManyKeysWithRebuildsAndReloadsEndWithThePageOfTheLastKey) {
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kRemoteSourceId, NS_SS::kLdapSourceId, NS_SS::kCallLogSourceId});
  for (int i = 0; i < 10; ++i)
    script_.byKey["5" + std::to_string(i)] = {{"Dir" + std::to_string(i), "59" + std::to_string(i)}};
  ASSERT_TRUE(SuperSearch_PreInit());
  ASSERT_TRUE(WaitForRemoteCycle());
  std::string last;
  // Mixes 500 searches with a remote notice at every 50th step and a reload at every 70th, pumping
  // just every fifth step so that requests pile up. The last step, 499, is not divisible by 3 and
  // ends in 9, so the final key is "59".
  for (int i = 0; i < 500; ++i) {
    last = i % 3 == 0 ? "5" : "5" + std::to_string(i % 10);
    ASSERT_TRUE(SuperSearch_SearchUnion(last, 0, 0, &receiver_));
    if (i % 50 == 0) Send(0x71E, 0);
    if (i % 70 == 0) Send(msgids::kConfigChanged, 0x43);
    if (i % 5 == 0) testkit::Pump();
  }
  ASSERT_TRUE(testkit::PumpUntil(
      [&] {
        // One snapshot serves the whole condition, so the key and the rows belong to the same
        // page. For key "59" the last row must be Dir9, which shows that the LDAP rows have
        // arrived.
        const Page p = receiver_.LastCarrier();
        return p.key == last && !p.rows.empty() && p.rows.back().first == "Dir" + last.substr(1);
      },
      10000))
      << last;
  NS_TA::CTaskAction* task = CSuperSearchController::GetInstance()->GetSearchAction();
  ASSERT_TRUE(testkit::PumpUntil([&] { return task->GetReferCount() == 1; }));
  // Keeps handling messages after the engine is idle, so an older key's page that arrived late
  // would show up as the last carrier.
  testkit::PumpUntil([] { return false; }, 150);
  EXPECT_EQ(last, receiver_.LastCarrier().key);
}

}  // namespace
