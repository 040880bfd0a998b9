// The phone's push button.
#include "Glavin/uipushbutton.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

#include "zintor/zintor.h"

namespace {

// Draws a push button from theme pixmaps and reports its presses together with an action string.
// paintEvent picks the background from the button state and then draws background, icon and text
// in that order, the icon narrowing the room left for the text. The plain button signals are
// connected to slots that emit the overloads carrying m_strBtnAction. ThemePixmap turns an empty
// path or an unusable pixmap into null, which the painting code takes as nothing to draw.
QPixmap* ThemePixmap(const QString& path) {
  if (path.isEmpty()) return nullptr;
  QPixmap* pixmap = GetThemeManager()->GetPixmap(path.toUtf8().constData());
  return pixmap != nullptr && !pixmap->isNull() ? pixmap : nullptr;
}

}  // namespace

qUIPushButton::qUIPushButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("qUIPushButton"));
  setFocusPolicy(Qt::NoFocus);
  // The button filters its own events, so eventFilter sees them before the normal handling does.
  installEventFilter(this);
  connect(this, SIGNAL(clicked()), this, SLOT(OnButtonClicked()));
  connect(this, SIGNAL(pressed()), this, SLOT(OnButtonPressed()));
  connect(this, SIGNAL(released()), this, SLOT(OnButtonReleased()));
}

void qUIPushButton::setTransparent(bool transparent) {
  if (transparent == m_bTransparent) return;
  m_bTransparent = transparent;
  QPalette pal = palette();
  const QBrush brush(transparent ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 255), Qt::SolidPattern);
  // Set for every group so the background does not change when the window loses activation or the
  // button is disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::Window, brush);
  setPalette(pal);
}

void qUIPushButton::setTextColor(const QColor& colour) {
  if (colour == m_clrText) return;
  m_clrText = colour;
  QPalette pal = palette();
  pal.setBrush(QPalette::Active, QPalette::ButtonText, QBrush(colour, Qt::SolidPattern));
  pal.setBrush(QPalette::Inactive, QPalette::ButtonText, QBrush(colour, Qt::SolidPattern));
  // Disabled text stays black whatever colour is asked for.
  pal.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(Qt::black, Qt::SolidPattern));
  setPalette(pal);
}

void qUIPushButton::DoAfterRelease() {}

// Emits the overload with the string, not the plain signal this slot is connected to, so it does
// not call itself.
void qUIPushButton::OnButtonPressed() { emit pressed(QString(m_strBtnAction)); }
void qUIPushButton::OnButtonReleased() { emit released(QString(m_strBtnAction)); }
void qUIPushButton::OnButtonClicked() { emit clicked(QString(m_strBtnAction)); }

bool qUIPushButton::eventFilter(QObject* watched, QEvent* event) {
  if (event != nullptr && event->type() == QEvent::WindowDeactivate) {
    // A button held down while its window loses activation would otherwise stay drawn as pressed.
    // setDown emits no released or clicked signal, so listeners hear nothing of this.
    setDown(false);
    DoAfterRelease();
  }
  return QPushButton::eventFilter(watched, event);
}

void qUIPushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyle* st = style();
  // Disabled takes precedence over pressed.
  const QString& backgroundPath =
      !isEnabled() ? m_strDisabledImage : (isDown() ? m_strPressedImage : m_strNormalImage);
  QPixmap* background = ThemePixmap(backgroundPath);

  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect frame = option.rect;
  const int x1 = frame.left();
  const int y1 = frame.top();
  // QRect's right and bottom are the last pixels inside, hence the + 1 wherever a width or height
  // is worked out below.
  const int x2 = frame.right();
  const int y2 = frame.bottom();

  if (background != nullptr) {
    const int w = background->width();
    const int h = background->height();
    // Centred without scaling: in a frame from 0 to 99, a pixmap 40 wide starts at 30. One 120
    // wide starts at -10 and is clipped on both sides.
    painter.drawPixmap((x1 + (x2 - x1 + 1 - w) / 2), y1 + (y2 - y1 + 1) / 2 - h / 2, *background);
  }

  bool iconDrawn = false;
  int iconWidth = 0;
  if (!m_strIconImage.isEmpty()) {
    if (QPixmap* icon = ThemePixmap(m_strIconImage)) {
      const int w = icon->width();
      const int h = icon->height();
      int x = 0;
      // Left is tested first, then right; centring needs both centre flags, and with any other
      // value x stays 0. For right alignment with x2 = 99, a width of 20 and a margin of 5, x is
      // 75.
      if (m_iIconAlign & Qt::AlignLeft)
        x = x1 + m_iIconMargin;
      else if (m_iIconAlign & Qt::AlignRight)
        x = x2 + 1 - w - m_iIconMargin;
      else if ((m_iIconAlign & Qt::AlignHCenter) && (m_iIconAlign & Qt::AlignVCenter))
        x = x1 + (x2 - x1 + 1 - w) / 2;
      const int y = y1 + (y2 - y1 + 1) / 2 - h / 2;
      // An icon whose top left corner falls outside the frame is skipped, and iconDrawn stays
      // false so the text keeps the full width.
      if (x >= 0 && x <= x2 && y >= 0 && y <= y2) {
        painter.drawPixmap(x, y, *icon);
        iconDrawn = true;
        iconWidth = w;
      }
    }
  }

  if (text().isEmpty()) return;
  QRect textRect = frame;
  if (iconDrawn) {
    // Keeps one free pixel between icon and text. With x1 = 0, a margin of 5 and an icon 20 wide,
    // the icon covers 5 to 24 and the text starts at 26.
    if (m_iIconAlign & Qt::AlignLeft)
      textRect.setLeft(x1 + m_iIconMargin + iconWidth + 1);
    else if (m_iIconAlign & Qt::AlignRight)
      textRect.setRight(x2 - m_iIconMargin - iconWidth - 1);
  }
  // NoRole makes the style keep the painter's pen, which for a button starts as the palette's
  // ButtonText colour, the one setTextColor changes.
  st->drawItemText(&painter, textRect, m_iTextAlign, option.palette, isEnabled(), text(), QPalette::NoRole);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
qUIPushButton* CreateUIPushButton(QRect rect, QString name, QWidget* parent) {
  auto* button = new qUIPushButton(parent);
  button->setGeometry(rect);
  // Replaces the object name set by the constructor. The parent owns the button; without a parent
  // the caller does.
  button->setObjectName(name);
  return button;
}
