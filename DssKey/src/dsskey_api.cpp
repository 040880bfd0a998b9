/*
 * Connects the message loop and the GUI to the one key manager through free functions that hold no
 * state of their own. dsskey_Init sets the manager up and then registers handlers by message
 * number, so that SIP messages, thread timers and configuration, account or network events end in
 * different manager methods. Clicks go in as a key index plus a bank, and display records come
 * back by value.
 */
#include "DssKey/dsskey_api.h"

#include "Account/accountmanager.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "prelvin/prelvin.h"
#include "qyx/timer.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"
#include "velmora/velmora.h"

namespace {

// Does nothing while a call session exists. Otherwise the key dialog is closed before the list
// page is created, and index goes along with the page's open command.
void OpenKeyList(int index, bool line) {
  if (talkLogic_SessionExist(false)) return;
  dsskeyUI_DestroyDsskeyDlg();
  Prelvin_CreatePage(
      SubMenuData(line ? "OpenPage(line_key_list.xml)" : "OpenPage(memory_key_list.xml)", index));
}

}  // namespace

void dsskey_Init() {
  // Comes before the registrations, so that they cannot deliver a message to a manager that is not
  // set up yet.
  GetDsskeyManagerInstance()->Init();
  QyxMsgHandler_RegisterMsgHandle(dsskeymsg::kSipFirst, dsskeymsg::kSipLast, &dsskey_ProcessSIPMSG);
  QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &dsskey_ProcessTimer);
  QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, &dsskey_ManagerMSG);
  QyxMsgHandler_RegisterMsgHandle(dsskeymsg::kAccountState, dsskeymsg::kAccountState, &dsskey_ManagerMSG);
  // Also inside the SIP range: both handlers see it, this one answers false.
  QyxMsgHandler_RegisterMsgHandle(dsskeymsg::kBlfListBody, dsskeymsg::kBlfListBody, &dsskey_ManagerMSG);
  QyxMsgHandler_RegisterMsgHandle(msgids::kNetworkLinkDown, msgids::kNetworkLinkDown, &dsskey_ManagerMSG);
  QyxMsgHandler_RegisterMsgHandle(msgids::kNetworkLinkUp, msgids::kNetworkLinkUp, &dsskey_ManagerMSG);
  QyxMsgHandler_RegisterMsgHandle(dsskeymsg::kBrowserObject, dsskeymsg::kBrowserObject, &dsskey_ManagerMSG);
}

bool dsskey_ProcessSIPMSG(QYX_MsgQueueHelper::msgObject& msg) {
  return GetDsskeyManagerInstance()->OnSIPMSG(msg);
}

bool dsskey_ManagerMSG(QYX_MsgQueueHelper::msgObject& msg) {
  return GetDsskeyManagerInstance()->ProcessMessage(msg);
}

bool dsskey_ProcessTimer(QYX_MsgQueueHelper::msgObject& msg) {
  // The keys use the address of a member as timer id, so wParam is taken at pointer width here.
  return GetDsskeyManagerInstance()->OnTimer(static_cast<std::intptr_t>(msg.wParam));
}

void dsskey_OnDsskeyBarClick() {}

bool dsskey_OnLinekeyClick(int index) {
  return GetDsskeyManagerInstance()->OnDsskeyClick(index, DMT_LINEKEY_MODULE);
}

bool dsskey_OnMemkeyClick(int index) {
  return GetDsskeyManagerInstance()->OnDsskeyClick(index, DMT_MEMKEY_MODULE);
}

void dsskey_OnLinekeyLongClick(int index) { OpenKeyList(index, true); }

void dsskey_OnMemkeyLongClick(int index) { OpenKeyList(index, false); }

int dsskey_GetLinekeyAttr(int) { return 0; }

int dsskey_GetMemkeyAttr(int) { return 0; }

std::list<DssKeyLogicData> dsskey_GetLinekeyDataList() {
  return GetDsskeyManagerInstance()->GetDsskeyDataList(DMT_LINEKEY_MODULE);
}

std::list<DssKeyLogicData> dsskey_GetMemkeyDataList() {
  return GetDsskeyManagerInstance()->GetDsskeyDataList(DMT_MEMKEY_MODULE);
}

DssKeyLogicData dsskey_GetDsskeyDataByIndex(int index, bool isLineKey) {
  DssKeyLogicData record;
  CDssKey* key =
      GetDsskeyManagerInstance()->GetDsskeyInfo(isLineKey ? DMT_LINEKEY_MODULE : DMT_MEMKEY_MODULE, index);
  // An index without a key leaves the fresh record, with type -1 and empty strings. Passing false
  // asks for no default label, so an unlabelled key can be told from a labelled one.
  if (key != nullptr) key->SetDataForUI(&record, false);
  return record;
}

int dsskey_GetAccountNum() { return CAccountManager::GetInstance().GetAccountNum(true); }

bool dsskey_BeLightDsskeyIcon() { return GetDsskeyManagerInstance()->BeLightDsskeyIcon(); }

void dsskey_CopyXMLConfigToINI() {
  CDssKeyManager* manager = GetDsskeyManagerInstance();
  manager->CopyXMLConfigToINI(kDssKeyLineKeyFile, true);
  manager->CopyXMLConfigToINI(kDssKeyMemKeyFile, false);
}

CDssKey* dsskey_GetDsskeyByArrayIndex(int i) { return GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(i); }
