// Dial pad: keys, codes injected through the input-hook stand-in on touch
// and release, and the painted digit and letters (pixel probes).
#include "Glavin/numberpad.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "Glavin/guihelper.h"
#include "hespar/hespar_test.h"
#include "qyx/trace.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

using Keys = std::vector<hespar_test::KeyEvent>;

const QColor kPlate(20, 40, 80);
const QColor kPressed(200, 120, 20);

// The Qt application is created once for the suite because the pad member is a widget and is
// constructed before SetUp runs. SetUp then clears the recorded keys and the trace, so each test
// compares against its own events, and writes both plate images before the pad is shown.
class DialPad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    hespar_test::Reset();
    qyx::TraceClear();
    GetThemeManager()->LoadTheme("/");
    themeimages::WriteAt(NumberPad::kPlateImage, QSize(130, 69), kPlate);
    themeimages::WriteAt(NumberPad::kPlatePressImage, QSize(130, 69), kPressed);
    pad.setGeometry(0, 0, 390, 276);
    pad.show();
  }
  static QImage Shot(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Only DrawChildren is passed, so the widget's window background is left out and pixels the
    // key does not paint stay black from the fill.
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  // Bounding box of the text's ink (bright pixels) in a column range.
  static QRect Ink(const QImage& image, int fromX, int toX) {
    // The box starts null and stays null if no pixel passes, which callers test with isNull(). The
    // threshold of 160 lies above both plates: kPlate has a grey value of about 39 and kPressed
    // about 131, so only the text counts as ink.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = fromX; x <= toX && x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) > 160) box |= QRect(x, y, 1, 1);
    return box;
  }
  NumberPad pad{nullptr};
};

TEST_F(DialPad, KeysInFourRowsOfThreeWithTheirCodes) {
  // These are the ASCII codes of 1 to 9, then star, 0 and hash for the bottom row.
  const int codes[12] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x2A, 0x30, 0x23};
  for (int i = 0; i < 12; ++i) {
    CDialButton* key = pad.Key(i);
    ASSERT_NE(key, nullptr);
    // Index 5, for example, is column 2 of row 1, so its key starts at (260, 69).
    EXPECT_EQ(key->geometry(), QRect((i % 3) * 130, (i / 3) * 69, 130, 69)) << i;
    EXPECT_EQ(key->Key(), codes[i]) << i;
    EXPECT_EQ(key->DigitX(), 38) << i;
    EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(key->m_strDisabledImage, NumberPad::kPlateImage);
  }
  EXPECT_EQ(pad.Key(12), nullptr);
  EXPECT_EQ(pad.Key(9)->DigitFont().pointSize(), getFontSize(38)) << "the star's digit is larger";
  EXPECT_EQ(pad.Key(4)->DigitFont().pointSize(), getFontSize(30));
  EXPECT_EQ(pad.Key(4)->LettersFont().pointSize(), getFontSize(14));
}

TEST_F(DialPad, ATouchInjectsThePressAndLiftingTheRelease) {
  QTest::mousePress(pad.Key(4), Qt::LeftButton);
  EXPECT_EQ(hespar_test::SentKeys(), (Keys{{0x35, true}}));
  QTest::mouseRelease(pad.Key(4), Qt::LeftButton);
  EXPECT_EQ(hespar_test::SentKeys(), (Keys{{0x35, true}, {0x35, false}}));
  // The trace prints the code in decimal: 0x35 is 53.
  EXPECT_TRUE(qyx::TraceContains("NumberPad::OnPressedKey [53]"));
  EXPECT_TRUE(qyx::TraceContains("NumberPad::OnReleasedkey [53]"));
  // Without this reset the next comparison would still hold the two events of key 4.
  hespar_test::Reset();
  QTest::mouseClick(pad.Key(11), Qt::LeftButton);
  QTest::mouseClick(pad.Key(9), Qt::LeftButton);
  EXPECT_EQ(hespar_test::SentKeys(), (Keys{{0x23, true}, {0x23, false}, {0x2A, true}, {0x2A, false}}));
}

TEST_F(DialPad, DigitAtThirtyEightAndLettersOnItsBaseline) {
  for (int i : {1, 2, 7}) {  // "2" ABC, "3" DEF, "8" TUV (letters without descenders)
    CDialButton* key = pad.Key(i);
    const QImage image = Shot(key);
    // The two column ranges meet without overlapping. With LettersX() at 70, the digit is sought
    // in columns 0 to 68 and the letters from 69 on.
    const QRect digit = Ink(image, 0, key->LettersX() - 2);
    const QRect letters = Ink(image, key->LettersX() - 1, image.width() - 1);
    ASSERT_FALSE(digit.isNull()) << i;
    ASSERT_FALSE(letters.isNull()) << i;
    // The tight rectangle is relative to the text origin, so its left edge is the glyph's own side
    // bearing and the ink begins at 38 plus that bearing.
    const QRect tight = QFontMetrics(key->DigitFont()).tightBoundingRect(QString::number(i + 1));
    EXPECT_LE(std::abs(digit.left() - (38 + tight.left())), 1) << "digit " << i + 1 << " starts at 38";
    EXPECT_LE(std::abs(digit.bottom() - letters.bottom()), 1) << "one baseline, key " << i;
    EXPECT_LE(std::abs((digit.top() + digit.bottom()) / 2 - 69 / 2), 2) << "the digit's ink centred";
    EXPECT_GE(letters.left(), digit.right() + 8) << "letters after the digit's ink";
  }
}

TEST_F(DialPad, PressedAndDisabledPlates) {
  CDialButton* key = pad.Key(0);
  EXPECT_EQ(Shot(key).pixelColor(2, 2), kPlate);
  // setDown() changes the look without a mouse event and without emitting pressed().
  key->setDown(true);
  EXPECT_EQ(Shot(key).pixelColor(2, 2), kPressed);
  key->setDown(false);
  key->setEnabled(false);
  const QImage disabled = Shot(key);
  EXPECT_EQ(disabled.pixelColor(2, 2), kPlate);
  int text = 0;  // in the disabled text colour (black)
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 0; x < disabled.width(); ++x)
      if (qGray(disabled.pixel(x, y)) < 10) ++text;
  EXPECT_GT(text, 20) << "its digit is still drawn";
}

TEST_F(DialPad, InitUsesTheSizeAtThatMoment) {
  CDialButton key(nullptr);
  key.SetText("7", "PQRS");
  key.SetMargin(5, 20);
  // Only the first margin is automatic: the digit is centred and the 5 is ignored, while the 20
  // stays in force as TextY().
  key.EnableAutoMargin(true, false);
  key.resize(100, 60);
  key.Init();
  const QRect tight = QFontMetrics(key.DigitFont()).tightBoundingRect("7");
  // right() is inclusive, hence the 1. If the digit were 20 wide, it would start at (100 - 20) / 2
  // = 40 and the letters at 40 + 20 + 10 = 70.
  const int tw = tight.right() - tight.left() + 1;
  EXPECT_EQ(key.DigitX(), (100 - tw) / 2);
  EXPECT_EQ(key.TextY(), 20);
  EXPECT_EQ(key.LettersX(), (100 - tw) / 2 + tw + 10);
}

}  // namespace
