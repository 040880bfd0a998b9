// Download library against real servers on 127.0.0.1: python3's http.server
// (plain and TLS with a CA made here), pyftpdlib and our own TFTP server.
#include "download/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qyx/trace.h"
#include "testkit/content.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

namespace fs = std::filesystem;
using testkit::ServerProcess;

namespace {

const char* kPython = "/usr/bin/python3";
const char* kUser = "bob";
const char* kPassword = "s3cretPW";
const DOWNLOAD_TIMEOUTS kFast = {3, 3, 3};
const DOWNLOAD_AUTH kNoAuth = {nullptr, nullptr};

std::string Script(const std::string& name) { return std::string(DOWNLOAD_TEST_SERVER_DIR) + "/" + name; }

std::string RandomBytes(std::size_t n) {
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

void Put(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), 0644);
}

using testkit::CountLines;

// Temporary files a transfer may leave beside its target.
std::size_t PartFiles(const std::string& logicalDir) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(testkit::Real(logicalDir), ec))
    if (e.path().filename().string().find(".part") != std::string::npos) ++n;
  return n;
}

class DownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/download-servers-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);
    files_ = dir_ + "/files";
    fs::create_directories(files_);
    chmod(files_.c_str(), 0755);
    big_ = RandomBytes(1 << 20);
    Put(files_ + "/big.bin", big_);
    Put(files_ + "/small.txt", "small file\n");
    Put(files_ + "/tone.wav", "RIFF....WAVEfmt ");
    ASSERT_TRUE(testkit::MakeTestCa(dir_, "DNS:localhost", &ca_));

    http_ = new ServerProcess;
    ASSERT_TRUE(http_->Start(
        {kPython, Script("http_server.py"), "--dir", files_, "--user", kUser, "--password", kPassword},
        dir_ + "/http.log"));
    https_ = new ServerProcess;
    ASSERT_TRUE(https_->Start({kPython, Script("http_server.py"), "--dir", files_, "--cert", ca_.serverCert,
                               "--key", ca_.serverKey},
                              dir_ + "/https.log"));
    ftp_ = new ServerProcess;
    ASSERT_TRUE(ftp_->Start(
        {kPython, Script("ftp_server.py"), "--dir", files_, "--user", kUser, "--password", kPassword},
        dir_ + "/ftp.log"));
    // Our own TFTP server binds a free port itself and runs unprivileged.
    tftp_ = new ServerProcess;
    ASSERT_TRUE(tftp_->Start({kPython, Script("tftp_server.py"), "--dir", files_}, dir_ + "/tftp.log"));
    ASSERT_TRUE(http_->WaitForLog("READY ")) << http_->Log();
    ASSERT_TRUE(https_->WaitForLog("READY ")) << https_->Log();
    ASSERT_TRUE(ftp_->WaitForLog("READY ")) << ftp_->Log();
    ASSERT_TRUE(tftp_->WaitForLog("READY ")) << tftp_->Log();
    httpPort_ = http_->ReadyPort();
    httpsPort_ = https_->ReadyPort();
    ftpPort_ = ftp_->ReadyPort();
    tftpPort_ = tftp_->ReadyPort();
  }

  static void TearDownTestSuite() {
    for (ServerProcess* s : {http_, https_, ftp_, tftp_}) delete s;
    http_ = https_ = ftp_ = tftp_ = nullptr;
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void SetUp() override {
    testkit::MakeDirs("/tmp");
    testkit::MakeDirs("/config/certs");
    testkit::WriteFile("/config/certs/test-ca.pem", testkit::ReadText(ca_.caCert));
    download_set_ca_file(nullptr);
    download_set_transfer_limit(20);
    qyx::TraceClear();
  }

  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
  }
  static std::string Https(const std::string& path, const std::string& host = "localhost") {
    return "https://" + host + ":" + std::to_string(httpsPort_) + path;
  }

  static int Get(const std::string& url, const std::string& local, DOWNLOAD_ERROR* err = nullptr, int max = 0,
                 DOWNLOAD_TIMEOUTS t = kFast) {
    DOWNLOAD_ERROR local_err{};
    return http_recv_to_file(url.c_str(), kNoAuth, t, max, local.c_str(), err ? err : &local_err);
  }

  // Make one good request and wait for it in the log, so that anything the
  // previous calls sent has been logged by then.
  static std::string SettledHttpLog() {
    std::string marker = "/status/204?settle=" + std::to_string(++settle_);
    Get(Http(marker), "/tmp/settle");  // only its arrival at the server counts
    EXPECT_TRUE(http_->WaitForLog("REQ GET " + marker, std::chrono::seconds(30)))
        << "the settling request never reached the server";
    return http_->Log();
  }

  static std::string dir_, files_, big_;
  static testkit::TestCa ca_;
  static ServerProcess *http_, *https_, *ftp_, *tftp_;
  static int httpPort_, httpsPort_, ftpPort_, tftpPort_, settle_;
};

std::string DownloadTest::dir_, DownloadTest::files_, DownloadTest::big_;
testkit::TestCa DownloadTest::ca_;
ServerProcess *DownloadTest::http_, *DownloadTest::https_, *DownloadTest::ftp_, *DownloadTest::tftp_;
int DownloadTest::httpPort_, DownloadTest::httpsPort_, DownloadTest::ftpPort_, DownloadTest::tftpPort_,
    DownloadTest::settle_;

TEST_F(DownloadTest, HttpFetchesOneMebibyteIntoTheRootWithoutLeftovers) {
  EXPECT_EQ(Get(Http("/files/big.bin"), "/tmp/big.bin"), 0);
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/big.bin"), big_));
  EXPECT_EQ(PartFiles("/tmp"), 0u);
  // The scheme is recognised in capitals too.
  std::string upper = "HTTP" + Http("/files/small.txt").substr(4);
  EXPECT_EQ(Get(upper, "/tmp/small.txt"), 0);
  EXPECT_EQ(testkit::ReadFile("/tmp/small.txt"), "small file\n");
}

TEST_F(DownloadTest, FailedTransferKeepsTheOldFileAndLeavesNoPartialFile) {
  struct Case {
    std::string url;
    int max;
    int expected;
  } cases[] = {
      {Http("/files/missing.bin"), 0, 404},
      {Http("/files/big.bin"), 1000, DOWNLOAD_ERR_TOO_LARGE},
      {Http("/huge-length"), 0, DOWNLOAD_ERR_TOO_LARGE},
      {"http://127.0.0.1:" + std::to_string(testkit::FreeTcpPort()) + "/x", 0, DOWNLOAD_ERR_CONNECT},
  };
  for (const auto& c : cases) {
    testkit::WriteFile("/tmp/keep.txt", "old content");
    DOWNLOAD_ERROR err{};
    EXPECT_EQ(Get(c.url, "/tmp/keep.txt", &err, c.max), c.expected) << c.url;
    EXPECT_EQ(err.code, c.expected);
    EXPECT_STRNE(err.text, "");
    EXPECT_EQ(testkit::ReadFile("/tmp/keep.txt"), "old content") << c.url;
    EXPECT_EQ(PartFiles("/tmp"), 0u) << c.url;
  }
  // A folder that does not exist is a file error, not a crash.
  EXPECT_EQ(Get(Http("/files/small.txt"), "/nowhere/x.txt"), DOWNLOAD_ERR_FILE);
}

TEST_F(DownloadTest, HttpsVerifiesTheServerAgainstTheConfiguredCa) {
  struct Case {
    bool withCa;
    std::string url;
    int expected;
  } cases[] = {
      {true, Https("/files/big.bin"), 0},
      {false, Https("/files/big.bin"), DOWNLOAD_ERR_TLS},
      // Signed by the CA, but issued for another name.
      {true, Https("/files/big.bin", "127.0.0.1"), DOWNLOAD_ERR_TLS},
  };
  for (const auto& c : cases) {
    download_set_ca_file(c.withCa ? "/config/certs/test-ca.pem" : nullptr);
    fs::remove(testkit::Real("/tmp/secure.bin"));
    DOWNLOAD_ERROR err{};
    int rc = https_recv_to_file(c.url.c_str(), kNoAuth, kFast, 0, "/tmp/secure.bin", &err);
    EXPECT_EQ(rc, c.expected) << c.url << " ca=" << c.withCa << " " << err.text;
    if (c.expected == 0) {
      EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/secure.bin"), big_));
    } else {
      EXPECT_NE(std::string(err.text).find("certificate"), std::string::npos) << err.text;
      EXPECT_FALSE(testkit::Exists("/tmp/secure.bin"));
    }
  }
  // The https entry takes no plain http URL.
  download_set_ca_file("/config/certs/test-ca.pem");
  DOWNLOAD_ERROR err{};
  EXPECT_EQ(https_recv_to_file(Http("/files/small.txt").c_str(), kNoAuth, kFast, 0, "/tmp/plain.txt", &err),
            DOWNLOAD_ERR_BAD_URL);
}

TEST_F(DownloadTest, RedirectsAreBoundedAndNeverLeaveHttps) {
  download_set_ca_file("/config/certs/test-ca.pem");
  struct Case {
    std::string url;
    int expected;
  } cases[] = {
      {Http("/hop/3"), 0},
      {Http("/hop/5"), 0},
      {Http("/hop/6"), DOWNLOAD_ERR_REDIRECT},
      {Http("/redirect?to=" + Https("/files/small.txt")), 0},
      {Https("/redirect?to=" + Https("/files/small.txt")), 0},
      {Https("/redirect?to=" + Http("/files/small.txt")), DOWNLOAD_ERR_REDIRECT},
      {Http("/redirect?to=ftp://127.0.0.1:" + std::to_string(ftpPort_) + "/small.txt"),
       DOWNLOAD_ERR_REDIRECT},
      {Http("/redirect?to=file:///etc/passwd"), DOWNLOAD_ERR_REDIRECT},
  };
  for (const auto& c : cases) {
    testkit::WriteFile("/tmp/r.txt", "before");
    DOWNLOAD_ERROR err{};
    EXPECT_EQ(Get(c.url, "/tmp/r.txt", &err), c.expected) << c.url << " " << err.text;
    std::string body = testkit::ReadFile("/tmp/r.txt");
    if (c.expected == 0)
      EXPECT_TRUE(body == "end of chain\n" || body == "small file\n") << c.url << body;
    else
      EXPECT_EQ(body, "before") << c.url;
  }
}

TEST_F(DownloadTest, FtpLogsInWithTheGivenUserOrAnonymously) {
  struct Case {
    const char* user;
    const char* password;
    int expected;
    std::string logLine;
  } cases[] = {
      {kUser, kPassword, 0, "LOGIN bob"},
      {"anonymous", "", 0, "LOGIN anonymous"},
      {"", "", 0, "LOGIN anonymous"},
      {kUser, "wrong", 530, "LOGIN-FAILED bob"},
  };
  for (const auto& c : cases) {
    std::size_t before = CountLines(ftp_->Log(), c.logLine);
    fs::remove(testkit::Real("/tmp/ftp.bin"));
    DOWNLOAD_ERROR err{};
    int rc = ftp_receive("127.0.0.1", ftpPort_, c.user, c.password, "big.bin", "/tmp/ftp.bin",
                         DOWNLOAD_TIMEOUTS{0, 15, 6}, 0, &err);
    EXPECT_EQ(rc, c.expected) << c.user << " " << err.text;
    EXPECT_TRUE(ftp_->WaitUntil([&] { return CountLines(ftp_->Log(), c.logLine) > before; })) << ftp_->Log();
    if (c.expected == 0) {
      EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/ftp.bin"), big_));
    } else {
      EXPECT_NE(std::string(err.text).find("530"), std::string::npos) << err.text;
      EXPECT_FALSE(testkit::Exists("/tmp/ftp.bin"));
    }
  }
  DOWNLOAD_ERROR err{};
  EXPECT_EQ(ftp_receive("127.0.0.1", ftpPort_, kUser, kPassword, "missing.bin", "/tmp/m.bin", kFast, 0, &err),
            550);
  EXPECT_FALSE(qyx::TraceContains(kPassword));
}

TEST_F(DownloadTest, TftpDownloadsAndReportsMissingFiles) {
  std::string port = std::to_string(tftpPort_);
  DOWNLOAD_ERROR err{};
  EXPECT_EQ(tftp_receive("127.0.0.1", port.c_str(), "big.bin", "/tmp/t.bin", kFast, 0, &err), 0) << err.text;
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/t.bin"), big_));
  EXPECT_EQ(tftp_receive("127.0.0.1", port.c_str(), "missing.bin", "/tmp/t2.bin", kFast, 0, &err),
            DOWNLOAD_ERR_NOT_FOUND);
  EXPECT_FALSE(testkit::Exists("/tmp/t2.bin"));
  EXPECT_EQ(tftp_receive("127.0.0.1", port.c_str(), "big.bin", "/tmp/t3.bin", kFast, 4096, &err),
            DOWNLOAD_ERR_TOO_LARGE);
  EXPECT_FALSE(testkit::Exists("/tmp/t3.bin"));
  EXPECT_EQ(tftp_receive("127.0.0.1", "69x", "big.bin", "/tmp/t4.bin", kFast, 0, &err), DOWNLOAD_ERR_BAD_URL);
  // No server behind the port: bounded by the time-outs.
  auto start = std::chrono::steady_clock::now();
  std::string silent = std::to_string(testkit::FreeUdpPort());
  EXPECT_LT(tftp_receive("127.0.0.1", silent.c_str(), "big.bin", "/tmp/t5.bin", DOWNLOAD_TIMEOUTS{1, 1, 1}, 0,
                         &err),
            0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(testkit::Exists("/tmp/t5.bin"));
}

TEST_F(DownloadTest, BadUrlsAreRefusedBeforeAnyConnection) {
  std::string base = Http("/files/small.txt");
  std::size_t connsBefore = CountLines(SettledHttpLog(), "CONN ");
  const std::vector<std::string> bad = {
      base + "\xC3\xA9",
      base + "\r\nX-Injected: 1",
      base + "\n",
      Http("/files/small .txt"),
      base + "\t",
      Http("/files/\x7F"),
      std::string("http://127.0.0.1:") + std::to_string(httpPort_) + "\x01/x",
  };
  for (const auto& url : bad) {
    DOWNLOAD_ERROR err{};
    EXPECT_EQ(http_recv_to_file(url.c_str(), kNoAuth, kFast, 0, "/tmp/bad", &err), DOWNLOAD_ERR_BAD_URL);
    URL_INFO_ST info{};
    char buf[DOWNLOAD_INFO_BUF_SIZE] = {};
    int t[3] = {3, 3, 3};
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &info, t, 512000, buf), DOWNLOAD_ERR_BAD_URL);
    EXPECT_STRNE(buf, "");
    int index = -1;
    char path[DOWNLOAD_RING_PATH_SIZE];
    EXPECT_EQ(distinctive_ringtone_download(url.c_str(), 0, &index, path), DOWNLOAD_ERR_BAD_URL);
    EXPECT_STREQ(path, "");
  }
  EXPECT_FALSE(download::IsAcceptableUrl(base + std::string(1, '\0') + "x"));
  EXPECT_TRUE(download::IsAcceptableUrl(base));
  EXPECT_EQ(CountLines(SettledHttpLog(), "CONN "), connsBefore + 1);  // the settling request only
  EXPECT_FALSE(testkit::Exists("/tmp/bad"));

  // FTP and TFTP parts with line breaks or bytes above 127 reach no server.
  std::size_t loginsBefore = CountLines(ftp_->Log(), "LOGIN");
  DOWNLOAD_ERROR err{};
  EXPECT_EQ(ftp_receive("127.0.0.1", ftpPort_, kUser, kPassword, "small.txt\r\nDELE big.bin", "/tmp/f", kFast,
                        0, &err),
            DOWNLOAD_ERR_BAD_URL);
  EXPECT_EQ(
      ftp_receive("127.0.0.1", ftpPort_, "bob\r\nPASS x", kPassword, "small.txt", "/tmp/f", kFast, 0, &err),
      DOWNLOAD_ERR_ARGUMENT);
  EXPECT_EQ(
      ftp_receive("127.0.0.1\xC3\xA9", ftpPort_, kUser, kPassword, "small.txt", "/tmp/f", kFast, 0, &err),
      DOWNLOAD_ERR_BAD_URL);
  EXPECT_EQ(tftp_receive("127.0.0.1", std::to_string(tftpPort_).c_str(), "sm\xC3\xA9.txt", "/tmp/f", kFast, 0,
                         &err),
            DOWNLOAD_ERR_BAD_URL);
  EXPECT_EQ(ftp_receive("127.0.0.1", ftpPort_, "anonymous", "", "small.txt", "/tmp/f", kFast, 0, &err), 0);
  EXPECT_TRUE(ftp_->WaitUntil([&] { return CountLines(ftp_->Log(), "LOGIN") > loginsBefore; }));
  EXPECT_EQ(CountLines(ftp_->Log(), "LOGIN"), loginsBefore + 1);  // the good one only
}

TEST_F(DownloadTest, CredentialsTravelApartFromTheUrlAndNeverReachATrace) {
  std::string withUser = "http://" + std::string(kUser) + ":" + kPassword +
                         "@127.0.0.1:" + std::to_string(httpPort_) + "/auth/small.txt";
  std::size_t before = CountLines(http_->Log(), "AUTH user=bob");
  EXPECT_EQ(Get(withUser, "/tmp/a.txt"), 0);
  EXPECT_EQ(testkit::ReadFile("/tmp/a.txt"), "small file\n");
  EXPECT_GT(CountLines(http_->Log(), "AUTH user=bob"), before);
  // Without credentials the server refuses.
  EXPECT_EQ(Get(Http("/auth/small.txt"), "/tmp/b.txt"), 401);
  // Credentials follow a redirect on the same server, not to another host.
  std::string port = std::to_string(httpPort_);
  std::string prefix = "http://" + std::string(kUser) + ":" + kPassword + "@127.0.0.1:" + port;
  EXPECT_EQ(Get(prefix + "/redirect?to=/auth/small.txt", "/tmp/b.txt"), 0);
  EXPECT_EQ(Get(prefix + "/redirect?to=http://localhost:" + port + "/auth/small.txt", "/tmp/b.txt"), 401);
  // Credentials from the record.
  DOWNLOAD_AUTH auth = {kUser, kPassword};
  EXPECT_EQ(http_recv_to_file(Http("/auth/small.txt").c_str(), auth, kFast, 0, "/tmp/c.txt", nullptr), 0);
  // A failed login and a redirect query with the password in the URL.
  std::string wrong = "http://" + std::string(kUser) + ":" + kPassword +
                      "x@127.0.0.1:" + std::to_string(httpPort_) + "/auth/small.txt";
  EXPECT_EQ(Get(wrong, "/tmp/d.txt"), 401);
  URL_INFO_ST info{};
  char buf[DOWNLOAD_INFO_BUF_SIZE] = {};
  int t[3] = {3, 3, 3};
  EXPECT_EQ(http_or_s_rediect_fun(withUser.c_str(), &info, t, 512000, buf), 200);
  for (char* p : {info.location_url, info.user, info.password, info.host, info.location, info.answer_url,
                  info.path, info.query})
    free(p);
  DOWNLOAD_ERROR err{};
  EXPECT_EQ(ftp_receive("127.0.0.1", ftpPort_, kUser, kPassword, "small.txt", "/tmp/e.txt", kFast, 0, &err),
            0);
  ASSERT_FALSE(qyx::TraceSnapshot().empty());
  EXPECT_TRUE(qyx::TraceContains("127.0.0.1"));
  EXPECT_FALSE(qyx::TraceContains(kPassword));
  EXPECT_EQ(http_->Log().find(kPassword), std::string::npos);
}

TEST_F(DownloadTest, StallsAreBoundedByTheTimeouts) {
  struct Case {
    std::string url;
  } cases[] = {{Http("/stall-after-headers")}, {Http("/stall-before-status")}};
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    DOWNLOAD_ERROR err{};
    EXPECT_EQ(Get(c.url, "/tmp/s.txt", &err, 0, DOWNLOAD_TIMEOUTS{1, 1, 1}), DOWNLOAD_ERR_TIMEOUT) << c.url;
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.url;
    EXPECT_FALSE(testkit::Exists("/tmp/s.txt"));
  }
  // The whole-transfer bound holds as well.
  download_set_transfer_limit(1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(Http("/stall-after-headers"), "/tmp/s.txt", nullptr, 0, DOWNLOAD_TIMEOUTS{5, 30, 30}),
            DOWNLOAD_ERR_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

struct InfoHolder {
  URL_INFO_ST info{};
  ~InfoHolder() {
    for (char* p : {info.location_url, info.user, info.password, info.host, info.location, info.answer_url,
                    info.path, info.query})
      free(p);
  }
};

TEST_F(DownloadTest, RedirectQueryReportsTheLocationWithoutFollowingIt) {
  download_set_ca_file("/config/certs/test-ca.pem");
  int t[3] = {3, 3, 3};
  char buf[DOWNLOAD_INFO_BUF_SIZE] = {};
  {
    InfoHolder h;
    std::string url = Http("/redirect?to=ftp://alice:pw9@127.0.0.1:2121/prov/");
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &h.info, t, 512000, buf), 302);
    EXPECT_STREQ(h.info.scheme, "ftp");
    ASSERT_NE(h.info.user, nullptr);
    EXPECT_STREQ(h.info.user, "alice");
    ASSERT_NE(h.info.password, nullptr);
    EXPECT_STREQ(h.info.password, "pw9");
    ASSERT_NE(h.info.location, nullptr);
    EXPECT_STREQ(h.info.location, "127.0.0.1:2121/prov/");
    EXPECT_EQ(h.info.port, 2121);
    EXPECT_EQ(h.info.answer_url, nullptr);
  }
  {
    InfoHolder h;
    std::string url = Http("/hop/1");  // a relative location becomes absolute
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &h.info, t, 512000, buf), 302);
    EXPECT_STREQ(h.info.scheme, "http");
    EXPECT_EQ(std::string(h.info.location), "127.0.0.1:" + std::to_string(httpPort_) + "/hop/0");
    EXPECT_EQ(h.info.user, nullptr);
  }
  {
    InfoHolder h;
    std::string url = Https("/files/small.txt");
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &h.info, t, 512000, buf), 200);
    ASSERT_NE(h.info.answer_url, nullptr);
    EXPECT_EQ(std::string(h.info.answer_url), url);
  }
  {
    InfoHolder h;
    std::string url = Http("/auth/small.txt");
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &h.info, t, 512000, buf), 401);
    EXPECT_STREQ(h.info.scheme, "http");
    EXPECT_EQ(std::string(h.info.location), "127.0.0.1:" + std::to_string(httpPort_) + "/auth/small.txt");
  }
  {
    InfoHolder h;
    std::string url = Https("/redirect?to=" + Http("/files/small.txt"));
    EXPECT_EQ(http_or_s_rediect_fun(url.c_str(), &h.info, t, 512000, buf), DOWNLOAD_ERR_REDIRECT);
    EXPECT_NE(std::string(buf).find("https to http"), std::string::npos) << buf;
    EXPECT_EQ(h.info.location, nullptr);
  }
  {
    InfoHolder h;
    EXPECT_EQ(http_or_s_rediect_fun(Http("/files/big.bin").c_str(), &h.info, t, 512000, buf),
              DOWNLOAD_ERR_TOO_LARGE);
  }
}

TEST_F(DownloadTest, DistinctiveRingNamesABuiltInRingOrFetchesAFile) {
  int index = -1;
  char path[DOWNLOAD_RING_PATH_SIZE];
  EXPECT_EQ(distinctive_ringtone_download("Ring3.wav", 0, &index, path), 1);
  EXPECT_EQ(index, 3);
  EXPECT_STREQ(path, "");

  index = -1;
  EXPECT_EQ(distinctive_ringtone_download(Http("/files/tone.wav").c_str(), 0, &index, path), 0);
  EXPECT_STREQ(path, "/tmp/distinctive_ring/tone.wav");
  EXPECT_EQ(index, -1);
  EXPECT_EQ(testkit::ReadFile("/tmp/distinctive_ring/tone.wav"), "RIFF....WAVEfmt ");

  std::string ftp =
      "ftp://bob:" + std::string(kPassword) + "@127.0.0.1:" + std::to_string(ftpPort_) + "/tone.wav";
  EXPECT_EQ(distinctive_ringtone_download(ftp.c_str(), 0, &index, path), 0);
  EXPECT_STREQ(path, "/tmp/distinctive_ring/tone.wav");

  for (const char* bad : {"Ring0", "Ring100", "bell", ""}) {
    EXPECT_LT(distinctive_ringtone_download(bad, 0, &index, path), 0) << bad;
    EXPECT_STREQ(path, "");
  }
  EXPECT_EQ(distinctive_ringtone_download(Http("/files/none.wav").c_str(), 0, &index, path), 404);
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(qyx::TraceContains(kPassword));
}

}  // namespace
