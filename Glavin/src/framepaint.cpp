// Frame painter, animation label and line.
#include "Glavin/framepaint.h"

#include <QPainter>
#include <iterator>

#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "zintor/zintor.h"

// ---- qFramePaint -------------------------------------------------------------------

qFramePaint::qFramePaint(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags()),
      // Explicit widths: the shift of the second stroke is the first pen's width.
      m_penFirstLine(QBrush(Qt::black), 1),
      m_penSecondLine(QBrush(Qt::black), 1) {}

// Only records the line; paintEvent draws it. A start of (10,5) with width 100 is stored as (10,5)
// to (110,5).
void qFramePaint::AddHorizontalLine(const QPoint& start, int width) {
  if (width <= 0) {
    qyxTrace(3, "AddHorizontalLine iWidth error");
    return;
  }
  m_listHorizontalLine.emplace_back(start, QPoint(start.x() + width, start.y()));
}

void qFramePaint::AddVerticalLine(const QPoint& start, int height) {
  if (height <= 0) {
    qyxTrace(3, "AddVerticalLine iHeight error");
    return;
  }
  m_listVerticalLine.emplace_back(start, QPoint(start.x(), start.y() + height));
}

// Records an area to be ruled with horizontal lines, interval pixels apart. An interval equal to
// the pen width is still accepted; a smaller one would make the strokes overlap.
void qFramePaint::AddDrawRect(const QRect& rect, int interval) {
  if (rect.right() < rect.left() || rect.bottom() < rect.top()) {
    qyxTrace(3, "rectRange is not Valid");
    return;
  }
  // An interval of 0 or less would never move the ruling on.
  if (interval <= 0) {
    qyxTrace(3, "nInterval %d not above 0", interval);
    return;
  }
  if (m_penFirstLine.width() > interval) {
    qyxTrace(3, "nInterval less than pen width");
    return;
  }
  m_listRect.emplace_back(rect, interval);
}

void qFramePaint::AddDrawImage(const QPoint& position, const std::string& imagePath) {
  if (imagePath.empty()) {
    qyxTrace(3, "Image Path is Null");
    return;
  }
  m_listImage.emplace_back(position, imagePath);
}

// Draws a line as two parallel strokes, the second moved down or right by the first pen's width so
// that they lie side by side. The points come by value, so the shift does not reach the stored
// lines. An unknown type gets the first stroke and a warning.
void qFramePaint::DrawMayLine(QPainter& painter, QPoint start, QPoint end, LINE_TYPE type) {
  painter.setPen(m_penFirstLine);
  painter.drawLine(start, end);
  const int shift = m_penFirstLine.width();
  if (type == LINE_HORIZONTAL) {
    start.ry() += shift;
    end.ry() += shift;
  } else if (type == LINE_VERTICAL) {
    start.rx() += shift;
    end.rx() += shift;
  } else {
    qyxWarningMessage(0, __FILE__, __LINE__, "qFramePaint::DrawMayLine LINE_TYPE error");
    return;
  }
  painter.setPen(m_penSecondLine);
  painter.drawLine(start, end);
}

void qFramePaint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Images go first so that the ruling and the lines stay visible on top of them.
  for (const auto& image : m_listImage)
    if (QPixmap* pixmap = GetThemeManager()->GetPixmap(image.second.c_str()))
      painter.drawPixmap(image.first, *pixmap);
  for (const auto& area : m_listRect) {
    const QRect& r = area.first;
    const int i = area.second;
    int y = r.top();
    DrawMayLine(painter, QPoint(r.left(), y), QPoint(r.right(), y), LINE_HORIZONTAL);
    // The top edge is drawn before the loop, and a line that would fall on the bottom edge is left
    // out. With top 0, bottom 99 and interval 33, the lines are at 0, 33 and 66.
    while (y + i < r.bottom()) {
      y += i;
      DrawMayLine(painter, QPoint(r.left(), y), QPoint(r.right(), y), LINE_HORIZONTAL);
    }
  }
  for (const auto& line : m_listHorizontalLine)
    DrawMayLine(painter, line.first, line.second, LINE_HORIZONTAL);
  for (const auto& line : m_listVerticalLine) DrawMayLine(painter, line.first, line.second, LINE_VERTICAL);
}

// ---- CAnimation --------------------------------------------------------------------

CAnimation::CAnimation(QWidget* parent) : QLabel(parent) { InitData(); }

CAnimation::CAnimation(std::string folder, QWidget* parent) : QLabel(parent) {
  // Must run before loading, because InitData empties the image list.
  InitData();
  LoadListImage(std::move(folder));
}

CAnimation::CAnimation(std::list<std::string> files, QWidget* parent) : QLabel(parent) {
  InitData();
  LoadListImage(std::move(files));
}

void CAnimation::InitData() {
  // GetCurentPlayImage increments before it reads, so -1 makes the first picture index 0.
  m_iCurrentIndex = -1;
  m_iPlaySpeed = 1000;
  m_listImage.clear();
  setAlignment(Qt::AlignCenter);
  connect(&m_timer, SIGNAL(timeout()), this, SLOT(Play()), Qt::UniqueConnection);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
bool CAnimation::LoadListImage(std::string folder) {
  // Kept because GetCurentPlayImage puts this folder and a slash before each list entry.
  m_strImagePath = folder;
  m_listImage.clear();
  return Ressic_FindFilesInDirectory(m_listImage, folder, ".png,.jpg,.bmp,.gif", false, false);
}

// Replaces only the list; the folder path used as prefix stays as it was.
bool CAnimation::LoadListImage(std::list<std::string> files) {
  m_listImage = std::move(files);
  return true;
}

void CAnimation::SetPlaySpeed(int milliseconds) {
  m_iPlaySpeed = milliseconds;
  // A running timer takes the new period at once; otherwise Play uses it when it starts the timer.
  if (m_timer.isActive()) m_timer.start(m_iPlaySpeed);
}

QPixmap CAnimation::GetCurentPlayImage() {
  const int n = static_cast<int>(m_listImage.size());
  m_iCurrentIndex = m_iCurrentIndex + 1;
  // Wraps at the end, so three images run 0, 1, 2, 0. It also catches an index left over from a
  // longer list.
  if (m_iCurrentIndex >= n || n == 0 || m_iCurrentIndex < 0) m_iCurrentIndex = 0;
  if (n == 0) return QPixmap();
  auto it = m_listImage.begin();
  std::advance(it, m_iCurrentIndex);
  const std::string path = m_strImagePath + "/" + *it;
  QPixmap* pixmap = GetImageManager()->GetPixmap(path.c_str());
  return pixmap != nullptr ? *pixmap : QPixmap();
}

// Serves both as the start call and as the timer's slot: the first call starts the timer and shows
// a picture, and each tick then moves on by one. An empty list does not start the timer.
void CAnimation::Play() {
  if (m_listImage.empty()) return;
  if (!m_timer.isActive()) m_timer.start(m_iPlaySpeed);
  setPixmap(GetCurentPlayImage());
}

// ---- qLine -------------------------------------------------------------------------

qLine::qLine(QRect rect, QWidget* parent) : QWidget(parent) {
  if (rect.left() <= rect.right() && rect.top() <= rect.bottom()) {
    setGeometry(rect);
    // The longer side gives the direction and the shorter one the thickness: 100 by 2 is
    // horizontal and 2 thick. A square counts as vertical.
    m_bHorizontal = rect.width() > rect.height();
    m_iLineWidth = m_bHorizontal ? rect.height() : rect.width();
  }
}

void qLine::SetLineWidth(int width) {
  m_iLineWidth = width;
  if (m_bHorizontal)
    setFixedHeight(width);
  else
    setFixedWidth(width);
}

void qLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The stroke is centred on the widget's edge, so half of it is clipped away. Doubling the pen
  // leaves m_iLineWidth visible: for 2, a pen of 4 shows 2 pixels.
  painter.setPen(QPen(m_clrLine, 2 * m_iLineWidth));
  if (m_bHorizontal)
    painter.drawLine(0, 0, width(), 0);
  else
    painter.drawLine(0, 0, 0, height());
}
