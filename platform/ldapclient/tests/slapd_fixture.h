#pragma once
// The set-up the LDAP tests share: a real slapd started once per test suite
// (a start failure fails every test of it with the server's reason), the
// client's settings pointed at it, and the checks after each test (client
// timeouts back to normal, the system's trust store again, every handle
// unbound).
#include <gtest/gtest.h>

#include <string>

#include "slapd_launcher.h"

namespace ldaptest {

// Base and reader of the people the tests seed (the reader binds with a
// userPassword entry of its own).
inline const char* kPeopleBase = "ou=people,dc=example,dc=com";
inline const char* kReaderDn = "cn=Phone Reader,ou=people,dc=example,dc=com";

// Sets one configuration value; a refused value fails the test.
void SetConfig(const std::string& key, const std::string& value);

// Points the client at server:port as the reader, searching the people by
// name (cn or sn) and number (telephoneNumber or mobile), 50 hits, v3.
void ConfigureReader(const std::string& server, int port, const std::string& readerPassword);

class SlapdSuite : public ::testing::Test {
 protected:
  // From the suite's SetUpTestSuite: seeds and starts the server.
  static void StartServer(const std::string& ldif, bool tls = false);
  static void TearDownTestSuite();

  // From SetUp: fails the test when the server is not up, resets the
  // configuration store and sets the client's test timeouts.
  static void ExpectServerUp(int connectMs, int bindMs);
  void TearDown() override;

  static SlapdLauncher* server_;
  static std::string* startError_;
};

}  // namespace ldaptest
