/*
 * Runs a real slapd as a child process, with its configuration, database, logs and optional
 * certificate in one temporary folder. Start builds that folder step by step, since each step
 * reads what an earlier one wrote: certificate, configuration, seeded database, then the server.
 * External programs go through Spawn and WaitChild, which collect output in log files and bound
 * the waiting time. Failures come back as text that includes the relevant log, read before Stop
 * removes the folder. Stop serves as the common cleanup for restart, failure and destruction, and
 * works from any state.
 */
#include "slapd_launcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace ldaptest {
namespace {

constexpr const char* kSlapd = "/usr/sbin/slapd";
constexpr const char* kSlapadd = "/usr/sbin/slapadd";
constexpr const char* kOpenssl = "/usr/bin/openssl";
// The limits are upper bounds: waiting loops look again every kPoll and go on as soon as the child
// is ready or gone.
constexpr auto kStartWait = std::chrono::seconds(10);
constexpr auto kStopWait = std::chrono::seconds(5);
constexpr auto kToolWait = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(20);

std::string RandomHex(std::size_t bytes) {
  std::string out;
  std::ifstream rnd("/dev/urandom", std::ios::binary);
  static const char* kHex = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    const int c = rnd.get();
    const unsigned v = static_cast<unsigned>(c < 0 ? std::rand() : c) & 0xff;
    // Each byte becomes two digits, high half first, so 12 bytes give 24 characters.
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  return static_cast<bool>(f);
}

// A file that cannot be opened reads as empty text, so error messages can include a log that was
// never written.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Starts a program with its output appended to logPath; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
  // The array is built before fork, so the child only makes system calls. It points into args,
  // which outlives the exec.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (logFd < 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // The server goes with the test program, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // The copies on 1 and 2 do not inherit close-on-exec, so the program keeps its output while
    // logFd itself closes at exec.
    dup2(logFd, 1);
    dup2(logFd, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails; the parent sees exit status 127. _exit skips the exit
    // handlers and buffered output copied from the test program.
    _exit(127);
  }
  close(logFd);
  return pid;
}

// Waits for a child to end; its exit status, or -1 when it did not end in
// time (it is then killed).
int WaitChild(pid_t pid, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137 and
    // cannot be mistaken for success.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that it does not stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

// A completed connection shows that the server listens; no LDAP is spoken on it.
bool CanConnect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  // The port is free again from here on, so another process may take it before the caller binds
  // it.
  close(fd);
  return port;
}

SlapdLauncher::SlapdLauncher(std::string suffix) : suffix_(std::move(suffix)) {}

SlapdLauncher::~SlapdLauncher() { Stop(); }

std::string SlapdLauncher::Url() const { return "ldap://127.0.0.1:" + std::to_string(port_); }

std::string SlapdLauncher::Log() const { return dir_.empty() ? "" : ReadText(dir_ + "/slapd.log"); }

bool SlapdLauncher::WriteConfig(std::string* error) {
  std::ostringstream c;
  // Order counts for slapd: schemas and the mdb module come before the database that needs them.
  // The first access rule that matches decides, so the userPassword rule stands ahead of the
  // general read rule.
  c << "include /etc/ldap/schema/core.schema\n"
       "include /etc/ldap/schema/cosine.schema\n"
       "include /etc/ldap/schema/inetorgperson.schema\n"
       "modulepath /usr/lib/ldap\n"
       "moduleload back_mdb\n"
    << "pidfile " << dir_ << "/slapd.pid\n"
    << "argsfile " << dir_ << "/slapd.args\n"
    << (tls_ ? "TLSCertificateFile " + dir_ + "/cert.pem\nTLSCertificateKeyFile " + dir_ + "/key.pem\n"
             : std::string())
    << "database mdb\n"
       "maxsize 10485760\n"
    << "suffix \"" << suffix_ << "\"\n"
    << "rootdn \"" << RootDn() << "\"\n"
    << "rootpw " << rootPassword_ << "\n"
    << "directory " << dir_ << "/db\n"
    << "access to attrs=userPassword by self read by anonymous auth by * none\n"
       "access to * by * read\n";
  if (!WriteText(dir_ + "/slapd.conf", c.str())) {
    *error = "cannot write " + dir_ + "/slapd.conf";
    return false;
  }
  return true;
}

// Loads the entries offline, before slapd runs, and takes the database location from slapd.conf,
// which must already be written. Parents come before children: suffix, then people, then the
// caller's entries.
bool SlapdLauncher::RunSlapadd(const std::string& ldif, std::string* error) {
  // The suffix entry: "dc=example,..." gives dc "example".
  const std::string first = suffix_.substr(0, suffix_.find(','));
  // With suffix "dc=example,dc=com" first is "dc=example", and the text after "=" is "example".
  // The dcObject entry needs this value to match its own name.
  const std::string dcValue = first.substr(first.find('=') + 1);
  std::ostringstream all;
  all << "dn: " << suffix_ << "\nobjectClass: dcObject\nobjectClass: organization\ndc: " << dcValue
      << "\no: " << dcValue << "\n\n"
      << "dn: ou=people," << suffix_ << "\nobjectClass: organizationalUnit\nou: people\n\n"
      << ldif << "\n";
  const std::string ldifPath = dir_ + "/seed.ldif";
  if (!WriteText(ldifPath, all.str())) {
    *error = "cannot write " + ldifPath;
    return false;
  }
  const pid_t pid = Spawn({kSlapadd, "-f", dir_ + "/slapd.conf", "-l", ldifPath}, dir_ + "/slapadd.log");
  if (pid < 0) {
    *error = "cannot start slapadd";
    return false;
  }
  const int rc = WaitChild(pid, kToolWait);
  if (rc != 0) {
    *error = "slapadd failed (" + std::to_string(rc) + "): " + ReadText(dir_ + "/slapadd.log");
    return false;
  }
  return true;
}

bool SlapdLauncher::MakeCertificate(std::string* error) {
  const pid_t pid =
      Spawn({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", dir_ + "/key.pem", "-out", dir_ + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1"},
            dir_ + "/openssl.log");
  if (pid < 0 || WaitChild(pid, kToolWait) != 0) {
    *error = "openssl could not make a certificate: " + ReadText(dir_ + "/openssl.log");
    return false;
  }
  return true;
}

bool SlapdLauncher::Launch(std::string* error) {
  port_ = FreeLoopbackPort();
  tlsPort_ = tls_ ? FreeLoopbackPort() : 0;
  // The first port is already released when the second is looked for, so both calls can return the
  // same number.
  if (port_ == 0 || (tls_ && (tlsPort_ == 0 || tlsPort_ == port_))) {
    *error = "no free port";
    return false;
  }
  std::string urls = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
  if (tls_) urls += " ldaps://127.0.0.1:" + std::to_string(tlsPort_) + "/";
  // With -d slapd stays in the foreground, so pid_ is the server itself and not a parent that
  // exits after forking.
  pid_ = Spawn({kSlapd, "-h", urls, "-f", dir_ + "/slapd.conf", "-d", "0"}, dir_ + "/slapd.log");
  if (pid_ < 0) {
    *error = "cannot start slapd";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // An early end, such as a port taken meanwhile, is noticed at once instead of after the full
    // wait. The child is collected here, so pid_ is cleared to keep Stop from signalling a number
    // that may be reused.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *error = "slapd ended at start: " + Log();
      return false;
    }
    // With TLS both ports must answer before the server counts as up.
    if (CanConnect(port_) && (!tls_ || CanConnect(tlsPort_))) return true;
    std::this_thread::sleep_for(kPoll);
  }
  *error = "slapd did not answer within 10 s: " + Log();
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

bool SlapdLauncher::Start(const std::string& ldif, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  // A second Start replaces the running server and its folder.
  Stop();
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/slapd-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so tmpl then holds the real folder name.
  if (mkdtemp(&tmpl[0]) == nullptr) {
    *error = "mkdtemp failed";
    return false;
  }
  dir_ = tmpl;
  std::error_code ec;
  // slapd does not create its database directory, so it must exist before slapadd runs.
  std::filesystem::create_directories(dir_ + "/db", ec);
  rootPassword_ = RandomHex(12);
  // The evaluation stops at the first step that fails, and error keeps that step's reason.
  if ((tls_ && !MakeCertificate(error)) || !WriteConfig(error) || !RunSlapadd(ldif, error)) {
    Stop();
    return false;
  }
  // The free port may be taken between the probe and slapd's bind: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each attempt picks new ports but reuses the seeded database and configuration, which contain
    // no port. After three failures error holds the last reason.
    if (Launch(error)) return true;
  }
  Stop();
  return false;
}

void SlapdLauncher::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // slapd gets kStopWait to close its database; after that WaitChild kills it.
    WaitChild(pid_, kStopWait);
    pid_ = -1;
  }
  // Setting PHONE_KEEP_ROOT to any value, even an empty one, keeps the folder for inspection.
  if (!dir_.empty() && std::getenv("PHONE_KEEP_ROOT") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // From here Log and CertificateFile return empty text, and a further Stop finds nothing to do.
  dir_.clear();
  port_ = 0;
  tlsPort_ = 0;
}

}  // namespace ldaptest
