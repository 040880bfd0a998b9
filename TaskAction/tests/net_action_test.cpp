// Network and ring file actions against real servers on 127.0.0.1: HTTP and
// HTTPS (python3, with a CA made here), FTP (pyftpdlib) and TFTP (our own python3 server).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "TaskAction/http_client.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_callback.h"
#include "TaskAction/taskaction_thread.h"
#include "download/download.h"
#include "net_servers.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "testkit/temp_root.h"

using NS_TA::CNetworkFileAction;
using NS_TA::CRingFileAction;

namespace {

// The test's own thread as a message thread, so receivers built on it get
// their results when the test pumps it.
QYX_MsgQueueHelper::chThreadLocal* AppThread() {
  // The initialiser runs once, on the first call, so that call has to come from the test's own
  // thread; SetUpTestSuite makes it before any test runs. The object is kept until the program
  // ends.
  static QYX_MsgQueueHelper::chThreadLocal* thread = [] {
    auto* t = new QYX_MsgQueueHelper::chThreadLocal("NetActionTestApp");
    uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*t);
    return t;
  }();
  return thread;
}

// Returns as soon as the condition holds and checks it before handling any message, so a result
// that is already there costs no wait. The steady clock keeps the deadline independent of changes
// to the system time.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    // The condition gets one last look after the deadline, so a result that came in just before it
    // still counts.
    if (std::chrono::steady_clock::now() > deadline) return cond();
    // A 0 means that no message was handled; the thread then gives way to the workers instead of
    // holding the processor.
    if (AppThread()->ProcessThreadMessageOnce() == 0) std::this_thread::yield();
  }
  return true;
}

// The workers end with the test program (the host's shutdown path).
class ShutdownWorkers : public ::testing::Environment {
 public:
  // GoogleTest calls this once, after the last suite. It also owns the registered object, so
  // nothing here deletes it.
  void TearDown() override { NS_TA::CTaskActionThreadManager::RemoveInstance(); }
};
::testing::Environment* const kShutdown = ::testing::AddGlobalTestEnvironment(new ShutdownWorkers);

// What a delivered network action held when its callback ran.
struct Result {
  bool delivered = false;
  int code = -1;
  std::string content;
  QYX_MsgQueueHelper::chThreadLocal* thread = nullptr;
};

// Copies what a test wants to know out of the action while the callback runs, since the creator
// may have dropped its reference long before. The cast is unchecked, so this receiver may be set
// on network file actions only.
class Receiver : public NS_TA::CTaskActionCallbackBase {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    std::lock_guard<std::mutex> lock(m_);
    auto* net = static_cast<CNetworkFileAction*>(action);
    result_.code = net->GetTaskActionErrorType();
    result_.content = net->GetFileContent();
    // Recorded so that a test can tell delivery on its own message thread from a call made
    // directly on a worker.
    result_.thread = msgGetCurrentThreadObject();
    result_.delivered = true;
  }
  // Returns a copy made under the lock, so the fields belong together and the caller can read them
  // without holding it.
  Result Get() {
    std::lock_guard<std::mutex> lock(m_);
    return result_;
  }

 private:
  std::mutex m_;
  Result result_;
};

class NetActionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AppThread();
    nettest::StartServers(&servers_, true, true, true);
  }
  static void TearDownTestSuite() {
    // Takes back the short waits set by CheckUrlTableGivesTheResultCodes. They are defaults for
    // the whole process and would otherwise outlast this suite.
    NS_TA::Load_URL::SetDefaultTimeouts(NS_TA::LoadUrlTimeouts());
    nettest::StopServers(&servers_);
  }
  void SetUp() override {
    testkit::MakeDirs("/tmp");
    testkit::MakeDirs("/config/certs");
    // The certificate is made outside the temporary root, so it is copied in to have a logical
    // path that download_set_ca_file can be given.
    testkit::WriteFile("/config/certs/test-ca.pem", testkit::ReadText(servers_.ca.caCert));
    // Each test starts with no CA configured; those that expect HTTPS to work set one themselves.
    download_set_ca_file(nullptr);
    // Trace checks must see only what the current test caused.
    qyx::TraceClear();
  }

  // Runs a network action on the calling thread; its result code.
  static int RunSync(const std::string& url, const std::string& local = "/tmp/out",
                     std::string* content = nullptr, const char* user = nullptr,
                     const char* password = nullptr, bool check = false) {
    CNetworkFileAction action(local, url);
    // Credentials are set only when given, so those inside a URL are tested without any on the
    // action.
    if (user) action.SetUsername(user);
    if (password) action.SetPassword(password);
    action.SetCheckUrl(check);
    bool ok = TaskAction_ExecAction(&action);
    // For a download, success must agree with code 0. For a URL check the right side is true
    // whatever the code: the call must succeed because the check was carried out, and the verdict,
    // such as 74, lies in the code alone.
    EXPECT_EQ(ok, action.GetTaskActionErrorType() == 0 || check) << url;
    if (content) *content = action.GetFileContent();
    return action.GetTaskActionErrorType();
  }

  // Connections the HTTP server has seen, once everything sent before is
  // logged (a marked request is made and waited for).
  static std::size_t SettledConnections() {
    // The counter makes each marker new, so the wait below cannot be met by the log line of an
    // earlier call.
    std::string marker = "/body/OK?settle=" + std::to_string(++settle_);
    RunSync(servers_.Http(marker), "/tmp/settle", nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(servers_.http.WaitForLog("REQ GET " + marker));
    // The marker's own connection is counted too. Two calls with nothing in between therefore
    // differ by one, which is why tests compare with before + 1.
    return nettest::CountLines(servers_.http.Log(), "CONN ");
  }

  // The userInfo part must be empty or end in "@", since it is put straight in front of the host.
  std::string Ftp(const std::string& userInfo, const std::string& file, const std::string& scheme = "ftp") {
    return scheme + "://" + userInfo + "127.0.0.1:" + std::to_string(servers_.ftpPort) + "/" + file;
  }

  static nettest::Servers servers_;
  static int settle_;
};

nettest::Servers NetActionTest::servers_;
// Not reset between tests, because they share one server and its log.
int NetActionTest::settle_ = 0;

TEST_F(NetActionTest, FactoryActionDownloadsOneMebibyteOnAWorker) {
  Receiver receiver;
  CNetworkFileAction* action =
      TaskAction_CreateNetworkFileAction("/tmp/big.bin", servers_.Http("/files/big.bin").c_str());
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(NS_TA::TA_REQUEST_NETWORK_FILE, action->GetRequestType());
  EXPECT_EQ(NS_TA::TA_OTHER_ERROR, action->GetTaskActionErrorType());
  // Without this the download would run inside TaskAction_ExecAction on the calling thread. It has
  // to be set before that call, as does the callback.
  action->SetSync(false);
  action->SetCallback(&receiver);
  ASSERT_TRUE(TaskAction_ExecAction(action));
  // The creator lets go at once; the delivery still comes.
  EXPECT_GE(TaskAction_DestroyNetworkFileAction(action), 1);
  // The callback runs only while this thread handles its messages, so waiting without pumping
  // would never end in a delivery. The receiver is declared first and stays alive throughout the
  // wait.
  ASSERT_TRUE(PumpUntil([&] { return receiver.Get().delivered; }));
  Result r = receiver.Get();
  EXPECT_EQ(0, r.code);
  EXPECT_EQ(AppThread(), r.thread);
  // Compared inside EXPECT_TRUE so that a mismatch prints the size and not a mebibyte of text.
  EXPECT_TRUE(r.content == servers_.big) << r.content.size();
  EXPECT_TRUE(testkit::ReadFile("/tmp/big.bin") == servers_.big);
}

TEST_F(NetActionTest, HttpsNeedsTheConfiguredCa) {
  std::string content;
  // No CA is configured yet, so the connection cannot be verified: the download fails and leaves
  // neither content nor a file.
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync(servers_.Https("/files/big.bin"), "/tmp/tls.bin", &content));
  EXPECT_EQ("", content);
  EXPECT_FALSE(testkit::Exists("/tmp/tls.bin"));

  download_set_ca_file("/config/certs/test-ca.pem");
  EXPECT_EQ(0, RunSync(servers_.Https("/files/big.bin"), "/tmp/tls.bin", &content));
  EXPECT_TRUE(content == servers_.big);
  // The scheme may be written in capitals.
  EXPECT_EQ(0, RunSync("HTTPS" + servers_.Https("/files/small.txt").substr(5), "/tmp/s.txt", &content));
  EXPECT_EQ("small file\n", content);
}

TEST_F(NetActionTest, FtpLogsInWithTheUrlsCredentialsOrAnonymously) {
  std::string content;
  EXPECT_EQ(0, RunSync(Ftp(std::string(nettest::kUser) + ":" + nettest::kPassword + "@", "small.txt"),
                       "/tmp/f1.txt", &content));
  EXPECT_EQ("small file\n", content);
  EXPECT_TRUE(servers_.ftp.WaitForLog("LOGIN bob"));

  // With no user in the URL the login is anonymous. The capital scheme shows that its case does
  // not matter.
  EXPECT_EQ(0, RunSync(Ftp("", "small.txt", "FTP"), "/tmp/f2.txt", &content));
  EXPECT_EQ("small file\n", content);
  EXPECT_TRUE(servers_.ftp.WaitForLog("LOGIN anonymous"));

  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync(Ftp("bob:wrong@", "small.txt"), "/tmp/f3.txt", &content));
  // A failed login gives the same code as other failed downloads; the server's log proves that the
  // login was the cause.
  EXPECT_TRUE(servers_.ftp.WaitForLog("LOGIN-FAILED bob"));
  EXPECT_FALSE(testkit::Exists("/tmp/f3.txt"));
}

TEST_F(NetActionTest, TftpDownloads) {
  std::string content;
  std::string url = "tftp://127.0.0.1:" + std::to_string(servers_.tftpPort) + "/big.bin";
  EXPECT_EQ(0, RunSync(url, "/tmp/t.bin", &content));
  EXPECT_TRUE(content == servers_.big);
  // Dropping the first four characters removes "tftp", leaving the rest of the URL to follow the
  // capital form.
  EXPECT_EQ(0, RunSync("TFTP" + url.substr(4), "/tmp/t2.bin", &content));
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED,
            RunSync("tftp://127.0.0.1:" + std::to_string(servers_.tftpPort) + "/missing.bin", "/tmp/t3.bin"));
}

// A maximum size set on the action holds for every scheme: a file of
// exactly that size arrives, one byte more stops the transfer with 48 and
// leaves no file.
TEST_F(NetActionTest, MaximumSizeStopsTheDownloadThere) {
  // One mebibyte, 1048576 bytes, cast because the limit is set as an int.
  const int size = static_cast<int>(servers_.big.size());
  const std::string urls[] = {
      servers_.Http("/files/big.bin"),
      Ftp("", "big.bin"),
      "tftp://127.0.0.1:" + std::to_string(servers_.tftpPort) + "/big.bin",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    struct Case {
      // A limit of 1048576 lets the file through and 1048575 stops it. A limit of 0 means no
      // limit, so the whole file arrives again.
      int max;
      int code;
    } cases[] = {{size, 0}, {size - 1, NS_TA::TA_DOWNLOAD_TOO_LARGE}, {0, 0}};
    for (const Case& c : cases) {
      CNetworkFileAction action("/tmp/limited.bin", url);
      action.SetMaxDownloadSize(c.max);
      TaskAction_ExecAction(&action);
      EXPECT_EQ(c.code, action.GetTaskActionErrorType()) << c.max;
      EXPECT_EQ(c.code == 0, testkit::Exists("/tmp/limited.bin")) << c.max;
      if (c.code == 0) {
        EXPECT_TRUE(action.GetFileContent() == servers_.big);
      }
      // Every round must start without the file, or the existence check would report the download
      // of the round before. Writing it first gives the removal something to remove even after a
      // refused download.
      testkit::WriteFile("/tmp/limited.bin", "");
      std::remove(testkit::Real("/tmp/limited.bin").c_str());
    }
  }
}

TEST_F(NetActionTest, CheckUrlTableGivesTheResultCodes) {
  // Short waits keep the stall cases fast; the phone uses the defaults.
  NS_TA::LoadUrlTimeouts fast;
  // These become the defaults for the loads that follow, so they must be set before the first case
  // runs.
  fast.connectMs = 1000;
  fast.lineWaitMs = 600;
  fast.bodyWaitMs = 150;
  NS_TA::Load_URL::SetDefaultTimeouts(fast);
  // Code 0 needs the body OK exactly; NOK gives 74 and any other text, as from OK-nl, gives 75.
  // Headers followed by silence give 76. Everything that yields no usable answer gives 73: an
  // error status, silence before the status, a missing or huge length, unverified TLS, or a port
  // where nobody listens.
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {servers_.Http("/body/OK"), 0},
      {servers_.Http("/body/NOK"), 74},
      {servers_.Http("/body/OK-nl"), 75},
      {servers_.Http("/status/404"), 73},
      {servers_.Http("/stall-after-headers"), 76},
      {servers_.Http("/stall-before-status"), 73},
      {servers_.Http("/no-length"), 73},
      {servers_.Http("/huge-length"), 73},
      {servers_.Https("/body/OK"), 73},  // TLS not verified: no CA configured
      {"http://127.0.0.1:" + std::to_string(testkit::FreeTcpPort()) + "/x", 73},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.code, RunSync(c.url, "/tmp/check.xml", nullptr, nullptr, nullptr, true)) << c.url;
    // The three waits add up to 1.75 seconds (1000 + 600 + 150 ms), so three seconds leaves room
    // for a slow machine and still catches a case that falls back to longer waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.url;
  }
  // A check only judges the answer; the local path given to the action is never written.
  EXPECT_FALSE(testkit::Exists("/tmp/check.xml"));
  // The huge length was refused as a bad length, not tried as an allocation.
  EXPECT_TRUE(qyx::TraceContains("No/Bad length in header"));
  EXPECT_FALSE(qyx::TraceContains("Can't allocate memory"));
}

// https checks go over verified TLS and are judged by the same rules; a
// server of an unknown CA gives 73 and is never asked over plain HTTP.
TEST_F(NetActionTest, HttpsCheckIsVerifiedAndNeverDowngraded) {
  EXPECT_EQ(
      73, RunSync(servers_.Https("/body/OK?unknown-ca"), "/tmp/check.xml", nullptr, nullptr, nullptr, true));
  SettledConnections();  // everything sent before is logged
  // The query text marks this request in the logs. Finding it in neither shows that the refused
  // check sent its request neither over TLS nor, as a second try, in the clear.
  EXPECT_EQ(0u, nettest::CountLines(servers_.https.Log(), "unknown-ca"));
  EXPECT_EQ(0u, nettest::CountLines(servers_.http.Log(), "unknown-ca"));
  download_set_ca_file("/config/certs/test-ca.pem");
  // The codes match those of plain HTTP. A mebibyte of other text counts as a wrong body, 75, and
  // not as a failed answer.
  const struct {
    std::string url;
    int code;
  } cases[] = {
      {servers_.Https("/body/OK"), 0},     {"HTTPS" + servers_.Https("/body/NOK").substr(5), 74},
      {servers_.Https("/body/OK-nl"), 75}, {servers_.Https("/files/big.bin"), 75},
      {servers_.Https("/status/404"), 73},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, RunSync(c.url, "/tmp/check.xml", nullptr, nullptr, nullptr, true)) << c.url;
  }
  // Shows that the checks really reached the HTTPS server and were not answered by the plain one.
  EXPECT_TRUE(servers_.https.WaitForLog("REQ GET /body/OK"));
  EXPECT_FALSE(testkit::Exists("/tmp/check.xml"));
  // The private body files are gone.
  std::list<std::string> left;
  Ressic_FindFilesInDirectory(&left, "/tmp", "", false, false);
  for (const std::string& f : left) EXPECT_EQ(std::string::npos, f.find("taskaction-check")) << f;
  download_set_ca_file(nullptr);
}

// A URL the check request cannot carry whole is refused, never sent cut.
TEST_F(NetActionTest, OverlongCheckUrlIsRefusedUnsent) {
  std::size_t before = SettledConnections();
  std::string url = servers_.Http("/body/OK?");
  // Pads the whole URL, not just its query, to 260 characters, the longest that is accepted. One
  // more "a" makes the 261 that must be refused.
  const std::string exact = url + std::string(260 - url.size(), 'a');
  url = exact + "a";
  EXPECT_EQ(73, RunSync(url, "/tmp/check.xml", nullptr, nullptr, nullptr, true));
  // The one extra connection is that of the second marker. Had the long URL been sent, even
  // shortened, there would be two.
  EXPECT_EQ(before + 1, SettledConnections());
  // The same address at exactly 260 characters succeeds, so the refusal above was due to length
  // alone.
  EXPECT_EQ(0, RunSync(exact, "/tmp/check.xml", nullptr, nullptr, nullptr, true));
}

TEST_F(NetActionTest, BadUrlsAreRefusedWithoutAnyConnection) {
  std::size_t before = SettledConnections();
  // A line break that would add a header line of its own, bytes outside ASCII, a bare newline at
  // the end and a space. Each is tried as a download and as a check, because the two report
  // different codes.
  for (const std::string& bad :
       {servers_.Http("/files/small.txt\r\nX-Injected: 1"), servers_.Http("/files/sm\xC3\xA9.txt"),
        servers_.Http("/files/small.txt\n"), servers_.Http("/files/a b.txt")}) {
    EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync(bad, "/tmp/bad.txt")) << bad;
    EXPECT_EQ(NS_TA::TA_URL_NO_ANSWER, RunSync(bad, "/tmp/bad.txt", nullptr, nullptr, nullptr, true)) << bad;
  }
  EXPECT_FALSE(testkit::Exists("/tmp/bad.txt"));
  // Eight refused runs, four URLs twice each, and still only the marker's connection was added.
  EXPECT_EQ(before + 1, SettledConnections());
}

TEST_F(NetActionTest, NoTraceHoldsThePassword) {
  const std::string pw = nettest::kPassword;
  const std::string userInfo = std::string(nettest::kUser) + ":" + pw + "@";
  std::string content;
  // Credentials inside an HTTP URL, and given to the action.
  EXPECT_EQ(
      0, RunSync("http://" + userInfo + "127.0.0.1:" + std::to_string(servers_.httpPort) + "/auth/small.txt",
                 "/tmp/a1.txt", &content));
  EXPECT_EQ("small file\n", content);
  EXPECT_EQ(0, RunSync(servers_.Http("/auth/small.txt"), "/tmp/a2.txt", &content, nettest::kUser,
                       nettest::kPassword));
  EXPECT_TRUE(servers_.http.WaitForLog("AUTH user=bob"));
  // Wrong or missing credentials are refused by the server.
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync(servers_.Http("/auth/small.txt"), "/tmp/a3.txt"));
  // FTP, a failing FTP login, a URL check and a refused URL with them.
  EXPECT_EQ(0, RunSync(Ftp(userInfo, "small.txt"), "/tmp/a4.txt"));
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync(Ftp(userInfo, "missing.txt"), "/tmp/a5.txt"));
  // A check of a URL with credentials in it yields no answer code, and that path must keep the
  // password out of the traces too.
  EXPECT_EQ(NS_TA::TA_URL_NO_ANSWER,
            RunSync("http://" + userInfo + "127.0.0.1:" + std::to_string(servers_.httpPort) + "/body/OK",
                    "/tmp/a6.txt", nullptr, nullptr, nullptr, true));
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, RunSync("ftp://" + userInfo + "127.0.0.1/\xC3\xA9", "/tmp/a7.txt"));

  auto records = qyx::TraceSnapshot();
  // Guards the loop below, which would pass without testing anything if no traces had been
  // recorded.
  EXPECT_GT(records.size(), 5u);
  for (const auto& r : records) EXPECT_EQ(std::string::npos, r.text.find(pw)) << r.text;
  EXPECT_TRUE(qyx::TraceContains("user[bob]"));  // the FTP trace names the user
}

TEST_F(NetActionTest, FailuresAreResultCodes) {
  testkit::WriteFile("/tmp/old.txt", "old content");
  CNetworkFileAction action("/tmp/old.txt", servers_.Http("/files/missing.txt"));
  // Content set beforehand shows that a failed download replaces neither the action's content nor
  // the existing local file.
  action.SetFileContent("kept");
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, action.GetTaskActionErrorType());
  EXPECT_EQ("kept", action.GetFileContent());
  EXPECT_EQ("old content", testkit::ReadFile("/tmp/old.txt"));

  // Network actions only read. The second run on the same object also shows that the new code
  // takes the place of the earlier one.
  action.SetRead(false);
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(NS_TA::TA_OPERATION_NOT_SUPPORTED, action.GetTaskActionErrorType());

  // A scheme that is not supported ends in the ordinary download failure, not in a code of its
  // own.
  CNetworkFileAction unknown("/tmp/u.txt", "gopher://127.0.0.1/x");
  EXPECT_FALSE(unknown.Exec());
  EXPECT_EQ(NS_TA::TA_DOWNLOAD_FAILED, unknown.GetTaskActionErrorType());

  EXPECT_EQ(nullptr, TaskAction_CreateNetworkFileAction(nullptr, "http://a/b"));
  EXPECT_EQ(nullptr, TaskAction_CreateNetworkFileAction("/tmp/x", nullptr));
  EXPECT_EQ(nullptr, TaskAction_CreateRingFileAction(nullptr));
  EXPECT_EQ(0, TaskAction_DestroyNetworkFileAction(nullptr));
  EXPECT_EQ(0, TaskAction_DestroyRingFileAction(nullptr));
}

TEST_F(NetActionTest, RingActionFetchesAFileOrNamesABuiltInRing) {
  CRingFileAction* fetched = TaskAction_CreateRingFileAction(servers_.Http("/files/tone.wav").c_str());
  ASSERT_NE(nullptr, fetched);
  EXPECT_EQ(NS_TA::TA_REQUEST_RING_FILE, fetched->GetRequestType());
  EXPECT_TRUE(TaskAction_ExecAction(fetched));
  EXPECT_EQ(0, fetched->GetTaskActionErrorType());
  EXPECT_EQ(std::string(DOWNLOAD_RING_FOLDER) + "/tone.wav", fetched->GetRingFilePath());
  // An index of -1 says that the ring is a file, to be found by its path. A built-in ring is the
  // reverse: "Ring5.wav" gives index 5 and an empty path, and nothing is fetched.
  EXPECT_EQ(-1, fetched->GetRingIndex());
  EXPECT_EQ("RIFF....WAVEfmt ", testkit::ReadFile(fetched->GetRingFilePath()));
  fetched->SetRead(false);
  EXPECT_FALSE(fetched->Exec());
  EXPECT_EQ(NS_TA::TA_OPERATION_NOT_SUPPORTED, fetched->GetTaskActionErrorType());
  EXPECT_EQ(0, TaskAction_DestroyRingFileAction(fetched));

  CRingFileAction builtIn("Ring5.wav");
  EXPECT_TRUE(builtIn.Exec());
  EXPECT_EQ(5, builtIn.GetRingIndex());
  EXPECT_EQ("", builtIn.GetRingFilePath());

  // A failed fetch sets neither path nor index, and it is reported as TA_OTHER_ERROR where a
  // network file action would give TA_DOWNLOAD_FAILED.
  CRingFileAction missing(servers_.Http("/files/none.wav"));
  EXPECT_FALSE(missing.Exec());
  EXPECT_EQ(NS_TA::TA_OTHER_ERROR, missing.GetTaskActionErrorType());
  EXPECT_EQ(-1, missing.GetRingIndex());
  EXPECT_EQ("", missing.GetRingFilePath());
}

}  // namespace
