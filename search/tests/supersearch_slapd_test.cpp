// The unified search through its exported functions with the LDAP model over
// the real LDAP action and client, against a slapd the test starts on
// 127.0.0.1, beside the real book and call history.
#include <gtest/gtest.h>

#include <string>

#include "CallLog/calllog_api.h"
#include "calllog_test_support.h"
#include "kolbrin/kolbrin_test.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_model.h"
#include "ldapclient/ldapclient_test.h"
#include "search/supersearch_api.h"
#include "search/supersearch_controller.h"
#include "search_test_support.h"
#include "slapd_fixture.h"
#include "slapd_launcher.h"
#include "testkit/bus.h"

namespace {

using namespace search_test;
using NS_SS::CSuperSearchController;

// Used twice: People() stores it in the reader's entry and SetUp() hands it to the client's
// settings, so the two stay equal.
const char* kReaderPassword = "Ss-reader-9031";

// Builds the directory as LDIF, where a blank line ends each entry. The reader's entry comes last
// because its password is appended to the literal; it has no telephone number, unlike the two Moss
// entries the searches find.
std::string People() {
  return std::string(
             "dn: cn=Ingrid Moss,ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\ncn: Ingrid Moss\n"
             "sn: Moss\ntelephoneNumber: 4401\n\n"
             "dn: cn=Ivan Moss,ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\ncn: Ivan Moss\n"
             "sn: Moss\ntelephoneNumber: 4402\n\n"
             "dn: cn=Phone Reader,ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\ncn: Phone Reader\n"
             "sn: Reader\nuserPassword: ") +
         kReaderPassword + "\n";
}

class SearchOverSlapd : public calllog_test::CallLogTest {
 protected:
  // One server serves the whole suite. A failed start can't stop the suite from here, so its
  // message stays in error_ and SetUp() fails each test with it; after a good start the text is
  // cleared, since empty means running.
  static void SetUpTestSuite() {
    server_ = new ldaptest::SlapdLauncher();
    error_ = new std::string;
    if (!server_->Start(People(), error_)) return;
    error_->clear();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete error_;
    error_ = nullptr;
  }
  void SetUp() override {
    calllog_test::CallLogTest::SetUp();
    ASSERT_TRUE(error_->empty()) << *error_;
    // Pages are delivered to the test's own thread, so they arrive only while it pumps messages.
    receiver_.SetCallBackThread(msgGetCurrentThreadObject());
    ldaptest::ConfigureReader("127.0.0.1", server_->Port(), kReaderPassword);
    ldaptest::SetConfig("LdapSwitch", "1");
    ldaptest::SetConfig("LdapSortSwitch", "1");
    NS_LDAP::SetLdapActionFactory(nullptr);
    CallLog_RegisterMessage();
  }
  // The search controller goes before the LDAP module it queries. Then the open client handles
  // must drop to zero, and messages still queued are pumped for 50 ms, before the base fixture is
  // torn down.
  void TearDown() override {
    CSuperSearchController::ReleaseInstance();
    Ldap_Final();
    testkit::WaitUntil([] { return quorvex_ldap_TestOpenHandles() == 0; }, 20000);
    testkit::PumpUntil([] { return false; }, 50);
    calllog_test::CallLogTest::TearDown();
  }
  static ldaptest::SlapdLauncher* server_;
  static std::string* error_;
  PageReceiver receiver_;
};

ldaptest::SlapdLauncher* SearchOverSlapd::server_ = nullptr;
std::string* SearchOverSlapd::error_ = nullptr;

TEST_F(SearchOverSlapd, LdapRowsJoinTheBookAndTheHistoryOnTheLastPage) {
  calllog_test::WriteContacts({{"Ida Local", "4400", ""}});
  const CallLogAddItemData call = calllog_test::Call(1, 1000, "4499", "Iris Caller");
  ASSERT_EQ(0, CallLog_AddLog(&call));
  WriteOrder({NS_SS::kLocalSourceId, NS_SS::kCallLogSourceId, NS_SS::kLdapSourceId});
  ASSERT_TRUE(SuperSearch_SearchUnion("i", 0, 0, &receiver_));
  // A page without LDAP's rows may come first, so wait for the full total: one contact, one call
  // and two directory entries.
  ASSERT_TRUE(testkit::PumpUntil([&] { return receiver_.LastCarrier().total == 4; }, 20000));
  const Page p = receiver_.LastCarrier();
  EXPECT_EQ(
      (Pairs{{"Ida Local", "4400"}, {"Iris Caller", "4499"}, {"Ingrid Moss", "4401"}, {"Ivan Moss", "4402"}}),
      p.rows);
  EXPECT_EQ("i", p.key);
  // A narrowing key asks LDAP again and keeps only what matches.
  ASSERT_TRUE(SuperSearch_SearchUnion("iv", 0, 0, &receiver_));
  // The key is checked too, because the last page may still be the one for "i". Neither Ida nor
  // Iris starts with "iv", which leaves one row.
  ASSERT_TRUE(testkit::PumpUntil(
      [&] {
        const Page q = receiver_.LastCarrier();
        return q.key == "iv" && q.total == 1;
      },
      20000));
  EXPECT_EQ((Pairs{{"Ivan Moss", "4402"}}), receiver_.LastCarrier().rows);
}

}  // namespace
