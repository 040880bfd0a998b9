// Eliding a 1,000-character text to a width: CutOffText (bisection over the
// prefix length, then a short linear step) beside measuring every prefix and
// keeping the longest that leaves room for "...", with the same font in one
// run. Target: CutOffText at most a tenth of that time. A third line shows a
// scan that stops at the first prefix too wide: it measures less than the
// bisection when only a short prefix fits.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "Glavin/mystyle.h"

namespace {

QString LongText() {
  QString text;
  const QString words[] = {"Menu ", "item ", "with ", "a ", "rather ", "long ", "title ", "Einstellungen "};
  for (int i = 0; text.size() < 1000; ++i) text += words[i % 8];
  return text.left(1000);
}

QFontMetrics Metrics() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(18);
  return QFontMetrics(font);
}

// Measures every prefix; the longest one that leaves room for "...".
QString EveryPrefix(const QString& text, const QFontMetrics& fm, int maxWidth) {
  if (text.isEmpty() || fm.horizontalAdvance(text) <= maxWidth) return text;
  const int avail = maxWidth - fm.horizontalAdvance(QStringLiteral("..."));
  if (avail <= 0) return text;
  int best = 0;
  for (int n = 1; n < text.size(); ++n)
    if (fm.horizontalAdvance(text.left(n)) < avail) best = n;
  return text.left(best) + QStringLiteral("...");
}

// Measures prefixes from the start until one no longer leaves room.
QString ScanUntilTooWide(const QString& text, const QFontMetrics& fm, int maxWidth) {
  if (text.isEmpty() || fm.horizontalAdvance(text) <= maxWidth) return text;
  const int avail = maxWidth - fm.horizontalAdvance(QStringLiteral("..."));
  if (avail <= 0) return text;
  int n = 0;
  while (n < text.size() && fm.horizontalAdvance(text.left(n + 1)) < avail) ++n;
  return text.left(n) + QStringLiteral("...");
}

void BM_CutOffText(benchmark::State& state) {
  const QString text = LongText();
  const QFontMetrics fm = Metrics();
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CutOffText(text, fm, width));
}

void BM_EveryPrefix(benchmark::State& state) {
  const QString text = LongText();
  const QFontMetrics fm = Metrics();
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(EveryPrefix(text, fm, width));
}

void BM_ScanUntilTooWide(benchmark::State& state) {
  const QString text = LongText();
  const QFontMetrics fm = Metrics();
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ScanUntilTooWide(text, fm, width));
}

}  // namespace

// Widths: a list row, a wide row, and nearly the whole text.
BENCHMARK(BM_CutOffText)->Arg(300)->Arg(760)->Arg(8000);
BENCHMARK(BM_EveryPrefix)->Arg(300)->Arg(760)->Arg(8000);
BENCHMARK(BM_ScanUntilTooWide)->Arg(300)->Arg(760)->Arg(8000);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
