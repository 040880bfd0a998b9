#pragma once
// The settings library's exported plain functions.
//
// Each function reaches its controller through GetInstance and so works
// before the library is initialised and after it is finalised (a released
// controller is made again on the next call).
#include <string>

#include "Setting/datetime.h"
#include "Setting/textmessage.h"
#include "Setting/voicemail.h"
#include "shared/setting/setting_msgkey.h"

// The format getters are exported under their bare names; the other
// functions with C++ linkage.
extern "C" {
// The date format type ("LocalTimeDateFormatType"); -1 when there is none.
int Setting_GetCurDateFormatType();
// The time format type ("LocalTimeTimeFormatType"): 0 12-hour, 1 24-hour;
// -1 when there is none.
int Setting_GetCurTimeFormatType();
// Registers / removes the library's own handler of 0x10007 (the network
// controller: class 9 reboots) and 0x2011 (the time-zone reload).
void Setting_RegisterMessage();
void Setting_UnRegisterMessage();
// The voice-mail list of accounts 0 to 3 (four entries); 0 for a null record.
int Setting_GetVoiceMailList(NS_SETTING::VoiceMailInfoListData* list);
}  // extern "C"

// ---- Text messages and voice mail ------------------------------------------
// Unread received text messages of all accounts; of one account (0 when
// there is no such account).
int Setting_GetTotalUnReadMessage();
int Setting_GetAccountUnRead(int accountId);
// ---- Start and stop ------------------------------------------------------------
// Creates the voice-mail, text-message, auto-answer, anonymous-call and
// network controllers, in this order; releases the text-message, voice-mail,
// auto-answer, anonymous-call and network controllers, in this order.
void Setting_Init();
void Setting_Final();

// ---- Display and sound -------------------------------------------------------
// The current wallpaper (real path), theme and ring (real path); "" when the
// controller cannot be had.
std::string Setting_GetCurrentWallpaper();
std::string Setting_GetCurrentTheme();
std::string Setting_GetCurrentRing();

// Setting_OnMsgKeyPress (shared/setting/setting_msgkey.h): the message key,
// the voice mail of the registered default account.

// ---- Date and time texts -------------------------------------------------
// Both text functions read the date and time format types from the
// configuration at every call. They may be called from any thread.

// Date text + separator + time text of a time value (seconds since 1970),
// in local time. Date types:
//   0 "Tue Mar 05"   1 "05-Mar-2013"   2 "2013-03-05"   3 "05/03/2013"
//   4 "03/05/13" (two-digit year without a leading zero: 2009 gives "9")
//   5 "05 Mar 2013"  6 "Tue 05 Mar"   other: no date text
// Time types: 0 "03:07:09 PM" (hour 0 is 12 AM, hour 12 is 12 PM),
// 1 "15:07:09", other: no time text. The separator is always put between.
// "" when the time value cannot be broken down.
std::string Setting_Time2String(long time, const std::string& separator);

// The short text of a list row, by local calendar day of the device clock:
//   today       "Today 15:07" (time type 0: "Today 03:07 PM")
//   yesterday   "Yesterday 15:07"
//   the six days before yesterday   "Monday 15:07" (the full weekday name)
//   anything older, or from a later day: the date text alone
// Time types other than 0 and 1 give the 24-hour time (with a trace). The
// separator is accepted and not used. "XXXX-XX-XX XX:XX:XX" when the time
// value cannot be broken down.
std::string Setting_CallLogTime2String(long time, const std::string& separator);
