// Video view on the device stand-in's framebuffer-alpha record: the video
// rectangle with alignment and ratio, placing, hide rectangles, hiding,
// the background, other viewers of the focused window, the manager.
#include "Glavin/videoviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "drimmel/drimmel_test.h"
#include "qyx/trace.h"
#include "testkit/qt_app.h"

namespace {

using drimmel_test::AlphaRect;
using Alphas = std::vector<AlphaRect>;

// Checks the video viewer by the alpha rectangles it records: 0 opens an area for the video and
// 255 makes it opaque. A test notes the length of the record, acts, and compares what was added
// since. The order of entries matters, because the whole content is written first and the parts
// that differ after it. Viewers enter themselves in a shared manager, through which the viewer of
// one window finds those of another. The alpha rectangles are in global coordinates, so local ones
// are converted before they are compared.
AlphaRect A(int alpha, const QRect& r) { return {alpha, r.x(), r.y(), r.width(), r.height()}; }

class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  void SetUp() override {
    drimmel_test::Reset();
    screen.setWindowFlags(Qt::FramelessWindowHint);
    screen.setGeometry(0, 0, 800, 480);
    screen.show();
    testkit::ProcessPendingEvents();
  }
  // The viewers local to a test body are destroyed before this runs, so they have left the
  // manager's list by the time it is released.
  void TearDown() override { CVideoManager::ReleaseInstance(); }
  // A shown viewer whose content is the global rectangle.
  std::unique_ptr<QVideoViewer> Viewer(QWidget* parent, QRect content) {
    auto viewer = std::make_unique<QVideoViewer>(1, parent);
    viewer->SetVideoRect(content, 1);
    viewer->show();
    // Handles the first paint here, so its entries are in the record before a test notes the
    // length.
    testkit::ProcessPendingEvents();
    return viewer;
  }
  static QRect Global(QWidget* parent, QRect local) {
    return local.translated(parent->mapToGlobal(QPoint(0, 0)));
  }
  static Alphas Flushed() { return drimmel_test::FlushedAlphas(); }
  // The record is copied once so that both iterators belong to the same vector; a start beyond its
  // end gives an empty list.
  static Alphas Since(size_t from) {
    const Alphas all = Flushed();
    return Alphas(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }

  QWidget screen;
};

TEST_F(Video, VideoRectangleAlignedAndInFourToThree) {
  ASSERT_EQ(screen.mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
  const QRect content(5, 10, 320, 240);
  auto viewer = Viewer(&screen, content);
  EXPECT_TRUE(viewer->GetFrameStatus());
  EXPECT_EQ(viewer->GetLineWidth(), 3);
  // A line width of 3 on each side: 5 - 3 = 2, 10 - 3 = 7, 320 + 6 = 326 and 240 + 6 = 246.
  EXPECT_EQ(viewer->geometry(), QRect(2, 7, 326, 246)) << "the frame around the content";
  QRect r;
  viewer->GetVideoRect(r, false, false);
  EXPECT_EQ(r, content);
  // Alignment widens to multiples of 16: the left edge 5 goes down to 0, and the end 325 goes up
  // to 336.
  viewer->GetVideoRect(r, true, false);
  EXPECT_EQ(r, QRect(0, 10, 336, 240)) << "5 .. 324 covered by 0 .. 335";
  // The ratio is applied to the aligned width: 336 * 3 / 4 = 252, while the top stays at 10.
  viewer->GetVideoRect(r, true, true);
  EXPECT_EQ(r, QRect(0, 10, 336, 252));
  // Already aligned: unchanged.
  viewer->SetVideoRect(QRect(16, 10, 320, 240), 1);
  viewer->GetVideoRect(r, true, false);
  EXPECT_EQ(r, QRect(16, 10, 320, 240));
  QYX_BaseHelper::chRect c;
  viewer->GetVideoRect(c, false, false);
  // 16 + 320 = 336 and 10 + 240 = 250, whereas QRect::right() would give 335.
  EXPECT_EQ(c, QYX_BaseHelper::chRect(16, 10, 336, 250)) << "exclusive right and bottom";
  viewer->SetLineWidth(9, 0);
  EXPECT_EQ(viewer->GetLineWidth(), 3);
}

TEST_F(Video, AViewerPlacedBeforeItsScreenIsShownAppearsWithIt) {
  QWidget later(nullptr, Qt::FramelessWindowHint);
  later.setGeometry(0, 0, 400, 300);
  QVideoViewer viewer(1, &later);
  viewer.SetVideoRect(QRect(20, 20, 100, 80), 1);
  // Qt shows children along with their parent unless they were hidden explicitly, which the first
  // argument 0 brings about.
  QVideoViewer hidden(0, &later);
  hidden.SetVideoRect(QRect(200, 20, 100, 80), 1);
  later.show();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_FALSE(hidden.isVisible()) << "hidden by its owner: stays hidden";
}

TEST_F(Video, AViewerAcrossTheDesktopHasNoFrame) {
  // Read from the running platform, because the frame is dropped when the video is as wide as the
  // desktop, whatever its size.
  const int desk = QGuiApplication::primaryScreen()->geometry().width();
  QWidget top(nullptr, Qt::FramelessWindowHint);
  top.setGeometry(0, 0, desk, 300);
  top.show();
  testkit::ProcessPendingEvents();
  ASSERT_EQ(top.mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
  QVideoViewer viewer(1, &top);
  viewer.SetVideoRect(QRect(0, 50, desk, 200), 1);
  EXPECT_FALSE(viewer.GetFrameStatus());
  EXPECT_EQ(viewer.geometry(), QRect(0, 50, desk, 200)) << "the video fills the rectangle";
  QRect r;
  viewer.GetVideoRect(r, false, false);
  EXPECT_EQ(r, QRect(0, 50, desk, 200));
  viewer.SetFrameStatus(1);
  // 17 is QFrame::Box (1) combined with QFrame::Plain (16).
  EXPECT_EQ(viewer.frameStyle(), 17);
  viewer.SetFrameStatus(0);
  EXPECT_EQ(viewer.frameStyle(), 0);
  EXPECT_EQ(viewer.lineWidth(), 0);
}

TEST_F(Video, OpeningTheVideoKeepsTheHideRectanglesOpaque) {
  const QRect content = Global(&screen, QRect(100, 100, 320, 240));
  auto viewer = Viewer(&screen, content);
  const QRect first = Global(&screen, QRect(120, 120, 50, 50));
  const QRect second = Global(&screen, QRect(300, 300, 20, 20));
  const QRect other = Global(&screen, QRect(110, 110, 10, 10));
  size_t from = Flushed().size();
  // Adding a rectangle takes effect at once: the content is opened again and the new rectangle is
  // closed on top of it.
  viewer->AddHideRect("osd", first);
  EXPECT_EQ(Since(from), (Alphas{A(0, content), A(255, first)}));
  viewer->AddHideRect("osd", second);  // the name is taken: the first stays
  // A rectangle of negative size keeps its name in the map but is stored as an empty one, which is
  // passed over when the video is opened.
  viewer->AddHideRect("a-bad", QRect(5, 5, -3, -3));
  EXPECT_EQ(viewer->HideRects().at("osd"), first);
  EXPECT_EQ(viewer->HideRects().at("a-bad"), QRect());
  viewer->AddHideRect("clock", other);
  from = Flushed().size();
  viewer->ShowVideoRect();
  EXPECT_EQ(Since(from), (Alphas{A(0, content), A(255, other), A(255, first)}))
      << "in name order, valid only";
  // With true the named rectangle is spared and the others go; with false nothing is spared.
  viewer->ClearAllHideRect(true, "osd");
  EXPECT_EQ(viewer->HideRects().size(), 1u);
  viewer->ClearAllHideRect(false, "osd");
  EXPECT_TRUE(viewer->HideRects().empty());
  EXPECT_EQ(viewer->FocusHideRect(), QRect());
  // With no rectangle to report, the call returns 0 and leaves its argument as it was.
  QRect none(1, 2, 3, 4);
  EXPECT_EQ(viewer->GetHideRect(none), 0);
  EXPECT_EQ(none, QRect(1, 2, 3, 4));
}

TEST_F(Video, HidingMakesTheVideoOpaque) {
  const QRect content = Global(&screen, QRect(40, 30, 200, 150));
  auto viewer = Viewer(&screen, content);
  const size_t from = Flushed().size();
  // The result tells whether anything changed, so the second call returns false and records
  // nothing.
  EXPECT_TRUE(viewer->ShowVideoViewer(false));
  EXPECT_FALSE(viewer->ShowVideoViewer(false));
  EXPECT_EQ(Since(from), (Alphas{A(255, content)}));
  // The trace prints inclusive edges: 40 + 200 - 1 = 239 and 30 + 150 - 1 = 179.
  EXPECT_TRUE(qyx::TraceContains("Hide Window Video Rect:(40, 30, 239, 179)"));
  viewer->ShowVideoRect();  // hidden: nothing
  EXPECT_EQ(Since(from).size(), 1u);
  EXPECT_TRUE(viewer->ShowVideoViewer(true));
  // repaint paints immediately instead of queueing, so the entry can be read on the next line.
  viewer->repaint();
  EXPECT_EQ(Since(from).back(), A(0, content)) << "the paint opens it again";
}

TEST_F(Video, TheBackgroundKeepsTheVideoAreaOpaque) {
  const QRect content = Global(&screen, QRect(40, 30, 200, 150));
  auto viewer = Viewer(&screen, content);
  const size_t from = Flushed().size();
  viewer->ShowBackground(true);
  EXPECT_TRUE(viewer->IsBackgroundShow());
  EXPECT_EQ(Since(from), (Alphas{A(255, content)}));
  viewer->repaint();
  viewer->ShowVideoRect();
  viewer->hide();
  EXPECT_EQ(Since(from).size(), 1u) << "nothing opens the video, hiding records nothing";
  // The viewer has to be visible again first, since Qt does not paint a hidden widget.
  viewer->show();
  viewer->ShowBackground(false);
  viewer->repaint();
  EXPECT_EQ(Since(from).back(), A(0, content));
}

TEST_F(Video, HidingLeavesTheOverlapOfAViewerOfTheFocusedWindowOpen) {
  const QRect mineContent = Global(&screen, QRect(100, 100, 200, 100));
  auto mine = Viewer(&screen, mineContent);
  QWidget popup;
  // Placed exactly over the first window, so that the two viewers can overlap on the screen.
  popup.setGeometry(screen.geometry());
  popup.show();
  // The overlap stays open only for a viewer of the focused window, so the popup is activated and
  // the focus checked before going on.
  QApplication::setActiveWindow(&popup);
  testkit::ProcessPendingEvents();
  ASSERT_EQ(GetFocusWindow(), &popup);
  const QRect theirsContent = Global(&popup, QRect(250, 150, 100, 100));
  auto theirs = Viewer(&popup, theirsContent);
  const size_t from = Flushed().size();
  mine->hide();
  const QRect overlap = mineContent.intersected(theirsContent);
  ASSERT_TRUE(overlap.isValid());
  // The whole content is closed first and the shared 50 by 50 part opened again after it; the
  // reverse order would leave the other video covered.
  EXPECT_EQ(Since(from), (Alphas{A(255, mineContent), A(0, overlap)}));
  std::list<QVideoViewer*> found;
  CVideoManager::GetInstance()->FindHomologyPoint(found, theirs.get(), &popup);
  EXPECT_TRUE(found.empty()) << "the viewer itself is left out";
  CVideoManager::GetInstance()->FindHomologyPoint(found, mine.get(), &popup);
  EXPECT_EQ(found, std::list<QVideoViewer*>{theirs.get()});
}

TEST_F(Video, TheFocusedWindowsPartStaysOpaque) {
  const QRect content = Global(&screen, QRect(100, 100, 300, 200));
  auto viewer = Viewer(&screen, content);
  QWidget popup;
  popup.setGeometry(QRect(screen.mapToGlobal(QPoint(300, 250)), QSize(200, 100)));
  popup.show();
  QApplication::setActiveWindow(&popup);
  testkit::ProcessPendingEvents();
  // A QRect built from two points includes the second one, so this is 201 by 101; the extra column
  // and row lie outside the content, and the covered part is 100 by 50.
  const QRect popupRect(popup.mapToGlobal(QPoint(0, 0)), popup.mapToGlobal(QPoint(200, 100)));
  const QRect covered = popupRect.intersected(content);
  EXPECT_EQ(viewer->FocusHideRect(), covered) << "the deactivation hid the covered part";
  const size_t from = Flushed().size();
  viewer->ShowVideoRect();
  EXPECT_EQ(Since(from), (Alphas{A(0, content), A(255, covered)}));
  QApplication::setActiveWindow(&screen);
  testkit::ProcessPendingEvents();
  EXPECT_EQ(viewer->FocusHideRect(), QRect()) << "activation clears it";
}

TEST_F(Video, ManagerListsLiveViewersAndHidesByRectangle) {
  CVideoManager* manager = CVideoManager::GetInstance();
  const QRect content = Global(&screen, QRect(10, 10, 100, 100));
  {
    auto viewer = Viewer(&screen, content);
    EXPECT_EQ(manager->Viewers(), std::list<QVideoViewer*>{viewer.get()});
    // The viewer is already listed from its construction; adding it again or adding null changes
    // nothing.
    manager->AddPoint(viewer.get());
    manager->AddPoint(nullptr);
    EXPECT_EQ(manager->Viewers().size(), 1u);
    // clicked exists with and without the viewer as argument, and one mouse click has to emit
    // both.
    QSignalSpy plain(viewer.get(), SIGNAL(clicked()));
    QSignalSpy with(viewer.get(), SIGNAL(clicked(QVideoViewer*)));
    QTest::mouseClick(viewer.get(), Qt::LeftButton);
    EXPECT_EQ(plain.count(), 1);
    ASSERT_EQ(with.count(), 1);
    EXPECT_EQ(with.at(0).at(0).value<QVideoViewer*>(), viewer.get());
    size_t from = Flushed().size();
    manager->HideVideoByRect(Global(&screen, QRect(500, 500, 10, 10)), 1);
    EXPECT_EQ(Since(from).size(), 0u) << "no overlap";
    // An overlapping rectangle makes the viewer write its content again; with no hide rectangles
    // set, that is a single entry.
    manager->HideVideoByRect(Global(&screen, QRect(50, 50, 10, 10)), 1);
    EXPECT_EQ(Since(from), (Alphas{A(0, content)})) << "reapplied";
    viewer->SetVideoName("main");
    EXPECT_EQ(viewer->GetVideoName(), "main");
  }
  EXPECT_TRUE(manager->Viewers().empty()) << "a destroyed viewer leaves the list";
  QVideoViewer hidden(0, &screen);
  EXPECT_TRUE(hidden.isHidden());
}

}  // namespace
