// The text-message store: a full store (200 messages, four groups of 50)
// loaded and a 50-row inbox page made over a 1,000-contact book (each row's
// sender looked up by number, its time text made), beside the baseline in
// the same run: a bare TinyXML parse of the same file plus 50 bare contact
// look-ups of the same numbers.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Directory/directory_api.h"
#include "Setting/textmessage.h"
#include "contact_data.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"

namespace {

// Times the loading of a text-message store and the making of one inbox page against the cost of
// the parse and the contact look-ups alone. Each benchmark first calls Prepare, which on its first
// call writes the contact and message files under a temporary root, loads the contact book and
// records the inbox senders. The store benchmark then goes through the message model, while the
// baselines read the same file and walk the recorded senders, together and separately.
constexpr int kContacts = 1000;
constexpr int kPage = 50;
std::vector<std::string> g_senders;  // the inbox senders, newest first

// Benchmarks can be filtered, so any of them may be the first to run and each calls this before
// its timed loop. The static flag makes later calls return at once, which also keeps g_senders at
// 50 entries.
void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  // A writable array, because mkdtemp replaces the X's in place.
  char tmpl[] = "/tmp/bench_text_messages.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  // Must come before the writes below, whose paths are resolved under this root.
  qyx::SetRoot(dir ? dir : "/tmp");
  const std::vector<bench_data::Contact> book = bench_data::MakeBook(kContacts, 0, 777u);
  const std::string contacts = bench_data::ContactFile(book);
  qyx::WriteFileAtomic("/config/data/contact_list.xml", contacts.data(), contacts.size());
  NS_DIRECTORY::CContactGeneralModel* model = NS_DIRECTORY::CContactGeneralModel::GetInstance();
  model->SetMaxContactCount(kContacts + 1);
  model->ReloadContactXml();
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_message>\n";
  const long now = 1700000000;
  for (int group = 1; group <= 4; ++group)
    for (int i = 0; i < 50; ++i) {
      // Half the senders are in the book, half are not.
      const std::string number =
          i % 2 == 0 ? book[(group * 50 + i) % kContacts].office : "55" + std::to_string(i);
      // Row i is i hours older than now, so pushing in loop order gives newest first.
      if (group == 1) g_senders.push_back(number);
      xml += "\t<item from_name=\"Sender " + std::to_string(i) + "\" from_user_name=\"" + number +
             "\" from_server=\"pbx.example\" to_name=\"Me\" to_user_name=\"1001\" to_server=\"pbx.example\" "
             "text=\"Message number " +
             std::to_string(i) +
             " with an ordinary length of text, about as long as a short note is.\" time=\"" +
             std::to_string(now - i * 3600L) + "\" group_type=\"" + std::to_string(group) +
             "\" status_type=\"" + (i % 3 == 0 ? "1" : "2") + "\"/>\n";
    }
  xml += "</root_message>\n";
  qyx::WriteFileAtomic(NS_SETTING::TextMessageFilePath(), xml.data(), xml.size());
  kolbrin_SetConfigInt("LocalTimeDateFormatType", 2);
  kolbrin_SetConfigInt("LocalTimeTimeFormatType", 1);
  drimmel_test::SetLocalTime(now);
}

void BM_StoreLoadAndInboxPage(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    // Built anew in each iteration, so no messages held by an earlier model object are reused and
    // the load stays inside the timing.
    NS_SETTING::CTextMessageModel model;
    NS_SETTING::TextMsgSimpListData page;
    page.m_nIndexFrom = 0;
    page.m_nCountToGet = kPage;
    benchmark::DoNotOptimize(model.GetMessageList(&page, NS_SETTING::kTextMsgInbox));
    benchmark::DoNotOptimize(page.m_listMessage.size());
  }
}

void BareParse() {
  TiXmlDocument doc;
  // TinyXML opens the file itself, so the logical path is first turned into the real one.
  benchmark::DoNotOptimize(doc.LoadFile(qyx::RealPath(NS_SETTING::TextMessageFilePath()).c_str()));
}

void BareLookups() {
  for (const std::string& number : g_senders) {
    std::string name = Directory_GetContactNameByNumber(number.c_str());
    benchmark::DoNotOptimize(name.data());
  }
}

void BM_BaselineParsePlusLookups(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    BareParse();
    BareLookups();
  }
}

// The two halves of the combined baseline are also timed alone, showing which one dominates.
void BM_BaselineBareParse(benchmark::State& state) {
  Prepare();
  for (auto _ : state) BareParse();
}

void BM_BaselineBareLookups(benchmark::State& state) {
  Prepare();
  for (auto _ : state) BareLookups();
}

}  // namespace

BENCHMARK(BM_StoreLoadAndInboxPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineParsePlusLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineBareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineBareLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
