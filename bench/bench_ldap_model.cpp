// LDAP model: 1,000 cached rows paged 10 at a time through Ldap_SearchAsync
// (each page answered from the cache, on the caller's thread), next to a
// plain copy of the same 10 rows out of a list of 1,000, in the same run.
//
//   ninja -C build bench_ldap_model && ./build/bench/bench_ldap_model
//
// Prints the median and the 99th percentile of each and their ratio.
// Target: a cached page under 100 us.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "kolbrin/kolbrin.h"
#include "latency_stats.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_model.h"
#include "ldap_test_support.h"
#include "qyx/root.h"
#include "testkit/bus.h"

namespace {

using bench_latency::Micros;
using bench_latency::Stats;
using bench_latency::Summary;

class Counter : public NS_TA::CTaskActionCallbackBase {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    rows += static_cast<NS_TA::CLdapAction*>(action)->GetDataList().size();
    ++calls;
  }
  size_t rows = 0;
  size_t calls = 0;
};

// The plain copy: the window's rows of the list, names filled in.
size_t PlainCopy(const std::list<NS_TA::LDAPITEMINFO>& rows, int from, int count,
                 std::list<NS_TA::LDAPITEMINFO>* out) {
  out->clear();
  int i = -1;
  for (const NS_TA::LDAPITEMINFO& r : rows) {
    if (r.name.empty() && r.number.empty()) continue;
    ++i;
    if (i >= from + count) break;
    if (i >= from) {
      out->push_back(r);
      if (out->back().name.empty()) out->back().name = "Name Unknown";
    }
  }
  return out->size();
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_ldap_model.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  kolbrin_SetConfigInt("LdapSwitch", 1);
  testkit::AdoptAppThread();

  ldap_test::Script script;
  script.SetRows(ldap_test::NumberedRows(1000));
  ldap_test::ScriptedFactory factory(&script);
  NS_LDAP::SetLdapActionFactory(&factory);
  Counter counter;
  if (!Ldap_SearchAsync("Name", 0, 10, &counter, nullptr) ||
      !testkit::PumpUntil([&] { return counter.calls == 1; }, 10000)) {
    std::printf("the first search did not come back\n");
    return 1;
  }

  std::vector<double> model, plain;
  size_t plainRows = 0;
  std::list<NS_TA::LDAPITEMINFO> out;
  for (int round = 0; round < 20; ++round) {
    for (int page = 0; page < 100; ++page) {
      auto a = std::chrono::steady_clock::now();
      Ldap_SearchAsync("Name", page * 10, 10, &counter, nullptr);
      auto b = std::chrono::steady_clock::now();
      plainRows += PlainCopy(script.rows, page * 10, 10, &out);
      auto c = std::chrono::steady_clock::now();
      model.push_back(Micros(a, b));
      plain.push_back(Micros(b, c));
    }
  }
  const Stats m = Summary(model);
  const Stats p = Summary(plain);
  std::printf("cached pages: %zu calls, %zu rows (plain copy %zu rows), LDAP searches: %d\n",
              counter.calls - 1, counter.rows - 10, plainRows, script.Searches());
  std::printf("cached page through Ldap_SearchAsync: median %.2f us, p99 %.2f us (target < 100 us)\n",
              m.median, m.p99);
  std::printf("plain copy of the same rows:          median %.2f us, p99 %.2f us\n", p.median, p.p99);
  std::printf("ratio (median): %.1fx\n", p.median > 0 ? m.median / p.median : 0.0);
  Ldap_Final();
  NS_LDAP::SetLdapActionFactory(nullptr);
  return 0;
}
