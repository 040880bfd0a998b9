// Contact rows.
#include "Glavin/contactitem.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "Glavin/fontcolor.h"
#include "zintor/zintor.h"

namespace {

// Inclusive corners, as the layouts are given.
QRect Corners(int left, int top, int right, int bottom) {
  // Both corners belong to the rectangle: 58 to 173 is 116 pixels wide, not 115.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Folds a null pointer and an empty pixmap into null, so callers need one test before drawing.
QPixmap* Usable(QPixmap* pixmap) { return pixmap != nullptr && !pixmap->isNull() ? pixmap : nullptr; }

QPixmap* ThemePixmap(const QString& path) {
  if (path.isEmpty()) return nullptr;
  return Usable(GetThemeManager()->GetPixmap(path.toUtf8().constData()));
}

QPixmap* ImagePixmap(const QString& path) {
  if (path.isEmpty()) return nullptr;
  return Usable(GetImageManager()->GetPixmap(path.toUtf8().constData()));
}

}  // namespace

// ---- CInfoLabel ------------------------------------------------------------------------

CInfoLabel::CInfoLabel(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("CInfoLabel"));
  // Empties only the four texts; info type and background stay as they are.
  Init();
  SetWgtFontColor(this, static_cast<FONT_TYPE>(1), Qt::color0);
}

void CInfoLabel::Init() {
  m_strNumber.clear();
  m_strPhoto.clear();
  m_strShowName.clear();
  m_strShowTime.clear();
}

void CInfoLabel::SetBackGround(const QString& path) {
  m_strBackGround = path;
  update();
}

void CInfoLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background takes the label's place in the row, in the label's own
  // coordinates.
  if (QPixmap* background = ThemePixmap(m_strBackGround)) painter.drawPixmap(geometry(), *background);

  QStyle* st = style();
  // Texts in the label's own text colour.
  painter.setPen(palette().color(foregroundRole()));
  // With NoRole the style draws in the painter's current pen, which is why the pen is set
  // beforehand.
  auto text = [&](const QRect& rect, const QString& value) {
    if (!value.isEmpty())
      st->drawItemText(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), value,
                       QPalette::NoRole);
  };

  switch (static_cast<int>(m_eInfoType)) {
    case 1:
    case 2:
    case 3: {
      if (QPixmap* photo = ThemePixmap(m_strPhoto)) {
        const int ph = photo->height();
        // Centres the photo vertically, 3 pixels lower. With the label at y 5 and 67 high, a photo
        // of 47 gives 3 + 20 / 2 = 13; one of 72 or more starts at 3.
        const int top = (y() + height() > ph) ? 3 + (height() - ph) / 2 : 3;
        painter.drawPixmap(15, top, *photo);
      }
      text(Corners(58, 18, 173, 47), m_strShowName);
      break;
    }
    case 4:
      text(Corners(15, 3, 158, 32), m_strShowName);
      text(Corners(15, 35, 158, 61), m_strNumber);
      break;
    case 5:
    case 6:
    case 7: {
      // The photo-with-time type takes its picture from the image manager and scales it to 30 x
      // 30; the other two use the theme and 22 x 22.
      QPixmap* photo =
          m_eInfoType == INFO_LABEL_PHOTO_TIME ? ImagePixmap(m_strPhoto) : ThemePixmap(m_strPhoto);
      const QRect place =
          m_eInfoType == INFO_LABEL_PHOTO_TIME ? Corners(9, 9, 38, 38) : Corners(6, 11, 27, 32);
      if (photo != nullptr) painter.drawPixmap(place, *photo);
      text(Corners(40, 6, 168, 35), m_strShowName);
      text(Corners(8, 36, 149, 62), m_strShowTime);
      break;
    }
    default:
      break;
  }
}

// ---- CContactItem ----------------------------------------------------------------------

CContactItem::CContactItem(QWidget* parent) : QFrame(parent), QTableWidgetItem() {
  setObjectName(QStringLiteral("CContactItem"));
  m_timerPress.setInterval(100);
}

void CContactItem::SetLabelBackground(const char* path) {
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetBackGround(QString::fromLatin1(path));
}

void CContactItem::InitData() {
  // The first call builds the label and connects the timer; doing this once keeps a tick from
  // being counted twice. Photo and info type are stored only in the label, so set them after this
  // call.
  if (m_pInfoLabel == nullptr) {
    connect(&m_timerPress, SIGNAL(timeout()), this, SLOT(OnTimerPress()));
    m_pInfoLabel = new CInfoLabel(this);
    setGeometry(Corners(0, 0, 178, 71));
    m_pInfoLabel->setGeometry(Corners(5, 5, 178, 71));
    m_pInfoLabel->show();
    m_pInfoLabel->SetBackGround(m_strNormalBackground);
    return;
  }
  // A row used again in check mode starts unselected, whatever it was before.
  if (m_bCheckMode) {
    m_bSelected = false;
    SetLabelBackground(kUnselectedBackground);
  } else {
    m_pInfoLabel->SetBackGround(m_strNormalBackground);
  }
  m_nPressTicks = 0;
  m_timerPress.stop();
  m_pInfoLabel->show();
}

// The label and the timer connection survive, so a later InitData only has to reset and show the
// row. The phone number and index are kept too.
void CContactItem::UnInit() {
  m_strContactName.clear();
  m_nPressTicks = 0;
  m_timerPress.stop();
  if (m_pInfoLabel != nullptr) m_pInfoLabel->hide();
}

void CContactItem::SetContactName(const QString& name) {
  m_strContactName = name;
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetShowName(name);
}

void CContactItem::SetPhoneNumber(const QString& number) {
  m_strPhoneNumber = number;
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetNumber(number);
}

void CContactItem::SetContactPhoto(const QString& path) {
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetPhoto(path);
}

void CContactItem::SetInfoType(InfoLabelType type) {
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetInfoType(type);
}

InfoLabelType CContactItem::GetInfoType() const {
  return m_pInfoLabel != nullptr ? m_pInfoLabel->GetInfoType() : INFO_LABEL_NONE;
}

// A negative index is ignored and the old one stays.
void CContactItem::SetIndex(int index) {
  if (index >= 0) m_nIndex = index;
}

bool CContactItem::IsItemShow() const { return LabelShown(); }

// Puts the normal background back without changing m_bSelected.
void CContactItem::SetNoneIcon() {
  if (m_pInfoLabel != nullptr) m_pInfoLabel->SetBackGround(m_strNormalBackground);
}

void CContactItem::SetSelectedIcon(bool selected) {
  // Without a label the selection flag does not change either.
  if (m_pInfoLabel == nullptr) return;
  m_bSelected = selected;
  SetLabelBackground(selected ? kSelectedBackground : kUnselectedBackground);
}

void CContactItem::mousePressEvent(QMouseEvent*) {
  if (m_pInfoLabel == nullptr) return;
  // Mode 1 shows the pressed background even in check mode. Outside check mode every item mode
  // shows it.
  if (!m_bCheckMode || m_nItemMode == 1) {
    m_pInfoLabel->SetBackGround(m_strPressedBackground);
    if (m_bCheckMode) return;
  } else {
    return;  // check mode: the release toggles the selection
  }
  // Mode 1 reports a plain click on release, so its press is not timed.
  if (m_nItemMode == 1 || m_pInfoLabel->isHidden()) return;
  m_nPressTicks = 0;
  m_timerPress.start(100);
}

void CContactItem::OnTimerPress() {
  ++m_nPressTicks;
  // Tick 10 gives 1000 and still waits; tick 11 gives 1100 and goes on.
  if (m_nPressTicks * 100 <= 1000) return;
  // The eleventh tick: the long press is reported while the finger is down.
  m_timerPress.stop();
  // The timer is already stopped here, so the release that follows finds it inactive and does not
  // report the press again. Mode 0 sends name with number and then the index, mode 2 only the
  // index; other modes send nothing.
  if (m_nItemMode == 0) {
    emit SignalLongPressMore(m_strContactName, m_strPhoneNumber);
    emit SignalLongPressMore(m_nIndex);
  } else if (m_nItemMode == 2) {
    emit SignalLongPressMore(m_nIndex);
  }
  m_nPressTicks = 0;
}

void CContactItem::mouseReleaseEvent(QMouseEvent*) {
  if (!LabelShown()) return;
  if (!m_bCheckMode || m_nItemMode == 1) m_pInfoLabel->SetBackGround(m_strNormalBackground);
  if (m_nItemMode == 1) {
    emit SignalToRemoteClicked(m_nIndex);
    return;
  }
  // The selection is toggled before the signals go out, so a slot that asks for it sees the new
  // state.
  if (m_nItemMode == 0 && m_bCheckMode) {
    SetSelectedIcon(!m_bSelected);
    emit SignalClicked(m_strContactName);
    emit SignalClicked(m_nIndex);
    return;
  }
  if (m_nItemMode == 0) {
    // An inactive timer means the long press was already reported or no press was timed, so
    // nothing is sent.
    if (m_timerPress.isActive()) {
      m_timerPress.stop();
      // Ten ticks count as long: this catches a release between the tenth and the eleventh tick.
      // Zero to nine ticks are short, so a quick tap with no tick yet still sends
      // SignalLongPressLess.
      if (m_nPressTicks * 100 >= 1000) {
        emit SignalLongPressMore(m_strContactName, m_strPhoneNumber);
        emit SignalLongPressMore(m_nIndex);
      } else {
        emit SignalLongPressLess(m_strContactName, m_strPhoneNumber);
        emit SignalLongPressLess(m_nIndex);
      }
    }
    m_nPressTicks = 0;
    return;
  }
  if (m_nItemMode == 2) {
    if (m_timerPress.isActive()) {
      m_timerPress.stop();
      // Unlike mode 0, a release before the first tick (about 100 ms) sends nothing. Three ticks
      // give the short signal, ten the long one.
      if (m_nPressTicks >= 1) {
        if (m_nPressTicks * 100 >= 1000)
          emit SignalLongPressMore(m_nIndex);
        else
          emit SignalLongPressLess(m_nIndex);
      }
    }
    m_nPressTicks = 0;
  }
  // Any other mode: nothing; the timer stops itself at its eleventh tick.
}
