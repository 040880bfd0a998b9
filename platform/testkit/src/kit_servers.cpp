/*
 * Starts helper programs for tests and watches them from outside, by polling a condition, their
 * log or a port against a deadline. Spawn launches for both RunCommand, which waits for the end,
 * and ServerProcess, which keeps the child running. In ServerProcess a pid_ above 0 means a child
 * not yet reaped; whichever of Running and Stop reaps it stores the status and resets pid_
 * together, so that a reaped pid is not signalled again. MakeTestCa chains openssl runs through
 * RunCommand.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "testkit/servers.h"

extern char** environ;

namespace testkit {
namespace {

int FreePort(int type) {
  int fd = socket(AF_INET, type, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  int port = 0;
  // The address still has port 0, which makes the kernel pick a free one; getsockname reads it
  // back. On failure the result stays 0.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Actions run in this order in the child: descriptor 1 must already be the log when 2 is made a
  // copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These pointers refer to the caller's strings, which outlive the spawn call; the list must end
  // with a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, hence the need for a full path. The child inherits the
  // test's current environment.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::size_t CountLines(const std::string& text, const std::string& prefix) {
  std::size_t n = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // Compares only at the start of a line: "ab\nac\n" with prefix "a" is checked at positions 0
    // and 3 and gives 2. A last line without a newline counts as well.
    if (text.compare(pos, prefix.size(), prefix) == 0) ++n;
    pos = end + 1;
  }
  return n;
}

bool UdpPortBound(int port) {
  char needle[32];
  std::snprintf(needle, sizeof(needle), "0100007F:%04X", port);
  return ReadText("/proc/net/udp").find(needle) != std::string::npos;
}

bool RunCommand(const std::vector<std::string>& argv, const std::string& logPath,
                std::chrono::milliseconds timeout) {
  pid_t pid = Spawn(argv, logPath);
  if (pid < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie stays behind.
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int FreeTcpPort() { return FreePort(SOCK_STREAM); }
int FreeUdpPort() { return FreePort(SOCK_DGRAM); }

bool TcpPortOpen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // A successful probe is a real connection, which the server sees opened and closed at once.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

bool ServerProcess::Start(const std::vector<std::string>& argv, const std::string& logPath) {
  // An earlier child is ended and reaped first, since its pid is about to be overwritten; this
  // happens even when argv is empty.
  Stop();
  if (argv.empty()) return false;
  logPath_ = logPath;
  ended_ = false;
  status_ = -1;
  pid_ = Spawn(argv, logPath);
  return pid_ > 0;
}

bool ServerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG this returns 0 while the child lives. Once it has ended, the same call reaps it,
  // so the status must be saved now: it cannot be fetched again.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    ended_ = true;
    pid_ = -1;
    return false;
  }
  return true;
}

int ServerProcess::ExitCode() {
  // Called for its side effect of collecting the status of a child that has just ended.
  Running();
  if (!ended_ || !WIFEXITED(status_)) return -1;
  return WEXITSTATUS(status_);
}

bool ServerProcess::WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    // The condition gets one last look, because the program may have met it between the check
    // above and its end, for instance by writing the awaited log line and exiting.
    if (!Running()) return ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ready();
}

bool ServerProcess::WaitForLog(const std::string& needle, std::chrono::milliseconds timeout) {
  // The log is appended to, so text from an earlier run with the same path also matches.
  return WaitUntil([&] { return Log().find(needle) != std::string::npos; }, timeout);
}

bool ServerProcess::WaitForPort(int port, std::chrono::milliseconds timeout) {
  return WaitUntil([port] { return TcpPortOpen(port); }, timeout);
}

void ServerProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Running reaps the child when it ends and sets pid_ to -1, which is how the check below knows
  // that SIGKILL is not needed.
  while (Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
    ended_ = true;
    pid_ = -1;
  }
}

std::string ServerProcess::Log() const { return ReadText(logPath_); }

int ServerProcess::ReadyPort() const {
  std::string log = Log();
  std::size_t at = log.find("READY ");
  // Skips the six characters of "READY "; atoi stops at the first non-digit, so "READY 40123\n"
  // gives 40123. The first occurrence in the log counts.
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 6);
}

bool MakeTestCa(const std::string& dir, const std::string& san, TestCa* out) {
  const std::string openssl = "/usr/bin/openssl";
  const std::string log = dir + "/openssl.log";
  out->caCert = dir + "/ca.pem";
  out->serverCert = dir + "/server.pem";
  out->serverKey = dir + "/server.key";
  const std::string caKey = dir + "/ca.key";
  const std::string csr = dir + "/server.csr";
  const std::string ext = dir + "/server.ext";
  {
    // The inner scope closes the stream, so the extensions are on disk before openssl reads them.
    std::ofstream e(ext);
    e << "subjectAltName=" << san << "\n"
      << "basicConstraints=critical,CA:FALSE\n"
      << "keyUsage=critical,digitalSignature,keyEncipherment\n"
      << "extendedKeyUsage=serverAuth\n";
  }
  // The order matters: the signing step needs the CA pair from the first command and the request
  // from the second. The first failure stops the chain, though the paths in out are already
  // filled. With -nodes the keys are unencrypted, so openssl asks for no passphrase.
  return RunCommand({openssl,
                     "req",
                     "-x509",
                     "-newkey",
                     "ec",
                     "-pkeyopt",
                     "ec_paramgen_curve:prime256v1",
                     "-nodes",
                     "-keyout",
                     caKey,
                     "-out",
                     out->caCert,
                     "-days",
                     "2",
                     "-subj",
                     "/CN=Download Test CA",
                     "-addext",
                     "basicConstraints=critical,CA:TRUE",
                     "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"},
                    log) &&
         RunCommand({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", out->serverKey, "-out", csr, "-subj", "/CN=localhost"},
                    log) &&
         RunCommand({openssl, "x509", "-req", "-in", csr, "-CA", out->caCert, "-CAkey", caKey,
                     "-CAcreateserial", "-out", out->serverCert, "-days", "2", "-extfile", ext},
                    log);
}

}  // namespace testkit
