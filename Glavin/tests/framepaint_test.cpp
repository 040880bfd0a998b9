// Frame painter (pixel probes), animation label on the image manager, line.
#include "Glavin/framepaint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <string>
#include <vector>

#include "qyx/file.h"
#include "qyx/root.h"
#include "testkit/qt_app.h"
#include "zintor/zintor.h"

namespace {

// Pure colours that differ from the white background, so a pixel can be compared for equality.
const QColor kFirst(255, 0, 0);
const QColor kSecond(0, 0, 255);

class Drawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  // Rows of column x holding the colour.
  static std::vector<int> Rows(const QImage& image, int x, const QColor& colour) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) == colour) rows.push_back(y);
    return rows;
  }
  // Rendered over white and without flags, so Qt isn't asked to draw the window background and
  // untouched pixels stay white. The image is larger than the ruled areas, which lets lines that
  // run too far show up.
  static QImage Paint(qFramePaint& frame) {
    frame.resize(120, 120);
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
  }
};

// Lines start at the top edge and repeat while they lie above the bottom edge at y 100. Interval
// 30 gives 0, 30, 60 and 90; interval 50 stops at 50, because 100 is the edge itself. The second
// colour lies one row lower, the width of the first pen.
TEST_F(Drawing, RuledAreasDrawEveryIntervalInsideTheArea) {
  struct Case {
    int interval;
    std::vector<int> first, second;
  };
  for (const Case& c :
       {Case{30, {0, 30, 60, 90}, {1, 31, 61, 91}}, Case{100, {0}, {1}}, Case{50, {0, 50}, {1, 51}}}) {
    qFramePaint frame(nullptr);
    frame.setAutoFillBackground(false);
    frame.SetFirstLinePen(QPen(QBrush(kFirst), 1));
    frame.SetSecondLinePen(QPen(QBrush(kSecond), 1));
    frame.AddDrawRect(QRect(QPoint(0, 0), QPoint(99, 100)), c.interval);
    const QImage image = Paint(frame);
    EXPECT_EQ(Rows(image, 50, kFirst), c.first) << c.interval;
    EXPECT_EQ(Rows(image, 50, kSecond), c.second) << c.interval;
    EXPECT_EQ(image.pixelColor(105, 0), QColor(Qt::white)) << "the line ends at x 99";
  }
}

TEST_F(Drawing, RefusedRulingsAndLinesStoreNothing) {
  qFramePaint frame(nullptr);
  // The pen has to be set before the area is added, since the interval is checked against its
  // width at that moment: 2 is less than 3 and is refused.
  frame.SetFirstLinePen(QPen(QBrush(kFirst), 3));
  frame.AddDrawRect(QRect(QPoint(0, 0), QPoint(99, 100)), 2);   // below the pen width
  frame.AddDrawRect(QRect(QPoint(10, 0), QPoint(5, 100)), 30);  // no area
  // With a pen of width 0 the comparison with the pen width no longer stops an interval of 0, so
  // this case needs a check of its own.
  frame.SetFirstLinePen(QPen(QBrush(kFirst), 0));
  frame.AddDrawRect(QRect(QPoint(0, 0), QPoint(99, 100)), 0);  // would never move on
  frame.AddDrawRect(QRect(QPoint(0, 0), QPoint(99, 100)), -5);
  EXPECT_EQ(frame.RectCount(), 0);
  frame.AddHorizontalLine(QPoint(0, 10), 0);
  frame.AddHorizontalLine(QPoint(0, 10), -4);
  EXPECT_EQ(frame.HorizontalLineCount(), 0);
  frame.AddDrawImage(QPoint(0, 0), "");
  const QImage image = Paint(frame);  // paints, and ends
  EXPECT_EQ(image.pixelColor(50, 50), image.pixelColor(50, 51));
}

// With 2-pixel pens, the second stroke has to start 2 pixels further on to lie beside the first.
// Had it moved by 1, it would cover part of the first, and the count of two rows would fail.
TEST_F(Drawing, TheSecondStrokeMovesByTheFirstPensWidth) {
  qFramePaint frame(nullptr);
  frame.SetFirstLinePen(QPen(QBrush(kFirst), 2));
  frame.SetSecondLinePen(QPen(QBrush(kSecond), 2));
  frame.AddHorizontalLine(QPoint(0, 10), 80);
  frame.AddVerticalLine(QPoint(100, 0), 50);
  const QImage image = Paint(frame);
  const std::vector<int> first = Rows(image, 40, kFirst);
  const std::vector<int> second = Rows(image, 40, kSecond);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0] - first[0], 2);
  // A 2-pixel line at 10 may cover rows 9 and 10 or rows 10 and 11, depending on the rasteriser.
  // The horizontal line tells which, and the column to probe is chosen to match.
  EXPECT_EQ(image.pixelColor(first[0] == 9 ? 101 : 102, 20), kSecond) << "vertical: to the right";
}

TEST_F(Drawing, AnimationPlaysTheFramesInTurn) {
  ASSERT_TRUE(qyx::MakeDirectories("/phone/anim"));
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(colours[i]);
    // QImage writes the file itself, so it needs the real path, while the qyx calls take the
    // "/phone" path directly.
    ASSERT_TRUE(
        image.save(QString::fromStdString(qyx::RealPath("/phone/anim/f" + std::to_string(i) + ".png"))));
  }
  // A file that is no image. It must not become a fourth frame, or the index would not return to 0
  // after 2.
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/anim/notes.txt", "x", 1));
  CAnimation animation(std::string("/phone/anim"), nullptr);
  EXPECT_FALSE(animation.Timer().isActive()) << "construction does not start it";
  std::vector<int> shown;
  std::vector<QColor> seen;
  for (int i = 0; i < 4; ++i) {
    // Each call shows a frame and moves on by one without waiting for the timer, so four calls
    // over three frames give 0, 1, 2, 0.
    animation.Play();
    shown.push_back(animation.CurrentIndex());
    seen.push_back(animation.pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(seen[0], seen[3]);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_TRUE(animation.Timer().isActive());
  EXPECT_EQ(animation.Timer().interval(), 1000);
  // While the animation runs, a new speed reaches the timer at once. After Stop it is kept and
  // applied by the next Play, which is why 250 appears at the end.
  animation.SetPlaySpeed(500);
  EXPECT_EQ(animation.Timer().interval(), 500);
  animation.Stop();
  EXPECT_FALSE(animation.Timer().isActive());
  animation.SetPlaySpeed(250);
  EXPECT_FALSE(animation.Timer().isActive()) << "stopped: only stored";
  animation.Play();
  EXPECT_EQ(animation.Timer().interval(), 250);

  ASSERT_TRUE(qyx::MakeDirectories("/phone/empty"));
  // With no frames, Play must neither start the timer nor set a pixmap.
  CAnimation empty(std::string("/phone/empty"), nullptr);
  empty.Play();
  EXPECT_FALSE(empty.Timer().isActive());
  EXPECT_TRUE(empty.pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(empty.alignment(), Qt::AlignCenter);
}

TEST_F(Drawing, LinesTakeTheirDirectionAndThickness) {
  QWidget parent;
  parent.resize(200, 200);
  // The corners (0,0) and (99,1) are both inside, so the rectangle is 100 wide and 2 high. The
  // longer side gives the direction, the shorter one the thickness.
  qLine line(QRect(QPoint(0, 0), QPoint(99, 1)), &parent);
  EXPECT_TRUE(line.IsHorizontal());
  EXPECT_EQ(line.LineWidth(), 2);
  EXPECT_EQ(line.geometry(), QRect(0, 0, 100, 2));
  line.SetLineColor(Qt::red);
  QImage image = line.grab().toImage();
  EXPECT_EQ(image.pixelColor(50, 0), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::red));
  // Thickness changes the height of a horizontal line and the width of a vertical one. Row 3, the
  // last of four, shows that the whole new height is painted.
  line.SetLineWidth(4);
  EXPECT_EQ(line.height(), 4);
  image = line.grab().toImage();
  EXPECT_EQ(image.pixelColor(50, 3), QColor(Qt::red));
  qLine vertical(QRect(150, 0, 3, 80), &parent);
  EXPECT_FALSE(vertical.IsHorizontal());
  EXPECT_EQ(vertical.LineWidth(), 3);
  vertical.SetLineWidth(5);
  EXPECT_EQ(vertical.width(), 5);
}

}  // namespace
