// Hosted call log: documents of 5,000 and 20,000 entries from a loopback
// server. Request to the download notice (0x913), split into the download
// and the parse-plus-insert of the downloaded file, then 10-row pages of the
// loaded list; beside a bare TinyXML parse of the same bytes, in one run.
//
//   ninja -C build bench_bs_calllog && ./build/bench/bench_bs_calllog
//
// Targets: parse-plus-insert within 2x of the bare parse; linear (20,000
// entries at most 4.5x the 5,000-entry time).
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CallLog/bs_calllog.h"
#include "drimmel/drimmel_test.h"
#include "latency_stats.h"
#include "loopback_server.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"

using NS_CALLLOG::CBSCallLogModel;

namespace {

using bench_latency::Micros;

// Takes the samples by value, so sorting leaves the caller's vector in measurement order. With an
// even count it returns the upper of the two middle values: 10 samples give v[5]. An empty vector
// gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
// The index is truncated and then capped at the last element: 200 page samples give v[198], the
// second largest.
double P99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99))];
}

std::string Document(int n) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CallLogs xmlns=\"http://schema.broadsoft.com/xsi\">\n";
  char buf[512];
  for (int i = 0; i < n; ++i) {
    // All fields derive from i, so both runs see reproducible data. Days stop at 28 to stay valid
    // in every month; i = 13 gives 2012-02-14T13:13:31.
    std::snprintf(buf, sizeof buf,
                  "<callLogsEntry><countryCode>1</countryCode><phoneNumber>%07d</phoneNumber>"
                  "<name>Caller Name %d</name><time>2012-%02d-%02dT%02d:%02d:%02d.000+08:00</time>"
                  "<callLogId>%d</callLogId></callLogsEntry>\n",
                  1000000 + i, i, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, i);
    xml += buf;
  }
  return xml + "</CallLogs>\n";
}

// This is a running count, so callers compare it with a value read earlier.
size_t Notices() { return qyxmsghandler::NotificationCount(CALLLOG_MSG_BSCALLLOG_DOWNLOADED); }

struct Result {
  double request, parse, bare;
};

// The same text goes to the server and to a local file, so the full request, the separate parse
// and the bare parse all work on identical bytes.
Result Measure(directory_test::LoopbackServer& server, int n) {
  const std::string name = "log" + std::to_string(n) + ".xml";
  const std::string text = Document(n);
  server.Write(name, text);
  directory_test::WriteLogical("/tmp/bench_doc.xml", text);
  directory_test::WriteLogical(NS_CALLLOG::kBSCallLogConfigPath,
                               "<root_broadsoft_calllog><item name=\"B\" server=\"127.0.0.1/" + name +
                                   "\" port=\"" + std::to_string(server.Port()) +
                                   "\" user_name=\"u\" password=\"p\"/></root_broadsoft_calllog>");
  CBSCallLogModel model;
  const int reps = n > 10000 ? 5 : 10;
  std::vector<double> request, parse, bare, page;
  for (int r = 0; r < reps; ++r) {
    CallLogSimpleListData list;
    // Read before the request starts, so a notice that arrives quickly still counts as new.
    const size_t before = Notices();
    auto t0 = std::chrono::steady_clock::now();
    model.GetLogListByClickAction(&list, "OpenSubPage(broadsoft_calllog_1)", "", true);
    testkit::PumpUntil([&] { return Notices() > before; }, 30000);
    auto t1 = std::chrono::steady_clock::now();
    request.push_back(Micros(t0, t1));

    // A fresh list each round makes every insert start from empty; building and destroying it
    // stays outside the timed span.
    CBSCallLogModel::ListItemData data;
    auto p0 = std::chrono::steady_clock::now();
    CBSCallLogModel::MyLoadDataFromFile("/tmp/bench_doc.xml", &data);
    auto p1 = std::chrono::steady_clock::now();
    parse.push_back(Micros(p0, p1));

    auto b0 = std::chrono::steady_clock::now();
    // Construction is timed, but the tree is freed at the end of the round, after b1. This parse
    // reads from memory, while the one above also opens the file.
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    auto b1 = std::chrono::steady_clock::now();
    bare.push_back(Micros(b0, b1));
  }
  // Pages through the list loaded by the last request. The step is 25 for 5,000 entries and 100
  // for 20,000, so both sizes give 200 samples.
  for (int from = 0; from < n; from += std::max(10, n / 200)) {
    CallLogSimpleListData list;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = 10;
    auto t0 = std::chrono::steady_clock::now();
    model.GetLogListByClickAction(&list, "OpenSubPage(broadsoft_calllog_1)", "", false);
    auto t1 = std::chrono::steady_clock::now();
    page.push_back(Micros(t0, t1));
  }
  // The download time printed below is not measured: it is the request median minus the parse
  // median, so it also holds the cost of delivering the notice.
  const double req = Median(request), par = Median(parse), bar = Median(bare);
  std::printf(
      "%6d entries | request to notice %9.0f us (download %9.0f us + parse-and-insert %8.0f us)"
      " | bare TinyXML parse %8.0f us | parse/bare %4.2fx (target <= 2x) | 10-row page median %6.1f us p99 "
      "%6.1f us"
      " | rows %d\n",
      n, req, req - par, par, bar, par / bar, Median(page), P99(page),
      model.GetListSize(model.GetCurrentUrl()));
  return {req, par, bar};
}

}  // namespace

int main() {
  // Comes first because the server and Measure write their files after it.
  directory_test::BenchRoot root("bench_bs_calllog");
  drimmel_test::SetNetworkState(2);
  directory_test::LoopbackServer server;
  if (!server.Start(CALLLOG_LOOPBACK_DIR, "/srv/calllog", "/srv/calllog.log")) {
    std::printf("cannot start the loopback server\n");
    return 1;
  }
  // Four times the entries: linear work gives about 4x, inside the 4.5x target, while quadratic
  // work would give about 16x.
  const Result small = Measure(server, 5000);
  const Result large = Measure(server, 20000);
  std::printf(
      "growth 5,000 -> 20,000: parse-and-insert %4.2fx, request %4.2fx (target <= 4.5x); bare parse %4.2fx\n",
      large.parse / small.parse, large.request / small.request, large.bare / small.bare);
  server.Stop();
  return 0;
}
