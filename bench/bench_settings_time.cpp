// The settings' date and time work: loading a 100-zone AutoDST.xml and
// making 100 call-log row texts, each beside its baseline in the same run:
// a bare base-library parse of the same file, and 100 x (the two format-key
// reads through the configuration store + localtime_r + strftime).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Setting/datetime.h"
#include "Setting/setting_api.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/xmlfile.h"

namespace {

constexpr int kRows = 100;

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/bench_settings_time.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSTData>\n";
  for (int i = 0; i < 100; ++i)
    xml += "  <DST szTime=\"+" + std::to_string(i % 24) + "\" szZone=\"Zone number " + std::to_string(i) +
           "\" iType=\"" + std::to_string(i % 2) +
           "\" szStart=\"3/5/7/2\" szEnd=\"10/5/7/3\" szOffset=\"60\"/>\n";
  xml += "</DSTData>\n";
  qyx::WriteFileAtomic("/config/data/AutoDST.xml", xml.data(), xml.size());
  kolbrin_SetConfigInt("LocalTimeDateFormatType", 2);
  kolbrin_SetConfigInt("LocalTimeTimeFormatType", 1);
  drimmel_test::SetLocalTime(1362495600);  // Tue 5 March 2013, 15:00 UTC
}

void BM_ZoneFileLoad(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    NS_SETTING::CDateAndTimeModel model;
    benchmark::DoNotOptimize(model.Zones().size());
  }
}

void BM_ZoneFileBareParse(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    QYX_FileHelper::xmlFile file;
    benchmark::DoNotOptimize(file.LoadFromFile("/config/data/AutoDST.xml"));
  }
}

// Rows spread over the last ten days, so every form is made.
void BM_CallLogRows(benchmark::State& state) {
  Prepare();
  Setting_CallLogTime2String(0, " ");  // the controller made outside the timing
  const long now = 1362495600;
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      std::string text = Setting_CallLogTime2String(now - i * 8640L, " ");
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CallLogRowsBaseline(benchmark::State& state) {
  Prepare();
  const long now = 1362495600;
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      int dateType = kolbrin_GetConfigInt("LocalTimeDateFormatType");
      int timeType = kolbrin_GetConfigInt("LocalTimeTimeFormatType");
      benchmark::DoNotOptimize(dateType);
      benchmark::DoNotOptimize(timeType);
      const time_t t = static_cast<time_t>(now - i * 8640L);
      tm local{};
      localtime_r(&t, &local);
      char buffer[64];
      strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
      std::string text = buffer;
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_ZoneFileLoad);
BENCHMARK(BM_ZoneFileBareParse);
BENCHMARK(BM_CallLogRows);
BENCHMARK(BM_CallLogRowsBaseline);
BENCHMARK_MAIN();
