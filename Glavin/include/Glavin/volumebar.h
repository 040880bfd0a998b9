#pragma once
// The volume bar: an empty-bar picture with the full-bar picture revealed in
// proportion to the value, set by touch in 30-pixel bands; CVolumeBar holds
// it with optional minus and plus buttons placed by alignment and margins.
// GUI thread only.
#include <QFrame>
#include <QPixmap>
#include <QProgressBar>
#include <QString>

class qUIPushButton;

class CVolProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  CVolProgressBar(QWidget* parent, int step);

  // -1 (step kept) for 0 or less; else the old step.
  int SetStep(int step);
  int GetStep() const { return m_iStep; }
  // The value before; a value past the range is ignored.
  int AddValue();
  int MinusValue();

 signals:
  void mouseAction();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SetFromTouch(int x);

  QPixmap m_pixEmpty;
  QPixmap m_pixFull;
  int m_iStep;
};

class CVolumeBar : public QFrame {
  Q_OBJECT

 public:
  enum VOLUMEBAR_CTRL_ELEMENT : int { VOLUMEBAR_ADD = 0, VOLUMEBAR_MINUS = 1 };

  explicit CVolumeBar(QWidget* parent);

  CVolProgressBar* CreateVolumeBar();
  CVolProgressBar* GetProgressBar() { return CreateVolumeBar(); }
  qUIPushButton* GetMinusButton();
  qUIPushButton* GetAddButton();
  int SetValue(int value);
  int GetValue() const;
  int SetStep(int step);
  int GetStep() const;
  void SetRange(int minimum, int maximum);
  void GetRange(int& minimum, int& maximum) const;
  int AddValue();
  int MinusValue();
  void SetImage(VOLUMEBAR_CTRL_ELEMENT which, QString normal, QString pressed, QString disabled);
  void SetControlButtonVisible(bool visible);
  void setAlignment(Qt::Alignment alignment);
  Qt::Alignment alignment() const { return m_alignment; }
  void SetVolumeBarMargin(int left, int right);
  void RefreshFocusAppearance() {}
  void UpdateLayout();

 signals:
  void valueChanged(int value);
  void mouseAction();

 private slots:
  void OnBtnMinusClicked();
  void OnBtnAddClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CVolProgressBar* m_pVolProgressBar = nullptr;
  qUIPushButton* m_pBtnMinus = nullptr;
  qUIPushButton* m_pBtnAdd = nullptr;
  Qt::Alignment m_alignment = Qt::Alignment(132);
  int m_iLeftMargin = 10;
  int m_iRightMargin = 10;
};
