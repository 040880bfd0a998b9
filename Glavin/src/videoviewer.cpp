// The video view.
#include "Glavin/videoviewer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "Glavin/guihelper.h"
#include "qyx/trace.h"

namespace {

// Labels that mark where video shows on the screen, by writing transparency values through
// m_fbTrans: 0 opens a rectangle for the video, 255 covers it, and FlushTransparency follows each
// group of writes. Painting recalculates the part lying under the focus window and then writes the
// whole state again; hiding covers the area. Each viewer registers with CVideoManager while it
// exists, so that one viewer can find others it overlaps and open their shared area again. Video
// rectangles are in screen coordinates and exclude the frame.
constexpr int kFrameStyle = 17;  // box, plain
constexpr int kLineWidth = 3;

QSize DesktopSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the size is invalid (-1 by -1), so no real viewer counts as full width or
  // height.
  return screen != nullptr ? screen->geometry().size() : QSize();
}

}  // namespace

QWidget* GetFocusWindow() {
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active->isVisible()) return active;
  const QWindowList windows = QGuiApplication::topLevelWindows();
  // With no visible active window, the list is searched from its end for a visible window that has
  // an area.
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    QWindow* window = *it;
    if (!window->isVisible() || window->geometry().isEmpty()) continue;
    // Gives null for a window that does not belong to a widget; the search then goes on.
    QWidget* widget = QWidget::find(window->winId());
    if (widget != nullptr && widget->isVisible()) return widget;
  }
  return nullptr;
}

// ---- QVideoViewer ----------------------------------------------------------------------

QVideoViewer::QVideoViewer(int visible, QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f) {
  setObjectName(QStringLiteral("QVideoViewer"));
  setLineWidth(kLineWidth);
  setFrameStyle(kFrameStyle);
  if (visible == 0) hide();
  CVideoManager::GetInstance()->AddPoint(this);
}

QVideoViewer::~QVideoViewer() {
  // The manager keeps plain pointers, so a viewer has to leave the list before it is gone. The
  // pointer is tested directly because without a manager there is nothing to leave.
  if (CVideoManager::m_pOneSelf != nullptr) CVideoManager::m_pOneSelf->DeletePoint(this);
}

void QVideoViewer::SetFrameStatus(int on) {
  if ((on != 0) == GetFrameStatus()) return;
  if (on != 0) {
    setLineWidth(kLineWidth);
    setFrameStyle(kFrameStyle);
  } else {
    setFrameStyle(0);
    setLineWidth(0);
  }
}

void QVideoViewer::SetLineWidth(unsigned, int) { setLineWidth(kLineWidth); }

void QVideoViewer::Alpha(unsigned char alpha, const QRect& r) {
  m_fbTrans.SetTransparency(alpha, r.left(), r.top(), r.width(), r.height());
}

// Gives the area inside the frame in screen coordinates. This is not a pure query: a viewer
// spanning the desktop's full width or height loses its frame here.
void QVideoViewer::GetVideoRect(QRect& r, bool align16, bool ratio43) {
  const QRect g = geometry();
  const QSize desk = DesktopSize();
  if ((g.left() == 0 && g.width() == desk.width()) || (g.top() == 0 && g.height() == desk.height()))
    SetFrameStatus(0);
  // Read after the frame may have been removed. With a line width of 3, a viewer 100 wide starting
  // at 10 gives 13 to 106, which is 94 pixels.
  const int lw = lineWidth();
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
  QRect v(QPoint(topLeft.x() + lw, topLeft.y() + lw),
          QPoint(bottomRight.x() - lw - 1, bottomRight.y() - lw - 1));
  if (align16) {
    int left = v.left();
    // Rounds down to a multiple of 16, also below zero: 35 becomes 32 and -5 becomes -16.
    if (left % 16 != 0) left -= ((left % 16) + 16) % 16;
    v.setLeft(left);
    const int w = v.right() - v.left() + 1;
    // Rounds the width up, counted from the moved left edge: 0 to 106 is 107 wide and becomes 0 to
    // 111, which is 112.
    if (w % 16 != 0) v.setRight(v.left() + (w / 16) * 16 + 15);
  }
  if (ratio43) {
    const int w = v.right() - v.left() + 1;
    // The height follows from the width, after any alignment: 112 wide gives 84 high. Dividing
    // first drops a remainder of up to 3 pixels.
    v.setBottom(v.top() + (w / 4) * 3 - 1);
  }
  r = v;
}

void QVideoViewer::GetVideoRect(QYX_BaseHelper::chRect& r, bool align16, bool ratio43) {
  QRect v;
  GetVideoRect(v, align16, ratio43);
  // The right and bottom edges here lie one past the last pixel, unlike those of QRect.
  r = QYX_BaseHelper::chRect(v.left(), v.top(), v.right() + 1, v.bottom() + 1);
}

// The counterpart of GetVideoRect: takes the wanted video area in screen coordinates and places
// the widget so that its inside matches.
void QVideoViewer::SetVideoRect(QRect rect, int frameStatus) {
  qyxTrace(3, "Set Video Rect--1:[(%d, %d, %d, %d, %d, %d), (%d)]", rect.left(), rect.top(), rect.right(),
           rect.bottom(), rect.width(), rect.height(), frameStatus);
  QRect current;
  GetVideoRect(current, false, false);
  qyxTrace(3, "Set Video Rect--2:[(%d, %d, %d, %d, %d, %d), (%d)]", current.left(), current.top(),
           current.right(), current.bottom(), current.width(), current.height(), frameStatus);
  // Nothing is done when the area already matches, and frameStatus is then not applied either.
  if (current == rect) return;
  // Not hidden by its owner (isVisible() would also be false while the
  // parent is not shown yet, and the viewer would then stay hidden for good).
  const bool wasShown = !isHidden();
  // Hiding first lets hideEvent cover the old area while the geometry still describes it.
  hide();
  const QSize desk = DesktopSize();
  if ((rect.left() == 0 && rect.right() + 1 == desk.width()) ||
      (rect.top() == 0 && rect.bottom() + 1 == desk.height()))
    frameStatus = 0;
  // Must come before lineWidth() is read below, as the frame decides how far the widget reaches
  // beyond the video.
  SetFrameStatus(frameStatus);
  QRect local = rect;
  if (QWidget* parent = parentWidget())
    local = QRect(parent->mapFromGlobal(rect.topLeft()), parent->mapFromGlobal(rect.bottomRight()));
  const int lw = lineWidth();
  // Adds the frame around the video area: 13 to 106 with a line width of 3 becomes 10 to 109.
  local.adjust(-lw, -lw, lw, lw);
  if (!local.isValid()) {
    SetFrameStatus(0);
    local = QRect();
  }
  qyxTrace(3, "Set Video Rect--3:[(%d, %d, %d, %d, %d, %d)]", local.left(), local.top(), local.right(),
           local.bottom(), local.width(), local.height());
  setGeometry(local);
  if (wasShown) show();
}

bool QVideoViewer::ShowVideoViewer(bool show) {
  // Returns true only if the state changed. It compares with isHidden(), so a viewer whose parent
  // is not shown yet still counts as shown.
  if (show == !isHidden()) return false;
  setVisible(show);
  return true;
}

void QVideoViewer::ShowBackground(bool show) {
  if (show == m_bShowBackground) return;
  m_bShowBackground = show;
  // An invisible viewer only stores the flag; paintEvent reads it once the viewer is shown.
  if (!isVisible()) return;
  // The video area is covered before the background is painted. When the background is switched
  // off, the repaint opens the area again through ShowVideoRect.
  if (show) HideVideoRect();
  update();
}

void QVideoViewer::HideVideoRect(QRect r) {
  Alpha(255, r);
  m_fbTrans.FlushTransparency();
  qyxTrace(3, "HideVideoRect--Hide Window Video Rect:(%d, %d, %d, %d, %d, %d)", r.left(), r.top(), r.right(),
           r.bottom(), r.width(), r.height());
}

void QVideoViewer::HideVideoRect() {
  QRect r;
  GetVideoRect(r, false, false);
  HideVideoRect(r);
}

// The order of writes matters, since later ones override earlier ones: open the whole area, cover
// the named rectangles, cover the part under the focus window, then open what belongs to viewers
// inside that window. One flush at the end covers them all.
void QVideoViewer::ShowVideoRect(QRect r) {
  if (!isVisible() || m_bShowBackground) return;
  // If the focus window covers the whole area there is nothing to open.
  if (r != m_rcFocusHide) {
    qyxTrace(3, "ShowVideoRect------------Show Window Video Rect:(%d, %d, %d, %d)", r.left(), r.top(),
             r.right(), r.bottom());
    Alpha(0, r);
  }
  for (const auto& named : m_mapHideRect)
    if (named.second.isValid()) Alpha(255, named.second);
  if (m_rcFocusHide.isValid()) {
    qyxTrace(3, "Hide Focus Video Rect:(%d, %d, %d, %d)", m_rcFocusHide.left(), m_rcFocusHide.top(),
             m_rcFocusHide.right(), m_rcFocusHide.bottom());
    Alpha(255, m_rcFocusHide);
  }
  QWidget* w = GetFocusWindow();
  // Only for a focus window that does not contain this viewer: its own viewers may lie in the part
  // just covered.
  if (w != nullptr && !isChildOf(this, w)) CheckVideoViewerOfWidget(w);
  m_fbTrans.FlushTransparency();
}

void QVideoViewer::ShowVideoRect() {
  QRect r;
  GetVideoRect(r, false, false);
  ShowVideoRect(r);
}

void QVideoViewer::AddHideRect(std::string name, QRect r) {
  // An invalid rectangle is stored as an empty one, which ShowVideoRect skips.
  if (!r.isValid()) r = QRect();
  m_mapHideRect.emplace(std::move(name), r);  // an existing name keeps its rectangle
  ShowVideoRect();
}

void QVideoViewer::ClearAllHideRect(bool keepOne, std::string name) {
  auto kept = m_mapHideRect.find(name);
  if (keepOne && kept != m_mapHideRect.end()) {
    // Copied first, because clear() destroys the entry that kept points to.
    const QRect r = kept->second;
    m_mapHideRect.clear();
    m_mapHideRect.emplace(name, r);
  } else {
    m_mapHideRect.clear();
  }
  ShowVideoRect();
}

void QVideoViewer::SetHideRect(QRect, int, int refresh) {
  if (isVisible() && refresh != 0) ShowVideoRect();
}

void QVideoViewer::SetHideRectByFocus(QRect r, int clear, int refresh) {
  const QRect before = m_rcFocusHide;
  if (clear != 0) {
    if (m_rcFocusHide.isValid()) m_rcFocusHide = QRect();
  } else {
    m_rcFocusHide = r;
  }
  // Writes again only on a real change. paintEvent passes refresh as 0 because it calls
  // ShowVideoRect itself.
  if (isVisible() && m_rcFocusHide != before && refresh != 0) ShowVideoRect();
}

void QVideoViewer::OnFocusIn() { SetHideRectByFocus(QRect(), 1, 1); }

void QVideoViewer::OnFocusOut() { CaclHideRect(true); }

// Stores the overlap between this video and a focus window that does not contain it. On false the
// stored rectangle is left as it was, so clearing it is up to the caller, as paintEvent does.
bool QVideoViewer::CaclHideRect(bool refresh) {
  QWidget* w = GetFocusWindow();
  if (w == nullptr || isChildOf(this, w)) return false;
  const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
  const QRect window(topLeft, topLeft + QPoint(w->width(), w->height()));
  QRect video;
  GetVideoRect(video, false, false);
  const QRect overlap = window.intersected(video);
  if (!overlap.isValid()) return false;
  SetHideRectByFocus(overlap, 0, refresh ? 1 : 0);
  return true;
}

void QVideoViewer::CheckVideoViewerOfWidget(QWidget* w) {
  std::list<QVideoViewer*> others;
  CVideoManager::GetInstance()->FindHomologyPoint(others, this, w);
  QRect mine;
  GetVideoRect(mine, false, false);
  for (QVideoViewer* other : others) {
    // A viewer that is hidden or shows its background has no video to open.
    if (!other->isVisible() || other->IsBackgroundShow()) continue;
    QRect theirs;
    other->GetVideoRect(theirs, false, false);
    const QRect overlap = theirs.intersected(mine);
    if (!overlap.isValid()) continue;
    qyxTrace(3, "CheckVideoViewerOfWidget------------Show Window Video Rect:(%d, %d, %d, %d, %d, %d)",
             overlap.left(), overlap.top(), overlap.right(), overlap.bottom(), overlap.width(),
             overlap.height());
    // Not flushed here; ShowVideoRect and hideEvent both flush after this call.
    Alpha(0, overlap);
  }
}

bool QVideoViewer::event(QEvent* e) {
  if (e != nullptr) {
    if (e->type() == QEvent::WindowActivate)
      OnFocusIn();
    else if (e->type() == QEvent::WindowDeactivate)
      OnFocusOut();
  }
  // The base class still gets every event, including the activation changes handled above.
  return QLabel::event(e);
}

void QVideoViewer::mouseReleaseEvent(QMouseEvent*) {
  emit clicked();
  emit clicked(this);
}

void QVideoViewer::paintEvent(QPaintEvent* e) {
  // With the background on, the label paints normally and the transparency is left alone.
  if (m_bShowBackground) {
    QLabel::paintEvent(e);
    return;
  }
  {
    // The inner block ends the painter, so the frame is finished before the video area is written.
    QPainter painter(this);
    drawFrame(&painter);
  }
  // Brings the covered part up to date without a refresh, and clears it when nothing overlaps any
  // more; the next call then writes everything once.
  if (!CaclHideRect(false)) SetHideRectByFocus(QRect(), 1, 0);
  ShowVideoRect();
}

void QVideoViewer::showEvent(QShowEvent* e) { QLabel::showEvent(e); }

void QVideoViewer::hideEvent(QHideEvent* e) {
  QLabel::hideEvent(e);
  // With the background on, ShowBackground or an earlier hide has the video area in hand, so there
  // is nothing to cover here.
  if (m_bShowBackground) return;
  QRect r;
  GetVideoRect(r, false, false);
  qyxTrace(3, "Hide Window Video Rect:(%d, %d, %d, %d)", r.left(), r.top(), r.right(), r.bottom());
  // Written directly because ShowVideoRect returns at once for a viewer that is no longer visible.
  Alpha(255, r);
  QWidget* w = GetFocusWindow();
  if (w != nullptr && !isChildOf(this, w)) CheckVideoViewerOfWidget(w);
  m_fbTrans.FlushTransparency();
}

// ---- CVideoManager ---------------------------------------------------------------------

CVideoManager* CVideoManager::m_pOneSelf = nullptr;

CVideoManager* CVideoManager::GetInstance() { return qyx::Singleton<CVideoManager>::Get(); }

void CVideoManager::ReleaseInstance() { qyx::Singleton<CVideoManager>::Release(); }

void CVideoManager::AddPoint(QVideoViewer* viewer) {
  if (viewer == nullptr) return;
  // Adding the same viewer twice has no effect.
  if (std::find(m_listViewer.begin(), m_listViewer.end(), viewer) == m_listViewer.end())
    m_listViewer.push_back(viewer);
}

void CVideoManager::DeletePoint(QVideoViewer* viewer) { m_listViewer.remove(viewer); }

// Appends the listed viewers that lie inside widget, leaving out viewer itself. Entries already in
// out are kept, except any equal to viewer.
void CVideoManager::FindHomologyPoint(std::list<QVideoViewer*>& out, QVideoViewer* viewer, QWidget* widget) {
  if (viewer == nullptr || widget == nullptr) return;
  for (QVideoViewer* listed : m_listViewer)
    if (isChildOf(listed, widget)) out.push_back(listed);
  out.remove(viewer);
}

void CVideoManager::HideVideoByRect(const QRect& r, int mode) {
  qyxTrace(3, "CVideoManager::HideVideoByRect");
  for (QVideoViewer* viewer : m_listViewer) {
    if (!viewer->isVisible()) continue;
    QRect own;
    // Mode 0 compares r with the widget's geometry, which is relative to its parent; other modes
    // use the video area in screen coordinates. The caller's rectangle must be in the matching
    // system.
    if (mode == 0)
      own = viewer->geometry();
    else
      viewer->GetVideoRect(own, false, false);
    const QRect overlap = own.intersected(r);
    qyxTrace(3, "rcIntersect(%d,%d,%d,%d)", overlap.left(), overlap.top(), overlap.width(), overlap.height());
    if (overlap.isValid()) viewer->SetHideRect(overlap, (mode == 0 || mode == 1) ? 1 - mode : 0, 1);
  }
}
