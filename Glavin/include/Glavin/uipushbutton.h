#pragma once
// The phone's push button: drawn only from theme images (a background by
// state - normal, pressed, disabled -, an optional icon placed by an
// alignment) and its text through the application style. Every signal
// carries the button's action text, so one slot can serve many buttons.
// A button held down when its window loses activation comes up without a
// click and DoAfterRelease() runs. GUI thread only.
#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>

class qUIPushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit qUIPushButton(QWidget* parent);

  // Window brush of every group: RGBA (0,0,0,0) when transparent, opaque
  // white otherwise; nothing when the value is the current one.
  void setTransparent(bool transparent);
  // ButtonText of the Active and Inactive groups (black in Disabled);
  // nothing when the colour is the current one.
  void setTextColor(const QColor& colour);

  // Called after the button was forced up on window deactivation.
  virtual void DoAfterRelease();

  QString m_strNormalImage;
  QString m_strPressedImage;
  QString m_strDisabledImage;
  QString m_strIconImage;  // empty: no icon
  QString m_strBtnAction;  // carried by every signal
  int m_iIconAlign = Qt::AlignCenter;
  int m_iTextAlign = Qt::AlignCenter;
  QColor m_clrText = Qt::black;
  int m_iIconMargin = 0;
  int m_iReserved = -1;
  bool m_bTransparent = false;

 signals:
  void pressed(QString strBtnAction);
  void released(QString strBtnAction);
  void clicked(QString strBtnAction);
  void longPress(QString strBtnAction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void OnButtonPressed();
  void OnButtonReleased();
  void OnButtonClicked();
};

// A button on the parent with the geometry and object name.
qUIPushButton* CreateUIPushButton(QRect rect, QString name, QWidget* parent);
