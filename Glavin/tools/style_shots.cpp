// Screenshot of the style's controls at the screen's 800 x 480:
//   glavin_style_shots <root folder> <output.png>
// Draws the theme images under the root (the image tool's set), installs
// the style with them and grabs a window holding a check box, a radio
// button, a combo box with its list open, scroll bars and a tab bar.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <cstdio>

#include "Glavin/guihelper.h"
#include "Glavin/myscrollbar.h"
#include "Glavin/mystyle.h"
#include "qyx/root.h"
#include "shot_page.h"
#include "theme_images_tool.h"
#include "zintor/zintor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <root folder> <output.png>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  qyx::SetRoot(argv[1]);
  if (!WriteThemeImages(argv[1])) return 1;
  const std::vector<std::string> paths = PxCachePaths();
  for (int i = 0; i < myPxCache::kKeyCount; ++i)
    myPxCache::m_fp[i] = paths[static_cast<std::size_t>(i)].c_str();
  QApplication::setStyle(new qMyStyle);

  QWidget window;
  MakeScreenPage(window);

  QTabBar tabs(&window);
  tabs.addTab("General");
  tabs.addTab("Network");
  tabs.addTab("Display");
  tabs.setGeometry(20, 10, 480, 36);

  QCheckBox check("Auto answer", &window);
  check.setGeometry(20, 70, 250, 40);
  check.setChecked(true);
  QCheckBox uncheck("Do not disturb", &window);
  uncheck.setGeometry(20, 115, 250, 40);
  QRadioButton radio("Hands-free", &window);
  radio.setGeometry(20, 170, 250, 40);
  radio.setChecked(true);
  QRadioButton radio2("Headset", &window);
  radio2.setGeometry(20, 215, 250, 40);

  QComboBox combo(&window);
  combo.setGeometry(300, 70, 300, 40);
  for (const char* t : {"English", "Deutsch", "Polski",
                        // Split so that the escape ends before the 'a'.
                        "Fran\xC3\xA7"  // NOLINT(bugprone-suspicious-missing-comma)
                        "ais",
                        "Italiano", "Espa\xC3\xB1ol"})
    combo.addItem(QString::fromUtf8(t));
  SetUpComboBox(&combo);

  CMyScrollBar pageBar(&window);
  pageBar.setGeometry(740, 10, 39, 300);
  pageBar.setRange(0, 1100);
  pageBar.setSingleStep(100);
  pageBar.setValue(200);

  QScrollBar styled(Qt::Vertical, &window);
  styled.setGeometry(680, 10, 39, 300);
  styled.setRange(0, 100);
  styled.setValue(30);
  QScrollBar horizontal(Qt::Horizontal, &window);
  horizontal.setGeometry(20, 420, 600, 39);
  horizontal.setRange(0, 100);
  horizontal.setValue(60);

  window.show();
  QTimer::singleShot(200, [&] { combo.showPopup(); });
  QTimer::singleShot(700, [&] {
    // The window and the open list, composed as the screen shows them.
    QImage shot = window.grab().toImage();
    if (QWidget* popup = combo.view()->window(); popup != &window && popup->isVisible()) {
      QPainter p(&shot);
      p.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    const bool ok = shot.save(QString::fromLocal8Bit(argv[2]), "PNG");
    app.exit(ok ? 0 : 1);
  });
  return app.exec();
}
