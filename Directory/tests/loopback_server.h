#pragma once
// Shared by the remote and BroadSoft phonebooks' tests and benchmarks: the
// loopback page server (loopback_http_server.py: request log, held pages,
// optional Basic authentication), writing files by logical path, and a
// temporary root for a benchmark program.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qyx/root.h"
#include "testkit/bus.h"
#include "testkit/servers.h"

namespace directory_test {

inline void WriteLogical(const std::string& logical, const std::string& content) {
  std::filesystem::path real = qyx::RealPath(logical);
  std::error_code ec;
  std::filesystem::create_directories(real.parent_path(), ec);
  std::ofstream(real, std::ios::binary | std::ios::trunc) << content;
}

class LoopbackServer {
 public:
  // Starts <scriptDir>/loopback_http_server.py serving the logical folder
  // servedDir, its log in the logical file logPath. auths: "user:password"
  // pairs the server accepts (none: no authentication).
  bool Start(const std::string& scriptDir, const std::string& servedDir, const std::string& logPath,
             const std::vector<std::string>& auths = {}) {
    served_ = servedDir;
    std::error_code ec;
    std::filesystem::create_directories(qyx::RealPath(served_), ec);
    std::vector<std::string> argv = {"/usr/bin/python3", scriptDir + "/loopback_http_server.py", "--dir",
                                     qyx::RealPath(served_)};
    for (const std::string& a : auths) {
      argv.push_back("--auth");
      argv.push_back(a);
    }
    if (!proc_.Start(argv, qyx::RealPath(logPath))) return false;
    if (!proc_.WaitForLog("READY ")) return false;
    port_ = proc_.ReadyPort();
    return port_ > 0;
  }
  void Stop() { proc_.Stop(); }

  int Port() const { return port_; }
  // host:port, as a BroadSoft source's server text starts.
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Base() const { return "http://" + HostPort(); }
  std::string Url(const std::string& path) const { return Base() + "/" + path; }

  std::string Log() const { return proc_.Log(); }
  // Occurrences of needle in the request log.
  int Count(const std::string& needle) const {
    const std::string log = proc_.Log();
    int n = 0;
    for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
  int TotalRequests() const { return Count("REQ /"); }
  bool WaitForLog(const std::string& needle) { return proc_.WaitForLog(needle); }
  bool WaitUntil(const std::function<bool()>& ready) { return proc_.WaitUntil(ready); }

  // Writes a file into the served folder.
  void Write(const std::string& name, const std::string& content) {
    WriteLogical(served_ + "/" + name, content);
  }
  // Lets held requests of name go (a plain GET of /release/<name>).
  bool Release(const std::string& name) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (ok) {
      const std::string req = "GET /release/" + name + " HTTP/1.0\r\n\r\n";
      ok = ::write(fd, req.data(), req.size()) == static_cast<ssize_t>(req.size());
      char buf[256];
      while (ok && ::read(fd, buf, sizeof buf) > 0) {
      }
    }
    ::close(fd);
    return ok;
  }

 private:
  testkit::ServerProcess proc_;
  std::string served_;
  int port_ = 0;
};

// A benchmark program's temporary root (named after the program and its
// pid) with /config/data and /tmp, the calling thread adopted as the
// application thread; removed again at the end.
class BenchRoot {
 public:
  explicit BenchRoot(const std::string& name)
      : root_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_);
    qyx::SetRoot(root_.string());
    std::filesystem::create_directories(qyx::RealPath("/config/data"));
    std::filesystem::create_directories(qyx::RealPath("/tmp"));
    testkit::AdoptAppThread();
  }
  ~BenchRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

 private:
  std::filesystem::path root_;
};

}  // namespace directory_test
