#include "account_testkit.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "backlight/backlight.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

#if ACCOUNT_TEST_REAL_ACTIONURL
#include "ActionUR/actionurl.h"
#else
#include "ActionUR/actionurl_data.h"
#endif

namespace account_testkit {
namespace {

// Guards g_urls. The reader returns a copy, so a caller keeps nothing that points into the list
// after the lock is released.
std::mutex g_mutex;
std::vector<SentUrl> g_urls;

void Record(const SentUrl& s) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_urls.push_back(s);
}

#if ACCOUNT_TEST_REAL_ACTIONURL
// Templates of the three account events: the event number in the path and
// each value in its own query parameter.
const std::map<int, const char*> kTemplates = {{2, "AULogOn"}, {3, "AULogOff"}, {4, "AURegisterFailed"}};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Turns "%3A" into ':' (3 * 16 + 10 = 58). A '%' without two hex digits after it is copied as it
// stands, and the i + 2 test keeps the look-ahead inside the string.
std::string Decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// "http://au.test/ev<N>?url=..&user=..&host=.."
bool RecordRequest(const std::string& url) {
  SentUrl s;
  const std::string prefix = "http://au.test/ev";
  // A URL with another start is kept whole under event -1, so a comparison fails and shows it
  // instead of losing it.
  if (url.compare(0, prefix.size(), prefix) != 0) {
    s.event = -1;
    s.url = url;
    Record(s);
    return true;
  }
  std::size_t q = url.find('?');
  s.event = std::atoi(url.substr(prefix.size(), q - prefix.size()).c_str());
  std::string query = q == std::string::npos ? "" : url.substr(q + 1);
  std::size_t pos = 0;
  // The last pair sets pos to size + 1, which ends the loop. An empty query runs once with an
  // empty pair and stores nothing.
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    std::string pair = query.substr(pos, amp - pos);
    std::size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      std::string key = pair.substr(0, eq);
      // Decoding comes after the split, so an encoded '&' or '=' inside a value cannot break the
      // pair apart.
      std::string value = Decode(pair.substr(eq + 1));
      if (key == "url") s.url = value;
      if (key == "user") s.user = value;
      if (key == "host") s.host = value;
    }
    pos = amp + 1;
  }
  Record(s);
  return true;
}
#endif

}  // namespace

std::string ToString(const SentUrl& s) {
  return "{" + std::to_string(s.event) + ", " + s.url + ", " + s.user + ", " + s.host + "}";
}

std::vector<SentUrl> ActionUrls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_urls;
}

void ClearActionUrls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_urls.clear();
}

bool RealActionUrl() { return ACCOUNT_TEST_REAL_ACTIONURL != 0; }

SentUrl Url(int event, const std::string& user, const std::string& server) {
  SentUrl s;
  s.event = event;
  s.url = "sip:" + user + "@" + server;
  s.user = user;
  s.host = server;
  return s;
}

void WriteAccount(const AccountSpec& spec) {
  // ASSERT_TRUE leaves only this lambda: after a refused value the remaining keys are still
  // written and the test is marked failed.
  auto set = [&](const char* key, const std::string& value) {
    ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, spec.id), value)))
        << key;
  };
  set("AccountEnable", std::to_string(spec.enable));
  set("AccountDirectIP", std::to_string(spec.directIP));
  set("AccountUserName", spec.user);
  set("AccountSIPServerHost", spec.server);
}

void AccountTest::SetUp() {
  testkit::BusTest::SetUp();
  kolbrin_TestReset();
  drimmel_test::Reset();
  tuvane_test::Reset();
  velmora_test::Reset();
  ClearActionUrls();
#if ACCOUNT_TEST_REAL_ACTIONURL
  for (const auto& t : kTemplates) {
    std::string tmpl = "http://au.test/ev" + std::to_string(t.first) +
                       "?url=$active_url&user=$active_user&host=$active_host";
    kolbrin_TestSetValue(t.second, tmpl);
  }
  // The sender is installed before the instance is created, and the list is cleared afterwards, so
  // a URL sent during creation is caught here and does not count for the test.
  NS_AU::CActionUrl::SetRequestSender(&RecordRequest);
  NS_AU::CActionUrl::GetInstance();
  ClearActionUrls();
#endif
}

void AccountTest::TearDown() {
#if ACCOUNT_TEST_REAL_ACTIONURL
  // The instance goes first, while the sender is still in place; the base class is torn down last
  // because everything above was built on it.
  NS_AU::CActionUrl::ReleaseInstance();
  NS_AU::CActionUrl::SetRequestSender(nullptr);
#endif
  backlight_UnInit();
  testkit::BusTest::TearDown();
}

}  // namespace account_testkit

#if !ACCOUNT_TEST_REAL_ACTIONURL
// Without the action-URL library in this build, the test process receives
// the calls itself.
extern "C" {
bool ActionUR_SendUrl(int event) {
  account_testkit::SentUrl s;
  s.event = event;
  account_testkit::Record(s);
  return true;
}

bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data) {
  account_testkit::SentUrl s;
  s.event = event;
  s.url = data.active_url;
  s.user = data.active_user;
  s.host = data.active_host;
  account_testkit::Record(s);
  return true;
}
}
#endif
