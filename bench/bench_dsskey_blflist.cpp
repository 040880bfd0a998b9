// Programmable keys: a presence list of 100 resources (a full list with a
// dialog document per resource) from the SIP stack's message 0xA0024 (body in
// a spool file, lParam 2 so the file stays) to the filled BLF-list keys, with
// the summary-file write timed apart; the parse and fill alone; and, in the
// same run, the baseline: a bare TinyXML parse of the same 101 documents.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_blflist.h"
#include "DssKey/dsskey_manager.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "testkit/bus.h"

namespace {

constexpr int kResources = 100;
constexpr char kSpoolFile[] = "/tmp/blflist_bench";

const char* const kStates[] = {"confirmed", "early", "terminated", "idle"};

std::string ListDocument() {
  std::string d = "<?xml version=\"1.0\"?><list uri=\"sip:list@pbx.test\" fullState=\"true\">";
  for (int i = 0; i < kResources; ++i) {
    const std::string user = std::to_string(2000 + i);
    d.append("<resource uri=\"sip:").append(user).append("@pbx.test\"><name>User ");
    d.append(user).append("</name></resource>");
  }
  return d + "</list>";
}

std::string DialogDocument(int i) {
  const std::string user = std::to_string(2000 + i);
  return "<?xml version=\"1.0\"?><dialog-info entity=\"sip:" + user + "@pbx.test\"><dialog><state>" +
         kStates[i % 4] + "</state><local><identity>sip:" + user +
         "@pbx.test</identity><identity>sip:" + user + "@pbx.test;ext=" + std::to_string(i) +
         "</identity></local></dialog></dialog-info>";
}

std::vector<std::string> Documents() {
  std::vector<std::string> docs{ListDocument()};
  for (int i = 0; i < kResources; ++i) docs.push_back(DialogDocument(i));
  return docs;
}

std::string Body() {
  const std::vector<std::string> docs = Documents();
  std::string b = "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n" + docs[0] + "\r\n";
  for (std::size_t i = 1; i < docs.size(); ++i)
    b += "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n" + docs[i] + "\r\n";
  return b + "--b--\r\n";
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/bench_blflist.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  testkit::AdoptAppThread();
  kolbrin_TestReset();
  for (const auto& kv : {std::make_pair("AccountEnable", "1"), std::make_pair("AccountUserName", "u0"),
                         std::make_pair("AccountSIPServerHost", "pbx.test")}) {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName(kv.first, 0), kv.second);
  }
  CAccountManager::GetInstance().LoadAllLineAccount();
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  std::string mem = "<dsskey>";
  for (int i = 0; i < 18; ++i) mem += "<item type=\"39\"><itemdata line=\"0\"/></item>";
  mem += "</dsskey>";
  const std::string line = "<dsskey></dsskey>";
  qyx::WriteFileAtomic(kDssKeyMemKeyFile, mem.data(), mem.size());
  qyx::WriteFileAtomic(kDssKeyLineKeyFile, line.data(), line.size());
  const std::string body = Body();
  qyx::WriteFileAtomic(kSpoolFile, body.data(), body.size());
  dsskey_Init();
  testkit::Pump();
}

bool LastKeyFilled() {
  const CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(17);
  const auto* list = dynamic_cast<const CDssKeyBLFList*>(key);
  return list != nullptr && list->GetValue() == std::to_string(2000 + 17);
}

// 0xA0024 to filled keys: the file read and parsed on a general worker, the
// keys filled and the summary written on this thread.
void BM_BlfList100FromMessage(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    const int before = GetDsskeyManagerInstance()->BlfListResultCount();
    QYX_MsgQueueHelper::msgObject msg(0xA0024, 0, 2, static_cast<int>(sizeof kSpoolFile), kSpoolFile);
    dsskey_ProcessSIPMSG(msg);
    if (!testkit::PumpUntil([&] { return GetDsskeyManagerInstance()->BlfListResultCount() == before + 1; })) {
      state.SkipWithError("no result");
      break;
    }
  }
  if (!LastKeyFilled()) state.SkipWithError("keys not filled");
}

// The summary-file write of the memory bank alone (part of the above).
void BM_BlfList100SummaryWrite(benchmark::State& state) {
  Prepare();
  for (auto _ : state) GetDsskeyManagerInstance()->WriteBlfListValuesToTmp(1, 0);
}

// Parse and fill on this thread, no file, no worker, no summary.
void BM_BlfList100ParseAndFill(benchmark::State& state) {
  Prepare();
  const std::string body = Body();
  for (auto _ : state) {
    CBLFListParse parser;
    if (parser.Parse(body.c_str())) GetDsskeyManagerInstance()->UpDateBlfListRemoteStatus(0, &parser);
    benchmark::DoNotOptimize(parser.Count());
  }
  if (!LastKeyFilled()) state.SkipWithError("keys not filled");
}

// Baseline: TinyXML parses of the same 101 documents, nothing else.
void BM_BlfList100BareTinyXml(benchmark::State& state) {
  const std::vector<std::string> docs = Documents();
  for (auto _ : state) {
    for (const std::string& d : docs) {
      TiXmlDocument doc;
      doc.Parse(d.c_str());
      benchmark::DoNotOptimize(doc.RootElement());
    }
  }
}

BENCHMARK(BM_BlfList100BareTinyXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlfList100ParseAndFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlfList100FromMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlfList100SummaryWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
