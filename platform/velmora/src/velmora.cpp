// Recording stand-in of the main phone program's functions (tests only).
#include <velmora/velmora.h>
#include <velmora/velmora_test.h>

#include <mutex>
#include <string>

#include "qyx/file.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"
#include "velmora_internal.h"

namespace {

// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}

// Yes and No differ just in the answer given while no result is set. A set result replaces either
// default, and any nonzero value means true.
bool Yes(const char* function) { return Rec().Answer(function, 1) != 0; }
bool No(const char* function) { return Rec().Answer(function, 0) != 0; }

// While fill is false, the status call leaves its caller's variables alone; the other two fields
// count once it is true.
struct Flags {
  bool fill = false;
  bool inTalk = false;
  bool colorRingback = false;
};
// One mutex guards both the talk flags and the image verdict. The accessors below do not lock, so
// their callers must hold it.
std::mutex& FlagsMutex() {
  static auto* m = new std::mutex();
  return *m;
}
Flags& TalkFlags() {
  static auto* f = new Flags();
  return *f;
}
// The separate flag tells "no verdict" from an empty one: with set true and an empty text, the
// file is still written.
struct Verdict {
  bool set = false;
  std::string text;
};
Verdict& ImageVerdict() {
  static auto* v = new Verdict();
  return *v;
}

}  // namespace

namespace velmora_internal {
// Gives the talk logic's source access to the same recorder, which is otherwise local to this one.
standin::Recorder& Recorder() { return Rec(); }
}  // namespace velmora_internal

extern "C" {

// Worked out from the key code, so a set result has no effect. Letters count in upper case alone:
// 'D' is accepted, 'd' and 'E' are not. Codes outside the character range, such as -1, fall
// through to false.
bool IsDigitKey(int key) {
  Rec().Record("IsDigitKey", key);
  return (key >= '0' && key <= '9') || key == '*' || key == '#' || (key >= 'A' && key <= 'D');
}

void talkLogic_GetTalkAndColorRingbackStatus(bool& inTalk, bool& colorRingback) {
  // Runs before the flags are filled in, so the record shows the values the caller passed in.
  Rec().Record("talkLogic_GetTalkAndColorRingbackStatus", inTalk, colorRingback);
  std::lock_guard<std::mutex> lock(FlagsMutex());
  if (!TalkFlags().fill) return;
  inTalk = TalkFlags().inTalk;
  colorRingback = TalkFlags().colorRingback;
}

// This and the other queries down to talkLogic_OnKeyPress default to false, as on a phone without
// a call; the actions after them default to true, as if they succeeded.
bool talkLogic_IsAllSessionRinging() {
  Rec().Record("talkLogic_IsAllSessionRinging");
  return No("talkLogic_IsAllSessionRinging");
}
bool talkLogic_IsInTalk() {
  Rec().Record("talkLogic_IsInTalk");
  return No("talkLogic_IsInTalk");
}
bool talkLogic_IsPlayKeyDTMF(int key) {
  Rec().Record("talkLogic_IsPlayKeyDTMF", key);
  return No("talkLogic_IsPlayKeyDTMF");
}
bool talkLogic_SessionExist(bool flag) {
  Rec().Record("talkLogic_SessionExist", flag);
  return No("talkLogic_SessionExist");
}
bool talkLogic_OnKeyPress(int key) {
  Rec().Record("talkLogic_OnKeyPress", key);
  return No("talkLogic_OnKeyPress");
}

bool talkLogic_AttendedTransfer(const std::string& target) {
  Rec().Record("talkLogic_AttendedTransfer", target);
  return Yes("talkLogic_AttendedTransfer");
}
bool talkLogic_BlindTransfer(const std::string& target) {
  Rec().Record("talkLogic_BlindTransfer", target);
  return Yes("talkLogic_BlindTransfer");
}
bool talkLogic_CallReturn() {
  Rec().Record("talkLogic_CallReturn");
  return Yes("talkLogic_CallReturn");
}

void talkUI_UpdateChannelIcon() { Rec().Record("talkUI_UpdateChannelIcon"); }

void BelvorUI_PopupNetWorkMessage() { Rec().Record("BelvorUI_PopupNetWorkMessage"); }
void BelvorUI_PopupMissCall() { Rec().Record("BelvorUI_PopupMissCall"); }
void BelvorUI_PopupVoiceMailMessageBox() { Rec().Record("BelvorUI_PopupVoiceMailMessageBox"); }
void BelvorUI_PopupNewMessage() { Rec().Record("BelvorUI_PopupNewMessage"); }
void BelvorUI_PopupCallForward() { Rec().Record("BelvorUI_PopupCallForward"); }
void BelvorUI_PopupRemoteFailedMissionMessage() { Rec().Record("BelvorUI_PopupRemoteFailedMissionMessage"); }

void XmlBrowserUI_ShowMessage(int tip, unsigned int ms) { Rec().Record("XmlBrowserUI_ShowMessage", tip, ms); }
void XmlBrowserUI_DestroyMessage() { Rec().Record("XmlBrowserUI_DestroyMessage"); }
void XmlBrowserUI_UpdateWnd(const XMLLogicToUIData& data) {
  // Recorded as: number of regions, type and record of the first region (-1
  // and null without one), the full-screen flag.
  const XMLRegionData* first = data.listRegionData.empty() ? nullptr : &data.listRegionData.front();
  Rec().Record("XmlBrowserUI_UpdateWnd", static_cast<int>(data.listRegionData.size()),
               first ? static_cast<int>(first->eType) : -1, first ? first->pData : nullptr, data.bFullScreen);
  // The window's verdict on an image, as the test set it.
  std::string verdict;
  // The verdict is copied under the lock and written after it is released, so that slow file work
  // does not hold up other users of the flags.
  bool write = false;
  {
    std::lock_guard<std::mutex> lock(FlagsMutex());
    write = ImageVerdict().set;
    verdict = ImageVerdict().text;
  }
  // Without a verdict the file is left as it is, whether missing or from an earlier call. With
  // one, every update writes it, even when the data has no region.
  if (write)
    QYX_FileHelper::qyxWriteBinFile("/tmp/imageScale.out", verdict.data(), static_cast<int>(verdict.size()));
}
void XmlBrowserUI_UpdateSoftkey() { Rec().Record("XmlBrowserUI_UpdateSoftkey"); }
void XmlBrowserUI_ExitXBDlg() { Rec().Record("XmlBrowserUI_ExitXBDlg"); }

bool CallLogUI_CreatePage(const std::string& action, int param) {
  Rec().Record("CallLogUI_CreatePage", action, param);
  return Yes("CallLogUI_CreatePage");
}
bool CallLogUI_CreatePageBST(const std::string& action, int param) {
  Rec().Record("CallLogUI_CreatePageBST", action, param);
  return Yes("CallLogUI_CreatePageBST");
}

bool DM_EnterLocalDir(int groupIndex) {
  Rec().Record("DM_EnterLocalDir", groupIndex);
  return Yes("DM_EnterLocalDir");
}
bool DM_EnterRemoteDir(int index) {
  Rec().Record("DM_EnterRemoteDir", index);
  return Yes("DM_EnterRemoteDir");
}
bool DM_EnterBroadSoftUI(int index) {
  Rec().Record("DM_EnterBroadSoftUI", index);
  return Yes("DM_EnterBroadSoftUI");
}
bool DM_EnterLDAPDir(int index) {
  Rec().Record("DM_EnterLDAPDir", index);
  return Yes("DM_EnterLDAPDir");
}
bool DM_EnterFavorateUI() {
  Rec().Record("DM_EnterFavorateUI");
  return Yes("DM_EnterFavorateUI");
}
// The callback is recorded as a pointer and not called, so a test that needs a selection has to
// trigger it itself.
bool DM_SetSelectMode(bool on, void* callback) {
  Rec().Record("DM_SetSelectMode", on, callback);
  return Yes("DM_SetSelectMode");
}
bool DM_ExitDirectory() {
  Rec().Record("DM_ExitDirectory");
  return Yes("DM_ExitDirectory");
}

bool MessageUI_CreatePage(const std::string& action, int param) {
  Rec().Record("MessageUI_CreatePage", action, param);
  return Yes("MessageUI_CreatePage");
}
bool Calibration_CreateDlg(int param) {
  Rec().Record("Calibration_CreateDlg", param);
  return Yes("Calibration_CreateDlg");
}
bool SettingUI_OpenHelpPage() {
  Rec().Record("SettingUI_OpenHelpPage");
  return Yes("SettingUI_OpenHelpPage");
}
bool SettingUI_VoiceMailCallOut(int position) {
  Rec().Record("SettingUI_VoiceMailCallOut", position);
  return Yes("SettingUI_VoiceMailCallOut");
}

void dsskeyUI_RefreshDsskey(const DssKeyLogicData* record, int bank) {
  Rec().Record("dsskeyUI_RefreshDsskey", record, bank);
}
void dsskeyUI_OnDsskeyBtnStatusChange(bool on) { Rec().Record("dsskeyUI_OnDsskeyBtnStatusChange", on); }
// Returns the set number itself, where the bool functions reduce it to true or false: a result of
// 5 comes back as 5.
int dsskeyUI_OpenDsskeyDlg() {
  Rec().Record("dsskeyUI_OpenDsskeyDlg");
  return static_cast<int>(Rec().Answer("dsskeyUI_OpenDsskeyDlg", 1));
}
int dsskeyUI_DestroyDsskeyDlg() {
  Rec().Record("dsskeyUI_DestroyDsskeyDlg");
  return static_cast<int>(Rec().Answer("dsskeyUI_DestroyDsskeyDlg", 1));
}

}  // extern "C"

// The overloaded functions stand outside the extern "C" block because two functions of the same
// name cannot both have C linkage.
int talkLogic_CallOut(const std::string& number, const std::string& name, int accountId) {
  Rec().Record("talkLogic_CallOut", number, name, accountId);
  return static_cast<int>(Rec().Answer("talkLogic_CallOut", 1));
}
// The "(key)" suffix keeps the overloads apart in the record and in their answers: setting
// "talkLogic_CallOut" to 0 leaves this one at its default.
bool talkLogic_CallOut(void* key) {
  Rec().Record("talkLogic_CallOut(key)", key);
  return Yes("talkLogic_CallOut(key)");
}
bool talkLogic_EnterDialUI(const std::string& number, int accountId, bool flag) {
  Rec().Record("talkLogic_EnterDialUI", number, accountId, flag);
  return Yes("talkLogic_EnterDialUI");
}
bool talkLogic_EnterDialUI(void* lineKey) {
  Rec().Record("talkLogic_EnterDialUI(key)", lineKey);
  return Yes("talkLogic_EnterDialUI(key)");
}

namespace velmora_test {

// Restores the starting state of both sources. The talk logic takes and releases its own mutex
// before this one is locked, so the two are not held together here.
void Reset() {
  Rec().Reset();
  velmora_internal::ResetTalkLogic();
  std::lock_guard<std::mutex> lock(FlagsMutex());
  TalkFlags() = Flags();
  ImageVerdict() = Verdict();
}

// The macro is handed the shared recorder, so what it defines works on the same record that both
// sources write.
STANDIN_DEFINE_RECORD_API(Rec())
void SetResult(const std::string& function, int result) { Rec().SetAnswer(function, result); }

// Stays in force for each later XmlBrowserUI_UpdateWnd until it is replaced, cleared or reset.
// Nothing is written at this point.
void SetImageVerdict(const std::string& verdict) {
  std::lock_guard<std::mutex> lock(FlagsMutex());
  ImageVerdict() = Verdict{true, verdict};
}
// Stops further writes but does not remove a file written earlier.
void ClearImageVerdict() {
  std::lock_guard<std::mutex> lock(FlagsMutex());
  ImageVerdict() = Verdict();
}

// Turns filling on as well, so even two false values are written over the caller's variables. Only
// a reset turns it off again.
void SetTalkAndColorRingback(bool inTalk, bool colorRingback) {
  std::lock_guard<std::mutex> lock(FlagsMutex());
  TalkFlags() = Flags{true, inTalk, colorRingback};
}

}  // namespace velmora_test
