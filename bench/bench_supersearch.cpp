// Unified search: keys typed one at a time ("5", "55", "555", "5551", back to
// "555") against 1,000 local contacts with three numbers each, 1,000 remote
// entries of one to three numbers (from a loopback server), a full call
// history of 400 entries and a scripted LDAP action answering at once with
// 1,000 rows; window from 0, count 10, LDAP last among the sources. For each
// key: the time from SuperSearch_SearchUnion to the delivered page, next to
// a plain linear scan of the same merged rows, in the same run. Each key is
// typed once the previous one has settled (its LDAP answer merged).
//
//   ninja -C build bench_supersearch && taskset -c 2-5 ./build/bench/bench_supersearch
//   (taskset -c 3 for one core, as on the phone)
//
// Prints median, 99th percentile and ratio, and whether each target is met.
// Targets: a narrowing key under 1 ms and a full search within a 16 ms frame
// here, and a narrowing key faster than the plain scan. The plain scan runs
// on the requesting thread, the search on its worker: the narrowing key's
// time holds the two thread hand-overs (call -> worker -> receiver), which
// are printed apart, as is the engine's own pass. While it waits for a page
// the requesting thread pumps its queue and lets other threads run when
// there is nothing to pump (on one core the worker needs the core).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CallLog/calllog_api.h"
#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "Sorvel/charmap.h"
#include "kolbrin/kolbrin.h"
#include "latency_stats.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_controller.h"
#include "ldap/ldap_model.h"
#include "ldap_test_support.h"
#include "qyx/root.h"
#include "remote_test_util.h"
#include "ressic/ressic.h"
#include "search/supersearch_action.h"
#include "search/supersearch_api.h"
#include "search/supersearch_controller.h"
#include "testkit/bus.h"

namespace {

using bench_latency::Micros;
using bench_latency::Stats;
using bench_latency::Summary;

using Clock = std::chrono::steady_clock;

std::string Digits(std::mt19937& rng, const std::string& prefix, int n) {
  std::string s = prefix;
  while (static_cast<int>(s.size()) < n) s += static_cast<char>('0' + rng() % 10);
  return s;
}

class PageWaiter : public NS_TA::CTaskActionCallbackBase {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    if (action->GetRequestType() != NS_TA::TA_REQUEST_SUPER_SEARCH_CB_DATA) return;
    auto* page = static_cast<NS_SS::CSuperSearchCBData*>(action);
    if (page->GetKey() != lastKey) receivedAt = Clock::now();  // the key's first page
    lastKey = page->GetKey();
    lastTotal = page->GetTotalCount();
  }
  std::string lastKey;
  int lastTotal = -1;
  Clock::time_point receivedAt;
};

struct Row {
  std::string name, n1, n2, n3, keys;
};

// The plain scan: every merged row compared with the key, the first 10
// matches copied, every match counted.
int PlainScan(const std::vector<Row>& rows, const std::string& key, std::vector<SuperSearchItemData>* page) {
  page->clear();
  int total = 0;
  for (const Row& r : rows) {
    if (Ressic_StringBeginsWith(r.n1, key) || Ressic_StringBeginsWith(r.n2, key) ||
        Ressic_StringBeginsWith(r.n3, key) || Ressic_StringBeginsWith(r.keys, key)) {
      if (total < 10) {
        SuperSearchItemData d;
        d.m_strDisplayName = r.name;
        d.m_strNumber = r.n1;
        page->push_back(d);
      }
      ++total;
    }
  }
  return total;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_supersearch.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  testkit::AdoptAppThread();
  kolbrin_SetConfigInt("LdapSwitch", 1);
  kolbrin_SetConfigInt("HistorySavedSwitch", 1);
  std::mt19937 rng(3);
  std::vector<Row> merged;

  // 1,000 local contacts, three numbers each.
  std::string book = "<root_contact>";
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "Local " + std::to_string(i);
    Row r{name, Digits(rng, i % 2 ? "55" : "4", 7), Digits(rng, "5", 7), Digits(rng, "6", 7),
          Sorvel_ToKeyString(name)};
    book += "<contact display_name=\"" + name + "\" office_number=\"" + r.n1 + "\" mobile_number=\"" + r.n2 +
            "\" other_number=\"" + r.n3 + "\" group_id_name=\"2\"/>";
    merged.push_back(r);
    merged.push_back({name, r.n2, r.n1, r.n3, r.keys});
    merged.push_back({name, r.n3, r.n2, r.n1, r.keys});
  }
  book += "</root_contact>";
  remote_test::WriteLogical("/config/data/contact_list.xml", book);

  // 1,000 remote entries of one to three numbers.
  NS_DIRECTORY::RemoteStatusHooks hooks;
  hooks.add = [](int, const std::string&) {};
  hooks.remove = [](int) {};
  NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
  remote_test::PageServer server;
  if (!server.Start()) {
    std::printf("the loopback server did not start\n");
    return 1;
  }
  std::string page = "<IPPhoneDirectory>";
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "Remote " + std::to_string(i);
    page += "<DirectoryEntry><Name>" + name + "</Name>";
    std::vector<std::string> n;
    for (int k = 0; k <= i % 3; ++k) n.push_back(Digits(rng, k == 0 ? "55" : "7", 7));
    for (const std::string& x : n) page += "<Telephone>" + x + "</Telephone>";
    page += "</DirectoryEntry>";
    merged.push_back(
        {name, n[0], n.size() > 1 ? n[1] : "", n.size() > 2 ? n[2] : "", Sorvel_ToKeyString(name)});
  }
  page += "</IPPhoneDirectory>";
  server.WritePage("big.xml", page);
  remote_test::WriteSourceList({{"Company", server.Url("big.xml")}});

  // A full call history: 100 calls of each type.
  CallLog_RegisterMessage();
  for (int i = 0; i < 400; ++i) {
    CallLogAddItemData d;
    d.m_nType = 1 + i % 4;
    d.m_nBornTick = 1000 + i;
    d.m_nDuration = 10;
    d.m_strLocalSipName = "1001";
    d.m_strLocalSipServer = "pbx";
    d.m_strRemoteSipName = Digits(rng, i % 2 ? "555" : "8", 7);
    d.m_strRemoteSipServer = "far";
    d.m_strRemoteDisplayName = "Caller " + std::to_string(i);
    CallLog_AddLog(&d);
    merged.push_back({d.m_strRemoteDisplayName, d.m_strRemoteSipName, "", "",
                      Sorvel_ToKeyString(d.m_strRemoteDisplayName)});
  }

  // LDAP answers at once with 1,000 rows.
  ldap_test::Script script;
  ldap_test::Pairs ldapRows;
  for (int i = 0; i < 1000; ++i) ldapRows.emplace_back("Ldap " + std::to_string(i), Digits(rng, "555", 7));
  script.SetRows(ldapRows);
  for (const auto& p : ldapRows) merged.push_back({p.first, p.second, "", "", ""});
  ldap_test::ScriptedFactory factory(&script);
  NS_LDAP::SetLdapActionFactory(&factory);

  remote_test::WriteLogical("/config/data/super_search.xml",
                            "<root_super_search>"
                            "<item id_name=\"local_directory_search\" enable=\"1\" priority=\"1\"/>"
                            "<item id_name=\"remote_directory_search\" enable=\"1\" priority=\"2\"/>"
                            "<item id_name=\"calllog_search\" enable=\"1\" priority=\"3\"/>"
                            "<item id_name=\"ldap_search\" enable=\"1\" priority=\"4\"/>"
                            "</root_super_search>");
  SuperSearch_PreInit();
  auto* remote = NS_DIRECTORY::CContactRemoteModel::GetInstance();
  if (!testkit::PumpUntil([&] { return remote->GetCycleState() == 1 && remote->GetPendingCount() == 0; },
                          20000)) {
    std::printf("the remote phonebook did not download\n");
    return 1;
  }
  msgSendMsgToThread(testkit::AppThreadHandle(), 0x71E, 0, 0);

  PageWaiter waiter;
  const char* keys[] = {"5", "55", "555", "5551", "555"};
  const bool narrowing[] = {false, true, true, true, false};
  std::vector<double> full, narrow, plainFull, plainNarrow, narrowPass, toWorker, toReceiver;
  std::vector<SuperSearchItemData> plainPage;
  int lastTotals[5] = {0};
  for (int round = 0; round < 100; ++round) {
    for (int k = 0; k < 5; ++k) {
      const std::string key = keys[k];
      waiter.lastKey.clear();
      const auto a = Clock::now();
      SuperSearch_SearchUnion(key, 0, 10, &waiter);
      const auto deadline = a + std::chrono::seconds(10);
      while (waiter.lastKey != key && Clock::now() < deadline)
        if (testkit::Pump() == 0) std::this_thread::yield();
      const auto b = Clock::now();
      const int total = PlainScan(merged, key, &plainPage);
      const auto c = Clock::now();
      lastTotals[k] = total;
      // Typed one at a time: the next key comes once this one has settled
      // (its LDAP answer merged, the worker idle).
      NS_TA::CTaskAction* engine = NS_SS::CSuperSearchController::GetInstance()->GetSearchAction();
      NS_LDAP::CLdapModel* ldap = NS_LDAP::CLdapController::GetInstance()->GetModel();
      testkit::PumpUntil([&] { return engine->GetReferCount() == 1 && ldap->GetPendingCount() == 0; }, 10000);
      testkit::PumpUntil([] { return false; }, 2);
      if (round == 0) continue;  // warm-up
      (narrowing[k] ? narrow : full).push_back(Micros(a, b));
      (narrowing[k] ? plainNarrow : plainFull).push_back(Micros(b, c));
      if (narrowing[k]) {
        std::int64_t startNs = 0, outNs = 0;
        NS_SS::CSuperSearchController::GetInstance()->GetSearchAction()->GetLastNarrowInstants(&startNs,
                                                                                               &outNs);
        const double callNs = std::chrono::duration<double, std::nano>(a.time_since_epoch()).count();
        const double gotNs =
            std::chrono::duration<double, std::nano>(waiter.receivedAt.time_since_epoch()).count();
        narrowPass.push_back(static_cast<double>(outNs - startNs) / 1000.0);
        toWorker.push_back((static_cast<double>(startNs) - callNs) / 1000.0);
        toReceiver.push_back((gotNs - static_cast<double>(outNs)) / 1000.0);
      }
    }
  }
  const Stats f = Summary(full), n = Summary(narrow), pf = Summary(plainFull), pn = Summary(plainNarrow),
              np = Summary(narrowPass), tw = Summary(toWorker), tr = Summary(toReceiver);
  std::printf("merged rows: %zu; plain-scan totals per key: %d %d %d %d %d\n", merged.size(), lastTotals[0],
              lastTotals[1], lastTotals[2], lastTotals[3], lastTotals[4]);
  auto verdict = [](bool met) { return met ? "meets" : "misses"; };
  std::printf(
      "full search (\"5\", \"555\" after \"5551\"): median %.1f us, p99 %.1f us (target < 16000 us) %s\n",
      f.median, f.p99, verdict(f.median < 16000));
  std::printf("   plain scan of the merged rows:    median %.1f us, p99 %.1f us, ratio %.2fx\n", pf.median,
              pf.p99, pf.median > 0 ? f.median / pf.median : 0.0);
  std::printf(
      "narrowing key (\"55\", \"555\", \"5551\"): median %.1f us, p99 %.1f us (target < 1000 us) %s\n",
      n.median, n.p99, verdict(n.median < 1000));
  std::printf(
      "   plain scan of the merged rows:    median %.1f us, p99 %.1f us, ratio %.2fx (target < 1x) %s\n",
      pn.median, pn.p99, pn.median > 0 ? n.median / pn.median : 0.0, verdict(n.median < pn.median));
  // The engine's own work for a narrowing key (its pass on the worker up to
  // the page handed over), without the two thread hand-overs of the line
  // above, beside the same plain scans.
  std::printf(
      "narrowing pass on the worker:          median %.1f us, p99 %.1f us | plain scan median %.1f us | "
      "ratio %.2fx (target < 1x) %s\n",
      np.median, np.p99, pn.median, pn.median > 0 ? np.median / pn.median : 0.0,
      verdict(np.median < pn.median));
  std::printf(
      "   narrowing key's hand-overs:       call -> worker median %.1f us, p99 %.1f us; "
      "page -> receiver median %.1f us, p99 %.1f us (%zu keys)\n",
      tw.median, tw.p99, tr.median, tr.p99, toWorker.size());
  NS_SS::CSuperSearchController::ReleaseInstance();
  Ldap_Final();
  NS_LDAP::SetLdapActionFactory(nullptr);
  server.Stop();
  return 0;
}
