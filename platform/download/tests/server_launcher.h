#pragma once
// Test servers on 127.0.0.1: start a server process with its output in a log
// file, wait (bounded) until it is ready, stop it again. Also the free ports
// and the test CA the download tests use.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testserver {

// A port on 127.0.0.1 that was free a moment ago.
int FreeTcpPort();
int FreeUdpPort();

// True when a UDP socket is bound to 127.0.0.1:port (read from /proc/net/udp).
bool UdpPortBound(int port);

// Run a short command to its end (bounded); true when it exited with 0.
bool RunCommand(const std::vector<std::string>& argv, const std::string& logPath,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Whole content of a file, "" when missing.
std::string ReadText(const std::string& path);

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Start argv[0] (a full path) with standard output and error in logPath.
  bool Start(const std::vector<std::string>& argv, const std::string& logPath);
  // Wait until ready() holds; false when the process ended or time ran out.
  bool WaitUntil(const std::function<bool()>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Wait until the log holds the needle.
  bool WaitForLog(const std::string& needle,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Running();
  // SIGTERM, then SIGKILL when it has not ended within a second.
  void Stop();

  std::string Log() const { return ReadText(logPath_); }
  // The number after "READY " in the log (the port a server bound), or 0.
  int ReadyPort() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string logPath_;
};

// A CA and a server certificate signed by it for the names in san
// ("DNS:localhost"), made with openssl in dir.
struct TestCa {
  std::string caCert;
  std::string serverCert;
  std::string serverKey;
};
bool MakeTestCa(const std::string& dir, const std::string& san, TestCa* out);

}  // namespace testserver
