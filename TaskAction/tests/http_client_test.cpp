// The small HTTP client against the loopback test server.
#include "TaskAction/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net_servers.h"
#include "qyx/trace.h"
#include "testkit/temp_root.h"

using NS_TA::Load_URL;

namespace {

using Clock = std::chrono::steady_clock;

// The servers are started once and shared by all tests of the suite, so their logs grow from test
// to test. A test that counts log lines must therefore compare with an earlier count and not with
// a fixed number.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nettest::StartServers(&servers_, false, false, false);
    // These become the defaults of every client created without its own timeouts, and the tests'
    // limits of three seconds rest on them. TearDownTestSuite puts the normal defaults back for
    // later suites.
    NS_TA::LoadUrlTimeouts fast;
    fast.connectMs = 1000;
    fast.lineWaitMs = 600;
    fast.bodyWaitMs = 150;
    Load_URL::SetDefaultTimeouts(fast);
  }
  static void TearDownTestSuite() {
    Load_URL::SetDefaultTimeouts(NS_TA::LoadUrlTimeouts());
    nettest::StopServers(&servers_);
  }
  void SetUp() override { qyx::TraceClear(); }

  // http_receive takes a writable char*, so the URL is copied into a terminated buffer. A caller
  // that wants to look at the client's state afterwards passes its own; otherwise a local one
  // serves for this single request.
  static int Receive(const std::string& url, Load_URL* client = nullptr) {
    Load_URL own;
    std::vector<char> text(url.begin(), url.end());
    text.push_back('\0');
    return (client ? client : &own)->http_receive(text.data());
  }

  // The number of connections the server has seen, once everything sent
  // before has been logged (a marked request is made and waited for).
  static std::size_t SettledConnections() {
    // The growing number makes each marker unique, so the wait below cannot be satisfied by the
    // log line of an earlier settling request.
    std::string marker = "/body/OK?settle=" + std::to_string(++settle_);
    Receive(servers_.Http(marker));
    EXPECT_TRUE(servers_.http.WaitForLog("REQ GET " + marker));
    // The count includes the connection made by the marker request itself.
    return nettest::CountLines(servers_.http.Log(), "CONN ");
  }

  static nettest::Servers servers_;
  static int settle_;
};

nettest::Servers HttpClientTest::servers_;
int HttpClientTest::settle_ = 0;

TEST_F(HttpClientTest, AnswersAreClassifiedWithinBoundedTime) {
  struct Case {
    const char* path;
    int answer;
  } cases[] = {
      {"/body/OK", 0},
      {"/body/NOK", 1},
      {"/body/OK-nl", 2},  // "OK\n" is another body
      {"/status/404", -1},
      {"/stall-after-headers", 3},   // the body never comes
      {"/stall-before-status", -1},  // no status line
      {"/no-length", -1},
      {"/huge-length", -1},
  };
  for (const Case& c : cases) {
    Load_URL client;
    auto start = Clock::now();
    EXPECT_EQ(c.answer, Receive(servers_.Http(c.path), &client)) << c.path;
    // The return value and the stored answer state must agree, for failures as well.
    EXPECT_EQ(c.answer, client.GetAnswerState()) << c.path;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << c.path;
    if (c.answer == 3) {
      EXPECT_TRUE(client.HadTrouble());
    }
  }
  // The announced length was refused, not attempted.
  EXPECT_TRUE(qyx::TraceContains("No/Bad length in header"));
  EXPECT_FALSE(qyx::TraceContains("Can't allocate memory"));
}

TEST_F(HttpClientTest, ParserAcceptsOnlyPlainHttpWithANumericPort) {
  struct Case {
    const char* url;
    int result;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://phone.example/dir/file.xml", 0, "phone.example", 80, "dir/file.xml"},
      {"http://phone.example:8080/x", 0, "phone.example", 8080, "x"},
      {"http://phone.example:8080", 0, "phone.example", 8080, ""},
      {"http://phone.example", 0, "phone.example", 80, ""},
      {"https://phone.example/x", -1, nullptr, 0, nullptr},
      {"HTTP://phone.example/x", -1, nullptr, 0, nullptr},
      {"http://phone.example:80x/y", -1, nullptr, 0, nullptr},
      {"http://phone.example:/y", -1, nullptr, 0, nullptr},
      {"http://user:pw@phone.example/y", -1, nullptr, 0, nullptr},
      {"http:///y", -1, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    Load_URL client;
    std::string url = c.url;
    std::vector<char> text(url.begin(), url.end());
    text.push_back('\0');
    // On success this points at the text after the host's slash, without the slash itself:
    // "dir/file.xml", or an empty string when the URL has no path.
    char* path = nullptr;
    ASSERT_EQ(c.result, client.http_parse_url(text.data(), &path)) << c.url;
    EXPECT_EQ(url, std::string(text.data())) << "the caller's text is left as it was";
    if (c.result != 0) continue;
    EXPECT_STREQ(c.host, client.GetHost());
    EXPECT_EQ(c.port, client.GetPort());
    EXPECT_STREQ(c.path, path);
  }
  EXPECT_TRUE(qyx::TraceContains("Invalid url - must start with 'http://'"));
  EXPECT_TRUE(qyx::TraceContains("Invalid port in url"));
  // The refused URL with user-info must not put its password into the trace.
  EXPECT_FALSE(qyx::TraceContains("pw@"));
}

TEST_F(HttpClientTest, UrlsWithControlSpaceOrNonAsciiBytesNeverConnect) {
  std::size_t before = SettledConnections();
  for (const std::string& bad :
       {servers_.Http("/body/OK\r\nX-Injected: 1"), servers_.Http("/body/OK\n"),
        servers_.Http("/body/OK HTTP/1.0"), servers_.Http("/body/\xC3\xA9"), servers_.Http("/body/\x80")}) {
    EXPECT_EQ(-1, Receive(bad));
  }
  // The one extra connection is that of the second settling request. If the first count was 7,
  // this one must be 8, and a single bad URL that connected would make it 9.
  EXPECT_EQ(before + 1, SettledConnections());
}

TEST_F(HttpClientTest, RefusedConnectionFailsQuicklyAndFlagsTrouble) {
  Load_URL client;
  auto start = Clock::now();
  // The test relies on nothing listening on this port, so the connection is refused rather than
  // left to time out.
  EXPECT_EQ(-1, Receive("http://127.0.0.1:" + std::to_string(testkit::FreeTcpPort()) + "/x", &client));
  EXPECT_TRUE(client.HadTrouble());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(qyx::TraceContains("Can't connect to host"));
}

TEST_F(HttpClientTest, FiveClientsResolveAndFetchAtOnce) {
  // "localhost" may resolve to ::1 first, where nothing listens: the client
  // goes on to 127.0.0.1.
  std::string url = "http://localhost:" + std::to_string(servers_.httpPort) + "/body/OK";
  // Atomic because five threads add to it. No client is passed to Receive, so each request has its
  // own, and 5 threads with 4 requests each must give 20.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  threads.reserve(5);
  for (int i = 0; i < 5; ++i)
    threads.emplace_back([&] {
      for (int j = 0; j < 4; ++j)
        if (Receive(url) == 0) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(20, ok.load());
}

TEST_F(HttpClientTest, SaveRemoteBookWritesTheBodyUnderTheRoot) {
  testkit::MakeDirs("/tmp");
  char path[] = "/tmp/book.xml";
  std::string url = servers_.Http("/files/small.txt");
  std::vector<char> text(url.begin(), url.end());
  text.push_back('\0');
  Load_URL client;
  // The return value runs opposite to http_receive: here 1 is success and 0 is failure.
  EXPECT_EQ(1, client.http_Save_Remote_Book(path, text.data()));
  EXPECT_EQ("small file\n", testkit::ReadFile("/tmp/book.xml"));

  char missing[] = "/tmp/missing.xml";
  std::string url404 = servers_.Http("/files/none.txt");
  std::vector<char> text404(url404.begin(), url404.end());
  text404.push_back('\0');
  EXPECT_EQ(0, client.http_Save_Remote_Book(missing, text404.data()));
  // A failed download must not leave a file behind, not even an empty one.
  EXPECT_FALSE(testkit::Exists("/tmp/missing.xml"));
}

}  // namespace
