// The reduced settings build for the setup program: what its built file
// exports and needs, and a program of the setup program's make run as a
// second process against a sample root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/temp_root.h"

namespace {

// Output lines of a command (bounded by the command itself: nm, objdump).
std::vector<std::string> CommandLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  // A command that can't be started gives an empty list, the same as one that printed nothing, so
  // callers that need output check for it.
  if (pipe == nullptr) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// nm reads the dynamic symbol table (-D) and demangles C++ names (-C), which lets callers search
// for text such as "NS_SETTING::". The path is put in single quotes for the shell, so it must not
// contain one itself.
std::vector<std::string> Symbols(const std::string& library, const char* which) {
  return CommandLines("nm -D -C " + std::string(which) + " '" + library + "' 2>/dev/null");
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& needle) {
  for (const std::string& line : lines)
    if (line.find(needle) != std::string::npos) return true;
  return false;
}

TEST(TraskelBuild, ExportsNoSettingFunctionAndNeedsNoListedLibrary) {
  const std::vector<std::string> defined = Symbols(TRASKEL_LIBRARY, "--defined-only");
  // An empty list would let the "contains no such name" check below pass without having looked at
  // anything.
  ASSERT_FALSE(defined.empty()) << "nm gave nothing for " << TRASKEL_LIBRARY;
  // The search is case-sensitive, so the namespace prefix "NS_SETTING::" doesn't count as a match.
  EXPECT_FALSE(AnyContains(defined, "Setting_"));
  // The five controllers and nothing else.
  for (const char* controller : {"CNetworkController::", "CDateAndTimeController::", "CLanguageController::",
                                 "CStatusController::", "CAutoProvisionController::"})
    EXPECT_TRUE(AnyContains(defined, std::string("NS_SETTING::") + controller)) << controller;
  // Cuts the class name out of each symbol: "NS_SETTING::CStatusModel::Get()" is scanned from the
  // C up to the next colon and gives "NS_SETTING::CStatusModel". Symbols without such a class are
  // skipped.
  for (const std::string& line : defined) {
    const std::string::size_type at = line.find("NS_SETTING::C");
    if (at == std::string::npos) continue;
    std::string::size_type end = at + 12;  // past "NS_SETTING::"
    // isalnum is undefined for negative values other than EOF, hence the cast of a possibly signed
    // char.
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
      ++end;
    const std::string name = line.substr(at, end - at);
    const bool allowed =
        name == "NS_SETTING::CNetworkController" || name == "NS_SETTING::CDateAndTimeController" ||
        name == "NS_SETTING::CDateAndTimeModel" || name == "NS_SETTING::CLanguageController" ||
        name == "NS_SETTING::CLanguageModel" || name == "NS_SETTING::CStatusController" ||
        name == "NS_SETTING::CStatusModel" || name == "NS_SETTING::CAutoProvisionController" ||
        name == "NS_SETTING::CAutoProvisionModel";
    EXPECT_TRUE(allowed) << line;
  }

  // Undefined symbols are those the library expects others to supply, so a match here would mean
  // that it still calls into one of these modules.
  const std::vector<std::string> undefined = Symbols(TRASKEL_LIBRARY, "--undefined-only");
  ASSERT_FALSE(undefined.empty());
  for (const char* other : {"Directory_", "NS_DIRECTORY::", "CallLog_", "NS_CALLLOG::", "Ldap_", "NS_LDAP::",
                            "SuperSearch_", "NS_SS::", "dsskey_", "DssKey", "GetLineKeyNum", "GetMemKeyNum"})
    EXPECT_FALSE(AnyContains(undefined, other)) << other;
  for (const std::string& line :
       CommandLines("objdump -p '" + std::string(TRASKEL_LIBRARY) + "' 2>/dev/null")) {
    if (line.find("NEEDED") == std::string::npos) continue;
    for (const char* lib :
         {"libdirectory", "libcalllog", "libldap.so", "libsupersearch", "libdsskey", "libsetting"})
      EXPECT_EQ(line.find(lib), std::string::npos) << line;
  }

  // The same reading finds the exports of the full library: the check sees
  // what it looks for.
  EXPECT_TRUE(AnyContains(Symbols(SETTING_LIBRARY, "--defined-only"), "Setting_Time2String"));
}

// A child process with its standard input and output on pipes.
class Child {
 public:
  // Call once per object. True means only that the fork worked: a failed exec shows up later as
  // end of output and exit code 127.
  bool Start(const std::vector<std::string>& argv) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // Without this the child would hold a write end of its own input and never see it end when
      // the parent closes its side.
      close(in[1]);
      close(out[0]);
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      // _exit leaves out the exit handlers and the flushing of stdio buffers copied from the test
      // process.
      _exit(127);
    }
    close(in[0]);
    // While the parent kept this write end open, reading would never report the end of the child's
    // output.
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    return true;
  }

  ~Child() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    // Also runs when an ASSERT leaves the test early, so no child outlives it. A child already
    // reaped is skipped because its pid may belong to another process by then.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The next output line; false at the end of the output or after timeoutMs.
  bool ReadLine(std::string* line, int timeoutMs = 10000) {
    // One deadline covers the whole line, however many reads it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const std::string::size_type nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        // One read may bring several lines; the rest stays buffered for the next call, which
        // returns it without polling.
        buffer_.erase(0, nl + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) return false;
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[1024];
      const ssize_t n = read(fromChild_, chunk, sizeof chunk);
      // At the end of output, an unfinished last line stays in the buffer and is not returned.
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  bool WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    return write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Exit code once it ended (bounded wait), -1 otherwise.
  int Wait(int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // WNOHANG makes waitpid return 0 while the child still runs, so the loop tries again every
      // 10 ms. A child ended by a signal gives -1 like a timeout, but counts as reaped.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
};

TEST(TraskelBuild, SetupProgramReadsLanguageAndZonesAndHandlesItsMessages) {
  const std::string sample = testkit::SourceDir() + "/Setting/tests/traskel_root";
  std::filesystem::copy(
      sample, testkit::Root(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  Child probe;
  ASSERT_TRUE(probe.Start({TRASKEL_PROBE, testkit::Root()}));
  std::string line;
  ASSERT_TRUE(probe.ReadLine(&line));
  EXPECT_EQ(line, "HOST setup-program");
  ASSERT_TRUE(probe.ReadLine(&line));
  EXPECT_EQ(line, "LANGUAGE German");
  ASSERT_TRUE(probe.ReadLine(&line));
  EXPECT_EQ(line, "ZONES|+1 Paris|+8 Beijing");
  ASSERT_TRUE(probe.ReadLine(&line));
  // From here the probe blocks on its input, so the zone file can be replaced without racing its
  // first read.
  ASSERT_EQ(line, "READY");

  testkit::WriteFile("/config/data/AutoDST.xml",
                     "<?xml version=\"1.0\"?>\n<DSTData><DST szTime=\"+2\" szZone=\"Athens\"/></DSTData>\n");
  ASSERT_TRUE(probe.WriteLine("go"));
  // The single Athens entry shows that the reload replaced both earlier zones instead of adding to
  // them.
  const std::vector<std::string> expected = {"RELOAD 1", "ZONES|+2 Athens", "CONFIG 1", "REBOOTS 1", "DONE"};
  for (const std::string& want : expected) {
    ASSERT_TRUE(probe.ReadLine(&line)) << "waiting for " << want;
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
