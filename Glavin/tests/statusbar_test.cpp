// The status bar: layout, placement of fixed and ordinary items from either
// edge, removal, blinking and the long press. Real widgets offscreen.
#include "Glavin/statusbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

#include "Glavin/datetimelabel.h"
#include "Glavin/mystyle.h"
#include "testkit/qt_app.h"

namespace {

// Fixture whose helpers add 30x30 items and read back their positions and visibility in list
// order. That order decides placement, so one comparison of the two vectors shows where items went
// and which no longer fit.
class StatusBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
    qRegisterMetaType<qUIPushButton*>("qUIPushButton*");
  }
  static std::vector<int> Xs(const frmStatusBar& bar) {
    std::vector<int> xs;
    for (STBPushButton* item : bar.Items()) xs.push_back(item->x());
    return xs;
  }
  static std::vector<bool> Visible(const frmStatusBar& bar) {
    std::vector<bool> v;
    // isHidden() gives the item's own state, whereas isVisible() would also be false when the
    // screen has not been shown.
    for (STBPushButton* item : bar.Items()) v.push_back(!item->isHidden());
    return v;
  }
  static int Add(frmStatusBar& bar, int id, bool fixed, int flash = -1) {
    return bar.AddItem(id, "p1", "p2", "/phone/resource/theme/default/image/icon/none.png", QSize(30, 30),
                       fixed, flash);
  }
  // Raises the timer's signal by name, so a tick needs no waiting and can even come from a stopped
  // timer.
  static void Fire(QTimer* timer) { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout")); }
};

TEST_F(StatusBar, Layout) {
  QWidget screen;
  frmStatusBar bar(&screen);
  EXPECT_EQ(bar.objectName(), "frmStatusBar");
  EXPECT_EQ(bar.size(), QSize(588, 50));
  EXPECT_EQ(bar.frameStyle(), 0);
  EXPECT_TRUE(bar.autoFillBackground());
  EXPECT_EQ(bar.AlignType(), STATUS_BAR_ALIGN_RIGHT);
  EXPECT_EQ(bar.IconBar()->objectName(), "frmIconBar");
  EXPECT_EQ(bar.IconBar()->geometry(), QRect(300, 0, 285, 50));
  EXPECT_EQ(bar.IconBar()->frameStyle(), 0);
  EXPECT_EQ(bar.GetBtnMenu()->geometry(), QRect(0, 0, 100, 50));
  EXPECT_EQ(bar.GetBtnMenu()->m_strIconImage, "/phone/resource/theme/default/image/icon/icon_menu.png");
  // In Qt's alignment flags 0x84 is centred both ways. The account button's 0x81 below is left and
  // vertically centred.
  EXPECT_EQ(bar.GetBtnMenu()->m_iIconAlign, 0x84);
  EXPECT_EQ(bar.DateTime()->geometry(), QRect(110, 0, 200, 25));
  EXPECT_EQ(bar.DateTime()->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(bar.BtnAccount()->geometry(), QRect(110, 25, 200, 25));
  EXPECT_EQ(bar.BtnAccount()->m_iTextAlign, 0x81);
  EXPECT_TRUE(bar.BtnAccount()->m_bTransparent);
  EXPECT_EQ(bar.BtnAccount()->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::white));
  EXPECT_EQ(bar.GetTimeFmt(), 0);
  EXPECT_EQ(bar.GetDateFrm(), 0);
  // The date format comes first and the time format second, despite the method's name.
  bar.SetTimeFmt(2, 1);
  EXPECT_EQ(bar.GetTimeFmt(), 1);
  EXPECT_EQ(bar.GetDateFrm(), 2);
  frmStatusBar left(STATUS_BAR_ALIGN_LEFT, &screen);
  EXPECT_EQ(left.AlignType(), STATUS_BAR_ALIGN_LEFT);
}

TEST_F(StatusBar, FromTheRightThreeItemsAndARemoval) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(Add(bar, id, false), 1);
  // The area is 285 wide with a 12-pixel margin: 285 - 12 - 30 = 243. Each further item sits 42 to
  // the left, its own 30 plus a gap of 12.
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201, 159}));
  EXPECT_EQ(bar.Items()[0]->geometry(), QRect(243, 10, 30, 30));
  EXPECT_EQ(bar.Items()[0]->parent(), bar.IconBar());
  EXPECT_EQ(bar.Items()[0]->objectName(), "STBPushButton");
  EXPECT_EQ(bar.Items()[0]->m_strParam1, "p1");
  EXPECT_EQ(bar.Items()[0]->m_strParam2, "p2");
  EXPECT_EQ(bar.DeleteItem(1, false), 1);
  // Items 2 and 3 close the gap, moving 42 pixels to the right into the places of their
  // predecessors.
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201}));
  EXPECT_EQ(Visible(bar), (std::vector<bool>{true, true}));
  EXPECT_EQ(bar.GetStatusItemByID(1), nullptr);
  EXPECT_EQ(bar.DeleteItem(1, false), 0);
  // An item is removed only when the flag matches its kind, so a wrong flag leaves the list as it
  // was.
  EXPECT_EQ(bar.DeleteItem(2, true), 0) << "wrong fixed flag";
  EXPECT_EQ(bar.Items().size(), 2);
}

TEST_F(StatusBar, FromTheLeftFixedItemsComeFirst) {
  QWidget screen;
  frmStatusBar bar(STATUS_BAR_ALIGN_LEFT, &screen);
  screen.show();
  ASSERT_EQ(Add(bar, 1, true), 1);
  ASSERT_EQ(Add(bar, 2, true), 1);
  ASSERT_EQ(Add(bar, 3, false), 1);
  EXPECT_EQ(Xs(bar), (std::vector<int>{12, 54, 96}));
  EXPECT_EQ(bar.FixItemCount(), 2);
  // A fixed item added later goes after the fixed ones and pushes the rest.
  ASSERT_EQ(Add(bar, 4, true), 1);
  EXPECT_EQ(Xs(bar), (std::vector<int>{12, 54, 96, 138}));
  // Item 4 takes the place after fixed items 1 and 2, and ordinary item 3 moves from 96 to 138.
  EXPECT_EQ(bar.GetStatusItemByID(4)->x(), 96);
  EXPECT_EQ(bar.DeleteItem(1, false), 0);
  EXPECT_EQ(bar.DeleteItem(3, true), 0);
  EXPECT_EQ(bar.DeleteItem(1, true), 1);
  EXPECT_EQ(Xs(bar), (std::vector<int>{12, 54, 96}));
  // Three items were fixed after the late addition, so removing one leaves 2. Removing ordinary
  // item 3 below must not lower the count.
  EXPECT_EQ(bar.FixItemCount(), 2);
  EXPECT_EQ(bar.DeleteItem(3, false), 1);
  EXPECT_EQ(bar.FixItemCount(), 2);
}

TEST_F(StatusBar, AnItemWithoutRoomIsPushedInAfterTheFixedOnes) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  for (int id = 1; id <= 6; ++id) ASSERT_EQ(Add(bar, id, false), 1);
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201, 159, 117, 75, 33}));
  ASSERT_EQ(Add(bar, 7, false), 1);
  // Room for six only: the new one takes the first place, the others move
  // outward and the last one, 12 px or closer to the edge, is hidden.
  EXPECT_EQ(bar.Items()[0]->m_iItemId, 7);
  // After x 33 the next place is 33 - 42 = -9, outside the area. The list is now 7, 1, 2, 3, 4, 5,
  // 6, so it is item 6 that gets hidden.
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201, 159, 117, 75, 33, -9}));
  EXPECT_EQ(Visible(bar), (std::vector<bool>{true, true, true, true, true, true, false}));
  // Removing one brings it back.
  EXPECT_EQ(bar.DeleteItem(3, false), 1);
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201, 159, 117, 75, 33}));
  EXPECT_EQ(Visible(bar), (std::vector<bool>{true, true, true, true, true, true}));
}

TEST_F(StatusBar, UpdatingAnIdKeepsItsPlaceAndFixedState) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  ASSERT_EQ(Add(bar, 1, true), 1);
  ASSERT_EQ(Add(bar, 2, false), 1);
  // The id is already present, so the call updates the item in place. The fixed flag passed here
  // is ignored, and the fixed count checked below stays 1.
  ASSERT_EQ(bar.AddItem(2, "a", "b", "/phone/x.png", QSize(30, 30), true, 500), 1);
  STBPushButton* item = bar.GetStatusItemByID(2);
  EXPECT_EQ(item->m_strParam1, "a");
  EXPECT_EQ(item->m_strParam2, "b");
  EXPECT_EQ(item->m_strIcon, "/phone/x.png");
  EXPECT_EQ(item->m_strNormalImage, "/phone/x.png");
  EXPECT_EQ(item->m_iFlashInterval, 500);
  EXPECT_EQ(item->m_pFlashTimer, nullptr) << "a new period only for new items";
  EXPECT_EQ(item->x(), 201);
  EXPECT_EQ(bar.FixItemCount(), 1);
  EXPECT_EQ(bar.Items().size(), 2);

  QSTBItem records[] = {{2, "c", "d", "/phone/y.png", QSize(30, 30), -1},
                        {3, "e", "f", "/phone/z.png", QSize(30, 30), -1}};
  // The result 1 means success, not a number of items: record 2 is updated and record 3 is
  // appended.
  EXPECT_EQ(bar.AddItem(records, 2, false), 1);
  EXPECT_EQ(item->m_strParam1, "c");
  EXPECT_EQ(item->m_strNormalImage, "/phone/x.png") << "the array does not touch backgrounds";
  EXPECT_EQ(Xs(bar), (std::vector<int>{243, 201, 159}));
  EXPECT_EQ(bar.AddItem(records, 0, false), 0);
  EXPECT_EQ(bar.AddItem(nullptr, 2, false), 0);
  // A typed null pointer is needed to choose the overload that takes a button.
  STBPushButton* none = nullptr;
  EXPECT_EQ(bar.AddItem(none, false), 0);
}

TEST_F(StatusBar, SettersRefuseOutOfRangeValues) {
  QWidget screen;
  frmStatusBar bar(&screen);
  bar.SetAlignType(static_cast<STATUS_BAR_ALIGN_TYPE>(5));
  EXPECT_EQ(bar.AlignType(), STATUS_BAR_ALIGN_RIGHT);
  bar.SetFixItemCount(-1);
  EXPECT_EQ(bar.FixItemCount(), 0);
  EXPECT_EQ(bar.GetItemOffsetCx(42), 42);
  bar.SetAlignType(STATUS_BAR_ALIGN_LEFT);
  // The sign is the direction in which items close a gap: to the right when aligned right, to the
  // left when aligned left.
  EXPECT_EQ(bar.GetItemOffsetCx(42), -42);
  // Another stored type places nothing.
  bar.SetAlignType(static_cast<STATUS_BAR_ALIGN_TYPE>(1));
  EXPECT_EQ(bar.GetItemOffsetCx(42), 0);
  QSize size(30, 30);
  // This is Qt's null rectangle, with zero width and height, and means that no place was found.
  EXPECT_EQ(bar.GetItemRect(size, false), QRect(QPoint(0, 0), QPoint(-1, -1)));
  QSize tall(30, 60);
  bar.SetAlignType(STATUS_BAR_ALIGN_LEFT);
  // Centring gives (50 - 60) / 2 = -5, which is raised to 0. For a height of 31 the 9.5 is rounded
  // down to 9.
  EXPECT_EQ(bar.GetItemRect(tall, false).top(), 0) << "never above the area";
  QSize odd(30, 31);
  EXPECT_EQ(bar.GetItemRect(odd, false).top(), 9);
}

TEST_F(StatusBar, BlinkingStopsForGood) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  ASSERT_EQ(Add(bar, 1, false, 500), 1);
  ASSERT_EQ(Add(bar, 2, false, -1), 1);
  STBPushButton* item = bar.GetStatusItemByID(1);
  EXPECT_EQ(bar.GetStatusItemByID(2)->m_pFlashTimer, nullptr) << "-1 never blinks";
  ASSERT_NE(item->m_pFlashTimer, nullptr);
  EXPECT_TRUE(item->m_pFlashTimer->isActive());
  EXPECT_EQ(item->m_pFlashTimer->interval(), 500);
  EXPECT_FALSE(item->m_pFlashTimer->isSingleShot());
  // One tick hides the item and the next shows it again.
  Fire(item->m_pFlashTimer);
  EXPECT_TRUE(item->isHidden());
  Fire(item->m_pFlashTimer);
  EXPECT_FALSE(item->isHidden());
  // A real period passes too.
  EXPECT_TRUE(testkit::ProcessEventsUntil([&] { return item->isHidden(); }, 3000));
  EXPECT_EQ(bar.DeleteItem(1, false), 1);
  // The removed item is still read here, so removal must stop the timer and hide the item without
  // freeing it at once.
  EXPECT_FALSE(item->m_pFlashTimer->isActive());
  Fire(item->m_pFlashTimer);  // even a late tick shows nothing
  EXPECT_TRUE(item->isHidden());
}

TEST_F(StatusBar, APushedOutItemDoesNotBlinkBackIn) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  for (int id = 1; id <= 5; ++id) ASSERT_EQ(Add(bar, id, false), 1);
  ASSERT_EQ(Add(bar, 6, false, 500), 1);
  ASSERT_EQ(Add(bar, 7, false), 1);
  STBPushButton* item = bar.GetStatusItemByID(6);
  ASSERT_TRUE(item->isHidden()) << "pushed out at x " << item->x();
  Fire(item->m_pFlashTimer);
  // Item 6 is hidden for lack of room, not by its blinking. A tick must tell the two apart, or the
  // item would be drawn outside the area.
  EXPECT_TRUE(item->isHidden());
}

TEST_F(StatusBar, LongPressThenClickAndButtons) {
  QWidget screen;
  frmStatusBar bar(&screen);
  screen.show();
  ASSERT_EQ(Add(bar, 1, false), 1);
  STBPushButton* item = bar.GetStatusItemByID(1);
  QSignalSpy longPress(&bar, SIGNAL(longPressItem(qUIPushButton*)));
  QSignalSpy clicked(&bar, SIGNAL(clickedItem(qUIPushButton*)));
  QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
  ASSERT_TRUE(item->m_pLongPressTimer->isActive());
  EXPECT_EQ(item->m_pLongPressTimer->interval(), 3000);
  // Fires the hold by hand instead of waiting three seconds. The timer must then stop, or a longer
  // hold would report again.
  Fire(item->m_pLongPressTimer);
  EXPECT_FALSE(item->m_pLongPressTimer->isActive());
  ASSERT_EQ(longPress.count(), 1);
  EXPECT_EQ(qvariant_cast<qUIPushButton*>(longPress.at(0).at(0)), item);
  EXPECT_EQ(clicked.count(), 0);
  QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
  EXPECT_EQ(longPress.count(), 1);
  // The release after a long press still counts as a click, so a receiver gets both signals for
  // one touch.
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(qvariant_cast<qUIPushButton*>(clicked.at(0).at(0)), item);
  // A tap: released before the hold, no long press.
  QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_FALSE(item->m_pLongPressTimer->isActive());
  EXPECT_EQ(longPress.count(), 1);

  QSignalSpy menu(&bar, SIGNAL(clickedMenu(qUIPushButton*)));
  QSignalSpy account(&bar, SIGNAL(clickedAccount(qUIPushButton*)));
  QTest::mouseClick(bar.GetBtnMenu(), Qt::LeftButton);
  QTest::mouseClick(bar.BtnAccount(), Qt::LeftButton);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(qvariant_cast<qUIPushButton*>(menu.at(0).at(0)), bar.GetBtnMenu());
  ASSERT_EQ(account.count(), 1);
  bar.SetAccountCaption("1001@pbx");
  EXPECT_EQ(bar.BtnAccount()->text(), "1001@pbx");
}

TEST_F(StatusBar, DeleteAllItems) {
  QWidget screen;
  frmStatusBar bar(&screen);
  EXPECT_EQ(bar.DeleteAllItem(), 1);
  ASSERT_EQ(Add(bar, 1, true, 500), 1);
  ASSERT_EQ(Add(bar, 2, false), 1);
  // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
  // where a plain pointer could not.
  QPointer<STBPushButton> item = bar.GetStatusItemByID(1);
  EXPECT_EQ(bar.DeleteAllItem(), 1);
  EXPECT_TRUE(bar.Items().isEmpty());
  EXPECT_EQ(bar.FixItemCount(), 0);
  // The items are deleted later through the event queue; this delivers those pending deletions
  // now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(item.isNull());
  ASSERT_EQ(Add(bar, 3, false), 1);
  // The first place is free again, so placement starts afresh from the right edge.
  EXPECT_EQ(bar.Items()[0]->x(), 243);
}

TEST_F(StatusBar, MenuPicturesAndIcon) {
  QWidget screen;
  frmStatusBar bar(&screen);
  bar.setMenu3StatePic("/n.png", "/p.png", "/d.png");
  EXPECT_EQ(bar.GetBtnMenu()->m_strNormalImage, "/n.png");
  EXPECT_EQ(bar.GetBtnMenu()->m_strPressedImage, "/p.png");
  EXPECT_EQ(bar.GetBtnMenu()->m_strDisabledImage, "/d.png");
  bar.setMenuIcon("/i.png", 0);
  EXPECT_EQ(bar.GetBtnMenu()->m_strIconImage, "/i.png");
  // An alignment of 0 results in centring, while a real flag such as AlignLeft is stored as given.
  EXPECT_EQ(bar.GetBtnMenu()->m_iIconAlign, 0x84);
  bar.setMenuIcon("/i.png", Qt::AlignLeft);
  EXPECT_EQ(bar.GetBtnMenu()->m_iIconAlign, static_cast<int>(Qt::AlignLeft));
}

}  // namespace
