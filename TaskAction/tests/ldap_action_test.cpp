// The LDAP action against a real slapd on 127.0.0.1 and against loopback
// servers that stop answering, run on its worker and delivered to a
// receiver on the test's thread.
#define LDAP_DEPRECATED 0
#include "TaskAction/ldap_action.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_thread.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldapclient/ldapclient.h"
#include "ldapclient/ldapclient_test.h"
#include "probe.h"
#include "qyx/trace.h"
#include "silent_servers.h"
#include "slapd_fixture.h"
#include "slapd_launcher.h"

namespace {

using NS_TA::CLdapAction;
using NS_TA::LDAPITEMINFO;
using Clock = std::chrono::steady_clock;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// This value goes into the seeded entry and into the client's configuration, so both sides agree.
// PasswordNeverTraced also searches for its first eight characters as a literal, which has to be
// changed together with it.
const char* kReaderPassword = "Qz-81kLm-reader";

// Entries are added in this order; the server answers in it, which is not
// the sorted order.
std::string SeedLdif() {
  // The explicit std::string is needed for the concatenation below, since two C strings cannot be
  // added. The blank line after each entry is what separates records in LDIF.
  return std::string(
             "dn: uid=z1,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\nuid: z1\ncn: Zed Same\nsn: Same\ntelephoneNumber: 7002\n\n"
             "dn: uid=z2,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\nuid: z2\ncn: Zed Same\nsn: Same\ntelephoneNumber: 7001\n\n"
             "dn: cn=Mia Same,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Mia Same\nsn: Same\ntelephoneNumber: 5009\nmobile: 5001\n\n"
             "dn: cn=Abe Same,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Abe Same\nsn: Same\ntelephoneNumber: 1001\n\n"
             "dn: cn=Paren (Office),ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Paren (Office)\nsn: Paren\ntelephoneNumber: 4004\n\n"
             "dn: cn=Phone Reader,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Phone Reader\nsn: Reader\nuserPassword: ") +
         kReaderPassword + "\n";
}

// One entry can give several pairs: Mia's telephoneNumber 5009 and mobile 5001 become two, ordered
// by number. The two entries named Zed Same are seeded with 7002 before 7001, so sorting by name
// alone would not produce this list.
const Pairs kSameSorted = {{"Abe Same", "1001"},
                           {"Mia Same", "5001"},
                           {"Mia Same", "5009"},
                           {"Zed Same", "7001"},
                           {"Zed Same", "7002"}};

void Set(const std::string& key, const std::string& value) { ldaptest::SetConfig(key, value); }

void Configure(const std::string& server, int port) {
  ldaptest::ConfigureReader(server, port, kReaderPassword);
}

// The order of the items is kept, so comparing the result with an expected list checks the order
// too.
Pairs ToPairs(const std::list<LDAPITEMINFO>& items) {
  Pairs out;
  for (const LDAPITEMINFO& i : items) out.emplace_back(i.name, i.number);
  return out;
}

// What the client itself answers for a key, in its order.
Pairs ClientOrder(const std::string& key) {
  // The reference for the unsorted test, taken from the client without the action in between. The
  // client's calls return 0 on failure, and a failure at any step gives an empty list, so a caller
  // must check the size before trusting a comparison.
  Pairs out;
  int handle = 0;
  if (quorvex_ldap_bind(&handle) == 0) return out;
  int msgid = 0;
  if (quorvex_ldap_search(&handle, &msgid, key.c_str()) != 0) {
    timeval tv{15, 0};
    quorvex_ldap_record* first = nullptr;
    if (quorvex_ldap_result(&handle, msgid, &tv, &first) != 0) {
      for (const quorvex_ldap_record* r = first; r != nullptr; r = r->next)
        out.emplace_back(r->name, r->number);
      // The loop has copied each name and number into strings of its own, so the record list can
      // be released here.
      quorvex_ldap_memfree(first);
    }
  }
  // Reached whenever the bind succeeded, also after a failed search or result, so the handle is
  // not left open. UnansweredSearchGives59AfterTheWaitThenBindsAgainAndSucceeds expects a count of
  // zero open handles.
  quorvex_ldap_ubind(&handle);
  return out;
}

// Records the thread it ran on.
class WatchedLdapAction : public CLdapAction {
 public:
  bool Exec() override {
    thread_ = probe::CurrentThreadName();  // read only after delivery
    return CLdapAction::Exec();
  }
  std::string thread_;
};

// Runs the action on its worker and waits for the delivery on the test's
// thread. False when it did not arrive in time.
bool RunAsync(CLdapAction* action, probe::Receiver* receiver, int timeoutMs = 10000) {
  action->SetSync(false);
  action->SetCallback(receiver);
  // Taken before the action starts, so a quick delivery is not missed and a receiver can serve
  // several runs: with one delivery already recorded, the second run waits for a count above 1.
  const std::size_t before = receiver->Count();
  // A refused action delivers nothing to wait for, so this returns at once instead of using up the
  // timeout.
  if (!TaskAction_ExecAction(action)) return false;
  return probe::PumpUntil([&] { return receiver->Count() > before; }, timeoutMs);
}

// ---------------------------------------------------------------- no server

TEST(LdapActionItem, CompareItemOrdersByNameThenNumber) {
  // Equal items must compare as not less in both directions, because a sort needs a strict
  // ordering.
  struct Case {
    LDAPITEMINFO a, b;
    bool less;
  } cases[] = {
      {{"Abe", "9"}, {"Bob", "1"}, true},                                        // name decides before number
      {{"Bob", "1"}, {"Abe", "9"}, false}, {{"Bob", "1"}, {"Bob", "2"}, true},   // equal names: number
      {{"Bob", "2"}, {"Bob", "1"}, false}, {{"Bob", "1"}, {"Bob", "1"}, false},  // equal: not less
      {{"bob", "1"}, {"Bob", "1"}, false},                                       // byte-wise: 'B' < 'b'
      {{"", "5"}, {"A", ""}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.less, LDAPITEMINFO::CompareItem(c.a, c.b))
        << c.a.name << "/" << c.a.number << " vs " << c.b.name << "/" << c.b.number;
  }
}

TEST(LdapActionItem, FactoryWriteAndFields) {
  CLdapAction* action = TaskAction_CreateLdapAction();
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(1, action->GetReferCount());
  EXPECT_TRUE(action->IsCreated());
  EXPECT_EQ(NS_TA::TA_REQUEST_LDAP, action->GetRequestType());
  // An action that has not run yet reports an error, so it cannot be taken for one that succeeded.
  EXPECT_EQ(NS_TA::TA_OTHER_ERROR, action->GetTaskActionErrorType());
  EXPECT_TRUE(action->GetNumber().empty());
  EXPECT_FALSE(action->IsSort());
  EXPECT_FALSE(action->IsBound());
  EXPECT_EQ(0, action->GetFromIndex());
  EXPECT_EQ(0, action->GetCountToGet());
  EXPECT_EQ(0, action->GetTotalCount());

  // Writing binds nothing and is refused.
  action->SetRead(false);
  EXPECT_FALSE(TaskAction_ExecAction(action));
  EXPECT_EQ(NS_TA::TA_LDAP_WRITE_NOT_SUPPORTED, action->GetTaskActionErrorType());
  EXPECT_FALSE(action->IsBound());

  // Destroying gives back one reference and returns how many remain: from 2 to 1, then to 0, after
  // which the pointer must not be used. A null action also returns 0.
  EXPECT_EQ(2, action->AddRef());
  EXPECT_EQ(1, TaskAction_DestroyLdapAction(action));
  EXPECT_EQ(0, TaskAction_DestroyLdapAction(action));
  EXPECT_EQ(0, TaskAction_DestroyLdapAction(nullptr));
}

// -------------------------------------------------------------- with slapd

class LdapActionServer : public ldaptest::SlapdSuite {
 protected:
  // One slapd serves the whole suite. TLS is switched on for the test that connects through ldaps;
  // the others use the plain port.
  static void SetUpTestSuite() { StartServer(SeedLdif(), /*tls=*/true); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExpectServerUp(2000, 2000));
    probe::AppThread();
    // Several tests point the client at a stub or change its password, so the address and the
    // login are set again before each test.
    Configure("127.0.0.1", server_->Port());
    // Without this, a trace left by an earlier test could satisfy a TraceContains check.
    qyx::TraceClear();
  }
};

TEST_F(LdapActionServer, SortedPairsRunOnLdapWorkerDeliveredOnRequesterThread) {
  probe::Receiver receiver;
  auto* action = NS_TA::CreateObject<WatchedLdapAction>();
  action->SetNumber("Same");
  action->SetSort(true);
  ASSERT_TRUE(RunAsync(action, &receiver));

  const probe::Delivery d = receiver.Deliveries().back();
  EXPECT_EQ(action, d.action);
  EXPECT_EQ(probe::AppThread(), d.thread);
  EXPECT_EQ("ThreadPostLDAP", action->thread_);
  EXPECT_EQ(NS_TA::TA_NO_ERROR, action->GetTaskActionErrorType());
  EXPECT_EQ(kSameSorted, ToPairs(action->GetDataList()));
  EXPECT_FALSE(action->IsBound());  // unbound after the search
  // The delivery can arrive while another reference to the action is still held. Waiting for the
  // count to fall to 1 makes sure that the destroy below gives back the last one and returns 0.
  ASSERT_TRUE(probe::WaitUntil([&] { return action->GetReferCount() == 1; }));
  EXPECT_EQ(0, TaskAction_DestroyLdapAction(action));
}

TEST_F(LdapActionServer, WithoutSortFlagKeepsTheClientsOrder) {
  const Pairs client = ClientOrder("Same");
  // ClientOrder returns an empty list on failure, so the size is checked before the list is used
  // as the reference.
  ASSERT_EQ(kSameSorted.size(), client.size());
  // The seed is laid out so that the server's order is not the sorted one.
  ASSERT_NE(kSameSorted, client);

  // Exec is called directly, so the search runs on the test's own thread and needs neither a
  // receiver nor a reference count.
  CLdapAction action;
  action.SetNumber("Same");
  EXPECT_TRUE(action.Exec());
  EXPECT_EQ(NS_TA::TA_NO_ERROR, action.GetTaskActionErrorType());
  EXPECT_EQ(client, ToPairs(action.GetDataList()));
}

// Keys are filter values, never filter syntax.
TEST_F(LdapActionServer, KeysAreEscapedAndLongestKeyIsSearched) {
  const struct {
    std::string key;
    Pairs expected;
  } cases[] = {
      {"*)(objectClass=*", {}},  // would match every entry as filter text
      {"*", {}},
      {"\\", {}},
      {"Paren (", {{"Paren (Office)", "4004"}}},
      {"Paren (Office)", {{"Paren (Office)", "4004"}}},
      {"Abe", {{"Abe Same", "1001"}}},
      {std::string(49, 'x'), {}},  // the longest key accepted reaches the server
  };
  // One action runs all the keys, so each search must replace the previous result: the
  // 49-character key follows "Abe" and has to end with an empty list, not with Abe's pair.
  CLdapAction action;
  action.SetSort(true);
  for (const auto& c : cases) {
    action.SetNumber(c.key);
    EXPECT_TRUE(action.Exec()) << c.key;
    // Finding nothing is a success with an empty list, not an error.
    EXPECT_EQ(NS_TA::TA_NO_ERROR, action.GetTaskActionErrorType()) << c.key;
    EXPECT_EQ(c.expected, ToPairs(action.GetDataList())) << c.key;
  }
}

TEST_F(LdapActionServer, PasswordNeverTraced) {
  CLdapAction action;
  action.SetNumber("Abe");
  ASSERT_TRUE(action.Exec());
  // A refused bind traces too.
  Set("LdapUserPassword", std::string(kReaderPassword) + "-wrong");
  // The failure also shows that the action binds anew for this search. Had it kept the binding of
  // the first Exec, the wrong password would not have been noticed.
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(NS_TA::TA_LDAP_NOT_BOUND, action.GetTaskActionErrorType());

  // These two checks keep the loop below from passing merely because nothing was captured.
  EXPECT_TRUE(qyx::TraceContains("bound to"));  // the capture saw the client
  EXPECT_TRUE(qyx::TraceContains("refused"));
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot()) {
    EXPECT_EQ(std::string::npos, r.text.find(kReaderPassword)) << r.text;
    // The shorter text also finds a password that was cut off or partly masked in the trace.
    EXPECT_EQ(std::string::npos, r.text.find("Qz-81kLm")) << r.text;
  }
}

TEST_F(LdapActionServer, LdapsWhenConfiguredWithTheCertificateChecked) {
  ASSERT_GT(server_->TlsPort(), 0);
  // The TLS port is written into the URL, because the port given to Configure in SetUp is the
  // plain one.
  Set("LdapServer", "ldaps://127.0.0.1:" + std::to_string(server_->TlsPort()));
  CLdapAction action;
  action.SetNumber("Abe");

  // The server's certificate is not trusted yet: no binding.
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(NS_TA::TA_LDAP_NOT_BOUND, action.GetTaskActionErrorType());

  // A null handle sets libldap's process-wide default, which the handle of the next bind takes
  // over. The setting stays in force after this test.
  ASSERT_EQ(LDAP_OPT_SUCCESS,
            ldap_set_option(nullptr, LDAP_OPT_X_TLS_CACERTFILE, server_->CertificateFile().c_str()));
  // The same action succeeds now, so a failed bind does not keep it from trying again.
  EXPECT_TRUE(action.Exec());
  EXPECT_EQ(NS_TA::TA_NO_ERROR, action.GetTaskActionErrorType());
  EXPECT_EQ((Pairs{{"Abe Same", "1001"}}), ToPairs(action.GetDataList()));
}

// ------------------------------------------------- servers that stop answering

TEST_F(LdapActionServer, KeyLimitsRefusedBeforeAnySearchReachesTheServer) {
  // This stub answers binds but not searches, and it counts both, so the test can tell a key
  // refused by the client from a search that was sent.
  ldaptest::StubLdapServer stub(ldaptest::StubLdapServer::Mode::BindOnly);
  ASSERT_TRUE(stub.Start());
  Configure("127.0.0.1", stub.Port());
  quorvex_ldap_TestSetTimeouts(2000, 2000, 300);

  const struct {
    std::string key;
    int code;
  } cases[] = {
      {"", NS_TA::TA_LDAP_KEY_EMPTY},
      {std::string(50, 'a'), NS_TA::TA_LDAP_SEARCH_FAILED},
      {std::string(200, 'b'), NS_TA::TA_LDAP_SEARCH_FAILED},
  };
  CLdapAction action;
  for (const auto& c : cases) {
    action.SetNumber(c.key);
    // The bind comes before the key is checked, which is why the action is bound even for an empty
    // key. An empty key has its own code, while 50 characters, one more than the limit, count as a
    // failed search.
    EXPECT_FALSE(action.Exec()) << c.key.size();
    EXPECT_EQ(c.code, action.GetTaskActionErrorType()) << c.key.size();
    EXPECT_TRUE(action.GetDataList().empty());
    // Bound, and the binding is kept for the next key.
    EXPECT_TRUE(action.IsBound());
  }
  // Three refused keys share a single bind, since a key refused for its length keeps the
  // connection.
  EXPECT_EQ(1, stub.BindRequests());
  EXPECT_EQ(0, stub.SearchRequests());

  // The counter does see a search that is sent.
  action.SetNumber(std::string(49, 'c'));
  // At 49 characters the key passes the limit and the search is sent, so the failure moves to the
  // result step: the stub does not answer and the wait of 300 ms runs out.
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(NS_TA::TA_LDAP_RESULT_FAILED, action.GetTaskActionErrorType());
  // The stub counts on its own side of the connection, so its counter may lag behind the client
  // and is waited for.
  ASSERT_TRUE(probe::WaitUntil([&] { return stub.SearchRequests() == 1; }));
}

TEST_F(LdapActionServer, SilentListenerGivesNotBound) {
  ldaptest::StubLdapServer stub(ldaptest::StubLdapServer::Mode::Silent);
  ASSERT_TRUE(stub.Start());
  Configure("127.0.0.1", stub.Port());
  quorvex_ldap_TestSetTimeouts(300, 300, 0);

  probe::Receiver receiver;
  CLdapAction* action = TaskAction_CreateLdapAction();
  action->SetNumber("Abe");
  ASSERT_TRUE(RunAsync(action, &receiver));
  EXPECT_EQ(NS_TA::TA_LDAP_NOT_BOUND, action->GetTaskActionErrorType());
  EXPECT_TRUE(action->GetDataList().empty());
  EXPECT_FALSE(action->IsBound());
  // The connection was accepted, so the failed bind comes from the missing answer and not from a
  // refused connection.
  EXPECT_GE(stub.Accepted(), 1);
  EXPECT_EQ(0, stub.SearchRequests());
  TaskAction_DestroyLdapAction(action);
}

TEST_F(LdapActionServer, UnansweredSearchGives59AfterTheWaitThenBindsAgainAndSucceeds) {
  ldaptest::StubLdapServer stub(ldaptest::StubLdapServer::Mode::BindOnly);
  ASSERT_TRUE(stub.Start());
  Configure("127.0.0.1", stub.Port());
  const int waitMs = 400;  // stands in for the 15 s the action asks for
  // The third value is the wait for the search result. The other two stay well above it, so the
  // elapsed time measured below reflects this wait.
  quorvex_ldap_TestSetTimeouts(2000, 2000, waitMs);

  probe::Receiver receiver;
  CLdapAction* action = TaskAction_CreateLdapAction();
  action->SetNumber("Abe");
  action->SetSort(true);
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(RunAsync(action, &receiver));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_EQ(NS_TA::TA_LDAP_RESULT_FAILED, action->GetTaskActionErrorType());
  // The 20 ms of slack allow for timer and clock rounding: a wait of 400 ms passes from 380 ms on.
  EXPECT_GE(elapsed.count(), waitMs - 20);
  EXPECT_LT(elapsed.count(), 5000);
  EXPECT_TRUE(action->GetDataList().empty());
  EXPECT_EQ(1, stub.SearchRequests());
  // The failed search dropped the connection.
  EXPECT_FALSE(action->IsBound());
  EXPECT_EQ(0, quorvex_ldap_TestOpenHandles());

  // The same action, the directory back: it binds afresh and gets its pairs.
  Configure("127.0.0.1", server_->Port());
  ASSERT_TRUE(RunAsync(action, &receiver));
  EXPECT_EQ(NS_TA::TA_NO_ERROR, action->GetTaskActionErrorType());
  EXPECT_EQ((Pairs{{"Abe Same", "1001"}}), ToPairs(action->GetDataList()));
  // The stub still counts only the bind of the first run, so the second run went to the real
  // server.
  EXPECT_EQ(1, stub.BindRequests());
  ASSERT_TRUE(probe::WaitUntil([&] { return action->GetReferCount() == 1; }));
  TaskAction_DestroyLdapAction(action);
}

TEST_F(LdapActionServer, RefusedSearchGives57AndTheNextSearchBindsAgain) {
  ldaptest::StubLdapServer stub(ldaptest::StubLdapServer::Mode::BindOnly);
  ASSERT_TRUE(stub.Start());
  Configure("127.0.0.1", stub.Port());
  Set("LdapNameFilter", "");  // no filter: the client refuses to search
  Set("LdapNumberFilter", "");
  quorvex_ldap_TestSetTimeouts(2000, 2000, 300);

  CLdapAction action;
  action.SetNumber("Abe");
  // The second round shows that the action recovers: a search the client refuses drops the
  // binding, so every Exec binds again and the stub's count equals the round. An overlong key
  // gives the same error code but keeps its binding.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_FALSE(action.Exec());
    EXPECT_EQ(NS_TA::TA_LDAP_SEARCH_FAILED, action.GetTaskActionErrorType());
    EXPECT_FALSE(action.IsBound());
    EXPECT_EQ(round, stub.BindRequests());
  }
  // With both filters empty the refusal happens inside the client, so nothing but the binds
  // reaches the stub.
  EXPECT_EQ(0, stub.SearchRequests());
}

}  // namespace
