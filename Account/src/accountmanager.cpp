/*
 * Keeps the line records sorted by id and decides which one is the default. The handler must be
 * registered before the lines are asked for their state, so that it is in place for the answers.
 * Messages enter through register_msg_callback. A line-state report updates its record first, then
 * the default is chosen again from the saved id, the current default or another usable account,
 * and the lamp and backlight follow. A network loss drops the default but keeps the saved id, so a
 * later report can restore it.
 */
#include "Account/accountmanager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ActionUR/actionurl_api.h"
#include "backlight/backlight.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "tuvane/tuvane.h"

namespace {

const char kAccountFolder[] = "/config/user/voip/";
const char kAccountPattern[] = "sipAccount*.cfg";
const char kUserIni[] = "/config/user/user.ini";
const char kStatesFile[] = "/tmp/tmpAllAccountState";
const char kSection[] = "Account";
const char kDefaultKey[] = "nDefaultAccount";
const char kStatesKey[] = "strAllState";

const int kConfigClassAccount = 3;
const int kLampNoAccount = 7;

// Byte offsets of the texts in the SIP stack's user-info record; the user
// name field ends where the server field begins.
const std::size_t kUserInfoNameOffset = 100;
const std::size_t kUserInfoServerOffset = 200;

bool MyNetworkUp() { return netGetNetworkSta() == 2 && netIsCableConnected(); }

struct MsgRange {
  unsigned first;
  unsigned last;
};

// Both ends are included. A message needs its id inside one of these ranges and a branch in
// register_msg_callback; an id without a branch is answered with 0.
const MsgRange kRanges[] = {
    {ACCOUNT_MSG_LINE_STATE, ACCOUNT_MSG_CONFIG_CHANGED},
    {ACCOUNT_MSG_VOICE_MAIL, ACCOUNT_MSG_VOICE_MAIL},
    {ACCOUNT_MSG_WRITE_STATES, ACCOUNT_MSG_QUERY_STATE},
    {ACCOUNT_MSG_NETWORK_FIRST, ACCOUNT_MSG_NETWORK_LAST},
};

}  // namespace

CAccountManager& CAccountManager::GetInstance() {
  static CAccountManager instance;
  return instance;
}

CAccountManager::CAccountManager()
    : m_bHasDefault(false), m_nDefaultId(0), m_nSavedDefaultId(0), m_nMaxAccount(5) {}

// ------------------------------------------------------------- life cycle

bool CAccountManager::InitializeObject() {
  RegisterMsg();
  m_nSavedDefaultId = qyxGetRegistryInt(kUserIni, kSection, kDefaultKey, 0);
  qyxTrace(1, "Default Account(%d), Max Account Count(%d)", m_nSavedDefaultId, m_nMaxAccount);
  LoadAllLineAccount();
  RefreshAllLineState();
  return true;
}

void CAccountManager::UninitializeObject() {}

void CAccountManager::RegisterMsg() {
  // Registering again replaces the earlier registration instead of running
  // the handler twice per message.
  for (const MsgRange& r : kRanges) {
    QyxMsgHandler_UnregisterMsgHandle(r.first, r.last, &CAccountManager::register_msg_callback);
    QyxMsgHandler_RegisterMsgHandle(r.first, r.last, &CAccountManager::register_msg_callback);
  }
}

int CAccountManager::register_msg_callback(QYX_MsgQueueHelper::msgObject& msg) {
  CAccountManager& self = GetInstance();
  switch (msg.message) {
    case ACCOUNT_MSG_LINE_STATE:
      return self.OnLineStateChange(msg) ? 1 : 0;
    case ACCOUNT_MSG_CONFIG_CHANGED:
      return self.OnLineConfigChange(msg) ? 1 : 0;
    case ACCOUNT_MSG_WRITE_STATES:
      self.MyWriteAllState();
      return 1;
    case ACCOUNT_MSG_QUERY_STATE:
      msg.ReplyMessage(self.MyQueryState(static_cast<int>(msg.wParam)));
      return 0;
    case ACCOUNT_MSG_VOICE_MAIL:
      return self.OnNewVoiceMessage(msg) ? 1 : 0;
    default:
      break;
  }
  if (msg.message >= ACCOUNT_MSG_NETWORK_FIRST && msg.message <= ACCOUNT_MSG_NETWORK_LAST)
    return self.OnNetworkStateChange(msg) ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------- loading

void CAccountManager::MySortList() { m_listAccount.sort(); }

// The list is already empty when the default-change notification goes out, so a lookup at that
// moment finds no account. Without account files it stays empty.
void CAccountManager::LoadAllLineAccount() {
  m_listAccount.clear();
  // Every record is new: the next line-state report chooses the default.
  if (m_bHasDefault) {
    m_bHasDefault = false;
    NotifyDefaultAccountChanged();
  }
  std::vector<std::string> files;
  if (!QYX_SubClass::qyxFindFile(kAccountFolder, kAccountPattern, files) || files.empty()) {
    QYX_WARNING(false, "Can't find any account file, please check it!");
  } else {
    int kept = 0;
    for (const std::string& name : files) {
      // The limit counts the records kept, not the files seen: with six files, one of them a
      // direct-IP line that is not allowed, the other five are loaded.
      if (kept >= m_nMaxAccount) break;
      if (name.empty()) continue;
      CAccount account;
      if (!account.LoadAccountFromConfig(name.c_str(), -1)) continue;
      if (account.IsDirectIPAccount() && !IsAllowIPCall()) continue;
      m_listAccount.push_back(account);
      ++kept;
    }
    // Lookups stop at the first match, so this order is what makes the lowest id win.
    MySortList();
    qyxTrace(2, "Account List Size(%d)", static_cast<int>(m_listAccount.size()));
    PrintAllAccountInfo();
    ProcessAccountDeviceTip();
  }
}

// Reloads one record after a configuration change. The old record goes first, so the id cannot
// occur twice and a deleted file also removes the account. The new record begins in its initial
// state, and since the default is kept by id, GetDefaultAccount finds the new record once it is in
// the list.
void CAccountManager::LoadLineAccountById(int id) {
  qyxTrace(2, "LoadLineAccountById(%d)", id);
  for (auto it = m_listAccount.begin(); it != m_listAccount.end(); ++it) {
    if (it->GetAccountId() == id) {
      m_listAccount.erase(it);
      break;
    }
  }
  char path[96];
  std::snprintf(path, sizeof path, "%ssipAccount%d.cfg", kAccountFolder, id);
  CAccount account;
  if (account.LoadAccountFromConfig(path, id)) {
    m_listAccount.push_back(account);
    MySortList();
    account.PrintAccoutInfo();
  } else if (m_bHasDefault && m_nDefaultId == id) {
    // The default account's file is gone: there is no default now.
    m_bHasDefault = false;
    NotifyDefaultAccountChanged();
  }
  RefreshLineStateById(id);
}

void CAccountManager::RefreshAllLineState() {
  for (const CAccount& account : m_listAccount) account.RefreshAccountState();
}

void CAccountManager::RefreshLineStateById(int id) {
  if (CAccount* account = GetAccountByAccountId(id)) account->RefreshAccountState();
}

void CAccountManager::PrintAllAccountInfo() {
  for (const CAccount& account : m_listAccount) account.PrintAccoutInfo();
}

// --------------------------------------------------------------- messages

bool CAccountManager::OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) {
  // The extra text is copied, so the record may read it as it likes.
  std::string info;
  // The string keeps a terminating zero after the copied bytes, so the record's sscanf stops even
  // when the message carries none. A report without extra data is passed on as null, which makes
  // the record clear its last failure.
  bool hasInfo = msg.GetExtraSize() > 0;
  if (hasInfo) info.assign(msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize()));
  return LineStateChange(static_cast<int>(msg.wParam), static_cast<LINE_STATE>(msg.lParam),
                         hasInfo ? &info[0] : nullptr);
}

bool CAccountManager::OnLineConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.wParam != kConfigClassAccount) return false;
  LoadLineAccountById(static_cast<int>(msg.lParam));
  return true;
}

bool CAccountManager::OnNetworkStateChange(QYX_MsgQueueHelper::msgObject& msg) {
  CheckNetworkStatus();
  return true;
}

bool CAccountManager::OnNewVoiceMessage(QYX_MsgQueueHelper::msgObject& msg) {
  CAccount* account = GetAccountByAccountId(static_cast<int>(msg.wParam));
  if (!account) return false;
  int read = 0;
  // The read count is the int at byte 4 of the extra data, hence the minimum of 8 bytes; with
  // shorter data it is 0. memcpy avoids an unaligned access. The unread count comes in lParam.
  if (msg.GetExtraSize() >= 8) std::memcpy(&read, msg.GetExtraData() + 4, sizeof read);
  int unread = static_cast<int>(msg.lParam);
  account->SetReadedVoiceMailCount(static_cast<unsigned>(read));
  account->SetUnReadVoiceMailCount(static_cast<unsigned>(unread));
  // Other accounts count too, so clearing one mailbox keeps the indication on while another still
  // has unread mail.
  bool any = unread != 0 || MyHasUnreadVoiceMail(false);
  QyxMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL, any ? 1 : 0, 0);
  return true;
}

bool CAccountManager::LineStateChange(int id, LINE_STATE state, char* info) {
  // While the network is down the reported state is replaced by 3, so a late success report cannot
  // make a line usable.
  if (!MyNetworkUp()) state = LINE_STATE_REGISTER_FAILED;
  CAccount* account = GetAccountByAccountId(id);
  if (!account) {
    qyxTrace(1, "CAccountManager: line state %d for unknown account %d ignored", state, id);
    return false;
  }
  account->LineStateChange(state, info);

  // The choice reads the state stored just above, so it must follow that update. The saved default
  // comes first: when saved account 1 fails, account 0 can take over, and once 1 reports state 2
  // it becomes the default again. Failing that, a usable current default stays, and after it the
  // lowest usable non-special id is taken.
  CAccount* choice = GetAccountByAccountId(m_nSavedDefaultId);
  if (!choice || !choice->IsAccountUsable()) choice = GetUsableAccount(false);
  SetDefaultAccount(choice);

  ProcessAccountDeviceTip();

  // The record is looked up again: nothing above removes records, but the
  // pointer is not kept across the calls out either way.
  account = GetAccountByAccountId(id);
  // Unlike in OnNewVoiceMessage, unusable lines do not count here: when the reporting line is down
  // and no usable line has unread mail, the indication goes off.
  if (account && !account->IsAccountUsable() && !MyHasUnreadVoiceMail(true))
    QyxMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL, 0, 0);
  return true;
}

void CAccountManager::CheckNetworkStatus() {
  if (MyNetworkUp()) {
    RefreshAllLineState();
    for (CAccount& account : m_listAccount) {
      // RefreshAccountState skips special lines, so asking them brings no report after a network
      // loss; their state is set here instead.
      if (account.IsSpecialAccount() && account.IsAccountEnable())
        account.SetAccountState(LINE_STATE_REGISTERED);
    }
    return;
  }
  for (CAccount& account : m_listAccount) {
    if (account.GetAccountState() != LINE_STATE_DISABLED) account.SetAccountState(LINE_STATE_REGISTER_FAILED);
  }
  MyClearDefault();
  tuvane_PostEvent(kLampNoAccount, true);
  backlight_RegisterEvent(BACK_LIGHT_ACCOUNT, true);
  QyxMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL, 0, 0);
}

// Writes the states in order of account number, separated by commas: accounts 0 and 1 in states 5
// and 3 give 5,3. Special lines are left out of the count n.
void CAccountManager::MyWriteAllState() {
  int n = GetAccountNum(true);
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (CAccount* account = GetAccountByAccountId(i)) text += std::to_string(account->GetAccountState());
    if (i + 1 < n) text += ",";
  }
  if (!qyxSetProfileString(kStatesFile, kSection, kStatesKey, text.c_str()))
    qyxTrace(1, "CAccountManager: cannot write %s", kStatesFile);
}

int CAccountManager::MyQueryState(int id) {
  CAccount* account = GetAccountByAccountId(id);
  return account ? account->GetAccountState() : -1;
}

// ---------------------------------------------------------------- lookups

CAccount* CAccountManager::GetAccountByAccountId(int id) {
  for (CAccount& account : m_listAccount)
    if (account.GetAccountId() == id) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetAccountByServerName(const char* server) {
  // Null has to be caught here, as comparing a std::string with a null pointer is undefined. The
  // same holds for the two lookups that follow.
  if (!server) return nullptr;
  for (CAccount& account : m_listAccount)
    if (account.GetServerName() == server) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetAccountBySIPName(const char* user) {
  if (!user) return nullptr;
  for (CAccount& account : m_listAccount)
    if (account.GetUserName() == user) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetAccountByFullName(const char* fullName) {
  if (!fullName) return nullptr;
  for (CAccount& account : m_listAccount)
    if (account.GetUserName() + "@" + account.GetServerName() == fullName) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetAccountByUserInfo(const sipua_user_info_t* info) {
  if (!info) return nullptr;
  const char* bytes = reinterpret_cast<const char*>(info);
  const char* nameField = bytes + kUserInfoNameOffset;
  // A name may fill its 100 bytes without a terminator, so the length is bounded by the start of
  // the server field.
  std::string name(nameField, strnlen(nameField, kUserInfoServerOffset - kUserInfoNameOffset));
  std::string server(bytes + kUserInfoServerOffset);
  for (CAccount& account : m_listAccount)
    if (account.GetUserName() == name && account.GetServerName() == server) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetDirectIPAccount() {
  if (!IsAllowIPCall()) return nullptr;
  for (CAccount& account : m_listAccount)
    if (account.IsDirectIPAccount()) return &account;
  return nullptr;
}

CAccount* CAccountManager::GetNoEmptyServerAccount() {
  for (CAccount& account : m_listAccount)
    if (!account.IsSpecialAccount() && !account.GetServerName().empty()) return &account;
  return nullptr;
}

// The current default wins unless skipDefault is set, and it may be a special line; the scan after
// it takes non-special lines, lowest id first.
CAccount* CAccountManager::GetUsableAccount(bool skipDefault) {
  if (m_listAccount.empty()) return nullptr;
  if (!skipDefault) {
    CAccount* current = GetDefaultAccount();
    if (current && current->IsAccountUsable()) return current;
  }
  for (CAccount& account : m_listAccount)
    if (!account.IsSpecialAccount() && account.IsAccountUsable()) return &account;
  return nullptr;
}

int CAccountManager::GetUsableAccountCount() {
  int count = 0;
  for (const CAccount& account : m_listAccount)
    if (!account.IsSpecialAccount() && account.IsAccountUsable()) ++count;
  qyxTrace(3, "Usable Account Number:(%d)", count);
  return count;
}

void CAccountManager::GetAccountList(std::list<CAccount>& out, bool noSpecial) {
  for (const CAccount& account : m_listAccount)
    if (!noSpecial || !account.IsSpecialAccount()) out.push_back(account);
}

int CAccountManager::GetAccountNum(bool noSpecial) {
  int count = 0;
  for (const CAccount& account : m_listAccount)
    if (!noSpecial || !account.IsSpecialAccount()) ++count;
  return count;
}

// Appends to out without clearing it, and the result tests the whole list, so pass an empty one to
// learn whether a usable account was found.
bool CAccountManager::GetValidAccountList(std::list<CAccount>& out) {
  for (const CAccount& account : m_listAccount)
    if (!account.IsSpecialAccount() && account.IsAccountUsable()) out.push_back(account);
  return !out.empty();
}

// ---------------------------------------------------------------- default

CAccount* CAccountManager::GetDefaultAccount() {
  // The flag is needed because 0 is a valid account id. Null also comes back while the default's
  // record is not in the list.
  return m_bHasDefault ? GetAccountByAccountId(m_nDefaultId) : nullptr;
}

bool CAccountManager::SetDefaultAccount(int id) { return SetDefaultAccount(GetAccountByAccountId(id)); }

bool CAccountManager::SetDefaultAccount(CAccount* account) {
  // Work on the manager's own record, also when the caller holds a copy.
  if (account) account = GetAccountByAccountId(account->GetAccountId());
  CAccount* current = GetDefaultAccount();
  if (!account || !account->IsAccountUsable()) {
    MyClearDefault();
    return false;
  }
  // A line-state report may have put the default back to state 2; this restores 5 without
  // announcing a changed default. The pointers can be compared because both point into
  // m_listAccount.
  if (current == account) {
    account->SetAccountState(LINE_STATE_DEFAULT);
    return true;
  }
  // The former default returns to plain registered before the new one is marked, so the two are
  // not in state 5 together. A former default that has failed keeps its state.
  if (current && current->GetAccountState() == LINE_STATE_DEFAULT)
    current->SetAccountState(LINE_STATE_REGISTERED);
  account->SetAccountState(LINE_STATE_DEFAULT);
  m_bHasDefault = true;
  m_nDefaultId = account->GetAccountId();
  NotifyDefaultAccountChanged();
  return true;
}

void CAccountManager::MyClearDefault() {
  // Asked before the flag is cleared, since GetDefaultAccount depends on it; without a default
  // there is nothing to announce.
  bool had = GetDefaultAccount() != nullptr;
  m_bHasDefault = false;
  if (had) NotifyDefaultAccountChanged();
}

// The id is written to the file even when it is unchanged; the early return skips just the switch.
// Updating m_nSavedDefaultId makes later line-state reports prefer this account.
void CAccountManager::SaveDefaultAccount(int id) {
  if (!qyxSetRegistryInt(kUserIni, kSection, kDefaultKey, id))
    qyxTrace(1, "CAccountManager: cannot save the default account %d", id);
  if (id == m_nSavedDefaultId) return;
  SetDefaultAccount(id);
  m_nSavedDefaultId = id;
}

void CAccountManager::SwitchDefaultAccount(bool next) {}

void CAccountManager::NotifyDefaultAccountChanged() {
  QyxMsgHandler_NotifyApp(false, ACCOUNT_DEFAULT_CHANGED, 0, 0);
}

bool CAccountManager::IsAllowIPCall() { return kolbrin_GetConfigInt("EnableDirectIPCall") != 0; }

// Lamp and backlight get the same flag, true while there is no usable account. LineStateChange
// calls this after choosing the default, because GetUsableAccount looks at the default first.
void CAccountManager::ProcessAccountDeviceTip() {
  bool none = GetUsableAccount(false) == nullptr;
  tuvane_PostEvent(kLampNoAccount, none);
  backlight_RegisterEvent(BACK_LIGHT_ACCOUNT, none);
}

bool CAccountManager::MyHasUnreadVoiceMail(bool usableOnly) {
  for (const CAccount& account : m_listAccount) {
    if (usableOnly && !account.IsAccountUsable()) continue;
    if (account.GetUnReadVoiceMailCount() != 0) return true;
  }
  return false;
}
