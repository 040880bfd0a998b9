// Image and theme managers: pictures read under the root prefix, checked by
// their header's size before decoding, cached as pixmaps by real path.
#include "zintor/zintor.h"

#include <sys/stat.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QThread>
#include <map>
#include <memory>
#include <string>

#include "qyx/root.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"

namespace zintor {

namespace {

// A logical path the managers accept: absolute, without a ".." component
// that could lead out of the root prefix.
bool IsAcceptablePath(const std::string& path) {
  // The empty test must come first, since path[0] is read only for a path that has a character.
  if (path.empty() || path[0] != '/') return false;
  std::size_t start = 0;
  // Walks the components between slashes. The bound includes path.size(), so what follows the last
  // slash is looked at too: for "/a/.." start takes 0, 1 and 3, and the part at 3 is "..". A name
  // such as "..x" passes, because only a component equal to ".." is refused.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Asks the file system without opening anything, so a folder or a pipe is turned away before a
// reader could block on it. stat follows symbolic links, so a link to a regular file counts as
// one.
bool IsRegularFile(const std::string& real) {
  struct stat st;
  return ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // A plain QCoreApplication is not enough: QPixmap needs a QGuiApplication.
  if (app == nullptr || qobject_cast<QGuiApplication*>(app) == nullptr) return false;
  return QThread::currentThread() == app->thread();
}

}  // namespace

// Pixmaps by real path. Owned by one manager, used on the GUI thread.
class PixmapCache {
 public:
  explicit PixmapCache(const char* tag) : m_tag(tag) {}

  // The returned pixmap stays owned by the cache; callers must not delete it, and it dies with
  // Clear or with the manager. Null stands for every kind of failure.
  QPixmap* Get(const char* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
    std::string logical(path);
    if (!IsAcceptablePath(logical)) {
      qyxTrace(1, "[ZINTOR] %s: refused image path \"%s\"", m_tag, path);
      return nullptr;
    }
    // Tested before the lookup, so a call from another thread does not touch the map, which has no
    // lock.
    if (!OnGuiThread()) {
      qyxTrace(1, "[ZINTOR] %s: no pixmap for %s outside the GUI thread", m_tag, path);
      return nullptr;
    }
    std::string real = qyx::RealPath(logical);
    auto found = m_pixmaps.find(real);
    // A hit does not look at the disk again, so a file changed since then shows its old picture
    // until Clear.
    if (found != m_pixmaps.end()) return found->second.get();

    std::unique_ptr<QPixmap> pixmap = Load(logical, real);
    // Failures are not stored, so the next call for this path tries the file again.
    if (!pixmap) return nullptr;
    // Taken before the move, which leaves pixmap null. Later insertions do not move the pixmap, as
    // the map holds it by pointer.
    QPixmap* result = pixmap.get();
    m_pixmaps.emplace(real, std::move(pixmap));
    return result;
  }

  void Clear() { m_pixmaps.clear(); }

 private:
  std::unique_ptr<QPixmap> Load(const std::string& logical, const std::string& real) {
    if (!IsRegularFile(real)) {
      qyxTrace(3, "[ZINTOR] %s: no image file %s", m_tag, logical.c_str());
      return nullptr;
    }
    QImageReader reader(QString::fromUtf8(real.c_str()));
    if (!reader.canRead()) {
      qyxTrace(2, "[ZINTOR] %s: %s is no image", m_tag, logical.c_str());
      return nullptr;
    }
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
      qyxTrace(2, "[ZINTOR] %s: %s tells no image size", m_tag, logical.c_str());
      return nullptr;
    }
    // Widened before multiplying: 60000 x 60000 is 3600000000, more than a 32-bit int holds.
    long long pixels = static_cast<long long>(size.width()) * size.height();
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide || pixels > kMaxImagePixels) {
      qyxTrace(1, "[ZINTOR] %s: %s is too large (%dx%d)", m_tag, logical.c_str(), size.width(),
               size.height());
      return nullptr;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
      qyxTrace(2, "[ZINTOR] %s: %s cannot be decoded (%s)", m_tag, logical.c_str(),
               reader.errorString().toUtf8().constData());
      return nullptr;
    }
    // The decoder may size the bitmap by data past the header; check again.
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide ||
        static_cast<long long>(image.width()) * image.height() > kMaxImagePixels) {
      qyxTrace(1, "[ZINTOR] %s: %s decoded too large", m_tag, logical.c_str());
      return nullptr;
    }
    std::unique_ptr<QPixmap> pixmap(new QPixmap(QPixmap::fromImage(image)));
    if (pixmap->isNull()) return nullptr;
    return pixmap;
  }

  // Only the pointer is kept, so the text must outlive the cache; both managers pass a literal.
  const char* m_tag;
  std::map<std::string, std::unique_ptr<QPixmap>> m_pixmaps;
};

}  // namespace zintor

// ---- theme manager ---------------------------------------------------------

CThemeManager::CThemeManager() : m_pCache(new zintor::PixmapCache("theme")) {}

CThemeManager::~CThemeManager() { delete m_pCache; }

// Every check runs before any member changes, so a refused directory leaves the current theme and
// its pixmaps as they were.
bool CThemeManager::LoadTheme(const char* directory) {
  if (directory == nullptr || directory[0] == 0) {
    qyxTrace(1, "[ZINTOR] theme: no theme directory given");
    return false;
  }
  std::string logical(directory);
  if (!zintor::IsAcceptablePath(logical)) {
    qyxTrace(1, "[ZINTOR] theme: refused theme directory \"%s\"", directory);
    return false;
  }
  struct stat st;
  std::string real = qyx::RealPath(logical);
  if (::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    qyxTrace(1, "[ZINTOR] theme: no theme directory %s", directory);
    return false;
  }
  m_strThemeDirectory = logical;
  // Ends the life of each pixmap GetPixmap has handed out here; callers must fetch theirs again
  // after a successful load.
  m_pCache->Clear();
  qyxTrace(2, "[ZINTOR] theme: loaded %s", directory);
  return true;
}

std::string CThemeManager::GetThemeDirectory() const { return m_strThemeDirectory; }

QPixmap* CThemeManager::GetPixmap(const char* path) { return m_pCache->Get(path); }

// ---- image manager ---------------------------------------------------------

CImageManager::CImageManager() : m_pCache(new zintor::PixmapCache("image")) {}

CImageManager::~CImageManager() { delete m_pCache; }

QPixmap* CImageManager::GetPixmap(const char* path) { return m_pCache->Get(path); }

void CImageManager::Clear() { m_pCache->Clear(); }

// ---- process-wide objects ---------------------------------------------------

// Never destroyed: the pixmaps must not outlive the application object's
// teardown in a static destructor.
CThemeManager* GetThemeManager() { return qyx::Singleton<CThemeManager>::Get(); }

CImageManager* GetImageManager() { return qyx::Singleton<CImageManager>::Get(); }
