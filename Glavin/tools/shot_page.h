#pragma once
// What the picture tools share: a page of the screen's size in the screen's
// colour, and a widget saved as it stands on such a screen.
#include <QString>

class QWidget;

// 800 x 480, filled with the screen's background colour.
void MakeScreenPage(QWidget& page);
// Shows the widget and saves, as PNG, an 800 x 480 picture of the screen's
// colour with the widget drawn at its place; false when it was not written.
bool SaveOnScreen(QWidget* widget, const QString& out);
