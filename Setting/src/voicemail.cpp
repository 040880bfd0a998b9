// Voice mail: numbers, the account list, calls and the waiting indication.
#include "Setting/voicemail.h"

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Mondrel/voice.h"
#include "Setting/setting_api.h"
#include "Setting/setting_msg.h"
#include "Sorvel/statusmanager.h"
#include "kolbrin/kolbrin.h"
#include "message_lamp.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/setting/setting_msgkey.h"
#include "velmora/velmora.h"

namespace NS_SETTING {

namespace {

// Keeps a voice mail number per account, reports it with the account's live state and message
// counts, places calls to it and signals waiting mail. The model builds a configuration key from
// each account id and joins the stored number with the account object for the info rows. The
// controller owns the model from MyInit to MyFinal, and its calls that need the model fail or do
// nothing outside that span. The waiting message takes its own path: OnMessage drives status, tone
// and lamp without touching the model. The free functions at the end forward to the controllers.
std::string MailNumber(int id) {
  return kolbrin_GetConfigString(kolbrin_GetAccountConfigName("AccountVoiceMailNumber", id));
}

}  // namespace

// Appends one entry per account id in rising order, the same order SetConfigList writes back. Rows
// already in the list are not cleared and stay in front.
bool CVoiceMailModel::GetConfigList(VoiceMailConfigListData* list) const {
  if (list == nullptr) return false;
  for (int id = 0; id < kVoiceMailAccounts; ++id) {
    VoiceMailConfigData entry;
    entry.m_strMailNumber = MailNumber(id);
    list->m_listCfg.push_back(entry);
  }
  return true;
}

void CVoiceMailModel::SetConfigList(const VoiceMailConfigListData& list) {
  int id = 0;
  for (const VoiceMailConfigData& entry : list.m_listCfg) {
    // Surplus entries are dropped here. A list that is too short leaves the stored numbers of the
    // remaining accounts as they were.
    if (id >= kVoiceMailAccounts) break;
    kolbrin_SetConfigString(kolbrin_GetAccountConfigName("AccountVoiceMailNumber", id),
                            entry.m_strMailNumber);
    ++id;
  }
}

bool CVoiceMailModel::GetInfoByAccountId(VoiceMailInfoData* info, int id) const {
  if (info == nullptr) return false;
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(id);
  // Both checks come before the first assignment, so a false result leaves the caller's record
  // untouched.
  if (account == nullptr) return false;
  info->m_strMailNumber = MailNumber(id);
  info->m_nLineState = account->GetAccountState();
  info->m_strDisplayName = account->GetDisplayName();
  info->m_nReadedCount = static_cast<int>(account->GetReadedVoiceMailCount());
  info->m_nUnReadCount = static_cast<int>(account->GetUnReadVoiceMailCount());
  return true;
}

bool CVoiceMailModel::GetInfoList(VoiceMailInfoListData* list) const {
  if (list == nullptr) return false;
  for (int id = 0; id < kVoiceMailAccounts; ++id) {
    VoiceMailInfoData entry;
    // An account that does not exist still gets a row, with the values a fresh entry starts with.
    // Skipping it would shift later rows, and the position counted in OnMsgKeyPress would no
    // longer equal the account id.
    GetInfoByAccountId(&entry, id);
    list->m_listInfo.push_back(entry);
  }
  return true;
}

bool CVoiceMailModel::GetMailNumberByAccountId(VoiceMailConfigData* data, int id) const {
  if (data == nullptr) return false;
  data->m_strMailNumber = MailNumber(id);
  return true;
}

bool CVoiceMailController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CVoiceMailModel();
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kVoiceMail, settingmsg::kVoiceMail,
                                  &CVoiceMailController::OnMessage);
  return true;
}

void CVoiceMailController::MyFinal() {
  // The handler is taken off before the model goes, the reverse of MyInit. Nulling the pointer
  // lets a later MyInit create a new model.
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kVoiceMail, settingmsg::kVoiceMail,
                                    &CVoiceMailController::OnMessage);
  delete m_pModel;
  m_pModel = nullptr;
}

bool CVoiceMailController::GetConfigList(VoiceMailConfigListData* list) const {
  return m_pModel != nullptr && m_pModel->GetConfigList(list);
}

void CVoiceMailController::SetConfigList(const VoiceMailConfigListData& list) {
  if (m_pModel) m_pModel->SetConfigList(list);
}

bool CVoiceMailController::GetInfoList(VoiceMailInfoListData* list) const {
  return m_pModel != nullptr && m_pModel->GetInfoList(list);
}

void CVoiceMailController::ClickInfoByIndex(int id) {
  if (m_pModel == nullptr) return;
  VoiceMailInfoData info;
  if (!m_pModel->GetInfoByAccountId(&info, id)) return;
  // A call needs an existing account in one of these two states and, below, a number that is not
  // empty; otherwise the click has no effect.
  if (info.m_nLineState != LINE_STATE_REGISTERED && info.m_nLineState != LINE_STATE_DEFAULT) return;
  VoiceMailConfigData number;
  if (!m_pModel->GetMailNumberByAccountId(&number, id) || number.m_strMailNumber.empty()) return;
  talkLogic_CallOut(number.m_strMailNumber, "", id);
}

bool CVoiceMailController::OnMsgKeyPress() {
  if (m_pModel == nullptr) return false;
  VoiceMailInfoListData list;
  if (!m_pModel->GetInfoList(&list)) return false;
  int position = 0;
  for (const VoiceMailInfoData& info : list.m_listInfo) {
    // The first row in this state wins. If rows 0 and 1 are in other states and row 2 matches,
    // position is 2. With no match nothing is called, yet the key press still returns true.
    if (info.m_nLineState == LINE_STATE_DEFAULT) {
      SettingUI_VoiceMailCallOut(position);
      break;
    }
    ++position;
  }
  return true;
}

int CVoiceMailController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != settingmsg::kVoiceMail) return 0;
  if (msg.wParam != 0) {
    Sorvel_AddStatus(kVoiceMailStatusId, "");
    // The tone is held back while a session exists; the status and the lamp are set either way.
    if (!talkLogic_SessionExist(true)) voice_PlayTone(kVoiceMailTone, 500, CHANNEL_AUTO);
    SetMessageLampSource(kLampVoiceMail, true);
  } else {
    Sorvel_RemoveStatus(kVoiceMailStatusId);
    SetMessageLampSource(kLampVoiceMail, false);
  }
  return 1;
}

}  // namespace NS_SETTING

int Setting_GetVoiceMailList(NS_SETTING::VoiceMailInfoListData* list) {
  if (list == nullptr) return 0;
  NS_SETTING::CVoiceMailController* controller = NS_SETTING::CVoiceMailController::GetInstance();
  return controller != nullptr && controller->GetInfoList(list) ? 1 : 0;
}

bool Setting_OnMsgKeyPress() {
  NS_SETTING::CVoiceMailController* controller = NS_SETTING::CVoiceMailController::GetInstance();
  return controller != nullptr && controller->OnMsgKeyPress();
}

// This total comes from the text message controller, not from the voice mail counts above. It is 0
// when there is no controller.
int Setting_GetTotalUnReadMessage() {
  NS_SETTING::CTextMessageController* controller = NS_SETTING::CTextMessageController::GetInstance();
  return controller ? controller->GetTotalUnRead() : 0;
}

int Setting_GetAccountUnRead(int accountId) {
  NS_SETTING::CTextMessageController* controller = NS_SETTING::CTextMessageController::GetInstance();
  return controller ? controller->GetAccountUnRead(accountId) : 0;
}
