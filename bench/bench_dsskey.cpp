// Programmable keys: start-up of the key manager on 4 line and 18 memory
// items (six of them needing repair), and 200 remote-status reports 10 ms
// apart on the manual clock, applied after they settle, beside applying
// every report at once, in the same run. Counters: UI refreshes, state
// applications and INI flushes (atomic writes of the INI mirror).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_manager.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "testkit/bus.h"
#include "velmora/velmora_test.h"

namespace {

constexpr int kReports = 200;

std::string Item(int type, const std::string& attrs) {
  return "<item type=\"" + std::to_string(type) + "\"><itemdata " + attrs + "/></item>";
}

void WriteFiles() {
  std::string line = "<dsskey>";
  for (int i = 0; i < 4; ++i) line += Item(i < 2 ? 15 : -1, "line=\"" + std::to_string(i + 1) + "\"");
  line += "</dsskey>";
  std::string mem = "<dsskey>";
  for (int i = 0; i < 18; ++i) {
    if (i < 4) {
      mem += Item(-1, "");  // repaired
    } else if (i < 12) {
      mem += Item(16, "value=\"20" + std::to_string(i) + "\" line=\"0\"");
    } else {
      mem += Item(13, "value=\"" + std::to_string(100 + i) + "\"");
    }
  }
  mem += "</dsskey>";
  qyx::WriteFileAtomic(kDssKeyLineKeyFile, line.data(), line.size());
  qyx::WriteFileAtomic(kDssKeyMemKeyFile, mem.data(), mem.size());
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/bench_dsskey.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  testkit::AdoptAppThread();
  WriteFiles();
  dsskey_Init();  // the handlers, registered once as in the program
  testkit::Pump();
}

std::string Report(int n) { return std::string(270, static_cast<char>(n % 3)); }

void BM_DsskeyInit(benchmark::State& state) {
  Prepare();
  double refreshes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFiles();
    velmora_test::ClearCalls();
    state.ResumeTiming();
    GetDsskeyManagerInstance()->Init();
    state.PauseTiming();
    refreshes += static_cast<double>(velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
    testkit::Pump();
    state.ResumeTiming();
  }
  state.counters["ui_refreshes"] = refreshes / static_cast<double>(state.iterations());
}

// The manager's way: reports copied, applied once they settle.
void BM_Reports200Settled(benchmark::State& state) {
  Prepare();
  WriteFiles();
  GetDsskeyManagerInstance()->Init();
  testkit::Pump();
  testkit::ManualClock clock;
  double refreshes = 0, applied = 0;
  for (auto _ : state) {
    velmora_test::ClearCalls();
    const int before = GetDsskeyManagerInstance()->ApplyCount();
    for (int i = 0; i < kReports; ++i) {
      const std::string r = Report(i);
      QYX_MsgQueueHelper::msgObject msg(dsskeymsg::kRemoteStatus, 0, 0, static_cast<int>(r.size()), r.data());
      dsskey_ProcessSIPMSG(msg);
      clock.AdvanceAndPump(10);
    }
    clock.AdvanceAndPump(300);
    applied += GetDsskeyManagerInstance()->ApplyCount() - before;
    refreshes += static_cast<double>(velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["applications"] = applied / n;
  state.counters["ui_refreshes"] = refreshes / n;
}

// Baseline: every report applied at once.
void BM_Reports200EachApplied(benchmark::State& state) {
  Prepare();
  WriteFiles();
  GetDsskeyManagerInstance()->Init();
  testkit::Pump();
  double refreshes = 0;
  for (auto _ : state) {
    velmora_test::ClearCalls();
    for (int i = 0; i < kReports; ++i) {
      const std::string r = Report(i);
      for (int k = 0; k < 22; ++k) {
        if (CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(k))
          key->UpdateRemoteStatus(r[k]);
      }
    }
    refreshes += static_cast<double>(velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
  }
  state.counters["applications"] = kReports;
  state.counters["ui_refreshes"] = refreshes / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_DsskeyInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reports200Settled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reports200EachApplied)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
