// The phone's application style.
#include "Glavin/mystyle.h"

#include <qdrawutil.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "qyx/trace.h"
#include "zintor/zintor.h"

// Image paths indexed by key value minus one, so key 1 reads slot 0 and key kKeyCount reads the
// last slot. The array is shared by the whole style through GetPxCache.
QYX_StringHelper::chReferenceStringT<char> myPxCache::m_fp[myPxCache::kKeyCount];

// Returns null for a key outside 1 to kKeyCount, an empty path, or an image the theme manager
// can't supply. Callers must test the result; the ones here borrow the pixmap for one draw and
// don't delete it.
QPixmap* myPxCache::GetPxCache(ePxKey key) {
  const int k = static_cast<int>(key);
  // The range test has to come before the index: key 0 would otherwise read slot -1. It takes the
  // empty path and ends as null.
  const char* path = (k >= 1 && k <= kKeyCount) ? m_fp[k - 1].c_str() : "";
  if (path[0] == 0) return nullptr;
  QPixmap* pixmap = GetThemeManager()->GetPixmap(path);
  return pixmap != nullptr && !pixmap->isNull() ? pixmap : nullptr;
}

// Shortens text to the longest prefix that fits together with three dots. A binary search narrows
// the prefix length, then a short downward scan settles it. With 10-pixel characters, a
// 20-character text and maxWidth 100, 70 pixels remain beside the dots; the search stops at lo 4,
// hi 8, and the scan settles on 6 characters, 90 pixels with dots.
QString CutOffText(const QString& text, const QFontMetrics& fm, int maxWidth) {
  if (text.isEmpty() || fm.horizontalAdvance(text) <= maxWidth) return text;
  const QString dots = QStringLiteral("...");
  const int avail = maxWidth - fm.horizontalAdvance(dots);
  // When not even the dots fit, the full text comes back uncut, so the result can be wider than
  // maxWidth.
  if (avail <= 0) return text;
  auto width = [&](int n) { return fm.horizontalAdvance(text.left(n)); };
  int lo = 0;
  int hi = text.length() - 1;
  int mid = hi / 2;
  // Throughout the loop the prefix of length lo fits and prefixes longer than hi don't. Stopping
  // while a few lengths remain guarantees progress, because mid is then above lo at every pass.
  while (mid + 2 < hi) {
    if (width(mid) <= avail)
      lo = mid;
    else
      hi = mid - 1;
    mid = (lo + hi) / 2;
  }
  while (hi >= lo) {
    // The comparison is strict, so a prefix exactly as wide as the space loses one more character.
    // A zero-length prefix has width 0 and passes, as avail is positive here.
    if (width(hi) < avail) break;
    --hi;
  }
  if (hi < 0) hi = 0;
  return text.left(hi) + dots;
}

namespace {

const char kMenuCoverImage[] = "/phone/resource/theme/default/image/menu/menu_cover.png";

QString Translated(const QString& text) { return GetLanguageHelper()->ParseLangText(text); }

// Stretches the image to the target rectangle. A missing image draws nothing, so a theme without
// it leaves whatever was painted before.
void DrawKey(QPainter* painter, const QRect& target, ePxKey key) {
  if (QPixmap* pixmap = myPxCache::GetPxCache(key)) painter->drawPixmap(target, *pixmap);
}

}  // namespace

// The proxy takes ownership of the Fusion style; whatever the overrides below don't handle falls
// through to it.
qMyStyle::qMyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  setObjectName(QStringLiteral("qMyStyle"));
}

qMyStyle::~qMyStyle() = default;

// Fill colour shared by line edits and combo boxes: white with focus, light blue without. A null
// option counts as unfocused.
QColor qMyStyle::myGetStateColor(const QStyleOption* option) {
  if (option != nullptr && (option->state & State_HasFocus)) return QColor(Qt::white);
  return QColor(183, 205, 230, 255);
}

// Draws a sunken one-pixel bevel and no text. The null brush leaves the interior as it was; false
// tells the caller that nothing was drawn.
bool qMyStyle::myDrawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget*) const {
  if (option == nullptr || painter == nullptr) return false;
  qDrawShadePanel(painter, option->rect, option->palette, true, 1, nullptr);
  return true;
}

// ---- metrics and hints ---------------------------------------------------------

int qMyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      // myDrawScrollBarSlider reads this value back to size the arrow images, so a change here
      // resizes them too.
      return 39;
    case PM_TabBarBaseOverlap:
      return 0;
    case PM_IndicatorWidth:
      // The indicator sizes, 28 by 30 for check boxes and 28 by 28 for radio buttons, are repeated
      // as literals in drawPrimitive and the two indicator methods. Change them together, or
      // layout and painting will disagree.
      return 28;
    case PM_IndicatorHeight:
      return 30;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 28;
    case PM_TabBarScrollButtonWidth:
      return 1;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int qMyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_TabBar_Alignment:
      return 64;
    case SH_ComboBox_Popup:
      // Zero makes combo boxes open a list rather than a menu-like popup. The frame of that list
      // is drawn by myDrawComboListFrame.
      return 0;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

QSize qMyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
  // Tabs have one fixed size, whatever their text, so a long label doesn't widen its tab.
  if (type == CT_TabBarTab) return QSize(150, 36);
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect qMyStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
  QRect r = QProxyStyle::subElementRect(element, option, widget);
  // Puts the right edge before the left one: with left at 10, right becomes 8 and the width -1.
  // The invalid rectangle leaves the tear mark no room.
  if (element == SE_TabBarTearIndicator) r.setRight(r.left() - 2);
  return r;
}

QRect qMyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                               const QWidget* widget) const {
  QRect r = QProxyStyle::subControlRect(control, option, sc, widget);
  // The edit field gives up 21 pixels on its right and the arrow field gains 21 on its left, so
  // the border between them moves without a gap or overlap. Both numbers must stay equal.
  if (control == CC_ComboBox) {
    switch (sc) {
      case SC_ComboBoxEditField:
        r.setRight(r.right() - 21);
        break;
      case SC_ComboBoxArrow:
        r.setLeft(r.left() - 21);
        break;
      case SC_ComboBoxListBoxPopup:
        r.setLeft(r.left() + 1);
        r.setRight(r.right() - 1);
        break;
      default:
        break;
    }
  }
  return r;
}

// ---- texts -----------------------------------------------------------------------

void qMyStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                            bool enabled, const QString& text, QPalette::ColorRole textRole) const {
  if (painter == nullptr) return;
  // Translation comes before cutting, since the translated text may be longer or shorter than the
  // original.
  QString shown = Translated(text);
  // Word-wrapped text may use several lines and is left whole. Other text is cut to the rectangle
  // less a three-pixel reserve.
  if (!(flags & Qt::TextWordWrap)) shown = CutOffText(shown, painter->fontMetrics(), rect.width() - 3);
  QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, shown, textRole);
}

// ---- primitives ------------------------------------------------------------------

void qMyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  if (painter == nullptr || option == nullptr) return;
  switch (element) {
    case PE_Frame:
    // Returning here suppresses frames and focus rectangles drawn through this style. drawControl
    // goes to the base style directly when it wants a focus frame.
    case PE_FrameFocusRect:
      return;
    case PE_PanelLineEdit: {
      if (qstyleoption_cast<const QStyleOptionFrame*>(option) == nullptr) break;
      // A base colour equal to LineEditTransparentColor marks a line edit that should show what
      // lies behind it, so neither fill nor border is painted.
      if (option->palette.brush(QPalette::Base).color() == LineEditTransparentColor()) return;
      const QRect r = option->rect;
      painter->save();
      painter->fillRect(r, myGetStateColor(option));
      painter->setPen(QPen(Qt::black, 1));
      painter->drawLine(r.topLeft(), r.topRight());
      painter->drawLine(r.bottomLeft(), r.bottomRight());
      painter->drawLine(r.topLeft(), r.bottomLeft());
      painter->drawLine(r.topRight(), r.bottomRight());
      painter->restore();
      return;
    }
    case PE_IndicatorCheckBox:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        // The option is const, so a copy carries the fixed image size. The position stays at the
        // top left of the rectangle passed in.
        QStyleOptionButton copy(*button);
        copy.rect = QRect(button->rect.topLeft(), QSize(28, 30));
        myDrawCheckBoxIndicator(&copy, painter, widget);
        return;
      }
      break;
    case PE_IndicatorRadioButton:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton copy(*button);
        copy.rect = QRect(button->rect.topLeft(), QSize(28, 28));
        myDrawRadioButtonIndicator(&copy, painter, widget);
        return;
      }
      break;
    case PE_PanelItemViewItem:
      // For table cells this replaces the base panel: selected cells get the highlight brush and
      // others get no background. The colour group is Active or Disabled and not Inactive, so a
      // selection keeps its colour when the window loses focus.
      if (widget != nullptr && widget->inherits("QTableWidget")) {
        if (option->state & State_Selected) {
          const QPalette::ColorGroup group =
              (option->state & State_Enabled) ? QPalette::Active : QPalette::Disabled;
          painter->fillRect(option->rect, option->palette.brush(group, QPalette::Highlight));
        }
        return;
      }
      break;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Expects non-null pointers, which drawPrimitive has already checked. State_On alone picks the
// image, so a partially checked box looks unchecked.
void qMyStyle::myDrawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget*) const {
  if (!option->rect.isValid()) return;
  DrawKey(painter, QRect(option->rect.topLeft(), QSize(28, 30)),
          (option->state & State_On) ? PX_CHECKBOX_ON : PX_CHECKBOX_OFF);
}

void qMyStyle::myDrawRadioButtonIndicator(const QStyleOption* option, QPainter* painter,
                                          const QWidget*) const {
  if (!option->rect.isValid()) return;
  DrawKey(painter, QRect(option->rect.topLeft(), QSize(28, 28)),
          (option->state & State_On) ? PX_RADIO_ON : PX_RADIO_OFF);
}

// ---- complex controls ------------------------------------------------------------

void qMyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  if (painter == nullptr || option == nullptr) return;
  if (control == CC_ComboBox) {
    const QRect r = option->rect;
    // The x values count from 0, not from r.left(), which fits an option rectangle that starts at
    // the widget's left edge. For a rectangle from 0 to 99 the panel runs from 2 to 96.
    const QRect panel(QPoint(2, r.top()), QPoint(r.right() - r.left() - 3, r.bottom()));
    painter->save();
    painter->fillRect(panel, myGetStateColor(option));
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(panel);
    painter->restore();
    myDrawComboBoxArrow(option, painter, widget);
    return;
  }
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      QStyleOptionSlider copy(*bar);
      // With the arrows and slider masked out, the base style paints just the remaining parts. The
      // images go on top afterwards, using the original option because the copy has lost those
      // flags.
      copy.subControls &= ~(SC_ScrollBarAddLine | SC_ScrollBarSubLine | SC_ScrollBarSlider);
      QProxyStyle::drawComplexControl(control, &copy, painter, widget);
      myDrawScrollBarSlider(bar, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void qMyStyle::myDrawComboBoxArrow(const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
  // Uses the widened arrow field from subControlRect. The image keeps its own size at the field's
  // top left corner, unlike the stretched images of DrawKey.
  const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
  if (!arrow.isValid()) return;
  if (QPixmap* pixmap = myPxCache::GetPxCache(PX_COMBOBOX_ARROW))
    painter->drawPixmap(arrow.topLeft(), *pixmap);
}

// Paints back to front: the groove over the whole bar, then the two arrows, then the slider. The
// groove image would cover the others if it were drawn later.
void qMyStyle::myDrawScrollBarSlider(const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (bar == nullptr) return;
  const bool horizontal = bar->orientation == Qt::Horizontal;
  DrawKey(painter, bar->rect, horizontal ? PX_SCROLL_GROOVE_H : PX_SCROLL_GROOVE_V);
  const int e = pixelMetric(PM_ScrollBarExtent, option, widget);
  const bool sunken = (bar->state & State_Sunken) != 0;

  const QRect sub = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
  if (!sub.isNull()) {
    // Sunken says that some part of the bar is held down; activeSubControls says which. Both are
    // needed, or pressing one arrow would show the other as pressed too.
    const bool pressed = sunken && (bar->activeSubControls & SC_ScrollBarSubLine);
    const ePxKey key = horizontal ? (pressed ? PX_ARROW_LEFT_PRESSED : PX_ARROW_LEFT)
                                  : (pressed ? PX_ARROW_UP_PRESSED : PX_ARROW_UP);
    // With an extent of 39 a horizontal arrow image is 37 by 35 and a vertical one 35 by 37. The
    // two-pixel offset along the bar keeps a gap at its outer end.
    DrawKey(painter,
            horizontal ? QRect(sub.x() + 2, sub.y() + 2, e - 2, e - 4)
                       : QRect(sub.x() + 2, sub.y() + 2, e - 4, e - 2),
            key);
  }
  const QRect add = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
  if (!add.isNull()) {
    const bool pressed = sunken && (bar->activeSubControls & SC_ScrollBarAddLine);
    const ePxKey key = horizontal ? (pressed ? PX_ARROW_RIGHT_PRESSED : PX_ARROW_RIGHT)
                                  : (pressed ? PX_ARROW_DOWN_PRESSED : PX_ARROW_DOWN);
    // This arrow starts flush with its field along the bar, so its two-pixel gap falls at the far
    // end and mirrors the first arrow.
    DrawKey(
        painter,
        horizontal ? QRect(add.x(), add.y() + 2, e - 2, e - 4) : QRect(add.x() + 2, add.y(), e - 4, e - 2),
        key);
  }
  const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  if (!slider.isValid()) return;
  // The slider image keeps its full length along the bar but is four pixels thinner across it, two
  // on each side, so the groove shows at both edges.
  DrawKey(painter,
          horizontal ? QRect(slider.x(), slider.y() + 2, slider.width(), slider.height() - 4)
                     : QRect(slider.x() + 2, slider.y(), slider.width() - 4, slider.height()),
          horizontal ? PX_SLIDER_H : PX_SLIDER_V);
}

// ---- controls --------------------------------------------------------------------

void qMyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  if (painter == nullptr || option == nullptr) return;
  switch (element) {
    case CE_CheckBox:
    case CE_RadioButton:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const bool check = element == CE_CheckBox;
        QStyleOptionButton copy(*button);
        // The rectangles are computed from the untouched button, not from the copy: after the
        // first step copy.rect covers just the indicator, and a label rectangle derived from it
        // would be wrong.
        copy.rect = subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, button, widget);
        drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &copy, painter, widget);
        copy.rect = subElementRect(check ? SE_CheckBoxContents : SE_RadioButtonContents, button, widget);
        drawControl(check ? CE_CheckBoxLabel : CE_RadioButtonLabel, &copy, painter, widget);
        if (button->state & State_HasFocus) {
          QStyleOptionFocusRect focus;
          // Copies the common option fields, such as state and palette, into the focus option; the
          // rectangle is then replaced by the focus area.
          focus.QStyleOption::operator=(*button);
          focus.rect = subElementRect(check ? SE_CheckBoxFocusRect : SE_RadioButtonFocusRect, button, widget);
          // The style's own focus frame draws nothing: the base style's frame.
          baseStyle()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
        return;
      }
      break;
    case CE_TabBarTab:
      // The base style splits a tab into shape and label and calls back through the proxy, so both
      // parts arrive at the next two cases.
      myDrawTabBar(option, painter, widget);
      return;
    case CE_TabBarTabShape:
      myDrawTabBarTabShape(option, painter, widget);
      return;
    case CE_TabBarTabLabel:
      myDrawTabBarTabLabel(option, painter, widget);
      return;
    case CE_ComboBoxLabel:
      if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
        // An empty selection draws no label at all, not even through the base style.
        if (combo->currentText.isEmpty()) return;
        const QString text = Translated(combo->currentText);
        const QRect edit =
            subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).adjusted(1, 0, -1, 0);
        painter->save();
        // Enabled text uses the pen already set on the painter; a disabled combo box overrides it
        // with dark grey, undone by the restore.
        if (!(combo->state & State_Enabled)) painter->setPen(QColor(Qt::darkGray));
        painter->drawText(visualRect(combo->direction, combo->rect, edit),
                          visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter), text);
        painter->restore();
        return;
      }
      break;
    case CE_ItemViewItem:
      myDrawItemViewItem(option, painter, widget);
      return;
    case CE_ShapedFrame:
      // Matches the popup container of a combo box. This test is also what makes the cast to
      // QComboBox in myDrawComboListFrame valid. The case breaks instead of returning, so the base
      // style still handles the frame afterwards.
      if (widget != nullptr && widget->parentWidget() != nullptr &&
          widget->parentWidget()->inherits("QComboBox"))
        myDrawComboListFrame(option, painter, widget);
      break;
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void qMyStyle::myDrawComboListFrame(const QStyleOption*, QPainter* painter, const QWidget* widget) const {
  const auto* combo = static_cast<const QComboBox*>(widget->parentWidget());
  const int w = widget->width();
  const int h = widget->height();
  painter->save();
  painter->setPen(QPen(Qt::black, 1));
  painter->setBrush(Qt::NoBrush);
  if (isChildOf(combo, "CDlgSubMenu"))
    painter->drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)));
  else
    painter->drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
  // With more entries than can be shown at once, a vertical line separates the rows from the
  // 39-pixel scroll bar.
  if (combo->count() > combo->maxVisibleItems()) painter->drawLine(w - 41, 0, w - 41, h - 1);
  painter->restore();
}

void qMyStyle::myDrawTabBar(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
    QStyleOptionTab copy(*tab);
    QProxyStyle::drawControl(CE_TabBarTab, &copy, painter, widget);
    return;
  }
  QProxyStyle::drawControl(CE_TabBarTab, option, painter, widget);
}

void qMyStyle::myDrawTabBarTabShape(const QStyleOption* option, QPainter* painter, const QWidget*) const {
  QPixmap* pixmap = myPxCache::GetPxCache((option->state & State_Selected) ? PX_TAB_SELECTED : PX_TAB);
  // A missing image is traced and leaves the tab without a background; its label is drawn
  // separately and still appears.
  if (pixmap == nullptr) {
    qyxTrace(3, "image path is wrong!");
    return;
  }
  painter->drawPixmap(option->rect, *pixmap);
}

void qMyStyle::myDrawTabBarTabLabel(const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
  if (tab == nullptr) {
    QProxyStyle::drawControl(CE_TabBarTabLabel, option, painter, widget);
    return;
  }
  QStyleOptionTab copy(*tab);
  switch (tab->shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
      // Side tabs are indented from the top, the others from the left. Moving one edge shrinks the
      // rectangle: a tab 150 wide leaves 135 for its label.
      copy.rect.setTop(copy.rect.top() + 15);
      break;
    default:
      copy.rect.setLeft(copy.rect.left() + 15);
      break;
  }
  QProxyStyle::drawControl(CE_TabBarTabLabel, &copy, painter, widget);
}

void qMyStyle::myDrawItemViewItem(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
  if (item == nullptr || widget == nullptr) {
    QProxyStyle::drawControl(CE_ItemViewItem, option, painter, widget);
    return;
  }
  // The texts are changed in a copy, so the model's data and the caller's option stay
  // untranslated. The class tests below run in order and the first match decides.
  QStyleOptionViewItem copy(*item);
  if (widget->inherits("CIconView")) {
    copy.text = Translated(copy.text);
    QProxyStyle::drawControl(CE_ItemViewItem, &copy, painter, widget);
    // The cover goes over the icon after the base style has drawn the item; drawn earlier, the
    // icon would hide it. Shortcut views are left out.
    if (!widget->inherits("CShortcutIconView") && (copy.state & State_Selected)) {
      if (QPixmap* cover = GetThemeManager()->GetPixmap(kMenuCoverImage))
        painter->drawPixmap(subElementRect(SE_ItemViewItemDecoration, &copy, widget), *cover);
    }
    return;
  }
  if (widget->inherits("QComboBox")) {
    copy.text = Translated(copy.text);
    QProxyStyle::drawControl(CE_ItemViewItem, &copy, painter, widget);
    return;
  }
  if (widget->inherits("QTableWidget")) {
    const QString text = Translated(copy.text);
    // Clearing the text lets the base style draw background and icon without the label. The text
    // must be put back before subElementRect, which measures it to find the label area.
    copy.text.clear();
    QProxyStyle::drawControl(CE_ItemViewItem, &copy, painter, widget);
    copy.text = text;
    const QRect r = subElementRect(SE_ItemViewItemText, &copy, widget);
    painter->save();
    painter->setPen(
        copy.palette.color((copy.state & State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
    return;
  }
  if (widget->inherits("CSwitchPageList")) {
    const QString text = Translated(copy.text);
    copy.text.clear();
    QProxyStyle::drawControl(CE_ItemViewItem, &copy, painter, widget);
    copy.text = text;
    QRect r = subElementRect(SE_ItemViewItemText, &copy, widget);
    // Left edge first, then width: setWidth counts from the current left edge. The rectangle may
    // run past the list, so the text length is limited by room instead.
    r.setLeft(r.left() + 15);
    r.setWidth(widget->width());
    int room = widget->width() - 20;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget))
      if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) room = widget->width() - 55;
    painter->drawText(r, 0, CutOffText(text, painter->fontMetrics(), room));
    return;
  }
  QProxyStyle::drawControl(CE_ItemViewItem, &copy, painter, widget);
}
