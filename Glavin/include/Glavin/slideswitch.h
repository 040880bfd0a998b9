#pragma once
// The on/off switch (120 x 40): an on or off background, a knob dragged from
// end to end, and a cover shown while the switch has no focus. A tap, a drag
// past the middle, or Left/Right changes the value and emits ValueChange.
// The knob is a qDragWidget: it follows the finger inside its parent.
// GUI thread only.
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class qDragWidget : public QWidget {
  Q_OBJECT

 public:
  explicit qDragWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

  void SetBackground(const QString& imagePath);

 signals:
  void PositionChange(QPoint pos);
  void MouseRelease(QPoint pos);
  void MousePress(QPoint pos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint m_ptStartPos;
  QPoint m_ptPressPos;
};

class qCheckBox : public QWidget {
  Q_OBJECT

 public:
  qCheckBox(QRect rect, QWidget* parent, const QString& onImage, const QString& offImage,
            const QString& knobImage);

  void SetOnOffPic(const QString& onImage, const QString& offImage);
  int GetValue() const { return m_nValue; }
  void SetValue(int value);
  bool ChangeValue(int value);
  void ReDrawBackground();
  void ReDrawDragBox();

  // Read by tests.
  qDragWidget* DragBox() const { return m_pDragBox; }
  QWidget* Background() const { return m_pBackground; }
  const QWidget& Cover() const { return m_wgtCover; }

 signals:
  void ValueChange(int nValue);

 private slots:
  void OnDragBoxDrag(QPoint pos);
  void OnDragBoxMouseRelease(QPoint pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  qDragWidget* m_pDragBox = nullptr;
  QWidget* m_pBackground = nullptr;
  QWidget m_wgtCover;
  QPixmap m_pixOn;
  QPixmap m_pixOff;
  int m_nValue = 0;
};
