// GoogleTest main shared by every test program: each test gets a fresh
// temporary root so that nothing touches the machine's own /config or /tmp.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qyx/root.h"

namespace {

std::string MakeTempRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/phone-test-XXXXXX";
  if (mkdtemp(&tmpl[0]) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return tmpl;
}

class TempRootListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    root_ = MakeTempRoot();
    setenv("PHONE_ROOT", root_.c_str(), 1);
    qyx::SetRoot(root_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (std::getenv("PHONE_KEEP_ROOT") == nullptr && !root_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
    root_.clear();
  }

 private:
  std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
  // Widgets under test never need a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A root for anything that runs before the first test starts.
  std::string processRoot = MakeTempRoot();
  setenv("PHONE_ROOT", processRoot.c_str(), 1);
  qyx::SetRoot(processRoot);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempRootListener);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(processRoot, ec);
  // Worker threads of the libraries under test may still be busy (a download
  // waiting for its time-out) when the tests are done: end the process
  // without running static destructors under their feet. Leaks are still
  // checked first in sanitizer builds.
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  if (__lsan_do_recoverable_leak_check() != 0 && rc == 0) rc = 1;
#endif
  _exit(rc);
}
