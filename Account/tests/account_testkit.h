#pragma once
// Shared set-up of the account tests: account files under the test root,
// the action URLs the accounts report, the stand-ins reset.
#include <ostream>
#include <string>
#include <vector>

#include "testkit/bus.h"

namespace account_testkit {

// One action URL the accounts reported: the event and the values that
// reached the URL.
struct SentUrl {
  int event = 0;
  std::string url;   // $active_url
  std::string user;  // $active_user
  std::string host;  // $active_host
  bool operator==(const SentUrl& o) const {
    return event == o.event && url == o.url && user == o.user && host == o.host;
  }
};
std::string ToString(const SentUrl& s);
inline void PrintTo(const SentUrl& s, std::ostream* os) { *os << ToString(s); }

// The action URLs reported since the last StartActionUrls/ClearActionUrls.
std::vector<SentUrl> ActionUrls();
void ClearActionUrls();
// True when the real action-URL library builds and sends the URLs.
bool RealActionUrl();

// Writes the per-account file of account id under the test root.
struct AccountSpec {
  int id = 0;
  std::string user = "";
  std::string server = "";
  int enable = 1;
  int directIP = 0;
};
void WriteAccount(const AccountSpec& spec);

// Expected action URL for an account.
SentUrl Url(int event, const std::string& user, const std::string& server);

// Fixture: the bus test's fresh root and application thread, the device, LED
// and main-program stand-ins reset, action URLs recorded, the backlight and
// the action URL released after the test.
class AccountTest : public testkit::BusTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace account_testkit
