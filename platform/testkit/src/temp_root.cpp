/*
 * Gives tests file access by logical path. The helpers that read, write or check a path first pass
 * it through Real, so the place they touch is whatever qyx::RealPath answers at that call.
 * Filesystem failures go into a local error_code instead of being thrown.
 */
#include "testkit/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qyx/root.h"

namespace fs = std::filesystem;

namespace testkit {

std::string Root() { return qyx::GetRoot(); }

std::string Real(const std::string& logical) { return qyx::RealPath(logical); }

void MakeDirs(const std::string& logical) {
  std::error_code ec;
  fs::create_directories(Real(logical), ec);
}

void WriteFile(const std::string& logical, const std::string& content) {
  fs::path p(Real(logical));
  std::error_code ec;
  // The parent directories come first because an ofstream creates a file but no directories.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::string& logical) {
  std::ifstream in(Real(logical), std::ios::binary);
  // A missing file reads as "", just like an empty one; Exists tells them apart.
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& logical) {
  std::error_code ec;
  return fs::exists(Real(logical), ec);
}

std::string SourceDir() {
  const char* env = std::getenv("PHONE_TEST_SOURCE_DIR");
  if (env && *env) return env;
#ifdef PHONE_SOURCE_DIR
  return PHONE_SOURCE_DIR;
#else
  return ".";
#endif
}

}  // namespace testkit
