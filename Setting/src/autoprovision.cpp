// Auto provisioning: server, credentials, and the start message.
#include "Setting/autoprovision.h"

#include "Setting/setting_frame.h"
#include "kolbrin/kolbrin.h"
#include "qyx/msgqueue.h"
#include "shared/msgids.h"

namespace NS_SETTING {

// Keeps the provisioning URL, user and password in three config strings and asks the provisioning
// thread to start. The model goes to the config store on each call, and the controller moves all
// three values between it and a page record. MyInit must run before the record can be read or
// saved, whereas BeginAutoProvision needs no model.
std::string CAutoProvisionModel::GetUrl() const { return kolbrin_GetConfigString("AutoProvisionServerURL"); }
std::string CAutoProvisionModel::GetPUserName() const { return kolbrin_GetConfigString("AutoProvisionUser"); }
std::string CAutoProvisionModel::GetPassword() const {
  return kolbrin_GetConfigString("AutoProvisionPassword");
}
void CAutoProvisionModel::SetUrl(const std::string& url) {
  kolbrin_SetConfigString("AutoProvisionServerURL", url);
}
void CAutoProvisionModel::SetUserName(const std::string& user) {
  kolbrin_SetConfigString("AutoProvisionUser", user);
}
void CAutoProvisionModel::SetPassword(const std::string& password) {
  kolbrin_SetConfigString("AutoProvisionPassword", password);
}

bool CAutoProvisionController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CAutoProvisionModel();
  return m_pModel != nullptr;
}

void CAutoProvisionController::MyFinal() {
  delete m_pModel;
  // Cleared so that a second MyFinal deletes null, which does nothing, and a later MyInit builds a
  // new model.
  m_pModel = nullptr;
}

bool CAutoProvisionController::GetAutoProvisionData(AutoProvisionData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->strUrl = m_pModel->GetUrl();
  data->strUserName = m_pModel->GetPUserName();
  data->strPassword = m_pModel->GetPassword();
  return true;
}

void CAutoProvisionController::SetAutoProvisionData(const AutoProvisionData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetUrl(data.strUrl);
  m_pModel->SetUserName(data.strUserName);
  m_pModel->SetPassword(data.strPassword);
}

bool CAutoProvisionController::BeginAutoProvision() {
  const QYX_MsgQueueHelper::msgThread pentrow = msgGetThreadByName(msgthreads::kProvision);
  if (pentrow == 0) return false;
  // True means only that the message was posted, not that provisioning ran. Both parameters are 0,
  // so the settings do not travel with it.
  return msgPostMsgToThread(pentrow, msgids::kProvisionStart, 0, 0) == 1;
}

bool CAutoProvisionController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                            const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // The qualifier is needed: the bare name would find this method first and not the shared
  // function.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CAutoProvisionController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
