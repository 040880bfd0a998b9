// The sliding switch: drag, tap, keys, the knob kept inside.
#include "Glavin/slideswitch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Fixture with a green "on" image, a grey "off" image and a knob 61 pixels wide, so the state can
// be read from one background pixel. Boxes live on the test's stack and are destroyed before their
// parent screen, which therefore does not free them again.
class Switch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    on = QString::fromStdString(themeimages::Write("on.png", QSize(118, 38), Qt::green));
    off = QString::fromStdString(themeimages::Write("off.png", QSize(118, 38), Qt::gray));
    knob = QString::fromStdString(themeimages::Write("knob.png", QSize(61, 40), Qt::white));
    screen.resize(400, 200);
  }
  // Drags the knob by dx from its centre, in steps, without releasing.
  static void Drag(qDragWidget* knob, int dx) {
    const QPoint start(30, 20);
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, start);
    // Taken once, before the knob moves. Mapping the start point again later would add the knob's
    // own movement to the pointer's.
    const QPoint global = knob->mapToGlobal(start);
    const int steps = dx < 0 ? -dx : dx;
    for (int step = 1; step <= steps; ++step) {
      const QPoint g = global + QPoint(dx < 0 ? -step : step, 0);
      // The local position is worked out anew at each step because the knob shifts under the
      // pointer. Moving one pixel at a time lets the test see the exact place where the value
      // changes.
      QMouseEvent move(QEvent::MouseMove, knob->mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(knob, &move);
    }
  }
  QWidget screen;
  QString on, off, knob;
};

TEST_F(Switch, DraggingFromOnTurnsItOffOnceAndSnaps) {
  qCheckBox box(QRect(10, 10, 5, 5), &screen, on, off, knob);
  // The position of the given rectangle is kept, but its 5x5 size gives way to 120x40.
  EXPECT_EQ(box.geometry(), QRect(10, 10, 120, 40));
  box.SetValue(1);
  screen.show();
  // The rightmost place is 120 - 61 = 59, so the knob's x runs from 0 to 59.
  ASSERT_EQ(box.DragBox()->pos(), QPoint(59, 0));
  QSignalSpy changes(&box, SIGNAL(ValueChange(int)));
  std::vector<int> leftAtChange;
  QObject::connect(&box, &qCheckBox::ValueChange, [&](int) { leftAtChange.push_back(box.DragBox()->x()); });
  Drag(box.DragBox(), -200);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 0);
  ASSERT_EQ(leftAtChange.size(), 1u);
  // The knob's centre is x + 30. At x 31 it is 61, still right of the middle; at x 30 it is 60 and
  // the value changes, before the release.
  EXPECT_EQ(leftAtChange[0], 30) << "as soon as the centre left the right half";
  EXPECT_EQ(box.DragBox()->x(), 0) << "kept inside";
  QTest::mouseRelease(box.DragBox(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  EXPECT_EQ(box.DragBox()->pos(), QPoint(0, 0));
  EXPECT_EQ(box.GetValue(), 0);
  // Beyond the right edge: the knob stays inside.
  Drag(box.DragBox(), 400);
  EXPECT_EQ(box.DragBox()->x(), 59);
  QTest::mouseRelease(box.DragBox(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  EXPECT_EQ(box.GetValue(), 1);
}

TEST_F(Switch, TapsKeysAndValues) {
  qCheckBox box(QRect(0, 0, 120, 40), &screen, on, off, knob);
  screen.show();
  QSignalSpy changes(&box, SIGNAL(ValueChange(int)));
  box.SetValue(0);
  EXPECT_EQ(changes.count(), 0);
  box.SetValue(2);
  // A value of 2 counts as on.
  EXPECT_EQ(box.DragBox()->x(), 59);
  EXPECT_EQ(box.Background()->palette().brush(QPalette::Window).texture().toImage().pixelColor(5, 5),
            QColor(Qt::green));
  // While on, the knob covers columns 59 to 119, so x 10 hits the box itself and toggles it. Once
  // off, the knob covers column 10.
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));  // beside the knob
  EXPECT_EQ(box.GetValue(), 0);
  // A tap on the knob itself only snaps it.
  QTest::mouseClick(box.DragBox(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  EXPECT_EQ(box.GetValue(), 0);
  box.setFocus();
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  // Up is consumed but changes nothing; Right turns the switch on and Left turns it off.
  EXPECT_TRUE(QApplication::sendEvent(&box, &up));
  EXPECT_EQ(box.GetValue(), 0);
  QTest::keyClick(&box, Qt::Key_Right);
  EXPECT_EQ(box.GetValue(), 1);
  QTest::keyClick(&box, Qt::Key_Left);
  EXPECT_EQ(box.GetValue(), 0);
  box.SetOnOffPic("", "");
  box.SetValue(1);
  EXPECT_EQ(box.Background()->palette().brush(QPalette::Window).texture().toImage().pixelColor(5, 5),
            QColor(Qt::green))
      << "empty paths keep the images";
}

}  // namespace
