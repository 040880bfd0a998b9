#pragma once
// Three small drawing widgets: qFramePaint paints stored two-tone separator
// lines, ruled areas and theme images; CAnimation cycles through the images
// of a folder (or a file list) at a set speed; qLine is a plain horizontal
// or vertical line of a thickness and colour. GUI thread only.
#include <QFrame>
#include <QLabel>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <list>
#include <string>
#include <utility>

class qFramePaint : public QFrame {
 public:
  enum LINE_TYPE : int { LINE_HORIZONTAL = 0, LINE_VERTICAL = 1 };

  explicit qFramePaint(QWidget* parent);

  void SetFirstLinePen(const QPen& pen) { m_penFirstLine = pen; }
  void SetSecondLinePen(const QPen& pen) { m_penSecondLine = pen; }
  void AddHorizontalLine(const QPoint& start, int width);
  void AddVerticalLine(const QPoint& start, int height);
  // Lines every interval pixels down the area; an interval of 0 or less, or
  // below the first pen's width, is refused.
  void AddDrawRect(const QRect& rect, int interval);
  void AddDrawImage(const QPoint& position, const std::string& imagePath);
  void CleanHorizontalLineData() { m_listHorizontalLine.clear(); }
  void CleanVerticalLineData() { m_listVerticalLine.clear(); }
  void CleanRectData() { m_listRect.clear(); }
  void CleanImageData() { m_listImage.clear(); }
  // One two-tone line: the first pen, then the second shifted by the first
  // pen's width (down for horizontal, right for vertical).
  void DrawMayLine(QPainter& painter, QPoint start, QPoint end, LINE_TYPE type);

  // Read by tests.
  int RectCount() const { return static_cast<int>(m_listRect.size()); }
  int HorizontalLineCount() const { return static_cast<int>(m_listHorizontalLine.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPen m_penFirstLine;
  QPen m_penSecondLine;
  std::list<std::pair<QPoint, QPoint>> m_listHorizontalLine;
  std::list<std::pair<QPoint, QPoint>> m_listVerticalLine;
  std::list<std::pair<QRect, int>> m_listRect;
  std::list<std::pair<QPoint, std::string>> m_listImage;
};

class CAnimation : public QLabel {
  Q_OBJECT

 public:
  explicit CAnimation(QWidget* parent);
  CAnimation(std::string folder, QWidget* parent);
  CAnimation(std::list<std::string> files, QWidget* parent);

  // Every .png, .jpg, .bmp and .gif file of the folder.
  bool LoadListImage(std::string folder);
  bool LoadListImage(std::list<std::string> files);
  void Stop() { m_timer.stop(); }
  void SetPlaySpeed(int milliseconds);
  QPixmap GetCurentPlayImage();
  void InitData();

  // Read by tests.
  const QTimer& Timer() const { return m_timer; }
  int CurrentIndex() const { return m_iCurrentIndex; }

 public slots:
  void Play();

 private:
  int m_iPlaySpeed = 1000;
  QTimer m_timer;
  int m_iCurrentIndex = -1;
  std::list<std::string> m_listImage;
  std::string m_strImagePath;
};

class qLine : public QWidget {
  Q_OBJECT

 public:
  qLine(QRect rect, QWidget* parent);

  void SetLineWidth(int width);
  void SetLineColor(QColor colour) { m_clrLine = std::move(colour); }
  bool IsHorizontal() const { return m_bHorizontal; }
  int LineWidth() const { return m_iLineWidth; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_clrLine = Qt::black;
  int m_iLineWidth = 1;
  bool m_bHorizontal = true;
};
