#pragma once
// Launchers for loopback test servers and helper processes: a free port on
// 127.0.0.1, start a program with its output in a log file, wait (bounded)
// until it is ready, stop it (only the process it started, by pid).
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A port on 127.0.0.1 that was free a moment ago.
int FreeTcpPort();
int FreeUdpPort();
// True when something accepts TCP connections on 127.0.0.1:port.
bool TcpPortOpen(int port);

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
  bool WaitForLog(const std::string& needle,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Running();
  // SIGTERM, then SIGKILL when it has not ended within a second; reaped.
  void Stop();
  // Exit status once it ended (-1 while running or when killed by a signal).
  int ExitCode();

  std::string Log() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string logPath_;
};

}  // namespace testkit
