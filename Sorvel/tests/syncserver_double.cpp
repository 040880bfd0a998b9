/*
 * Installs one static sink that appends each sync type to a shared vector and answers true, so a
 * push looks successful to its caller until Remove sets the sink to null.
 */
#include "syncserver_double.h"

#include "Sorvel/syncserver.h"

namespace {

std::vector<int> g_calls;

class RecordingSink : public NS_CU::ISyncSink {
 public:
  bool SyncToServer(int syncType) override {
    g_calls.push_back(syncType);
    return true;
  }
};

RecordingSink g_sink;

}  // namespace

namespace syncserver_double {
void Install() {
  g_calls.clear();
  NS_CU::SetSyncSink(&g_sink);
}
void Remove() { NS_CU::SetSyncSink(nullptr); }
std::vector<int> Calls() { return g_calls; }
void Reset() { g_calls.clear(); }
}  // namespace syncserver_double
