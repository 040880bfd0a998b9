#pragma once
// Message ids of the settings library: the notifications of the settings
// pages to the GUI (grouped by page) and the messages the library handles.
//
// A setter that announces a change sends QyxMsgHandler_NotifyApp(false, id,
// 0, value) for numbers and switches, or QyxMsgHandler_NotifyAppEx(false,
// id, 0, lParam, length + 1, text) for texts (NS_SETTING::NotifyValue,
// NS_SETTING::NotifyText).
//
// Handlers the library registers (plain functions reaching their controller
// through its instance, GUI thread, 1 when they acted):
//   the host, through the library's message registration   0x10007, 0x2011
//   the auto-answer controller (constructor/destructor)    0x10007, 0x848
//   the anonymous-call controller (MyInit/MyFinal)          0x849
//   the text-message controller (MyInit/MyFinal)            0xA0010, 0xA0013, 0x8113
//   the voice-mail controller (MyInit/MyFinal)              0x84A
#include "Account/account.h"
#include "Account/accountmanager.h"
#include "qyx/timer.h"
#include "shared/msgids.h"

namespace settingmsg {

// Notifications to the GUI.
constexpr unsigned int kStatusFirst = 810;  // phone status, 810-814
constexpr unsigned int kStatusModel = 810;
constexpr unsigned int kStatusHardware = 811;
constexpr unsigned int kStatusFirmware = 812;
constexpr unsigned int kStatusProductId = 813;
constexpr unsigned int kStatusMac = 814;
constexpr unsigned int kStatusLast = 814;
constexpr unsigned int kCallWaitingFirst = 911;  // 911-912
constexpr unsigned int kCallWaitingLast = 912;
constexpr unsigned int kIntercomFirst = 1012;  // 1012-1015
constexpr unsigned int kIntercomLast = 1015;
constexpr unsigned int kAdvancedCallFeatureFirst = 1114;  // 1114-1121
constexpr unsigned int kAdvancedCallFeatureLast = 1121;
constexpr unsigned int kBroadSoftDirectoryFirst = 1214;  // 1214-1218
constexpr unsigned int kBroadSoftDirectoryLast = 1218;
constexpr unsigned int kBroadSoftCallLogFirst = 1233;  // 1233-1237
constexpr unsigned int kBroadSoftCallLogLast = 1237;
// Display: 1315-1317, 1319, 1321, 1323.
constexpr unsigned int kDisplayIds[] = {1315, 1316, 1317, 1319, 1321, 1323};
constexpr unsigned int kVideoFirst = 1416;  // 1416-1417
constexpr unsigned int kVideoLast = 1417;
constexpr unsigned int kPhoneLock = 1517;
constexpr unsigned int kLanguage = 1618;

// Messages the library handles.
constexpr unsigned int kConfigChanged = msgids::kConfigChanged;
constexpr unsigned int kUpdateTimeZone = msgids::kTimeZoneChanged;  // MSG_UPDATE_TIMEZONE
constexpr unsigned int kDefaultAccountChanged = ACCOUNT_DEFAULT_CHANGED;
constexpr unsigned int kAccountStateChanged = ACCOUNT_STATUS_CHANGED;
constexpr unsigned int kVoiceMail = ACCOUNT_VOICE_MAIL;
constexpr unsigned int kTextMessageReceived = 0xA0010;
constexpr unsigned int kTextMessageSendResult = 0xA0013;
constexpr unsigned int kThreadTimer = TM_THREAD_TIMER;

// Messages the library sends to other threads.
constexpr unsigned int kBeforeReboot = 0x1000A;                    // broadcast
constexpr unsigned int kProvisionStart = msgids::kProvisionStart;  // to "Pentrow"

}  // namespace settingmsg
