#pragma once
// Text colours by kind of text: every kind is white text in the window-text
// role unless the caller names a colour.
#include <QPalette>
#include <Qt>

class QWidget;

// The kinds of text, 0 to 7. Other values are refused with a warning and
// treated like any kind.
enum FONT_TYPE : int {
  FONT_TYPE_FIRST = 0,
  FONT_TYPE_LAST = 7,
};

class FontColorManager {
 public:
  // White for every kind; another value warns
  // "FontColorManager::GetColorByFontType eType error!" and is white too.
  Qt::GlobalColor GetColorByFontType(FONT_TYPE type);
  // WindowText for every kind; another value warns
  // "FontColorManager::GetColorRoleByFontType eType error!" and is WindowText.
  QPalette::ColorRole GetColorRoleByFontType(FONT_TYPE type);
  // Gives the widget the application's palette with the kind's role set to
  // color in every group, or to the kind's colour when color is Qt::color0
  // (no colour given). Whatever palette the widget had is replaced.
  void SetWidgetColor(QWidget* widget, FONT_TYPE type, Qt::GlobalColor color);
};

// Through the process-wide manager (made on first use, gone at exit).
void SetWgtFontColor(QWidget* widget, FONT_TYPE type, Qt::GlobalColor color);
