// Generates the theme images the application style, the scroll bars and the
// buttons name, as plain drawn PNG files under a root folder:
//   glavin_theme_images <root>
// The images are drawn here (flat colours, simple shapes); none is copied.
// PxCachePaths() gives the path of each style key, for a host that fills
// myPxCache::m_fp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <cstdlib>

#include "theme_images_tool.h"

namespace {

// Starts and ends with a slash, so a root, this folder and an image name join without further
// separators.
const QString kImageDir = QStringLiteral("/phone/resource/theme/default/image/");

enum class Shape {
  Box,
  Check,
  Ring,
  Dot,
  Up,
  Down,
  Left,
  Right,
  Groove,
  Handle,
  Tab,
  TabOn,
  Button,
  ButtonOn,
  Chosen
};

// The canvas starts transparent, so whatever the shape leaves uncovered lets the widget's
// background through. Sizes and corner points follow from the image size, with small fixed insets,
// so very small images would turn the shapes inside out.
QImage Draw(QSize size, Shape shape) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves room for the pen, which draws past the right and bottom of a rectangle. A 28 x 30 image
  // gives 25 x 27, starting at 1, 1.
  const QRect r = image.rect().adjusted(1, 1, -2, -2);
  const QColor frame(40, 60, 90);
  const QColor fill(230, 238, 247);
  const QColor mark(30, 110, 200);
  // Filled without an outline; the callers pass the three corners already inset from the edges.
  auto triangle = [&](QPoint a, QPoint b, QPoint c) {
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawPolygon(QPolygon({a, b, c}));
  };
  const int w = size.width();
  const int h = size.height();
  switch (shape) {
    case Shape::Box:
    case Shape::Check:
      p.setPen(QPen(frame, 2));
      p.setBrush(fill);
      // For the 28 x 30 check box images the uneven insets turn 25 x 27 into a square of 21 x 21.
      p.drawRoundedRect(r.adjusted(2, 3, -2, -3), 3, 3);
      if (shape == Shape::Check) {
        p.setPen(QPen(mark, 4, Qt::SolidLine, Qt::RoundCap));
        // Two strokes meeting at the low point; at 28 x 30 they run from 7, 15 to 12, 21 and on to
        // 21, 8. The round caps close the joint.
        p.drawLine(QPoint(7, h / 2), QPoint(12, h - 9));
        p.drawLine(QPoint(12, h - 9), QPoint(w - 7, 8));
      }
      break;
    case Shape::Ring:
    case Shape::Dot:
      p.setPen(QPen(frame, 2));
      p.setBrush(fill);
      p.drawEllipse(r.adjusted(2, 2, -2, -2));
      if (shape == Shape::Dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        // The last two arguments are radii, so at 28 x 28 the dot is 10 px across, around 14, 14.
        p.drawEllipse(QPoint(w / 2, h / 2), w / 5, h / 5);
      }
      break;
    case Shape::Up:
      // At 35 x 37 the corners are 17, 3 at the tip and 31, 33 and 3, 33 at the base. The other
      // directions use the same insets, turned.
      triangle(QPoint(w / 2, 3), QPoint(w - 4, h - 4), QPoint(3, h - 4));
      break;
    case Shape::Down:
      triangle(QPoint(3, 3), QPoint(w - 4, 3), QPoint(w / 2, h - 4));
      break;
    case Shape::Left:
      triangle(QPoint(3, h / 2), QPoint(w - 4, 3), QPoint(w - 4, h - 4));
      break;
    case Shape::Right:
      triangle(QPoint(3, 3), QPoint(w - 4, h / 2), QPoint(3, h - 4));
      break;
    case Shape::Groove:
      // Covers the image to its edges, with no outline or transparent border.
      image.fill(QColor(200, 210, 222));
      break;
    case Shape::Chosen:
      p.setPen(QPen(frame, 1));
      p.setBrush(QColor(50, 120, 90));
      p.drawRoundedRect(r, 6, 6);
      break;
    case Shape::Handle:
      p.setPen(QPen(frame, 1));
      p.setBrush(QColor(120, 150, 190));
      p.drawRoundedRect(r, 4, 4);
      break;
    case Shape::Tab:
    case Shape::TabOn:
      p.setPen(QPen(frame, 1));
      p.setBrush(shape == Shape::TabOn ? QColor(255, 255, 255) : QColor(170, 190, 215));
      // Drawn 6 px taller than the rest: on a 36 px high image it reaches down to 40, so the lower
      // outline falls outside and the tab is open at the bottom.
      p.drawRoundedRect(r.adjusted(0, 0, 0, 6), 6, 6);
      break;
    case Shape::Button:
    case Shape::ButtonOn:
      p.setPen(QPen(frame, 1));
      p.setBrush(shape == Shape::ButtonOn ? QColor(120, 150, 190) : QColor(200, 215, 235));
      p.drawRoundedRect(r, 6, 6);
      break;
  }
  return image;
}

// One image to draw. The name is relative to kImageDir and may contain folders, which Save
// creates.
struct Item {
  const char* name;
  QSize size;
  Shape shape;
};

// The style's keys 1 to 19, in key order.
const Item kStyleImages[] = {
    {"combobox/arrow.png", QSize(18, 38), Shape::Down},
    {"checkbox/on.png", QSize(28, 30), Shape::Check},
    {"checkbox/off.png", QSize(28, 30), Shape::Box},
    {"radio/on.png", QSize(28, 28), Shape::Dot},
    {"radio/off.png", QSize(28, 28), Shape::Ring},
    {"scrollbar/groove_v.png", QSize(39, 100), Shape::Groove},
    {"scrollbar/groove_h.png", QSize(100, 39), Shape::Groove},
    {"scrollbar/up_pressed.png", QSize(35, 37), Shape::Up},
    {"scrollbar/up.png", QSize(35, 37), Shape::Up},
    {"scrollbar/down_pressed.png", QSize(35, 37), Shape::Down},
    {"scrollbar/down.png", QSize(35, 37), Shape::Down},
    {"scrollbar/left_pressed.png", QSize(37, 35), Shape::Left},
    {"scrollbar/left.png", QSize(37, 35), Shape::Left},
    {"scrollbar/right_pressed.png", QSize(37, 35), Shape::Right},
    {"scrollbar/right.png", QSize(37, 35), Shape::Right},
    {"scrollbar/slider_v.png", QSize(35, 60), Shape::Handle},
    {"scrollbar/slider_h.png", QSize(60, 35), Shape::Handle},
    {"tab/selected.png", QSize(150, 36), Shape::TabOn},
    {"tab/normal.png", QSize(150, 36), Shape::Tab},
};

// Images the widgets name themselves.
const Item kWidgetImages[] = {
    {"arrows/arrows_up1.png", QSize(33, 33), Shape::Up},
    {"arrows/arrows_up2.png", QSize(33, 33), Shape::Up},
    {"arrows/arrows_down1.png", QSize(33, 33), Shape::Down},
    {"arrows/arrows_down2.png", QSize(33, 33), Shape::Down},
    {"button/btn_softkey.png", QSize(190, 50), Shape::Button},
    {"button/btn_softkey_press.png", QSize(190, 50), Shape::ButtonOn},
    {"menu/menu_cover.png", QSize(64, 64), Shape::Handle},
    {"icon/icon_menu.png", QSize(40, 40), Shape::Handle},
    {"msgbox/msgbox1.png", QSize(480, 150), Shape::Button},
    {"msgbox/msgbox4.png", QSize(480, 200), Shape::Button},
    {"button/btn_note.png", QSize(110, 40), Shape::ButtonOn},
    {"button/btn_note_press.png", QSize(110, 40), Shape::Button},
    {"general/gen_select_bg1.png", QSize(590, 58), Shape::ButtonOn},
    {"msgbox/msgbox2.png", QSize(480, 300), Shape::Button},
    {"msgbox/msgbox3.png", QSize(480, 250), Shape::Button},
    {"msgbox/msgbox_select_bg.png", QSize(480, 50), Shape::ButtonOn},
    {"widget/radiobox/radiobox_selected.png", QSize(32, 32), Shape::Dot},
    {"icon/icon_contact_normal.png", QSize(174, 67), Shape::ButtonOn},
    {"icon/icon_contact_pressed.png", QSize(174, 67), Shape::Button},
    {"icon/icon_contact_selected.png", QSize(174, 67), Shape::Chosen},
    {"icon/icon_contact_unselected.png", QSize(174, 67), Shape::Tab},
    {"button/btn_dial_plate.png", QSize(130, 69), Shape::ButtonOn},
    {"button/btn_dial_plate_press.png", QSize(130, 69), Shape::Button},
};

bool Save(const QString& root, const Item& item) {
  const QString path = root + kImageDir + QString::fromLatin1(item.name);
  // Makes the folder part of the path, with all missing parents; a folder that exists already is
  // fine. The result is not needed, as a missing folder makes the save below fail.
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  return Draw(item.size, item.shape).save(path, "PNG");
}

}  // namespace

// The position in the result is the key: entry 0 belongs to key 1 and entry 18 to key 19, so the
// rows of kStyleImages must keep their order. The paths come without the root folder. A host that
// stores c_str() pointers from them has to keep the vector alive as long as they are used.
std::vector<std::string> PxCachePaths() {
  std::vector<std::string> paths;
  for (const Item& item : kStyleImages)
    paths.push_back((kImageDir + QString::fromLatin1(item.name)).toStdString());
  return paths;
}

bool WriteThemeImages(const std::string& root) {
  const QString base = QString::fromStdString(root);
  bool ok = true;
  // Save stands before the && so that it runs even after a failure; the remaining images are still
  // written, and one failure is enough for a false result.
  for (const Item& item : kStyleImages) ok = Save(base, item) && ok;
  for (const Item& item : kWidgetImages) ok = Save(base, item) && ok;
  return ok;
}

#ifndef THEME_IMAGES_NO_MAIN
// Left out when THEME_IMAGES_NO_MAIN is defined, so that a tool with its own main can build these
// functions in. Exit code 2 means wrong arguments, 1 a failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <root folder>\n", argv[0]);
    return 2;
  }
  // Has to come before the application object, which picks its platform when built. The 0 keeps a
  // value already set by the caller; otherwise no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  if (!WriteThemeImages(argv[1])) {
    std::fprintf(stderr, "cannot write the theme images under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
#endif
