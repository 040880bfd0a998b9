#pragma once
// Shared by the remote phonebook's tests and benchmark: the loopback page
// server and the source list.
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fstream>

#include "qyx/root.h"
#include "testkit/servers.h"

namespace remote_test {

// Logical folder the server serves (under the test's root).
inline const char* ServedDir() { return "/srv/remote"; }

inline void WriteLogical(const std::string& logical, const std::string& content) {
  std::filesystem::path real = qyx::RealPath(logical);
  std::error_code ec;
  std::filesystem::create_directories(real.parent_path(), ec);
  std::ofstream(real, std::ios::binary | std::ios::trunc) << content;
}

class PageServer {
 public:
  // Copies the fixtures into the served folder and starts the server.
  bool Start() {
    std::error_code ec;
    std::filesystem::create_directories(qyx::RealPath(ServedDir()), ec);
    const std::string fixtures = std::string(REMOTE_TEST_DIR) + "/data/remote";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
      std::filesystem::copy_file(entry.path(),
                                 qyx::RealPath(std::string(ServedDir()) + "/" +
                                               entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    log_ = qyx::RealPath("/srv/server.log");
    if (!proc_.Start({"/usr/bin/python3", std::string(REMOTE_TEST_DIR) + "/remote_http_server.py",
                      "--dir", qyx::RealPath(ServedDir())},
                     log_))
      return false;
    if (!proc_.WaitForLog("READY ")) return false;
    std::string log = proc_.Log();
    port_ = std::stoi(log.substr(log.find("READY ") + 6));
    return port_ > 0;
  }
  void Stop() { proc_.Stop(); }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Base() + "/" + path; }

  // Requests of exactly this path (with its query) so far.
  int Requests(const std::string& path) const {
    const std::string needle = "REQ /" + path + "\n";
    std::string log = proc_.Log();
    int n = 0;
    for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
  int TotalRequests() const {
    std::string log = proc_.Log();
    int n = 0;
    for (std::size_t at = log.find("REQ /"); at != std::string::npos; at = log.find("REQ /", at + 1)) ++n;
    return n;
  }
  bool WaitForRequests(const std::string& path, int count) {
    return proc_.WaitUntil([&] { return Requests(path) >= count; });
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
      std::string req = "GET /release/" + name + " HTTP/1.0\r\n\r\n";
      ok = ::write(fd, req.data(), req.size()) == static_cast<ssize_t>(req.size());
      char buf[256];
      while (ok && ::read(fd, buf, sizeof buf) > 0) {
      }
    }
    ::close(fd);
    return ok;
  }
  // Writes a page into the served folder.
  void WritePage(const std::string& name, const std::string& content) {
    WriteLogical(std::string(ServedDir()) + "/" + name, content);
  }

 private:
  testkit::ServerProcess proc_;
  std::string log_;
  int port_ = 0;
};

// Writes the source list with these (name, url) items.
inline void WriteSourceList(const std::vector<std::pair<std::string, std::string>>& items,
                            const std::string& displayName = "Remote") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_remote_phonebook display_name=\"" +
                    displayName + "\">\n";
  for (const auto& item : items)
    xml += "  <item name=\"" + item.first + "\" url=\"" + item.second + "\"/>\n";
  xml += "</root_remote_phonebook>\n";
  WriteLogical("/config/data/remote_phonebook_list.xml", xml);
}

}  // namespace remote_test
