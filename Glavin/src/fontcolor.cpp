// Text colours by kind of text.
#include "Glavin/fontcolor.h"

#include <QBrush>
#include <QColor>
#include <QWidget>

#include "qyx/trace.h"

namespace {

// Gives widgets the text colour and palette role that belong to a kind of text. SetWgtFontColor
// passes through one shared manager, whose SetWidgetColor asks for the role and, if no colour was
// given, for the default colour. An out-of-range type is only warned about and still gets the
// common answer, white on WindowText.
bool IsFontType(FONT_TYPE type) {
  return static_cast<int>(type) >= FONT_TYPE_FIRST && static_cast<int>(type) <= FONT_TYPE_LAST;
}

FontColorManager& Manager() {
  // Holds no data; made on first use, gone at exit.
  static FontColorManager manager;
  return manager;
}

}  // namespace

Qt::GlobalColor FontColorManager::GetColorByFontType(FONT_TYPE type) {
  if (!IsFontType(type)) QYX_WARNING(false, "FontColorManager::GetColorByFontType eType error!");
  return Qt::white;
}

QPalette::ColorRole FontColorManager::GetColorRoleByFontType(FONT_TYPE type) {
  if (!IsFontType(type)) QYX_WARNING(false, "FontColorManager::GetColorRoleByFontType eType error!");
  return QPalette::WindowText;
}

void FontColorManager::SetWidgetColor(QWidget* widget, FONT_TYPE type, Qt::GlobalColor color) {
  if (widget == nullptr) return;
  // Starts from a default palette, so palette changes made earlier on the widget are replaced, not
  // merged.
  QPalette palette;
  QPalette::ColorRole role = GetColorRoleByFontType(type);
  // Qt::color0 means that no colour was chosen, and the default for the type is used.
  QColor colour(color != Qt::color0 ? color : GetColorByFontType(type));
  QBrush brush(colour, Qt::SolidPattern);
  palette.setBrush(QPalette::Active, role, brush);
  palette.setBrush(QPalette::Inactive, role, brush);
  palette.setBrush(QPalette::Disabled, role, brush);
  widget->setPalette(palette);
}

void SetWgtFontColor(QWidget* widget, FONT_TYPE type, Qt::GlobalColor color) {
  Manager().SetWidgetColor(widget, type, color);
}
