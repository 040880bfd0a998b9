// The diagnostic output window: one instance, a fresh one after release.
#include "Glavin/outputwnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "testkit/qt_app.h"

namespace {

// Follows the shared output window through creation, text changes, release and direct deletion,
// where each ending must let GetInstance build a new window with an empty label.
TEST(OutputWindow, OneInstanceAndAFreshOneAfterRelease) {
  ASSERT_NE(testkit::QtApp(), nullptr);
  DlgOutPutWnd* first = DlgOutPutWnd::GetInstance();
  EXPECT_EQ(DlgOutPutWnd::GetInstance(), first);
  EXPECT_EQ(first->geometry(), QRect(300, 300, 300, 50));
  EXPECT_EQ(first->Label()->geometry(), QRect(0, 0, 300, 50));
  EXPECT_EQ(first->Label()->alignment(), Qt::AlignCenter);
  first->SetText("boot 3.2 s");
  EXPECT_EQ(first->Label()->text(), "boot 3.2 s");
  EXPECT_FALSE(first->isVisible()) << "SetText shows nothing";
  // The free function leaves the window's label untouched.
  OutPutText("ignored");
  EXPECT_EQ(first->Label()->text(), "boot 3.2 s");
  // The guard shows that release destroys the window at once, with no event loop needed to finish
  // it.
  QPointer<DlgOutPutWnd> guard(first);
  DlgOutPutWnd::ReleaseInstance();
  EXPECT_TRUE(guard.isNull());
  DlgOutPutWnd::ReleaseInstance();  // none: nothing
  DlgOutPutWnd* second = DlgOutPutWnd::GetInstance();
  EXPECT_EQ(second->Label()->text(), "");
  // Deleted directly, it is forgotten.
  delete second;
  DlgOutPutWnd* third = DlgOutPutWnd::GetInstance();
  EXPECT_EQ(third->Label()->text(), "");
  DlgOutPutWnd::ReleaseInstance();
}

}  // namespace
