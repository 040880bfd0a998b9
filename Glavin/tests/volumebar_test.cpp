// The volume bar: touch bands, painting from the two pictures, layout.
#include "Glavin/volumebar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "Glavin/uipushbutton.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// The two pictures differ only in colour, white for empty and blue for full, so one pixel tells
// which of them was painted there.
class Volume : public ::testing::Test {
 protected:
  // A QWidget cannot be built without an application object, so a missing one stops the suite
  // here.
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    themeimages::WriteAt("/phone/resource/theme/default/image/volume/volume_empty.png", QSize(290, 28),
                         Qt::white);
    themeimages::WriteAt("/phone/resource/theme/default/image/volume/volume_full.png", QSize(290, 28),
                         Qt::blue);
  }
};

TEST_F(Volume, TouchesSetTheValueInThirtyPixelBands) {
  // Declared before the frame, so the frame is destroyed first and detaches itself; the other
  // order would have the parent delete a stack object.
  QWidget screen;
  CVolumeBar frame(&screen);
  frame.resize(500, 60);
  screen.show();
  CVolProgressBar* bar = frame.GetProgressBar();
  EXPECT_EQ(bar->objectName(), "m_pVolProgressBar");
  EXPECT_EQ(bar->size(), QSize(290, 28));
  QSignalSpy actions(&frame, SIGNAL(mouseAction()));
  QSignalSpy values(&frame, SIGNAL(valueChanged(int)));
  struct Case {
    int x, value;
  };
  // Below 5 the value is 0; from there the cases fit x / 30 + 1, so 29 gives 1, 30 gives 2 and 289
  // gives 10. The last press returns to 0 for the checks that follow.
  for (const Case& c : {Case{4, 0}, Case{5, 1}, Case{29, 1}, Case{30, 2}, Case{289, 10}, Case{0, 0}}) {
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 10));
    EXPECT_EQ(frame.GetValue(), c.value) << "x " << c.x;
  }
  EXPECT_EQ(actions.count(), 6);
  // The values run 0, 1, 1, 2, 10, 0, which makes four changes after the first press.
  EXPECT_GE(values.count(), 4);
  // The setters return the value that held before the call, so 0 comes back here and 10 from
  // AddValue at the end of the range.
  EXPECT_EQ(frame.SetValue(10), 0);
  EXPECT_EQ(frame.AddValue(), 10);
  EXPECT_EQ(frame.GetValue(), 10) << "stops at the end";
  // A step of 0 is refused with -1 and the old step of 1 stays.
  EXPECT_EQ(frame.SetStep(0), -1);
  EXPECT_EQ(frame.GetStep(), 1);
  EXPECT_EQ(frame.SetStep(2), 1);
  EXPECT_EQ(frame.MinusValue(), 10);
  EXPECT_EQ(frame.GetValue(), 8);
  // Starting outside the range shows that both numbers are really written.
  int lo = -5, hi = -5;
  frame.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
}

TEST_F(Volume, HalfTheValueRevealsHalfTheFullPicture) {
  CVolProgressBar bar(nullptr, 1);
  bar.setFixedSize(290, 28);
  bar.setRange(0, 10);
  bar.setValue(5);
  const QImage image = bar.grab().toImage();
  // 290 * 5 / 10 = 145, so columns 0 to 144 are blue and 145 is the first white one.
  EXPECT_EQ(image.pixelColor(144, 14), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(145, 14), QColor(Qt::white));
  bar.setValue(0);
  EXPECT_EQ(bar.grab().toImage().pixelColor(0, 14), QColor(Qt::white));
}

TEST_F(Volume, LayoutByAlignmentAndMargins) {
  QWidget screen;
  CVolumeBar frame(&screen);
  frame.SetControlButtonVisible(true);
  frame.resize(500, 60);
  screen.show();
  // Centred: (500 - 290) / 2 = 105 and (60 - 28) / 2 = 16. The buttons stand 10 px from the bar,
  // so minus is at 105 - 10 - 32 = 63 and add at 105 + 290 + 10 = 405.
  EXPECT_EQ(frame.GetProgressBar()->pos(), QPoint(105, 16));
  EXPECT_EQ(frame.GetMinusButton()->pos(), QPoint(63, 14));
  EXPECT_EQ(frame.GetAddButton()->pos(), QPoint(405, 14));
  frame.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(frame.GetMinusButton()->x(), 10);
  // The row now runs from the left edge: 10 + 32 + 10 = 52, then 52 + 290 + 10 = 352.
  EXPECT_EQ(frame.GetProgressBar()->x(), 52);
  EXPECT_EQ(frame.GetAddButton()->x(), 352);
  frame.setAlignment(Qt::AlignRight);
  EXPECT_EQ(frame.GetAddButton()->x(), 448);
  // Counted back from the add button: 448 - 10 - 290 = 148, then 148 - 10 - 32 = 106.
  EXPECT_EQ(frame.GetProgressBar()->x(), 148);
  EXPECT_EQ(frame.GetMinusButton()->x(), 106);
  frame.SetVolumeBarMargin(-1, 20);
  EXPECT_EQ(frame.GetAddButton()->x(), 438);
  frame.SetControlButtonVisible(false);
  EXPECT_TRUE(frame.GetAddButton()->isHidden());
  EXPECT_EQ(frame.GetProgressBar()->x(), 170);
  frame.SetImage(CVolumeBar::VOLUMEBAR_MINUS, "/n.png", "/p.png", "/d.png");
  EXPECT_EQ(frame.GetMinusButton()->m_strPressedImage, "/p.png");
  EXPECT_EQ(frame.GetMinusButton(), frame.findChild<qUIPushButton*>("m_pBtnMinus"));
}

TEST_F(Volume, ButtonsStepTheValue) {
  QWidget screen;
  CVolumeBar frame(&screen);
  frame.SetControlButtonVisible(true);
  frame.resize(500, 60);
  screen.show();
  // With the default step of 1, one click up and two down give 5, 6, 5, 4.
  frame.SetValue(5);
  QTest::mouseClick(frame.GetAddButton(), Qt::LeftButton);
  EXPECT_EQ(frame.GetValue(), 6);
  QTest::mouseClick(frame.GetMinusButton(), Qt::LeftButton);
  QTest::mouseClick(frame.GetMinusButton(), Qt::LeftButton);
  EXPECT_EQ(frame.GetValue(), 4);
}

}  // namespace
