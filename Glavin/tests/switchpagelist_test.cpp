// The paged list views: pages of the matrix with wrap-around, current row,
// the 2000 ms long press, clicks, presses on the current item, colouring.
#include "Glavin/switchpagelist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "Glavin/mystyle.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Views made with a parent belong to screen, which is a member and so is destroyed with the
// fixture after each test.
class PagedList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
  }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    screen.resize(800, 480);
  }
  // Each field gets its own prefix: row 3 carries click3, long3 and name3, so a wrong string in a
  // signal shows which field was read. The pointer from toLatin1() is valid only during the call.
  template <class View>
  static void Fill(View* view, int count) {
    for (int i = 0; i < count; ++i) {
      auto* item = new CSwitchPageListViewItem;
      item->setText(QString("Row %1").arg(i));
      item->SetClickAction(QString("click%1").arg(i).toLatin1().constData());
      item->SetLongPressAction(QString("long%1").arg(i).toLatin1().constData());
      item->SetShowName(QString("name%1").arg(i).toLatin1().constData());
      view->addItem(item);
    }
  }
  // Pages are made by hiding rows, so the visible rows in ascending order are the content of the
  // current page.
  static std::vector<int> Shown(const QListWidget& view) {
    std::vector<int> rows;
    for (int r = 0; r < view.count(); ++r)
      if (!view.isRowHidden(r)) rows.push_back(r);
    return rows;
  }
  // The grid is set last, when the view has its size and its items, because the cell size and the
  // number of pages depend on them.
  template <class View>
  static View* Make(QWidget* parent, int items, int x, int y) {
    auto* view = new View(parent);
    view->setGeometry(0, 0, 400, 400);
    Fill(view, items);
    view->setMatrixGrid(x, y);
    return view;
  }
  // Fires the signal through the meta-object, so no test waits two seconds; timeout is a private
  // signal and cannot be emitted from here. The call does not stop the timer, so a timer found
  // inactive afterwards was stopped by the view.
  static void Expire(const QTimer& timer) {
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(&timer), "timeout"));
  }

  QWidget screen;
};

TEST_F(PagedList, PagesWrapBothWays) {
  // Ten rows at four per page give pages of 4, 4 and 2. The cell size fits 400 / 1 - 2 = 398 by
  // 400 / 4 - 2 = 98.
  auto* view = Make<CSwitchPageListView>(&screen, 10, 1, 4);
  EXPECT_EQ(view->GetPageCount(), 3);
  EXPECT_EQ(view->gridSize(), QSize(398, 98));
  EXPECT_EQ(Shown(*view), (std::vector<int>{0, 1, 2, 3}));
  QSignalSpy pages(view, SIGNAL(PageChange(int)));
  std::vector<int> seenBefore;
  // Records what the view reports while the signal is being delivered. The moves are 1 to 3, 3 to
  // 1, 1 to 3 and 3 to 2, so the signals carry 3, 1, 3, 2 while the slot still sees 1, 3, 1, 3.
  QObject::connect(view, &CSwitchPageListView::PageChange,
                   [&](int) { seenBefore.push_back(view->GetCurrentPageIndex()); });
  view->ShowPage(3);
  EXPECT_EQ(Shown(*view), (std::vector<int>{8, 9}));
  view->PageDown();
  EXPECT_EQ(view->GetCurrentPageIndex(), 1);
  view->PageUp();
  EXPECT_EQ(view->GetCurrentPageIndex(), 3);
  view->PageUp();
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  EXPECT_EQ(Shown(*view), (std::vector<int>{4, 5, 6, 7}));
  ASSERT_EQ(pages.count(), 4);
  EXPECT_EQ(pages.at(0).at(0).toInt(), 3);
  EXPECT_EQ(pages.at(1).at(0).toInt(), 1);
  EXPECT_EQ(seenBefore, (std::vector<int>{1, 3, 1, 3})) << "emitted before the switch";
  // Pages count from 1, so 0 and 4 are out of range with three pages. They are ignored and not
  // wrapped, unlike PageDown and PageUp.
  view->ShowPage(0);
  view->ShowPage(4);
  EXPECT_EQ(pages.count(), 4);
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
}

TEST_F(PagedList, PageCountsAndGrids) {
  struct Case {
    int items, x, y, pages;
  };
  // The count is items / (x * y) rounded up: 13 items in 3 x 2 need 3 pages, 12 need 2, and an
  // empty list has 0.
  for (const Case& c : {Case{4, 1, 4, 1}, Case{5, 1, 4, 2}, Case{0, 1, 4, 0}, Case{12, 3, 2, 2},
                        Case{13, 3, 2, 3}, Case{1, 1, 1, 1}}) {
    auto* view = Make<CSwitchPageListView>(&screen, c.items, c.x, c.y);
    EXPECT_EQ(view->GetPageCount(), c.pages) << c.items << " in " << c.x << "x" << c.y;
    // The last index equals the page count, so for an empty list it is 0 and lies below the first
    // index, which stays 1.
    EXPECT_EQ(view->GetLastPageIndex(), c.pages);
    EXPECT_EQ(view->GetFirstPageIndex(), 1);
    delete view;
  }
  auto* view = Make<CSwitchPageListView>(&screen, 10, 1, 4);
  view->ShowPage(2);
  QSignalSpy pages(view, SIGNAL(PageChange(int)));
  // A dimension of zero or less rejects the whole call: both old values, the current page and the
  // silence of the signal are kept.
  view->setMatrixGrid(0, 4);
  view->setMatrixGrid(1, -1);
  EXPECT_EQ(view->GetMartrixX(), 1);
  EXPECT_EQ(view->GetMartrixY(), 4);
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  EXPECT_EQ(pages.count(), 0);
}

TEST_F(PagedList, AnEmptyListHasNoPagesAndEmitsNothing) {
  auto* view = Make<CSwitchPageListView>(&screen, 0, 1, 4);
  QSignalSpy pages(view, SIGNAL(PageChange(int)));
  view->ShowPage(1);
  view->PageDown();
  view->PageUp();
  EXPECT_EQ(pages.count(), 0);
  // The current index stays 1 although there are no pages, so it alone does not prove that a page
  // exists.
  EXPECT_EQ(view->GetCurrentPageIndex(), 1);
  EXPECT_EQ(view->GetCurrentItemDisplayName(), "");
  // This view lives on the stack and is destroyed before screen, which removes it from its parent
  // and avoids a second delete.
  CSwitchPageListView noGrid(&screen);
  Fill(&noGrid, 3);
  EXPECT_EQ(noGrid.GetPageCount(), 0);
  noGrid.SetCurrentItem(2);  // before any grid only the current row
  EXPECT_EQ(noGrid.currentRow(), 2);
  EXPECT_EQ(noGrid.GetCurrentItemDisplayName(), "name2");
}

TEST_F(PagedList, SetCurrentItemSwitchesToItsPage) {
  auto* view = Make<CSwitchPageListView>(&screen, 10, 1, 4);
  QSignalSpy pages(view, SIGNAL(PageChange(int)));
  // Row 2 is already on page 1, so only the current row changes. Row 5 lies on page 5 / 4 + 1 = 2
  // and causes one signal.
  view->SetCurrentItem(2);
  EXPECT_EQ(pages.count(), 0);
  EXPECT_EQ(view->currentRow(), 2);
  view->SetCurrentItem(5);
  ASSERT_EQ(pages.count(), 1);
  EXPECT_EQ(pages.at(0).at(0).toInt(), 2);
  EXPECT_EQ(Shown(*view), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(view->currentRow(), 5);
  // A row outside 0 to 9 or an unknown text changes neither row nor page.
  view->SetCurrentItem(-1);
  view->SetCurrentItem(10);
  view->SetCurrentItem(QString("nothing"));
  EXPECT_EQ(view->currentRow(), 5);
  EXPECT_EQ(pages.count(), 1);
  // The text overload looks for the click action and not the visible text. Row 9 is on page 9 / 4
  // + 1 = 3.
  view->SetCurrentItem(QString("click9"));
  EXPECT_EQ(view->currentRow(), 9);
  EXPECT_EQ(view->GetCurrentPageIndex(), 3);
  EXPECT_EQ(view->GetCurrentItemDisplayName(), "name9");
}

TEST_F(PagedList, LongPressThenClickOnTheView) {
  auto* view = Make<CSwitchPageListView>(&screen, 4, 1, 4);
  // The view has to be visible, since it ignores presses, clicks and the timer while hidden, as
  // the end of this test shows.
  screen.show();
  QSignalSpy longs(view, SIGNAL(ItemLongPressed(QString)));
  QSignalSpy clicks(view, SIGNAL(ItemClicked(QString)));
  const QPoint at = view->visualItemRect(view->item(1)).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(view->LongPressTimer().isActive());
  EXPECT_EQ(view->LongPressTimer().interval(), 2000);
  Expire(view->LongPressTimer());
  EXPECT_FALSE(view->LongPressTimer().isActive());
  ASSERT_EQ(longs.count(), 1);
  EXPECT_EQ(longs.at(0).at(0).toString(), "long1");
  // A long press does not swallow the click: the release still reports it.
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(longs.count(), 1);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toString(), "click1");
  // A tap: the click only, the timer stopped.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_FALSE(view->LongPressTimer().isActive());
  EXPECT_EQ(longs.count(), 1);
  // A press after which another item became current: no long press, the
  // current item deselected.
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The current row moves from the pressed row 1 to row 3 while the timer runs, so the two no
  // longer agree when it fires. Row 3 loses its selection but stays current.
  view->setCurrentRow(3);
  ASSERT_TRUE(view->item(3)->isSelected());
  Expire(view->LongPressTimer());
  EXPECT_EQ(longs.count(), 1);
  EXPECT_FALSE(view->item(3)->isSelected());
  EXPECT_EQ(view->currentRow(), 3);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Hidden: nothing at all.
  view->hide();
  // The count is taken here because the release above may itself have added a click.
  const int before = clicks.count();
  // The view's own signals are emitted directly, as a hidden widget gets no real mouse input.
  emit view->itemPressed(view->item(0));
  view->setCurrentRow(0);
  Expire(view->LongPressTimer());
  emit view->itemClicked(view->item(0));
  EXPECT_EQ(longs.count(), 1);
  EXPECT_EQ(clicks.count(), before);
}

TEST_F(PagedList, TheListColoursTheCurrentItemAndReportsItsPresses) {
  // The image is written before the list is made, and the list then reports this path without any
  // call to SetItemBGImagePath.
  const std::string bg = themeimages::WriteAt(
      "/phone/resource/theme/default/image/general/gen_select_bg1.png", QSize(10, 10), Qt::blue);
  auto* list = Make<CSwitchPageList>(&screen, 6, 1, 3);
  screen.show();
  EXPECT_EQ(list->ItemBGImagePath(), QByteArray(bg.c_str()));
  QSignalSpy changes(list, SIGNAL(CurrentItemChange(QString)));
  QSignalSpy clicks(list, SIGNAL(ItemClick(QString)));
  QSignalSpy viewClicks(list, SIGNAL(ItemClicked(QString)));
  QSignalSpy selects(list, SIGNAL(ClickSelectItem(QString)));
  list->SetCurrentItem(1);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toString(), "click1");
  // -1 means that no row was current before. On the next change row 1 moves into PreRow, loses its
  // brush and gets white text.
  EXPECT_EQ(list->PreRow(), -1);
  EXPECT_EQ(list->item(1)->data(Qt::BackgroundRole).value<QBrush>().texture().size(), QSize(10, 10));
  EXPECT_EQ(list->item(1)->data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
  list->SetCurrentItem(4);
  EXPECT_EQ(list->PreRow(), 1);
  EXPECT_EQ(list->item(1)->data(Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush);
  EXPECT_EQ(list->item(1)->data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 255, 255));
  EXPECT_EQ(list->GetCurrentPageIndex(), 2);

  // A press on the current item, then its release: ClickSelectItem, ItemClick once.
  const QPoint at = list->visualItemRect(list->item(4)).center();
  // ClickSelectItem depends on the item being current before the press. Row 4 was, so it is
  // reported; row 5 becomes current only through its own click and is not.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(selects.count(), 1);
  EXPECT_EQ(selects.at(0).at(0).toString(), "click4");
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toString(), "click4");
  EXPECT_EQ(viewClicks.count(), 0) << "the list reports ItemClick instead";
  // Another item: no ClickSelectItem.
  const QPoint other = list->visualItemRect(list->item(5)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, other);
  EXPECT_EQ(selects.count(), 1);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(list->currentRow(), 5);

  // The click moved the current row from 4 to 5, so the previous row to return to is 4.
  list->RollackPreItem();
  EXPECT_EQ(list->currentRow(), 4);
}

TEST_F(PagedList, WithoutTheAutomaticBackgroundThePreviousRowIsStillKept) {
  auto* list = Make<CSwitchPageList>(&screen, 6, 1, 3);
  list->SetAutoDrawItemBackground(false);
  QSignalSpy changes(list, SIGNAL(CurrentItemChange(QString)));
  list->SetCurrentItem(0);
  list->SetCurrentItem(4);
  // Switching the drawing off also silences CurrentItemChange, and the item gets no background
  // data at all. PreRow is still updated, so going back works and returns from page 2 to page 1.
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(list->item(4)->data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(list->PreRow(), 0);
  list->RollackPreItem();
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->GetCurrentPageIndex(), 1);
}

TEST_F(PagedList, TheBackgroundPathIsCopied) {
  auto* list = Make<CSwitchPageList>(&screen, 2, 1, 2);
  {
    std::string path = "/phone/resource/theme/default/image/test/other.png";
    list->SetItemBGImagePath(path.c_str());
    // Overwrites the characters in place with the same length, so a list that had kept only the
    // pointer would now read a row of x. Null is ignored afterwards and the stored path stays.
    path.assign(path.size(), 'x');
  }
  list->SetItemBGImagePath(nullptr);
  EXPECT_EQ(list->ItemBGImagePath(), QByteArray("/phone/resource/theme/default/image/test/other.png"));
  // An item that was never added to a list has no owner, so the test deletes it itself.
  auto* item = new CSwitchPageListViewItem;
  EXPECT_EQ(item->objectName(), "CSwitchPageListViewItem");
  EXPECT_EQ(item->GetClickAction(), "");
  item->SetClickAction(nullptr);
  EXPECT_EQ(item->GetClickAction(), "");
  delete item;
}

}  // namespace
