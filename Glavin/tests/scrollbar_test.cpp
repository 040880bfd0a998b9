// Page-wise scroll bars, their press filters, the scroll page and the combo
// box and table set-ups, on real widgets offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "Glavin/guihelper.h"
#include "Glavin/myscrollbar.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

// A base sub-page of the outside page library, as far as the scroll page
// relies on it: its class name and its focus signal.
class CDlgBaseSubPage : public QWidget {
  Q_OBJECT

 public:
  explicit CDlgBaseSubPage(QWidget* parent = nullptr) : QWidget(parent) {}
  // Emits the signal by hand, standing in for a field that gains focus. The rectangle is in the
  // sub-page's own coordinates, so its y tells the scroll page which page the field lies on.
  void Focus(QRect rect) { emit currentFocusWgtChange(rect); }

 signals:
  void currentFocusWgtChange(QRect rect);
};

namespace {

const char kArrows[] = "/phone/resource/theme/default/image/arrows/";

// Fixture that loads the theme and writes fresh arrow images before each test body runs. Tests
// drive a bar by calling its slots or by sending mouse events at a chosen height, then judge it by
// its value, signals, image sizes or pixel colours.
class ScrollBars : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widgets cannot be constructed without an application object. A fatal failure in SetUp also
    // keeps googletest from running the test body.
    ASSERT_NE(testkit::QtApp(), nullptr);
    GetThemeManager()->LoadTheme("/");
    // The four arrow images, each its own size so a test can tell them apart.
    themeimages::WriteAt(std::string(kArrows) + "arrows_up1.png", QSize(31, 11), Qt::red);
    // A size names its file: 31x11 is arrows_up1 and 34x14 is arrows_down2. The solid red lets the
    // paint test recognise an arrow by a single pixel.
    themeimages::WriteAt(std::string(kArrows) + "arrows_up2.png", QSize(32, 12), Qt::red);
    themeimages::WriteAt(std::string(kArrows) + "arrows_down1.png", QSize(33, 13), Qt::red);
    themeimages::WriteAt(std::string(kArrows) + "arrows_down2.png", QSize(34, 14), Qt::red);
  }
  // The tests vary y alone, so x stays at 5. Press and release are separate helpers so that a test
  // can press several times in a row or look at the bar between the two.
  static void Press(QWidget* bar, int y) {
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
  }
  static void Release(QWidget* bar, int y) {
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
  }
};

// The counter reads value / step + 1 over maximum / step + 1. With step 100 and maximum 300, value
// 0 gives 1/4 and value 300 gives 4/4; with maximum 1100, value 200 gives 3/12.
TEST_F(ScrollBars, PageCounterAndItsFont) {
  CMyScrollBar bar(nullptr);
  EXPECT_EQ(bar.objectName(), "CMyScrollBar");
  bar.setSingleStep(100);
  bar.setRange(0, 300);
  bar.setValue(0);
  EXPECT_EQ(bar.PaintedText(), "1/4");
  bar.setValue(300);
  EXPECT_EQ(bar.PaintedText(), "4/4");
  bar.setRange(0, 1100);
  bar.setValue(200);
  QString text = bar.PaintedText();
  EXPECT_EQ(text, "3/12");
  // The text is passed by reference and rewritten: the page number gets leading zeros until it is
  // as wide as the total, so "3/12" comes back as "03/12". The unpadded text must therefore be
  // checked before this call.
  QFont font = bar.GetFontByText(text);
  EXPECT_EQ(text, "03/12");
  EXPECT_EQ(font.pointSize(), getFontSize(14));
  EXPECT_EQ(font.family(), "Tahoma");
  EXPECT_EQ(font.weight(), 75);

  struct Case {
    const char* in;
    const char* out;
    int size;
  } cases[] = {
      {"9/100", "009/100", 10}, {"12/12", "12/12", 14}, {"1/4", "1/4", 18}, {"5/1000", "0005/1000", 18}};
  for (const Case& c : cases) {
    // A fresh QString per case, because the call pads it in place. The expected sizes go from 18
    // for three characters to 14 for five and 10 for seven, but a nine-character text such as
    // "0005/1000" gets 18 again.
    QString t = c.in;
    EXPECT_EQ(bar.GetFontByText(t).pointSize(), getFontSize(c.size)) << c.in;
    EXPECT_EQ(t, c.out);
  }
  QString empty;
  bar.GetFontByText(empty);
  EXPECT_TRUE(empty.isEmpty());

  bar.DisplayPageInfo(false);
  bar.SetScrollText("More");
  EXPECT_EQ(bar.PaintedText(), "More");
  // A zero step divides nothing.
  bar.DisplayPageInfo(true);
  bar.setSingleStep(0);
  // The value is still 200 and the maximum 1100, so a zero step counts as one: 200 + 1 over 1100 +
  // 1.
  EXPECT_EQ(bar.PaintedText(), "201/1101");
}

TEST_F(ScrollBars, ArrowImagesByDisplayType) {
  CMyScrollBar bar(nullptr);
  QPixmap up, down;
  bar.setRange(0, 0);  // cannot scroll
  // The held flag is cleared by hand so that the range alone decides the picture here: 0 to 0
  // gives the "1" images, and 0 to 100 below gives the "2" images.
  bar.m_bUpPressed = false;
  bar.GetArrowsImageByDisplayType(up, down);
  EXPECT_EQ(up.size(), QSize(31, 11));  // the fixed pair under type 2
  EXPECT_EQ(down.size(), QSize(33, 13));
  bar.setRange(0, 100);
  bar.GetArrowsImageByDisplayType(up, down);
  EXPECT_EQ(up.size(), QSize(32, 12));
  EXPECT_EQ(down.size(), QSize(34, 14));
  bar.SetArrowsDisplayType(CMyScrollBar::ARROWS_FOLLOW_PRESS);
  bar.EmitSignal("up");  // the bar's own slot marks the zone held
  EXPECT_TRUE(bar.m_bUpPressed);
  bar.GetArrowsImageByDisplayType(up, down);
  EXPECT_EQ(up.size(), QSize(31, 11));
  bar.SetArrowsDisplayType(CMyScrollBar::ARROWS_FIXED);
  // A held zone also yields the "1" image when the pictures follow the press. Clearing the flag
  // shows that the fixed type picks it without a press.
  bar.m_bUpPressed = false;
  bar.GetArrowsImageByDisplayType(up, down);
  EXPECT_EQ(up.size(), QSize(31, 11));
  bar.EmitSignal("down");
  EXPECT_TRUE(bar.m_bDownPressed);
  bar.EmitSignal("sideways");
  // Emitting the bar's own signal tests the clearing of the held zone without a mouse. The unknown
  // direction just before must leave the bar working.
  emit bar.ReleaseClick();
  EXPECT_FALSE(bar.m_bDownPressed);
}

TEST_F(ScrollBars, PaintedBarShowsBackgroundArrowsAndOffset) {
  CMyScrollBar bar(nullptr);
  bar.resize(39, 200);
  bar.setRange(0, 100);
  bar.SetBackgroundHeightOffSet(4);
  // grab() renders the widget without showing it. The size, range and offset have to be set first,
  // since the expected pixels depend on them.
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 100), QColor(72, 76, 81)) << "background";
  EXPECT_EQ(image.pixelColor(3, 6), QColor(Qt::red)) << "up arrow at (3, 6)";
  // The last row is 199 and the offset takes 4 rows, so y2 is 195 and the arrow's top row is 157.
  // Row 198, checked next, lies within the offset rows.
  EXPECT_EQ(image.pixelColor(3, 195 - 38), QColor(Qt::red)) << "down arrow at (3, y2 - 38)";
  EXPECT_NE(image.pixelColor(20, 198), QColor(72, 76, 81)) << "the offset rows stay unpainted";

  CCmbScrollBar combo(nullptr);
  combo.resize(39, 200);
  combo.setRange(0, 100);
  const QImage c = combo.grab().toImage();
  EXPECT_EQ(c.pixelColor(0, 100), QColor(Qt::black));  // the left edge line
  EXPECT_EQ(c.pixelColor(4, 6), QColor(Qt::red));
  // The combo bar draws its arrow one pixel further right than the plain bar, at x 4, so column 3
  // must not be red.
  EXPECT_NE(c.pixelColor(3, 6), QColor(Qt::red));
}

TEST_F(ScrollBars, PressZonesOfTheFilter) {
  CMyScrollBar bar(nullptr);
  bar.resize(39, 200);
  // Parented to the bar and so freed with it; installEventFilter() itself takes no ownership.
  auto* filter = new ScrollBarFilter(&bar, &bar);
  bar.installEventFilter(filter);
  bar.show();
  QSignalSpy up(&bar, SIGNAL(ClickUp()));
  QSignalSpy down(&bar, SIGNAL(ClickDown()));
  QSignalSpy release(&bar, SIGNAL(ReleaseClick()));
  struct Case {
    int y;
    int up, down;
  } cases[] = {{49, 1, 0}, {50, 0, 0}, {100, 0, 0}, {152, 0, 0}, {153, 0, 1}, {0, 1, 0}, {199, 0, 1}};
  for (const Case& c : cases) {
    // The click spies are emptied per case so that a count belongs to one press. The release spy
    // is left running, and its total of 7 shows that releases in the middle zone are reported too.
    up.clear();
    down.clear();
    Press(&bar, c.y);
    EXPECT_EQ(up.count(), c.up) << c.y;
    EXPECT_EQ(down.count(), c.down) << c.y;
    Release(&bar, c.y);
  }
  EXPECT_EQ(release.count(), 7);
  EXPECT_FALSE(bar.m_bUpPressed);  // the release cleared the held zones
}

TEST_F(ScrollBars, ViewFilterMovesTheValue) {
  CMyScrollBar bar(nullptr);
  bar.resize(39, 200);
  bar.setRange(0, 10);
  bar.setValue(2);
  ViewScrollBarFilter filter(&bar, nullptr);
  filter.SetSingleStep(4);
  filter.SetSingleStep(0);
  filter.SetSingleStep(-3);
  // Zero and negative steps are refused, so the last valid one, 4, stays in force.
  EXPECT_EQ(filter.m_iSingleStep, 4);
  bar.installEventFilter(&filter);
  bar.show();
  QSignalSpy up(&bar, SIGNAL(ClickUp()));
  Press(&bar, 10);
  // 2 - 4 would be -2, so the value stops at the minimum. The three presses near the bottom would
  // give 4, 8 and 12, and the last stops at 10.
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(up.count(), 1);
  Release(&bar, 10);
  Press(&bar, 190);
  Press(&bar, 190);
  Press(&bar, 190);
  EXPECT_EQ(bar.value(), 10);  // at most the maximum
  Press(&bar, 100);
  EXPECT_EQ(bar.value(), 10);  // the middle zone does nothing
}

TEST_F(ScrollBars, ScrollPageWrapsAndFollowsTheFocusedField) {
  QWidget window;
  window.resize(800, 480);
  CScrollPage page(&window);
  EXPECT_EQ(page.objectName(), "CScrollPage");
  page.setGeometry(0, 0, 400, 104);
  window.show();
  testkit::ProcessPendingEvents();
  EXPECT_FALSE(page.SetChildPage(nullptr, 0, false));

  // The step follows the view's height (the viewport inside the frame) - 4;
  // the child is exactly four pages.
  auto* child = new CDlgBaseSubPage;
  ASSERT_TRUE(page.SetChildPage(child, 0, false));
  testkit::ProcessPendingEvents();
  QScrollBar* bar = page.verticalScrollBar();
  ASSERT_NE(qobject_cast<CMyScrollBar*>(bar), nullptr);
  const int view = page.viewport()->height();
  const int step = bar->singleStep();
  // Neighbouring pages overlap by four pixels. The view height is read at run time because the
  // frame takes part of the 104 pixels.
  ASSERT_EQ(step, view - 4);
  // The maximum is the child's height less the view's, so this height leaves exactly three steps.
  // With a view of 100 the step is 96, the child 388 high and the maximum 288.
  child->resize(360, view + 3 * step);
  testkit::ProcessPendingEvents();
  ASSERT_EQ(bar->maximum(), 3 * step);
  QSignalSpy changes(&page, SIGNAL(PageChange(int)));

  page.OnScrollBarClickUp();  // first page: up wraps to the last
  EXPECT_EQ(bar->value(), 3 * step);
  page.OnScrollBarClickDown();  // last page: down wraps to the first
  EXPECT_EQ(bar->value(), 0);
  page.OnScrollBarClickDown();
  EXPECT_EQ(bar->value(), step);
  page.OnScrollBarClickUp();
  EXPECT_EQ(bar->value(), 0);
  ASSERT_EQ(changes.count(), 4);
  // Pages are numbered from 1 in the signal: wrapping up from the first page reports 4. Each of
  // the four clicks above reports once, wrapped or not.
  EXPECT_EQ(changes.at(0).at(0).toInt(), 4);

  changes.clear();
  page.SetPage(0);
  page.SetPage(5);
  // With four pages, 0 and 5 are out of range and 1 is already shown, so none of the three calls
  // may emit PageChange.
  page.SetPage(1);  // the current page
  EXPECT_EQ(changes.count(), 0);

  child->Focus(QRect(10, 2 * step + 10, 100, 30));  // a field on page 3
  EXPECT_EQ(bar->value(), 2 * step);

  // Presses on the bar page through the filter.
  Press(bar, bar->height() - 5);
  Release(bar, bar->height() - 5);
  EXPECT_EQ(bar->value(), 3 * step);

  // A replaced child no longer moves the page; the old one goes back to us.
  auto* other = new QWidget;
  other->resize(360, 400);
  ASSERT_TRUE(page.SetChildPage(other, 0, false));
  // Replacing a child gives it up without deleting it. It has no parent any more, so the test has
  // to free it, and its focus signal must no longer reach the page.
  EXPECT_EQ(child->parentWidget(), nullptr);
  const int before = bar->value();
  child->Focus(QRect(0, 0, 10, 10));
  EXPECT_EQ(bar->value(), before);
  delete child;
  EXPECT_EQ(page.TakeChildPage(), other);
  // Taking the child hands ownership to the caller and empties the page, so a second call finds
  // nothing.
  EXPECT_EQ(page.TakeChildPage(), nullptr);
  delete other;
}

TEST_F(ScrollBars, ATinyScrollPageStillPages) {
  QWidget window;
  window.resize(800, 480);
  CScrollPage page(&window);
  // With a height of 4, view height less 4 would leave no step at all. The step must stay at least
  // 1, or a click could not move the page.
  page.setGeometry(0, 0, 400, 4);
  auto* child = new QWidget;
  child->resize(360, 40);
  page.SetChildPage(child, 0, false);
  window.show();
  testkit::ProcessPendingEvents();
  QScrollBar* bar = page.verticalScrollBar();
  EXPECT_GE(bar->singleStep(), 1);
  page.OnScrollBarClickDown();
  EXPECT_GT(bar->value(), 0);
  page.OnScrollBarClickUp();
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(ScrollBars, ChildPageGeometry) {
  QWidget window;
  window.resize(800, 480);
  CScrollPage page(&window);
  page.setGeometry(100, 50, 300, 200);
  auto* child = new QWidget;
  child->setGeometry(20, 30, 280, 500);
  ASSERT_TRUE(page.SetChildPage(child, 150, true));
  // The page moves to the child's old position (20, 30) and takes its height from the argument
  // 150, ending at row 179. Its right edge was 100 + 300 - 1 = 399 and grows by 34.
  EXPECT_EQ(page.geometry(), QRect(QPoint(20, 30), QPoint(399 + 34, 30 + 150 - 1)));
  EXPECT_TRUE(child->autoFillBackground());
}

TEST_F(ScrollBars, ComboBoxAndTableSetUps) {
  QWidget window;
  window.resize(800, 480);
  QComboBox combo(&window);
  combo.setGeometry(100, 100, 200, 40);
  for (int i = 0; i < 10; ++i) combo.addItem(QString("Row %1").arg(i));
  SetUpComboBox(&combo);
  // The box grows by two pixels on either side: columns 100 to 299 become 98 to 301, while the
  // rows stay the same.
  EXPECT_EQ(combo.geometry(), QRect(QPoint(98, 100), QPoint(301, 139)));
  EXPECT_EQ(combo.maxVisibleItems(), 4);
  auto* delegate = dynamic_cast<CMyComboBoxDelegate*>(combo.itemDelegate());
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(1, 35));
  auto* bar = qobject_cast<CCmbScrollBar*>(combo.view()->verticalScrollBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->m_bDisplayPageInfo);
  EXPECT_EQ(bar->m_brushBackground.color(), QColor(255, 255, 255, 255));
  EXPECT_EQ(bar->findChildren<ViewScrollBarFilter*>().size(), 1);
  // The step equals the four visible rows, so a press on the bar moves the list by one full view.
  EXPECT_EQ(bar->findChild<ViewScrollBarFilter*>()->m_iSingleStep, 4);

  QTableWidget table(5, 2, &window);
  table.setGeometry(0, 0, 300, 180);
  SetTabWgtScrollBar(&table);
  auto* tableBar = qobject_cast<CMyScrollBar*>(table.verticalScrollBar());
  ASSERT_NE(tableBar, nullptr);
  // The step is the table's height, so the geometry must be set before SetTabWgtScrollBar() is
  // called.
  EXPECT_EQ(tableBar->singleStep(), 180);
  EXPECT_EQ(tableBar->findChildren<ScrollBarFilter*>().size(), 1);
  EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

}  // namespace

#include "scrollbar_test.moc"
