#pragma once
// Loopback stand-ins for a directory server that stops answering, for
// time-out tests. Each listens on a free port of 127.0.0.1 and runs on its
// own thread until Stop() or destruction.
//
//   Mode::Silent    accepts connections and reads what comes, never answers
//   Mode::BindOnly  answers every bind request with success and nothing else
//                   (a search is read and counted, never answered)
#include <atomic>
#include <string>
#include <thread>

namespace ldaptest {

class StubLdapServer {
 public:
  enum class Mode { Silent, BindOnly };
  explicit StubLdapServer(Mode mode);
  ~StubLdapServer();
  StubLdapServer(const StubLdapServer&) = delete;
  StubLdapServer& operator=(const StubLdapServer&) = delete;

  bool Start();  // false when no socket could be opened
  void Stop();

  int Port() const { return port_; }
  std::string Url() const { return "ldap://127.0.0.1:" + std::to_string(port_); }

  int Accepted() const { return accepted_.load(); }
  int BindRequests() const { return binds_.load(); }
  int SearchRequests() const { return searches_.load(); }

 private:
  void Run();

  Mode mode_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> accepted_{0};
  std::atomic<int> binds_{0};
  std::atomic<int> searches_{0};
};

}  // namespace ldaptest
