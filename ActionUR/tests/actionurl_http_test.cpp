// Action URL requests through the real network-file action to an HTTP server
// on 127.0.0.1; the result comes back to the application thread.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ActionUR/actionurl.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/msgqueue.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"

namespace {

// The download files of action URLs that exist in /tmp now: {name, mode}.
std::vector<std::pair<std::string, unsigned>> TempFiles() {
  std::vector<std::pair<std::string, unsigned>> files;
  DIR* dir = opendir(qyx::RealPath("/tmp").c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind("action_url", 0) != 0) continue;
    struct stat st;
    if (stat((qyx::RealPath("/tmp") + "/" + name).c_str(), &st) == 0)
      files.push_back({name, st.st_mode & 0777u});
  }
  closedir(dir);
  return files;
}

// HTTP/1.0 server on 127.0.0.1: records each request line (with the download
// files present when it arrived) and answers 200 "OK".
class LoopbackHttpServer {
 public:
  struct Request {
    std::string line;
    std::vector<std::pair<std::string, unsigned>> tempFiles;
  };

  bool Start() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) return false;
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  ~LoopbackHttpServer() {
    stop_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }

  int Port() const { return port_; }

  bool WaitForRequests(std::size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return requests_.size() >= count; });
  }

  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[2048];
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      Request request;
      request.line = head.substr(0, head.find("\r\n"));
      request.tempFiles = TempFiles();
      const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nOK";
      send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
      close(client);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      cond_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<Request> requests_;
};

class ActionUrlHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    drimmel_test::Reset();
    qyx::TraceClear();
    testkit::MakeDirs("/tmp");
    app_ = GetQYXMSGInstance();
    ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*app_));
    app_->AfterThreadLaunched();
    ASSERT_TRUE(server_.Start());
    base_ = "127.0.0.1:" + std::to_string(server_.Port());
  }

  void TearDown() override {
    NS_AU::CActionUrl::ReleaseInstance();
    app_->BeforeThreadShutdown();
    uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(*app_);
  }

  // Runs the application thread until the callbacks have released every
  // request (no download file left), bounded.
  bool PumpUntilCallbacks(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      app_->ProcessThreadMessageOnce();
      if (qyx::TraceCount(qyx::TraceKind::Trace, "CActionUrl::OnTaskActionCallback begin") >= count)
        return true;
      app_->Dogsleep(10);
    }
    return false;
  }

  QYX_MsgQueueHelper::chThreadLocal* app_ = nullptr;
  LoopbackHttpServer server_;
  std::string base_;
};

TEST_F(ActionUrlHttpTest, TemplateWithoutSchemeReachesTheServerWithTheValuesSubstituted) {
  drimmel_test::SetNetworkInfo([] {
    NetworkInfo info;
    info.ipAddress = drimmel_test::Address("127.0.0.7");
    return info;
  }());
  kolbrin_TestSetValue("AULogOn", "  " + base_ + "/logon?ip=$ip&user=$active_user&name=$display_remote  ");
  ActionUrlData data;
  data.active_user = "1001";
  data.display_remote = "a&b=c#d$duration";
  data.duration = "35";

  ASSERT_TRUE(ActionUR_SendUrlAndData(2, data));
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  auto requests = server_.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(
      0u, requests[0].line.rfind("GET /logon?ip=127.0.0.7&user=1001&name=a%26b%3Dc%23d%24duration HTTP/", 0))
      << requests[0].line;

  // The download went to a private file of its own, never the old fixed name.
  ASSERT_EQ(1u, requests[0].tempFiles.size());
  EXPECT_NE("action_url_temp.xml", requests[0].tempFiles[0].first);
  EXPECT_EQ(0600u, requests[0].tempFiles[0].second);

  // The result comes back to the application thread, which releases the
  // action and removes the file.
  ASSERT_TRUE(PumpUntilCallbacks(1));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_FALSE(testkit::Exists("/tmp/action_url_temp.xml"));
}

TEST_F(ActionUrlHttpTest, FirstSendAlsoReportsSetupCompletedAndOutOfRangeSendsNothing) {
  // The phone's identity comes from the settings' status controller: model
  // and firmware from their keys, the MAC from the device.
  kolbrin_TestSetValue("PhoneModel", "DP10 G");
  kolbrin_TestSetValue("PhoneFirmware", "2.1.0.1");
  kolbrin_TestSetValue("PhoneMac", "not-this-one");
  const unsigned char mac[6] = {0x02, 0x00, 0x00, 0xaa, 0xbb, 0xcc};
  drimmel_test::SetMAC(mac);
  kolbrin_TestSetValue("AUSetupCompleted", base_ + "/setup?mac=$mac&model=$model&fw=$firmware");
  kolbrin_TestSetValue("AUIpChanged", base_ + "/ip?ip=$ip");
  ASSERT_TRUE(ActionUR_SendUrl(38));
  ASSERT_TRUE(server_.WaitForRequests(2, 10000));
  EXPECT_FALSE(ActionUR_SendUrl(39));
  EXPECT_FALSE(ActionUR_SendUrl(0));
  ASSERT_TRUE(PumpUntilCallbacks(2));
  std::vector<std::string> lines;
  for (const auto& r : server_.Requests()) lines.push_back(r.line);
  // The two requests run on workers of their own, so they may arrive in
  // either order; the order they are started in is checked in the unit test.
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0u, lines[0].rfind("GET /ip?ip=192.168.1.10 HTTP/", 0)) << lines[0];
  EXPECT_EQ(0u, lines[1].rfind("GET /setup?mac=02-00-00-AA-BB-CC&model=DP10%20G&fw=2.1.0.1 HTTP/", 0))
      << lines[1];
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
