// The sliding switch and its knob.
#include "Glavin/slideswitch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "zintor/zintor.h"

namespace {

// Draws a two-state sliding switch from theme pictures: a background widget shows the on or off
// picture and a child knob lies over it. The knob follows the mouse and reports by signals; the
// switch reads the knob's place to choose the value while it is dragged, and snaps it to an end on
// release. Clicks, arrow keys and callers set the value through SetValue, and after construction
// ChangeValue alone writes it and emits ValueChange.
const char kCover[] = "/phone/resource/theme/default/image/widget/checkbox/checkbox_cover.png";

QPixmap Theme(const QString& path) {
  // The pixmap is copied out of the theme manager, and a null pointer becomes an empty pixmap.
  QPixmap* pixmap = GetThemeManager()->GetPixmap(path.toUtf8().constData());
  return pixmap != nullptr ? *pixmap : QPixmap();
}

void SetWindowBrush(QWidget* widget, const QPixmap& pixmap) {
  QPalette pal = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::Window, QBrush(pixmap));
  widget->setPalette(pal);
}

}  // namespace

// ---- knob --------------------------------------------------------------------------

qDragWidget::qDragWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void qDragWidget::SetBackground(const QString& imagePath) {
  setAutoFillBackground(true);
  SetWindowBrush(this, Theme(imagePath));
}

void qDragWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_ptPressPos = event->globalPos();
  m_ptStartPos = pos();
  emit MousePress(event->globalPos());
  event->accept();
}

void qDragWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // Global positions are used because the knob moves under the cursor, so positions relative to it
  // would shift with each move. A knob at x 10 pressed at global x 100 and dragged to 130 goes to
  // 10 + 30 = 40.
  QPoint to = m_ptStartPos + (event->globalPos() - m_ptPressPos);
  if (QWidget* p = parentWidget(); p != nullptr && p->rect().isValid()) {
    // The knob is kept wholly inside its parent: 61 by 40 in a switch of 120 by 40, x is held to
    // 0..59 and y to 0.
    if (to.x() < 0) to.setX(0);
    if (to.x() + width() > p->width()) to.setX(p->width() - width());
    if (to.y() < 0) to.setY(0);
    if (to.y() + height() > p->height()) to.setY(p->height() - height());
  }
  move(to);
  emit PositionChange(event->globalPos());
  event->accept();
}

void qDragWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The release ends at the knob. If it went on to the switch, the release handler there would
  // toggle the value again.
  emit MouseRelease(event->globalPos());
  event->accept();
}

// ---- switch ------------------------------------------------------------------------

qCheckBox::qCheckBox(QRect rect, QWidget* parent, const QString& onImage, const QString& offImage,
                     const QString& knobImage)
    : QWidget(parent), m_wgtCover(nullptr) {
  m_nValue = 0;
  setObjectName(QStringLiteral("qCheckBox"));
  setFocusPolicy(Qt::StrongFocus);
  // Only the top-left corner of a non-empty rect is used; the size is fixed at 120 by 40.
  if (rect.left() <= rect.right() && rect.top() <= rect.bottom())
    setGeometry(QRect(rect.topLeft(), QSize(120, 40)));
  m_pBackground = new QWidget(this);
  m_pBackground->setAutoFillBackground(true);
  m_pBackground->setGeometry(2, 1, 118, 38);
  // The cover is a member with a parent. Its destructor runs before the QWidget base deletes the
  // children, so it has left the child list by then and is not deleted twice.
  m_wgtCover.setParent(this);
  m_wgtCover.setGeometry(0, 0, 120, 40);
  m_wgtCover.setAutoFillBackground(true);
  SetWindowBrush(&m_wgtCover, Theme(QString::fromUtf8(kCover)));
  m_wgtCover.hide();
  m_pDragBox = new qDragWidget(this);
  m_pDragBox->SetBackground(knobImage);
  m_pDragBox->setGeometry(0, 0, 61, 40);
  connect(m_pDragBox, SIGNAL(PositionChange(QPoint)), this, SLOT(OnDragBoxDrag(QPoint)));
  connect(m_pDragBox, SIGNAL(MouseRelease(QPoint)), this, SLOT(OnDragBoxMouseRelease(QPoint)));
  setAutoFillBackground(true);
  SetOnOffPic(onImage, offImage);
  ReDrawBackground();
  ReDrawDragBox();
  // The switch filters its own events, so eventFilter sees a key before the normal handlers do.
  installEventFilter(this);
}

void qCheckBox::SetOnOffPic(const QString& onImage, const QString& offImage) {
  // An empty path keeps the picture set before. A new one appears at the next ReDrawBackground.
  if (!onImage.isEmpty()) m_pixOn = Theme(onImage);
  if (!offImage.isEmpty()) m_pixOff = Theme(offImage);
}

void qCheckBox::SetValue(int value) {
  if (!ChangeValue(value)) return;
  ReDrawBackground();
  ReDrawDragBox();
}

bool qCheckBox::ChangeValue(int value) {
  if (value == m_nValue) return false;
  m_nValue = value;
  // Sent after the value is stored but before SetValue redraws, so a receiver sees the new value
  // while the knob is still at its old end.
  emit ValueChange(value);
  return true;
}

void qCheckBox::ReDrawBackground() { SetWindowBrush(m_pBackground, m_nValue != 0 ? m_pixOn : m_pixOff); }

void qCheckBox::ReDrawDragBox() {
  m_pDragBox->move(m_nValue != 0 ? QPoint(width() - m_pDragBox->width(), 0) : QPoint(0, 0));
}

void qCheckBox::OnDragBoxDrag(QPoint) {
  // With the knob 61 wide in a switch of 120, x 30 gives centre 60, which is not above 60, so the
  // value is 0; x 31 gives 1. Only the background is redrawn, as the knob still follows the
  // cursor.
  const int centre = m_pDragBox->x() + m_pDragBox->width() / 2;
  if (ChangeValue(centre > width() / 2 ? 1 : 0)) ReDrawBackground();
}

void qCheckBox::OnDragBoxMouseRelease(QPoint) { ReDrawDragBox(); }

void qCheckBox::mouseReleaseEvent(QMouseEvent*) { SetValue(m_nValue == 0 ? 1 : 0); }

bool qCheckBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event != nullptr) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) SetValue(m_nValue == 1 ? 0 : 1);
        // Every key press is consumed, so the base class acts on none of them, Tab focus changes
        // included.
        return true;
      }
      case QEvent::FocusIn:
        m_wgtCover.hide();
        break;
      case QEvent::FocusOut:
      case QEvent::Show:
        // The knob was created after the cover and would lie above it without the raise.
        m_wgtCover.raise();
        m_wgtCover.show();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
