// Display and sound pages.
#include "Setting/display.h"

#include <algorithm>

#include "Mondrel/voice.h"
#include "Setting/setting_api.h"
#include "Setting/setting_frame.h"
#include "Sorvel/pathhider.h"
#include "kolbrin/kolbrin.h"
#include "ressic/ressic.h"

namespace NS_SETTING {

namespace {

// Brings a time into 0 to kDisplayTimeMax, both ends included: -5 becomes 0, and a value above the
// limit becomes the limit. Used for the backlight time and the screen saver interval.
int Clamp(int value) { return std::min(std::max(value, 0), kDisplayTimeMax); }

}  // namespace

// ---- Display model ----------------------------------------------------------

int CDisplayModel::GetActiveLevel() const { return kolbrin_GetConfigInt("ActiveLevel"); }
// Levels are stored as given, with no range check and no notification.
void CDisplayModel::SetActiveLevel(int level) { kolbrin_SetConfigInt("ActiveLevel", level); }
int CDisplayModel::GetInactiveLevel() const { return kolbrin_GetConfigInt("InactiveLevel"); }
void CDisplayModel::SetInactiveLevel(int level) { kolbrin_SetConfigInt("InactiveLevel", level); }
int CDisplayModel::GetBackLightTime() const { return kolbrin_GetConfigInt("BacklightTime"); }

// The clamped value is both stored and announced, so listeners see what the configuration holds
// and not what was asked for. The notification goes out on every call, even when the value is the
// same as before.
void CDisplayModel::SetBackLightTime(int seconds) {
  const int value = Clamp(seconds);
  kolbrin_SetConfigInt("BacklightTime", value);
  NotifyValue(kDisplayBacklightTime, value);
}

std::string CDisplayModel::GetCurrentWallpaper() const {
  std::string path = kolbrin_GetConfigString("CurrentWallpaper");
  // The configuration keeps the hidden form of the path. The conversion works in place on the
  // local copy, so the caller gets the real path while the stored entry stays as it was.
  Sorvel_Hide2Real(path, PH_FILE_WALLPAPER);
  return path;
}

// Stores the hidden form but announces the real path, which is the form GetCurrentWallpaper
// returns. Both conversions must use the same PH_FILE_WALLPAPER kind, or a path would not come
// back as it went in.
void CDisplayModel::SetCurrentWallpaper(const std::string& realPath) {
  std::string hidden = realPath;
  Sorvel_Real2Hide(hidden, PH_FILE_WALLPAPER);
  // Announced only when the store reports a change, so choosing the current wallpaper again does
  // not notify listeners.
  if (kolbrin_SetChanged(kolbrin_SetConfigString("CurrentWallpaper", hidden)))
    NotifyText(kDisplayWallpaper, realPath);
}

std::string CDisplayModel::GetCurrentTheme() const { return kolbrin_GetConfigString("CurrentTheme"); }

void CDisplayModel::SetCurrentTheme(const std::string& theme) {
  // Same rule as for the wallpaper, but the theme is stored and announced as passed, without a
  // path conversion.
  if (kolbrin_SetChanged(kolbrin_SetConfigString("CurrentTheme", theme))) NotifyText(kDisplayTheme, theme);
}

void CDisplayModel::GetScreenData(ScreenSaverData* data) const {
  if (data == nullptr) return;
  data->m_nType = kolbrin_GetConfigInt("ScreenSaverType");
  data->m_nInterval = kolbrin_GetConfigInt("ScreenSaverTime");
  data->m_nTimeout = kolbrin_GetConfigInt("ScreenSaverTimeout");
}

void CDisplayModel::SetScreenSaverType(int type) {
  // Only types 1 and 2 are accepted. Anything else returns before the store and the notification,
  // so the former type stays in force and the caller is not told.
  if (type != 1 && type != 2) return;
  kolbrin_SetConfigInt("ScreenSaverType", type);
  NotifyValue(kDisplayScreenSaverType, type);
}

void CDisplayModel::SetScreenSaverInterval(int seconds) {
  const int value = Clamp(seconds);
  kolbrin_SetConfigInt("ScreenSaverTime", value);
  NotifyValue(kDisplayScreenSaverTime, value);
}

int CDisplayModel::GetScreenTimeout() const { return kolbrin_GetConfigInt("ScreenSaverTimeout"); }
// The timeout is written as given; the clamp and the notification of the interval setter do not
// apply here.
void CDisplayModel::SetScreenTimeout(int seconds) { kolbrin_SetConfigInt("ScreenSaverTimeout", seconds); }
int CDisplayModel::GetIdleShortcutSwitchValue() const { return kolbrin_GetConfigInt("EnableIdleShortCuts"); }
void CDisplayModel::SetIdleShortcutSwitchValue(int value) {
  kolbrin_SetConfigInt("EnableIdleShortCuts", value);
}

// Drops the first entry that equals the path as text, so the caller must pass it in the form the
// directory search produced. Returns 0 when an entry was removed and 2 when none matched.
int CDisplayModel::RemoveVideo(const std::string& path) {
  auto it = std::find(m_listVideo.begin(), m_listVideo.end(), path);
  if (it == m_listVideo.end()) return 2;
  m_listVideo.erase(it);
  // Sent after the erase, so a listener that looks at the list in response finds the entry already
  // gone. The 0 is just a filler: the message says that the list changed, not which entry.
  NotifyValue(kDisplayVideoList, 0);
  return 0;
}

bool CDisplayModel::IsVideoExist(const std::string& path) const {
  return std::find(m_listVideo.begin(), m_listVideo.end(), path) != m_listVideo.end();
}

void CDisplayModel::MyInit() {
  std::list<std::string> found;
  // The search fills a local list that is swapped in only on success, so a failed search leaves
  // the held list untouched.
  if (Ressic_FindFilesInDirectory(&found, kVideoFolder, "", false, false)) m_listVideo.swap(found);
}

void CDisplayModel::MyFinal() { m_listVideo.clear(); }

// ---- Display controller -----------------------------------------------------

bool CDisplayController::MyInit() {
  // The video folder is searched only when the model is created. Calling this again does not
  // search anew; MyFinal followed by MyInit does.
  if (m_pModel == nullptr) {
    m_pModel = new CDisplayModel();
    m_pModel->MyInit();
  }
  return true;
}

void CDisplayController::MyFinal() {
  if (m_pModel) m_pModel->MyFinal();
  delete m_pModel;
  // The null pointer makes the getters fall back to false, 0 or an empty string after shutdown,
  // and lets MyInit build a fresh model.
  m_pModel = nullptr;
}

bool CDisplayController::GetGeneralData(DisplayGeneralData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_nActiveLevel = m_pModel->GetActiveLevel();
  data->m_nInactiveLevel = m_pModel->GetInactiveLevel();
  data->m_nBackLightTime = m_pModel->GetBackLightTime();
  return true;
}

// The two levels go through unchanged, while the backlight time is clamped by the model; reading
// the data back can therefore give another time than was set.
void CDisplayController::SetGeneralData(const DisplayGeneralData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetActiveLevel(data.m_nActiveLevel);
  m_pModel->SetInactiveLevel(data.m_nInactiveLevel);
  m_pModel->SetBackLightTime(data.m_nBackLightTime);
}

bool CDisplayController::GetWallpaperListData(WallPaperListData* data) const {
  // The checks stand first so that the library is not called with a null list. The model is not
  // used for the list itself; its presence only shows that the controller is initialised.
  return data != nullptr && m_pModel != nullptr && Sorvel_GetWallpaperList(data);
}

std::string CDisplayController::GetDefaultWallpaper() const { return Sorvel_GetDefaultWallpaper(); }

std::string CDisplayController::GetCurrentWallpaper() const {
  return m_pModel ? m_pModel->GetCurrentWallpaper() : std::string();
}

void CDisplayController::SetCurrentWallpaper(const std::string& realPath) {
  if (m_pModel) m_pModel->SetCurrentWallpaper(realPath);
}

int CDisplayController::RemoveWallpaper(const std::string& path) { return Sorvel_RemoveWallpaper(path); }

bool CDisplayController::GetThemeListData(ThemeListData* data) const {
  return data != nullptr && m_pModel != nullptr && Sorvel_GetThemeList(data);
}

std::string CDisplayController::GetDefaultTheme() const { return Sorvel_GetDefThemePath(); }

std::string CDisplayController::GetCurrentTheme() const {
  return m_pModel ? m_pModel->GetCurrentTheme() : std::string();
}

void CDisplayController::SetCurrentTheme(const std::string& theme) {
  if (m_pModel) m_pModel->SetCurrentTheme(theme);
}

bool CDisplayController::GetScreenSaverData(ScreenSaverData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  m_pModel->GetScreenData(data);
  return true;
}

// Each field is applied by itself, so one refused value does not stop the others: with type 3 and
// interval -5 the old type stays, the interval becomes 0 and the timeout is stored as given.
void CDisplayController::SetScreenSaverData(const ScreenSaverData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetScreenSaverType(data.m_nType);
  m_pModel->SetScreenSaverInterval(data.m_nInterval);
  m_pModel->SetScreenTimeout(data.m_nTimeout);
}

bool CDisplayController::GetPhotoListData(PhotoListData* data) const {
  return data != nullptr && m_pModel != nullptr && Sorvel_GetPhotoList(data);
}

int CDisplayController::RemovePhoto(const std::string& path) { return Sorvel_RemovePhoto(path); }

bool CDisplayController::GetVideoListData(VideoListData* /*data*/) const { return false; }

bool CDisplayController::PlayVideo(const std::string& path) {
  voice_PlayVideo(path);
  return true;
}

bool CDisplayController::PauseVideo() {
  voice_PauseVideo();
  return true;
}

bool CDisplayController::MuteVideo() {
  // Muting is just volume 0, and the former level is not kept here. To restore it, a caller must
  // read GetVideoVolume before muting and pass that to SetVideoVolume.
  voice_SetVolume(0, VT_AUTO, false);
  return true;
}

int CDisplayController::GetVideoVolume() const { return voice_GetVolume(VT_AUTO); }

bool CDisplayController::SetVideoVolume(int volume) {
  // Uses the same VT_AUTO selector as the volume calls of CSoundController, so the two pages do
  // not keep separate levels of their own.
  voice_SetVolume(volume, VT_AUTO, false);
  return true;
}

int CDisplayController::RemoveVideo(const std::string& path) {
  // Without a model the answer is 2, the same code the model gives for a path it does not hold.
  return m_pModel ? m_pModel->RemoveVideo(path) : 2;
}

int CDisplayController::GetIdleShortcutSwitchValue() {
  return m_pModel ? m_pModel->GetIdleShortcutSwitchValue() : 0;
}

void CDisplayController::SetIdleShortcutSwitchValue(int value) {
  if (m_pModel) m_pModel->SetIdleShortcutSwitchValue(value);
}

bool CDisplayController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                      const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // The namespace must be spelled out. Inside this method the plain name finds the member itself,
  // which would call itself without end.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CDisplayController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

// ---- Sound ------------------------------------------------------------------

std::string CSoundModel::GetCurrentRingPath() const {
  std::string path = kolbrin_GetConfigString("CurrentRing");
  // PH_FILE_RING has to match the kind used in SetCurrentRingPath; the real path exists only in
  // the local copy.
  Sorvel_Hide2Real(path, PH_FILE_RING);
  return path;
}

// Like the wallpaper, the ring is stored in hidden form, but no notification follows.
void CSoundModel::SetCurrentRingPath(const std::string& realPath) {
  std::string hidden = realPath;
  Sorvel_Real2Hide(hidden, PH_FILE_RING);
  kolbrin_SetConfigString("CurrentRing", hidden);
}

bool CSoundModel::IsKeypressOn() const {
  // Only a checked value of exactly 1 counts as on, which is the value SetKeypressSound writes for
  // true.
  return StrictCheck(kolbrin_GetConfigInt("VolumeButtonSoundOn")) == 1;
}
void CSoundModel::SetKeypressSound(bool on) { kolbrin_SetConfigInt("VolumeButtonSoundOn", on ? 1 : 0); }

bool CSoundController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CSoundModel();
  return true;
}

void CSoundController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CSoundController::GetGeneralData(SoundGeneralData* data) {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_bKeypressSound = m_pModel->IsKeypressOn();
  return true;
}

void CSoundController::SetGeneralData(const SoundGeneralData& data) {
  if (m_pModel) m_pModel->SetKeypressSound(data.m_bKeypressSound);
}

bool CSoundController::GetRingFileList(RingFileListData* data) const {
  if (data == nullptr) return false;
  // The default ring is added ahead of the library call, and the returned result is that of the
  // library call alone. The caller's list is not cleared here, so it should come in empty.
  data->m_listPath.push_back(Sorvel_GetDefaultRingPath());
  return Sorvel_GetRingFileList(data);
}

std::string CSoundController::GetCurrentRingPath() const {
  return m_pModel ? m_pModel->GetCurrentRingPath() : std::string();
}

void CSoundController::SetCurrentRingPath(const std::string& realPath) {
  if (m_pModel) m_pModel->SetCurrentRingPath(realPath);
}

std::string CSoundController::GetDefaultRingPath() const { return Sorvel_GetDefaultRingPath(); }
int CSoundController::RemoveStringByPath(const std::string& path) { return Sorvel_RemoveRing(path); }
void CSoundController::PlayRing(const std::string& path) { voice_PlayRing(path); }
void CSoundController::StopRing() { voice_StopRing(false, false); }

bool CSoundController::GetVolumeData(VolumeData* data) {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_nVolume = voice_GetVolume(VT_AUTO);
  return true;
}

void CSoundController::SetVolumeData(const VolumeData& data) {
  // Goes straight to the voice library, so unlike GetVolumeData it also takes effect when no model
  // exists.
  voice_SetVolume(data.m_nVolume, VT_AUTO, false);
}

bool CSoundController::GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CSoundController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  // Qualified for the same reason as the menu list call: the plain name would be this member.
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING

// The free functions let other code read a current setting without knowing the controllers. An
// empty string stands for no controller, no model or an empty stored value, and the caller cannot
// tell these apart.
std::string Setting_GetCurrentWallpaper() {
  NS_SETTING::CDisplayController* c = NS_SETTING::CDisplayController::GetInstance();
  return c ? c->GetCurrentWallpaper() : std::string();
}

std::string Setting_GetCurrentTheme() {
  NS_SETTING::CDisplayController* c = NS_SETTING::CDisplayController::GetInstance();
  return c ? c->GetCurrentTheme() : std::string();
}

std::string Setting_GetCurrentRing() {
  NS_SETTING::CSoundController* c = NS_SETTING::CSoundController::GetInstance();
  return c ? c->GetCurrentRingPath() : std::string();
}
