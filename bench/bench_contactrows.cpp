// Offscreen repaint of a screen of 12 contact rows (4 x 3, call-log layout:
// a 30 x 30 photo through the image manager, name and time, themed
// backgrounds) beside the same screen of 12 plain labels holding the same
// texts, in one run. Target: under 16 ms per screen. BENCH_CONTACTROWS_SHOT=
// <file.png> saves a picture of the screen of rows that is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <string>

#include "Glavin/contactitem.h"
#include "Glavin/mystyle.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "zintor/zintor.h"

namespace {

constexpr int kRows = 12;

// The logical path is resolved under the root given to qyx::SetRoot, so the root must be set
// first. The folder is created here because QImage::save does not create missing directories.
void WriteImage(const std::string& logical, QSize size, const QColor& colour) {
  const std::string real = qyx::RealPath(logical);
  QDir().mkpath(QString::fromStdString(real.substr(0, real.rfind('/'))));
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QPainter p(&image);
  p.setPen(Qt::white);
  p.drawEllipse(image.rect().adjusted(4, 4, -4, -4));
  // Painting ends before the save, so the file gets the finished ellipse and no painter is still
  // active on the image.
  p.end();
  image.save(QString::fromStdString(real), "PNG");
}

std::string Photo(int i) { return "/data/contacts/photo/" + std::to_string(i) + ".png"; }
// Four columns 195 apart and rows 90 apart: i = 5 gives (205, 130), and the last, i = 11, gives
// (595, 220), so a 179 x 72 label there still fits in 800 x 480.
QPoint Place(int i) { return QPoint(10 + (i % 4) * 195, 40 + (i / 4) * 90); }
QString Name(int i) { return QStringLiteral("Contact number %1").arg(i); }
// The minutes are padded to two digits: i = 1 gives "12-11 10:04". They stay below 60 up to i =
// 14.
QString Time(int i) { return QStringLiteral("12-%1 10:%2").arg(10 + i).arg(i * 4, 2, 10, QLatin1Char('0')); }

std::unique_ptr<QWidget> RowScreen() {
  auto screen = std::make_unique<QWidget>();
  screen->resize(800, 480);
  for (int i = 0; i < kRows; ++i) {
    // The screen is the parent and deletes its rows, so the raw pointer needs no delete.
    auto* row = new CContactItem(screen.get());
    row->InitData();
    row->move(Place(i));
    row->SetIndex(i);
    row->SetContactName(Name(i));
    row->SetPhoneNumber(QStringLiteral("1000%1").arg(i));
    row->SetContactPhoto(QString::fromStdString(Photo(i)));
    row->SetInfoType(INFO_LABEL_PHOTO_TIME);
    row->GetInfoLabel()->SetShowTime(Time(i));
  }
  screen->show();
  // Handles the events queued by show() here, so that they do not fall into the first timed
  // repaint.
  QCoreApplication::processEvents();
  return screen;
}

std::unique_ptr<QWidget> LabelScreen() {
  auto screen = std::make_unique<QWidget>();
  screen->resize(800, 480);
  for (int i = 0; i < kRows; ++i) {
    auto* label = new QLabel(Name(i) + QLatin1Char('\n') + Time(i), screen.get());
    label->setGeometry(QRect(Place(i), QSize(179, 72)));
  }
  screen->show();
  QCoreApplication::processEvents();
  return screen;
}

// The screen is built once, outside the timed loop, so an iteration covers only the render into a
// pixmap of the same size.
void Repaint(benchmark::State& state, std::unique_ptr<QWidget> (*make)()) {
  auto screen = make();
  QPixmap target(800, 480);
  for (auto _ : state) {
    screen->render(&target);
    benchmark::DoNotOptimize(target.cacheKey());
  }
}

void BM_Repaint_ContactRows(benchmark::State& s) { Repaint(s, RowScreen); }
void BM_Repaint_PlainLabels(benchmark::State& s) { Repaint(s, LabelScreen); }

}  // namespace

BENCHMARK(BM_Repaint_ContactRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_PlainLabels)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when QApplication is constructed, so it must be set before that.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char dir[] = "/tmp/bench_contactrows_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  qyx::SetRoot(dir);
  QApplication app(argc, argv);
  QApplication::setStyle(new qMyStyle);
  GetThemeManager()->LoadTheme("/phone/resource/theme/default/image/");
  // Images are written before any RowScreen() call, since the rows refer to them by path.
  WriteImage(CContactItem::kNormalBackground, QSize(174, 67), QColor(60, 90, 140));
  WriteImage(CContactItem::kPressedBackground, QSize(174, 67), QColor(90, 140, 200));
  // Photos larger than they are drawn, so each paint scales them.
  for (int i = 0; i < kRows; ++i) WriteImage(Photo(i), QSize(96, 96), QColor::fromHsv(i * 30, 160, 220));
  if (const char* shot = getenv("BENCH_CONTACTROWS_SHOT")) {
    auto screen = RowScreen();
    QPixmap target(800, 480);
    // A new QPixmap has undefined content, so it is filled before the render.
    target.fill(Qt::darkBlue);
    screen->render(&target);
    target.save(QString::fromLocal8Bit(shot));
  }
  // QApplication has already taken its own options out of argc and argv; the benchmark library
  // parses what is left.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
