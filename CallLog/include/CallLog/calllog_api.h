#pragma once
// The call history's exported plain functions, used by the main phone
// program, the unified search, the contacts directory, the menus and the XML
// browser. Each reaches the controller through GetInstance (and so creates
// the call history on first use), except the two searches the unified
// search calls from its worker, CallLog_Search and
// CallLog_SuperSearchRecentOutCall: they answer 0 while the controller does
// not exist (CallLog_RegisterMessage creates it at start).
#include <string>

#include "Directory/contact_records.h"
#include "shared/calllog_records.h"

extern "C" {

// Registers the configuration-change handler (message 0x10007) and creates
// the controller; 1.
int CallLog_RegisterMessage();

int CallLog_Search(CallLogSearchListData* list, const std::string& key);
int CallLog_SearchRecentOutCall(CallLogSearchListData* list);
int CallLog_SuperSearchRecentOutCall(SuperSearchListData* list);
// 0 recorded, -1 refused (also for a null record).
int CallLog_AddLog(const CallLogAddItemData* data);
int CallLog_UpdateLog(const CallLogUpdateData* data);
int CallLog_ResetLogContactName();
// The host resolves these by their C names, std::string result and all.
std::string CallLog_GetLastNewInCall();
std::string CallLog_GetLastOutCall();
// Whether the hosted call log has a configured source (and is switched on);
// the hosted call log is the only other call log, so both answer alike.
bool CallLog_IsBroadSoftCallLogConfigured();
bool CallLog_IsOtherLocalCallLogConfigured();
std::string CallLog_GetBSCallLogDisplayName();

// The new missed / forwarded calls of the number are seen; null: nothing.
void RemoveMissedDirtyByNumber(const char* number);
void RemoveForwardDirtyByNumber(const char* number);

}  // extern "C"
