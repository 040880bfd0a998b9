#pragma once
// The account page: the SIP identity and server settings of one account, read
// into a record for editing and written back, then announced so that the
// accounts reload that account. The page names its account by a click action
// ending in "account_<n>" (n counted from 1). GUI thread only.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// One account's page record; the getter overwrites every field. The password
// goes to the page that edits it and is never traced.
struct AccountDetailData {
  std::string m_strLabel;             // "AccountLabel"
  std::string m_strDisplayName;       // "AccountDisplayName"
  std::string m_strRegisterName;      // "AccountRegisterName"
  std::string m_strUserName;          // "AccountUserName"
  std::string m_strPassword;          // "AccountPassword"
  std::string m_strOutboundProxy;     // "AccountOutboundProxy"
  std::string m_strSIPServerHost;     // "AccountSIPServerHost"
  std::string m_strStunServerHost;    // "AccountStunServerHost"
  bool m_bEnabled = false;            // "AccountEnable" is 1
  bool m_bOutboundProxyUsed = false;  // "AccountOutboundSwitch" is 1
  bool m_bStunUsed = false;           // "AccountStunSwitch" is 1
};

class CAccountController {
 public:
  static CAccountController* GetInstance() { return qyx::Singleton<CAccountController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CAccountController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // Fills *out with the eleven keys of the action's account; the switches are
  // on only for a stored 1. False (record untouched) for a null record, an
  // empty action, or an action naming no account or an account number
  // outside 0 .. the account manager's limit - 1.
  bool GetAccountByClickAction(AccountDetailData* out, const std::string& action) const;
  // Writes all eleven keys of the action's account (the switches as 1 or 0)
  // on every call, then broadcasts 0x10007 (3, n) to every message thread and
  // notifies the GUI with the same. An action the getter refuses writes and
  // sends nothing. An account without its file yet is still written: the
  // write creates the file and the broadcast makes the accounts load it.
  void SetAccountByClickAction(const std::string& action, const AccountDetailData& data);

 private:
  friend class qyx::Singleton<CAccountController>;
  CAccountController() = default;
  ~CAccountController() = default;
};

}  // namespace NS_SETTING
