// Phone status: identity, network state and account states.
#include "Setting/status.h"

#include "Account/accountmanager.h"
#include "Setting/setting_frame.h"
#include "Setting/setting_msg.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "ressic/ressic.h"

namespace NS_SETTING {

namespace {

// The text is stored before it is announced, so a listener that reads the key on this notification
// finds the new value.
void StoreAndAnnounce(const char* key, const std::string& text, unsigned int id) {
  kolbrin_SetConfigString(key, text);
  NotifyText(id, text);
}

// Building a std::string from a null pointer is undefined behaviour, so C texts from the device
// pass through here and null becomes an empty string.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// ---- Model ---------------------------------------------------------------

std::string CStatusModel::GetModel() const {
  // Trimming comes before the empty test, so a configured model of nothing but blanks also falls
  // back to the device's hardware type.
  const std::string model =
      Ressic_TrimWhitespaceFromString(kolbrin_GetConfigString("PhoneModel"), RESSIC_TRIM_BOTH);
  return model.empty() ? Text(dev_get_hardware_type()) : model;
}

std::string CStatusModel::GetHardWare() const { return Text(dev_get_hardware_name()); }
std::string CStatusModel::GetFirmware() const { return kolbrin_GetConfigString("PhoneFirmware"); }
std::string CStatusModel::GetProductId() const { return kolbrin_GetConfigString("PhoneProductId"); }
std::string CStatusModel::GetMac() const { return kolbrin_GetConfigString("PhoneMac"); }

void CStatusModel::SetModel(const std::string& text) {
  StoreAndAnnounce("PhoneModel", text, settingmsg::kStatusModel);
}
void CStatusModel::SetHardware(const std::string& text) {
  StoreAndAnnounce("PhoneHardware", text, settingmsg::kStatusHardware);
}
void CStatusModel::SetFirmware(const std::string& text) {
  StoreAndAnnounce("PhoneFirmware", text, settingmsg::kStatusFirmware);
}
void CStatusModel::SetProductId(const std::string& text) {
  StoreAndAnnounce("PhoneProductId", text, settingmsg::kStatusProductId);
}
void CStatusModel::SetMac(const std::string& text) {
  StoreAndAnnounce("PhoneMac", text, settingmsg::kStatusMac);
}

// ---- Controller ----------------------------------------------------------

bool CStatusController::MyInit() {
  // A second call keeps the existing model instead of leaking it.
  if (m_pModel == nullptr) m_pModel = new CStatusModel();
  return m_pModel != nullptr;
}

void CStatusController::MyFinal() {
  delete m_pModel;
  // Resetting the pointer lets GetPhoneStatusData answer false after the final call, and lets
  // MyInit build a new model.
  m_pModel = nullptr;
}

bool CStatusController::GetPhoneStatusData(PhoneStatusData* data) const {
  // Both checks come before the first write, so a false result leaves the caller's data as it was.
  if (data == nullptr || m_pModel == nullptr) return false;
  data->model = m_pModel->GetModel();
  data->productId = m_pModel->GetProductId();
  // The address comes from the network layer with '-' between its parts, not from the PhoneMac key
  // that the model's GetMac reads.
  data->mac = Text(netGetMACText('-'));
  data->hardware = m_pModel->GetHardWare();
  data->firmware = m_pModel->GetFirmware();
  return true;
}

bool CStatusController::GetPhoneNetworkStatus(PhoneNetworkStatusData* data) const {
  if (data == nullptr) return false;
  const NetworkInfo* info = netGetNetworkInfo();
  if (info == nullptr) return false;
  // Copied at once: the device's record and address texts are per-thread
  // buffers that its next call reuses.
  const NetworkInfo copy = *info;
  // Types 0 to 2 pass through unchanged; any other value, such as 3, is reported as -1, so a page
  // has just one unknown case to handle.
  data->iWanType = (copy.wanType >= 0 && copy.wanType <= 2) ? copy.wanType : -1;
  // Text turns each address into its own string before the next addr2String call. Raw pointers
  // kept across these calls could all end up showing the last address.
  data->strIp = Text(addr2String(copy.ipAddress));
  data->strMask = Text(addr2String(copy.netMask));
  data->strGateway = Text(addr2String(copy.gateway));
  data->strPrimaryDns = Text(addr2String(copy.primaryDns));
  data->strSecondaryDns = Text(addr2String(copy.secondaryDns));
  return true;
}

// Entries are appended and the list is not cleared, so a caller that reuses its data must empty it
// first. With no accounts the result is still true and nothing is added.
bool CStatusController::GetPhoneAccountStatus(AccountStatusListData* data) {
  if (data == nullptr) return false;
  std::list<CAccount> accounts;
  CAccountManager::GetInstance().GetAccountList(accounts, true);
  for (const CAccount& account : accounts) {
    AccountStatusData entry;
    entry.strDisplayName = account.GetDisplayName();
    entry.iLineState = account.GetAccountState();
    data->listAccount.push_back(entry);
  }
  return true;
}

bool CStatusController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                     const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // The namespace must be spelled out: without it the name would find this member function again
  // and the call would recurse without end.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CStatusController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  // Qualified for the same reason as in GetPageMenuListByClickAction above.
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
