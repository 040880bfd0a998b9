#pragma once
// Media file lists: contact pictures, photos, rings and wallpapers. Each list
// is built from the folders named in its file under /phone/resource/mediafile/
// and keeps its entries sorted as mask + path: the built-in default first
// ("@_"), then the files of each folder in folder order ("A_", "B_" ...), then
// files outside every folder ("Z_"). Paths are logical device paths.
#include <list>
#include <mutex>
#include <string>

#include "Sorvel/sorvel_msg.h"
#include "qyx/singleton.h"

// Caller-owned result records; the lists append without clearing first.
struct ContactImageListData {
  std::list<std::string> m_listPath;
  int m_nIndexFrom = 0;   // position of the first wanted entry
  int m_nCountToGet = 0;  // number of entries wanted, 0 for all
};
struct RingFileListData {
  std::list<std::string> m_listPath;
};
struct PhotoListData {
  std::list<std::string> m_listPath;
};
struct WallPaperListData {
  std::list<std::string> m_listPath;
};

namespace NS_CU {

// What the four lists share: the folder records, the entry list and the
// operations on it. Every member locks the list, so readers on worker
// threads see a consistent list while the GUI thread changes it.
class CMediaFileList {
 public:
  struct ConfigureItem {
    std::string m_strPath;  // relative to the root, trailing slash
    std::string m_strMask;  // "A_", "B_" ...
    std::string m_strShortName;
    bool m_bCanRead = false;
    bool m_bCanWrite = false;
  };
  struct ConfigureListData {
    std::string m_strFilter;
    std::list<ConfigureItem*> m_listItem;
  };
  struct ImportConfigureItem {
    std::string m_strPath;
    std::string m_strFilter;
  };
  struct EntryData {
    std::string m_strText;  // mask + path
    std::string Path() const { return m_strText.size() > 2 ? m_strText.substr(2) : std::string(); }
  };

  // What tells the four lists apart.
  struct Kind {
    const char* className;  // for traces
    const char* fileName;   // in /phone/resource/mediafile/
    const char* topElement;
    const char* builtinFolder[3];  // for "Resource:", "Booked:", "Config:"
    bool readImport;
    int duplicateResult;
  };

  // Rebuild the entry list from the folders read at creation; true when
  // every listed folder could be read and every file added.
  bool Rebuild();
  // Number of entries.
  int Count() const;

  // Exported add and remove act only on a file inside a listed folder whose
  // can_write is set, after resolving "..", "." and symbolic links. Returns
  // 0 and the normalised logical path when allowed, 3 for a file outside
  // every such folder and 1 for a folder that is not writable.
  int CheckWritable(const std::string& path, std::string* normalised) const;

 protected:
  explicit CMediaFileList(const Kind& kind, const std::string& defaultEntry);
  virtual ~CMediaFileList();
  CMediaFileList(const CMediaFileList&) = delete;
  CMediaFileList& operator=(const CMediaFileList&) = delete;

  // Read the configuration file and build the entries when it was readable.
  void MyCreate();
  bool MyReadConfigure();
  bool MyBuild();
  virtual void MyAfterBuild() {}

  const ConfigureItem* MyFindFolder(const std::string& path) const;
  bool MyIsInsideFolder(const std::string& path, const ConfigureItem& folder) const;
  int MyAdd(const std::string& path);
  bool MyHasEntry(const std::string& path) const;
  std::string MyPathAt(int position) const;
  void MyAppendAll(std::list<std::string>* out) const;
  // The checks of a removal from "no entry" on; see the result tables.
  int MyRemoveListed(const std::string& path, bool checkFolder);
  bool MyCanRemove(const std::string& path, const std::string& defaultPath) const;
  bool MyExists(const std::string& path) const;
  void MyClearEntries();

  const Kind& m_kind;
  std::string m_strDefaultEntry;  // empty when the list has none
  ConfigureListData m_configure;
  ImportConfigureItem m_import;
  std::list<EntryData*> m_listEntry;
  mutable std::recursive_mutex m_lock;
};

class CContactImageManager : public CMediaFileList {
 public:
  typedef EntryData ContactImageData;

  static CContactImageManager* GetInstance();
  static void ReleaseInstance();

  bool GetImageList(ContactImageListData* data) const;
  std::string GetImagePathByIndex(int position) const;
  int AddImage(const std::string& path);
  int RemoveImage(const std::string& path);
  bool IsCanRemove(const std::string& path) const;
  bool IsImageExist(const std::string& path) const;
  std::string GetDefaultImage() const;
  // Handler of 0x10007, registered while the list exists.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CContactImageManager();
  ~CContactImageManager() override;
  friend class qyx::Singleton<CContactImageManager>;
  void MyInit() { MyCreate(); }
  std::string m_strDefaultImage;
};

class CPhotoFileManager : public CMediaFileList {
 public:
  typedef EntryData PhotoData;

  static CPhotoFileManager* GetInstance();
  static void ReleaseInstance();

  bool GetPhotoList(PhotoListData* data) const;
  std::string GetPhotoByIndex(int position) const;
  int AddPhoto(const std::string& path);
  int RemovePhoto(const std::string& path);

 private:
  CPhotoFileManager();
  ~CPhotoFileManager() override = default;
  friend class qyx::Singleton<CPhotoFileManager>;
  void MyInit() { MyCreate(); }
};

class CRingFileManager : public CMediaFileList {
 public:
  typedef EntryData RingFileData;

  static CRingFileManager* GetInstance();
  static void ReleaseInstance();

  bool GetRingList(RingFileListData* data) const;
  std::string GetRingByIndex(int position) const;
  int AddRingFile(const std::string& path);
  int RemoveRingFile(const std::string& path);
  bool IsCanRemove(const std::string& path) const;
  bool IsRingExist(const std::string& path) const;
  std::string GetDefaultRingFile() const;
  void SetDefaultRingFile(int position);
  std::string GetDefaultRingFolder() const;
  std::string GetUserUploadRingFolder() const;
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CRingFileManager();
  ~CRingFileManager() override = default;
  friend class qyx::Singleton<CRingFileManager>;
  void MyInit() { MyCreate(); }
  std::string m_strDefaultRing;
};

class CWallpaperManager : public CMediaFileList {
 public:
  typedef EntryData WallpaperData;

  static CWallpaperManager* GetInstance();
  static void ReleaseInstance();

  bool GetWallpaperList(WallPaperListData* data) const;
  std::string GetWallpaperByIndex(int position) const;
  int AddWallpaper(const std::string& path);
  int RemoveWallpaper(const std::string& path);
  bool IsCanRemove(const std::string& path) const;
  std::string GetDefaultWallpaper() const;
  // Current-wallpaper check: when "CurrentWallpaper" is not listed, write it
  // back and tell the GUI (1319).
  void SynDefaultWallpaper();
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CWallpaperManager();
  ~CWallpaperManager() override = default;
  friend class qyx::Singleton<CWallpaperManager>;
  void MyInit() { MyCreate(); }
  void MyAfterBuild() override;
  std::string m_strDefaultWallpaper;
};

}  // namespace NS_CU

// Contact images.
bool Sorvel_GetContactImageList(ContactImageListData* data);
std::string Sorvel_GetImagePathByIndex(int position);
int Sorvel_GetImageType(const std::string& path);
int Sorvel_AddContactImage(const std::string& path);
int Sorvel_RemoveContactImage(const std::string& path);
std::string Sorvel_GetDefaultContactImage();
bool Sorvel_IsContactImageCanRemove(const std::string& path);
bool Sorvel_IsContactImageExist(const std::string& path);

// Rings. Three of them keep plain (unmangled) exported names.
extern "C" {
bool Sorvel_GetRingFileList(RingFileListData* data);
void Sorvel_SetDefaultRingPath(int position);
int Sorvel_RemoveRing(const std::string& path);
}
std::string Sorvel_GetRingFileByIndex(int position);
std::string Sorvel_GetDefaultRingPath();
int Sorvel_AddRing(const std::string& path);
bool Sorvel_IsRingCanRemove(const std::string& path);
bool Sorvel_IsRingExist(const std::string& path);
std::string Sorvel_GetDefaultRingFolder();
std::string Sorvel_GetUserUploadRingFolder();

// Photos.
bool Sorvel_GetPhotoList(PhotoListData* data);
std::string Sorvel_GetPhotoPathByIndex(int position);
int Sorvel_AddPhoto(const std::string& path);
int Sorvel_RemovePhoto(const std::string& path);

// Wallpapers.
bool Sorvel_GetWallpaperList(WallPaperListData* data);
std::string Sorvel_GetWallpaperByIndex(int position);
int Sorvel_AddWallpaper(const std::string& path);
int Sorvel_RemoveWallpaper(const std::string& path);
std::string Sorvel_GetDefaultWallpaper();
bool Sorvel_IsWallpaperCanRemove(const std::string& path);
