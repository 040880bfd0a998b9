// Call history: the latency of one keystroke of the call-log search over a
// full history (400 entries, 100 of each type), typed one key at a time,
// next to a plain scan that collects the same matches, sorts them and builds
// the same rows; and 10,000 adds to a history at its cap next to a plain
// vector insert-and-trim of the same entries, in the same run.
//
//   ninja -C build bench_calllog && ./build/bench/bench_calllog
//
// Prints the median and the 99th percentile of each and the ratios.
// Targets: a new search within 3x of the plain scan, a narrowing keystroke
// below it, an add under 50 us.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "CallLog/calllog_model.h"
#include "CallLog/calllog_search.h"
#include "Sorvel/charmap.h"
#include "kolbrin/kolbrin.h"
#include "latency_stats.h"
#include "qyx/root.h"
#include "ressic/ressic.h"

using NS_CALLLOG::CCallLogModel;

namespace {

using bench_latency::Micros;
using bench_latency::Stats;
using bench_latency::Summary;

const char* kFirst[] = {"Alice", "Bruno", "Carla", "David", "Elena", "Frank", "Greta",
                        "Hugo",  "Irene", "Jonas", "Karin", "Lukas", "Maria", "Nils",
                        "Olga",  "Peter", "Quinn", "Rosa",  "Sven",  "Tanja"};
const char* kLast[] = {"Meyer", "Novak", "Schmidt", "Larsen", "Costa", "Weber", "Horvat", "Berg"};

std::string Digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

CallLogAddItemData RandomCall(std::mt19937& rng, int type, int born) {
  CallLogAddItemData d;
  d.m_nType = type;
  d.m_nBornTick = born;
  d.m_nDuration = static_cast<int>(rng() % 4000);
  d.m_strLocalSipName = "1001";
  d.m_strLocalSipServer = "pbx.example";
  // A few hundred distinct parties, called more than once.
  const int party = static_cast<int>(rng() % 300);
  std::mt19937 p(static_cast<unsigned>(party));
  d.m_strRemoteSipName = Digits(p, 7);
  d.m_strRemoteSipServer = "far.example";
  d.m_strRemoteDisplayName = party % 5 ? std::string(kFirst[party % 20]) + " " + kLast[party % 8] : "";
  return d;
}

// The plain scan: every entry of the history compared with the key, the
// matches sorted by name and number, repeated pairs dropped, the rows built.
int PlainScan(const CCallLogModel& model, const std::string& key, std::vector<CallLogSearchData>* rows) {
  const std::string k = Ressic_StringConvert(key, 1);
  auto begins = [&](const std::string& f) {
    return Ressic_StringCompare(f, k, 0, static_cast<int>(k.size()), false) == 0;
  };
  const bool digits = (k[0] >= '0' && k[0] <= '9') || k[0] == '*' || k[0] == '#';
  std::vector<const CCallLogModel::ItemData*> hits;
  std::lock_guard<std::recursive_mutex> lock(model.Mutex());
  for (const auto& e : model.EntriesLocked()) {
    bool match =
        digits ? begins(e->m_strRemoteSipName) || begins(e->m_strKeyString) : begins(e->m_strDisplayName);
    if (match) hits.push_back(e.get());
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const CCallLogModel::ItemData* a, const CCallLogModel::ItemData* b) {
                     int c = a->m_strDisplayName.compare(b->m_strDisplayName);
                     return c != 0 ? c < 0 : a->m_strRemoteSipName < b->m_strRemoteSipName;
                   });
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const CCallLogModel::ItemData* a, const CCallLogModel::ItemData* b) {
                           return a->m_strDisplayName == b->m_strDisplayName &&
                                  a->m_strRemoteSipName == b->m_strRemoteSipName;
                         }),
             hits.end());
  rows->clear();
  for (const auto* e : hits) {
    CallLogSearchData r;
    r.m_strName = e->m_strDisplayName.empty() ? e->m_strRemoteSipName : e->m_strDisplayName;
    r.m_strNumber = e->m_strRemoteSipName;
    rows->push_back(r);
  }
  return static_cast<int>(hits.size());
}

void MeasureSearch(CCallLogModel& model, const std::vector<std::string>& words, const char* kind) {
  std::vector<double> fresh, freshScan, narrow, narrowScan;
  long mismatches = 0;
  for (int rep = 0; rep < 20; ++rep) {
    for (const std::string& word : words) {
      CallLogSearchListData reset;
      model.Search(&reset, "");
      for (size_t len = 1; len <= word.size(); ++len) {
        const std::string key = word.substr(0, len);
        CallLogSearchListData list;
        auto t0 = std::chrono::steady_clock::now();
        model.Search(&list, key);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<CallLogSearchData> rows;
        const int total = PlainScan(model, key, &rows);
        auto t2 = std::chrono::steady_clock::now();
        (len == 1 ? fresh : narrow).push_back(Micros(t0, t1));
        (len == 1 ? freshScan : narrowScan).push_back(Micros(t1, t2));
        if (total != list.m_nTotalCount) ++mismatches;
      }
    }
  }
  const Stats f = Summary(fresh), fs = Summary(freshScan), n = Summary(narrow), ns = Summary(narrowScan);
  std::printf(
      "search %-7s new key   %5zu | search median %7.2f us p99 %7.2f us | scan median %7.2f us p99 %7.2f us"
      " | search/scan median %4.2fx p99 %4.2fx (target <= 3x)%s\n",
      kind, fresh.size(), f.median, f.p99, fs.median, fs.p99, f.median / fs.median, f.p99 / fs.p99,
      mismatches ? "  TOTALS DIFFER" : "");
  std::printf(
      "search %-7s narrowing %5zu | search median %7.2f us p99 %7.2f us | scan median %7.2f us p99 %7.2f us"
      " | search/scan median %4.2fx p99 %4.2fx (target < 1x)\n",
      kind, narrow.size(), n.median, n.p99, ns.median, ns.p99, n.median / ns.median, n.p99 / ns.p99);
}

// The plain form of the history: a vector of entries sorted newest first,
// insert at the born tick, then the oldest of the type dropped past 100.
void PlainInsert(std::vector<CCallLogModel::ItemData>* v, const CallLogAddItemData& d) {
  CCallLogModel::ItemData e;
  e.m_strLocalSipName = d.m_strLocalSipName;
  e.m_strLocalSipServer = d.m_strLocalSipServer;
  e.m_strRemoteSipName = d.m_strRemoteSipName;
  e.m_strRemoteSipServer = d.m_strRemoteSipServer;
  e.m_strDisplayName = d.m_strRemoteDisplayName.empty() ? d.m_strRemoteSipName : d.m_strRemoteDisplayName;
  e.m_strKeyString = Sorvel_ToKeyString(e.m_strDisplayName);
  e.m_nType = d.m_nType;
  e.m_nBornTick = d.m_nBornTick;
  e.m_nDuration = d.m_nDuration;
  auto at = std::find_if(v->begin(), v->end(),
                         [&](const CCallLogModel::ItemData& x) { return x.m_nBornTick < e.m_nBornTick; });
  v->insert(at, e);
  int same = 0;
  for (auto it = v->begin(); it != v->end(); ++it)
    if (it->m_nType == e.m_nType && ++same > 100) {
      v->erase(it);
      break;
    }
}

void MeasureAdds(CCallLogModel& model, int born) {
  std::mt19937 rng(99);
  std::vector<CCallLogModel::ItemData> plain;
  {
    std::lock_guard<std::recursive_mutex> lock(model.Mutex());
    for (const auto& e : model.EntriesLocked()) plain.push_back(*e);
  }
  std::vector<double> adds, inserts;
  for (int i = 0; i < 10000; ++i) {
    const CallLogAddItemData d = RandomCall(rng, 1 + i % 4, ++born);
    auto t0 = std::chrono::steady_clock::now();
    model.AddLog(d);
    auto t1 = std::chrono::steady_clock::now();
    PlainInsert(&plain, d);
    auto t2 = std::chrono::steady_clock::now();
    adds.push_back(Micros(t0, t1));
    inserts.push_back(Micros(t1, t2));
  }
  const Stats a = Summary(adds), p = Summary(inserts);
  std::printf(
      "add at the cap   %6zu | add median %7.2f us p99 %7.2f us | vector median %7.2f us p99 %7.2f us"
      " | add/vector median %4.2fx p99 %4.2fx (target: add < 50 us) entries %d/%zu\n",
      adds.size(), a.median, a.p99, p.median, p.p99, a.median / p.median, a.p99 / p.p99,
      model.GetEntryCount(), plain.size());
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_calllog.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  kolbrin_SetConfigInt("HistorySavedSwitch", 1);
  {
    CCallLogModel model;
    model.Init();
    std::mt19937 rng(1);
    int born = 1000;
    for (int i = 0; i < 400; ++i) model.AddLog(RandomCall(rng, 1 + i % 4, ++born));
    std::printf("history: %d entries\n", model.GetEntryCount());

    std::mt19937 pick(7);
    std::vector<std::string> digitWords, letterWords;
    for (int i = 0; i < 40; ++i) {
      const CallLogAddItemData d = RandomCall(pick, 1, 0);
      digitWords.push_back(d.m_strRemoteSipName.substr(0, 5));
      if (!d.m_strRemoteDisplayName.empty()) {
        letterWords.push_back(d.m_strRemoteDisplayName.substr(0, 6));
        digitWords.push_back(Sorvel_ToKeyString(d.m_strRemoteDisplayName).substr(0, 5));
      }
    }
    MeasureSearch(model, digitWords, "digits");
    MeasureSearch(model, letterWords, "letters");
    MeasureAdds(model, born);
    model.SaveToFile();
  }
  return 0;
}
