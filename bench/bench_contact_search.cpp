// Local contact search, one keystroke at a time, next to an obvious vector
// scan of the same book in the same run. Books of 1,000 (+30 blacklisted),
// 10,000 and 100,000 contacts with names of several lengths and alphabets
// and numbers sharing the prefixes "0" and "01" (bench/contact_data.h).
//
// The vector scan keeps the book as a std::vector of plain records and, for
// every keystroke, walks all of them with the search's matching (numbers,
// then names in keypad digits, in book order; or names), and builds the
// page's rows. The search is the book's synchronous search (its helper).
//
// Lines, each with its baseline, ratio, target and "meets" or "misses":
//   - first keystroke (every digit, '*', '#' and letter after an empty key):
//     median over keys and repetitions; target at 1,000: at least 5x faster
//     than the scan;
//   - typing numbers and keypad names with shared prefixes ("0", "01", "017"
//     ...) and names: every keystroke timed; target at 10,000: p99 < 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Sorvel/charmap.h"
#include "contact_data.h"
#include "contact_key_index.h"
#include "contact_search.h"
#include "directory_services.h"
#include "qyx/file.h"
#include "qyx/root.h"

using NS_DIRECTORY::CContactGeneralModel;
using NS_DIRECTORY::CContactGeneralSearchHelper;

namespace {

class SilentPlatform : public NS_DIRECTORY::IDirectoryPlatform {
 public:
  void NotifyApp(bool, unsigned, unsigned, unsigned) override {}
  void SetTimer(unsigned, unsigned) override {}
  void KillTimer(unsigned) override {}
};

constexpr int kPage = 10;  // rows on one screen

// ---- the obvious vector scan ------------------------------------------------

struct Plain {
  std::string name, office, mobile, other, nameKey, ring, photo;
  int group, line, selected;
};

struct VectorBook {
  std::vector<Plain> contacts;  // in book order
  std::map<int, std::string> groupNames;
};

inline bool BeginsNoCase(const std::string& f, const std::string& k) {
  if (f.size() < k.size()) return false;
  for (size_t i = 0; i < k.size(); ++i) {
    char a = f[i], b = k[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// All matches of key in group 0 into first, in result order.
void VectorMatches(const VectorBook& book, const std::string& key, std::vector<int>* out) {
  const bool digits = (key[0] >= '0' && key[0] <= '9') || key[0] == '*' || key[0] == '#';
  std::vector<int>& first = *out;
  std::vector<int> second;
  first.clear();
  for (int i = 0; i < static_cast<int>(book.contacts.size()); ++i) {
    const Plain& c = book.contacts[static_cast<size_t>(i)];
    if (c.group == 1) continue;
    if (digits) {
      if (BeginsNoCase(c.office, key) || BeginsNoCase(c.mobile, key) || BeginsNoCase(c.other, key))
        first.push_back(i);
      else if (BeginsNoCase(c.nameKey, key))
        second.push_back(i);
    } else if (BeginsNoCase(c.name, key)) {
      first.push_back(i);
    }
  }
  first.insert(first.end(), second.begin(), second.end());
}

// The same, with the page of the first rows built; the number of matches.
int VectorScan(const VectorBook& book, const std::string& key, std::vector<ContactGeneralItemData>* rows) {
  std::vector<int> first;
  VectorMatches(book, key, &first);
  rows->clear();
  for (int j = 0; j < kPage && j < static_cast<int>(first.size()); ++j) {
    const Plain& c = book.contacts[static_cast<size_t>(first[static_cast<size_t>(j)])];
    ContactGeneralItemData row;
    row.m_strDisplayName = c.name;
    row.m_strGroupName = book.groupNames.at(c.group);
    row.m_strOfficeNumber = c.office;
    row.m_strMobileNumber = c.mobile;
    row.m_strOtherNumber = c.other;
    row.m_strRing = c.ring;
    row.m_strPhoto = c.photo;
    row.m_nLine = c.line;
    row.m_nSelectedPhoto = c.selected;
    rows->push_back(std::move(row));
  }
  return static_cast<int>(first.size());
}

// ---- the books ----------------------------------------------------------------

struct Loaded {
  int size = 0;
  std::vector<bench_data::Contact> source;
  VectorBook vec;
};
Loaded g_loaded;

// Loads a book of n contacts (plus black blacklisted) into the model and the
// same contacts, in the same order, into the vector.
void Use(int n, int black) {
  if (g_loaded.size == n && CContactGeneralModel::PeekInstance() != nullptr) return;
  char tmpl[] = "/tmp/bench_contact_search.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  CContactGeneralModel::ReleaseInstance();
  g_loaded = Loaded();
  g_loaded.size = n;
  g_loaded.source = bench_data::MakeBook(n, black, 4242u + n);
  const std::string xml = bench_data::ContactFile(g_loaded.source);
  qyx::WriteFileAtomic("/config/data/contact_list.xml", xml.data(), xml.size());
  CContactGeneralModel* model = CContactGeneralModel::GetInstance();
  model->SetMaxContactCount(n + 1);
  model->SetMaxBlackCount(black + 1);
  model->ReloadContactXml();
  for (const auto& g : model->GroupListForRead())
    g_loaded.vec.groupNames[g->m_nGroupId] = g->m_strDisplayName;
  for (const auto& c : model->ContactListForRead())
    g_loaded.vec.contacts.push_back({c->m_strDisplayName, c->m_strOfficeNumber, c->m_strMobileNumber,
                                     c->m_strOtherNumber, c->m_strNameKey, c->m_strRing, c->m_strPhoto,
                                     c->m_nGroupId, c->m_nLine, c->m_nSelectedPhoto});
}

int BlackFor(int n) { return n == 1000 ? 30 : n / 100; }

std::map<std::string, std::vector<double>> g_us;  // per keystroke, microseconds
long g_mismatches = 0;
struct Stroke {
  double us;
  std::string key;
  int total;
};
std::map<int, std::vector<Stroke>> g_slowest;  // every timed keystroke of the typing runs

double Time(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<std::string> FirstKeys() {
  std::vector<std::string> keys;
  for (char c : std::string("0123456789*#")) keys.push_back(std::string(1, c));
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz")) keys.push_back(std::string(1, c));
  return keys;
}

void BM_FirstKey(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Use(n, BlackFor(n));
  CContactGeneralModel* model = CContactGeneralModel::GetInstance();
  CContactGeneralSearchHelper helper(model);
  const std::vector<std::string> keys = FirstKeys();
  for (auto _ : state) {
    double total = 0;
    for (const std::string& key : keys) {
      ContactGeneralSearchItemListData reset;
      helper.Search(&reset, 0, "", false);  // the GUI clears before a new key
      ContactGeneralSearchItemListData r;
      r.m_nCountToGet = kPage;
      const double us = Time([&] { helper.Search(&r, 0, key, false); });
      std::vector<ContactGeneralItemData> rows;
      const double scan = Time([&] {
        if (VectorScan(g_loaded.vec, key, &rows) != r.m_nTotalCount) ++g_mismatches;
      });
      g_us["first_search_" + std::to_string(n)].push_back(us);
      g_us["first_scan_" + std::to_string(n)].push_back(scan);
      // The matching alone: the key index against the walk over the vector,
      // each giving every match in result order.
      std::vector<NS_DIRECTORY::CContactKeyIndex::Hit> hits;
      std::vector<std::uint64_t> scratch;
      std::vector<int> found;
      const bool numberMode = (key[0] >= '0' && key[0] <= '9') || key[0] == '*' || key[0] == '#';
      const double idx = Time([&] {
        CContactGeneralModel::CReadGuard guard(*model);
        model->KeyIndexForRead()->Find(key, numberMode, 0, &scratch, &hits);
      });
      const double walk = Time([&] { VectorMatches(g_loaded.vec, key, &found); });
      if (hits.size() != found.size()) ++g_mismatches;
      g_us["match_index_" + std::to_string(n)].push_back(idx);
      g_us["match_vector_" + std::to_string(n)].push_back(walk);
      total += us;
    }
    state.SetIterationTime(total * 1e-6);
  }
}

// Keys typed one at a time: numbers with shared prefixes, names in keypad
// digits, names in letters.
std::vector<std::string> Words(int n) {
  std::mt19937 rng(7);
  std::vector<std::string> words = {"0171", "0172", "01234", "0049", "0301", "0", "01", "00"};
  for (int i = 0; i < 40; ++i) {
    const bench_data::Contact& c = g_loaded.source[rng() % g_loaded.source.size()];
    words.push_back(c.office.substr(0, 6));
    if (!c.mobile.empty()) words.push_back(c.mobile.substr(0, 6));
    words.push_back(Sorvel_ToKeyString(c.name).substr(0, 5));
    words.push_back(c.name.substr(0, std::min<size_t>(6, c.name.find(' '))));
  }
  (void)n;
  return words;
}

void BM_Typing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Use(n, BlackFor(n));
  CContactGeneralModel* model = CContactGeneralModel::GetInstance();
  CContactGeneralSearchHelper helper(model);
  const std::vector<std::string> words = Words(n);
  for (auto _ : state) {
    double total = 0;
    for (const std::string& word : words) {
      ContactGeneralSearchItemListData reset;
      helper.Search(&reset, 0, "", false);
      for (size_t len = 1; len <= word.size(); ++len) {
        const std::string key = word.substr(0, len);
        ContactGeneralSearchItemListData r;
        r.m_nCountToGet = kPage;
        const double us = Time([&] { helper.Search(&r, 0, key, false); });
        std::vector<ContactGeneralItemData> rows;
        const double scan = Time([&] {
          if (VectorScan(g_loaded.vec, key, &rows) != r.m_nTotalCount) ++g_mismatches;
        });
        g_us["type_search_" + std::to_string(n)].push_back(us);
        g_slowest[n].push_back({us, key, r.m_nTotalCount});
        g_us["type_scan_" + std::to_string(n)].push_back(scan);
        total += us;
      }
    }
    state.SetIterationTime(total * 1e-6);
  }
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

BENCHMARK(BM_FirstKey)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typing)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMicrosecond);

int main(int argc, char** argv) {
  SilentPlatform platform;
  NS_DIRECTORY::SetDirectoryPlatform(&platform);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("contact search: load average %.1f; page of %d rows; group 0\n", load[0], kPage);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : {1000, 10000, 100000}) {
    const std::string s = std::to_string(n);
    if (!g_us.count("first_search_" + s)) continue;
    const double search = Quantile(g_us["first_search_" + s], 0.5),
                 scan = Quantile(g_us["first_scan_" + s], 0.5);
    const double speedup = search > 0 ? scan / search : 0;
    std::printf(
        "search first key with page %6d: search median %8.2f us | vector scan median %8.2f us | scan/search"
        " %6.1fx (both build the same %d rows; no target)\n",
        n, search, scan, speedup, kPage);
  }
  for (int n : {1000, 10000, 100000}) {
    const std::string s = std::to_string(n);
    if (!g_us.count("match_index_" + s)) continue;
    const double idx = Quantile(g_us["match_index_" + s], 0.5),
                 walk = Quantile(g_us["match_vector_" + s], 0.5);
    const double speedup = idx > 0 ? walk / idx : 0;
    if (n == 1000)
      std::printf(
          "search first key matching %6d: key index median %8.2f us | vector scan median %8.2f us | "
          "scan/index"
          " %6.1fx target >= 5.0x %s\n",
          n, idx, walk, speedup, speedup >= 5.0 ? "meets" : "misses");
    else
      std::printf(
          "search first key matching %6d: key index median %8.2f us | vector scan median %8.2f us | "
          "scan/index"
          " %6.1fx (no target at this size)\n",
          n, idx, walk, speedup);
  }
  for (int n : {1000, 10000, 100000}) {
    const std::string s = std::to_string(n);
    if (!g_us.count("type_search_" + s)) continue;
    const std::vector<double>& a = g_us["type_search_" + s];
    const std::vector<double>& b = g_us["type_scan_" + s];
    const double p50 = Quantile(a, 0.5), p99 = Quantile(a, 0.99);
    const double s50 = Quantile(b, 0.5), s99 = Quantile(b, 0.99);
    if (n == 10000)
      std::printf(
          "search typing %6d (%zu keys): search median %8.2f us p99 %8.2f us | vector scan median %8.2f us "
          "p99"
          " %8.2f us | p99 target < 1000 us %s\n",
          n, a.size(), p50, p99, s50, s99, p99 < 1000 ? "meets" : "misses");
    else
      std::printf(
          "search typing %6d (%zu keys): search median %8.2f us p99 %8.2f us | vector scan median %8.2f us "
          "p99"
          " %8.2f us | (no target at this size)\n",
          n, a.size(), p50, p99, s50, s99);
  }
  for (auto& kv : g_slowest) {
    std::vector<Stroke>& v = kv.second;
    std::sort(v.begin(), v.end(), [](const Stroke& a, const Stroke& b) { return a.us > b.us; });
    std::printf("search typing %6d: slowest keystrokes", kv.first);
    for (size_t i = 0; i < v.size() && i < 5; ++i)
      std::printf(" \"%s\" %.0f us (%d matches);", v[i].key.c_str(), v[i].us, v[i].total);
    std::printf("\n");
  }
  if (g_mismatches)
    std::printf("search: %ld keystrokes where the search and the scan found different totals\n",
                g_mismatches);
  CContactGeneralModel::ReleaseInstance();
  NS_DIRECTORY::SetDirectoryPlatform(nullptr);
  return 0;
}
