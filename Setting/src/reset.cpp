// Reset, reboot, lock, web-login password, AES keys and file lists.
#include "Setting/reset.h"

#include <string>

#include "Setting/setting_frame.h"
#include "Setting/setting_msg.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "passwd/filepassword.h"
#include "qyx/clock.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/msgqueue.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"

namespace NS_SETTING {

bool CSettingPageBase::GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // Qualified so that the call reaches the namespace function; unqualified, it would resolve to
  // this method and recurse.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CSettingPageBase::GetTitleByClickAction(const std::string& action) const {
  return action.empty() ? std::string() : NS_SETTING::GetTitleByClickAction(action);
}

// ---- Reset and reboot -------------------------------------------------------

int CResetAndRebootModel::GetResetOption() const { return kolbrin_GetConfigInt("FactoryResetOption"); }
void CResetAndRebootModel::SetResetOption(int option) { kolbrin_SetConfigInt("FactoryResetOption", option); }

bool CResetAndRebootController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CResetAndRebootModel();
  return true;
}

void CResetAndRebootController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CResetAndRebootController::GetResetData(ResetToFactoryData* data) {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_nOption = m_pModel->GetResetOption();
  return true;
}

void CResetAndRebootController::SetResetData(const ResetToFactoryData& data) {
  if (m_pModel) m_pModel->SetResetOption(data.m_nOption);
}

// Type 1 appends -resetconfig and type 2 appends -resetuserdata; any other type runs the script
// with no option. The result is true only if the command returned 0.
bool CResetAndRebootController::ResetNow(int type) {
  // Checked first so that a missing script gets its own trace instead of a bare command status.
  if (!QYX_MiscHelper::pathFileExist(kFactoryScript)) {
    qyxTrace(1, "[Reset] factory script [%s] missing", kFactoryScript);
    return false;
  }
  // A fixed command: the type only chooses one of three option words.
  std::string command = qyx::RealPath(kFactoryScript);
  // The leading blank in each option separates it from the script path.
  if (type == 1)
    command += " -resetconfig";
  else if (type == 2)
    command += " -resetuserdata";
  const int status = sysRunCommand(command.c_str());
  if (status != 0) {
    qyxTrace(1, "[Reset] factory script failed (%d)", status);
    return false;
  }
  return true;
}

// Gives the other threads time to react before the restart. The wait comes from
// UnregisterOnReboot, with 3 as the default; 0 or a negative value skips both the message and the
// pause.
bool CResetAndRebootController::RebootNow() {
  const int wait = qyxGetRegistryInt("/config/system/system.ini", "KorvastOptions", "UnregisterOnReboot", 3);
  if (wait > 0) {
    // Must be posted before the sleep, since the pause exists for the receivers to do their work.
    msgBroadpostThreadMsg(settingmsg::kBeforeReboot, 0, 0);
    QYX_MiscHelper::qyxSleep(wait);
  }
  sysreboot(1);
  return true;
}

// ---- Lock ---------------------------------------------------------------------

PhoneLockType CPhoneLockModel::GetPhoneLockType() const {
  const int v = kolbrin_GetConfigInt("Lock");
  // Values outside 1 to 4 read as 0: a stored 3 stays 3, while 5 and -1 become 0.
  return v >= 1 && v <= 4 ? v : 0;
}

// The type is stored before the notification, so a receiver that reads the setting finds the new
// value. The range is applied only when reading.
void CPhoneLockModel::SetPhoneLockType(PhoneLockType type) {
  kolbrin_SetConfigInt("Lock", type);
  QyxMsgHandler_NotifyApp(false, kPhoneLockNotify, 0, type);
}

bool CPhoneLockController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CPhoneLockModel();
  return true;
}

void CPhoneLockController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CPhoneLockController::GetPhoneLockData(PhoneLockData* data) {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_eType = m_pModel->GetPhoneLockType();
  return true;
}

void CPhoneLockController::SetPhoneLockData(const PhoneLockData& data) {
  if (m_pModel) m_pModel->SetPhoneLockType(data.m_eType);
}

// ---- Password -----------------------------------------------------------------

bool CSetPasswordController::SetPassword(const PasswordData& data) const {
  const std::string& fresh = data.m_strNewPassword;
  // A std::string may hold a NUL character, but C string handling stops there, so a password
  // containing one could be cut short. An empty one is refused too.
  if (fresh.empty() || fresh.find('\0') != std::string::npos) {
    qyxTrace(2, "[Password] new password refused");
    return false;
  }
  qyxpasswd::filePassword file(kPasswordFile);
  // The old password must match before anything is changed. The account is fixed to admin.
  if (!file.IsRightUserPassword("admin", data.m_strOldPassword)) {
    qyxTrace(2, "[Password] old password does not match");
    return false;
  }
  // The order matters: the || stops at the first failure, so the file is saved only after the new
  // password was set.
  if (file.SetUserPassword("admin", fresh) != 0 || file.SaveToFile(kPasswordFile) != 0) {
    qyxTrace(1, "[Password] cannot store the new password");
    return false;
  }
  return true;
}

// ---- AES keys -----------------------------------------------------------------

std::string CSetAesKeyModel::GetAesKey() const { return kolbrin_GetConfigString("AutoProvisionAESKey16"); }
void CSetAesKeyModel::SetAesKey(const std::string& key) {
  kolbrin_SetConfigString("AutoProvisionAESKey16", key);
}
std::string CSetAesKeyModel::GetAesMacKey() const {
  return kolbrin_GetConfigString("AutoProvisionAESKey16MAC");
}
void CSetAesKeyModel::SetAesMacKey(const std::string& key) {
  kolbrin_SetConfigString("AutoProvisionAESKey16MAC", key);
}

bool CSetAesKeyController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CSetAesKeyModel();
  return true;
}

void CSetAesKeyController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

// Fills both keys in one call, so the result can be edited and given back to SetAesKeyData.
bool CSetAesKeyController::GetAesKeyData(AesKeyData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_strAesKey = m_pModel->GetAesKey();
  data->m_strAesMacKey = m_pModel->GetAesMacKey();
  return true;
}

// Always writes both keys. To change one, load the pair with GetAesKeyData first, or the other is
// replaced by whatever the structure holds. Length and characters are not checked here.
void CSetAesKeyController::SetAesKeyData(const AesKeyData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetAesKey(data.m_strAesKey);
  m_pModel->SetAesMacKey(data.m_strAesMacKey);
}

bool CResourceController::GetUsbFileListData(UsbFileListData* /*data*/) { return true; }
bool CResourceController::GetSdFileListData(SdFileListData* /*data*/) { return true; }

}  // namespace NS_SETTING
