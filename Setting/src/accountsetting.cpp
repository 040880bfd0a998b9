// The account page over the per-account configuration keys.
#include "Setting/accountsetting.h"

#include "Account/accountmanager.h"
#include "Setting/setting_frame.h"
#include "kolbrin/kolbrin.h"
#include "qyx/msgqueue.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace NS_SETTING {

namespace {

// Reads and writes one account's page as eight texts and three switches, each held under a
// configuration key built from a key name and the account number. Getter and setter both turn the
// click action into an account number first and do nothing when it gives none. Key tables and
// field accessors are matched by index alone, so their order must stay the same. A save writes
// every key and then announces the account as changed.
const char kAccountPattern[] = "account_x";

// The eight text keys in page order; the record's fields in the same order.
const char* const kTextKeys[] = {"AccountLabel",         "AccountDisplayName",   "AccountRegisterName",
                                 "AccountUserName",      "AccountPassword",      "AccountOutboundProxy",
                                 "AccountSIPServerHost", "AccountStunServerHost"};
const char* const kSwitchKeys[] = {"AccountEnable", "AccountOutboundSwitch", "AccountStunSwitch"};

// Returns a pointer into d, valid as long as the record. Index i must be 0 to 7 and is not
// checked.
std::string* TextField(AccountDetailData& d, int i) {
  std::string* const fields[] = {&d.m_strLabel,         &d.m_strDisplayName,   &d.m_strRegisterName,
                                 &d.m_strUserName,      &d.m_strPassword,      &d.m_strOutboundProxy,
                                 &d.m_strSIPServerHost, &d.m_strStunServerHost};
  return fields[i];
}
// The cast only picks the overload above; the field is handed back as const and not written.
const std::string& TextField(const AccountDetailData& d, int i) {
  return *TextField(const_cast<AccountDetailData&>(d), i);
}
bool* SwitchField(AccountDetailData& d, int i) {
  bool* const fields[] = {&d.m_bEnabled, &d.m_bOutboundProxyUsed, &d.m_bStunUsed};
  return fields[i];
}
bool SwitchField(const AccountDetailData& d, int i) {
  return *SwitchField(const_cast<AccountDetailData&>(d), i);
}

// The account number of the action, -1 when it names none or one the
// account manager cannot hold.
int AccountOf(const std::string& action) {
  if (action.empty()) return -1;
  const int id = GetIdByClickAction(action, kAccountPattern);
  // The action counts from 1 and the id from 0, so "account_2" gives 1. The upper bound keeps ids
  // the account manager has no place for from forming keys.
  if (id < 0 || id >= CAccountManager::GetInstance().GetMaxAccountNum()) return -1;
  return id;
}

}  // namespace

bool CAccountController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                      const std::string& action) const {
  // The qualifier is needed: the bare name would find this member and call it without end.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CAccountController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

bool CAccountController::GetAccountByClickAction(AccountDetailData* out, const std::string& action) const {
  if (out == nullptr) return false;
  const int id = AccountOf(action);
  if (id < 0) return false;
  for (int i = 0; i < 8; ++i)
    *TextField(*out, i) = kolbrin_GetConfigString(kolbrin_GetAccountConfigName(kTextKeys[i], id));
  // Only a stored 1 reads as on. A stored 2 shows as off and is written back as 0 by the next
  // save.
  for (int i = 0; i < 3; ++i)
    *SwitchField(*out, i) = kolbrin_GetConfigInt(kolbrin_GetAccountConfigName(kSwitchKeys[i], id)) == 1;
  return true;
}

void CAccountController::SetAccountByClickAction(const std::string& action, const AccountDetailData& data) {
  const int id = AccountOf(action);
  if (id < 0) return;
  for (int i = 0; i < 8; ++i)
    kolbrin_SetConfigString(kolbrin_GetAccountConfigName(kTextKeys[i], id), TextField(data, i));
  for (int i = 0; i < 3; ++i)
    kolbrin_SetConfigInt(kolbrin_GetAccountConfigName(kSwitchKeys[i], id), SwitchField(data, i) ? 1 : 0);
  // Sent after all keys are written, so a receiver that reads the configuration finds the new
  // values. It goes out even when nothing differs.
  msgBroadpostThreadMsg(msgids::kConfigChanged, msgids::kConfigClassAccount, id);
  QyxMsgHandler_NotifyApp(false, msgids::kConfigChanged, msgids::kConfigClassAccount, id);
}

}  // namespace NS_SETTING
