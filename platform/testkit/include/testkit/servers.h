#pragma once
// Launchers for loopback test servers and helper processes: a free port on
// 127.0.0.1, start a program with its output in a log file, wait (bounded)
// until it is ready, stop it (only the process it started, by pid); also a
// test CA for TLS servers and small readers of their logs.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A port on 127.0.0.1 that was free a moment ago.
int FreeTcpPort();
int FreeUdpPort();
// True when something accepts TCP connections on 127.0.0.1:port.
bool TcpPortOpen(int port);
// True when a UDP socket is bound to 127.0.0.1:port (read from /proc/net/udp).
bool UdpPortBound(int port);

// Run a short command to its end (bounded, output appended to logPath);
// true when it exited with 0.
bool RunCommand(const std::vector<std::string>& argv, const std::string& logPath,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Whole content of a file (a real path), "" when missing.
std::string ReadText(const std::string& path);
// Number of lines of the text that start with the prefix.
std::size_t CountLines(const std::string& text, const std::string& prefix);

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Start argv[0] (a full path) with standard output and error appended to
  // logPath (a real path). False when it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::string& logPath);
  // Wait until ready() holds; false when the process ended or time ran out.
  bool WaitUntil(const std::function<bool()>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForLog(const std::string& needle, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Running();
  // SIGTERM, then SIGKILL when it has not ended within a second; reaped.
  void Stop();
  // Exit status once it ended (-1 while running or when killed by a signal).
  int ExitCode();

  std::string Log() const;
  // The number after "READY " in the log (the port a server bound), or 0.
  int ReadyPort() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string logPath_;
};

// A CA and a server certificate signed by it for the names in san
// ("DNS:localhost"), made with openssl in dir (a real path).
struct TestCa {
  std::string caCert;
  std::string serverCert;
  std::string serverKey;
};
bool MakeTestCa(const std::string& dir, const std::string& san, TestCa* out);

}  // namespace testkit
