#pragma once
// The on-screen telephone keypad: twelve 130 x 69 keys in four rows of three,
// each a themed button painting a large digit with its letters beside it on
// one baseline. Touching a key injects the key's code through the input hook
// (a press on touch, the release on lifting), so the focused widget of the
// screen receives it as keyboard input; the pad itself edits nothing.
// GUI thread only.
#include <QFont>
#include <QString>

#include "Glavin/uipushbutton.h"

class CDialButton : public qUIPushButton {
  Q_OBJECT

 public:
  explicit CDialButton(QWidget* parent);

  // Stored only (no repaint, no layout).
  void SetText(const QString& digit, const QString& letters);
  // Point sizes through getFontSize.
  void SetFontSize(const int& digitPoints, const int& letterPoints);
  void SetMargin(const int& x, const int& y);
  void SetMarginBetweenDigitAndLetters(const int& gap);
  void EnableAutoMargin(const bool& horizontal, const bool& vertical);
  void SetKey(const int& key) { m_iKey = key; }
  // Computes the text positions from the texts, fonts, margins and the
  // button's size at this moment.
  void Init();

  // Read by tests.
  int DigitX() const { return m_iDigitX; }
  int TextY() const { return m_iTextY; }
  int LettersX() const { return m_iLettersX; }
  int Key() const { return m_iKey; }
  const QFont& DigitFont() const { return m_fontDigit; }
  const QFont& LettersFont() const { return m_fontLetters; }

 signals:
  void BtnPressed(int iKey);
  void BtnReleased(int iKey);

 private slots:
  void OnButtonPressed();
  void OnButtonReleased();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_strDigit;
  QString m_strLetters;
  int m_iMarginX = 10;
  int m_iMarginY = 30;
  int m_iDigitLetterGap = 10;
  bool m_bAutoMarginX = false;
  bool m_bAutoMarginY = true;
  int m_iDigitX = 30;
  int m_iTextY = 30;
  int m_iLettersX = 50;
  QFont m_fontDigit;
  QFont m_fontLetters;
  int m_iKey = 0;
};

class NumberPad : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kPlateImage = "/phone/resource/theme/default/image/button/btn_dial_plate.png";
  static constexpr const char* kPlatePressImage =
      "/phone/resource/theme/default/image/button/btn_dial_plate_press.png";

  explicit NumberPad(QWidget* parent);

  // Key i is row i / 3, column i % 3.
  CDialButton* Key(int i) const { return (i >= 0 && i < 12) ? m_pDialButtons[i] : nullptr; }

 private slots:
  // Trace and an injected press.
  void OnPressedKey(int key);
  // Trace and the injected release (a key the hook never sees released
  // would stay down).
  void OnReleasedkey(int key);

 private:
  CDialButton* m_pDialButtons[12] = {};
};
