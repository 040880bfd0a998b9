/*
 * Holds one slapd per test suite in static members and prepares the client around each test.
 * StartServer records a start failure instead of reporting it, and ExpectServerUp, called from
 * each SetUp, turns it into a test failure. Settings must be written after ExpectServerUp, because
 * that call resets the configuration store.
 */
#include "slapd_fixture.h"

#define LDAP_DEPRECATED 0
#include <ldap.h>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldapclient/ldapclient_test.h"

namespace ldaptest {

SlapdLauncher* SlapdSuite::server_ = nullptr;
std::string* SlapdSuite::startError_ = nullptr;

void SetConfig(const std::string& key, const std::string& value) {
  // A refused value ends only this function; a caller that must stop too wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(key, value))) << key;
}

void ConfigureReader(const std::string& server, int port, const std::string& readerPassword) {
  SetConfig("LdapServer", server);
  SetConfig("LdapPort", std::to_string(port));
  SetConfig("LdapBase", kPeopleBase);
  SetConfig("LdapUserName", kReaderDn);
  SetConfig("LdapUserPassword", readerPassword);
  SetConfig("LdapNameFilter", "(|(cn=%*)(sn=%*))");
  SetConfig("LdapNumberFilter", "(|(telephoneNumber=%*)(mobile=%*))");
  SetConfig("LdapNameAttr", "cn");
  SetConfig("LdapNumberAttr", "telephoneNumber mobile");
  SetConfig("LdapMaxHits", "50");
  SetConfig("LdapProtocolVersion", "3");
}

void SlapdSuite::StartServer(const std::string& ldif, bool tls) {
  server_ = new SlapdLauncher();
  if (tls) server_->EnableTls();
  std::string error;
  // A null startError_ means the server is up.
  if (!server_->Start(ldif, &error)) startError_ = new std::string(error);
}

void SlapdSuite::TearDownTestSuite() {
  // Deleting the launcher also stops the server.
  delete server_;
  server_ = nullptr;
  delete startError_;
  startError_ = nullptr;
}

void SlapdSuite::ExpectServerUp(int connectMs, int bindMs) {
  ASSERT_NE(server_, nullptr);
  // The message is evaluated only when the check fails, so the null pointer of a good start is not
  // dereferenced.
  ASSERT_EQ(startError_, nullptr) << *startError_;
  kolbrin_TestReset();
  quorvex_ldap_TestSetTimeouts(connectMs, bindMs, 0);
}

void SlapdSuite::TearDown() {
  // Back to the system's trust store.
  ldap_set_option(nullptr, LDAP_OPT_X_TLS_CACERTFILE, "/etc/ssl/certs/ca-certificates.crt");
  quorvex_ldap_TestSetTimeouts(0, 0, 0);
  // Every test unbound what it bound.
  EXPECT_EQ(quorvex_ldap_TestOpenHandles(), 0);
}

}  // namespace ldaptest
