#pragma once
// The account manager: owns every account record, loads them from the
// per-account configuration files, keeps their line states in step with the
// SIP side and the network, chooses the default account, tracks voice-mail
// counts and tells the GUI about default-account, status and voice-mail
// changes. Lookups return pointers into the manager's list; they stay valid
// for the duration of the caller's call only.
//
// GUI thread only (the message handlers run there); no locks.
#include <list>

#include "Account/account.h"
#include "shared/msgids.h"

namespace QYX_MsgQueueHelper {
class msgObject;
}

// The SIP stack's user-info record: its user-name text lies at byte offset
// 100 and its server text at byte offset 200.
struct sipua_user_info_t;

// Notifications to the GUI.
enum {
  ACCOUNT_DEFAULT_CHANGED = 0x848,  // wParam 0, lParam 0
  ACCOUNT_VOICE_MAIL = 0x84A,       // wParam 1 when some account has unread voice mail
};

// Messages handled.
enum {
  ACCOUNT_MSG_LINE_STATE = msgids::kLineState,
  ACCOUNT_MSG_CONFIG_CHANGED = msgids::kConfigChanged,
  ACCOUNT_MSG_WRITE_STATES = 0x30005,
  ACCOUNT_MSG_QUERY_STATE = 0x30006,
  ACCOUNT_MSG_VOICE_MAIL = 0xA000F,
  ACCOUNT_MSG_NETWORK_FIRST = msgids::kNetworkEventFirst,
  ACCOUNT_MSG_NETWORK_LAST = msgids::kNetworkLinkDown,
};

class CAccountManager {
 public:
  // The process-wide manager, created on first use (creating it loads
  // nothing).
  static CAccountManager& GetInstance();

  // Registers the handler, reads the saved default id, loads every account
  // and asks each line for its state. No default is chosen before the first
  // line-state report.
  bool InitializeObject();
  void UninitializeObject();
  void RegisterMsg();

  // Loading.
  void LoadAllLineAccount();
  void LoadLineAccountById(int id);
  void RefreshAllLineState();
  void RefreshLineStateById(int id);
  void PrintAllAccountInfo();

  // Message handlers.
  bool OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg);
  bool OnLineConfigChange(QYX_MsgQueueHelper::msgObject& msg);
  bool OnNetworkStateChange(QYX_MsgQueueHelper::msgObject& msg);
  bool OnNewVoiceMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool LineStateChange(int id, LINE_STATE state, char* info);
  void CheckNetworkStatus();

  // Lookups: the first match in ascending id, null when none.
  CAccount* GetAccountByAccountId(int id);
  CAccount* GetAccountByServerName(const char* server);
  CAccount* GetAccountBySIPName(const char* user);
  CAccount* GetAccountByFullName(const char* fullName);
  CAccount* GetAccountByUserInfo(const sipua_user_info_t* info);
  CAccount* GetDirectIPAccount();
  CAccount* GetNoEmptyServerAccount();

  CAccount* GetUsableAccount(bool skipDefault);
  int GetUsableAccountCount();

  // Copies of the records appended to out.
  void GetAccountList(std::list<CAccount>& out, bool noSpecial);
  int GetAccountNum(bool noSpecial);
  // The most accounts the manager loads (5): account numbers run from 0 to
  // this limit - 1.
  int GetMaxAccountNum() const { return m_nMaxAccount; }
  bool GetValidAccountList(std::list<CAccount>& out);

  // Default account. The manager remembers the default by id, so the
  // reference stays good when its record is reloaded.
  CAccount* GetDefaultAccount();
  bool SetDefaultAccount(int id);
  bool SetDefaultAccount(CAccount* account);
  void SaveDefaultAccount(int id);
  void SwitchDefaultAccount(bool next);
  void NotifyDefaultAccountChanged();

  bool IsAllowIPCall();
  void ProcessAccountDeviceTip();

  // The message handler registered by RegisterMsg.
  static int register_msg_callback(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CAccountManager();
  CAccountManager(const CAccountManager&) = delete;
  CAccountManager& operator=(const CAccountManager&) = delete;

  void MySortList();
  void MyClearDefault();
  bool MyHasUnreadVoiceMail(bool usableOnly);
  void MyWriteAllState();
  int MyQueryState(int id);

  std::list<CAccount> m_listAccount;
  bool m_bHasDefault;  // a default account is chosen
  int m_nDefaultId;    // its id
  int m_nSavedDefaultId;
  int m_nMaxAccount;
};
