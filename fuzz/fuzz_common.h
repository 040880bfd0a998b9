#pragma once
// What the harnesses share: a temporary root of their own (unless a test
// program has set one), files written under it, and the check that ends a
// run when a property does not hold.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "qyx/root.h"

namespace fuzzing {

// Makes sure every logical path points into a temporary folder.
inline void UseTemporaryRoot() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!qyx::GetRoot().empty()) return;  // a test program's root
  char tmpl[] = "/tmp/phone-fuzz-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) abort();
  qyx::SetRoot(tmpl);
}

// The same, in memory where the system has one (/dev/shm): for harnesses
// whose every write is synced to disk.
inline void UseMemoryRoot() {
  static bool done = false;
  if (done) return;
  done = true;
  if (qyx::GetRoot().empty()) {
    struct stat st;
    char tmpl[] = "/dev/shm/phone-fuzz-XXXXXX";
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && mkdtemp(tmpl) != nullptr) qyx::SetRoot(tmpl);
  }
  UseTemporaryRoot();
}

inline void MakeDirs(const std::string& logical) {
  std::string real = qyx::RealPath(logical);
  for (std::size_t i = 1; i <= real.size(); ++i)
    if (i == real.size() || real[i] == '/') ::mkdir(real.substr(0, i).c_str(), 0755);
}

// Writes the bytes as the file (logical path), creating its folder.
inline void WriteFile(const std::string& logical, const uint8_t* data, std::size_t size) {
  MakeDirs(logical.substr(0, logical.rfind('/')));
  std::ofstream out(qyx::RealPath(logical), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
inline void WriteFile(const std::string& logical, const std::string& text) {
  WriteFile(logical, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A property that must hold for every input.
#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

}  // namespace fuzzing
