// XML browser: a 1 MiB TextMenu document (30 menu items among 1 MiB of other
// elements) from its file to a loaded element through the browser's parse
// action (run on this thread), next to a bare parse of the same file by
// TinyXML and by RapidXml (the file read into a buffer, parsed in place).
//
// After the Google Benchmark rows, one line of medians over interleaved
// rounds: parse action | bare TinyXML | ratio, target <= 2.00, meets or
// misses.
//
//   ninja -C build bench_xmlbrowser_textmenu && ./build/bench/bench_xmlbrowser_textmenu
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "XmlBrowser/element_textmenu.h"
#include "XmlBrowser/xmlbrowser_pipeline.h"
#include "qyx/root.h"

namespace {

const std::size_t kDocumentBytes = 1048576;

std::string MenuDocument() {
  std::string xml = "<BenchTextMenu Beep=\"no\" defaultIndex=\"3\"><Title>Bench</Title>\n";
  std::string filler;
  for (int i = 0; i < 40; ++i)
    filler += "<Filler id=\"" + std::to_string(i) + "\" kind=\"padding\">some text of the page</Filler>\n";
  // 30 items spread over the filler, the filler first and last.
  const std::size_t room = kDocumentBytes - 2000;
  std::size_t item = 0;
  while (xml.size() < room) {
    xml += filler;
    if (item < 30 && xml.size() > (item + 1) * (room / 32)) {
      xml += "<MenuItem><Prompt>Item " + std::to_string(item) + "</Prompt><URI>http://127.0.0.1/i" +
             std::to_string(item) + "</URI><Dial>" + std::to_string(100 + item) + "</Dial></MenuItem>\n";
      ++item;
    }
  }
  for (; item < 30; ++item)
    xml += "<MenuItem><Prompt>Item " + std::to_string(item) + "</Prompt></MenuItem>\n";
  const std::string tail = "</BenchTextMenu>\n";
  if (xml.size() + tail.size() < kDocumentBytes)
    xml += "<!--" + std::string(kDocumentBytes - xml.size() - tail.size() - 7, 'x') + "-->";
  return xml + tail;
}

struct Env {
  std::string root;
  std::string logical = "/tmp/bench-menu.xml";
  std::string real;
  std::string bytes;
  Env() {
    char tmpl[] = "/tmp/bench-xmlbrowser-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    root = tmpl;
    qyx::SetRoot(root);
    std::filesystem::create_directories(root + "/tmp");
    real = qyx::RealPath(logical);
    bytes = MenuDocument();
    Write();
  }
  ~Env() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write() const { std::ofstream(real, std::ios::binary | std::ios::trunc) << bytes; }
};

Env& TheEnv() {
  static Env env;
  return env;
}

// One document through the parse action; false when the element is not a
// menu of 30 items. The action removes its file, so it is written first.
bool ParseAction() {
  Env& env = TheEnv();
  env.Write();
  auto* action = new CXmlBrowserParserAction(env.logical.c_str());
  action->AddRef();
  const bool parsed = action->Exec();
  const auto* menu = dynamic_cast<const CElementTextMenu*>(action->GetElement());
  const bool ok = parsed && menu != nullptr && menu->GetItems().size() == 30;
  action->Release();
  return ok;
}

bool BareTinyXml() {
  TiXmlDocument doc;
  return doc.LoadFile(TheEnv().real.c_str()) && doc.RootElement() != nullptr;
}

bool BareRapidXml() {
  std::ifstream in(TheEnv().real, std::ios::binary);
  std::vector<char> buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  buffer.push_back('\0');
  rapidxml::xml_document<> doc;
  doc.parse<0>(buffer.data());
  return doc.first_node() != nullptr;
}

// The write of the file the action removes is timed on every side alike.
void BM_ParseActionTextMenu1MiB(benchmark::State& state) {
  for (auto _ : state)
    if (!ParseAction()) state.SkipWithError("the menu was not made");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TheEnv().bytes.size());
}
BENCHMARK(BM_ParseActionTextMenu1MiB)->Unit(benchmark::kMillisecond);

void BM_BareTinyXml1MiB(benchmark::State& state) {
  for (auto _ : state) {
    TheEnv().Write();
    if (!BareTinyXml()) state.SkipWithError("not parsed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TheEnv().bytes.size());
}
BENCHMARK(BM_BareTinyXml1MiB)->Unit(benchmark::kMillisecond);

void BM_BareRapidXml1MiB(benchmark::State& state) {
  for (auto _ : state) {
    TheEnv().Write();
    if (!BareRapidXml()) state.SkipWithError("not parsed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TheEnv().bytes.size());
}
BENCHMARK(BM_BareRapidXml1MiB)->Unit(benchmark::kMillisecond);

template <typename F>
double Millis(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::vector<double> action, tiny, rapid;
  for (int round = 0; round < 21; ++round) {
    action.push_back(Millis([] { ParseAction(); }));
    tiny.push_back(Millis([] {
      TheEnv().Write();
      BareTinyXml();
    }));
    rapid.push_back(Millis([] {
      TheEnv().Write();
      BareRapidXml();
    }));
  }
  const double ratio = Median(action) / Median(tiny);
  std::printf(
      "TextMenu 1 MiB: parse action %.2f ms | bare TinyXML %.2f ms | bare RapidXml %.2f ms | "
      "ratio %.2f, target <= 2.00, %s\n",
      Median(action), Median(tiny), Median(rapid), ratio, ratio <= 2.0 ? "meets" : "misses");
  benchmark::Shutdown();
  return 0;
}
