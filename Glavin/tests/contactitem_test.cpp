// Contact rows: press ticks and the signals of each mode, check mode, reuse,
// and the label's layouts (pixel probes).
#include "Glavin/contactitem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

namespace {

// Tests a contact row from the outside, by mouse events, timer ticks and pixels. The fixture
// writes one flat-coloured picture per background state, sets up a row with known data and logs
// its signals as text, so a test can compare both content and order. Ticks are normally delivered
// by hand, which keeps the press timing exact without waiting. The paint tests build on the same
// fixture and render the row into an image, where a pixel's colour tells which picture was drawn
// there.
const QColor kNormal(10, 200, 10);
const QColor kPressed(200, 10, 10);
const QColor kSelected(10, 10, 200);
const QColor kUnselected(100, 100, 100);

class ContactRow : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built, which matters because the row member is a
  // widget and needs the application.
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    GetThemeManager()->LoadTheme("/");
    GetImageManager()->Clear();
    themeimages::WriteAt(CContactItem::kNormalBackground, QSize(174, 67), kNormal);
    themeimages::WriteAt(CContactItem::kPressedBackground, QSize(174, 67), kPressed);
    themeimages::WriteAt(CContactItem::kSelectedBackground, QSize(174, 67), kSelected);
    themeimages::WriteAt(CContactItem::kUnselectedBackground, QSize(174, 67), kUnselected);
    // Follows the writing of the pictures, so the files exist by the time the row needs them.
    row.InitData();
    row.SetIndex(4);
    row.SetContactName("Ann");
    row.SetPhoneNumber("1002");
    // Connected last, so signals sent during the set-up would not appear in the log.
    Record();
  }

  // Every signal of the row, in the order emitted.
  void Record() {
    // The signals are overloaded on (name, number) and on the index, so QOverload has to pick one.
    // Both forms log the same word: "More Ann 1002" and "More 4".
    QObject::connect(
        &row, QOverload<QString, QString>::of(&CContactItem::SignalLongPressMore),
        [this](const QString& n, const QString& p) { log.push_back("More " + (n + " " + p).toStdString()); });
    QObject::connect(&row, QOverload<int>::of(&CContactItem::SignalLongPressMore),
                     [this](int i) { log.push_back("More " + std::to_string(i)); });
    QObject::connect(
        &row, QOverload<QString, QString>::of(&CContactItem::SignalLongPressLess),
        [this](const QString& n, const QString& p) { log.push_back("Less " + (n + " " + p).toStdString()); });
    QObject::connect(&row, QOverload<int>::of(&CContactItem::SignalLongPressLess),
                     [this](int i) { log.push_back("Less " + std::to_string(i)); });
    QObject::connect(&row, QOverload<QString>::of(&CContactItem::SignalClicked),
                     [this](const QString& n) { log.push_back("Clicked " + n.toStdString()); });
    QObject::connect(&row, QOverload<int>::of(&CContactItem::SignalClicked),
                     [this](int i) { log.push_back("Clicked " + std::to_string(i)); });
    QObject::connect(&row, &CContactItem::SignalToRemoteClicked,
                     [this](int i) { log.push_back("Remote " + std::to_string(i)); });
  }

  // Sent to the row itself, at a point that lies inside the label's area.
  void Press() { QTest::mousePress(&row, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30)); }
  void Release() { QTest::mouseRelease(&row, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30)); }
  // Ticks of the press timer, delivered at once (100 ms each).
  void Ticks(int n) {
    // Calls the slot by name and at once, without the event loop. It works whether or not the
    // timer is running, which the mode 1 test relies on.
    for (int i = 0; i < n; ++i) QMetaObject::invokeMethod(&row, "OnTimerPress", Qt::DirectConnection);
  }
  // The path of the current background, not its pixels.
  QString Background() const { return row.GetInfoLabel()->GetBackGround(); }

  CContactItem row{nullptr};
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(ContactRow, ModeZeroTapsAndLongPressesByTheTicks) {
  // The label is 174 by 67 at offset 5, 5, which makes the row 179 by 72.
  EXPECT_EQ(row.geometry(), QRect(0, 0, 179, 72));
  EXPECT_EQ(row.GetInfoLabel()->geometry(), QRect(5, 5, 174, 67));
  Press();
  EXPECT_TRUE(row.PressTimer().isActive());
  EXPECT_EQ(row.PressTimer().interval(), 100);
  EXPECT_EQ(Background(), CContactItem::kPressedBackground);
  // Three ticks are far below the long-press limit, so the release reports "Less", with name and
  // number before the index.
  Ticks(3);  // a 300 ms tap
  Release();
  EXPECT_EQ(log, (Log{"Less Ann 1002", "Less 4"}));
  EXPECT_EQ(Background(), CContactItem::kNormalBackground);
  EXPECT_FALSE(row.PressTimer().isActive());

  log.clear();
  Press();
  // The limit differs by one tick: while held, the press is reported at the 11th tick, but a
  // release after 10 ticks already counts as long.
  Ticks(10);
  EXPECT_TRUE(log.empty()) << "1000 ms is not yet reported";
  Ticks(1);  // 1100 ms: reported while held
  EXPECT_EQ(log, (Log{"More Ann 1002", "More 4"}));
  EXPECT_FALSE(row.PressTimer().isActive());
  Release();
  // The long press was already reported while held, so the release must not add a second report.
  EXPECT_EQ(log.size(), 2u) << "nothing more on release";

  log.clear();
  Press();
  Ticks(10);  // released between 1000 and 1099 ms
  Release();
  EXPECT_EQ(log, (Log{"More Ann 1002", "More 4"}));
}

// The one test that lets the real timer run, to show that the ticks sent by hand match what
// happens in use.
TEST_F(ContactRow, AHeldPressIsReportedByTheRunningTimer) {
  QElapsedTimer clock;
  clock.start();
  Press();
  ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return log.size() == 2; }, 5000));
  // Eleven ticks make 1100 ms in theory; the lower bound leaves room for timer inaccuracy.
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_EQ(log, (Log{"More Ann 1002", "More 4"}));
  Release();
  EXPECT_EQ(log.size(), 2u);
}

// Uses the same tick limits as mode 0 but sends the index form alone. A release before any tick
// reports nothing.
TEST_F(ContactRow, ModeTwoReportsByIndexAndNotBeforeTheFirstTick) {
  row.m_nItemMode = 2;
  Press();
  Release();
  EXPECT_TRUE(log.empty());
  Press();
  Ticks(3);
  Release();
  EXPECT_EQ(log, (Log{"Less 4"}));
  log.clear();
  Press();
  Ticks(10);
  Release();
  EXPECT_EQ(log, (Log{"More 4"}));
  log.clear();
  Press();
  Ticks(11);
  EXPECT_EQ(log, (Log{"More 4"}));
  Release();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ContactRow, ModeOneOnlyReportsToRemoteClicked) {
  row.m_nItemMode = 1;
  Press();
  EXPECT_EQ(Background(), CContactItem::kPressedBackground) << "shown at once";
  EXPECT_FALSE(row.PressTimer().isActive());
  // The timer is off in this mode; ticks forced by hand must not produce a long-press report
  // either.
  Ticks(12);
  Release();
  EXPECT_EQ(log, (Log{"Remote 4"}));
  EXPECT_EQ(Background(), CContactItem::kNormalBackground);
}

TEST_F(ContactRow, CheckModeTapsFlipTheSelection) {
  row.m_bCheckMode = true;
  // The check-mode flag is set first, because InitData picks the background from it.
  row.InitData();  // reuse in check mode: unselected
  EXPECT_EQ(Background(), CContactItem::kUnselectedBackground);
  Press();
  EXPECT_EQ(Background(), CContactItem::kUnselectedBackground) << "no press picture";
  EXPECT_FALSE(row.PressTimer().isActive());
  Release();
  EXPECT_TRUE(row.IsSelected());
  EXPECT_EQ(Background(), CContactItem::kSelectedBackground);
  Press();
  Release();
  EXPECT_FALSE(row.IsSelected());
  EXPECT_EQ(Background(), CContactItem::kUnselectedBackground);
  // Selecting and deselecting send the same two signals, so a receiver has to ask IsSelected() for
  // the new state.
  EXPECT_EQ(log, (Log{"Clicked Ann", "Clicked 4", "Clicked Ann", "Clicked 4"}));
  // Selects the row again, so that the following InitData has something to clear.
  row.SetSelectedIcon(true);
  row.InitData();
  EXPECT_FALSE(row.IsSelected()) << "a reused row starts unselected";
}

TEST_F(ContactRow, IndexTypeReuseAndAHiddenLabel) {
  CContactItem fresh(nullptr);
  EXPECT_EQ(fresh.GetIndex(), -1);
  EXPECT_EQ(fresh.GetInfoType(), INFO_LABEL_NONE);
  EXPECT_FALSE(fresh.IsItemShow());
  fresh.UnInit();  // no label yet: nothing
  // The row has no label before InitData, so press and release must cope without one.
  QTest::mousePress(&fresh, Qt::LeftButton);
  QTest::mouseRelease(&fresh, Qt::LeftButton);
  fresh.InitData();
  EXPECT_EQ(fresh.GetInfoLabel()->GetInfoType(), INFO_LABEL_NONE);
  fresh.SetIndex(3);
  // A negative index is ignored and the 3 stays.
  fresh.SetIndex(-1);
  EXPECT_EQ(fresh.GetIndex(), 3);

  row.SetInfoType(INFO_LABEL_NAME_NUMBER);
  EXPECT_EQ(row.GetInfoType(), INFO_LABEL_NAME_NUMBER);
  // Name and number were set in the fixture before the type, and still reach the label.
  EXPECT_EQ(row.GetInfoLabel()->GetShowName(), "Ann");
  EXPECT_EQ(row.GetInfoLabel()->GetNumber(), "1002");
  row.show();
  EXPECT_TRUE(row.IsItemShow());
  Press();
  // Called in the middle of a press: it has to stop the timer and hide the label, so that the
  // release below stays silent.
  row.UnInit();
  EXPECT_FALSE(row.PressTimer().isActive());
  EXPECT_TRUE(row.GetContactName().isEmpty());
  EXPECT_FALSE(row.IsItemShow());
  Release();
  EXPECT_TRUE(log.empty()) << "a hidden label reports nothing";
  row.InitData();
  EXPECT_TRUE(row.IsItemShow());
  Press();
  Ticks(2);
  Release();
  // The two spaces come from the cleared name; number and index outlive UnInit.
  EXPECT_EQ(log, (Log{"Less  1002", "Less 4"}));
}

class ContactPaint : public ContactRow {
 protected:
  QImage Shot() {
    QImage image(179, 72, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // DrawChildren without the window background leaves uncovered pixels black, and render() needs
    // no shown window.
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
};

TEST_F(ContactPaint, LayoutsByInfoType) {
  // The three sizes differ from the areas tested below, so it shows whether a picture is scaled or
  // kept at its own size.
  const std::string icon = themeimages::Write("icon.png", QSize(40, 40), Qt::yellow);
  const std::string small = themeimages::Write("small.png", QSize(10, 10), Qt::cyan);
  const std::string photo = themeimages::Write("photo.png", QSize(60, 60), Qt::magenta);

  // Type 0: only the background, at the label's place within the row used
  // in the label's own coordinates (row 10, 10 onwards).
  QImage image = Shot();
  EXPECT_EQ(image.pixelColor(12, 12), kNormal);
  // The label begins at 5, yet this point is black: the background starts 5 pixels further in, at
  // 10.
  EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::black));
  for (int x = 10; x < 179; x += 3) ASSERT_EQ(image.pixelColor(x, 40), kNormal) << x;

  // Types 1 to 3: the theme icon at its own size, left 15, centred down
  // (3 + (67 - 40) / 2 = 16).
  row.SetContactPhoto(QString::fromStdString(icon));
  row.SetInfoType(INFO_LABEL_ICON_NAME_2);
  image = Shot();
  // The added 5 is the label's offset in the row. The 40 pixel icon covers x 15 to 54 and y 16 to
  // 55, and the probes sit on two corners and just outside two edges.
  EXPECT_EQ(image.pixelColor(5 + 15, 5 + 16), QColor(Qt::yellow));
  EXPECT_EQ(image.pixelColor(5 + 54, 5 + 55), QColor(Qt::yellow));
  EXPECT_EQ(image.pixelColor(5 + 15, 5 + 15), kNormal);
  EXPECT_EQ(image.pixelColor(5 + 55, 5 + 30), kNormal);

  // Type 4: no picture at all.
  row.SetInfoType(INFO_LABEL_NAME_NUMBER);
  image = Shot();
  // The photo path is still set and this point lay inside the icon before, so the type alone
  // removes it.
  EXPECT_EQ(image.pixelColor(5 + 20, 5 + 30), kNormal);

  // Types 5 and 6: the theme icon scaled into 6, 11 .. 27, 32.
  row.SetContactPhoto(QString::fromStdString(small));
  row.SetInfoType(INFO_LABEL_SMALL_ICON_TIME);
  image = Shot();
  // The 10 pixel picture is enlarged to 22 by 22, from 6, 11 to 27, 32 inclusive.
  EXPECT_EQ(image.pixelColor(5 + 6, 5 + 11), QColor(Qt::cyan));
  EXPECT_EQ(image.pixelColor(5 + 27, 5 + 32), QColor(Qt::cyan));
  EXPECT_EQ(image.pixelColor(5 + 28, 5 + 32), kNormal);

  // Type 7: a contact photo through the image manager, scaled into 9..38.
  row.SetContactPhoto(QString::fromStdString(photo));
  row.SetInfoType(INFO_LABEL_PHOTO_TIME);
  image = Shot();
  // Here the 60 pixel photo is reduced to 30 by 30; the last two probes are one pixel beyond its
  // right and left edges.
  EXPECT_EQ(image.pixelColor(5 + 9, 5 + 9), QColor(Qt::magenta));
  EXPECT_EQ(image.pixelColor(5 + 38, 5 + 38), QColor(Qt::magenta));
  EXPECT_EQ(image.pixelColor(5 + 39, 5 + 38), kNormal);
  EXPECT_EQ(image.pixelColor(5 + 8, 5 + 20), kNormal);

  // Above 7: background only.
  row.SetInfoType(static_cast<InfoLabelType>(9));
  image = Shot();
  EXPECT_EQ(image.pixelColor(5 + 20, 5 + 20), kNormal);
}

TEST_F(ContactPaint, NameAndNumberInTheLabelsTextColour) {
  row.SetInfoType(INFO_LABEL_NAME_NUMBER);
  // Wide, dense letters and digits give enough fully white pixels, as smoothed edges blend with
  // the background and are not counted.
  row.SetContactName("WWWWWWWW");
  row.SetPhoneNumber("88888888");
  const QImage image = Shot();
  // Counts exact white between two image rows, over label columns 15 to 158.
  auto whiteIn = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = 5 + 15; x <= 5 + 158; ++x)
        if (image.pixelColor(x, y) == QColor(Qt::white)) ++count;
    return count;
  };
  EXPECT_GT(whiteIn(5 + 3, 5 + 32), 10) << "the name, white";
  EXPECT_GT(whiteIn(5 + 35, 5 + 61), 10) << "the number, white";
  int outside = 0;
  // No white may appear from label column 160 on, so long text must not run past its area.
  for (int y = 0; y < 72; ++y)
    for (int x = 5 + 160; x < 179; ++x)
      if (image.pixelColor(x, y) == QColor(Qt::white)) ++outside;
  EXPECT_EQ(outside, 0);
}

}  // namespace
