// The volume bar.
#include "Glavin/volumebar.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "Glavin/guihelper.h"
#include "Glavin/uipushbutton.h"
#include "zintor/zintor.h"

namespace {

// Draws and drives a volume control: a progress bar painted from pictures, with optional minus and
// plus buttons beside it. Touches and button clicks end in QProgressBar::setValue, whose
// valueChanged signal CVolumeBar passes on as its own, along with mouseAction for touches. The
// progress bar is made in the constructor, the buttons on first request, and Qt's parent ownership
// frees them. Visibility, alignment, margins and size all feed one layout function that places the
// children by hand.
const char kEmpty[] = "/phone/resource/theme/default/image/volume/volume_empty.png";
const char kFull[] = "/phone/resource/theme/default/image/volume/volume_full.png";
const char kBackground[] = "/phone/resource/theme/default/image/volume/volume_bg.png";

// Gives a null pixmap when the theme manager returns no picture, so the constructor can store the
// result without a check.
QPixmap Theme(const char* path) {
  QPixmap* pixmap = GetThemeManager()->GetPixmap(path);
  return pixmap != nullptr ? *pixmap : QPixmap();
}

// Asks isHidden() and not isVisible(): a child of a bar that is not yet on screen is never
// visible, and its placement would be skipped.
bool Shown(const QWidget* w) { return w != nullptr && !w->isHidden(); }

}  // namespace

// ---- CVolProgressBar -------------------------------------------------------------------

CVolProgressBar::CVolProgressBar(QWidget* parent, int step)
    : QProgressBar(parent), m_pixEmpty(Theme(kEmpty)), m_pixFull(Theme(kFull)), m_iStep(step) {
  setObjectName(QStringLiteral("CVolProgressBar"));
  setTextVisible(false);
}

// A step of zero or less is refused with -1 and the old step stays; otherwise the previous step is
// returned.
int CVolProgressBar::SetStep(int step) {
  if (step <= 0) return -1;
  const int old = m_iStep;
  m_iStep = step;
  return old;
}

int CVolProgressBar::AddValue() {
  const int before = value();
  // QProgressBar ignores a value outside its range instead of clamping it: with step 3 and range 0
  // to 10, adding at 9 asks for 12 and leaves 9.
  setValue(before + m_iStep);
  return before;
}

int CVolProgressBar::MinusValue() {
  const int before = value();
  setValue(before - m_iStep);
  return before;
}

void CVolProgressBar::SetFromTouch(int x) {
  // The first 5 pixels give 0, so a drag can reach the bottom. After that every 30 pixels add a
  // step: with step 1, x = 5 gives 1, x = 30 gives 2 and x = 289, the last pixel of a 290 wide
  // bar, gives 10.
  setValue(x <= 4 ? 0 : m_iStep * (x / 30 + 1));
  // Sent even when the value stayed the same, and after any valueChanged from the line above.
  emit mouseAction();
}

void CVolProgressBar::mousePressEvent(QMouseEvent* event) {
  if (event != nullptr) SetFromTouch(event->pos().x());
}

void CVolProgressBar::mouseMoveEvent(QMouseEvent* event) {
  if (event != nullptr) SetFromTouch(event->pos().x());
}

void CVolProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int pw = m_pixFull.width();
  const int ph = m_pixFull.height();
  const int x = (width() - pw) / 2;
  const int y = (height() - ph) / 2;
  painter.drawPixmap(x, y, m_pixEmpty);
  // Needed at value 0, because drawPixmap takes a source width of 0 to mean the whole remaining
  // width and would show the full picture.
  if (value() > 0 && maximum() > 0) {
    // The filled width is a share of the maximum: 290 pixels at 3 of 10 give 87. The product is
    // formed in 64 bits so that it cannot overflow an int.
    const int shown = static_cast<int>(static_cast<long long>(pw) * value() / maximum());
    painter.drawPixmap(x, y, m_pixFull, 0, 0, shown, ph);
  }
}

// ---- CVolumeBar ------------------------------------------------------------------------

CVolumeBar::CVolumeBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(0);
  setObjectName(QStringLiteral("CVolumeBar"));
  SetBackGround(this, kBackground);
  CreateVolumeBar();
}

CVolProgressBar* CVolumeBar::CreateVolumeBar() {
  // A repeated call returns the existing bar, so its signals are not connected twice.
  if (m_pVolProgressBar != nullptr) return m_pVolProgressBar;
  m_pVolProgressBar = new CVolProgressBar(this, 1);
  m_pVolProgressBar->setObjectName(QStringLiteral("m_pVolProgressBar"));
  m_pVolProgressBar->setFixedSize(290, 28);
  m_pVolProgressBar->setFocusProxy(this);
  m_pVolProgressBar->setRange(0, 10);
  m_pVolProgressBar->setValue(0);
  m_pVolProgressBar->SetStep(1);
  connect(m_pVolProgressBar, SIGNAL(valueChanged(int)), this, SIGNAL(valueChanged(int)));
  connect(m_pVolProgressBar, SIGNAL(mouseAction()), this, SIGNAL(mouseAction()));
  return m_pVolProgressBar;
}

qUIPushButton* CVolumeBar::GetMinusButton() {
  if (m_pBtnMinus == nullptr) {
    m_pBtnMinus = new qUIPushButton(this);
    m_pBtnMinus->setObjectName(QStringLiteral("m_pBtnMinus"));
    m_pBtnMinus->setFixedSize(32, 32);
    m_pBtnMinus->setFocusPolicy(Qt::NoFocus);
    connect(m_pBtnMinus, SIGNAL(clicked()), this, SLOT(OnBtnMinusClicked()));
  }
  return m_pBtnMinus;
}

qUIPushButton* CVolumeBar::GetAddButton() {
  if (m_pBtnAdd == nullptr) {
    m_pBtnAdd = new qUIPushButton(this);
    m_pBtnAdd->setObjectName(QStringLiteral("m_pBtnAdd"));
    m_pBtnAdd->setFixedSize(32, 32);
    m_pBtnAdd->setFocusPolicy(Qt::NoFocus);
    connect(m_pBtnAdd, SIGNAL(clicked()), this, SLOT(OnBtnAddClicked()));
  }
  return m_pBtnAdd;
}

void CVolumeBar::OnBtnMinusClicked() { MinusValue(); }
void CVolumeBar::OnBtnAddClicked() { AddValue(); }

int CVolumeBar::SetValue(int value) {
  if (m_pVolProgressBar == nullptr) return -1;
  const int before = m_pVolProgressBar->value();
  m_pVolProgressBar->setValue(value);
  return before;
}

int CVolumeBar::GetValue() const { return m_pVolProgressBar != nullptr ? m_pVolProgressBar->value() : -1; }
int CVolumeBar::SetStep(int step) {
  return m_pVolProgressBar != nullptr ? m_pVolProgressBar->SetStep(step) : -1;
}
int CVolumeBar::GetStep() const { return m_pVolProgressBar != nullptr ? m_pVolProgressBar->GetStep() : -1; }

void CVolumeBar::SetRange(int minimum, int maximum) {
  // If the current value falls outside the new range, QProgressBar resets to minimum - 1: value 8
  // under a range of 0 to 5 becomes -1.
  if (m_pVolProgressBar != nullptr) m_pVolProgressBar->setRange(minimum, maximum);
}

void CVolumeBar::GetRange(int& minimum, int& maximum) const {
  // Leaves both output arguments untouched, so the caller should initialise them.
  if (m_pVolProgressBar == nullptr) return;
  minimum = m_pVolProgressBar->minimum();
  maximum = m_pVolProgressBar->maximum();
}

int CVolumeBar::AddValue() { return m_pVolProgressBar != nullptr ? m_pVolProgressBar->AddValue() : -1; }
int CVolumeBar::MinusValue() { return m_pVolProgressBar != nullptr ? m_pVolProgressBar->MinusValue() : -1; }

void CVolumeBar::SetImage(VOLUMEBAR_CTRL_ELEMENT which, QString normal, QString pressed, QString disabled) {
  qUIPushButton* button = nullptr;
  if (which == VOLUMEBAR_ADD)
    button = GetAddButton();
  else if (which == VOLUMEBAR_MINUS)
    button = GetMinusButton();
  if (button == nullptr) return;
  button->m_strNormalImage = std::move(normal);
  button->m_strPressedImage = std::move(pressed);
  button->m_strDisabledImage = std::move(disabled);
}

void CVolumeBar::SetControlButtonVisible(bool visible) {
  if (visible) {
    GetMinusButton()->show();
    GetAddButton()->show();
  } else {
    if (m_pBtnMinus != nullptr) m_pBtnMinus->hide();
    if (m_pBtnAdd != nullptr) m_pBtnAdd->hide();
  }
  // Must follow the show and hide calls, since the layout skips hidden buttons and right alignment
  // depends on whether the plus button is shown.
  UpdateLayout();
}

void CVolumeBar::setAlignment(Qt::Alignment alignment) {
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  UpdateLayout();
}

void CVolumeBar::SetVolumeBarMargin(int left, int right) {
  // A negative margin means "keep the current one": (-1, 20) changes the right margin alone.
  if (left >= 0) m_iLeftMargin = left;
  if (right >= 0) m_iRightMargin = right;
  if (left >= 0 || right >= 0) UpdateLayout();
}

void CVolumeBar::UpdateLayout() {
  if (m_pVolProgressBar == nullptr) return;
  const int W = width();
  const int H = height();
  const int L = m_iLeftMargin;
  const int R = m_iRightMargin;
  const int yb = qMax(0, (H - 32) / 2);
  const int yp = qMax(0, (H - 28) / 2);
  // Keeps the horizontal alignment bits and drops the vertical ones; whatever is not exactly left
  // or right is centred.
  const int horizontal = static_cast<int>(m_alignment) & 0x1F;
  int barX;
  int minusX;
  int addX;
  if (horizontal == Qt::AlignLeft) {
    // A 32 pixel button plus a gap of 10 makes 42, and the 290 pixel bar plus 10 makes 300. With L
    // = 5 the x positions are 5, 47 and 347; the minus button's room is kept even when it is
    // hidden.
    minusX = L;
    barX = L + 42;
    addX = L + 342;
  } else if (horizontal == Qt::AlignRight) {
    // With W = 400 and R = 10 the bar starts at 48 beside a shown plus button, and at 80 without
    // one.
    barX = (Shown(m_pBtnAdd) ? W - R - 42 : W - R - 10) - 300;
    minusX = barX - 42;
    addX = W - R - 42;
  } else {
    barX = L + (W - L - R - 290) / 2;
    minusX = barX - 42;
    addX = barX + 300;
  }
  m_pVolProgressBar->move(barX, yp);
  if (Shown(m_pBtnMinus)) m_pBtnMinus->move(minusX, yb);
  if (Shown(m_pBtnAdd)) m_pBtnAdd->move(addX, yb);
}

void CVolumeBar::resizeEvent(QResizeEvent* event) {
  UpdateLayout();
  QFrame::resizeEvent(event);
}
