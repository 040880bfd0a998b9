/*
 * Runs the client's C calls against two kinds of server: a directory started once for its suite
 * and filled from SeedLdif, and stub listeners that stop answering at a chosen step. The client
 * reads its settings anew at each bind or search, so a test changes a setting and then makes the
 * call. A full round is bind, search, result, free the records and unbind; the Search helper wraps
 * it for tests that look only at the records. The time-out tests also measure how long a call
 * took.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldapclient/ldapclient.h"
#include "ldapclient/ldapclient_test.h"
#include "qyx/trace.h"
#include "silent_servers.h"
#include "slapd_fixture.h"
#include "slapd_launcher.h"

namespace {

using Clock = std::chrono::steady_clock;
using Pairs = std::vector<std::pair<std::string, std::string>>;

using ldaptest::kReaderDn;
const char* kReaderPassword = "Rd-7q2ZpX-lookup";

// Bob has two numbers, Dave has none and one name holds parentheses, each for a case below. The
// last entry carries kReaderPassword, the value Configure gives to the client.
std::string SeedLdif() {
  return std::string(
             "dn: cn=Alice Smith,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Alice Smith\nsn: Smith\ntelephoneNumber: 1001\n\n"
             "dn: cn=Bob Stone,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Bob Stone\nsn: Stone\ntelephoneNumber: 2002\nmobile: 2003\n\n"
             "dn: cn=Carol Smithers,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Carol Smithers\nsn: Smithers\ntelephoneNumber: 3003\n\n"
             "dn: cn=Dave Nonumber,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Dave Nonumber\nsn: Nonumber\n\n"
             "dn: cn=Paren (Office),ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Paren (Office)\nsn: Paren\ntelephoneNumber: 4004\n\n"
             "dn: cn=Phone Reader,ou=people,dc=example,dc=com\n"
             "objectClass: inetOrgPerson\ncn: Phone Reader\nsn: Reader\nuserPassword: ") +
         kReaderPassword + "\n";
}

void Set(const std::string& key, const std::string& value) { ldaptest::SetConfig(key, value); }

// Points the client's settings at a server.
void Configure(const std::string& server, int port) {
  ldaptest::ConfigureReader(server, port, kReaderPassword);
}

// Copies the text and leaves the list to its owner. Sorting makes the result independent of the
// order in which the server sends the entries.
Pairs Collect(const quorvex_ldap_record* rec) {
  Pairs out;
  for (; rec != nullptr; rec = rec->next) out.emplace_back(rec->name, rec->number);
  std::sort(out.begin(), out.end());
  return out;
}

// Polls every 5 ms until pred holds or the limit has passed, and tries pred at least once. It is
// meant for counters that a stub server may raise only after the client call has returned.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  const auto deadline = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class LdapClientSlapd : public ldaptest::SlapdSuite {
 protected:
  // The tests of this suite share one server, so a test must leave the directory's contents as
  // they are.
  static void SetUpTestSuite() { StartServer(SeedLdif()); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExpectServerUp(0, 0));
    Configure("127.0.0.1", server_->Port());
    // From here on the trace holds this test's records only.
    qyx::TraceClear();
  }

  // Binds, searches for key and collects the records; false when any step
  // fails. The connection is closed either way.
  static bool Search(const std::string& key, Pairs* out) {
    int handle = 0;
    // A failed bind leaves no connection behind, so there is nothing to unbind.
    if (quorvex_ldap_bind(&handle) == 0 || handle == 0) return false;
    int msgid = 0;
    bool ok = false;
    if (quorvex_ldap_search(&handle, &msgid, key.c_str()) != 0) {
      timeval tv{15, 0};
      quorvex_ldap_record* first = nullptr;
      if (quorvex_ldap_result(&handle, msgid, &tv, &first) != 0) {
        *out = Collect(first);
        quorvex_ldap_memfree(first);
        ok = true;
      }
    }
    // Also reached after a failed search or result, so the connection does not outlive the helper.
    EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
    EXPECT_EQ(handle, 0);
    return ok;
  }
};

TEST_F(LdapClientSlapd, SearchesByNameAndNumberWithTheConfiguredFilters) {
  // The expected lists are in sorted order, because Collect sorts what it finds. "Nobody" expects
  // an empty list from a successful search: no hit is not a failure.
  const struct {
    std::string key;
    Pairs expected;
  } cases[] = {
      // sn=Smith* finds both Smiths; every number value is its own record.
      {"Smith", {{"Alice Smith", "1001"}, {"Carol Smithers", "3003"}}},
      {"Bob", {{"Bob Stone", "2002"}, {"Bob Stone", "2003"}}},
      {"200", {{"Bob Stone", "2002"}, {"Bob Stone", "2003"}}},
      {"3003", {{"Carol Smithers", "3003"}}},
      // An entry without a number still gives its name.
      {"Dave", {{"Dave Nonumber", ""}}},
      // Special characters of the key are matched literally.
      {"Paren (O", {{"Paren (Office)", "4004"}}},
      {"Nobody", {}},
  };
  for (const auto& c : cases) {
    Pairs got;
    ASSERT_TRUE(Search(c.key, &got)) << c.key;
    EXPECT_EQ(got, c.expected) << c.key;
  }
}

// Put into the filter as they are, these keys would add conditions or act as wildcards and find
// entries. "\\2a" is the filter notation for an asterisk and must be taken as three plain
// characters.
TEST_F(LdapClientSlapd, KeyCannotChangeTheFilter) {
  for (const char* key : {"*)(objectClass=*", "*", "Smith*)(|(cn=*", "\\2a", ")(cn=*"}) {
    // Starts with a pair in it, so an empty list afterwards proves that Search replaced it.
    Pairs got{{"stale", "stale"}};
    ASSERT_TRUE(Search(key, &got)) << key;
    EXPECT_TRUE(got.empty()) << key << ": " << got.size() << " records";
  }
}

TEST_F(LdapClientSlapd, MaxHitsBoundsTheRecords) {
  // Three entries match, so the server stops at its limit of two and says so; the client still
  // reports success. Which two records arrive depends on the server's order, hence only the count
  // is compared.
  Set("LdapMaxHits", "2");
  Pairs got;
  // "S" matches Smith, Stone and Smithers: four records without the limit.
  ASSERT_TRUE(Search("S", &got));
  EXPECT_EQ(got.size(), 2u);
  Set("LdapMaxHits", "50");
  ASSERT_TRUE(Search("S", &got));
  EXPECT_EQ(got.size(), 4u);
}

TEST_F(LdapClientSlapd, BindFollowsCredentialsAndProtocolVersion) {
  const struct {
    const char* key;
    std::string value;
    bool binds;
  } cases[] = {
      {"LdapUserPassword", kReaderPassword, true},
      {"LdapUserPassword", "wrong-password", false},
      {"LdapUserName", "cn=Nobody,ou=people,dc=example,dc=com", false},
      // This server takes version 3 binds only.
      {"LdapProtocolVersion", "2", false},
      // TLS is asked for; the plain server cannot give it and nothing falls
      // back to a plain connection.
      {"LdapServer", "ldaps://127.0.0.1", false},
      {"LdapServer", "", false},
      {"LdapServer", "ftp://127.0.0.1", false},
  };
  // Both limits add up to 4 s, which keeps even a bind cut by the watchdog under the 5 s checked
  // below.
  quorvex_ldap_TestSetTimeouts(2000, 2000, 0);
  for (const auto& c : cases) {
    // Run before each case, to point the client back at the server with the reader's password
    // before one setting is changed.
    Configure("127.0.0.1", server_->Port());
    Set(c.key, c.value);
    // Neither 0 nor a handle the client gives out, so the comparison with rc shows that bind wrote
    // the variable.
    int handle = -7;
    const auto start = Clock::now();
    const int rc = quorvex_ldap_bind(&handle);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << c.key << "=" << c.value;
    EXPECT_EQ(rc != 0, c.binds) << c.key << "=" << c.value;
    EXPECT_EQ(handle, rc) << c.key << "=" << c.value;
    if (handle != 0) {
      EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
    }
  }
}

TEST_F(LdapClientSlapd, EmptyUserNameBindsAnonymously) {
  // With both empty, the client sends a null name and a password of length zero.
  Set("LdapUserName", "");
  Set("LdapUserPassword", "");
  Pairs got;
  ASSERT_TRUE(Search("Alice", &got));
  EXPECT_EQ(got, (Pairs{{"Alice Smith", "1001"}}));
  // A base the server does not hold is a failed search, not an empty one.
  Set("LdapBase", "ou=nowhere,dc=example,dc=com");
  EXPECT_FALSE(Search("Alice", &got));
}

TEST_F(LdapClientSlapd, PasswordNeverReachesTheTrace) {
  qyx::SetTracePrintLevel(0);
  Pairs got;
  ASSERT_TRUE(Search("Smith", &got));
  // The second bind is refused, so the failure path is searched for its password as well.
  Set("LdapUserPassword", "Wr0ng-But-Secret");
  int handle = 0;
  EXPECT_EQ(quorvex_ldap_bind(&handle), 0);
  // The trace did record the work, so its silence about the password means
  // something.
  EXPECT_TRUE(qyx::TraceContains(kReaderDn));
  EXPECT_TRUE(qyx::TraceContains("refused"));
  for (const auto& rec : qyx::TraceSnapshot()) {
    EXPECT_EQ(rec.text.find(kReaderPassword), std::string::npos) << rec.text;
    EXPECT_EQ(rec.text.find("Wr0ng-But-Secret"), std::string::npos) << rec.text;
  }
}

TEST_F(LdapClientSlapd, RefusesBadCallsWithoutTouchingTheServer) {
  int handle = 0;
  ASSERT_NE(quorvex_ldap_bind(&handle), 0);
  int msgid = 0;
  // A number that the bind above did not hand out.
  int unknown = handle + 1000;
  EXPECT_EQ(quorvex_ldap_search(&unknown, &msgid, "Smith"), 0);
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, ""), 0);
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, nullptr), 0);
  EXPECT_EQ(quorvex_ldap_search(&handle, nullptr, "Smith"), 0);
  // 300 bytes exceed the key limit of 255.
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, std::string(300, 'a').c_str()), 0);

  // No search running: nothing to wait for.
  timeval tv{15, 0};
  quorvex_ldap_record* first = nullptr;
  const auto start = Clock::now();
  // The connection is idle, so id 1 does not match and the call returns at once in spite of the 15
  // s allowed.
  EXPECT_EQ(quorvex_ldap_result(&handle, 1, &tv, &first), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(first, nullptr);

  // Without a filter template or attributes there is nothing to ask.
  Set("LdapNameFilter", "");
  Set("LdapNumberFilter", "");
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, "Smith"), 0);
  Configure("127.0.0.1", server_->Port());
  Set("LdapNameAttr", "");
  Set("LdapNumberAttr", "");
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, "Smith"), 0);

  // A filter template the server's grammar rejects is a failed search.
  Configure("127.0.0.1", server_->Port());
  // The closing parenthesis is missing. The error has to come from the search call itself, not
  // later from the result call.
  Set("LdapNameFilter", "(cn=%");
  Set("LdapNumberFilter", "");
  EXPECT_EQ(quorvex_ldap_search(&handle, &msgid, "Smith"), 0);

  EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
  EXPECT_EQ(handle, 0);
  // The first unbind set handle to 0, which is never in the table, so the second one is refused.
  EXPECT_EQ(quorvex_ldap_ubind(&handle), -1);
  EXPECT_EQ(quorvex_ldap_ubind(nullptr), -1);
  EXPECT_EQ(quorvex_ldap_bind(nullptr), 0);
  quorvex_ldap_memfree(nullptr);
}

TEST_F(LdapClientSlapd, ConnectionStaysUsableForSeveralSearches) {
  int handle = 0;
  ASSERT_NE(quorvex_ldap_bind(&handle), 0);
  // The third round repeats the first key, to show that the searches before it left nothing behind
  // on the connection.
  for (const char* key : {"Alice", "Bob", "Alice"}) {
    int msgid = 0;
    ASSERT_NE(quorvex_ldap_search(&handle, &msgid, key), 0) << key;
    timeval tv{15, 0};
    quorvex_ldap_record* first = nullptr;
    ASSERT_NE(quorvex_ldap_result(&handle, msgid, &tv, &first), 0) << key;
    ASSERT_NE(first, nullptr) << key;
    // Compares the first three letters only, "Ali" or "Bob", because the key is just the beginning
    // of the name.
    EXPECT_EQ(std::string(first->name).substr(0, 3), std::string(key).substr(0, 3));
    quorvex_ldap_memfree(first);
  }
  EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
}

// Servers that stop answering: every wait ends on its time-out.
class LdapClientTimeouts : public ::testing::Test {
 protected:
  // Zeros restore the default limits of 5 s and 10 s and remove the result cap.
  void SetUp() override {
    kolbrin_TestReset();
    quorvex_ldap_TestSetTimeouts(0, 0, 0);
  }
  void TearDown() override {
    // The limits are global to the process, so they are put back for tests that run later. The
    // handle count then shows whether a failed call left a connection in the table.
    quorvex_ldap_TestSetTimeouts(0, 0, 0);
    EXPECT_EQ(quorvex_ldap_TestOpenHandles(), 0);
  }
};

TEST_F(LdapClientTimeouts, BindFailsAfterTheWaitWhenTheServerNeverAnswers) {
  ldaptest::StubLdapServer silent(ldaptest::StubLdapServer::Mode::Silent);
  ASSERT_TRUE(silent.Start());
  Configure("127.0.0.1", silent.Port());
  // Connecting to the local stub is quick, so the 400 ms wait for the answer is what ends the
  // bind, before the watchdog's 700 ms. The lower bound of 350 ms leaves some slack for the
  // clocks.
  quorvex_ldap_TestSetTimeouts(300, 400, 0);
  int handle = -1;
  const auto start = Clock::now();
  EXPECT_EQ(quorvex_ldap_bind(&handle), 0);
  const auto took = Clock::now() - start;
  EXPECT_EQ(handle, 0);
  EXPECT_GE(took, std::chrono::milliseconds(350));
  EXPECT_LT(took, std::chrono::seconds(3));
  // The bind request did reach the listener: the wait was for its answer.
  EXPECT_TRUE(WaitFor([&] { return silent.BindRequests() >= 1; }));
}

TEST_F(LdapClientTimeouts, TlsHandshakeWithASilentServerIsBounded) {
  ldaptest::StubLdapServer silent(ldaptest::StubLdapServer::Mode::Silent);
  ASSERT_TRUE(silent.Start());
  // The stub's port is part of the URL, while 389 goes in as the separate port setting. The
  // accepted connection below shows that the one in the URL was used.
  Configure("ldaps://127.0.0.1:" + std::to_string(silent.Port()), 389);
  // The network time-out does not cover the handshake, so the watchdog ends it after 400 + 400 =
  // 800 ms.
  quorvex_ldap_TestSetTimeouts(400, 400, 0);
  int handle = -1;
  const auto start = Clock::now();
  EXPECT_EQ(quorvex_ldap_bind(&handle), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(handle, 0);
  EXPECT_TRUE(WaitFor([&] { return silent.Accepted() >= 1; }));
  // The bind request can only follow a finished handshake, so the stub must not have seen one.
  EXPECT_EQ(silent.BindRequests(), 0);
}

TEST_F(LdapClientTimeouts, NobodyListeningFailsAtOnce) {
  Configure("127.0.0.1", ldaptest::FreeLoopbackPort());
  int handle = -1;
  const auto start = Clock::now();
  EXPECT_EQ(quorvex_ldap_bind(&handle), 0);
  // Well under the default connect limit of 5 s, so passing means the refusal itself ended the
  // bind, not a time-out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(handle, 0);
}

TEST_F(LdapClientTimeouts, ResultFailsAfterTheWaitWhenTheSearchIsNeverAnswered) {
  const struct {
    timeval wait;
    int capMs;
    std::chrono::milliseconds least;
  } cases[] = {
      {{0, 300000}, 0, std::chrono::milliseconds(250)},  // the caller's own wait
      {{15, 0}, 300, std::chrono::milliseconds(250)},    // the caller's 15 s, capped for the test
  };
  for (const auto& c : cases) {
    ldaptest::StubLdapServer bindOnly(ldaptest::StubLdapServer::Mode::BindOnly);
    ASSERT_TRUE(bindOnly.Start());
    Configure("127.0.0.1", bindOnly.Port());
    quorvex_ldap_TestSetTimeouts(0, 0, c.capMs);
    int handle = 0;
    ASSERT_NE(quorvex_ldap_bind(&handle), 0);
    int msgid = 0;
    ASSERT_NE(quorvex_ldap_search(&handle, &msgid, "Smith"), 0);
    EXPECT_NE(msgid, 0);
    timeval tv = c.wait;
    // Any non-null address will do, and it is never followed: the check below then proves that the
    // call reset the pointer.
    quorvex_ldap_record* first = reinterpret_cast<quorvex_ldap_record*>(&tv);
    const auto start = Clock::now();
    EXPECT_EQ(quorvex_ldap_result(&handle, msgid, &tv, &first), 0);
    const auto took = Clock::now() - start;
    EXPECT_EQ(first, nullptr);
    EXPECT_GE(took, c.least);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(WaitFor([&] { return bindOnly.SearchRequests() >= 1; }));
    // A search that timed out leaves the handle registered, so the caller still has to unbind it.
    EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
  }
}

}  // namespace
