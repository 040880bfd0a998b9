// The unified search's sources file and its engine, driven directly: the
// real book (a contact file), remote phonebooks from the directory's
// loopback server, the real call history and the LDAP model with scripted
// LDAP actions.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "ldap/ldap_controller.h"
#include "remote_book_support.h"
#include "remote_test_util.h"
#include "search_test_support.h"
#include "testkit/bus.h"

namespace {

using namespace search_test;
using NS_SS::CSuperSearchAction;
using NS_SS::CSuperSearchModel;
using NS_SS::SuperSearchCfgListData;

std::vector<std::string> Enabled() {
  CSuperSearchModel model;
  SuperSearchCfgListData list;
  EXPECT_TRUE(model.GetEnableCfgList(&list));
  std::vector<std::string> ids;
  for (const auto& i : list.m_listCfg) ids.push_back(i.m_strIdName);
  return ids;
}

class SourcesFile : public testkit::BusTest {};

TEST_F(SourcesFile, OrderAndCutOff) {
  const struct {
    const char* what;
    std::vector<Source> items;
    std::vector<std::string> enabled;
  } cases[] = {
      {"priorities 3 1 2", {{"c", "1", "3"}, {"a", "1", "1"}, {"b", "1", "2"}}, {"a", "b", "c"}},
      {"equal priorities keep document order",
       {{"x", "1", "2"}, {"y", "1", "2"}, {"w", "1", "1"}},
       {"w", "x", "y"}},
      {"nothing after a disabled item", {{"a", "1", "1"}, {"off", "0", "2"}, {"late", "1", "255"}}, {"a"}},
      {"255 before every disabled item", {{"late", "1", "255"}, {"a", "1", "1"}}, {"a", "late"}},
      {"enable 2 is disabled", {{"two", "2", "1"}, {"a", "1", "3"}}, {"a"}},
      {"no priority sorts first", {{"a", "1", "1"}, {"zero", "1", ""}}, {"zero", "a"}},
      {"no enable attribute", {{"a", "", "1"}}, {}},
  };
  for (const auto& c : cases) {
    WriteSources(c.items);
    EXPECT_EQ(c.enabled, Enabled()) << c.what;
  }
}

TEST_F(SourcesFile, MissingOrBrokenFileGivesNoSources) {
  EXPECT_TRUE(Enabled().empty());  // no file
  testkit::WriteFile("/config/data/super_search.xml", "<root_super_search><item");
  EXPECT_TRUE(Enabled().empty());
  testkit::WriteFile("/config/data/super_search.xml", "<other><item id_name=\"a\" enable=\"1\"/></other>");
  EXPECT_TRUE(Enabled().empty());
  CSuperSearchModel model;
  EXPECT_FALSE(model.ReloadConfigure());
  EXPECT_FALSE(model.GetEnableCfgList(nullptr));
  WriteOrder({"a"});
  EXPECT_TRUE(model.ReloadConfigure());
  ASSERT_EQ(1u, model.GetItems().size());
  EXPECT_EQ("a shown", model.GetItems().front().m_strDisplayName);
}

class EngineTest : public SearchTest {};

TEST_F(EngineTest, KeysPickNumberOrNameMode) {
  calllog_test::WriteContacts({{"Ann", "5100", ""}, {"+1 Club", "777", ""}});
  WriteOrder({NS_SS::kLocalSourceId});
  const struct {
    const char* key;
    int mode;
  } cases[] = {{"5", CSuperSearchAction::MODE_NUMBER},
               {"*1", CSuperSearchAction::MODE_NUMBER},
               {"#", CSuperSearchAction::MODE_NUMBER},
               {"a", CSuperSearchAction::MODE_NAME},
               {"+1", CSuperSearchAction::MODE_NAME}};
  for (const auto& c : cases) {
    Search("");  // every case starts a full search
    const Page p = Search(c.key);
    EXPECT_EQ(c.mode, Engine()->GetSearchMode()) << c.key;
    EXPECT_EQ(c.key, p.key);
  }
  EXPECT_EQ((Pairs{{"Ann", "5100"}}), Search("5").rows);
  EXPECT_EQ((Pairs{{"Ann", "5100"}}), Search("A").rows);  // name prefixes in any case
}

TEST_F(EngineTest, LongerKeysNarrowAndOnlyLdapIsAskedAgain) {
  calllog_test::WriteContacts({{"Ann", "1234", ""}, {"Bob", "1299", ""}, {"Cid", "1500", ""}});
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId, NS_SS::kCallLogSourceId});
  script_.byKey["1"] = {{"Lars", "1777"}};
  script_.byKey["12"] = {{"Lars", "1277"}};
  script_.byKey["123"] = {{"Lars", "1230"}};
  auto waitLdap = [&](const std::string& key) {
    return testkit::PumpUntil([&] {
      const Page p = receiver_.LastCarrier();
      return p.key == key && !p.rows.empty() && p.rows.back().first == "Lars";
    });
  };
  Search("1");
  ASSERT_TRUE(waitLdap("1"));
  EXPECT_EQ(4, receiver_.LastCarrier().total);
  Search("12");
  ASSERT_TRUE(waitLdap("12"));
  EXPECT_EQ((Pairs{{"Ann", "1234"}, {"Bob", "1299"}, {"Lars", "1277"}}), receiver_.LastCarrier().rows);
  Search("123");
  ASSERT_TRUE(waitLdap("123"));
  EXPECT_EQ((Pairs{{"Ann", "1234"}, {"Lars", "1230"}}), receiver_.LastCarrier().rows);
  EXPECT_EQ(1, Engine()->GetFullSearchCount());
  EXPECT_EQ(2, Engine()->GetNarrowCount());
  EXPECT_EQ((std::vector<std::string>{"1", "12", "123"}), script_.keys);  // the probes

  // Not an extension: a full search.
  Search("12");
  ASSERT_TRUE(waitLdap("12"));
  EXPECT_EQ(2, Engine()->GetFullSearchCount());
  EXPECT_EQ((Pairs{{"Ann", "1234"}, {"Bob", "1299"}, {"Lars", "1277"}}), receiver_.LastCarrier().rows);
  // The same key again only copies (LDAP is not asked).
  const int ldapSearches = script_.Searches();
  const Page again = Search("12");
  EXPECT_EQ(1, Engine()->GetCopyCount());
  EXPECT_EQ(ldapSearches, script_.Searches());
  EXPECT_EQ(3, again.total);
}

TEST_F(EngineTest, ContactNumbersGiveOneRowEachAndRepeatedPairsAreDropped) {
  calllog_test::WriteContacts({{"Mia", "5001", "5002"}});
  AddCall(1, 1000, "5001", "Mia");
  AddCall(1, 1001, "5003", "Neil");
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kCallLogSourceId});
  const Page p = Search("500");
  EXPECT_EQ((Pairs{{"Mia", "5001"}, {"Mia", "5002"}, {"Neil", "5003"}}), p.rows);
  EXPECT_EQ(3, p.total);
  // Narrowing by the second number keeps the office row (its mobile number
  // matches) and the mobile row.
  EXPECT_EQ((Pairs{{"Mia", "5001"}, {"Mia", "5002"}}), Search("5002").rows);
}

// Narrowing takes the rows a key one byte longer keeps from what was
// prepared after the last page, compares the rows' first four or eight
// bytes for other keys that short and their texts beyond: for keys typed
// one byte at a time or several at once, in number mode (numbers and the
// names' keypad strings) and name mode, letters in either case, fields
// exactly as long as the key, for the whole result and for a window, each
// narrowed page must be (that window of) the one a full search for the same
// key gives.
TEST_F(EngineTest, NarrowedPagesEqualFullSearchesForShortAndLongKeys) {
  calllog_test::WriteContacts({{"Anna Berg", "0123456789012", "01234"},
                               {"anna berger", "0123456780", "0129"},
                               {"ANNABELLE", "01234567890123", ""},
                               {"Annabel Lee", "012", "0123456789"},
                               {"Anja", "2662", "01234567"},
                               {"Bo", "1", "01"}});
  AddCall(1, 1000, "01234567891", "Anne");
  AddCall(1, 1001, "0123456789012", "Anna Berg");
  AddCall(1, 1002, "0123", "ann");
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kCallLogSourceId});
  auto byteByByte = [](const std::string& typed) {
    std::vector<std::string> keys;
    for (std::size_t n = 1; n <= typed.size(); ++n) keys.push_back(typed.substr(0, n));
    return keys;
  };
  const std::vector<std::vector<std::string>> typings = {
      byteByByte("01234567890123"),
      byteByByte("annabelle"),
      byteByByte("ANNA BERGER"),
      byteByByte("26624"),
      {"0", "012", "0123456", "01234567", "012345678901"},
      {"a", "ann", "annabel l"},
      {"01", "0123456789012"},
      {"2", "266", "2662"},
  };
  const std::pair<int, int> windows[] = {{0, 0}, {1, 2}};
  for (const auto& window : windows) {
    for (const std::vector<std::string>& keys : typings) {
      std::vector<Page> narrowed;
      narrowed.reserve(keys.size());
      Search("");
      const int narrowsBefore = Engine()->GetNarrowCount();
      for (const std::string& key : keys) narrowed.push_back(Search(key, window.first, window.second));
      EXPECT_EQ(static_cast<int>(keys.size()) - 1, Engine()->GetNarrowCount() - narrowsBefore);
      // A full search with a window delivers as soon as its first sources
      // fill it, so the windowed pages are compared with that window of the
      // complete result, from the first narrowed key on.
      for (std::size_t n = window.second == 0 ? 0 : 1; n < keys.size(); ++n) {
        Search("");
        const Page full = Search(keys[n]);
        SCOPED_TRACE(keys[n] + " from " + std::to_string(window.first));
        Pairs expected;
        for (int i = window.first; i < static_cast<int>(full.rows.size()); ++i)
          if (window.second == 0 || i < window.first + window.second) expected.push_back(full.rows[i]);
        EXPECT_EQ(expected, narrowed[n].rows);
        EXPECT_EQ(full.total, narrowed[n].total);
        EXPECT_EQ(full.key, narrowed[n].key);
      }
    }
  }
}

// LDAP's rows leave the duplicate filter before each new request, also
// when a narrowing key drops no other row (the filter is then kept, not
// rebuilt): the same 300 rows answered again all come back, and the one
// equal to a contact's pair stays out.
TEST_F(EngineTest, LdapRowsAnsweredAgainForANarrowingKeyAreAllKept) {
  calllog_test::WriteContacts({{"Ann", "1234", ""}, {"Bob", "1299", ""}});
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId});
  ldap_test::Pairs rows = {{"Ann", "1234"}};
  for (int i = 0; i < 300; ++i)
    rows.emplace_back("Ldap " + std::to_string(i), "12" + std::to_string(1000 + i));
  script_.SetRows(rows);
  auto settled = [&](const std::string& key) {
    return testkit::PumpUntil([&] {
      const Page p = receiver_.LastCarrier();
      return p.key == key && p.total == 302;
    });
  };
  Search("1");
  ASSERT_TRUE(settled("1"));
  Search("12");
  ASSERT_TRUE(settled("12"));
  Search("12");  // the same key: copied, LDAP not asked
  EXPECT_EQ(302, receiver_.LastCarrier().total);
  EXPECT_EQ(1, Engine()->GetNarrowCount());
}

TEST_F(EngineTest, EmptyKeyGivesTheRecentCallsWhenSwitchedOn) {
  for (int i = 0; i < 12; ++i) AddCall(1, 2000 + i, std::to_string(600 + i), "");
  WriteOrder({NS_SS::kCallLogSourceId});
  kolbrin_TestSetValue("SuperSearchRecentSwitch", "1");
  Page p = Search("");
  EXPECT_EQ(10, p.count);
  EXPECT_EQ(10u, p.rows.size());
  EXPECT_EQ("", p.key);
  kolbrin_TestSetValue("SuperSearchRecentSwitch", "0");
  p = Search("");
  EXPECT_EQ(0, p.total);
  EXPECT_TRUE(p.rows.empty());
}

TEST_F(EngineTest, UnknownSourceGetsNoSlotAndThePageStillArrives) {
  calllog_test::WriteContacts({{"Ann", "5100", ""}});
  WriteOrder({NS_SS::kLocalSourceId, "local_directory_serch"});
  const Page p = Search("5");
  EXPECT_EQ((Pairs{{"Ann", "5100"}}), p.rows);
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{{NS_SS::kLocalSourceId, 0}}),
            Engine()->GetSlotStates());
  EXPECT_TRUE(qyx::TraceContains("local_directory_serch"));
}

TEST_F(EngineTest, SlowLdapGivesAPartialPageAfter100MsThenTheCompletePage) {
  calllog_test::WriteContacts({{"Abe", "100", ""}, {"Amy", "200", ""}});
  AddCall(1, 1000, "300", "Ava");
  WriteOrder({NS_SS::kLdapSourceId, NS_SS::kLocalSourceId, NS_SS::kCallLogSourceId});
  script_.byKey["a"] = {{"Alf", "900"}, {"NoNumber", ""}};
  script_.Hold();
  testkit::ManualClock clock;
  ASSERT_TRUE(Queue("a", 0, 0));
  NS_TA::CTaskAction* task = Engine();
  // The pass delivered nothing: the receiver gets the engine itself.
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver_.Count() == 1 && task->GetReferCount() == 1; }));
  EXPECT_EQ(NS_TA::TA_REQUEST_SUPER_SEARCH, receiver_.Pages()[0].type);
  clock.Advance(99);
  testkit::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(0u, receiver_.CarrierCount());
  clock.Advance(1);
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver_.CarrierCount() == 1; }));
  EXPECT_EQ((Pairs{{"Abe", "100"}, {"Amy", "200"}, {"Ava", "300"}}), receiver_.LastCarrier().rows);
  script_.ReleaseHold();
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver_.CarrierCount() == 2; }));
  // LDAP moved last; its row without a number is left out.
  EXPECT_EQ((Pairs{{"Abe", "100"}, {"Amy", "200"}, {"Ava", "300"}, {"Alf", "900"}}),
            receiver_.LastCarrier().rows);
  EXPECT_EQ(4, receiver_.LastCarrier().total);
}

TEST_F(EngineTest, AnAnswerForAnOlderKeyIsRefused) {
  calllog_test::WriteContacts({{"Abe", "100", ""}});
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId});
  script_.byKey["a"] = {{"Old answer", "111"}};
  script_.byKey["ab"] = {{"Abby", "222"}};
  script_.Hold();
  ASSERT_TRUE(Queue("a"));
  ASSERT_TRUE(testkit::WaitUntil([&] { return script_.running.load() == 1; }));
  ASSERT_TRUE(Queue("ab"));
  NS_TA::CTaskAction* task = Engine();
  ASSERT_TRUE(testkit::PumpUntil([&] { return task->GetReferCount() == 1; }));
  script_.ReleaseHold();
  ASSERT_TRUE(testkit::PumpUntil([&] {
    const Page p = receiver_.LastCarrier();
    return p.key == "ab" && !p.rows.empty() && p.rows.back().first == "Abby";
  }));
  for (const Page& p : receiver_.Carriers())
    for (const auto& row : p.rows) EXPECT_NE("Old answer", row.first);
  EXPECT_EQ((Pairs{{"Abe", "100"}, {"Abby", "222"}}), receiver_.LastCarrier().rows);
}

TEST_F(EngineTest, WindowAppliesOnceToTheMergedRowsLdapIncluded) {
  std::vector<calllog_test::Contact> contacts;
  contacts.reserve(8);
  for (int i = 0; i < 8; ++i) contacts.push_back({"Local" + std::to_string(i), std::to_string(700 + i), ""});
  calllog_test::WriteContacts(contacts);
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId});
  for (int i = 0; i < 20; ++i)
    script_.byKey["7"].push_back({"Remote" + std::to_string(10 + i), std::to_string(7100 + i)});
  Queue("7", 10, 10);
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver_.LastCarrier().total == 28; }));
  const Page p = receiver_.LastCarrier();
  ASSERT_EQ(10u, p.rows.size());
  EXPECT_EQ((std::pair<std::string, std::string>{"Remote12", "7102"}), p.rows.front());  // merged row 10
  EXPECT_EQ((std::pair<std::string, std::string>{"Remote21", "7111"}), p.rows.back());   // merged row 19
  EXPECT_EQ(10, p.from);
  EXPECT_EQ(10, p.count);
}

TEST_F(EngineTest, AKeyChangedDuringAPassDeliversNoPageForTheOldKey) {
  calllog_test::WriteContacts({{"Five", "5000", ""}, {"Six", "6000", ""}});
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId});
  {
    std::lock_guard<std::mutex> g(script_.m);
    script_.blockCreate = true;  // the pass stops inside its LDAP request
  }
  ASSERT_TRUE(Queue("5"));
  ASSERT_TRUE(testkit::WaitUntil([&] {
    std::lock_guard<std::mutex> g(script_.m);
    return script_.createBlocked;
  }));
  ASSERT_TRUE(Queue("6"));  // on the GUI thread while the pass for "5" runs
  {
    std::lock_guard<std::mutex> g(script_.m);
    script_.blockCreate = false;
  }
  script_.cv.notify_all();
  ASSERT_TRUE(testkit::PumpUntil([&] {
    const Page p = receiver_.LastCarrier();
    return p.key == "6" && !p.rows.empty();
  }));
  testkit::PumpUntil([] { return false; }, 150);
  for (const Page& p : receiver_.Carriers()) EXPECT_EQ("6", p.key);
  for (const Page& p : receiver_.Pages()) EXPECT_EQ(std::this_thread::get_id(), p.thread);
}

// The requester releases the engine (as the controller's release does) the
// moment the page with LDAP's rows arrives, on a thread of its own, while
// the worker may still be in the step that handed that page over; and an
// answer that arrives after the release is dropped. The engine must not be
// used once it is released (the address sanitizer sees such a use).
class ReleasingReceiver : public PageReceiver {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    PageReceiver::OnTaskActionCallback(action);
    if (action->GetRequestType() != NS_TA::TA_REQUEST_SUPER_SEARCH_CB_DATA) return;
    const SuperSearchListData list = static_cast<NS_SS::CSuperSearchCBData*>(action)->GetResultList();
    if (list.m_listData.empty() || list.m_listData.back().m_strDisplayName != "Remote") return;
    if (CSuperSearchAction* engine = engine_.exchange(nullptr)) {
      engine->Stop();
      SuperSearch_DestroySearchAction(engine);
      ++released_;
    }
  }
  std::atomic<CSuperSearchAction*> engine_{nullptr};
  std::atomic<int> released_{0};
};

TEST_F(EngineTest, ReleasedWhileItsLdapAnswerIsHandledTheEngineIsNotUsedAgain) {
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kLdapSourceId});
  script_.SetRows({{"Remote", "5550"}});
  ldap_test::RequesterThread thread;
  ReleasingReceiver receiver;
  receiver.SetCallBackThread(&thread);
  auto makeEngine = [] {
    CSuperSearchAction* engine = SuperSearch_CreateSearchAction();
    CSuperSearchModel model;
    SuperSearchCfgListData list;
    model.GetEnableCfgList(&list);
    engine->SetSourceList(list);
    return engine;
  };
  auto queue = [&](CSuperSearchAction* engine, const std::string& key) {
    NS_TA::CTaskAction* task = engine;
    task->SetSync(false);
    task->SetRead(true);
    engine->SetReceiver(&receiver);
    engine->SetKey(key);
    return TaskAction_ExecAction(task);
  };
  for (int round = 0; round < 40; ++round) {
    // A key of its own each round: LDAP searches rather than answering
    // from its cache inside the pass.
    CSuperSearchAction* engine = makeEngine();
    receiver.engine_ = engine;
    ASSERT_TRUE(queue(engine, std::to_string(5000 + round)));
    ASSERT_TRUE(testkit::PumpUntil([&] { return receiver.released_.load() == round + 1; })) << round;
  }
  // Released before LDAP answers: the answer reaches nobody.
  script_.Hold();
  CSuperSearchAction* engine = makeEngine();
  ASSERT_TRUE(queue(engine, "59"));
  ASSERT_TRUE(testkit::WaitUntil([&] { return script_.running.load() == script_.finished.load() + 1; }));
  NS_TA::CTaskAction* task = engine;
  ASSERT_TRUE(testkit::PumpUntil([&] { return task->GetReferCount() == 1; }));
  const std::size_t before = receiver.Count();
  engine->Stop();
  SuperSearch_DestroySearchAction(engine);
  script_.ReleaseHold();
  ASSERT_TRUE(testkit::PumpUntil([&] { return script_.finished.load() == script_.running.load(); }));
  NS_LDAP::CLdapModel* ldap = NS_LDAP::CLdapController::GetInstance()->GetModel();
  ASSERT_TRUE(testkit::PumpUntil([&] { return ldap->GetPendingCount() == 0; }));
  // The worker is past the answer's hand-over, and the receiver's thread past
  // anything it was sent.
  QYX_MsgQueueHelper::chThreadLocal* worker =
      uCSystemShareHelpergetGlobalObject()->GetLocalThreadByName("ThreadLocalContactSearch");
  ASSERT_NE(nullptr, worker);
  msgSendMsgToThread(worker->GetThreadHandle(), 0x9302, 0, 0);
  thread.Run([] {});
  EXPECT_EQ(before, receiver.Count());
  EXPECT_EQ(40, receiver.released_.load());
}

// ------------------------------------------------------- remote phonebooks

class EngineRemote : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    search_test::SilenceRemoteStatus();
    ASSERT_TRUE(server_.Start());
    search_test::ServeCompanyBook(server_);
  }
  void TearDown() override {
    NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    server_.Stop();
    SearchTest::TearDown();
  }
  void Download() {
    NS_DIRECTORY::CContactRemoteController::GetInstance();
    auto* model = NS_DIRECTORY::CContactRemoteModel::GetInstance();
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return model->GetCycleState() == 1 && model->GetPendingCount() == 0; }, 10000));
  }
  remote_test::PageServer server_;
};

TEST_F(EngineRemote, NothingBeforeTheFirstRebuildThenRowsForEveryNumber) {
  WriteOrder({NS_SS::kRemoteSourceId});
  Download();
  EXPECT_TRUE(Search("5559").rows.empty());  // no 0x71E yet
  ASSERT_TRUE(Engine()->MyDealRemoteMessage());
  // Matched by its second number: rows for both numbers.
  EXPECT_EQ((Pairs{{"Lena", "5559"}, {"Lena", "7000"}}), Search("555").rows);
  EXPECT_EQ((Pairs{{"Kate", "2345"}}), Search("ka").rows);
  // An equal pair is not inserted twice; a new one goes in name order.
  CSuperSearchAction::ItemData row;
  row.m_strName = "Kate";
  row.m_strNumber = "2345";
  EXPECT_EQ(-1, Engine()->MyInsertRemoteResult(row));
  row.m_strName = "Abe";
  EXPECT_EQ(0, Engine()->MyInsertRemoteResult(row));
}

}  // namespace
