// Page-wise scroll bars, their press filters and the scroll page.
#include "Glavin/myscrollbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionSlider>

#include "Glavin/guihelper.h"
#include "zintor/zintor.h"

namespace {

// Replaces dragging a scroll bar with page steps. The bar paints a text between two arrows, and an
// event filter turns presses near its ends into ClickUp and ClickDown, which the bar emits in
// turn. The bar notes the pressed arrow for painting, and CScrollPage moves by a page on the same
// signals. ScrollBarFilter leaves the moving to such listeners, whereas ViewScrollBarFilter also
// sets the value itself. Page numbers come from dividing the bar's value by its single step.
const char kArrowUp1[] = "/phone/resource/theme/default/image/arrows/arrows_up1.png";
const char kArrowUp2[] = "/phone/resource/theme/default/image/arrows/arrows_up2.png";
const char kArrowDown1[] = "/phone/resource/theme/default/image/arrows/arrows_down1.png";
const char kArrowDown2[] = "/phone/resource/theme/default/image/arrows/arrows_down2.png";

// A missing image gives a null pixmap, which PaintBar tests before drawing.
QPixmap Theme(const char* path) {
  QPixmap* pixmap = GetThemeManager()->GetPixmap(path);
  return pixmap != nullptr ? *pixmap : QPixmap();
}

// The step of a bar for page arithmetic: never below 1.
int StepOf(const QScrollBar* bar) { return bar->singleStep() > 0 ? bar->singleStep() : 1; }

enum class Zone { Middle, Up, Down };

// The event must be a mouse event, as the cast is unchecked. In a bar 300 high, y 0 to 49 is Up,
// 50 to 252 Middle and the rest Down. A bar 80 high has no middle, so it splits at 40.
Zone ZoneOf(const QScrollBar* bar, QEvent* event) {
  const int y = static_cast<QMouseEvent*>(event)->pos().y();
  const int h = bar->height();
  if (y >= 50 && y <= h - 48) return Zone::Middle;
  return y > h / 2 ? Zone::Down : Zone::Up;
}

}  // namespace

// ---- CMyScrollBar -----------------------------------------------------------

CMyScrollBar::CMyScrollBar(QWidget* parent) : QScrollBar(parent) {
  setObjectName(QStringLiteral("CMyScrollBar"));
  // Connected in the constructor, so the pressed flags are already set when slots connected later
  // run.
  connect(this, SIGNAL(ClickUp()), this, SLOT(OnClickUp()));
  connect(this, SIGNAL(ClickDown()), this, SLOT(OnClickDown()));
  connect(this, SIGNAL(ReleaseClick()), this, SLOT(OnReleaseClick()));
}

void CMyScrollBar::OnClickUp() { m_bUpPressed = true; }
void CMyScrollBar::OnClickDown() { m_bDownPressed = true; }
// The signal does not say which arrow was held, so both flags are cleared.
void CMyScrollBar::OnReleaseClick() {
  m_bUpPressed = false;
  m_bDownPressed = false;
  update();
}

// Text other than "up" or "down" is ignored.
void CMyScrollBar::EmitSignal(const QString& which) {
  if (which == QLatin1String("down"))
    emit ClickDown();
  else if (which == QLatin1String("up"))
    emit ClickUp();
}

// ARROWS_FIXED shows the first pair of images regardless of presses, and ARROWS_FOLLOW_PRESS
// follows the flags even with nothing to scroll. Other types follow them only while the range is
// not empty; otherwise they look fixed.
void CMyScrollBar::GetArrowsImageByDisplayType(QPixmap& up, QPixmap& down) {
  bool follow = true;
  if (m_eArrowsDisplayType == ARROWS_FIXED)
    follow = false;
  else if (m_eArrowsDisplayType != ARROWS_FOLLOW_PRESS)
    follow = minimum() != maximum();
  if (follow) {
    up = Theme(m_bUpPressed ? kArrowUp1 : kArrowUp2);
    down = Theme(m_bDownPressed ? kArrowDown1 : kArrowDown2);
  } else {
    up = Theme(kArrowUp1);
    down = Theme(kArrowDown1);
  }
}

// Besides choosing the font, this pads the caller's text with zeros so both sides of the slash are
// equally long. For "3/12" the tail has 2 digits, k is 4 - 4 + 1 = 1, and the text becomes "03/12"
// in size 14.
QFont CMyScrollBar::GetFontByText(QString& text) {
  QFont font;
  font.setWeight(75);
  font.setFamily(QStringLiteral("Tahoma"));
  const QString tail = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
  const int length = tail.length();
  // Without this return an empty tail would index the size table at -1.
  if (length == 0) return font;
  const int sizes[] = {18, 14, 10};
  font.setPointSize(getFontSize(length <= 3 ? sizes[length - 1] : 18));
  const int k = 2 * length - text.length() + 1;
  if (k > 0) text.prepend(QString(k, QLatin1Char('0')));
  return font;
}

QString CMyScrollBar::PaintedText() const {
  if (!m_bDisplayPageInfo) return m_strScrollText;
  // Whole-number division gives pages counted from 1: value 200, step 100 and maximum 450 read
  // "3/5".
  const int step = StepOf(this);
  return QString::number(value() / step + 1) + QLatin1Char('/') + QString::number(maximum() / step + 1);
}

void CMyScrollBar::paintEvent(QPaintEvent*) { PaintBar(0, 3, false); }

// Draws everything into a picture first and copies it to the widget in one go, so no half-drawn
// bar shows.
void CMyScrollBar::PaintBar(int extraWidth, int arrowX, bool line) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect r = option.rect;
  const int height = r.height() - m_iBackgroundHeightOffset;
  // A painter cannot work on an empty pixmap, so a bar without area is left undrawn.
  if (height <= 0 || r.width() + extraWidth <= 0) return;
  const int x1 = r.left();
  const int y1 = r.top();
  // Corners are inclusive, hence the minus 1: a bar 300 high from 0 with an offset of 4 ends at
  // 295, and its down arrow starts at 257.
  const int y2 = y1 + height - 1;
  const QRect cut(QPoint(x1, y1), QPoint(r.right() + extraWidth, y2));

  QPixmap picture(r.width() + extraWidth, height);
  // A new pixmap has undefined content, which would show through a background brush that is not
  // opaque.
  picture.fill(Qt::transparent);
  {
    // This painter lives in its own block so that it has finished before the picture is drawn on
    // the widget.
    QPainter p(&picture);
    p.fillRect(cut, m_brushBackground);
    QString text = PaintedText();
    p.setPen(m_clrText);
    // Must come before drawText, because GetFontByText also changes the text.
    p.setFont(GetFontByText(text));
    p.drawText(cut, Qt::AlignCenter, text);
    if (line) {
      p.setPen(QColor(Qt::black));
      p.drawLine(x1, y1, x1, y2);
    }
    QPixmap up;
    QPixmap down;
    GetArrowsImageByDisplayType(up, down);
    if (!up.isNull()) p.drawPixmap(x1 + arrowX, y1 + 6, up);
    if (!down.isNull()) p.drawPixmap(x1 + arrowX, y2 - 38, down);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture);
}

// ---- CCmbScrollBar ----------------------------------------------------------

CCmbScrollBar::CCmbScrollBar(QWidget* parent) : CMyScrollBar(parent) { m_bDisplayPageInfo = false; }

// One pixel wider than the base bar, with arrows one pixel further right and a black line down the
// left edge.
void CCmbScrollBar::paintEvent(QPaintEvent*) { PaintBar(1, 4, true); }

// ---- filters ----------------------------------------------------------------

ScrollBarFilter::ScrollBarFilter(QScrollBar* bar, QObject* parent) : QObject(parent) {
  if (bar == nullptr) return;
  m_pScrollBar = bar;
  // Signal to signal, so listeners need to know only the bar. The names are looked up at run time:
  // the bar must declare these signals, as CMyScrollBar does, or the connection fails.
  connect(this, SIGNAL(ClickDown()), bar, SIGNAL(ClickDown()));
  connect(this, SIGNAL(ClickUp()), bar, SIGNAL(ClickUp()));
  connect(this, SIGNAL(ReleaseClick()), bar, SIGNAL(ReleaseClick()));
}

bool ScrollBarFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == nullptr || event == nullptr || m_pScrollBar == nullptr) return true;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      switch (ZoneOf(m_pScrollBar, event)) {
        case Zone::Down:
          emit ClickDown();
          break;
        case Zone::Up:
          emit ClickUp();
          break;
        case Zone::Middle:
          break;
      }
      // Swallowed even in the middle zone, so QScrollBar never starts a drag or a jump of its own.
      return true;
    case QEvent::MouseButtonRelease:
      emit ReleaseClick();
      return true;
    // A quick second press arrives as a double click and is dropped here, so it does not turn
    // another page.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

ViewScrollBarFilter::ViewScrollBarFilter(QScrollBar* bar, QObject* parent)
    : QObject(parent), m_pScrollBar(bar) {
  if (bar == nullptr) return;
  connect(this, SIGNAL(ClickDown()), bar, SIGNAL(ClickDown()));
  connect(this, SIGNAL(ClickUp()), bar, SIGNAL(ClickUp()));
  connect(this, SIGNAL(ReleaseClick()), bar, SIGNAL(ReleaseClick()));
}

void ViewScrollBarFilter::SetSingleStep(int step) {
  // Zero and negative steps are ignored, since they would stop or reverse the paging.
  if (step > 0 && step != m_iSingleStep) m_iSingleStep = step;
}

bool ViewScrollBarFilter::eventFilter(QObject* watched, QEvent* event) {
  // Without a bar the event passes on, whereas ScrollBarFilter swallows it.
  if (watched == nullptr || event == nullptr || m_pScrollBar == nullptr) return false;
  QScrollBar* bar = m_pScrollBar;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      switch (ZoneOf(bar, event)) {
        case Zone::Down: {
          const int next = bar->value() + m_iSingleStep;
          // Stops at the end of the range: from 250 with step 100 and maximum 300 the bar goes to
          // 300.
          const int value = next < bar->maximum() ? next : bar->maximum();
          // Emitted before the value changes, so a CMyScrollBar has its pressed flag set when the
          // new value repaints it.
          emit ClickDown();
          bar->setValue(value);
          break;
        }
        case Zone::Up: {
          const int next = bar->value() - m_iSingleStep;
          const int value = next > bar->minimum() ? next : bar->minimum();
          emit ClickUp();
          bar->setValue(value);
          break;
        }
        case Zone::Middle:
          break;
      }
      return true;
    case QEvent::MouseButtonRelease:
      emit ReleaseClick();
      return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

// ---- CScrollPage --------------------------------------------------------------

CScrollPage::CScrollPage(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("CScrollPage"));
  setFocusPolicy(Qt::NoFocus);
  auto* bar = new CMyScrollBar(nullptr);
  bar->DisplayPageInfo(true);
  bar->SetBackgroundHeightOffSet(4);
  // The scroll area takes ownership of the bar, which is why it was created without a parent.
  setVerticalScrollBar(bar);
  bar->setSingleStep(height() > 0 ? height() : 1);
  // As a child of the bar, the filter lives exactly as long as it is needed.
  auto* filter = new ScrollBarFilter(bar, bar);
  bar->installEventFilter(filter);
  connect(bar, SIGNAL(ClickUp()), this, SLOT(OnScrollBarClickUp()));
  connect(bar, SIGNAL(ClickDown()), this, SLOT(OnScrollBarClickDown()));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int CScrollPage::Step() const { return StepOf(verticalScrollBar()); }

bool CScrollPage::SetChildPage(QWidget* page, int height, bool fitToPage) {
  if (page == nullptr) return false;
  // setWidget deletes the page it replaces. Taking the old one out first keeps it alive, but then
  // it no longer belongs to this area.
  TakeChildPage();
  // Tested by class name, so any widget can be a page and only those with the focus signal are
  // connected.
  if (page->qt_metacast("CDlgBaseSubPage") != nullptr)
    connect(page, SIGNAL(currentFocusWgtChange(QRect)), this, SLOT(OnChildPageFocusWgtChange(QRect)));
  QRect r = geometry();
  if (fitToPage) {
    r.setLeft(page->geometry().left());
    r.setTop(page->geometry().top());
    r.setRight(geometry().right() + 34);
  }
  // Comes after setTop because it counts from the top: top 10 and height 100 give bottom 109.
  if (height > 0) r.setBottom(r.top() + height - 1);
  if (height > 0 || fitToPage) setGeometry(r);
  page->setAutoFillBackground(true);
  setWidget(page);
  return true;
}

// The page returns without a parent, so the caller owns it. Disconnecting keeps its later focus
// changes from scrolling this area.
QWidget* CScrollPage::TakeChildPage() {
  QWidget* child = widget();
  if (child == nullptr) return nullptr;
  disconnect(child, SIGNAL(currentFocusWgtChange(QRect)), this, nullptr);
  return takeWidget();
}

// Pages count from 1. With step 100, page 3 sets the value to 200. A page out of range or already
// showing is ignored and sends no PageChange; otherwise the signal follows the move.
void CScrollPage::SetPage(int page) {
  QScrollBar* bar = verticalScrollBar();
  if (bar == nullptr) return;
  const int step = Step();
  const int pages = bar->maximum() / step + 1;
  const int current = bar->value() / step + 1;
  if (page < 1 || page > pages || page == current) return;
  bar->setValue((page - 1) * step);
  emit PageChange(page);
}

void CScrollPage::OnChildPageFocusWgtChange(QRect wgtRect) {
  if (widget() == nullptr || verticalScrollBar() == nullptr) return;
  // Turns to the page holding the top of the focused widget: top 250 with step 100 gives page 3.
  SetPage(wgtRect.top() / Step() + 1);
}

void CScrollPage::OnScrollBarClickUp() {
  QScrollBar* bar = verticalScrollBar();
  if (bar == nullptr) return;
  const int step = Step();
  // At the top, up wraps round to the last page. Elsewhere value / step is already the previous
  // page, as pages count from 1: value 200 with step 100 is page 3 and gives 2.
  if (bar->value() == bar->minimum())
    SetPage(bar->maximum() / step + 1);
  else
    SetPage(bar->value() / step);
}

void CScrollPage::OnScrollBarClickDown() {
  QScrollBar* bar = verticalScrollBar();
  if (bar == nullptr || widget() == nullptr) return;
  const int step = Step();
  // At the maximum, down wraps to page 1. Elsewhere the 2 is one for counting from 1 and one for
  // the next page.
  if (bar->value() == bar->maximum())
    SetPage(1);
  else
    SetPage(bar->value() / step + 2);
}

void CScrollPage::resizeEvent(QResizeEvent* event) {
  // The 4 matches the background offset given to the bar, so a height of 304 makes a step of 300.
  // The step stays at least 1 because page numbers are found by dividing by it.
  const int step = event->size().height() - 4;
  verticalScrollBar()->setSingleStep(step > 0 ? step : 1);
  QScrollArea::resizeEvent(event);
}
