#pragma once
// Theme images the widget tests need, generated under the current root
// (solid colours, PNG); nothing is copied from elsewhere.
#include <QColor>
#include <QImage>
#include <QSize>
#include <string>

#include "qyx/file.h"
#include "qyx/root.h"

namespace themeimages {

constexpr const char* kDir = "/phone/resource/theme/default/image/test";

inline std::string Path(const std::string& name) { return std::string(kDir) + "/" + name; }

// Writes a size-sized image of the colour as kDir/name; its logical path.
inline std::string Write(const std::string& name, QSize size, const QColor& colour) {
  qyx::MakeDirectories(kDir);
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(QString::fromStdString(qyx::RealPath(Path(name))), "PNG");
  return Path(name);
}

// The same at a fixed logical path (theme images named by the widgets).
inline std::string WriteAt(const std::string& logicalPath, QSize size, const QColor& colour) {
  qyx::MakeDirectories(logicalPath.substr(0, logicalPath.rfind('/')));
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(QString::fromStdString(qyx::RealPath(logicalPath)), "PNG");
  return logicalPath;
}

}  // namespace themeimages
