// Widget list: placing by alignment, inserting and deleting with their moves
// in one or four steps, the warnings; the tip button's centred image and text.
#include "Glavin/widgetlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <vector>

#include "qyx/trace.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Records each position a widget is moved to.
class MoveLog : public QObject {
 public:
  std::vector<QPoint> positions;
  // The move has already happened when the event arrives, so pos() is the new place. Returning
  // false lets the widget handle the event as well. The cast needs the filter to be installed on
  // widgets only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move) positions.push_back(static_cast<QWidget*>(watched)->pos());
    return false;
  }
};

// The list connects by a SLOT() string, which Qt looks up in the meta-object, so this class needs
// Q_OBJECT and the moc file included at the end.
class Clicks : public QObject {
  Q_OBJECT

 public:
  QStringList actions;
 public slots:
  void OnClicked(const QString& action) { actions << action; }
};

class WidgetList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    // The warning counts are exact, so records left by an earlier test must go first.
    qyx::TraceClear();
    screen.resize(800, 480);
    // Qt holds back move events for hidden widgets, so the screen has to be visible for MoveLog to
    // see each step.
    screen.show();
  }
  // The name is also stored as the variant data, so a test can tell from either field which record
  // an entry came from.
  static qWidgetListItemDataBase Label(const std::string& name, int moveType = 0, int w = 100, int h = 40) {
    qWidgetListItemDataBase d;
    d.m_nType = 1;
    d.m_strName = name;
    d.m_animData.m_nMoveType = moveType;
    d.m_nWidth = w;
    d.m_nHeight = h;
    d.m_varData = QString::fromStdString(name);
    return d;
  }
  static std::vector<int> Xs(qWidgetList& list) {
    std::vector<int> xs;
    for (const auto& item : list.Items()) xs.push_back(item.m_pWidget->x());
    return xs;
  }
  // As a fixture member it outlives the lists, which are locals of the tests and are destroyed
  // before their parent.
  QWidget screen;
};

using Ints = std::vector<int>;

TEST_F(WidgetList, EntriesFromTheLeftCloseTheGapOfADeletedOne) {
  qWidgetList list(&screen, qWidgetList::ITEM_ALIGN_LEFT, QRect(0, 0, 480, 40));
  list.show();
  EXPECT_EQ(list.Container()->geometry(), QRect(0, 0, 480, 40));
  // Each record dies at the end of its pass, while names and data are read from the list later, so
  // the list has to hold its own copies.
  for (const char* name : {"a", "b", "c"}) {
    const qWidgetListItemDataBase d = Label(name);
    list.AddItem(&d, -1);
  }
  EXPECT_EQ(Xs(list), (Ints{0, 100, 200}));
  EXPECT_EQ(list.CountAllWidgetLength(), 300);
  QWidget* middle = std::next(list.Items().begin())->m_pWidget;
  // Goes null once the widget is destroyed. The test runs no event loop after the call, so the
  // widget has to be gone when DeleteItem returns.
  QPointer<QWidget> gone(middle);
  EXPECT_EQ(middle->parentWidget(), list.Container());
  EXPECT_TRUE(middle->isVisible());
  list.DeleteItem(AnimationData{}, std::string("b"));
  EXPECT_TRUE(gone.isNull()) << "deleted";
  // "c" moved from 200 to 100, into the place of "b".
  EXPECT_EQ(Xs(list), (Ints{0, 100}));
  EXPECT_TRUE(list.IsItemExist("c"));
  EXPECT_FALSE(list.IsItemExist("b"));
  // An unknown name removes nothing.
  list.DeleteItem(AnimationData{}, std::string("zz"));
  EXPECT_EQ(list.Items().size(), 2u);
  EXPECT_EQ(list.Items().back().m_varData.toString(), "c");
}

TEST_F(WidgetList, AnInsertMovesTheLaterEntriesInFourSteps) {
  qWidgetList list(&screen, qWidgetList::ITEM_ALIGN_LEFT, QRect(0, 0, 480, 40));
  list.show();
  for (const char* name : {"a", "b"}) {
    const qWidgetListItemDataBase d = Label(name);
    list.AddItem(&d, 5);  // past the end: appended
  }
  MoveLog moves;
  // Watches "b", which stands at 100 before the insert.
  list.Items().back().m_pWidget->installEventFilter(&moves);
  const qWidgetListItemDataBase first = Label("new", 1);
  list.AddItem(&first, 0);
  EXPECT_EQ(Xs(list), (Ints{0, 100, 200}));
  EXPECT_EQ(list.Items().front().m_strName, "new");
  // The new entry is 100 wide, so "b" has 100 px to go in four steps of 25: 125, 150, 175, 200.
  EXPECT_EQ(moves.positions, (std::vector<QPoint>{{125, 0}, {150, 0}, {175, 0}, {200, 0}}));
  // The steps are used up by the time AddItem returns, so the next insert starts with none left
  // over.
  EXPECT_TRUE(list.OffsetSteps().empty());

  // One step; and a type that is not moved overlaps.
  moves.positions.clear();
  const qWidgetListItemDataBase once = Label("once", 0);
  list.AddItem(&once, 1);
  EXPECT_EQ(Xs(list), (Ints{0, 100, 200, 300}));
  // Move type 0 covers the whole 100 px at once, from 200 to 300.
  EXPECT_EQ(moves.positions, (std::vector<QPoint>{{300, 0}}));
  const qWidgetListItemDataBase still = Label("still", 2);
  list.AddItem(&still, 1);
  // With move type 2 the later entries keep their places, so "still" and "once" both stand at 100.
  EXPECT_EQ(Xs(list), (Ints{0, 100, 100, 200, 300}));
}

TEST_F(WidgetList, MoveStepsAddUpToTheDistance) {
  struct Case {
    qWidgetList::ITEM_ALIGN_TYPE align;
    int distance, steps;
    std::vector<QPoint> expected;
  };
  // Each step is the distance divided by the step count, cut towards zero, and the last takes the
  // rest: 10 / 4 = 2, three times, then 10 - 6 = 4. Left and top lists move in the positive
  // direction, right and bottom lists in the negative one, so -10 on a top list gives -2, -2, -2,
  // -4. Zero steps give no offsets.
  const Case cases[] = {
      {qWidgetList::ITEM_ALIGN_LEFT, 10, 4, {{2, 0}, {2, 0}, {2, 0}, {4, 0}}},
      {qWidgetList::ITEM_ALIGN_RIGHT, 10, 4, {{-2, 0}, {-2, 0}, {-2, 0}, {-4, 0}}},
      {qWidgetList::ITEM_ALIGN_TOP, -10, 4, {{0, -2}, {0, -2}, {0, -2}, {0, -4}}},
      {qWidgetList::ITEM_ALIGN_BOTTOM, 7, 1, {{0, -7}}},
      {qWidgetList::ITEM_ALIGN_LEFT, 10, 0, {}},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that offsets counted for one do not mix with those of the next.
    qWidgetList list(&screen, c.align, QRect(0, 0, 480, 300));
    list.show();
    list.CountMoveOffset(c.distance, c.steps);
    std::vector<QPoint> got;
    for (const OffSetData& o : list.OffsetSteps()) got.emplace_back(o.m_nOffsetX, o.m_nOffsetY);
    EXPECT_EQ(got, c.expected) << c.align << " " << c.distance << "/" << c.steps;
  }
}

TEST_F(WidgetList, OtherEdges) {
  qWidgetList right(&screen, qWidgetList::ITEM_ALIGN_RIGHT, QRect(0, 0, 480, 40));
  right.show();
  qWidgetList bottom(&screen, qWidgetList::ITEM_ALIGN_BOTTOM, QRect(0, 50, 100, 300));
  bottom.show();
  qWidgetList top(&screen, qWidgetList::ITEM_ALIGN_TOP, QRect(200, 50, 100, 300));
  top.show();
  for (const char* name : {"a", "b"}) {
    const qWidgetListItemDataBase d = Label(name);
    right.AddItem(&d, -1);
    bottom.AddItem(&d, -1);
    top.AddItem(&d, -1);
  }
  // Placed from the right edge: 480 - 100 = 380, then 280.
  EXPECT_EQ(Xs(right), (Ints{380, 280}));
  // Positions are relative to the container, so the list's own y of 50 does not count: 300 - 40 =
  // 260, then 220.
  EXPECT_EQ(bottom.Items().front().m_pWidget->pos(), QPoint(0, 260));
  EXPECT_EQ(bottom.Items().back().m_pWidget->pos(), QPoint(0, 220));
  EXPECT_EQ(top.Items().back().m_pWidget->pos(), QPoint(0, 40));
  // A vertical list adds up heights, 2 * 40, not widths.
  EXPECT_EQ(bottom.CountAllWidgetLength(), 80);
  right.DeleteItem(AnimationData{}, 0);
  // "b" takes over the place at the right edge, from 280 to 380.
  EXPECT_EQ(Xs(right), (Ints{380}));
  // A resize keeps the container as large as the list.
  bottom.resize(120, 320);
  EXPECT_EQ(bottom.Container()->geometry(), QRect(0, 0, 120, 320));
}

TEST_F(WidgetList, DeletingByIndex) {
  qWidgetList list(&screen, qWidgetList::ITEM_ALIGN_LEFT, QRect(0, 0, 480, 40));
  list.show();
  // -1 stands for the last entry, and an empty list has none.
  list.DeleteItem(AnimationData{}, -1);  // empty: nothing
  for (const char* name : {"a", "b", "c"}) {
    const qWidgetListItemDataBase d = Label(name);
    list.AddItem(&d, -1);
  }
  list.DeleteItem(AnimationData{}, 7);
  list.DeleteItem(AnimationData{}, -2);
  EXPECT_EQ(list.Items().size(), 3u) << "an index past either end deletes nothing";
  // Here -1 removes "c", the last of the three.
  list.DeleteItem(AnimationData{}, -1);
  EXPECT_EQ(list.Items().size(), 2u);
  EXPECT_FALSE(list.IsItemExist("c"));
  list.DeleteItem(AnimationData{}, 0);
  EXPECT_EQ(Xs(list), (Ints{0}));
  EXPECT_EQ(list.Items().front().m_strName, "b");
  // The end iterator points at no entry and has to be ignored, not erased.
  list.DeleteItem(AnimationData{}, list.Items().end());
  EXPECT_EQ(list.Items().size(), 1u);
}

TEST_F(WidgetList, BadRecordsWarnAndLeaveTheListAlone) {
  qWidgetList list(&screen, qWidgetList::ITEM_ALIGN_LEFT, QRect(0, 0, 480, 40));
  list.show();
  qWidgetListItemDataBase bad = Label("x");
  bad.m_nType = 4;
  // One unknown type gives two warnings, first from the creation and then from the add that got no
  // widget. The null record gives a third one of its own.
  list.AddItem(&bad, -1);
  list.AddItem(nullptr, -1);
  EXPECT_TRUE(list.Items().empty());
  // No half-made widget may stay behind in the container.
  EXPECT_TRUE(list.Container()->children().isEmpty());
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "qWidgetView::CreateWidgetByType item type error"), 1u);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "qWidgetView::AddItem Create Widget Error"), 1u);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "qWidgetList::AddItem param error"), 1u);
  // The record also has to carry its origin, a class name as the file and a fixed line number. The
  // count of 1 checked above means a single record decides the flag.
  bool lineSeen = false;
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot())
    if (r.text == "qWidgetView::CreateWidgetByType item type error")
      lineSeen = r.file == "qWidgetList" && r.line == 591;
  EXPECT_TRUE(lineSeen);
}

TEST_F(WidgetList, ButtonsCarryTheirActionToTheSlot) {
  qWidgetList list(&screen, qWidgetList::ITEM_ALIGN_LEFT, QRect(0, 0, 480, 60));
  list.show();
  Clicks clicks;
  qWidgetListItemDataBase b = Label("ok");
  b.m_nType = 2;
  b.m_strParam = "OK";
  b.m_pReceiver = &clicks;
  // Qt normalises signatures, so QString here matches the slot's const QString&.
  b.m_pszMember = SLOT(OnClicked(QString));
  list.AddItem(&b, -1);
  // The record is reused, so "OK" is still its parameter; without a slot the button gets no
  // action, as checked below.
  b.m_pszMember = nullptr;  // no slot: not connected
  list.AddItem(&b, -1);
  b.m_nType = 3;
  b.m_strText = "Tip";
  b.m_strParam = "TIP";
  b.m_pszMember = SLOT(OnClicked(QString));
  b.m_strNormalImage = "/n.png";
  list.AddItem(&b, -1);
  std::vector<qUIPushButton*> buttons;
  // The cast gives null for a widget that is no qUIPushButton.
  for (const auto& item : list.Items()) buttons.push_back(qobject_cast<qUIPushButton*>(item.m_pWidget));
  ASSERT_NE(buttons[0], nullptr);
  ASSERT_NE(qobject_cast<CTipButton*>(buttons[2]), nullptr);
  EXPECT_TRUE(buttons[0]->text().isEmpty());
  EXPECT_TRUE(buttons[1]->m_strBtnAction.isEmpty());
  EXPECT_EQ(buttons[2]->text(), "Tip");
  EXPECT_EQ(buttons[2]->m_strNormalImage, "/n.png");
  // Third entry at 2 * 100; it keeps its height of 40 at y 0 in a list 60 high.
  EXPECT_EQ(buttons[2]->geometry(), QRect(200, 0, 100, 40));
  for (qUIPushButton* button : buttons) QTest::mouseClick(button, Qt::LeftButton);
  // The click on the second button leaves no trace, and the others report in click order.
  EXPECT_EQ(clicks.actions, (QStringList{"OK", "TIP"}));
}

class TipButton : public WidgetList {
 protected:
  // Rows and columns of the image holding the colour.
  static QRect Box(const QImage& image, const QColor& colour) {
    // A null rectangle united with another gives the other, so the box grows from the first hit
    // and stays null when no pixel matches. Only exact matches count, so the blended edges of
    // letters are passed over.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
    return box;
  }
  static QImage Shot(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Without the window background flag, what the button does not paint stays black and cannot be
    // taken for one of the searched colours.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
};

TEST_F(TipButton, ImageCentredAndTextBelowIt) {
  const std::string normal = themeimages::Write("tip_n.png", QSize(40, 30), Qt::red);
  const std::string pressed = themeimages::Write("tip_p.png", QSize(40, 30), Qt::green);
  const std::string disabled = themeimages::Write("tip_d.png", QSize(40, 30), Qt::blue);
  CTipButton button(&screen);
  EXPECT_EQ(button.m_iIconMargin, 10);
  EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::white));
  button.resize(100, 100);
  button.m_strNormalImage = QString::fromStdString(normal);
  button.m_strPressedImage = QString::fromStdString(pressed);
  button.m_strDisabledImage = QString::fromStdString(disabled);
  // (100 - 40) / 2 = 30 across and (100 - 30) / 2 = 35 down.
  EXPECT_EQ(Box(Shot(button), Qt::red), QRect(30, 35, 40, 30)) << "no text: centred both ways";
  button.setDown(true);
  EXPECT_EQ(Box(Shot(button), Qt::green), QRect(30, 35, 40, 30));
  // Released first, so that only the disabled state can choose the picture.
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_EQ(Box(Shot(button), Qt::blue), QRect(30, 35, 40, 30));
  button.setEnabled(true);

  button.setText("WWW");
  const int t = button.fontMetrics().height();
  // Image, margin of 10 and text line are centred as one block. A text height of 20, for example,
  // would give (100 - 30 - 20 - 10) >> 1 = 20.
  const int y = (100 - 30 - t - 10) >> 1;
  const QImage image = Shot(button);
  EXPECT_EQ(Box(image, Qt::red), QRect(30, y, 40, 30));
  const QRect text = Box(image, Qt::white);
  ASSERT_FALSE(text.isNull()) << "white text";
  EXPECT_GE(text.top(), y + 30 + 10 + 1);
  EXPECT_LE(text.bottom(), y + 30 + 10 + 1 + t);
  // Glyphs have uneven space at their sides, so the middle may be off by 2 px.
  EXPECT_LE(std::abs((text.left() + text.right()) / 2 - 50), 2) << "centred across";
}

}  // namespace

#include "widgetlist_test.moc"
