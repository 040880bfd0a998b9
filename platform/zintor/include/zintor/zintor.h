#pragma once
// Zintor, the image and theme library: loads pictures and keeps them cached
// as pixmaps, one object per picture, for the widgets to copy and draw.
//
//   GetThemeManager()  the theme's images (full paths under the theme's
//                      image folder, e.g. /phone/resource/theme/default/
//                      image/button/btn_softkey.png)
//   GetImageManager()  pictures outside the theme (animation frames,
//                      contact photos)
//
// A lookup takes the picture's logical path as UTF-8 text; the file is read
// under the root prefix (qyx::RealPath). The answer is a pixmap held by the
// manager (the same object for the same path until the cache is dropped), or
// null when there is no picture to show:
//   - a null, empty or relative path, or one with a ".." component;
//   - a path that is no regular file, or that cannot be read;
//   - a file that is no image of a known format, or whose image cannot be
//     decoded (a corrupt or truncated file);
//   - an image larger than kMaxImageSide in either direction or than
//     kMaxImagePixels in all: the size is read from the file's header before
//     anything is decoded, so a picture from outside (a contact photo) never
//     makes the phone decode a huge bitmap;
//   - no Qt GUI application in the process, or a call from another thread
//     than the application's (pixmaps belong to the GUI thread).
// Failures are not cached: a file that appears later is found then.
//
// Callers copy the pixmap before drawing and treat null or an empty pixmap as
// "not drawn". Both managers live for the whole process and are used on the
// GUI thread only.
#include <string>

class QPixmap;

namespace zintor {

// Largest width or height of an image the managers decode.
constexpr int kMaxImageSide = 4096;
// Largest number of pixels (width x height) of an image the managers decode:
// 8 Mi pixels, 32 MiB as a 32-bit bitmap.
constexpr long long kMaxImagePixels = 8LL * 1024 * 1024;

class PixmapCache;

}  // namespace zintor

class CThemeManager {
 public:
  CThemeManager();
  virtual ~CThemeManager();
  CThemeManager(const CThemeManager&) = delete;
  CThemeManager& operator=(const CThemeManager&) = delete;

  // Makes the theme whose images lie in the directory (logical path) the
  // current one and drops the pixmaps cached so far, so that the new theme's
  // files are read. False (and nothing changes) for a null or empty text, a
  // relative path, a ".." component, or a directory that does not exist.
  virtual bool LoadTheme(const char* directory);

  // The logical directory of the current theme; "" before any LoadTheme.
  virtual std::string GetThemeDirectory() const;

  // The pixmap of the image at the path (see the file comment), or null.
  virtual QPixmap* GetPixmap(const char* path);

 private:
  std::string m_strThemeDirectory;
  zintor::PixmapCache* m_pCache;
};

class CImageManager {
 public:
  CImageManager();
  virtual ~CImageManager();
  CImageManager(const CImageManager&) = delete;
  CImageManager& operator=(const CImageManager&) = delete;

  // The pixmap of the picture at the full path (see the file comment), or
  // null.
  virtual QPixmap* GetPixmap(const char* path);

  // Drops every cached pixmap (earlier answers are no longer valid).
  virtual void Clear();

 private:
  zintor::PixmapCache* m_pCache;
};

// The process-wide managers, created on first use; never null.
CThemeManager* GetThemeManager();
CImageManager* GetImageManager();
