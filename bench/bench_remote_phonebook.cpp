// Remote phonebook: a full download cycle from a loopback server (5 menus x
// 10 pages x 20 entries), the parse of a 1,000-entry directory page into
// the tree and its release next to a warm bare RapidXml parse of the same
// bytes (buffer and document reused), and the caller-name lookup of an
// incoming number in a 1,000-entry tree (the tree holds 1,000 entries at
// most, so no larger size applies).
//
// Line: parse + release | warm bare parse | ratio, target <= 2.00, meets or
// misses; medians over every round, the two sides timed in the same rounds.
//
//   ninja -C build bench_remote_phonebook && ./build/Directory/bench/bench_remote_phonebook
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/xmlinput.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "remote_test_util.h"
#include "testkit/bus.h"

using NS_DIRECTORY::CContactRemoteModel;

namespace {

void NoAdd(int, const std::string&) {}
void NoRemove(int) {}

std::string DirectoryPage(int entries, const std::string& prefix) {
  std::string xml = "<IPPhoneDirectory>\n";
  for (int i = 0; i < entries; ++i)
    xml += "  <DirectoryEntry><Name>" + prefix + std::to_string((i * 7919) % 100000) + "</Name><Telephone>" +
           std::to_string(1000 + i) + "</Telephone><Telephone>" + std::to_string(5000 + i) +
           "</Telephone></DirectoryEntry>\n";
  return xml + "</IPPhoneDirectory>\n";
}

struct Env {
  directory_test::BenchRoot root{"bench_remote"};
  remote_test::PageServer server;
  bool ok = false;
  Env() {
    kolbrin_TestReset();
    NS_DIRECTORY::RemoteStatusHooks hooks;
    hooks.add = &NoAdd;
    hooks.remove = &NoRemove;
    NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
    ok = server.Start();
    if (!ok) return;
    std::vector<std::pair<std::string, std::string>> sources;
    for (int m = 0; m < 5; ++m) {
      std::string menu = "<IPPhoneMenu>";
      for (int p = 0; p < 10; ++p) {
        std::string name = "m" + std::to_string(m) + "p" + std::to_string(p) + ".xml";
        server.WritePage(name, DirectoryPage(20, "N" + std::to_string(m * 10 + p) + "-"));
        menu +=
            "<MenuItem><Name>P" + std::to_string(p) + "</Name><URL>" + server.Url(name) + "</URL></MenuItem>";
      }
      menu += "</IPPhoneMenu>";
      std::string menuName = "menu" + std::to_string(m) + ".xml";
      server.WritePage(menuName, menu);
      sources.push_back({"Book" + std::to_string(m), server.Url(menuName)});
    }
    remote_test::WriteSourceList(sources);
  }
  ~Env() { server.Stop(); }
};

Env& TheEnv() {
  static Env env;
  return env;
}

void BM_FullCycle5x10x20(benchmark::State& state) {
  Env& env = TheEnv();
  if (!env.ok) {
    state.SkipWithError("page server did not start");
    return;
  }
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  auto idle = [&] { return model->GetCycleState() == 1 && model->GetPendingCount() == 0; };
  testkit::PumpUntil(idle, 20000);
  for (auto _ : state) {
    model->ReDownload(CContactRemoteModel::RootKey());
    if (!testkit::PumpUntil(idle, 20000)) state.SkipWithError("cycle did not finish");
  }
  state.counters["entries"] = model->GetUnitCount();
  state.counters["nodes"] = model->GetNodeCount();
  CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_FullCycle5x10x20)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& BigPage() {
  static const std::string page = DirectoryPage(1000, "Person ");
  return page;
}

// The bare parse: a copy of the bytes and an in-place RapidXml parse.
void BM_BareRapidXmlParse1000(benchmark::State& state) {
  const std::string& page = BigPage();
  for (auto _ : state) {
    std::vector<char> text(page.begin(), page.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    benchmark::DoNotOptimize(doc.first_node());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_BareRapidXmlParse1000)->Unit(benchmark::kMicrosecond);

std::map<std::string, std::vector<double>> g_us;

// The warm bare parse: the bytes copied into a buffer kept from the last
// round and parsed in place by a document whose memory is kept too.
void BM_WarmBareParse1000(benchmark::State& state) {
  const std::string& page = BigPage();
  std::vector<char> text(page.size() + 1);
  rapidxml::xml_document<char> doc;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(text.data(), page.data(), page.size());
    text[page.size()] = '\0';
    doc.clear();
    doc.parse<0>(text.data());
    benchmark::DoNotOptimize(doc.first_node());
    g_us["warm"].push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_WarmBareParse1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The page read from its file, parsed, its 1,000 entries filed into the
// tree (sorted), then the tree released: all of it timed. Each round also
// times a warm bare parse of the same bytes right before (its buffer and
// document kept from the round before), so both sides of the summary line
// are measured under the same machine load. Between rounds, outside the
// timing, the notifications a reload posts are handled as the GUI thread's
// loop would handle them (otherwise they pile up in the queue and every
// reload's timer calls walk the whole pile).
//
// The allocator merges the small blocks a release frees only at its next
// large request (or large free), which would be the next round's bare parse:
// the release ends with such a request, so that this work is counted on the
// side that caused it.
//
// After the product, outside its time, the same round times the parts of a
// page parse on their own (read, check, RapidXml's parse without text nodes,
// each with fresh memory as the product has it, and a reload of the then
// empty tree: the part of the release that reads the source list again),
// for the breakdown line.
void BM_ParseAndRelease1000(benchmark::State& state) {
  Env& env = TheEnv();
  const std::string& page = BigPage();
  remote_test::WriteSourceList({});
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  remote_test::WriteLogical("/tmp/bench_page.xml", page);
  const std::string key = CContactRemoteModel::RootKey();
  std::vector<char> text(page.size() + 1);
  rapidxml::xml_document<char> doc;
  for (auto _ : state) {
    const auto w0 = std::chrono::steady_clock::now();
    std::memcpy(text.data(), page.data(), page.size());
    text[page.size()] = '\0';
    doc.clear();
    doc.parse<0>(text.data());
    benchmark::DoNotOptimize(doc.first_node());
    const auto t0 = std::chrono::steady_clock::now();
    if (!model->MyLoadDataFromFile("/tmp/bench_page.xml", key, "")) state.SkipWithError("parse failed");
    const auto t1 = std::chrono::steady_clock::now();
    const int units = model->GetUnitCount();
    model->ReloadConfigure();
    void* large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
    const auto t2 = std::chrono::steady_clock::now();
    if (units != 1000) state.SkipWithError("not all entries filed");
    {
      const auto p0 = std::chrono::steady_clock::now();
      std::vector<char> bytes;
      if (!qyx::ReadWholeFile(qyx::RealPath("/tmp/bench_page.xml"), &bytes)) state.SkipWithError("no page");
      const auto p1 = std::chrono::steady_clock::now();
      bool inElements = false;
      if (qyx::CheckXmlMarkup(bytes.data(), bytes.size(), qyx::kMaxXmlNesting, nullptr, nullptr,
                              &inElements) != qyx::XML_MARKUP_OK)
        state.SkipWithError("page refused");
      const auto p2 = std::chrono::steady_clock::now();
      {
        rapidxml::xml_document<char> fresh;
        fresh.parse<rapidxml::parse_no_data_nodes>(bytes.data());
        benchmark::DoNotOptimize(fresh.first_node());
      }
      const auto p3 = std::chrono::steady_clock::now();
      model->ReloadConfigure();  // of the tree left empty: the source list read again
      const auto p4 = std::chrono::steady_clock::now();
      g_us["part reload"].push_back(std::chrono::duration<double, std::micro>(p4 - p3).count());
      g_us["part read"].push_back(std::chrono::duration<double, std::micro>(p1 - p0).count());
      g_us["part check"].push_back(std::chrono::duration<double, std::micro>(p2 - p1).count());
      g_us["part rapidxml"].push_back(std::chrono::duration<double, std::micro>(p3 - p2).count());
    }
    g_us["side warm"].push_back(std::chrono::duration<double, std::micro>(t0 - w0).count());
    g_us["parse"].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    g_us["release"].push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    g_us["both"].push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    state.PauseTiming();
    testkit::Pump();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  CContactRemoteModel::ReleaseInstance();
  (void)env;
}
BENCHMARK(BM_ParseAndRelease1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Reading the same bytes from the file, parsing them and filing the 1,000
// entries into the tree (sorted); the page is released outside the timing.
void BM_ParseIntoTree1000(benchmark::State& state) {
  Env& env = TheEnv();
  const std::string& page = BigPage();
  remote_test::WriteSourceList({});
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  remote_test::WriteLogical("/tmp/bench_page.xml", page);
  const std::string key = CContactRemoteModel::RootKey();
  for (auto _ : state) {
    if (!model->MyLoadDataFromFile("/tmp/bench_page.xml", key, "")) state.SkipWithError("parse failed");
    state.PauseTiming();
    if (model->GetUnitCount() != 1000) state.SkipWithError("not all entries filed");
    model->ReloadConfigure();
    testkit::Pump();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  CContactRemoteModel::ReleaseInstance();
  (void)env;
}
BENCHMARK(BM_ParseIntoTree1000)->Unit(benchmark::kMicrosecond);

// The caller-name lookup of an incoming call whose number is in no entry:
// the worst case, a visit of every node of a full (1,000-entry) tree.
void BM_CallerNameLookupMissing1000(benchmark::State& state) {
  Env& env = TheEnv();
  remote_test::WriteSourceList({});
  kolbrin_TestSetValue("RemoteDirectorySearchSwtich", "1");
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  remote_test::WriteLogical("/tmp/bench_page.xml", BigPage());
  if (!model->MyLoadDataFromFile("/tmp/bench_page.xml", CContactRemoteModel::RootKey(), "") ||
      model->GetUnitCount() != 1000) {
    state.SkipWithError("tree not filled");
    CContactRemoteModel::ReleaseInstance();
    return;
  }
  // Sanity: a number that is there is found.
  if (model->GetContactNameByNumber("5999").empty()) state.SkipWithError("lookup finds nothing");
  for (auto _ : state) {
    std::string name = model->GetContactNameByNumber("0123456789");
    if (!name.empty()) state.SkipWithError("missing number found");
    benchmark::DoNotOptimize(name);
  }
  state.counters["nodes"] = model->GetNodeCount();
  CContactRemoteModel::ReleaseInstance();
  (void)env;
}
BENCHMARK(BM_CallerNameLookupMissing1000)->Unit(benchmark::kMicrosecond);

}  // namespace

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("remote phonebook: load average %.1f\n", load[0]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_us["both"].empty() && !g_us["side warm"].empty()) {
    const double both = Median(g_us["both"]), warm = Median(g_us["side warm"]);
    const double ratio = warm > 0 ? both / warm : 0;
    std::printf(
        "remote page 1000 entries: parse+release %8.1f us (parse %8.1f, release %8.1f) | warm bare parse "
        "%8.1f us"
        " | ratio %5.2f target <= 2.00 %s\n",
        both, Median(g_us["parse"]), Median(g_us["release"]), warm, ratio, ratio <= 2.0 ? "meets" : "misses");
    // Where the time goes, as parts of the warm bare parse (information).
    const double read = Median(g_us["part read"]), check = Median(g_us["part check"]),
                 rapid = Median(g_us["part rapidxml"]);
    const double rest = Median(g_us["parse"]) - read - check - rapid;
    auto of = [&](double us) { return warm > 0 ? us / warm : 0; };
    std::printf(
        "remote page parts (x warm bare parse): read %.2f, markup check %.2f, RapidXml without text nodes "
        "%.2f,"
        " entries read, filed and sorted %.2f, release %.2f (of it the source list read again %.2f)\n",
        of(read), of(check), of(rapid), of(rest), of(Median(g_us["release"])),
        of(Median(g_us["part reload"])));
  }
  return 0;
}
