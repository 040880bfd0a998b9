/*
 * Maps absolute logical paths to real ones below a root directory, and back. The root comes from
 * PHONE_ROOT on first use unless SetRoot ran earlier, and one lock guards it.
 */
#include "qyx/root.h"

#include <cstdlib>
#include <mutex>

namespace qyx {
namespace {

// Never destroyed: worker threads may still resolve paths while the process
// runs its exit handlers.
std::mutex& g_rootLock = *new std::mutex;
bool g_rootSet = false;
std::string& g_root = *new std::string;

// "/data/" becomes "/data", ready for a path that starts with a slash; "/" becomes empty, which
// turns mapping off.
std::string Normalise(std::string root) {
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

// The caller must hold g_rootLock, also while it copies the result.
const std::string& RootLocked() {
  if (!g_rootSet) {
    const char* env = std::getenv("PHONE_ROOT");
    g_root = Normalise(env ? env : "");
    g_rootSet = true;
  }
  return g_root;
}

}  // namespace

std::string GetRoot() {
  std::lock_guard<std::mutex> lock(g_rootLock);
  return RootLocked();
}

void SetRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_rootLock);
  g_root = Normalise(root);
  g_rootSet = true;
}

std::string RealPath(const std::string& logical) {
  if (logical.empty() || logical[0] != '/') return logical;
  std::string root = GetRoot();
  if (root.empty()) return logical;
  // A path already below the root is not prefixed twice. The slash test keeps root "/data" from
  // matching "/database".
  if (logical.compare(0, root.size(), root) == 0 &&
      (logical.size() == root.size() || logical[root.size()] == '/'))
    return logical;
  return root + logical;
}

std::string LogicalPath(const std::string& real) {
  std::string root = GetRoot();
  if (root.empty()) return real;
  if (real.compare(0, root.size(), root) == 0) {
    if (real.size() == root.size()) return "/";
    if (real[root.size()] == '/') return real.substr(root.size());
  }
  return real;
}

}  // namespace qyx
