/*
 * Gives the picture tools a page of the screen's size and a PNG of one widget, both on the same
 * background colour.
 */
#include "shot_page.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

const QColor kScreenColour(90, 110, 140);

}  // namespace

void MakeScreenPage(QWidget& page) {
  page.setFixedSize(800, 480);
  page.setAutoFillBackground(true);
  QPalette pal = page.palette();
  pal.setColor(QPalette::Window, kScreenColour);
  page.setPalette(pal);
}

bool SaveOnScreen(QWidget* widget, const QString& out) {
  widget->show();
  // Handles the events that showing the widget has queued before it is grabbed.
  QCoreApplication::processEvents();
  QImage image(800, 480, QImage::Format_ARGB32);
  image.fill(kScreenColour);
  QPainter p(&image);
  p.drawPixmap(widget->geometry().topLeft(), widget->grab());
  p.end();
  return image.save(out, "PNG");
}
