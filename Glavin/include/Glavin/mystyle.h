#pragma once
// The phone's application style: Qt's Fusion style with the phone's metrics,
// themed pixmaps for check boxes, radio buttons, combo-box arrows, scroll
// bars and tabs, light-blue panels with a black frame, and texts resolved
// through the language service (deferred-translation markers) and elided
// with "..." where they do not fit.
//
// The hosting program fills myPxCache::m_fp with the image paths before it
// installs the style (QApplication::setStyle(new qMyStyle)); a key whose path
// is empty, or whose image the theme manager cannot give, draws nothing.
// GUI thread only.
#include <QFontMetrics>
#include <QProxyStyle>
#include <QString>

#include "qyx/refstring.h"

class QPixmap;

// Pixmap keys of the style.
enum ePxKey : int {
  PX_COMBOBOX_ARROW = 1,
  PX_CHECKBOX_ON = 2,
  PX_CHECKBOX_OFF = 3,
  PX_RADIO_ON = 4,
  PX_RADIO_OFF = 5,
  PX_SCROLL_GROOVE_V = 6,
  PX_SCROLL_GROOVE_H = 7,
  PX_ARROW_UP_PRESSED = 8,
  PX_ARROW_UP = 9,
  PX_ARROW_DOWN_PRESSED = 10,
  PX_ARROW_DOWN = 11,
  PX_ARROW_LEFT_PRESSED = 12,
  PX_ARROW_LEFT = 13,
  PX_ARROW_RIGHT_PRESSED = 14,
  PX_ARROW_RIGHT = 15,
  PX_SLIDER_V = 16,
  PX_SLIDER_H = 17,
  PX_TAB_SELECTED = 18,
  PX_TAB = 19,
};

class myPxCache {
 public:
  static constexpr int kKeyCount = 19;
  // Image path of each key (index = key - 1); empty until the host fills it.
  static QYX_StringHelper::chReferenceStringT<char> m_fp[kKeyCount];
  // The theme manager's pixmap for the key's path; null for a key outside
  // 1 to 19, an empty path or a missing image.
  static QPixmap* GetPxCache(ePxKey key);
};

// The text unchanged when it fits into maxWidth (or when not even "..."
// fits); otherwise the longest prefix found that leaves room, followed by
// "...". Measures O(log n) prefixes.
QString CutOffText(const QString& text, const QFontMetrics& fm, int maxWidth);

class qMyStyle : public QProxyStyle {
  Q_OBJECT

 public:
  qMyStyle();
  ~qMyStyle() override;

  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                       const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

  // The state colour: white with focus, else light blue (183, 205, 230).
  static QColor myGetStateColor(const QStyleOption* option);
  // A sunken one-pixel shade panel over the option's rectangle; false
  // without an option.
  bool myDrawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

 private:
  void myDrawTabBar(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawTabBarTabLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawTabBarTabShape(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawScrollBarSlider(const QStyleOptionComplex* option, QPainter* painter,
                             const QWidget* widget) const;
  void myDrawRadioButtonIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawComboBoxArrow(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void myDrawItemViewItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void myDrawComboListFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
