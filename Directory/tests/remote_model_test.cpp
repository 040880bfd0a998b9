// Remote phonebook model against a loopback page server: download cycles,
// the page tree, limits, failures and status 18, reloads.
#include "Directory/remote_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "remote_test_util.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_DIRECTORY::CContactRemoteController;
using NS_DIRECTORY::CContactRemoteModel;
typedef CContactRemoteModel::PageRow Row;

namespace {

// Guards g_statusLog, so the hooks may record from whichever thread calls them while a test reads.
std::mutex g_statusMutex;
std::vector<std::string> g_statusLog;  // "+18" / "-18"

// Keeps just the id with a sign and drops the text, so the log is a plain sequence of adds and
// removes that can be replayed later.
void RecordAdd(int id, const std::string&) {
  std::lock_guard<std::mutex> lock(g_statusMutex);
  g_statusLog.push_back("+" + std::to_string(id));
}
void RecordRemove(int id) {
  std::lock_guard<std::mutex> lock(g_statusMutex);
  g_statusLog.push_back("-" + std::to_string(id));
}
// Returns a copy made under the lock, so callers can walk it while further events are being
// recorded.
std::vector<std::string> StatusLog() {
  std::lock_guard<std::mutex> lock(g_statusMutex);
  return g_statusLog;
}
// Whether status 18 is up after the recorded adds and removes.
bool Status18Up() {
  // Replays the log so that the last event for 18 decides: "+18", "-18", "+18" gives true, and an
  // empty log gives false. Other ids are passed over.
  bool up = false;
  for (const std::string& e : StatusLog())
    if (e == "+18")
      up = true;
    else if (e == "-18")
      up = false;
  return up;
}

std::vector<std::string> Names(const std::vector<Row>& rows) {
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const Row& r : rows) names.push_back(r.name);
  return names;
}

// Runs the real model against a page server in the test, with the status hooks recorded instead of
// silenced. Each test writes its source list before the model is created, because creating the
// model starts the first cycle.
class RemoteModelTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    kolbrin_TestReset();
    {
      // The log is a global that outlives each test, so it is emptied before the hooks are
      // installed; otherwise an earlier test's "+18" could make Status18Up true here.
      std::lock_guard<std::mutex> lock(g_statusMutex);
      g_statusLog.clear();
    }
    NS_DIRECTORY::RemoteStatusHooks hooks;
    hooks.add = &RecordAdd;
    hooks.remove = &RecordRemove;
    NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
    // A fatal failure here makes gtest skip the test body, but TearDown still runs, so TearDown
    // has to cope with a model that was never created.
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    // GetInstance would create a model, and so start a new cycle, if the test never made one;
    // hence the check first.
    if (CContactRemoteModel::HasInstance()) {
      CContactRemoteModel* model = CContactRemoteModel::GetInstance();
      // A test that stopped early may have left this answer held, and the pending count could then
      // not reach zero. The result is ignored because most tests hold nothing.
      server_.Release("seq.xml");
      EXPECT_TRUE(testkit::PumpUntil([&] { return model->GetPendingCount() == 0; }, 10000));
    }
    // The singletons go only after the wait above, so no download is still pending. The hooks are
    // reset after both are gone, and the server stops after that.
    CContactRemoteController::ReleaseInstance();
    CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    server_.Stop();
    testkit::BusTest::TearDown();
  }

  // Creates the model (which starts the first cycle) and waits for its end.
  CContactRemoteModel* StartAndFinish() {
    CContactRemoteController::GetInstance();
    CContactRemoteModel* model = CContactRemoteModel::GetInstance();
    EXPECT_TRUE(WaitIdle(model));
    return model;
  }
  bool WaitIdle(CContactRemoteModel* model) {
    // Both conditions are needed: state 1 is what a model at rest reports, and no request may
    // still be outstanding when the tests count requests and rows.
    return testkit::PumpUntil([&] { return model->GetCycleState() == 1 && model->GetPendingCount() == 0; },
                              10000);
  }
  std::vector<Row> Rows(CContactRemoteModel* model, const std::string& url) {
    std::vector<Row> rows;
    // ASSERT cannot be used in a function that returns a value, so an unknown page is recorded as
    // a failure and the test carries on with the rows it got.
    EXPECT_TRUE(model->GetPageRows(url, &rows)) << url;
    return rows;
  }

  remote_test::PageServer server_;
};

TEST_F(RemoteModelTest, FullCycleNotifiesAndHoldsExactlyTheServedPagesSorted) {
  remote_test::WriteSourceList({{"Company", server_.Url("menu.xml")}, {"Book", server_.Url("book.xml")}});
  // Must come before the model is created, since that already starts the cycle whose start
  // notification is checked below.
  qyxmsghandler::NotificationClear();
  CContactRemoteModel* model = StartAndFinish();

  // One start, one end, in that order.
  std::vector<unsigned> ids;
  // Other notifications may be in the snapshot too; only these two ids are kept, in the order they
  // were sent.
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == 0x71E || n.id == 0x71F) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<unsigned>{0x71F, 0x71E}));

  // This counts slots, not sources: two sources give 6 here, and seven give 6 in the last test.
  EXPECT_EQ(model->GetTotalConfigurableItemCount(), 6);
  EXPECT_EQ(Names(Rows(model, "")), (std::vector<std::string>{"Company", "Book", ""}));

  // Top menu: menus by name, then soft keys; the blank name, the empty URL
  // and the link back to itself are not there.
  std::vector<Row> top = Rows(model, server_.Url("menu.xml"));
  EXPECT_EQ(Names(top), (std::vector<std::string>{"Alpha", "Zeta", "Dial", "Exit"}));
  // Index 1 is Zeta: the rows are already sorted, so the indexes follow the name list just
  // checked.
  EXPECT_EQ(top[1].url, server_.Url("sales.xml"));
  EXPECT_EQ(top[2].status, 3);
  EXPECT_EQ(top[3].status, 7);

  // Directory page: byte-wise order, numbers trimmed, empty ones skipped.
  std::vector<Row> sales = Rows(model, server_.Url("sales.xml"));
  // Byte order puts capitals first, so "Mike" precedes "alice". "Dial" still comes last although
  // 'D' is below 'a', because it is not sorted in among the entries.
  EXPECT_EQ(Names(sales), (std::vector<std::string>{"Bob", "Mike", "alice", "Dial"}));
  EXPECT_EQ(sales[1].numbers, (std::list<std::string>{"100", "102"}));
  // Bob has no number left but is still listed; a missing number does not drop the entry.
  EXPECT_TRUE(sales[0].numbers.empty());

  EXPECT_EQ(Names(Rows(model, server_.Url("sub.xml"))), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(Names(Rows(model, server_.Url("dir2.xml"))), (std::vector<std::string>{"Xia", "Yan"}));

  // Every page succeeded and was fetched once; nothing else was asked for.
  for (const char* page : {"menu.xml", "sales.xml", "sub.xml", "dir2.xml", "book.xml"}) {
    EXPECT_EQ(model->GetNodeStatus(server_.Url(page)), 3) << page;
    EXPECT_EQ(server_.Requests(page), 1) << page;
  }
  EXPECT_EQ(server_.TotalRequests(), 5);
  // Only directory entries count as units: three people in sales.xml and two in dir2.xml make
  // five, and book.xml adds its own five. Menu links, soft keys and groups add nothing.
  EXPECT_EQ(model->GetUnitCount(), 5 + 5);
  EXPECT_FALSE(Status18Up());
}

TEST_F(RemoteModelTest, PhoneBookGroupsOfTheSameNameGetSuffixes) {
  remote_test::WriteSourceList({{"Book", server_.Url("book.xml")}});
  CContactRemoteModel* model = StartAndFinish();

  // Groups keep document order; the empty-named group and the group
  // without a name are not there.
  std::vector<Row> groups = Rows(model, server_.Url("book.xml"));
  // The first group keeps its plain name and later ones get (1), (2), which keeps them apart when
  // a group is looked up by name.
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"N", "N(1)", "N(2)", "Alpha"}));

  // A group's rows are fetched by its name, suffix included, where other pages are fetched by URL.
  std::vector<Row> n = Rows(model, "N");
  EXPECT_EQ(Names(n), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(n[0].numbers, (std::list<std::string>{"2", "3"}));
  std::vector<Row> n1 = Rows(model, "N(1)");
  ASSERT_EQ(n1.size(), 1u);
  EXPECT_EQ(n1[0].numbers, (std::list<std::string>{"22"}));
  std::vector<Row> n2 = Rows(model, "N(2)");
  ASSERT_EQ(n2.size(), 1u);
  // An entry with an empty name is kept, unlike a group with an empty name.
  EXPECT_EQ(n2[0].name, "");
  std::vector<Row> alpha = Rows(model, "Alpha");
  ASSERT_EQ(alpha.size(), 1u);
  EXPECT_EQ(alpha[0].name, " spaced ");  // phone-book values are not trimmed
  EXPECT_EQ(alpha[0].numbers, (std::list<std::string>{" 8 "}));
  // Two entries in N and one each in N(1), N(2) and Alpha: 2 + 1 + 1 + 1 = 5.
  EXPECT_EQ(model->GetUnitCount(), 5);
}

TEST_F(RemoteModelTest, TooDeepLinksAndSelfLinksAreNeverRequested) {
  remote_test::WriteSourceList({{"Chain", server_.Url("chain1.xml")}});
  CContactRemoteModel* model = StartAndFinish();

  for (int i = 1; i <= 4; ++i) {
    std::string page = "chain" + std::to_string(i) + ".xml";
    EXPECT_EQ(model->GetNodeStatus(server_.Url(page)), 3) << page;
    EXPECT_EQ(server_.Requests(page), 1) << page;
    // The link to its own page is neither added nor fetched again.
    EXPECT_EQ(Names(Rows(model, server_.Url(page))),
              (std::vector<std::string>{"Level" + std::to_string(i + 1)}));
  }
  // The fifth level is listed as a row of chain4.xml and has a node, but it gets status 6 in place
  // of a download.
  EXPECT_EQ(model->GetNodeStatus(server_.Url("chain5.xml")), 6);
  EXPECT_EQ(server_.Requests("chain5.xml"), 0);
  EXPECT_EQ(server_.TotalRequests(), 4);
}

TEST_F(RemoteModelTest, FailedSubPageRaisesStatus18UntilTheNextGoodCycle) {
  remote_test::WriteSourceList({{"Broken", server_.Url("broken.xml")}});
  CContactRemoteModel* model = StartAndFinish();

  // One failed link does not stop its sibling: missing.xml ends at 4 while dir2.xml still reaches
  // 3.
  EXPECT_EQ(model->GetNodeStatus(server_.Url("missing.xml")), 4);
  EXPECT_EQ(model->GetNodeStatus(server_.Url("dir2.xml")), 3);
  std::list<std::string> failed;
  ASSERT_TRUE(model->GetFailedMissonList(&failed));
  // Only the page that failed is listed, not the page linking to it.
  EXPECT_EQ(failed, (std::list<std::string>{server_.Url("missing.xml")}));
  EXPECT_TRUE(Status18Up());

  // The page appears; the refresh timer's next cycle clears the failure.
  server_.WritePage("missing.xml",
                    "<IPPhoneDirectory><DirectoryEntry><Name>Found</Name>"
                    "</DirectoryEntry></IPPhoneDirectory>");
  // The expiry message is built by hand, so the test does not wait for the real timer. A return of
  // 1 means the controller took it and began a cycle.
  QYX_MsgQueueHelper::msgObject expiry(TM_THREAD_TIMER, NS_DIRECTORY::kRemoteRefreshTimerId, 0);
  EXPECT_EQ(CContactRemoteController::OnMessage(expiry), 1);
  ASSERT_TRUE(WaitIdle(model));
  EXPECT_EQ(model->GetNodeStatus(server_.Url("missing.xml")), 3);
  // Emptied so that the check cannot be met or spoiled by the entry left from the first cycle.
  failed.clear();
  model->GetFailedMissonList(&failed);
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(Status18Up());
  EXPECT_EQ(Names(Rows(model, server_.Url("missing.xml"))), (std::vector<std::string>{"Found"}));
}

TEST_F(RemoteModelTest, TimerHandlerAnswersOnlyForItsOwnTimerAndNotDuringCalls) {
  remote_test::WriteSourceList({{"Dir", server_.Url("dir2.xml")}});
  CContactRemoteModel* model = StartAndFinish();
  ASSERT_EQ(server_.Requests("dir2.xml"), 1);

  // The right message with a foreign timer id, then the right id in a different message: both have
  // to match before the handler answers.
  QYX_MsgQueueHelper::msgObject other(TM_THREAD_TIMER, 4711, 0);
  EXPECT_EQ(CContactRemoteController::OnMessage(other), 0);
  QYX_MsgQueueHelper::msgObject notTimer(0x8114, NS_DIRECTORY::kRemoteRefreshTimerId, 0);
  EXPECT_EQ(CContactRemoteController::OnMessage(notTimer), 0);

  // With a call session reported, even the controller's own timer is refused, and the state stays
  // at 1 because no cycle was begun.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  QYX_MsgQueueHelper::msgObject mine(TM_THREAD_TIMER, NS_DIRECTORY::kRemoteRefreshTimerId, 0);
  EXPECT_EQ(CContactRemoteController::OnMessage(mine), 0);
  EXPECT_EQ(model->GetCycleState(), 1);

  velmora_test::SetResult("talkLogic_SessionExist", 0);
  EXPECT_EQ(CContactRemoteController::OnMessage(mine), 1);
  ASSERT_TRUE(WaitIdle(model));
  // One request from the first cycle and one from the accepted message, so none of the three
  // refused messages led to a download.
  EXPECT_EQ(server_.Requests("dir2.xml"), 2);
}

TEST_F(RemoteModelTest, EntryCapHoldsAndReleasingASourceFreesItsShare) {
  std::string many = "<IPPhoneDirectory>";
  for (int i = 0; i < 700; ++i)
    many += "<DirectoryEntry><Name>P" + std::to_string(i) + "</Name><Telephone>" + std::to_string(i) +
            "</Telephone></DirectoryEntry>";
  many += "</IPPhoneDirectory>";
  server_.WritePage("a.xml", many);
  server_.WritePage("b.xml", many);
  // The server holds back pages under hold/ until they are released, so A is certain to be filed
  // first and take its 700 units.
  remote_test::WriteSourceList({{"A", server_.Url("a.xml")}, {"B", server_.Url("hold/b.xml")}});
  CContactRemoteController::GetInstance();
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  ASSERT_TRUE(testkit::PumpUntil([&] { return model->GetNodeStatus(server_.Url("a.xml")) == 3; }));
  EXPECT_EQ(model->GetUnitCount(), 700);
  ASSERT_TRUE(server_.Release("b.xml"));
  ASSERT_TRUE(WaitIdle(model));

  // B got what was left of the 1000.
  EXPECT_EQ(model->GetUnitCount(), 1000);
  // 1000 - 700 = 300, so B's page is cut short. It still ends at status 3: reaching the entry cap
  // is not a failed download.
  EXPECT_EQ(Rows(model, server_.Url("hold/b.xml")).size(), 300u);
  EXPECT_EQ(model->GetNodeStatus(server_.Url("hold/b.xml")), 3);

  // Re-downloading A releases its 700 first; they all fit again.
  EXPECT_EQ(model->ReDownload(server_.Url("a.xml")), 2);
  ASSERT_TRUE(WaitIdle(model));
  EXPECT_EQ(model->GetUnitCount(), 1000);
  EXPECT_EQ(Rows(model, server_.Url("a.xml")).size(), 700u);
}

TEST_F(RemoteModelTest, ReloadWhileDownloadingLeavesNothingOfTheOldCycle) {
  remote_test::WriteSourceList({{"Held", server_.Url("held.xml")}});
  CContactRemoteController::GetInstance();
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  // The old cycle's sub-page is on its way (held by the server).
  ASSERT_TRUE(server_.WaitForRequests("hold/seq.xml", 1));

  // Starts a second cycle while the first one's request is still unanswered. Waiting for the
  // second request ensures that both are held at once.
  EXPECT_TRUE(model->ReloadConfigure());
  ASSERT_TRUE(server_.WaitForRequests("hold/seq.xml", 2));
  // Both answers go out together: the old one is "Entry1", the new "Entry2".
  ASSERT_TRUE(server_.Release("seq.xml"));
  ASSERT_TRUE(WaitIdle(model));

  std::vector<Row> rows = Rows(model, server_.Url("hold/seq.xml"));
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Entry2"}));
  // A count of 1 shows that the old answer left no unit behind either, not merely that its row is
  // hidden.
  EXPECT_EQ(model->GetUnitCount(), 1);
  EXPECT_EQ(model->GetNodeStatus(server_.Url("hold/seq.xml")), 3);
  EXPECT_EQ(model->GetNodeStatus(server_.Url("held.xml")), 3);
  // The late answer was recognised as belonging to the earlier cycle, rather than happening not to
  // arrive.
  EXPECT_TRUE(qyx::TraceContains("older cycle"));
}

TEST_F(RemoteModelTest, PageWithHundredsOfLinksStaysWithinTheCaps) {
  // The query string makes 300 different URLs out of one served page, so the links are not taken
  // for duplicates. Numbering from 1000 keeps every name the same length.
  std::string menu = "<IPPhoneMenu>";
  for (int i = 0; i < 300; ++i)
    menu += "<MenuItem><Name>L" + std::to_string(1000 + i) + "</Name><URL>" + server_.Base() +
            "/dir2.xml?i=" + std::to_string(i) + "</URL></MenuItem>";
  menu += "</IPPhoneMenu>";
  server_.WritePage("wide.xml", menu);
  remote_test::WriteSourceList({{"Wide", server_.Url("wide.xml")}});
  CContactRemoteModel* model = StartAndFinish();

  std::vector<Row> rows = Rows(model, server_.Url("wide.xml"));
  ASSERT_EQ(rows.size(), 300u);
  int fetched = 0, limited = 0;
  for (const Row& r : rows) {
    if (r.status == 3) ++fetched;
    if (r.status == 6) ++limited;
  }
  // Links over the cap stay in the list with status 6; they are limited, not dropped, and do not
  // raise status 18.
  EXPECT_EQ(fetched, model->MaxLinksPerPage());
  EXPECT_EQ(limited, 300 - model->MaxLinksPerPage());
  EXPECT_EQ(server_.TotalRequests(), 1 + model->MaxLinksPerPage());
  EXPECT_FALSE(Status18Up());

  // A lower cap on pages per cycle also holds across pages.
  model->SetLimitsForTest(10, 0, 0);
  EXPECT_EQ(model->ReDownload(CContactRemoteModel::RootKey()), 2);
  ASSERT_TRUE(WaitIdle(model));
  // The ten pages of the second cycle include wide.xml itself, which leaves nine for its links.
  EXPECT_EQ(server_.TotalRequests(), 1 + model->MaxLinksPerPage() + 10);
}

TEST_F(RemoteModelTest, OversizedPagesAndNonHttpLinksAreNotFollowed) {
  std::string big = "<IPPhoneDirectory>";
  while (big.size() < 5000) big += "<DirectoryEntry><Name>Big</Name></DirectoryEntry>";
  // Just over 5000 bytes, so it is above the 4096 set below.
  big += "</IPPhoneDirectory>";
  server_.WritePage("big.xml", big);
  remote_test::WriteSourceList({{"Big", server_.Url("big.xml")}, {"Schemes", server_.Url("schemes.xml")}});
  CContactRemoteController::GetInstance();
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  ASSERT_TRUE(WaitIdle(model));
  // The first cycle has already run under the default limits. The root is downloaded again so that
  // the smaller size limit applies to the same pages.
  model->SetLimitsForTest(0, 0, 4096);
  EXPECT_EQ(model->ReDownload(CContactRemoteModel::RootKey()), 2);
  ASSERT_TRUE(WaitIdle(model));

  EXPECT_EQ(model->GetNodeStatus(server_.Url("big.xml")), 6);
  // Nothing is left of the rows from the first cycle either.
  EXPECT_TRUE(Rows(model, server_.Url("big.xml")).empty());
  // Links that are not web links get the failed status 4 without the page server being asked.
  EXPECT_EQ(model->GetNodeStatus("ftp://127.0.0.1:1/x.xml"), 4);
  EXPECT_EQ(model->GetNodeStatus("file:///etc/passwd"), 4);
  EXPECT_EQ(model->GetNodeStatus(server_.Url("dir2.xml")), 3);
  // Only the two top pages (twice) and the web link (twice) were fetched.
  EXPECT_EQ(server_.TotalRequests(), 6);
}

TEST_F(RemoteModelTest, SourceListIsRecreatedWhenMissingAndCappedAtFiveItems) {
  // Without a folder to write it to, the model runs without slots.
  CContactRemoteController::GetInstance();
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  // No slots at all, as against 6 once the list can be written.
  EXPECT_EQ(model->GetTotalConfigurableItemCount(), 0);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning,
                            "Fail to Preload remote config file "
                            "/config/data/remote_phonebook_list.xml!"),
            1u);
  EXPECT_EQ(model->GetConfiguredItemName(0), "");

  testkit::MakeDirs("/config/data");
  model->ReloadConfigure();
  EXPECT_EQ(model->GetTotalConfigurableItemCount(), 6);
  EXPECT_FALSE(model->IsRemotePhoneBookConfigured());
  // Checked without pumping the bus: with no source configured, the reload leaves the model at
  // rest straight away.
  EXPECT_EQ(model->GetCycleState(), 1);
  EXPECT_NE(testkit::ReadFile("/config/data/remote_phonebook_list.xml").find("root_remote_phonebook"),
            std::string::npos);

  std::vector<std::pair<std::string, std::string>> seven;
  seven.reserve(7);
  // The URLs are empty, so the seven items test the cap on the list without any page to download.
  for (int i = 0; i < 7; ++i) seven.push_back({"S" + std::to_string(i), ""});
  remote_test::WriteSourceList(seven, "Title");
  model->ReloadConfigure();
  EXPECT_EQ(model->GetTotalConfigurableItemCount(), 6);
  std::list<std::string> names;
  model->GetConfiguredList(&names);
  // Five of the seven names are kept, so index 5, the sixth slot, is not a configured item.
  EXPECT_EQ(names.size(), 5u);
  EXPECT_FALSE(model->IsItemConfigured(5));
  EXPECT_EQ(model->GetDisplayName(), "Title");
}

}  // namespace
