// The themed push button, grabbed offscreen under the application style.
#include "Glavin/uipushbutton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>

#include "Glavin/mystyle.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Paints the themed button offscreen and judges it by pixel colours. The images are solid, a white
// background and a red icon, so a painted pixel of another colour counts as text. The theme is
// loaded and the images are written before each test; the painting tests then put the image paths
// into the button's fields, grab it and look at the columns where a colour occurs. Signals,
// palette and window deactivation are checked without reading pixels.
const QColor kWhite(255, 255, 255);
const QColor kIcon(255, 0, 0);

// Makes the virtual DoAfterRelease hook observable by counting its calls.
class CountingButton : public qUIPushButton {
 public:
  explicit CountingButton(QWidget* parent) : qUIPushButton(parent) {}
  void DoAfterRelease() override { ++afterRelease; }
  int afterRelease = 0;
};

class PushButton : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new qMyStyle);
  }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    // Write returns the logical path, not the real one on disk, and that is the form the button's
    // image fields are given.
    background = QString::fromStdString(themeimages::Write("white.png", QSize(200, 40), kWhite));
    icon20 = QString::fromStdString(themeimages::Write("icon20.png", QSize(20, 20), kIcon));
    wide = QString::fromStdString(themeimages::Write("wide.png", QSize(260, 20), kIcon));
  }
  // Columns holding a pixel that matches.
  static std::vector<int> Columns(const QImage& image, const std::function<bool(const QColor&)>& match) {
    // Each matching column is entered once, from left to right, so front() and back() give the
    // horizontal extent.
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (match(image.pixelColor(x, y))) {
          xs.push_back(x);
          break;
        }
    return xs;
  }
  static bool IsIcon(const QColor& c) { return c == kIcon; }
  // Finding text by exclusion also catches the smoothed edges of the letters; the alpha test
  // leaves out pixels that nothing painted.
  static bool IsText(const QColor& c) { return c != kWhite && c != kIcon && c.alpha() > 0; }

  QString background, icon20, wide;
};

TEST_F(PushButton, ConstructionAndSignalsCarryTheAction) {
  QWidget parent;
  qUIPushButton* button = CreateUIPushButton(QRect(5, 6, 100, 40), "softkey1", &parent);
  EXPECT_EQ(button->parent(), &parent);
  EXPECT_EQ(button->geometry(), QRect(5, 6, 100, 40));
  EXPECT_EQ(button->objectName(), "softkey1");
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(button->m_iIconAlign, static_cast<int>(Qt::AlignCenter));
  EXPECT_EQ(button->m_iReserved, -1);
  // Declared after its parent, so it is destroyed first and takes itself off the parent's child
  // list before the parent deletes its children.
  qUIPushButton plain(&parent);
  EXPECT_EQ(plain.objectName(), "qUIPushButton");

  button->m_strBtnAction = "OK";
  // QAbstractButton has signals of the same names without a QString; the signature in SIGNAL picks
  // the ones that carry the action.
  QSignalSpy pressed(button, SIGNAL(pressed(QString)));
  QSignalSpy released(button, SIGNAL(released(QString)));
  QSignalSpy clicked(button, SIGNAL(clicked(QString)));
  parent.show();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
  ASSERT_EQ(pressed.count(), 1);
  ASSERT_EQ(released.count(), 1);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toString(), "OK");
  EXPECT_EQ(pressed.at(0).at(0).toString(), "OK");
}

TEST_F(PushButton, LeftIconAndTextRectangle) {
  qUIPushButton button(nullptr);
  button.resize(200, 40);
  button.m_strNormalImage = background;
  button.m_strIconImage = icon20;
  button.m_iIconAlign = Qt::AlignLeft;
  button.m_iIconMargin = 10;
  button.m_iTextAlign = Qt::AlignLeft | Qt::AlignVCenter;
  button.setText("Menu");
  const QImage image = button.grab().toImage();
  // A margin of 10 and a width of 20 put the icon on columns 10 to 29.
  const std::vector<int> icon = Columns(image, IsIcon);
  ASSERT_FALSE(icon.empty());
  EXPECT_EQ(icon.front(), 10);
  EXPECT_EQ(icon.back(), 29);
  const std::vector<int> text = Columns(image, IsText);
  ASSERT_FALSE(text.empty());
  // The text start is checked as a range because the font decides how much space precedes the
  // first letter.
  EXPECT_GE(text.front(), 31);
  EXPECT_LT(text.front(), 40);
}

TEST_F(PushButton, IconPlacementByAlignment) {
  struct Case {
    int align;
    QString* image;
    int firstColumn;  // -1: not drawn
  } cases[] = {
      {Qt::AlignHCenter, &icon20, 0},           // without AlignVCenter: x = 0
      {Qt::AlignCenter, &icon20, 90},           // (200 - 20) / 2
      {Qt::AlignRight, &icon20, 200 - 20 - 5},  // margin 5
      {Qt::AlignRight, &wide, -1},              // wider than the button: x < 0
      {Qt::AlignLeft, &wide, 5},
  };
  for (const Case& c : cases) {
    // A new button for each row keeps one row's settings out of the next.
    qUIPushButton button(nullptr);
    button.resize(200, 40);
    button.m_strNormalImage = background;
    button.m_strIconImage = *c.image;
    button.m_iIconAlign = c.align;
    button.m_iIconMargin = 5;
    const std::vector<int> icon = Columns(button.grab().toImage(), IsIcon);
    // Aligned right, the wide icon would start at 200 - 260 - 5 = -65 and is left out entirely;
    // aligned left it starts at 5 and is cut off at the button's edge.
    if (c.firstColumn < 0) {
      EXPECT_TRUE(icon.empty()) << c.align;
    } else {
      ASSERT_FALSE(icon.empty()) << c.align;
      EXPECT_EQ(icon.front(), c.firstColumn) << c.align;
    }
  }
}

TEST_F(PushButton, RightIconNarrowsTheTextFromTheRight) {
  qUIPushButton button(nullptr);
  button.resize(200, 40);
  button.m_strNormalImage = background;
  button.m_strIconImage = icon20;
  button.m_iIconAlign = Qt::AlignRight;
  button.m_iIconMargin = 10;
  button.m_iTextAlign = Qt::AlignRight | Qt::AlignVCenter;
  button.setText("Menu");
  const QImage image = button.grab().toImage();
  const std::vector<int> text = Columns(image, IsText);
  ASSERT_FALSE(text.empty());
  // The icon starts at column 200 - 10 - 20 = 170, and the text has to end at column 168 or
  // earlier.
  EXPECT_LE(text.back(), 200 - 10 - 20 - 1 - 1);
}

TEST_F(PushButton, BackgroundByStateAndNoImageDrawsNothing) {
  const QString pressed = QString::fromStdString(themeimages::Write("pressed.png", QSize(200, 40), Qt::blue));
  const QString disabled =
      QString::fromStdString(themeimages::Write("disabled.png", QSize(200, 40), Qt::gray));
  qUIPushButton button(nullptr);
  button.resize(200, 40);
  button.m_strNormalImage = background;
  button.m_strPressedImage = pressed;
  button.m_strDisabledImage = disabled;
  EXPECT_EQ(button.grab().toImage().pixelColor(100, 20), kWhite);
  // setDown changes the state without a mouse event, which is enough to select the pressed image.
  button.setDown(true);
  EXPECT_EQ(button.grab().toImage().pixelColor(100, 20), QColor(Qt::blue));
  // Brought up again first, so that the disabled state alone decides the next image.
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_EQ(button.grab().toImage().pixelColor(100, 20), QColor(Qt::gray));

  qUIPushButton bare(nullptr);
  bare.resize(200, 40);
  // No image is written at this path, so the button has no background to draw.
  bare.m_strNormalImage = "/phone/resource/theme/default/image/none.png";
  const QImage image = bare.grab().toImage();
  EXPECT_TRUE(Columns(image, [](const QColor& c) { return c == kWhite || c == QColor(Qt::blue); }).empty());
}

TEST_F(PushButton, PaletteSettersChangeOnlyOnAChange) {
  qUIPushButton button(nullptr);
  // Qt sets this attribute once a widget is given a palette of its own, so it shows whether a
  // setter has really applied one.
  EXPECT_FALSE(button.testAttribute(Qt::WA_SetPalette));
  button.setTextColor(Qt::black);
  button.setTransparent(false);
  EXPECT_FALSE(button.testAttribute(Qt::WA_SetPalette)) << "no palette for the current values";
  button.setTextColor(Qt::red);
  EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
  EXPECT_EQ(button.palette().color(QPalette::Inactive, QPalette::ButtonText), QColor(Qt::red));
  // The text colour goes to the active and inactive groups only; the disabled group keeps black.
  EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
  button.setTransparent(true);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(button.palette().color(g, QPalette::Window), QColor(0, 0, 0, 0));
  button.setTransparent(false);
  EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::Window), QColor(255, 255, 255, 255));
}

TEST_F(PushButton, HeldDownAtWindowDeactivationComesUpWithoutAClick) {
  QWidget window;
  window.resize(300, 100);
  CountingButton button(&window);
  button.setGeometry(10, 10, 100, 40);
  QSignalSpy released(&button, SIGNAL(released(QString)));
  QSignalSpy clicked(&button, SIGNAL(clicked(QString)));
  window.show();
  // Lets the window finish showing before the press, so that no pending window event falls between
  // the press and the check.
  testkit::ProcessPendingEvents();
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
  ASSERT_TRUE(button.isDown());

  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&button, &deactivate);
  EXPECT_FALSE(button.isDown());
  EXPECT_EQ(button.afterRelease, 1);
  // The real release arrives when the button is already up; it must neither emit a signal nor run
  // the hook a second time.
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
  EXPECT_EQ(released.count(), 0);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_EQ(button.afterRelease, 1);
}

}  // namespace
