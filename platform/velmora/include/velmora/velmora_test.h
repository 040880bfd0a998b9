#pragma once
// Test control of the main-program stand-in: set its answers, read its record.
// Tests only: the setup program defines these functions itself.
//
// Default answers (as with no call and every screen opening):
//   talkLogic_SessionExist, _IsInTalk, _IsAllSessionRinging, _IsPlayKeyDTMF,
//   _OnKeyPress: false; talkLogic_CallOut (both), _EnterDialUI (both),
//   _AttendedTransfer, _BlindTransfer, _CallReturn, the openers (CallLogUI_*,
//   DM_*, MessageUI_CreatePage, Calibration_CreateDlg, SettingUI_*): true (1);
//   dsskeyUI_OpenDsskeyDlg and dsskeyUI_DestroyDsskeyDlg: 1;
//   talkLogic_GetTalkAndColorRingbackStatus leaves both flags as given.
// IsDigitKey always answers by its rule (recorded like every call).
// XmlBrowserUI_UpdateWnd records the number of regions, the type (-1 without
// a region) and the record pointer of the first region and the full-screen
// flag.
#include <standin/recorder.h>
#include <velmora/velmora.h>

#include <cstddef>
#include <string>
#include <vector>

namespace velmora_test {

// Record, listener and answers back to the defaults above.
void Reset();

STANDIN_DECLARE_RECORD_API();

// Answer of a function by its name as recorded (non-zero = true). The two
// overloads of talkLogic_CallOut are "talkLogic_CallOut" (number) and
// "talkLogic_CallOut(key)"; of talkLogic_EnterDialUI "talkLogic_EnterDialUI"
// and "talkLogic_EnterDialUI(key)".
void SetResult(const std::string& function, int result);

// From now on every XmlBrowserUI_UpdateWnd writes this text as the window's
// image verdict into /tmp/imageScale.out (under the root), as the browser
// window does after drawing an image ("1" = shown). Until then (and after
// Reset or ClearImageVerdict) no verdict is written.
void SetImageVerdict(const std::string& verdict);
void ClearImageVerdict();

// From now on talkLogic_GetTalkAndColorRingbackStatus fills both flags.
void SetTalkAndColorRingback(bool inTalk, bool colorRingback);

}  // namespace velmora_test
