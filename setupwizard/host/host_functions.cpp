// The setup program's own definitions of the main-program and action-URL
// functions that the libraries it links call. The setup program shows no
// calls, no talk screen and no idle-screen popups, and sends no action URL:
// the talk queries answer false, the screen calls do nothing and the action
// URL calls answer true without sending anything.
//
// Never link this into a process together with the main program's
// definitions, their recording stand-ins or the action-URL library.
#include <string>

#include "ActionUR/actionurl_api.h"
#include "DssKey/dsskey_api.h"
#include "Setting/setting_api.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "shared/dsskey/dsskey_keys.h"
#include "velmora/velmora.h"

extern "C" {

bool IsDigitKey(int key) {
  return (key >= '0' && key <= '9') || key == '*' || key == '#' || (key >= 'A' && key <= 'D');
}

void talkLogic_GetTalkAndColorRingbackStatus(bool& inTalk, bool& colorRingback) {}

bool talkLogic_IsAllSessionRinging() { return false; }

bool talkLogic_IsInTalk() { return false; }

bool talkLogic_IsPlayKeyDTMF(int key) { return false; }

bool talkLogic_SessionExist(bool flag) { return false; }

bool talkLogic_OnKeyPress(int key) { return false; }

int dsskeyUI_OpenDsskeyDlg() { return 1; }

int dsskeyUI_DestroyDsskeyDlg() { return 1; }

int Setting_GetVoiceMailList(NS_SETTING::VoiceMailInfoListData* list) { return 0; }

void talkUI_UpdateChannelIcon() {}

void BelvorUI_PopupMissCall() {}

void BelvorUI_PopupNetWorkMessage() {}

void BelvorUI_PopupCallForward() {}

void BelvorUI_PopupVoiceMailMessageBox() {}

void BelvorUI_PopupNewMessage() {}

void BelvorUI_PopupRemoteFailedMissionMessage() {}

bool ActionUR_SendUrl(int event) { return true; }

bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data) { return true; }

bool xmlbrowser_LinekeyCallOut(int index, bool isLineKey) { return true; }

}  // extern "C"

// No programmable keys and no wallpaper in the setup program.
bool dsskey_OnLinekeyClick(int index) { return false; }

void dsskey_OnLinekeyLongClick(int index) {}

bool dsskey_BeLightDsskeyIcon() { return true; }

std::string Setting_GetCurrentWallpaper() { return std::string(); }
