#pragma once
// The video view: video is shown in a layer under the GUI framebuffer.
// QVideoViewer marks where the video is to be seen: it makes the framebuffer
// transparent over its content (the rectangle inside its frame), and opaque
// again where a named hide rectangle or the focused window lies over the
// video, or while it shows its own background. CVideoManager lists the live
// viewers, so that one viewer can re-open the video of others that belong to
// the focused window. Every alpha goes through the device library's
// fbTransparency, in global screen coordinates. GUI thread only.
#include <QLabel>
#include <QRect>
#include <QString>
#include <list>
#include <map>
#include <string>

#include "drimmel/drimmel.h"
#include "qyx/rect.h"
#include "qyx/singleton.h"

class QVideoViewer;

// The window the user works in: the active window, else the visible
// top-level window shown last; null when there is none.
QWidget* GetFocusWindow();

class QVideoViewer : public QLabel {
  Q_OBJECT

 public:
  QVideoViewer(int visible, QWidget* parent, Qt::WindowFlags f = Qt::WindowFlags());
  ~QVideoViewer() override;

  bool GetFrameStatus() const { return frameStyle() != 0; }
  // on: box frame of width 3; off: no frame.
  void SetFrameStatus(int on);
  // The line width is always 3.
  void SetLineWidth(unsigned width, int reserved);
  int GetLineWidth() const { return lineWidth(); }

  // The global rectangle inside the frame (inclusive corners); align16
  // widens it to 16-pixel columns, ratio43 makes its height 3/4 of its width.
  void GetVideoRect(QRect& r, bool align16, bool ratio43);
  // The same with exclusive right and bottom.
  void GetVideoRect(QYX_BaseHelper::chRect& r, bool align16, bool ratio43);
  // Places the viewer so that its video rectangle becomes globalRect.
  void SetVideoRect(QRect globalRect, int frameStatus);

  // True when the visibility changed.
  bool ShowVideoViewer(bool show);
  // Shows the label's own content over an opaque video area.
  void ShowBackground(bool show);
  bool IsBackgroundShow() const { return m_bShowBackground; }
  void SetVideoName(const QString& name) { m_strVideoName = name; }
  QString GetVideoName() const { return m_strVideoName; }
  int GetHideRect(QRect&) const { return 0; }

  // Alpha 255 over the rectangle (the video rectangle), flushed.
  void HideVideoRect(QRect r);
  void HideVideoRect();
  // Alpha 0 over the rectangle (the video rectangle), 255 over the hide
  // rectangles and the focused window's part, flushed. Only while visible
  // and not showing the background.
  void ShowVideoRect(QRect r);
  void ShowVideoRect();

  // A name already present keeps its rectangle; an invalid one is stored
  // as the empty rectangle.
  void AddHideRect(std::string name, QRect r);
  void ClearAllHideRect(bool keepOne, std::string name);
  void SetHideRect(QRect r, int middle, int refresh);
  void SetHideRectByFocus(QRect r, int clear, int refresh);
  // The part of the video under the focused window becomes the focus hide
  // rectangle; false when there is none.
  bool CaclHideRect(bool refresh);
  // Re-opens the overlap of this viewer with the other viewers of w.
  void CheckVideoViewerOfWidget(QWidget* w);

  // Read by tests.
  const std::map<std::string, QRect>& HideRects() const { return m_mapHideRect; }
  QRect FocusHideRect() const { return m_rcFocusHide; }

 signals:
  void clicked(QVideoViewer* pVideoViewer);
  void clicked();

 public slots:
  virtual void OnFocusIn();
  void OnFocusOut();

 protected:
  bool event(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Alpha(unsigned char alpha, const QRect& r);

  bool m_bShowBackground = false;
  std::map<std::string, QRect> m_mapHideRect;
  QRect m_rcFocusHide;
  QString m_strVideoName;
  fbTransparency m_fbTrans;
};

class CVideoManager {
 public:
  static CVideoManager* GetInstance();
  static void ReleaseInstance();

  // Appended when not listed yet; null ignored.
  void AddPoint(QVideoViewer* viewer);
  void DeletePoint(QVideoViewer* viewer);
  // Appends every listed viewer that is widget or inside it, viewer itself
  // excluded; nothing when an argument is null.
  void FindHomologyPoint(std::list<QVideoViewer*>& out, QVideoViewer* viewer, QWidget* widget);
  // mode 0: r in parent coordinates against each viewer's geometry; else
  // global against each video rectangle.
  void HideVideoByRect(const QRect& r, int mode);

  const std::list<QVideoViewer*>& Viewers() const { return m_listViewer; }

 private:
  friend class QVideoViewer;
  CVideoManager() = default;

  static CVideoManager* m_pOneSelf;
  friend class qyx::Singleton<CVideoManager>;
  static constexpr auto kSingletonMirror = &m_pOneSelf;
  std::list<QVideoViewer*> m_listViewer;
};
