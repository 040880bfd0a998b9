// The menu view on the shared menu records, and its page arrows.
#include "Glavin/menuview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Glavin/languagehelper.h"
#include "Glavin/mystyle.h"
#include "Glavin/uipushbutton.h"
#include "testkit/qt_app.h"
#include "zintor/zintor.h"

namespace {

// A menu item list and the items it points at.
struct Menu {
  // items owns the records, pointers is the list of them that the view reads, and list refers to
  // pointers by address. A Menu must therefore stay where it was built and live through the load
  // call; a moved one would leave list pointing into the old object.
  std::vector<std::unique_ptr<MenuItemData>> items;
  std::list<MenuItemData*> pointers;
  MenuItemListData list;
  explicit Menu(int n, const std::string& prefix = "Item") {
    for (int i = 0; i < n; ++i)
      Add(prefix + std::to_string(i), "OpenMenu(menu" + std::to_string(i) + ".xml)");
    list.m_strClickAction = "OpenMenu(menu_list.xml)";
    // The address is set even for a Menu of 0 items, so records added later are seen through the
    // same list.
    list.m_pItemList = &pointers;
  }
  void Add(const std::string& name, const std::string& action) {
    // The record lives on the heap, so the pointer stored in the list stays valid when the vector
    // grows and moves its elements.
    auto item = std::make_unique<MenuItemData>();
    item->m_strDisplayName = name;
    item->m_strClickAction = action;
    item->m_strLongClickAction = "long_" + name;
    pointers.push_back(item.get());
    items.push_back(std::move(item));
  }
};

// The style is set once for the whole suite, while each test gets a new screen and view. The theme
// is loaded before the view is built, and the view is a child of screen, which deletes it at the
// end of the test; no test deletes it.
class MenuViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
  }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    screen.resize(800, 480);
    view = new CMenuView(&screen);
    view->setGeometry(0, 0, 600, 360);
    // Six of these rows fit one page of the 360 px high view: each gets a band of 60 px and asks
    // for 58.
    view->SetItemSize(QSize(590, 58));
  }
  QWidget screen;
  CMenuView* view = nullptr;
};

TEST_F(MenuViewTest, LoadsAtMostThreeHundredRowsPerList) {
  Menu big(350);
  ASSERT_TRUE(view->LoadMenuItemData(&big.list));
  // The limit holds for one call and not for the view: 300 of the 350 records are taken, and a
  // second load of 10 then brings the count to 310.
  EXPECT_EQ(view->count(), 300);
  Menu more(10);
  ASSERT_TRUE(view->LoadMenuItemData(&more.list));
  EXPECT_EQ(view->count(), 310) << "appended after the rows there";
  auto* row = static_cast<CMenuViewItem*>(view->item(5));
  EXPECT_EQ(row->GetClickAction(), "OpenMenu(menu5.xml)");
  EXPECT_EQ(row->GetLongPressAction(), "long_Item5");
  EXPECT_EQ(row->GetShowName(), "Item5");
  // The flags are compared as a whole, so those a QListWidgetItem has by default, such as dragging
  // and checking by the user, must be off.
  EXPECT_EQ(row->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  EXPECT_EQ(row->data(Qt::SizeHintRole).toSize(), QSize(590, 58));
  EXPECT_EQ(row->data(Qt::TextAlignmentRole).toInt(), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_FALSE(view->LoadMenuItemData(nullptr));
  // A record whose item list was not set is refused in the same way as a null pointer.
  MenuItemListData empty;
  EXPECT_FALSE(view->LoadMenuItemData(&empty));
}

TEST_F(MenuViewTest, ReloadsInPlace) {
  Menu five(5);
  ASSERT_TRUE(view->LoadMenuItemData(&five.list));
  // A row is made current so that the reload has a selection to clear; below, both the row and the
  // item must be gone.
  view->setCurrentRow(2);
  // The address is kept to tell a refilled row from a new one with the same text.
  QListWidgetItem* first = view->item(0);
  Menu three(3, "New");
  ASSERT_TRUE(view->ReLoadMenuItemData(&three.list));
  EXPECT_EQ(view->count(), 3);
  EXPECT_EQ(view->item(0), first) << "rows refilled, not replaced";
  EXPECT_EQ(static_cast<CMenuViewItem*>(view->item(0))->GetShowName(), "New0");
  EXPECT_EQ(view->currentRow(), -1);
  EXPECT_EQ(view->currentItem(), nullptr);

  Menu fiveAgain(5);
  ASSERT_TRUE(view->ReLoadMenuItemData(&fiveAgain.list));
  // Growing from five rows to eight refills the old rows and adds three. The last row is checked
  // for its size hint too, since a row added by a reload needs the same set-up as a loaded one.
  Menu eight(8, "Eight");
  ASSERT_TRUE(view->ReLoadMenuItemData(&eight.list));
  EXPECT_EQ(view->count(), 8);
  EXPECT_EQ(static_cast<CMenuViewItem*>(view->item(7))->GetShowName(), "Eight7");
  EXPECT_EQ(view->item(7)->data(Qt::SizeHintRole).toSize(), QSize(590, 58));

  MenuItemListData nullList;
  EXPECT_FALSE(view->ReLoadMenuItemData(&nullList));
  EXPECT_FALSE(view->ReLoadMenuItemData(nullptr));
  // A refused reload leaves the rows as they were and does not empty the view.
  EXPECT_EQ(view->count(), 8);
}

TEST_F(MenuViewTest, NamesAreMarkedByTheTitleRule) {
  Menu menu(0);
  menu.Add("Friends", "OpenSubPage(remote_phonebook_3)");
  menu.Add("Features", "OpenMenu(menu_list.xml)");
  ASSERT_TRUE(view->LoadMenuItemData(&menu.list));
  // The click action decides: the name of the remote phone book entry stays plain text, while the
  // entry that opens a menu gets a translation marker.
  EXPECT_EQ(view->item(0)->text(), "Friends");
  EXPECT_EQ(view->item(1)->text(), GetLanguageHelper()->TranslateText("Features"));
  // This makes sure the check above compared a real marker, ?`08Features, and not an unchanged
  // name.
  EXPECT_NE(view->item(1)->text(), "Features");
}

TEST_F(MenuViewTest, OnWidgetShowSelectsAndReportsTheFirstItem) {
  QSignalSpy clicks(view, SIGNAL(ItemClick(QString)));
  view->OnWidgetShow();
  EXPECT_EQ(clicks.count(), 0) << "empty view";
  Menu menu(4);
  ASSERT_TRUE(view->LoadMenuItemData(&menu.list));
  view->setMatrixGrid(1, 6);
  view->OnWidgetShow();
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toString(), "OpenMenu(menu0.xml)");
  EXPECT_EQ(view->currentRow(), 0);
}

TEST_F(MenuViewTest, APressInTheFirstRowBandSelectsThePagesFirstRow) {
  Menu menu(12);
  ASSERT_TRUE(view->LoadMenuItemData(&menu.list));
  // Twelve rows at six to a page make two pages, so page 2 starts at row 6.
  view->setMatrixGrid(1, 6);  // 360 / 6 = 60 px bands
  screen.show();
  view->ShowPage(2);
  QSignalSpy selects(view, SIGNAL(ClickSelectItem(QString)));
  QSignalSpy clicks(view, SIGNAL(ItemClick(QString)));
  // The point at y 30 lies in the first band, 0 to 59, and so selects row 6 of page 2 and not row
  // 0.
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
  EXPECT_EQ(view->currentRow(), 6);
  EXPECT_EQ(selects.count(), 0);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
  // Another band: the paged list's handling (ClickSelectItem on the current row).
  const QPoint second = view->visualItemRect(view->item(7)).center();
  // This guards the test itself: the centre of row 7 must lie below the first band, or the click
  // would take the path tested above.
  ASSERT_GT(second.y(), 60);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, second);
  EXPECT_EQ(view->currentRow(), 7);
  // One signal in all, and it names menu7, so the press and release in the first band sent no
  // ItemClick.
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toString(), "OpenMenu(menu7.xml)");
}

TEST_F(MenuViewTest, ArrowsPageTheViewAndShowTheEnds) {
  CMenuViewPageManager arrows(view, &screen);
  qUIPushButton* up = arrows.UpButton();
  qUIPushButton* down = arrows.DownButton();
  EXPECT_EQ(up->geometry(), QRect(0, 0, 96, 50));
  EXPECT_EQ(down->geometry(), QRect(96, 0, 96, 50));
  EXPECT_EQ(up->m_strNormalImage, "/phone/resource/theme/default/image/arrows/arrows_up2.png");
  EXPECT_EQ(down->m_strPressedImage, "/phone/resource/theme/default/image/arrows/arrows_down1.png");
  Menu one(3);
  ASSERT_TRUE(view->LoadMenuItemData(&one.list));
  view->setMatrixGrid(1, 6);
  // Three rows fill half a page, so the only page is both first and last and each arrow shows its
  // end image.
  EXPECT_EQ(up->m_strIconImage, "/phone/resource/theme/default/image/arrows/arrows_up1.png");
  EXPECT_EQ(down->m_strIconImage, "/phone/resource/theme/default/image/arrows/arrows_down1.png")
      << "one page: first and last at once";

  // Fifteen rows at six to a page make three pages of 6, 6 and 3. Page 2 lies between the ends,
  // where both end images are cleared; the second click reaches the last page.
  Menu three(15);
  ASSERT_TRUE(view->ReLoadMenuItemData(&three.list));
  view->ShowPage(1);
  screen.show();
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  EXPECT_EQ(up->m_strIconImage, "");
  EXPECT_EQ(down->m_strIconImage, "");
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(down->m_strIconImage, "/phone/resource/theme/default/image/arrows/arrows_down1.png");
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  EXPECT_EQ(down->m_strIconImage, "");

  CMenuViewPageManager loose(nullptr, &screen);
  // Without a view there is no page count to compare with, and reporting page 1 leaves the up
  // arrow without its end image.
  loose.OnMenuViewPageChange(1);
  EXPECT_EQ(loose.UpButton()->m_strIconImage, "");
}

}  // namespace
