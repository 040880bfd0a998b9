#pragma once
// Shared by the BroadSoft phonebook's tests and benchmark: the loopback
// server with Basic authentication, directory documents and the source list.
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qyx/root.h"
#include "testkit/servers.h"

namespace broadsoft_test {

inline const char* ServedDir() { return "/srv/broadsoft"; }

inline void WriteLogical(const std::string& logical, const std::string& content) {
  std::filesystem::path real = qyx::RealPath(logical);
  std::error_code ec;
  std::filesystem::create_directories(real.parent_path(), ec);
  std::ofstream(real, std::ios::binary | std::ios::trunc) << content;
}

class Server {
 public:
  // auths: "user:password" pairs the server accepts (none: no authentication).
  bool Start(const std::vector<std::string>& auths = {}) {
    std::error_code ec;
    std::filesystem::create_directories(qyx::RealPath(ServedDir()), ec);
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(BROADSOFT_TEST_DIR) + "/broadsoft_http_server.py",
                                     "--dir", qyx::RealPath(ServedDir())};
    for (const std::string& a : auths) {
      argv.push_back("--auth");
      argv.push_back(a);
    }
    if (!proc_.Start(argv, qyx::RealPath("/srv/broadsoft_server.log"))) return false;
    if (!proc_.WaitForLog("READY ")) return false;
    const std::string log = proc_.Log();
    port_ = std::stoi(log.substr(log.find("READY ") + 6));
    return port_ > 0;
  }
  void Stop() { proc_.Stop(); }
  // host:port, as a source's server text starts.
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  std::string Log() const { return proc_.Log(); }
  int Count(const std::string& needle) const {
    const std::string log = proc_.Log();
    int n = 0;
    for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
  int Requests() const { return Count("REQ /"); }
  bool WaitForLog(const std::string& needle) { return proc_.WaitForLog(needle); }
  void Write(const std::string& name, const std::string& content) {
    WriteLogical(std::string(ServedDir()) + "/" + name, content);
  }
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
  int port_ = 0;
};

// A group directory of n entries; entry i has last name Last<(i*7919)%n>
// (zero-padded to 5), first name F<i>, number 1000+i, mobile 5000+i.
inline std::string GroupDocument(int n, const std::string& tag = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Group>\n";
  char buf[512];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf,
                  "<entry><lastName>%sLast%05d</lastName><firstName>F%d</firstName>"
                  "<number>%d</number><mobile>%d</mobile><country>FR</country></entry>\n",
                  tag.c_str(), static_cast<int>((static_cast<long>(i) * 7919) % n), i, 1000 + i, 5000 + i);
    xml += buf;
  }
  return xml + "</Group>\n";
}

struct Source {
  std::string name, server, port, user, password;
};

inline void WriteSourceList(const std::vector<Source>& items, const std::string& displayName = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_broadsoft_phonebook display_name=\"" +
                    displayName + "\">\n";
  for (const Source& s : items)
    xml += "  <item name=\"" + s.name + "\" server=\"" + s.server + "\" port=\"" + s.port +
           "\" user_name=\"" + s.user + "\" password=\"" + s.password + "\"/>\n";
  xml += "</root_broadsoft_phonebook>\n";
  WriteLogical("/config/data/broadsoft_phonebook_list.xml", xml);
}

}  // namespace broadsoft_test
