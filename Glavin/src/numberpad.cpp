// The dial pad.
#include "Glavin/numberpad.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

#include "Glavin/guihelper.h"
#include "hespar/hespar.h"
#include "qyx/trace.h"
#include "zintor/zintor.h"

// ---- CDialButton -----------------------------------------------------------------------

CDialButton::CDialButton(QWidget* parent)
    : qUIPushButton(parent), m_fontDigit(font()), m_fontLetters(font()) {
  setObjectName(QStringLiteral("CDialButton"));
  // The plain button signals carry no argument; the two slots re-emit them with the key code, so
  // one receiver can serve many buttons.
  connect(this, SIGNAL(pressed()), this, SLOT(OnButtonPressed()));
  connect(this, SIGNAL(released()), this, SLOT(OnButtonReleased()));
}

void CDialButton::SetText(const QString& digit, const QString& letters) {
  m_strDigit = digit;
  m_strLetters = letters;
}

// The new sizes affect painting at once, but the stored text positions follow only when Init runs
// again.
void CDialButton::SetFontSize(const int& digitPoints, const int& letterPoints) {
  m_fontDigit.setPointSize(getFontSize(digitPoints));
  m_fontLetters.setPointSize(getFontSize(letterPoints));
}

void CDialButton::SetMargin(const int& x, const int& y) {
  m_iMarginX = x;
  m_iMarginY = y;
}

void CDialButton::SetMarginBetweenDigitAndLetters(const int& gap) { m_iDigitLetterGap = gap; }

void CDialButton::EnableAutoMargin(const bool& horizontal, const bool& vertical) {
  m_bAutoMarginX = horizontal;
  m_bAutoMarginY = vertical;
}

// Computes the text positions that paintEvent uses. Call it after the text, fonts, margins and
// geometry are set, because it measures them once and stores the result.
void CDialButton::Init() {
  const QRect ink = QFontMetrics(m_fontDigit).tightBoundingRect(m_strDigit);
  const int tw = ink.right() - ink.left() + 1;
  const int th = ink.bottom() - ink.top() + 1;
  const int W = width();
  const int H = height();
  m_iDigitX = m_iMarginX;
  m_iTextY = m_iMarginY;
  // Centres the digit alone; the letters follow to its right and don't count towards the centring.
  if (m_bAutoMarginX) m_iDigitX = (W - tw) / 2;
  // With a margin of 38, a digit 20 wide and a gap of 10, the letters start at 68.
  m_iLettersX = m_iDigitX + tw + m_iDigitLetterGap;
  // drawText takes a baseline, so this is the bottom of the centred digit, not its top: height 69
  // and digit height 29 give 49. The letters share that baseline.
  if (m_bAutoMarginY) m_iTextY = H - (H - th) / 2;
}

void CDialButton::OnButtonPressed() { emit BtnPressed(m_iKey); }
void CDialButton::OnButtonReleased() { emit BtnReleased(m_iKey); }

void CDialButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Disabled wins over pressed. Without a usable image the button shows just its text.
  const QString& path = !isEnabled() ? m_strDisabledImage : (isDown() ? m_strPressedImage : m_strNormalImage);
  QPixmap* background = path.isEmpty() ? nullptr : GetThemeManager()->GetPixmap(path.toUtf8().constData());
  QStyleOptionButton option;
  initStyleOption(&option);
  if (background != nullptr && !background->isNull()) painter.drawPixmap(option.rect.topLeft(), *background);
  painter.setFont(m_fontDigit);
  painter.drawText(m_iDigitX, m_iTextY, m_strDigit);
  if (!m_strLetters.isEmpty()) {
    painter.setFont(m_fontLetters);
    painter.drawText(m_iLettersX, m_iTextY, m_strLetters);
  }
}

// ---- NumberPad -------------------------------------------------------------------------

namespace {

struct PadKey {
  const char* digit;
  const char* letters;
  int code;
};

// Row by row from the top left, in the order the constructor computes its index. Empty letters
// make paintEvent skip the second text.
const PadKey kKeys[12] = {
    {"1", "", Qt::Key_1},         {"2", "ABC", Qt::Key_2}, {"3", "DEF", Qt::Key_3},
    {"4", "GHI", Qt::Key_4},      {"5", "JKL", Qt::Key_5}, {"6", "MNO", Qt::Key_6},
    {"7", "PQRS", Qt::Key_7},     {"8", "TUV", Qt::Key_8}, {"9", "WXYZ", Qt::Key_9},
    {"*", ".", Qt::Key_Asterisk}, {"0", "", Qt::Key_0},    {"#", "SEND", Qt::Key_NumberSign},
};

}  // namespace

NumberPad::NumberPad(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NumberPad"));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Row 2, column 1 gives index 7, the "8" key, whose 130 by 69 cell starts at (130, 138).
      const int i = 3 * r + c;
      auto* key = new CDialButton(this);
      m_pDialButtons[i] = key;
      key->setTextColor(Qt::white);
      key->setGeometry(QRect(QPoint(c * 130, r * 69), QPoint(c * 130 + 129, r * 69 + 68)));
      key->SetText(QString::fromLatin1(kKeys[i].digit), QString::fromLatin1(kKeys[i].letters));
      key->SetFontSize(30, 14);
      key->SetMargin(38, 10);
      key->SetMarginBetweenDigitAndLetters(10);
      key->m_strNormalImage = QString::fromLatin1(kPlateImage);
      key->m_strPressedImage = QString::fromLatin1(kPlatePressImage);
      key->m_strDisabledImage = QString::fromLatin1(kPlateImage);
      key->EnableAutoMargin(false, true);
      // Comes after the geometry, text, fonts and margins above, since it measures all of them.
      key->Init();
      key->SetKey(kKeys[i].code);
      // These connections are matched by name at run time, so a renamed slot would still compile
      // but no longer be called.
      connect(key, SIGNAL(BtnPressed(int)), this, SLOT(OnPressedKey(int)));
      connect(key, SIGNAL(BtnReleased(int)), this, SLOT(OnReleasedkey(int)));
    }
  }
  m_pDialButtons[9]->SetFontSize(38, 14);
}

void NumberPad::OnPressedKey(int key) {
  qyxTrace(3, "NumberPad::OnPressedKey [%d]", key);
  // True marks the press and false, in OnReleasedkey, the release; both send the same Qt key code.
  inputHook_SendKey(key, true);
}

void NumberPad::OnReleasedkey(int key) {
  qyxTrace(3, "NumberPad::OnReleasedkey [%d]", key);
  inputHook_SendKey(key, false);
}
