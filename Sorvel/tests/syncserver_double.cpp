#include "syncserver_double.h"

#include "Sorvel/syncserver.h"

namespace {
std::vector<int> g_calls;
}

namespace syncserver_double {
std::vector<int> Calls() { return g_calls; }
void Reset() { g_calls.clear(); }
}  // namespace syncserver_double

bool Sorvel_SyncToServer(int syncType) {
  g_calls.push_back(syncType);
  return true;
}
