/*
 * Keeps one sorted list of files each for contact images, photos, rings and wallpapers, and offers
 * them to the rest of the program through plain functions. CMediaFileList does the shared work:
 * MyCreate reads the folders from an XML file, and MyBuild scans them and can be repeated when the
 * configuration changes. An entry is a two-character mask plus the path, so sorting by text groups
 * files by folder. Adding only lists a file, while removing also deletes it from disk. The lock is
 * recursive because methods that hold it call others that take it again.
 */
#include "Sorvel/mediafile.h"

#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "Sorvel/pathhider.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "shared/msgids.h"
#include "sorvel_util.h"

namespace fs = std::filesystem;

namespace NS_CU {
namespace {

const char kMediaFileDirectory[] = "/phone/resource/mediafile/";
const unsigned int kMsgConfigChanged = msgids::kConfigChanged;
const unsigned int kMsgCurrentWallpaper = 1319;
// This and the next two values are compared with wParam of a configuration message, so that a list
// reacts only to its own class.
const unsigned int kClassWallpaper = 44;
const unsigned int kClassRing = 46;
const unsigned int kClassContactImage = 50;

// The default until SetDefaultRingFile picks another. It is not given to CMediaFileList as a
// default entry, so MyBuild doesn't put it into the ring list by itself.
const char kDefaultRingPath[] = "/phone/resource/sys-res/sound/default-ring.wav";

std::string ReadAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

// A missing or non-numeric attribute reads as 0, so a folder without can_read or can_write is
// neither scanned nor writable.
int ReadIntAttribute(const TiXmlElement* element, const char* name) {
  int value = 0;
  if (element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) value = 0;
  return value;
}

// The canonical real form of a logical path (symbolic links and ".."
// resolved as far as the path exists).
std::string CanonicalReal(const std::string& logical) {
  std::error_code ec;
  // weakly_canonical accepts a path whose last parts don't exist yet, and with ec it reports
  // errors without throwing. The empty string returned on an error makes MyIsInsideFolder answer
  // "outside".
  fs::path canonical = fs::weakly_canonical(qyx::RealPath(logical), ec);
  if (ec) return std::string();
  // The configured folders end in '/', while MyIsInsideFolder expects the folder name without one
  // and looks for the separator itself. A lone "/" is kept.
  std::string text = canonical.generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

void SendCurrentWallpaper(const std::string& realPath) {
  QyxMsgHandler_NotifyAppEx(false, kMsgCurrentWallpaper, 0, 0, static_cast<int>(realPath.size() + 1),
                            realPath.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared list behaviour

CMediaFileList::CMediaFileList(const Kind& kind, const std::string& defaultEntry)
    : m_kind(kind), m_strDefaultEntry(defaultEntry) {}

// Entries and folder records are owned raw pointers, so each list is emptied by deleting its
// elements.
CMediaFileList::~CMediaFileList() {
  MyClearEntries();
  for (ConfigureItem* item : m_configure.m_listItem) delete item;
  m_configure.m_listItem.clear();
}

void CMediaFileList::MyClearEntries() {
  for (EntryData* entry : m_listEntry) delete entry;
  m_listEntry.clear();
}

// Has to run on the finished object and not from the base constructor, since MyBuild calls
// MyAfterBuild and the wallpaper version would not be reached there. If the configuration can't be
// read, nothing is built and the list stays empty, without even the default entry.
void CMediaFileList::MyCreate() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (MyReadConfigure()) MyBuild();
}

// Fails only when the file can't be loaded or has the wrong top element. A missing Folder or
// Import element is accepted and leaves that part empty.
bool CMediaFileList::MyReadConfigure() {
  std::string logical = std::string(kMediaFileDirectory) + m_kind.fileName;
  TiXmlDocument document;
  if (!qyx::LoadTinyXmlFile(&document, logical)) {
    qyxTrace(1, "%s: cannot load %s", m_kind.className, logical.c_str());
    return false;
  }
  const TiXmlElement* top = document.RootElement();
  if (top == nullptr || std::string(top->Value()) != m_kind.topElement) {
    qyxTrace(1, "%s: %s has no %s element", m_kind.className, logical.c_str(), m_kind.topElement);
    return false;
  }

  const TiXmlElement* folder = top->FirstChildElement("Folder");
  if (folder != nullptr) {
    m_configure.m_strFilter = ReadAttribute(folder, "filter");
    int position = 0;
    for (const TiXmlElement* item = folder->FirstChildElement("Item"); item != nullptr;
         item = item->NextSiblingElement("Item"), ++position) {
      ConfigureItem* record = new ConfigureItem;
      std::string path = ReadAttribute(item, "path");
      // The words stand in the same order as builtinFolder in each Kind. One found anywhere in the
      // path replaces the whole path: for rings, an item containing "Config:" becomes
      // "data/userdata/sound/". A path with none of them is used as written.
      static const char* const kAreas[] = {"Resource:", "Booked:", "Config:"};
      for (int area = 0; area < 3; ++area) {
        if (path.find(kAreas[area]) != std::string::npos) {
          path = m_kind.builtinFolder[area];
          break;
        }
      }
      record->m_strPath = path;
      // The mask follows the item's place in the file: the first item gets "A_", the third "C_".
      // Reordering the items therefore reorders the finished list.
      record->m_strMask = std::string(1, static_cast<char>('A' + position)) + "_";
      record->m_strShortName = ReadAttribute(item, "short_name");
      // Only the value 1 grants access; other numbers count as no.
      record->m_bCanRead = ReadIntAttribute(item, "can_read") == 1;
      record->m_bCanWrite = ReadIntAttribute(item, "can_write") == 1;
      m_configure.m_listItem.push_back(record);
    }
  }

  if (m_kind.readImport) {
    const TiXmlElement* import = top->FirstChildElement("Import");
    // Only the first Item of Import is used.
    const TiXmlElement* item = import != nullptr ? import->FirstChildElement("Item") : nullptr;
    if (item != nullptr) {
      std::string path = ReadAttribute(item, "path");
      // The sound folder can be fixed here because RingKind is the only Kind that sets readImport.
      if (path.find("Config:") != std::string::npos) path = "data/userdata/sound/";
      m_import.m_strPath = path;
    }
    if (import != nullptr) m_import.m_strFilter = ReadAttribute(import, "filter");
  }
  return true;
}

// False means that something was left out, not that the list is empty: a folder that fails is
// skipped and the others are still listed. Entries added since the last build are dropped unless
// the scan finds their files again.
bool CMediaFileList::MyBuild() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  MyClearEntries();
  bool ok = true;
  // '@' comes directly before 'A' in ASCII, so the default entry sorts ahead of the files of the
  // first folder. It is listed without a check that the file exists.
  if (!m_strDefaultEntry.empty()) m_listEntry.push_back(new EntryData{"@_" + m_strDefaultEntry});
  for (const ConfigureItem* folder : m_configure.m_listItem) {
    if (!folder->m_bCanRead) continue;
    // Without a path the scan below would start at "/".
    if (folder->m_strPath.empty()) {
      ok = false;
      continue;
    }
    std::list<std::string> files;
    if (!Ressic_FindFilesInDirectory(&files, "/" + folder->m_strPath, m_configure.m_strFilter, true, false)) {
      qyxTrace(2, "%s: cannot list /%s", m_kind.className, folder->m_strPath.c_str());
      ok = false;
      continue;
    }
    for (const std::string& file : files) {
      // What a duplicate means depends on the Kind: its duplicateResult of -1 makes the build
      // report false, while the 0 of contact images passes as success.
      if (!file.empty() && MyAdd(file) < 0) ok = false;
    }
  }
  // Runs after a partly failed scan as well, still under the lock.
  MyAfterBuild();
  return ok;
}

bool CMediaFileList::Rebuild() { return MyBuild(); }

int CMediaFileList::Count() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return static_cast<int>(m_listEntry.size());
}

// Compares text only and takes the first matching folder in configuration order. It tells which
// folder a path claims to be in; links and ".." are left to MyIsInsideFolder.
const CMediaFileList::ConfigureItem* CMediaFileList::MyFindFolder(const std::string& path) const {
  if (path.empty()) return nullptr;
  for (const ConfigureItem* folder : m_configure.m_listItem) {
    std::string prefix = "/" + folder->m_strPath;
    if (path.compare(0, prefix.size(), prefix) == 0) return folder;
  }
  return nullptr;
}

bool CMediaFileList::MyIsInsideFolder(const std::string& path, const ConfigureItem& folder) const {
  // An empty folder path would stand for the root, which contains everything.
  if (folder.m_strPath.empty()) return false;
  std::string folderReal = CanonicalReal("/" + folder.m_strPath);
  std::string fileReal = CanonicalReal(path);
  if (folderReal.empty() || fileReal.empty()) return false;
  // With the folder "/a/b", "/a/b/x" is inside, but "/a/bc/x" is not: the first four characters
  // agree, yet a 'c' follows where '/' is needed. The size test shuts out the folder itself and
  // keeps the index within the string.
  return fileReal.size() > folderReal.size() + 1 && fileReal.compare(0, folderReal.size(), folderReal) == 0 &&
         fileReal[folderReal.size()] == '/';
}

// Gives 0 for a path in a writable folder, 1 for a read-only folder and 3 for a path that is
// relative, empty or outside the folders. normalised is written only with result 0.
int CMediaFileList::CheckWritable(const std::string& path, std::string* normalised) const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (path.empty() || path[0] != '/') return 3;
  // Removes "." and ".." by text alone, so that the folder is looked up by the place the path
  // leads to. Symbolic links are followed afterwards in MyIsInsideFolder.
  std::string logical = fs::path(path).lexically_normal().generic_string();
  const ConfigureItem* folder = MyFindFolder(logical);
  if (folder == nullptr || !MyIsInsideFolder(logical, *folder)) return 3;
  if (!folder->m_bCanWrite) return 1;
  if (normalised != nullptr) *normalised = logical;
  return 0;
}

// Returns the new entry's position, the Kind's duplicateResult if it is already listed, or -1 for
// an empty path. Whether the file exists is not checked.
int CMediaFileList::MyAdd(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (path.empty()) return -1;
  const ConfigureItem* folder = MyFindFolder(path);
  // A path outside the configured folders gets "Z_", which puts it behind the folders with earlier
  // letters.
  std::string text = (folder != nullptr ? folder->m_strMask : std::string("Z_")) + path;
  int position = 0;
  auto it = m_listEntry.begin();
  // Relies on the list being sorted by mask and path: an equal entry is met before a greater one,
  // so one pass finds both duplicates and the place to insert. With "A_/p/a" and "A_/p/c" listed,
  // "A_/p/b" stops at the second and gets position 1.
  for (; it != m_listEntry.end(); ++it, ++position) {
    int order = (*it)->m_strText.compare(text);
    if (order == 0) return m_kind.duplicateResult;
    if (order > 0) break;
  }
  m_listEntry.insert(it, new EntryData{text});
  return position;
}

// Takes no lock, so the caller must hold it. The search is linear because the list is sorted with
// the mask in front, while path comes without one.
bool CMediaFileList::MyHasEntry(const std::string& path) const {
  for (const EntryData* entry : m_listEntry)
    if (entry->Path() == path) return true;
  return false;
}

std::string CMediaFileList::MyPathAt(int position) const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Checked first because std::advance past the end is undefined. A bad position gives an empty
  // string, which SetDefaultRingFile uses to tell that there is no such entry.
  if (position < 0 || position >= static_cast<int>(m_listEntry.size())) return std::string();
  auto it = m_listEntry.begin();
  std::advance(it, position);
  return (*it)->Path();
}

// Appends without clearing, so paths already in out stay in front. The caller holds the lock.
void CMediaFileList::MyAppendAll(std::list<std::string>* out) const {
  for (const EntryData* entry : m_listEntry) out->push_back(entry->Path());
}

// Gives 0 when removed, 1 when the path is not listed or its folder is read-only, 2 when the file
// can't be deleted and 3 when it lies outside the folders. Callers hold the lock, so the entry
// can't change between the check and the removal.
int CMediaFileList::MyRemoveListed(const std::string& path, bool checkFolder) {
  if (!MyHasEntry(path)) return 1;
  if (checkFolder) {
    const ConfigureItem* folder = MyFindFolder(path);
    // A path that only looks as if it were in the folder ("..", a link to
    // elsewhere) counts as outside every folder.
    if (folder == nullptr || !MyIsInsideFolder(path, *folder)) return 3;
    if (!folder->m_bCanWrite) return 1;
  }
  // The file goes first and the entry after it, so a failed delete leaves the list still showing a
  // file that is there.
  if (std::remove(qyx::RealPath(path).c_str()) != 0) {
    qyxTrace(2, "%s: cannot delete %s", m_kind.className, path.c_str());
    return 2;
  }
  for (auto it = m_listEntry.begin(); it != m_listEntry.end(); ++it) {
    if ((*it)->Path() == path) {
      delete *it;
      m_listEntry.erase(it);
      break;
    }
  }
  return 0;
}

// Answers from the text of the path and the folder's flag, without touching the disk. The check of
// the real path comes in MyRemoveListed when the removal is made.
bool CMediaFileList::MyCanRemove(const std::string& path, const std::string& defaultPath) const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (path == defaultPath) return false;
  const ConfigureItem* folder = MyFindFolder(path);
  return folder == nullptr || folder->m_bCanWrite;
}

// The path has to be listed as well as present on disk; a file that was never added or scanned
// gives false. With ec an error while looking also gives false and doesn't throw.
bool CMediaFileList::MyExists(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!MyHasEntry(path)) return false;
  std::error_code ec;
  return fs::exists(qyx::RealPath(path), ec);
}

// ---------------------------------------------------------------------------
// Singletons

namespace {

// The three folders stand in the order "Resource:", "Booked:", "Config:" that MyReadConfigure
// indexes. The final 0 is returned when an image is already listed, which looks the same as an
// insert at position 0; the other lists use -1. As a local static the Kind is ready whenever a
// constructor asks for it.
const CMediaFileList::Kind* ContactImageKind() {
  static const CMediaFileList::Kind kind = {
      "CContactImageManager",
      "contact_image_file_list.xml",
      "RootContactImage",
      {"phone/resource/sysdata/contact-image/", "phone/resource/vardata/contact-image/",
       "data/userdata/contact-image/"},
      false,
      0};
  return &kind;
}
const CMediaFileList::Kind* PhotoKind() {
  static const CMediaFileList::Kind kind = {
      "CPhotoFileManager",
      "photo_file_list.xml",
      "RootPhoto",
      {"phone/resource/sysdata/ePhoto/", "phone/resource/vardata/ePhoto/", "data/userdata/ePhoto/"},
      false,
      -1};
  return &kind;
}
// The only Kind with readImport set, so m_import is filled for rings alone.
const CMediaFileList::Kind* RingKind() {
  static const CMediaFileList::Kind kind = {
      "CRingFileManager",
      "ring_file_list.xml",
      "RootRing",
      {"phone/resource/sysdata/sound/", "phone/resource/vardata/sound/", "data/userdata/sound/"},
      true,
      -1};
  return &kind;
}
const CMediaFileList::Kind* WallpaperKind() {
  static const CMediaFileList::Kind kind = {
      "CWallpaperManager",
      "wallpaper_file_list.xml",
      "RootWallpaper",
      {"phone/resource/sysdata/wallpaper/", "phone/resource/vardata/wallpaper/", "data/userdata/wallpaper/"},
      false,
      -1};
  return &kind;
}

}  // namespace

// ---------------------------------------------------------------------------
// Contact images

CContactImageManager::CContactImageManager()
    : CMediaFileList(*ContactImageKind(),
                     qyx::JoinPath("/phone/resource/default/", "default_contact_image.png")),
      m_strDefaultImage(m_strDefaultEntry) {
  // The handler is static and finds the list by itself, so the registration holds no object
  // pointer. The destructor must undo it with the same arguments.
  QyxMsgHandler_RegisterMsgHandle(kMsgConfigChanged, kMsgConfigChanged, &CContactImageManager::OnMessage);
}

CContactImageManager::~CContactImageManager() {
  QyxMsgHandler_UnregisterMsgHandle(kMsgConfigChanged, kMsgConfigChanged, &CContactImageManager::OnMessage);
}

CContactImageManager* CContactImageManager::GetInstance() {
  return qyx::Singleton<CContactImageManager>::Get();
}

void CContactImageManager::ReleaseInstance() { qyx::Singleton<CContactImageManager>::Release(); }

// Returns one page: the start index and count in data are turned into a range from "from" up to
// but not including "to". False means no data or a range that could not be formed, and then no
// path is added.
bool CContactImageManager::GetImageList(ContactImageListData* data) const {
  if (data == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  int from = 0;
  int to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, data->m_nIndexFrom, data->m_nCountToGet,
                                static_cast<int>(m_listEntry.size())))
    return false;
  auto it = m_listEntry.begin();
  std::advance(it, from);
  for (int position = from; position < to; ++position, ++it) {
    qyxTrace(3, "--Contact image: path with mask is %s", (*it)->m_strText.c_str());
    data->m_listPath.push_back((*it)->Path());
  }
  return true;
}

std::string CContactImageManager::GetImagePathByIndex(int position) const { return MyPathAt(position); }

int CContactImageManager::AddImage(const std::string& path) { return MyAdd(path); }

int CContactImageManager::RemoveImage(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // The default image can't be removed; it answers 1, the same as a path that is not listed.
  if (path.empty() || path == m_strDefaultImage) return 1;
  return MyRemoveListed(path, true);
}

bool CContactImageManager::IsCanRemove(const std::string& path) const {
  return MyCanRemove(path, m_strDefaultImage);
}

bool CContactImageManager::IsImageExist(const std::string& path) const { return MyExists(path); }

std::string CContactImageManager::GetDefaultImage() const { return m_strDefaultImage; }

int CContactImageManager::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != kMsgConfigChanged || static_cast<unsigned int>(msg.wParam) != kClassContactImage)
    return 0;
  // Peek doesn't create the list: if there is none yet, there is nothing to refresh. The result 1
  // stands for a complete rebuild, while 0 covers a foreign message, no list and a rebuild with
  // failures.
  CContactImageManager* list = qyx::Singleton<CContactImageManager>::Peek();
  if (list == nullptr) return 0;
  return list->Rebuild() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Photos

CPhotoFileManager::CPhotoFileManager() : CMediaFileList(*PhotoKind(), std::string()) {}

CPhotoFileManager* CPhotoFileManager::GetInstance() { return qyx::Singleton<CPhotoFileManager>::Get(); }

void CPhotoFileManager::ReleaseInstance() { qyx::Singleton<CPhotoFileManager>::Release(); }

bool CPhotoFileManager::GetPhotoList(PhotoListData* data) const {
  if (data == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  MyAppendAll(&data->m_listPath);
  return true;
}

std::string CPhotoFileManager::GetPhotoByIndex(int position) const { return MyPathAt(position); }

int CPhotoFileManager::AddPhoto(const std::string& path) { return MyAdd(path); }

int CPhotoFileManager::RemovePhoto(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // An empty path gives 3 here, whereas contact images and rings give 1.
  if (path.empty()) return 3;
  // Photos are held to their folders like the other lists: only a file in a
  // writable listed folder is ever deleted.
  return MyRemoveListed(path, true);
}

// ---------------------------------------------------------------------------
// Rings

CRingFileManager::CRingFileManager()
    : CMediaFileList(*RingKind(), std::string()), m_strDefaultRing(kDefaultRingPath) {}

CRingFileManager* CRingFileManager::GetInstance() { return qyx::Singleton<CRingFileManager>::Get(); }

void CRingFileManager::ReleaseInstance() { qyx::Singleton<CRingFileManager>::Release(); }

bool CRingFileManager::GetRingList(RingFileListData* data) const {
  if (data == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  MyAppendAll(&data->m_listPath);
  return true;
}

std::string CRingFileManager::GetRingByIndex(int position) const { return MyPathAt(position); }

int CRingFileManager::AddRingFile(const std::string& path) { return MyAdd(path); }

int CRingFileManager::RemoveRingFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // The protected ring is the current default, so choosing another with SetDefaultRingFile lifts
  // the protection from the previous one.
  if (path.empty() || path == m_strDefaultRing) return 1;
  return MyRemoveListed(path, true);
}

bool CRingFileManager::IsCanRemove(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return MyCanRemove(path, m_strDefaultRing);
}

bool CRingFileManager::IsRingExist(const std::string& path) const { return MyExists(path); }

std::string CRingFileManager::GetDefaultRingFile() const {
  // The default ring can be changed by SetDefaultRingFile, so the string is copied under the lock.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_strDefaultRing;
}

// A position outside the list leaves the default as it was. The choice is held in this object only
// and not written to the configuration here.
void CRingFileManager::SetDefaultRingFile(int position) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::string path = MyPathAt(position);
  if (!path.empty()) m_strDefaultRing = path;
}

std::string CRingFileManager::GetDefaultRingFolder() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Takes the first folder in configuration order that is not writable as the home of the default
  // rings, whether or not it is readable. If all are writable, the result is empty.
  for (const ConfigureItem* folder : m_configure.m_listItem)
    if (!folder->m_bCanWrite) return "/" + folder->m_strPath;
  return std::string();
}

std::string CRingFileManager::GetUserUploadRingFolder() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Without an Import item the stored path is empty and the result is just "/".
  return "/" + m_import.m_strPath;
}

int CRingFileManager::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != kMsgConfigChanged || static_cast<unsigned int>(msg.wParam) != kClassRing) return 0;
  return Rebuild() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Wallpapers

CWallpaperManager::CWallpaperManager()
    : CMediaFileList(*WallpaperKind(), qyx::JoinPath("/phone/resource/sys-res/image/", "Default.jpg")),
      m_strDefaultWallpaper(m_strDefaultEntry) {}

CWallpaperManager* CWallpaperManager::GetInstance() { return qyx::Singleton<CWallpaperManager>::Get(); }

void CWallpaperManager::ReleaseInstance() { qyx::Singleton<CWallpaperManager>::Release(); }

bool CWallpaperManager::GetWallpaperList(WallPaperListData* data) const {
  if (data == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  qyxTrace(3, "CWallpaperManager::GetWallpaperList: size = %d", static_cast<int>(m_listEntry.size()));
  MyAppendAll(&data->m_listPath);
  return true;
}

std::string CWallpaperManager::GetWallpaperByIndex(int position) const { return MyPathAt(position); }

int CWallpaperManager::AddWallpaper(const std::string& path) { return MyAdd(path); }

// A path that is not listed gives 1, but the configured wallpaper is checked first, so the call
// can have an effect even when nothing is removed.
int CWallpaperManager::RemoveWallpaper(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (path.empty()) return 3;
  if (!MyHasEntry(path)) {
    SynDefaultWallpaper();
    return 1;
  }
  return MyRemoveListed(path, true);
}

bool CWallpaperManager::IsCanRemove(const std::string& path) const {
  return MyCanRemove(path, m_strDefaultWallpaper);
}

std::string CWallpaperManager::GetDefaultWallpaper() const { return m_strDefaultWallpaper; }

// Called at the end of each build, because a new scan may no longer contain the wallpaper named in
// the configuration.
void CWallpaperManager::MyAfterBuild() {
  qyxTrace(3, "CWallpaperManager::MyLoadWallpaperList size = %d", static_cast<int>(m_listEntry.size()));
  SynDefaultWallpaper();
}

void CWallpaperManager::SynDefaultWallpaper() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::string current = kolbrin_GetConfigString("CurrentWallpaper");
  // The configuration keeps the hidden form of the path and the list the real one, so it is
  // converted before the lookup. If the list has it, nothing is written or announced.
  std::string real = Sorvel_Hide2Real(current, PH_FILE_WALLPAPER);
  if (MyHasEntry(real)) return;
  std::string hidden = real;
  Sorvel_Real2Hide(hidden, PH_FILE_WALLPAPER);
  // The notice goes out only if the configuration accepted the value, and it carries the real
  // path, not the hidden one.
  if (kolbrin_SetAccepted(kolbrin_SetConfigString("CurrentWallpaper", hidden))) SendCurrentWallpaper(real);
}

// A non-zero lParam asks for a rebuild, whose success gives 1. With 0 the files are left alone:
// only the current wallpaper is announced, and the result is 0.
int CWallpaperManager::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != kMsgConfigChanged || static_cast<unsigned int>(msg.wParam) != kClassWallpaper) return 0;
  qyxTrace(2, "CWallpaperManager::MyHandleConfigureMessage: MSG[%d] wParam[%d] lParam[%d]",
           static_cast<int>(msg.message), static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
  if (static_cast<unsigned int>(msg.lParam) != 0) return Rebuild() ? 1 : 0;
  std::string current = kolbrin_GetConfigString("CurrentWallpaper");
  SendCurrentWallpaper(Sorvel_Hide2Real(current, PH_FILE_WALLPAPER));
  return 0;
}

}  // namespace NS_CU

// ---------------------------------------------------------------------------
// Function interface

using NS_CU::CContactImageManager;
using NS_CU::CPhotoFileManager;
using NS_CU::CRingFileManager;
using NS_CU::CWallpaperManager;

namespace {

// Exported adds and removals first resolve the path and keep to writable
// listed folders; refusals give the list's own "not added" / "not removed"
// results.
template <typename List>
int GuardedAdd(List* list, const std::string& path, int (List::*add)(const std::string&)) {
  std::string normalised;
  if (path.empty() || list->CheckWritable(path, &normalised) != 0) {
    qyxTrace(2, "Sorvel: refused to add %s outside a writable media folder", path.c_str());
    return -1;
  }
  // The normalised path is what gets listed: "/a/./b.png" is stored as "/a/b.png", which is also
  // the form the exported removals search for.
  return (list->*add)(normalised);
}

// Removals look the entry up by the path with "." and ".." resolved.
std::string Normalised(const std::string& path) {
  // An empty path is passed on as it is, so that each list answers it with its own code: 1 for
  // contact images and rings, 3 for photos and wallpapers.
  if (path.empty()) return path;
  return std::filesystem::path(path).lexically_normal().generic_string();
}

}  // namespace

bool Sorvel_GetContactImageList(ContactImageListData* data) {
  return CContactImageManager::GetInstance()->GetImageList(data);
}

std::string Sorvel_GetImagePathByIndex(int position) {
  return CContactImageManager::GetInstance()->GetImagePathByIndex(position);
}

// Tells the storage area from the path text alone, without looking at the disk or the list: 1, 2
// and 3 follow the folder order of the Kinds. Other paths give 0, for instance the default image
// under "/phone/resource/default/".
int Sorvel_GetImageType(const std::string& path) {
  if (path.find("phone/resource/sysdata/") != std::string::npos) return 1;
  if (path.find("phone/resource/vardata/") != std::string::npos) return 2;
  if (path.find("data/userdata/") != std::string::npos) return 3;
  return 0;
}

// Gives -1 for a refused path and otherwise the position in the list; 0 may also mean that the
// image was already listed.
int Sorvel_AddContactImage(const std::string& path) {
  CContactImageManager* list = CContactImageManager::GetInstance();
  return GuardedAdd(list, path, &CContactImageManager::AddImage);
}

int Sorvel_RemoveContactImage(const std::string& path) {
  return CContactImageManager::GetInstance()->RemoveImage(Normalised(path));
}

std::string Sorvel_GetDefaultContactImage() { return CContactImageManager::GetInstance()->GetDefaultImage(); }

bool Sorvel_IsContactImageCanRemove(const std::string& path) {
  return CContactImageManager::GetInstance()->IsCanRemove(path);
}

// The path is compared as given, so a spelling with "." or ".." doesn't match an entry stored in
// normalised form.
bool Sorvel_IsContactImageExist(const std::string& path) {
  return CContactImageManager::GetInstance()->IsImageExist(path);
}

bool Sorvel_GetRingFileList(RingFileListData* data) {
  return CRingFileManager::GetInstance()->GetRingList(data);
}

std::string Sorvel_GetRingFileByIndex(int position) {
  return CRingFileManager::GetInstance()->GetRingByIndex(position);
}

std::string Sorvel_GetDefaultRingPath() { return CRingFileManager::GetInstance()->GetDefaultRingFile(); }

void Sorvel_SetDefaultRingPath(int position) {
  // A negative position selects the first ring, while one past the end changes nothing.
  CRingFileManager::GetInstance()->SetDefaultRingFile(position < 0 ? 0 : position);
}

int Sorvel_AddRing(const std::string& path) {
  CRingFileManager* list = CRingFileManager::GetInstance();
  return GuardedAdd(list, path, &CRingFileManager::AddRingFile);
}

int Sorvel_RemoveRing(const std::string& path) {
  return CRingFileManager::GetInstance()->RemoveRingFile(Normalised(path));
}

bool Sorvel_IsRingCanRemove(const std::string& path) {
  return CRingFileManager::GetInstance()->IsCanRemove(path);
}

bool Sorvel_IsRingExist(const std::string& path) {
  return CRingFileManager::GetInstance()->IsRingExist(path);
}

std::string Sorvel_GetDefaultRingFolder() { return CRingFileManager::GetInstance()->GetDefaultRingFolder(); }

std::string Sorvel_GetUserUploadRingFolder() {
  return CRingFileManager::GetInstance()->GetUserUploadRingFolder();
}

bool Sorvel_GetPhotoList(PhotoListData* data) { return CPhotoFileManager::GetInstance()->GetPhotoList(data); }

std::string Sorvel_GetPhotoPathByIndex(int position) {
  return CPhotoFileManager::GetInstance()->GetPhotoByIndex(position);
}

int Sorvel_AddPhoto(const std::string& path) {
  CPhotoFileManager* list = CPhotoFileManager::GetInstance();
  return GuardedAdd(list, path, &CPhotoFileManager::AddPhoto);
}

int Sorvel_RemovePhoto(const std::string& path) {
  return CPhotoFileManager::GetInstance()->RemovePhoto(Normalised(path));
}

bool Sorvel_GetWallpaperList(WallPaperListData* data) {
  return CWallpaperManager::GetInstance()->GetWallpaperList(data);
}

std::string Sorvel_GetWallpaperByIndex(int position) {
  return CWallpaperManager::GetInstance()->GetWallpaperByIndex(position);
}

// Here -1 can mean either a refused path or a wallpaper that is already listed, as WallpaperKind
// uses -1 for duplicates.
int Sorvel_AddWallpaper(const std::string& path) {
  CWallpaperManager* list = CWallpaperManager::GetInstance();
  return GuardedAdd(list, path, &CWallpaperManager::AddWallpaper);
}

int Sorvel_RemoveWallpaper(const std::string& path) {
  return CWallpaperManager::GetInstance()->RemoveWallpaper(Normalised(path));
}

std::string Sorvel_GetDefaultWallpaper() { return CWallpaperManager::GetInstance()->GetDefaultWallpaper(); }

bool Sorvel_IsWallpaperCanRemove(const std::string& path) {
  return CWallpaperManager::GetInstance()->IsCanRemove(path);
}
