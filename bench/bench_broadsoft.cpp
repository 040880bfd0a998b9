// BroadSoft phonebook: a 20,000-entry group directory from a loopback server,
// from the request to the first page shown, split into the download and the
// parse-plus-insert; the parse-plus-insert over growing sizes (it must grow
// like n log n, not n^2) on a directory where every name occurs twice (the
// entry read later must be listed first).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Directory/broadsoft.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "broadsoft_test_util.h"
#include "drimmel/drimmel_test.h"
#include "heap_count.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/root.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"

using NS_DIRECTORY::CContactBroadSoftController;
using NS_DIRECTORY::CContactBroadSoftModel;

namespace {

const int kEntries = 20000;

// n entries, each name twice: entry i is Name<(i/2) scrambled>, number i.
std::string PairedDocument(int n) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Group>\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    std::snprintf(
        buf, sizeof buf,
        "<entry><lastName>Name%06ld</lastName><firstName>X</firstName><number>%d</number></entry>\n",
        (static_cast<long>(i / 2) * 7919) % (n / 2), i);
    xml += buf;
  }
  return xml + "</Group>\n";
}

struct Env {
  directory_test::BenchRoot root{"bench_broadsoft"};
  broadsoft_test::Server server;
  bool ok = false;
  Env() {
    kolbrin_TestReset();
    drimmel_test::Reset();
    ok = server.Start({"1001:bench-pw"});
    if (!ok) return;
    server.Write("group.xml", broadsoft_test::GroupDocument(kEntries));
    broadsoft_test::WriteSourceList({{"Group", server.HostPort() + "/group.xml", "", "1001", "bench-pw"}});
  }
  ~Env() {
    CContactBroadSoftController::ReleaseInstance();
    server.Stop();
  }
};

Env& TheEnv() {
  static Env env;
  return env;
}

std::size_t Downloaded() { return qyxmsghandler::NotificationCount(DIRECTORY_MSG_BROADSOFT_DOWNLOADED); }

// Request to first page: open (refresh), the download result parsed on the
// GUI thread, then the first page of 10 rows.
void BM_RequestToFirstPage20000(benchmark::State& state) {
  Env& env = TheEnv();
  if (!env.ok) return state.SkipWithError("server did not start");
  CContactBroadSoftController* c = CContactBroadSoftController::GetInstance();
  for (auto _ : state) {
    const std::size_t before = Downloaded();
    ContactBroadSoftListData list;
    if (c->GetContactListByClickAction(&list, "broadsoft_phonebook_1", "", true) != 1)
      return state.SkipWithError("download not started");
    if (!testkit::PumpUntil([&] { return Downloaded() > before; }, 20000))
      return state.SkipWithError("no result");
    ContactBroadSoftListData page;
    page.m_nCountToGet = 10;
    if (c->GetContactListByClickAction(&page, "broadsoft_phonebook_1", "", false) != 0 ||
        page.m_nTotalCount != kEntries || page.m_listData.size() != 10)
      return state.SkipWithError("first page wrong");
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_RequestToFirstPage20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The download alone: the same authenticated transfer into a file.
void BM_Download20000(benchmark::State& state) {
  Env& env = TheEnv();
  if (!env.ok) return state.SkipWithError("server did not start");
  const std::string url = "http://" + env.server.HostPort() + "/group.xml";
  for (auto _ : state) {
    NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/bench_dl.xml", url.c_str());
    a->SetRead(true);
    a->SetSync(true);
    a->SetUsername("1001");
    a->SetPassword("bench-pw");
    const bool ok = TaskAction_ExecAction(a) && a->IsOperationSucceed();
    TaskAction_DestroyNetworkFileAction(a);
    if (!ok) return state.SkipWithError("download failed");
  }
}
BENCHMARK(BM_Download20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parse plus sorted insert of n entries (each name twice) from the file.
void BM_ParseAndInsert(benchmark::State& state) {
  TheEnv();
  const int n = static_cast<int>(state.range(0));
  broadsoft_test::WriteLogical("/tmp/bench_parse.xml", PairedDocument(n));
  for (auto _ : state) {
    CContactBroadSoftModel::ListItemData list;
    if (!CContactBroadSoftModel::MyLoadDataFromFile("/tmp/bench_parse.xml", &list))
      return state.SkipWithError("parse failed");
    state.PauseTiming();
    bool ordered = static_cast<int>(list.m_listItem.size()) == n;
    for (std::size_t i = 0; ordered && i + 1 < list.m_listItem.size(); i += 2) {
      auto* a = NS_DIRECTORY::Base2Group(list.m_listItem[i]);
      auto* b = NS_DIRECTORY::Base2Group(list.m_listItem[i + 1]);
      // Pairs share a name; the one read later (higher number) comes first.
      ordered =
          a->m_strLastName == b->m_strLastName && std::stoi(a->m_strNumber) > std::stoi(b->m_strNumber) &&
          (i == 0 || NS_DIRECTORY::Base2Group(list.m_listItem[i - 1])->m_strLastName < a->m_strLastName);
    }
    if (!ordered) return state.SkipWithError("order wrong");
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_ParseAndInsert)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The heap a 20,000-entry answer takes: its peak above the start of the
// parse (the file's bytes, the parser's tree and the list), and what the
// list keeps per entry afterwards. Target: the peak under 25 MiB.
std::vector<double> g_peakMiB, g_keptBytes;
void BM_HostedPeak20000(benchmark::State& state) {
  TheEnv();
  broadsoft_test::WriteLogical("/tmp/bench_peak.xml", broadsoft_test::GroupDocument(kEntries));
  for (auto _ : state) {
    const long long before = bench_heap::Reset();
    {
      CContactBroadSoftModel::ListItemData list;
      if (!CContactBroadSoftModel::MyLoadDataFromFile("/tmp/bench_peak.xml", &list) ||
          static_cast<int>(list.m_listItem.size()) != kEntries)
        return state.SkipWithError("parse failed");
      g_keptBytes.push_back(static_cast<double>(bench_heap::Now() - before) / kEntries);
      g_peakMiB.push_back(static_cast<double>(bench_heap::Peak() - before) / 1048576.0);
    }
  }
  state.counters["peak_MiB"] = g_peakMiB.empty() ? 0 : g_peakMiB.back();
}
BENCHMARK(BM_HostedPeak20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_peakMiB.empty()) {
    const double peak = Median(g_peakMiB);
    std::printf(
        "hosted directory 20000 entries: heap peak +%6.1f MiB, %6.0f bytes kept per entry | target peak < "
        "25.0 MiB"
        " %s\n",
        peak, Median(g_keptBytes), peak < 25.0 ? "meets" : "misses");
  }
  return 0;
}
