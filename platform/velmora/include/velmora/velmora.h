#pragma once
// Functions of the main phone program (Velmora) that the libraries call:
// talk logic, the channel icon, the digit-key test, the idle-screen popups,
// the XML browser window, the call-log, directory, message, calibration and
// settings openers and the programmable-key UI.
//
// The libraries use only these declarations (CMake target velmora_api); the
// host process supplies the definitions. In tests that is the recording
// stand-in library `velmora` (velmora/velmora_test.h); the setup program
// defines its own and never links the stand-in.
#include <string>

struct XMLLogicToUIData;  // XML browser window data (xmlbrowser library)
struct DssKeyLogicData;   // programmable-key record (dsskey library)

extern "C" {

// True for the character codes of '0' to '9', '*', '#' and 'A' to 'D'.
bool IsDigitKey(int key);

// Talk state.
// Fills both flags (talk, colour ringback).
void talkLogic_GetTalkAndColorRingbackStatus(bool& inTalk, bool& colorRingback);
bool talkLogic_IsAllSessionRinging();
bool talkLogic_IsInTalk();
bool talkLogic_IsPlayKeyDTMF(int key);
// True while a call session exists (the flag narrows what counts as one).
bool talkLogic_SessionExist(bool flag);
bool talkLogic_OnKeyPress(int key);

// Transfers of the current call to a target.
bool talkLogic_AttendedTransfer(const std::string& target);
bool talkLogic_BlindTransfer(const std::string& target);
// Calls the last caller back.
bool talkLogic_CallReturn();

// Redraws the channel icon.
void talkUI_UpdateChannelIcon();

// Idle-screen popups.
void BelvorUI_PopupNetWorkMessage();
void BelvorUI_PopupMissCall();
void BelvorUI_PopupVoiceMailMessageBox();
void BelvorUI_PopupNewMessage();
void BelvorUI_PopupCallForward();
void BelvorUI_PopupRemoteFailedMissionMessage();

// XML browser window. tip is an XB_TIP_TYPE number.
void XmlBrowserUI_ShowMessage(int tip, unsigned int ms);
void XmlBrowserUI_DestroyMessage();
void XmlBrowserUI_UpdateWnd(const XMLLogicToUIData& data);
void XmlBrowserUI_UpdateSoftkey();
void XmlBrowserUI_ExitXBDlg();

// Call-log pages: the click action and its parameter; true when opened.
bool CallLogUI_CreatePage(const std::string& action, int param);
bool CallLogUI_CreatePageBST(const std::string& action, int param);

// Directory screens; true when opened.
bool DM_EnterLocalDir(int groupIndex);
bool DM_EnterRemoteDir(int index);
bool DM_EnterBroadSoftUI(int index);
bool DM_EnterLDAPDir(int index);
bool DM_EnterFavorateUI();
// Select mode of the directory screens for a receiver (null with false).
bool DM_SetSelectMode(bool on, void* callback);
bool DM_ExitDirectory();

// Other openers; true when opened.
bool MessageUI_CreatePage(const std::string& action, int param);
bool Calibration_CreateDlg(int param);
bool SettingUI_OpenHelpPage();
// Calls the voice mail of the account at that list position.
bool SettingUI_VoiceMailCallOut(int position);

// Programmable-key UI. bank 0 line keys, 1 memory keys.
void dsskeyUI_RefreshDsskey(const DssKeyLogicData* record, int bank);
void dsskeyUI_OnDsskeyBtnStatusChange(bool on);
int dsskeyUI_OpenDsskeyDlg();
int dsskeyUI_DestroyDsskeyDlg();

}  // extern "C"

// Overloaded (C++ linkage).
// Dials a number with a display name; accountId -1 lets the talk logic
// choose the account. Non-zero when a call was started.
int talkLogic_CallOut(const std::string& number, const std::string& name, int accountId);
// Calls out for a programmable key (the talk logic reads the number and the
// account from the key). True when a call was started.
bool talkLogic_CallOut(void* key);
// Opens the dial screen filled with a number, or for a line key.
bool talkLogic_EnterDialUI(const std::string& number, int accountId, bool flag);
bool talkLogic_EnterDialUI(void* lineKey);
