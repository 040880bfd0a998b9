// The redirect service and the provisioning-server probes against real
// servers on 127.0.0.1: our route-table HTTP server (python3), pyftpdlib
// and the project's unprivileged TFTP server. Sleeps run on the manual
// clock; transfers take real time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Olvane/zero_api.h"
#include "shared/msgids.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "zero_support.h"

namespace fs = std::filesystem;
using Pages = std::vector<std::string>;
using testkit::ServerProcess;

namespace {

const char* kPython = "/usr/bin/python3";
const char* kQuery = "/service.do?method=redirect&mac=02-00-00-00-00-01";
const char* kFtpUser = "bob";
const char* kFtpPassword = "s3cr3t-ftp";
const char* kHttpPassword = "s3cr3t-http";
const char* kStoredPassword = "st0red-wrong";

void Put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

}  // namespace

class RedirectTest : public ZeroTest {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/zero-redirect-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);
    Put(dir_ + "/files/prov/q000000000023.cfg", "common\n");
    Put(dir_ + "/routes.json", "{}");
    http_ = new ServerProcess;
    ASSERT_TRUE(http_->Start({kPython, std::string(OLVANE_TEST_SERVER_DIR) + "/redirect_server.py",
                              "--routes", dir_ + "/routes.json"},
                             dir_ + "/http.log"));
    ftp_ = new ServerProcess;
    ASSERT_TRUE(
        ftp_->Start({kPython, std::string(DOWNLOAD_TEST_SERVER_DIR) + "/ftp_server.py", "--dir",
                     dir_ + "/files", "--user", kFtpUser, "--password", kFtpPassword, "--no-anonymous"},
                    dir_ + "/ftp.log"));
    tftp_ = new ServerProcess;
    ASSERT_TRUE(tftp_->Start(
        {kPython, std::string(DOWNLOAD_TEST_SERVER_DIR) + "/tftp_server.py", "--dir", dir_ + "/files"},
        dir_ + "/tftp.log"));
    for (ServerProcess* s : {http_, ftp_, tftp_}) ASSERT_TRUE(s->WaitForLog("READY ")) << s->Log();
  }
  static void TearDownTestSuite() {
    for (ServerProcess* s : {http_, ftp_, tftp_}) delete s;
    http_ = ftp_ = tftp_ = nullptr;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void SetUp() override {
    ZeroTest::SetUp();
    Put(dir_ + "/routes.json", "{}");
    httpLogStart_ = http_->Log().size();
    ftpLogStart_ = ftp_->Log().size();
    kolbrin_SetConfigInt("RedirectEnable", 1);
    kolbrin_SetConfigInt("ZeroActive", 1);
    SetFactoryServer(Http(""));
  }

  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(http_->ReadyPort()) + path;
  }
  static std::string Ftp(const std::string& path) {
    return "ftp://127.0.0.1:" + std::to_string(ftp_->ReadyPort()) + path;
  }
  static std::string Tftp(const std::string& path) {
    return "tftp://127.0.0.1:" + std::to_string(tftp_->ReadyPort()) + path;
  }
  static void SetFactoryServer(const std::string& server) {
    qyxSetProfileString(zero::kFactorySystemIni, zero::kRedirectSection, zero::kServerKey, server.c_str());
  }
  static void Routes(const std::string& json) { Put(dir_ + "/routes.json", json); }
  static std::string Route(const std::string& path, int status, const std::string& location = "",
                           const std::string& user = "", const std::string& password = "") {
    std::string r = "\"" + path + "\": {\"status\": " + std::to_string(status);
    if (!location.empty()) r += ", \"location\": \"" + location + "\"";
    if (!user.empty()) r += ", \"user\": \"" + user + "\", \"password\": \"" + password + "\"";
    return r + "}";
  }
  // The requests the HTTP server logged in this test, in order.
  std::vector<std::string> Requests() const { return Lines(http_->Log().substr(httpLogStart_), "REQ "); }
  std::vector<std::string> Logins() const { return Lines(http_->Log().substr(httpLogStart_), "AUTH user="); }
  std::vector<std::string> FtpLogins() const { return Lines(ftp_->Log().substr(ftpLogStart_), "LOGIN"); }
  static std::vector<std::string> Lines(const std::string& log, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < log.size()) {
      std::size_t end = log.find('\n', pos);
      std::string line = log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return out;
  }
  // No trace of the test holds one of the passwords.
  static void ExpectNoPasswordTraced() {
    for (const qyx::TraceRecord& r : qyx::TraceSnapshot())
      for (const char* secret : {kFtpPassword, kHttpPassword, kStoredPassword})
        EXPECT_EQ(r.text.find(secret), std::string::npos) << r.text;
  }
  static void StartBySetup() {
    zero_SetLanuchByZeroMain(true);
    zero_Enter();
  }
  // The URLs Pentrow was asked to provision from.
  static std::vector<std::string> ProvisionUrls(const testkit::Peer& pentrow) {
    std::vector<std::string> out;
    for (const testkit::PeerMessage& m : pentrow.MessagesWithId(msgids::kProvisionStartUrl))
      out.push_back(m.extra);
    return out;
  }

  static std::string dir_;
  static ServerProcess *http_, *ftp_, *tftp_;
  std::size_t httpLogStart_ = 0, ftpLogStart_ = 0;
};

std::string RedirectTest::dir_;
ServerProcess *RedirectTest::http_, *RedirectTest::ftp_, *RedirectTest::tftp_;

TEST_F(RedirectTest, QueryRedirectCommonFileMissingPerPhoneFileFoundStartsProvisioningFromTheServer) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  SetAutopNow(1);
  Routes("{" + Route(kQuery, 302, Http("/prov/")) + ", " + Route("/prov/q000000000023.cfg", 404) + ", " +
         Route("/prov/020000000001.cfg", 200) + "}");
  StartBySetup();
  EXPECT_EQ((std::vector<std::string>{kQuery, "/prov/q000000000023.cfg", "/prov/020000000001.cfg"}),
            Requests());
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStartUrl, 1));
  EXPECT_EQ(std::vector<std::string>{Http("/prov/")}, ProvisionUrls(pentrow));
  EXPECT_EQ(0u, pentrow.Count(msgids::kProvisionStart));
  EXPECT_EQ(Http(kQuery), GetZeroController()->GetRedirectController().GetQueryURL());
  EXPECT_EQ((Pages{"zero_network_check", "zero_redirector_note", "zero_redirector_note"}), Shown());
  // The redirect step took over: bAutopNow is not consulted.
  EXPECT_EQ(1, AutopNow());
  EXPECT_EQ(0, GetZeroController()->GetRedirectController().GetRetryCount());

  pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, 1);
  ASSERT_TRUE(testkit::PumpUntil([] { return Last() == "zero_redirector_finish"; }));
  pentrow.PostFrom(testkit::AppThreadHandle(), msgids::kProvisionResult, 0, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return Last() == "zero_redirector_failed"; }));
}

TEST_F(RedirectTest, TargetsEndingInCfgOrSlashAreProbedAsTheyAre) {
  struct Case {
    std::string location;
    std::vector<std::string> requests;
    std::string provisionUrl;
  };
  const std::vector<Case> cases = {
      // A first target naming a file is fetched as it is and handed on whole.
      {Http("/prov/q000000000023.cfg"), {kQuery, "/prov/q000000000023.cfg"}, Http("/prov/q000000000023.cfg")},
      {Http("/prov"), {kQuery, "/prov/q000000000023.cfg"}, Http("/prov/")},
  };
  for (const Case& c : cases) {
    qyx::Singleton<CZeroController>::Release();
    httpLogStart_ = http_->Log().size();
    testkit::ManualClock clock;
    testkit::Peer pentrow(msgthreads::kProvision);
    Routes("{" + Route(kQuery, 302, c.location) + ", " + Route("/prov/q000000000023.cfg", 200) + "}");
    StartBySetup();
    EXPECT_EQ(c.requests, Requests()) << c.location;
    ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStartUrl, 1)) << c.location;
    EXPECT_EQ(std::vector<std::string>{c.provisionUrl}, ProvisionUrls(pentrow)) << c.location;
  }
}

TEST_F(RedirectTest, RefusedStoredCredentialsAreRetriedOnceThenTheUserIsAskedAndHisEntryContinues) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  kolbrin_SetConfigString("RedirectUserName", "alice");
  kolbrin_SetConfigString("RedirectPassword", kStoredPassword);
  Routes("{" + Route(kQuery, 302, Http("/prov/")) + ", " +
         Route("/prov/q000000000023.cfg", 200, "", "bob", kHttpPassword) + "}");
  StartBySetup();
  // Each attempt may take two requests (the client sends its credentials
  // once the server asked); the logins count the attempts.
  std::vector<std::string> requests = Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(kQuery, requests[0]);
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_EQ("/prov/q000000000023.cfg", requests[i]);
  EXPECT_EQ((std::vector<std::string>{"alice", "alice"}), Logins());
  EXPECT_EQ("zero_redirector_config", Last());
  EXPECT_EQ(0u, pentrow.Messages().size());

  zero_SetRedirectData("bob", kHttpPassword);
  zero_EnterNextStage("zero_redirector_config", "next");
  EXPECT_EQ((std::vector<std::string>{"alice", "alice", "bob"}), Logins());
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStartUrl, 1));
  // The provisioning process gets the server with the working credentials;
  // they are stored for the next start.
  EXPECT_EQ(std::vector<std::string>{"http://bob:" + std::string(kHttpPassword) +
                                     "@127.0.0.1:" + std::to_string(http_->ReadyPort()) + "/prov/"},
            ProvisionUrls(pentrow));
  EXPECT_EQ("bob", kolbrin_GetConfigString("RedirectUserName"));
  EXPECT_EQ(kHttpPassword, kolbrin_GetConfigString("RedirectPassword"));
  ExpectNoPasswordTraced();
}

TEST_F(RedirectTest, ThreeFailuresShowTheFailurePageAndALaterQueryFailsAtOnce) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  Routes("{" + Route(kQuery, 500) + "}");
  std::uint64_t before = clock.Now();
  StartBySetup();
  EXPECT_EQ((std::vector<std::string>{kQuery, kQuery, kQuery}), Requests());
  EXPECT_EQ("zero_redirector_failed", Last());
  EXPECT_EQ(3, GetZeroController()->GetRedirectController().GetRetryCount());
  // The 1 s wait before the new query and two 3 s retry delays (a retry
  // repeats the query without the wait).
  EXPECT_EQ(7000u, clock.Now() - before);

  // "next" on the network page queries again: one failure is enough now.
  Shown().clear();
  zero_EnterNextStage("OpenPage(zero_network_list.xml)", "next");
  EXPECT_EQ((std::vector<std::string>{kQuery, kQuery, kQuery, kQuery}), Requests());
  EXPECT_EQ(
      (Pages{"zero_network_check", "zero_redirector_note", "zero_redirector_note", "zero_redirector_failed"}),
      Shown());
  EXPECT_EQ(0u, pentrow.Messages().size());
}

TEST_F(RedirectTest, ARedirectLoopStopsAfterEightRedirects) {
  testkit::ManualClock clock;
  Routes("{" + Route(kQuery, 302, Http(kQuery)) + "}");
  StartBySetup();
  EXPECT_EQ(9u, Requests().size());
  EXPECT_EQ("zero_redirector_failed", Last());
  EXPECT_TRUE(qyx::TraceContains("more than 8 redirects in a row"));
  EXPECT_EQ(0, GetZeroController()->GetRedirectController().GetRetryCount());
}

TEST_F(RedirectTest, AnFtpServerRefusingTheLoginWith530AsksForCredentials) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  Routes("{" + Route(kQuery, 302, Ftp("/prov/")) + "}");
  StartBySetup();
  EXPECT_EQ("zero_redirector_config", Last());
  EXPECT_TRUE(qyx::TraceContains("530"));
  EXPECT_EQ(0u, pentrow.Messages().size());

  zero_SetRedirectData(kFtpUser, kFtpPassword);
  zero_EnterNextStage("zero_redirector_config", "next");
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStartUrl, 1));
  EXPECT_EQ(std::vector<std::string>{"ftp://bob:" + std::string(kFtpPassword) +
                                     "@127.0.0.1:" + std::to_string(ftp_->ReadyPort()) + "/prov/"},
            ProvisionUrls(pentrow));
  EXPECT_TRUE(ftp_->WaitForLog("LOGIN bob"));
  EXPECT_TRUE(testkit::Exists("/tmp/q000000000023.cfg"));
  ExpectNoPasswordTraced();
}

TEST_F(RedirectTest, ATftpServerIsProbedWithoutCredentials) {
  testkit::ManualClock clock;
  testkit::Peer pentrow(msgthreads::kProvision);
  kolbrin_SetConfigString("RedirectUserName", "alice");
  kolbrin_SetConfigString("RedirectPassword", kStoredPassword);
  Routes("{" + Route(kQuery, 302, Tftp("/prov/")) + "}");
  StartBySetup();
  ASSERT_TRUE(pentrow.WaitForCount(msgids::kProvisionStartUrl, 1)) << Last();
  EXPECT_EQ(std::vector<std::string>{Tftp("/prov/")}, ProvisionUrls(pentrow));
  EXPECT_EQ(Tftp("/prov/"), GetZeroController()->GetRedirectController().PacketRedirectURL());
  EXPECT_TRUE(tftp_->WaitForLog("RRQ prov/q000000000023.cfg"));
  ExpectNoPasswordTraced();
}

TEST_F(RedirectTest, FtpAndTftpUrlPartsLongerThanTheirFieldsAreRefused) {
  CRedirectController& r = GetZeroController()->GetRedirectController();
  const std::string longHost(260, 'h');
  const std::string longFile(548, 'f');
  const std::vector<std::string> ftp = {
      "ftp://" + longHost + "/prov/x.cfg",
      "ftp://" + std::string(260, 'u') + ":pw@127.0.0.1/x.cfg",
      "ftp://user:" + std::string(260, 'p') + "@127.0.0.1/x.cfg",
      "ftp://127.0.0.1:12345678901/x.cfg",
      "ftp://127.0.0.1/" + longFile,
      "ftp://127.0.0.1",
  };
  for (const std::string& url : ftp) {
    qyx::TraceClear();
    EXPECT_EQ(-1, r.ProcessFTPConnect(url)) << url.substr(0, 40);
    EXPECT_TRUE(qyx::TraceContains("ftp URL refused")) << url.substr(0, 40);
  }
  for (const std::string& url : {"tftp://" + longHost + "/x.cfg", "tftp://127.0.0.1/" + longFile}) {
    qyx::TraceClear();
    EXPECT_EQ(-1, r.ProcessTFTPConnect(url));
    EXPECT_TRUE(qyx::TraceContains("tftp URL refused"));
  }
  // At the limits the parts pass (the transfer itself then fails).
  qyx::TraceClear();
  EXPECT_NE(-1, r.ProcessTFTPConnect("tftp://" + std::string(259, 'h') + "/x.cfg"));
  EXPECT_FALSE(qyx::TraceContains("tftp URL refused"));
}

TEST_F(RedirectTest, WithoutAFactoryServerOrDefaultHostNothingIsAsked) {
  testkit::ManualClock clock;
  SetFactoryServer("");
  StartBySetup();
  EXPECT_EQ("zero_redirector_failed", Last());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ("", GetZeroController()->GetRedirectController().GetQueryURL());

  // A default host from the factory file gives the https query.
  qyx::Singleton<CZeroController>::Release();
  qyxSetProfileString(zero::kFactorySystemIni, zero::kRedirectSection, zero::kDefaultHostKey, "127.0.0.1:9");
  StartBySetup();
  EXPECT_EQ("https://127.0.0.1:9/service.do?method=redirect&mac=02-00-00-00-00-01",
            GetZeroController()->GetRedirectController().GetQueryURL());
  EXPECT_EQ("zero_redirector_failed", Last());
}

TEST_F(RedirectTest, RedirectOffLeavesTheSetupFlowToItsPages) {
  kolbrin_SetConfigInt("RedirectEnable", 0);
  StartBySetup();
  EXPECT_EQ(Pages{"zero_main"}, Shown());
  EXPECT_TRUE(qyx::TraceContains("Redirect is closed"));
  EXPECT_FALSE(
      GetZeroController()->GetRedirectController().DoSpecialCheck("OpenPage(zero_network_list.xml)", "back"));
  EXPECT_EQ(0, GetZeroController()->GetRedirectController().ProcessUpdateResult(1));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(RedirectTest, BackOnTheNetworkPageClosesTheFlowAndNetworkDownShowsTheFailure) {
  testkit::ManualClock clock;
  drimmel_test::SetNetworkState(1);
  StartBySetup();
  EXPECT_EQ((Pages{"zero_network_check", "zero_networkfail"}), Shown());
  EXPECT_TRUE(Requests().empty());
  zero_EnterNextStage("OpenPage(zero_network_list.xml)", "back");
  EXPECT_EQ(1u, olvaneui_test::CountOf("Olvane_Destroy"));
  // A changed network reboots from the network page.
  GetNetworkChangeObjectInstance()->SetNetworkChangeFlag(true);
  zero_EnterNextStage("OpenPage(zero_network_list.xml)", "next");
  EXPECT_EQ("zero_rebooting", Last());
  EXPECT_EQ(1, drimmel_test::RebootCount());
}

// The whole road with the real provisioning stand-in: it fetches the
// server's files (the phone's own when the common one is missing) and
// reports success.
TEST_F(RedirectTest, TheSpawnedPentrowFetchesFromTheFoundServer) {
  testkit::MakeDirs("/boot/bin");
  fs::copy_file(PENTROW_STANDIN_PATH, testkit::Real("/boot/bin/Pentrow.exx"));
  Routes("{" + Route(kQuery, 302, Http("/prov/")) + ", " + Route("/prov/q000000000023.cfg", 404) + ", " +
         Route("/prov/020000000001.cfg", 200) + "}");
  // Real time: the flow waits for the started program's thread.
  StartBySetup();
  CZeroModel* model = GetZeroController()->GetModel();
  ASSERT_TRUE(model->IsPentrowLanuched());
  ASSERT_TRUE(testkit::PumpUntil([] { return Last() == "zero_redirector_finish"; }, 15000)) << Last();
  // The probes, then Pentrow's own fetches of the folder: the common file,
  // then the phone's own.
  EXPECT_EQ((std::vector<std::string>{kQuery, "/prov/q000000000023.cfg", "/prov/020000000001.cfg",
                                      "/prov/q000000000023.cfg", "/prov/020000000001.cfg"}),
            Requests());
  zero_Exit();
  EXPECT_TRUE(testkit::WaitUntil([&] { return model->ReapPentrow(); }, 10000));
}
