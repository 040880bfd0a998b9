// Screenshot of the status bar and the soft-key bar at the screen's
// 800 x 480:
//   glavin_bar_shots <root folder> <output.png>
// Draws the theme images under the root, puts the status bar (menu button,
// clock on the device clock at 2026-12-15 21:07, account, five status icons
// of its own drawing) at the top and a soft-key bar of five records, turned
// to its second ("More") page, at the bottom.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "Glavin/mystyle.h"
#include "Glavin/softkeybar.h"
#include "Glavin/statusbar.h"
#include "drimmel/drimmel_test.h"
#include "qyx/root.h"
#include "shot_page.h"
#include "theme_images_tool.h"
#include "zintor/zintor.h"

namespace {

// A 30 x 30 status icon: a coloured disc with a letter.
QString WriteIcon(const QString& root, const char* name, const QColor& colour, const char* letter) {
  QString logical = QStringLiteral("/phone/resource/theme/default/image/icon/") + QString::fromLatin1(name);
  QDir().mkpath(root + QStringLiteral("/phone/resource/theme/default/image/icon"));
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(image.rect().adjusted(1, 1, -1, -1));
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(letter));
  p.end();
  image.save(root + logical, "PNG");
  return logical;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <root folder> <output.png>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  qyx::SetRoot(argv[1]);
  if (!WriteThemeImages(argv[1])) return 1;
  QApplication::setStyle(new qMyStyle);
  drimmel_test::SetLocalTime(
      static_cast<time_t>(QDateTime(QDate(2026, 12, 15), QTime(21, 7), Qt::LocalTime).toSecsSinceEpoch()));
  const QString root = QString::fromLocal8Bit(argv[1]);

  QWidget window;
  MakeScreenPage(window);

  QWidget top(&window);
  top.setGeometry(0, 0, 800, 50);
  top.setAutoFillBackground(true);
  QPalette topPal = top.palette();
  topPal.setColor(QPalette::Window, QColor(30, 40, 60));
  top.setPalette(topPal);
  frmStatusBar status(&top);
  status.move(0, 0);
  QPalette statusPal = status.palette();
  statusPal.setColor(QPalette::Window, QColor(30, 40, 60));
  status.setPalette(statusPal);
  status.SetAccountCaption(QStringLiteral("1001@pbx"));
  status.SetTimeFmt(0, 0);
  const struct {
    const char* file;
    QColor colour;
    const char* letter;
    bool fixed;
  } icons[] = {
      {"status_net.png", QColor(40, 160, 80), "N", true},
      {"status_dnd.png", QColor(200, 50, 50), "D", false},
      {"status_fwd.png", QColor(40, 110, 200), "F", false},
      {"status_vm.png", QColor(220, 150, 20), "V", false},
      {"status_mute.png", QColor(130, 80, 170), "M", false},
  };
  int id = 1;
  for (const auto& icon : icons)
    status.AddItem(id++, QString(), QString(), WriteIcon(root, icon.file, icon.colour, icon.letter),
                   QSize(30, 30), icon.fixed, -1);

  qSoftKeyBar bar(&window);
  bar.setGeometry(0, 430, 800, 50);
  for (const char* title : {"Line", "History", "Directory", "DND", "Menu"})
    bar.AddButton(new qSoftButton(QString::fromLatin1(title), nullptr, nullptr));
  window.show();
  // "More", as a touch would press it.
  bar.Item(3)->click();

  QTimer::singleShot(300, [&] {
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG");
    app.exit(ok ? 0 : 1);
  });
  return app.exec();
}
