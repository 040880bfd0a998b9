// The client over TLS against a real slapd with a self-signed certificate.
#define LDAP_DEPRECATED 0
#include <gtest/gtest.h>
#include <ldap.h>

#include <string>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldapclient/ldapclient.h"
#include "ldapclient/ldapclient_test.h"
#include "slapd_fixture.h"

namespace {

// Runs the client against one TLS slapd shared by the suite, seeded with a single person. Whether
// the client trusts the server depends on the global CA file option: one test points it at the
// server's certificate, the other leaves the system store in place.
class LdapClientTls : public ldaptest::SlapdSuite {
 protected:
  static void SetUpTestSuite() {
    StartServer(
        "dn: cn=Alice Smith,ou=people,dc=example,dc=com\n"
        "objectClass: inetOrgPerson\ncn: Alice Smith\nsn: Smith\ntelephoneNumber: 1001\n",
        /*tls=*/true);
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExpectServerUp(2000, 2000));
    // The port in the server URL takes precedence over LdapPort, so 389 is not used. The client
    // binds as the root DN, which needs no entry in the directory, and the empty number filter
    // leaves only the name search.
    const std::pair<const char*, std::string> settings[] = {
        {"LdapServer", "ldaps://127.0.0.1:" + std::to_string(server_->TlsPort())},
        {"LdapPort", "389"},
        {"LdapBase", "dc=example,dc=com"},
        {"LdapUserName", server_->RootDn()},
        {"LdapUserPassword", server_->RootPassword()},
        {"LdapNameFilter", "(cn=%*)"},
        {"LdapNumberFilter", ""},
        {"LdapNameAttr", "cn"},
        {"LdapNumberAttr", "telephoneNumber"},
    };
    for (const auto& s : settings) ASSERT_NO_FATAL_FAILURE(ldaptest::SetConfig(s.first, s.second));
  }
};

TEST_F(LdapClientTls, SearchesOverTlsWithATrustedCertificate) {
  const std::string ca = server_->CertificateFile();
  // Must come before the bind, which makes the TLS connection; the fixture's TearDown restores the
  // system store.
  ASSERT_EQ(ldap_set_option(nullptr, LDAP_OPT_X_TLS_CACERTFILE, ca.c_str()), LDAP_OPT_SUCCESS);
  int handle = 0;
  ASSERT_NE(quorvex_ldap_bind(&handle), 0);
  int msgid = 0;
  // The name filter turns this key into (cn=Ali*), which matches the one seeded person.
  ASSERT_NE(quorvex_ldap_search(&handle, &msgid, "Ali"), 0);
  timeval tv{15, 0};
  quorvex_ldap_record* first = nullptr;
  ASSERT_NE(quorvex_ldap_result(&handle, msgid, &tv, &first), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "Alice Smith");
  EXPECT_STREQ(first->number, "1001");
  EXPECT_EQ(first->next, nullptr);
  quorvex_ldap_memfree(first);
  // TearDown expects no open handles, so the test has to unbind.
  EXPECT_EQ(quorvex_ldap_ubind(&handle), 0);
}

TEST_F(LdapClientTls, RefusesACertificateNobodyVouchesFor) {
  // The system's trust store does not know the server's own certificate:
  // the client does not bind, and sends no credentials.
  int handle = -1;
  EXPECT_EQ(quorvex_ldap_bind(&handle), 0);
  EXPECT_EQ(handle, 0);
}

}  // namespace
