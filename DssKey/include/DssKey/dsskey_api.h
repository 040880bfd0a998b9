#pragma once
// The flat interface of the programmable keys in front of the key manager.
// GUI thread only. dsskey_Init starts the manager and registers the message
// handlers; the presses forwarded by other libraries are declared in
// shared/dsskey/dsskey_keys.h.
#include <list>

#include "DssKey/dsskey_types.h"
#include "qyx/msgqueue.h"
#include "shared/dsskey/dsskey_keys.h"

class CDssKey;

void dsskey_Init();
bool dsskey_ProcessSIPMSG(QYX_MsgQueueHelper::msgObject& msg);
bool dsskey_ManagerMSG(QYX_MsgQueueHelper::msgObject& msg);
bool dsskey_ProcessTimer(QYX_MsgQueueHelper::msgObject& msg);
void dsskey_OnDsskeyBarClick();
// (dsskey_OnLinekeyClick, dsskey_OnMemkeyClick: shared/dsskey/dsskey_keys.h)
// Long press: nothing during a call; else closes the key dialog and opens
// the bank's key list page at that key.
void dsskey_OnLinekeyLongClick(int index);
void dsskey_OnMemkeyLongClick(int index);
int dsskey_GetLinekeyAttr(int index);
int dsskey_GetMemkeyAttr(int index);
std::list<DssKeyLogicData> dsskey_GetLinekeyDataList();
std::list<DssKeyLogicData> dsskey_GetMemkeyDataList();
// A fresh record filled by the key (stored label, no default label); left
// fresh when there is no such key.
DssKeyLogicData dsskey_GetDsskeyDataByIndex(int index, bool isLineKey);
int dsskey_GetAccountNum();
bool dsskey_BeLightDsskeyIcon();
void dsskey_CopyXMLConfigToINI();
CDssKey* dsskey_GetDsskeyByArrayIndex(int i);
