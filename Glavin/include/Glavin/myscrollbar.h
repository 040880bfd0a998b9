#pragma once
// Page-wise scrolling: the painted scroll bar CMyScrollBar (a page counter
// n/m, or a text of the caller's, between an up and a down arrow image), its
// combo-box variant CCmbScrollBar, the press filters that turn presses on a
// bar into ClickUp()/ClickDown()/ReleaseClick() (presses 50 pixels or more
// from both ends do nothing), and CScrollPage, a scroll area that shows one
// child page and moves through it page by page. GUI thread only.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>

class CMyScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  // How the arrow images are chosen.
  enum ARROWS_DISPLAR_TYPE {
    ARROWS_FOLLOW_PRESS = 0,           // always by the press state
    ARROWS_FIXED = 1,                  // always the fixed pair
    ARROWS_FOLLOW_WHEN_SCROLLING = 2,  // by the press state while the bar can scroll
  };

  explicit CMyScrollBar(QWidget* parent);

  void DisplayPageInfo(bool display) { m_bDisplayPageInfo = display; }
  void SetBackgroundHeightOffSet(int offset) { m_iBackgroundHeightOffset = offset; }
  void SetBackgroundBrush(const QBrush& brush) { m_brushBackground = brush; }
  void SetScrollText(const QString& text) { m_strScrollText = text; }
  void SetTextColor(const QColor& colour) { m_clrText = colour; }
  void SetArrowsDisplayType(ARROWS_DISPLAR_TYPE type) { m_eArrowsDisplayType = type; }

  // ClickDown() for "down", ClickUp() for "up", nothing otherwise.
  void EmitSignal(const QString& which);
  // The arrow images by the display type and the press state.
  void GetArrowsImageByDisplayType(QPixmap& up, QPixmap& down);
  // The counter font for the text (by the length after its last "/"); pads
  // the number before the "/" with zeros to the width of the one after it.
  QFont GetFontByText(QString& text);
  // The text painted: the counter n/m, or the caller's text.
  QString PaintedText() const;

  QString m_strScrollText;
  QBrush m_brushBackground{QColor(72, 76, 81, 255), Qt::SolidPattern};
  QColor m_clrText = Qt::white;
  int m_iBackgroundHeightOffset = 0;
  ARROWS_DISPLAR_TYPE m_eArrowsDisplayType = ARROWS_FOLLOW_WHEN_SCROLLING;
  bool m_bDisplayPageInfo = true;
  bool m_bUpPressed = false;
  bool m_bDownPressed = false;

 signals:
  void ClickUp();
  void ClickDown();
  void ReleaseClick();

 protected slots:
  void OnClickUp();
  void OnClickDown();
  void OnReleaseClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Paints the bar; extraWidth widens the picture, arrowX is the arrows'
  // offset from the left, line draws the black left edge.
  void PaintBar(int extraWidth, int arrowX, bool line);
};

// The combo-box popup's bar: no page counter, one pixel wider, a black left
// edge and the arrows one pixel further right.
class CCmbScrollBar : public CMyScrollBar {
  Q_OBJECT

 public:
  explicit CCmbScrollBar(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Presses on a bar as ClickUp()/ClickDown() (connected to the bar's signals
// of the same name), a release as ReleaseClick().
class ScrollBarFilter : public QObject {
  Q_OBJECT

 public:
  ScrollBarFilter(QScrollBar* bar, QObject* parent);
  void SetScrollIconHeight(int height) { m_iScrollIconHeight = height; }

  QScrollBar* m_pScrollBar = nullptr;
  int m_iScrollIconHeight = 34;

 signals:
  void ClickUp();
  void ClickDown();
  void ReleaseClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The same, and a press also moves the bar's value by the step.
class ViewScrollBarFilter : public QObject {
  Q_OBJECT

 public:
  ViewScrollBarFilter(QScrollBar* bar, QObject* parent);
  // Steps of 0 and below are ignored.
  void SetSingleStep(int step);

  QScrollBar* m_pScrollBar = nullptr;
  int m_iSingleStep = 1;

 signals:
  void ClickUp();
  void ClickDown();
  void ReleaseClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A scroll area showing one child page, moved page by page (page n is the
// view at value (n - 1) x step, the step being the view's height - 4, never
// below 1), following the focused field of a base sub-page.
class CScrollPage : public QScrollArea {
  Q_OBJECT

 public:
  explicit CScrollPage(QWidget* parent);

  // False for a null page (the current child stays). The current child is
  // taken out (not deleted); see the member notes for the geometry.
  bool SetChildPage(QWidget* page, int height, bool fitToPage);
  // The child handed back to the caller; null when there is none.
  QWidget* TakeChildPage();
  // Goes to the page (from 1); a page out of range or the current one
  // changes nothing.
  void SetPage(int page);

 signals:
  void PageChange(int iPageIndex);

 public slots:
  void OnChildPageFocusWgtChange(QRect wgtRect);
  void OnScrollBarClickUp();
  void OnScrollBarClickDown();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Step() const;
};
