// The LDAP model with scripted LDAP actions (made through its factory seam,
// run on the real LDAP worker): cache, running searches, new searches, the
// window copy, answers on each requester's own thread, failures and release.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_controller.h"
#include "ldap_test_support.h"
#include "qyx/trace.h"
#include "testkit/bus.h"
#include "velmora/velmora_test.h"

namespace {

using namespace ldap_test;
using NS_LDAP::CLdapController;
using NS_LDAP::CLdapModel;

// Gives a test LDAP switched on and a scripted factory in place of the default one. Script and
// factory are members, so they must outlast the actions made from them.
class LdapModel : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    kolbrin_TestSetValue("LdapSwitch", "1");
    NS_LDAP::SetLdapActionFactory(&factory_);
    velmora_test::Reset();
    qyx::TraceClear();
  }
  // The order matters: held searches are let go first so that they can finish, then the library is
  // released, and the default factory returns only after finished has caught up with running.
  void TearDown() override {
    script_.ReleaseHold();
    Ldap_Final();
    // Every scripted search has come back before the next test.
    testkit::PumpUntil([&] { return script_.finished.load() == script_.running.load(); });
    NS_LDAP::SetLdapActionFactory(nullptr);
    testkit::BusTest::TearDown();
  }
  // GetInstance creates a missing controller, so a test that checks for release has to use
  // PeekInstance instead.
  CLdapModel* Model() { return CLdapController::GetInstance()->GetModel(); }
  // Asks on the GUI thread and waits for the answer when one is due.
  bool Ask(Receiver& r, const std::string& key, int from, int count) {
    return Ldap_SearchAsync(key, from, count, &r, nullptr);
  }
  bool AskAndWait(Receiver& r, const std::string& key, int from, int count) {
    // Noted before asking, because a cache hit calls the receiver inside Ask; a count taken
    // afterwards would make the wait below run out.
    const std::size_t before = r.Count();
    if (!Ask(r, key, from, count)) return false;
    return testkit::PumpUntil([&] { return r.Count() > before; });
  }

  Script script_;
  ScriptedFactory factory_{&script_};
};

// The 25 rows have the positions 0 to 24. Window 20/10 is therefore cut to the 5 rows from
// Name1020 on, and window 25/10 starts past the end.
TEST_F(LdapModel, SameKeyAndConfigurationIsServedFromTheCacheWithItsOwnWindow) {
  script_.SetRows(NumberedRows(25));
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "Na", 0, 10));
  Answer a = r.Last();
  EXPECT_EQ(0, a.error);
  EXPECT_EQ(25, a.total);
  ASSERT_EQ(10u, a.rows.size());
  EXPECT_EQ("Name1000", a.rows.front().first);
  EXPECT_EQ(CLdapModel::STATE_DONE, Model()->GetLastSearch().m_nState);

  // At once, inside the call, with its own window, no second action.
  ASSERT_TRUE(Ask(r, "Na", 20, 10));
  ASSERT_EQ(2u, r.Count());
  a = r.Last();
  EXPECT_EQ(20, a.from);
  EXPECT_EQ(10, a.count);
  EXPECT_EQ(25, a.total);
  ASSERT_EQ(5u, a.rows.size());
  EXPECT_EQ("Name1020", a.rows.front().first);
  EXPECT_EQ(std::this_thread::get_id(), a.thread);
  EXPECT_EQ(1, script_.Searches());

  // A window past the end of non-empty rows is refused, receiver not called.
  EXPECT_FALSE(Ask(r, "Na", 25, 10));
  EXPECT_EQ(2u, r.Count());
  // Another key searches.
  ASSERT_TRUE(AskAndWait(r, "Nb", 0, 10));
  EXPECT_EQ(2, script_.Searches());
}

// The changes pile up, so each pass differs from the one before in a single key. The second
// request of a pass shows that the changed configuration has become the new snapshot. The count
// starts at 1 for the first request and ends at 14 after thirteen changes.
TEST_F(LdapModel, ChangingAnyOneSnapshotKeyStartsANewSearch) {
  script_.SetRows(NumberedRows(3));
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "Na", 0, 0));
  const struct {
    const char* key;
    const char* value;
  } changes[] = {
      {"LdapNameFilter", "(cn=%*)"},    {"LdapNumberFilter", "(mobile=%*)"},
      {"LdapServer", "10.0.0.9"},       {"LdapBase", "o=x"},
      {"LdapUserName", "cn=u"},         {"LdapUserPassword", "pw-1"},
      {"LdapNameAttr", "sn"},           {"LdapNumberAttr", "mobile"},
      {"LdapResultDisplayName", "%cn"}, {"LdapPort", "1389"},
      {"LdapProtocolVersion", "2"},     {"LdapMaxHits", "7"},
      {"LdapSortSwitch", "1"},
  };
  int searches = 1;
  for (const auto& c : changes) {
    kolbrin_TestSetValue(c.key, c.value);
    ASSERT_TRUE(AskAndWait(r, "Na", 0, 0)) << c.key;
    EXPECT_EQ(++searches, script_.Searches()) << c.key;
    // Unchanged again: from the cache.
    ASSERT_TRUE(Ask(r, "Na", 0, 0)) << c.key;
    EXPECT_EQ(searches, script_.Searches()) << c.key;
  }
}

// Hold keeps the first search from answering, so the worker's request finds it running and joins
// it. Windows 0/5 and 5/5 are cut from the same 12 rows and start at Name1000 and Name1005. The
// worker's receiver is made and deleted on the worker itself.
TEST_F(LdapModel, RequestersOfOneRunningSearchAreAnsweredEachOnItsOwnThread) {
  script_.SetRows(NumberedRows(12));
  script_.Hold();
  Receiver gui;
  RequesterThread worker;
  const std::thread::id workerId = worker.Id();
  Receiver* onWorker = nullptr;
  worker.Run([&] { onWorker = new Receiver; });

  ASSERT_TRUE(Ask(gui, "Na", 0, 5));
  bool asked = false;
  worker.Run([&] { asked = Ldap_SearchAsync("Na", 5, 5, onWorker, msgGetCurrentThreadObject()); });
  EXPECT_TRUE(asked);
  ASSERT_TRUE(testkit::WaitUntil([&] { return script_.running.load() == 1; }));
  EXPECT_EQ(1, Model()->GetPendingCount());  // one search, two requesters
  script_.ReleaseHold();

  // The GUI receiver is answered through this thread's queue, so the wait has to pump messages.
  ASSERT_TRUE(testkit::PumpUntil([&] { return gui.Count() == 1 && onWorker->Count() == 1; }));
  EXPECT_EQ(std::this_thread::get_id(), gui.Last().thread);
  EXPECT_EQ(workerId, onWorker->Last().thread);
  EXPECT_EQ(0, gui.Last().from);
  EXPECT_EQ("Name1000", gui.Last().rows.front().first);
  EXPECT_EQ(5, onWorker->Last().from);
  EXPECT_EQ("Name1005", onWorker->Last().rows.front().first);
  EXPECT_EQ(12, onWorker->Last().total);
  EXPECT_EQ(1, script_.Searches());
  worker.Run([&] { delete onWorker; });
}

// The row with both fields empty is skipped, which leaves 3 of 4. Window 1/1 counts only the rows
// that are left and so finds Bob, who is third in the raw list.
TEST_F(LdapModel, RowsWithoutANameAreNameUnknownAndEmptyRowsAreNotCounted) {
  script_.SetRows({{"", "123"}, {"", ""}, {"Bob", "9"}, {"Eve", ""}});
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "x", 0, 0));
  const Answer a = r.Last();
  EXPECT_EQ(3, a.total);
  EXPECT_EQ((Pairs{{"Name Unknown", "123"}, {"Bob", "9"}, {"Eve", ""}}), a.rows);
  ASSERT_TRUE(Ask(r, "x", 1, 1));
  EXPECT_EQ((Pairs{{"Bob", "9"}}), r.Last().rows);
}

// The script has no rows, so the search succeeds with nothing. Window 10/10 lies past the end, but
// the window check is skipped when there are no rows to deliver.
TEST_F(LdapModel, NoHitsIsASuccessWithTotalZero) {
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "zz", 0, 10));
  EXPECT_EQ(0, r.Last().error);
  EXPECT_EQ(0, r.Last().total);
  EXPECT_TRUE(r.Last().rows.empty());
  // From the cache as well, for any window.
  ASSERT_TRUE(Ask(r, "zz", 10, 10));
  EXPECT_EQ(2u, r.Count());
  EXPECT_EQ(0, r.Last().total);
}

// The refusals come before an action is made, so even after pumping neither the receiver nor the
// script has seen anything.
TEST_F(LdapModel, RefusedRequestsAndTheSwitches) {
  Receiver r;
  EXPECT_FALSE(Ldap_SearchAsync("", 0, 0, &r, nullptr));
  EXPECT_FALSE(Ldap_SearchAsync("a", 0, 0, nullptr, nullptr));
  for (const char* off : {"0", "2", "-1"}) {
    kolbrin_TestSetValue("LdapSwitch", off);
    EXPECT_FALSE(Ldap_IsOn()) << off;
    EXPECT_FALSE(Ldap_SearchAsync("a", 0, 0, &r, nullptr)) << off;
  }
  testkit::Pump();
  EXPECT_EQ(0u, r.Count());
  EXPECT_EQ(0, script_.Searches());

  Ldap_SetStatus(true);
  EXPECT_TRUE(Ldap_IsOn());
  EXPECT_EQ(1, kolbrin_GetConfigInt("LdapSwitch"));
  EXPECT_EQ("LDAP", Ldap_GetName());
  Ldap_SetName("Corporate");
  EXPECT_EQ("Corporate", Ldap_GetName());
  Ldap_SetCallInSearch(true);
  EXPECT_TRUE(Ldap_IsCallInSearchOn());
  EXPECT_FALSE(Ldap_IsCallOutSearchOn());
  Ldap_SetCallOutSearch(true);
  EXPECT_TRUE(Ldap_IsCallOutSearchOn());
  Ldap_SetCallInSearch(false);
  EXPECT_FALSE(Ldap_IsCallInSearchOn());
}

// The second request repeats key and configuration yet searches again, because only STATE_DONE is
// served from the cache. The password is a distinctive text so that the trace can be checked for
// it at the end.
TEST_F(LdapModel, FailedSearchHandsTheFailedActionOverAndIsSearchedAgain) {
  kolbrin_TestSetValue("LdapUserPassword", "Vq7-secret-Zt");
  script_.code = 57;
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "Na", 0, 10));
  EXPECT_EQ(57, r.Last().error);
  EXPECT_EQ("Na", r.Last().key);
  EXPECT_EQ(CLdapModel::STATE_FAILED, Model()->GetLastSearch().m_nState);
  script_.code = 0;
  script_.SetRows(NumberedRows(2));
  ASSERT_TRUE(AskAndWait(r, "Na", 0, 10));
  EXPECT_EQ(2, script_.Searches());
  EXPECT_EQ(0, r.Last().error);
  EXPECT_EQ(2, r.Last().total);
  EXPECT_TRUE(qyx::TraceContains("--Ldap model"));
  EXPECT_FALSE(qyx::TraceContains("Vq7-secret-Zt"));
}

// The library is released while the action is held on the worker. The sink outlives the model
// through the action's reference, finds itself detached and drops the answer.
TEST_F(LdapModel, ReleaseDuringASearchLeavesTheAnswerToNobody) {
  script_.Hold();
  Receiver r;
  ASSERT_TRUE(Ask(r, "Na", 0, 10));
  ASSERT_TRUE(testkit::WaitUntil([&] { return script_.running.load() == 1; }));
  Ldap_Final();
  EXPECT_EQ(nullptr, CLdapController::PeekInstance());
  script_.ReleaseHold();
  ASSERT_TRUE(testkit::WaitUntil([&] { return script_.finished.load() == 1; }));
  // The condition is never true, so this pumps until its limit and gives a stray answer time to
  // show up.
  testkit::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(0u, r.Count());
  // A new model starts empty and searches again.
  ASSERT_TRUE(AskAndWait(r, "Na", 0, 10));
  EXPECT_EQ(2, script_.Searches());
}

// Both results, 0 and 1, come back unchanged, so callers see what the talk logic returned.
TEST_F(LdapModel, CallOutDialsWithNoAccountChosen) {
  velmora_test::SetResult("talkLogic_CallOut", 0);
  EXPECT_EQ(0, CLdapController::GetInstance()->CallOut("5551234", "Bob"));
  velmora_test::SetResult("talkLogic_CallOut", 1);
  EXPECT_EQ(1, CLdapController::GetInstance()->CallOut("5551234", "Bob"));
  ASSERT_EQ(2u, velmora_test::CountOf("talkLogic_CallOut"));
}

}  // namespace
