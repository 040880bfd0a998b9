#pragma once
// Display and sound pages: backlight, wallpaper, theme, screen saver, idle
// shortcuts, photos and the video list; ring tone, key sound, ring preview
// and volume. Media lists and deletions are the status library's; wallpaper
// and ring paths are stored in their hidden form and handed out as real
// paths. GUI thread only.
#include <list>
#include <string>

#include "Sorvel/mediafile.h"
#include "Sorvel/theme.h"
#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

struct DisplayGeneralData {
  int m_nActiveLevel = 0;
  int m_nInactiveLevel = 0;
  int m_nBackLightTime = 0;
};

struct ScreenSaverData {
  int m_nType = 0;
  int m_nInterval = 0;
  int m_nTimeout = 0;
};

struct SoundGeneralData {
  bool m_bKeypressSound = false;
};

struct VolumeData {
  int m_nVolume = 0;
};

// Never filled.
struct VideoListData {
  std::list<std::string> m_listPath;
};

// Notifications of the display page.
constexpr unsigned int kDisplayBacklightTime = 1315;
constexpr unsigned int kDisplayScreenSaverType = 1316;
constexpr unsigned int kDisplayScreenSaverTime = 1317;
constexpr unsigned int kDisplayWallpaper = 1319;
constexpr unsigned int kDisplayTheme = 1321;
constexpr unsigned int kDisplayVideoList = 1323;
// Largest backlight time and screen-saver interval.
constexpr int kDisplayTimeMax = 1800;
// The folder of the video list.
constexpr char kVideoFolder[] = "/phone/resource/sysdata/AD/";

class CDisplayModel {
 public:
  int GetActiveLevel() const;
  void SetActiveLevel(int level);
  int GetInactiveLevel() const;
  void SetInactiveLevel(int level);
  int GetBackLightTime() const;
  // Clamped to 0..1800, written and announced (1315) every time.
  void SetBackLightTime(int seconds);
  // The stored hidden path as a real path.
  std::string GetCurrentWallpaper() const;
  // Stored hidden; 1319 with the real path when the store reports a change.
  void SetCurrentWallpaper(const std::string& realPath);
  std::string GetCurrentTheme() const;
  void SetCurrentTheme(const std::string& theme);
  void GetScreenData(ScreenSaverData* data) const;
  // Only types 1 and 2 are written (1316).
  void SetScreenSaverType(int type);
  // Clamped to 0..1800, written and announced (1317).
  void SetScreenSaverInterval(int seconds);
  int GetScreenTimeout() const;
  void SetScreenTimeout(int seconds);
  int GetIdleShortcutSwitchValue() const;
  void SetIdleShortcutSwitchValue(int value);
  // 0 when listed (removed from the list, 1323 sent), 2 otherwise.
  int RemoveVideo(const std::string& path);
  bool IsVideoExist(const std::string& path) const;

  // Loads the video list.
  void MyInit();
  void MyFinal();

 private:
  std::list<std::string> m_listVideo;
};

class CDisplayController {
 public:
  static CDisplayController* GetInstance() { return qyx::Singleton<CDisplayController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CDisplayController>::Release(); }

  bool GetGeneralData(DisplayGeneralData* data) const;
  void SetGeneralData(const DisplayGeneralData& data);
  bool GetWallpaperListData(WallPaperListData* data) const;
  std::string GetDefaultWallpaper() const;
  std::string GetCurrentWallpaper() const;
  void SetCurrentWallpaper(const std::string& realPath);
  // The status library's code: 0 done, else its refusal.
  int RemoveWallpaper(const std::string& path);
  bool GetThemeListData(ThemeListData* data) const;
  std::string GetDefaultTheme() const;
  std::string GetCurrentTheme() const;
  void SetCurrentTheme(const std::string& theme);
  bool GetScreenSaverData(ScreenSaverData* data) const;
  void SetScreenSaverData(const ScreenSaverData& data);
  bool GetPhotoListData(PhotoListData* data) const;
  int RemovePhoto(const std::string& path);
  // Always false.
  bool GetVideoListData(VideoListData* data) const;
  bool PlayVideo(const std::string& path);
  bool PauseVideo();
  bool MuteVideo();
  int GetVideoVolume() const;
  bool SetVideoVolume(int volume);
  int RemoveVideo(const std::string& path);
  int GetIdleShortcutSwitchValue();
  void SetIdleShortcutSwitchValue(int value);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CDisplayController>;
  CDisplayController() = default;
  ~CDisplayController() = default;

  CDisplayModel* m_pModel = nullptr;
};

class CSoundModel {
 public:
  std::string GetCurrentRingPath() const;
  void SetCurrentRingPath(const std::string& realPath);
  bool IsKeypressOn() const;
  void SetKeypressSound(bool on);
};

class CSoundController {
 public:
  static CSoundController* GetInstance() { return qyx::Singleton<CSoundController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CSoundController>::Release(); }

  bool GetGeneralData(SoundGeneralData* data);
  void SetGeneralData(const SoundGeneralData& data);
  // The default ring first, then the ring files; the ring list's result.
  bool GetRingFileList(RingFileListData* data) const;
  std::string GetCurrentRingPath() const;
  void SetCurrentRingPath(const std::string& realPath);
  std::string GetDefaultRingPath() const;
  int RemoveStringByPath(const std::string& path);
  void PlayRing(const std::string& path);
  void StopRing();
  bool GetVolumeData(VolumeData* data);
  // The current channel's volume, not saved.
  void SetVolumeData(const VolumeData& data);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CSoundController>;
  CSoundController() = default;
  ~CSoundController() = default;

  CSoundModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
