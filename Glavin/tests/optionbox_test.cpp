// Option box: layouts by the number of options, pages and the page bar, the
// radio mark, exec() results through the manager, the manager's box.
#include "Glavin/optionbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Glavin/languagehelper.h"
#include "Glavin/myscrollbar.h"
#include "Glavin/mystyle.h"
#include "Glavin/switchpagelist.h"
#include "Glavin/uipushbutton.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Builds option boxes from numbered options and checks their layout, paging, results and lifetime.
// Options makes the items, Make passes them to the manager with the 800 by 480 screen as parent,
// and the box is then either inspected directly or run through Exec, which performs a user action
// inside the modal loop and returns the result. The manager is shared state: while a box lives it
// hands back that same box, so a test has to close or delete one before it can get another. It
// also remembers the last clicked action until it is released.
std::list<OptionItemData> Options(int n) {
  std::list<OptionItemData> options;
  for (int i = 0; i < n; ++i) {
    OptionItemData d;
    d.m_nIndex = i;
    d.m_strDisplayName = "Option " + std::to_string(i);
    d.m_strAction = "act" + std::to_string(i);
    options.push_back(d);
  }
  return options;
}

class OptionBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    // The application takes ownership of the style.
    QApplication::setStyle(new qMyStyle);
  }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    themeimages::WriteAt(CDlgOptionBox::kSmallImage, QSize(480, 250), Qt::darkCyan);
    themeimages::WriteAt(CDlgOptionBox::kLargeImage, QSize(480, 300), Qt::darkBlue);
    themeimages::WriteAt(CDlgOptionBox::kRadioImage, QSize(32, 32), Qt::red);
    screen.resize(800, 480);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // Taken before the test makes a box, so TearDown can tell whether the count of modal dialogs
    // has returned to its starting value.
    total = CModalDialogBase::GetModalDialogTotal();
  }
  void TearDown() override {
    OptionBoxManager::ReleaseInstance();
    // Deletions requested with deleteLater() wait for an event loop, and none runs here, so they
    // are forced through before the dialogs are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), total) << "every box went";
  }
  // exec() with the action done once the box is open; the result.
  static int Exec(CDlgOptionBox* box, const std::function<void(CDlgOptionBox*)>& action) {
    // The guard turns null when the box is destroyed. It protects the queued action from a dead
    // pointer and later proves the deletion.
    QPointer<CDlgOptionBox> guard(box);
    // A zero timer fires only once an event loop runs, which here is the one inside exec(), so the
    // action meets an open box.
    QTimer::singleShot(0, [guard, action] {
      if (guard.isNull()) return;
      QApplication::setActiveWindow(guard.data());
      action(guard.data());
    });
    const int result = box->exec();
    // Without this the box could still be waiting for its deferred deletion and the guard check
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a closed box deletes itself";
    return result;
  }
  static void ClickRow(CDlgOptionBox* box, int row) {
    CSwitchPageList* list = box->List();
    // visualItemRect() is in viewport coordinates, so the click is sent to the viewport and not to
    // the list.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
  static std::vector<int> ShownRows(CDlgOptionBox* box) {
    std::vector<int> rows;
    // Rows of other pages stay in the list but are hidden, so count() gives all the options and
    // the visible rows give the page.
    for (int r = 0; r < box->List()->count(); ++r)
      if (!box->List()->isRowHidden(r)) rows.push_back(r);
    return rows;
  }
  static QString Text(CDlgOptionBox* box) { return box->PageBar()->m_strScrollText; }
  CDlgOptionBox* Make(int n, const std::string& accept = "", int selected = -1) {
    return OptionBoxManager::GetInstance()->CreateOptionBox(Options(n), &screen, selected, accept, "Title");
  }

  QWidget screen;
  int total = 0;
};

TEST_F(OptionBox, LayoutsByTheNumberOfOptions) {
  CDlgOptionBox* three = Make(3);
  // The box is centred on the screen: (800 - 480) / 2 = 160 and (480 - 250) / 2 = 115.
  EXPECT_EQ(three->geometry(), QRect(160, 115, 480, 250));
  EXPECT_EQ(three->palette().brush(QPalette::Active, QPalette::Window).texture().size(), QSize(480, 250));
  // The list is one pixel wider than the box on each side, and its height allows 52 per row: 156
  // for three options, 208 for four.
  EXPECT_EQ(three->List()->geometry(), QRect(-1, 47, 482, 156));
  EXPECT_EQ(three->List()->count(), 3);
  EXPECT_EQ(ShownRows(three), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(three->PageBar(), nullptr);
  EXPECT_EQ(three->AcceptButton()->geometry(), QRect(8, 205, 110, 40));
  EXPECT_EQ(three->CancelButton()->geometry(), QRect(362, 205, 110, 40));
  EXPECT_EQ(three->CancelButton()->objectName(), "btnCancel");
  EXPECT_EQ(GetLanguageHelper()->ParseLangText(three->CancelButton()->text()), "Cancel");
  EXPECT_EQ(GetLanguageHelper()->ParseLangText(three->TitleLabel()->text()), "Title");
  EXPECT_EQ(three->TitleLabel()->geometry(), QRect(15, 0, 170, 50));
  EXPECT_EQ(three->List()->item(1)->text(), "Option 1");
  EXPECT_EQ(three->List()->item(1)->sizeHint(), QSize(480, 49));
  // 0x81 is Qt::AlignLeft (0x01) together with Qt::AlignVCenter (0x80).
  EXPECT_EQ(three->List()->item(1)->textAlignment(), 0x81);
  // Deleted so that the next Make gives a new box and not this one.
  delete three;

  CDlgOptionBox* four = Make(4);
  // The fourth option switches to the larger image, and the box is centred again: (480 - 300) / 2
  // = 90.
  EXPECT_EQ(four->geometry(), QRect(160, 90, 480, 300));
  EXPECT_EQ(four->palette().brush(QPalette::Active, QPalette::Window).texture().size(), QSize(480, 300));
  EXPECT_EQ(four->List()->geometry(), QRect(-1, 47, 482, 208));
  EXPECT_EQ(four->PageBar(), nullptr);
  EXPECT_EQ(four->AcceptButton()->geometry(), QRect(8, 255, 110, 40));
  four->show();
  EXPECT_EQ(four->geometry(), QRect(160, 90, 480, 300)) << "showing keeps the layout";
  delete four;
}

TEST_F(OptionBox, NineOptionsTurnPagesWithThePageBarText) {
  CDlgOptionBox* box = Make(9);
  // Four rows fit on a page, so nine options need three pages, the last holding row 8 alone, and
  // the page bar appears.
  ASSERT_NE(box->PageBar(), nullptr);
  EXPECT_EQ(box->PageBar()->geometry(), QRect(442, 50, 37, 198));
  EXPECT_EQ(Text(box), "1/3");
  EXPECT_EQ(ShownRows(box), (std::vector<int>{0, 1, 2, 3}));
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(Text(box), "2/3");
  EXPECT_EQ(ShownRows(box), (std::vector<int>{4, 5, 6, 7}));
  // The first of these two keys reaches page 3 and the second wraps to page 1. The Up key below
  // wraps the other way.
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(Text(box), "1/3");
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(Text(box), "3/3");
  EXPECT_EQ(ShownRows(box), (std::vector<int>{8}));
  box->PageBar()->EmitSignal("down");  // an arrow: the page first, the text second
  EXPECT_EQ(Text(box), "1/3");
  box->PageBar()->EmitSignal("up");
  EXPECT_EQ(Text(box), "3/3");
  delete box;
}

// The result depends on whether an accept text was given. Without one, a clicked option returns 1.
// With one, the accept button or Return gives 1 and a clicked option gives 2. Cancel and Escape
// return 0.
TEST_F(OptionBox, AnOptionClosesTheBoxAndLeavesItsAction) {
  EXPECT_EQ(Exec(Make(3), [](CDlgOptionBox* b) { ClickRow(b, 1); }), 1);
  EXPECT_EQ(OptionBoxManager::GetInstance()->GetClickedAction(), "act1");

  CDlgOptionBox* box = Make(5, "Select");
  // Creating a box does not show it; exec() does.
  EXPECT_TRUE(box->isHidden());
  EXPECT_EQ(Exec(box,
                 [](CDlgOptionBox* b) {
                   EXPECT_TRUE(b->IsBtnAcceptVisible());
                   EXPECT_EQ(GetLanguageHelper()->ParseLangText(b->AcceptButton()->text()), "Select");
                   ClickRow(b, 3);
                 }),
            2);
  EXPECT_EQ(OptionBoxManager::GetInstance()->GetClickedAction(), "act3");
  EXPECT_EQ(
      Exec(Make(5, "Select"), [](CDlgOptionBox* b) { QTest::mouseClick(b->AcceptButton(), Qt::LeftButton); }),
      1);
  // Accepting stores no action of its own, so the one left by the earlier row click is still
  // there.
  EXPECT_EQ(OptionBoxManager::GetInstance()->GetClickedAction(), "act3") << "unchanged";
  EXPECT_EQ(Exec(Make(5, "Select"), [](CDlgOptionBox* b) { QTest::keyClick(b, Qt::Key_Return); }), 1);
  EXPECT_EQ(Exec(Make(2), [](CDlgOptionBox* b) { QTest::mouseClick(b->CancelButton(), Qt::LeftButton); }), 0);
  EXPECT_EQ(Exec(Make(2), [](CDlgOptionBox* b) { QTest::keyClick(b, Qt::Key_Escape); }), 0);
  EXPECT_EQ(Exec(Make(2),
                 [](CDlgOptionBox* b) {
                   QTest::keyClick(b, Qt::Key_Return);  // no accept button: nothing
                   EXPECT_TRUE(b->isVisible());
                   QTest::mouseClick(b->CancelButton(), Qt::LeftButton);
                 }),
            0);
  // Activating another window closes the box with 2, the same value as an option clicked beside an
  // accept button. The window is declared outside the action so that it outlives the modal loop.
  QWidget other;
  EXPECT_EQ(Exec(Make(2),
                 [&other](CDlgOptionBox*) {
                   other.show();
                   QApplication::setActiveWindow(&other);
                 }),
            2);
  // The remembered action belongs to the instance, so a new manager starts with an empty one.
  OptionBoxManager::ReleaseInstance();
  EXPECT_TRUE(OptionBoxManager::GetInstance()->GetClickedAction().isEmpty());
}

TEST_F(OptionBox, TheManagerHandsOutTheOpenBoxButNeverADeletedOne) {
  OptionBoxManager* manager = OptionBoxManager::GetInstance();
  CDlgOptionBox* first = Make(3);
  // Seven options are asked for while the first box is open, but that box comes back.
  EXPECT_EQ(manager->CreateOptionBox(Options(7), nullptr, -1, "x", "y"), first);
  EXPECT_EQ(first->List()->count(), 3) << "the arguments were ignored";
  EXPECT_EQ(Exec(first, [](CDlgOptionBox* b) { ClickRow(b, 0); }), 1);
  CDlgOptionBox* second = Make(4);
  EXPECT_EQ(second->List()->count(), 4) << "a new box";
  delete second;
  CDlgOptionBox* third = Make(2);
  EXPECT_EQ(third->List()->count(), 2) << "deleted directly: forgotten too";
  delete third;
}

TEST_F(OptionBox, TheRadioMarkSitsAtTheRightEndOfTheSelectedRow) {
  // Row 2 is on the first page of a five-option box, so its mark can be placed.
  CDlgOptionBox* box = Make(5, "", 2);
  ASSERT_NE(box->RadioMark(), nullptr);
  const QRect r = box->List()->visualItemRect(box->List()->item(2));
  const QRect mark = box->RadioMark()->geometry();
  EXPECT_EQ(mark.size(), QSize(32, 32));
  // The row rectangle is relative to the list while the mark is placed in the box, so the list's
  // position is added. For a row 49 high the mark sits (49 - 32) / 2 = 8 below the row's top.
  EXPECT_EQ(mark.right(), box->List()->x() + r.right());
  EXPECT_EQ(mark.top(), box->List()->y() + r.top() + (r.height() - 32) / 2);
  EXPECT_EQ(box->RadioMark()->pixmap(Qt::ReturnByValue).size(), QSize(32, 32));
  delete box;
  // With eight options the second page holds rows 4 to 7, so the selected row is hidden at first.
  box = Make(8, "", 6);
  EXPECT_EQ(box->RadioMark(), nullptr) << "row 6 is on the second page";
  delete box;
  box = Make(3, "", 5);
  EXPECT_EQ(box->RadioMark(), nullptr) << "no such row";
  delete box;
}

TEST_F(OptionBox, OptionListsFromStringsAndSkippedNumbers) {
  std::list<OptionItemData> options = Options(4);
  // An option with the index -1 gets no row, and the following ones move up: "Option 2" lands in
  // row 1.
  std::next(options.begin())->m_nIndex = -1;
  CDlgOptionBox* box = OptionBoxManager::GetInstance()->CreateOptionBox(options, &screen, -1, "", "");
  ASSERT_EQ(box->List()->count(), 3);
  EXPECT_EQ(box->List()->item(0)->text(), "Option 0");
  EXPECT_EQ(box->List()->item(1)->text(), "Option 2");
  // The strings are appended to the three existing rows, and each serves as both the shown text
  // and the click action.
  box->SetOptionList(std::list<std::string>{"Ring", "Vibrate"});
  ASSERT_EQ(box->List()->count(), 5);
  auto* item = static_cast<CSwitchPageListViewItem*>(box->List()->item(4));
  EXPECT_EQ(item->text(), "Vibrate");
  EXPECT_EQ(item->GetClickAction(), "Vibrate");
  // A negative index is refused with null and the list does not grow.
  EXPECT_EQ(box->SetOptionItem(-3, "x", "y"), nullptr);
  EXPECT_EQ(box->List()->count(), 5);
  delete box;
}

}  // namespace
