/*
 * Turns one account number into a working line record. Loading fixes the id first, because the
 * configuration keys, the SIP client thread name and the special-line tests depend on it.
 * Properties are read through MyGetInt and MyGetString, with fixed answers on the PSTN line. Call
 * control packs its arguments into a message and posts it through PostMalvekThreadMsgEx, so true
 * means posted, not carried out. Reports from the SIP side arrive in LineStateChange, which sends
 * the action URL while the old state is still in place and then stores the new state and failure
 * details.
 */
#include "Account/account.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "ActionUR/actionurl_api.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace {

const char kPSTNName[] = "PSTN";
const char* const kPSTNThread = msgthreads::kPstnLine;
const char* const kLineThreadPrefix = msgthreads::kSipClientPrefix;
// Must equal the width 255 in the sscanf format of LineStateChange; the buffer there is one byte
// larger for the terminator.
const int kFailInfoMax = 255;

// The DTMF code a SIP line expects for a key.
int MySipDTMFCode(int key) {
  if (key >= '0' && key <= '9') return key - '0';
  if (key == '*') return 10;
  if (key == '#') return 11;
  // The letters follow on from 10 and 11, so 'B' gives 13. A value that is no key character passes
  // unchanged, which SendIFrameRequest relies on for its 20.
  if (key >= 'A' && key <= 'D') return 12 + (key - 'A');
  return key;
}

// The N of ".../sipAccount<N>.cfg"; -1 when the name has another form.
int MyIdFromPath(const char* path) {
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  int id = -1;
  int used = 0;
  // %n stores the number of characters read once .cfg has matched, so used stays 0 when the suffix
  // differs. For sipAccount3.cfg it is 15, where the name must end; sipAccount3.cfg.bak goes on
  // there and gives -1. %d also accepts a sign, so the id < 0 test keeps a file name from yielding
  // the PSTN id.
  if (std::sscanf(name, "sipAccount%d.cfg%n", &id, &used) != 1) return -1;
  if (used == 0 || name[used] != '\0' || id < 0) return -1;
  return id;
}

}  // namespace

CAccount::CAccount()
    : m_nAccountId(-1),
      m_eState(LINE_STATE_DISABLED),
      m_nRegisterFailId(0),
      m_bPSTN(false),
      m_nReadVoiceMail(0),
      m_nUnReadVoiceMail(0),
      m_bSyncSubscribeResult(false),
      m_bDNDSyncAndOn(false),
      m_bFASyncAndOn(false) {}

// ------------------------------------------------------------------ loading

bool CAccount::LoadAccountFromConfig(const char* path, int id) {
  if (id == PSTN_ACCOUNT_ID) return LoadAccountFromPSTN();
  if (!path || !QYX_MiscHelper::pathFileExist(path)) {
    qyxTrace(1, "CAccount: no account file [%s]", path ? path : "(null)");
    return false;
  }
  if (id < 0) {
    id = MyIdFromPath(path);
    if (id < 0) {
      qyxTrace(1, "CAccount: [%s] is no account file name", path);
      return false;
    }
  }
  // The id must be stored before the settings below are read, because MyKey builds the
  // configuration key from m_nAccountId.
  m_strConfigPath = path;
  m_nAccountId = id;
  char name[64];
  std::snprintf(name, sizeof name, "%s%d", kLineThreadPrefix, id);
  m_strLineThreadName = name;
  m_bPSTN = false;

  // A direct-IP line has no registration to wait for, so it starts as registered. The enable
  // switch is tested last and overrides either start state.
  m_eState = IsDirectIPAccount() ? LINE_STATE_REGISTERED : LINE_STATE_REGISTERING;
  if (!IsAccountEnable()) m_eState = LINE_STATE_DISABLED;
  // Called directly because SetAccountState would stay silent for a disabled account: the
  // constructor has already set that state.
  NotifyAccountStatusChanged(m_eState);
  return true;
}

// The flag and id are set before the state, so that NotifyAccountStatusChanged recognises a
// special line and sends nothing.
bool CAccount::LoadAccountFromPSTN() {
  m_bPSTN = true;
  m_nAccountId = PSTN_ACCOUNT_ID;
  SetAccountState(LINE_STATE_REGISTERED);
  m_strLineThreadName = kPSTNThread;
  return true;
}

void CAccount::SetAccountState(LINE_STATE state) {
  if (state == m_eState) return;
  LINE_STATE old = m_eState;
  m_eState = state;
  NotifyAccountStatusChanged(old);
}

// ------------------------------------------------------------------- kinds

bool CAccount::IsAccountUsable() const {
  return m_eState == LINE_STATE_REGISTERED || m_eState == LINE_STATE_DEFAULT;
}

bool CAccount::IsSpecialAccount() const { return IsDirectIPAccount() || IsPSTNAccount(); }

bool CAccount::IsPSTNAccount() const { return m_nAccountId == PSTN_ACCOUNT_ID || m_bPSTN; }

bool CAccount::IsDirectIPAccount() const { return MyGetInt("AccountDirectIP") != 0; }

// -------------------------------------------------------------- properties

std::string CAccount::MyKey(const char* key) const { return kolbrin_GetAccountConfigName(key, m_nAccountId); }

int CAccount::MyGetInt(const char* key) const { return kolbrin_GetConfigInt(MyKey(key)); }

std::string CAccount::MyGetString(const char* key) const { return kolbrin_GetConfigString(MyKey(key)); }

bool CAccount::IsAccountEnable() const {
  if (IsPSTNAccount()) return true;
  return MyGetInt("AccountEnable") != 0;
}

std::string CAccount::GetUserName() const {
  return IsPSTNAccount() ? kPSTNName : MyGetString("AccountUserName");
}

std::string CAccount::GetServerName() const {
  return IsPSTNAccount() ? kPSTNName : MyGetString("AccountSIPServerHost");
}

std::string CAccount::GetRegisterName() const {
  return IsPSTNAccount() ? kPSTNName : MyGetString("AccountRegisterName");
}

std::string CAccount::GetDisplayName() const {
  if (IsPSTNAccount()) return kPSTNName;
  std::string user = GetUserName();
  if (user.empty()) return std::string();
  std::string display = MyGetString("AccountDisplayName");
  return display.empty() ? user : display;
}

std::string CAccount::GetLabel() const {
  if (IsPSTNAccount()) return kPSTNName;
  std::string label = MyGetString("AccountLabel");
  return label.empty() ? GetDisplayName() : label;
}

std::string CAccount::GetVoiceMailNumber() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountVoiceMailNumber");
}

bool CAccount::IsAutoAnswerEnable() const {
  return IsPSTNAccount() ? false : MyGetInt("AccountAutoAnswerSwitch") != 0;
}

// The setting is multiplied by 1000 in 64 bits, since 2147484 would already overflow an int, and
// the result is capped at INT_MAX. The floor of 100 keeps a setting of 0 apart from the 0 that
// means off: 3 gives 3000, 0 gives 100.
int CAccount::GetAutoAnswerTime() const {
  if (IsPSTNAccount() || !IsAutoAnswerEnable()) return 0;
  long long ms = static_cast<long long>(MyGetInt("AccountAutoAnswerTimeout")) * 1000;
  ms = std::max(ms, 100LL);
  return static_cast<int>(std::min(ms, static_cast<long long>(INT_MAX)));
}

std::string CAccount::GetRingFile() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountRingFile");
}

bool CAccount::IsOpenLocalVideo() const {
  return IsPSTNAccount() ? false : MyGetInt("AccountActiveCamera") != 0;
}

int CAccount::GetDTMFType() const { return IsPSTNAccount() ? 2 : MyGetInt("AccountDTMFType"); }

int CAccount::GetDefaultCallMode() const {
  if (IsPSTNAccount()) return 3;
  int mode = MyGetInt("AccountCallMode");
  return mode == -1 ? 1 : mode;
}

int CAccount::GetBLAType() const { return IsPSTNAccount() ? 0 : MyGetInt("AccountBLAType"); }

std::string CAccount::GetBLANumber() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountBLANumber");
}

std::string CAccount::GetBLFListCode() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountBLFListCode");
}

std::string CAccount::GetBLFListBargeInCode() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountBLFListBargeInCode");
}

int CAccount::GetConfType() const { return IsPSTNAccount() ? 0 : MyGetInt("AccountConfType"); }

std::string CAccount::GetConfURI() const {
  return IsPSTNAccount() ? std::string() : MyGetString("AccountConfURI");
}

bool CAccount::IsTLSEncrypt() const { return IsPSTNAccount() ? false : MyGetInt("AccountTransport") == 2; }

bool CAccount::IsSaveMissCallLog() const {
  return IsPSTNAccount() ? true : MyGetInt("AccountMissCallLog") == 1;
}

void CAccount::PrintAccoutInfo() const {
  qyxTrace(3,
           "Account Id(%d) State(%d) DTMFType(%d) User(%s) Server(%s) Display(%s) FailId(%d) "
           "FailInfo(%s) VoiceMail(%s) Read(%u) UnRead(%u) DirectIP(%d) AutoAnswer(%d) "
           "AutoAnswerTime(%d) LocalVideo(%d) RingFile(%s)",
           m_nAccountId, m_eState, GetDTMFType(), GetUserName().c_str(), GetServerName().c_str(),
           GetDisplayName().c_str(), m_nRegisterFailId, m_strRegisterFailInfo.c_str(),
           GetVoiceMailNumber().c_str(), m_nReadVoiceMail, m_nUnReadVoiceMail, IsDirectIPAccount() ? 1 : 0,
           IsAutoAnswerEnable() ? 1 : 0, GetAutoAnswerTime(), IsOpenLocalVideo() ? 1 : 0,
           GetRingFile().c_str());
}

// ------------------------------------------------------------ line messages

bool CAccount::PostMalvekThreadMsg(int id, unsigned wParam, int lParam) const {
  return PostMalvekThreadMsgEx(id, wParam, lParam, 0, nullptr);
}

bool CAccount::PostMalvekThreadMsgEx(int id, unsigned wParam, int lParam, int size, const void* data) const {
  if (m_strLineThreadName.empty()) return false;
  if (size < 0 || (size > 0 && !data)) {
    qyxTrace(1, "CAccount: message 0x%X refused: bad extra data", static_cast<unsigned>(id));
    return false;
  }
  // The thread is looked up by name for each message, so no handle can go stale when a line thread
  // ends or restarts.
  QYX_MsgQueueHelper::chThreadRemote line(m_strLineThreadName.c_str());
  if (!line.IsValid()) {
    qyxTrace(2, "CAccount: no line thread %s for message 0x%X", m_strLineThreadName.c_str(),
             static_cast<unsigned>(id));
    return false;
  }
  int posted = size > 0 ? line.PostThreadMsgEx(static_cast<unsigned>(id), wParam, lParam, size, data)
                        : line.PostThreadMsg(static_cast<unsigned>(id), wParam, lParam);
  return posted != 0;
}

// Special lines have no registration to ask about and a disabled line is left alone; false then
// means that nothing was posted.
bool CAccount::RefreshAccountState() const {
  if (IsSpecialAccount() || m_eState == LINE_STATE_DISABLED) return false;
  return PostMalvekThreadMsg(ACCOUNT_MSG_REFRESH_STATE, static_cast<unsigned>(m_nAccountId), 0);
}

bool CAccount::CallInvite(int call, CALL_AV_TYPE av, int add, const char* uri) const {
  if (!uri) return false;
  // lParam carries the sum of av and add, not two separate values. The size counts the terminating
  // zero, so the URI 1001 travels as 5 bytes.
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_CALL_INVITE, static_cast<unsigned>(call), av + add,
                               static_cast<int>(std::strlen(uri)) + 1, uri);
}

bool CAccount::CallHangUp(int call) const {
  return PostMalvekThreadMsg(ACCOUNT_MSG_CALL_HANGUP, static_cast<unsigned>(call), 0);
}

// The PSTN line takes the key character itself, a SIP line the code: '#' goes out as 35 on PSTN
// and as 11 on SIP.
bool CAccount::SendDTMF(int call, int key) const {
  int code = IsPSTNAccount() ? key : MySipDTMFCode(key);
  return PostMalvekThreadMsg(ACCOUNT_MSG_SEND_DTMF, static_cast<unsigned>(call), code);
}

bool CAccount::SendIFrameRequest(int call) const {
  // The key is used without an account id, so the setting is shared by the lines. Its bytes go out
  // without a terminator, and the receiver has to use the size. Both paths send the code 20.
  std::string data = kolbrin_GetConfigString("IFrameData");
  if (data.empty()) return SendDTMF(call, 20);
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_SEND_DTMF, static_cast<unsigned>(call), 20,
                               static_cast<int>(data.size()), data.data());
}

bool CAccount::SetHold(int call, bool hold, bool second) const {
  // Two independent bits: hold adds 1 and second adds 2, so holding with second set sends 3 and
  // releasing it sends 2.
  int value = (hold ? 1 : 0) + (second ? 2 : 0);
  return PostMalvekThreadMsg(ACCOUNT_MSG_SET_HOLD, static_cast<unsigned>(call), value);
}

bool CAccount::AcceptCall(int call, CALL_AV_TYPE av) const {
  // -1 asks for the line's default call mode. Modes 1 and 3 are sent as 0, other modes as 1; on
  // the PSTN line -1 becomes 3 and is sent as 0.
  if (av == -1) av = GetDefaultCallMode();
  int value = (av == 1 || av == 3) ? 0 : 1;
  return PostMalvekThreadMsg(ACCOUNT_MSG_ACCEPT_CALL, static_cast<unsigned>(call), value);
}

bool CAccount::RefuseCall(int call) const {
  return PostMalvekThreadMsg(ACCOUNT_MSG_REFUSE_CALL, static_cast<unsigned>(call), 0);
}

bool CAccount::RequestForward(int call, const char* target) const {
  if (!target) return false;
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_FORWARD, static_cast<unsigned>(call), 0,
                               static_cast<int>(std::strlen(target)) + 1, target);
}

bool CAccount::RequestTransfer(int call, int value, const char* target) const {
  if (!target) return false;
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_TRANSFER, static_cast<unsigned>(call), value,
                               static_cast<int>(std::strlen(target)) + 1, target);
}

bool CAccount::SendTextMessage(const char* to, const char* text) const {
  if (!to || !text) return false;
  // Text and recipient travel in one block without a separator, so the two lengths are needed to
  // split it. The text Hi to 1001 becomes Hi1001 plus a zero, 7 bytes, with wParam 2 and lParam 4.
  std::string data(text);
  data += to;
  data.push_back('\0');
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_TEXT_MESSAGE, static_cast<unsigned>(std::strlen(text)),
                               static_cast<int>(std::strlen(to)), static_cast<int>(data.size()), data.data());
}

bool CAccount::ControlVideoType(int call, int value) const {
  return PostMalvekThreadMsg(ACCOUNT_MSG_CONTROL_VIDEO, static_cast<unsigned>(call), value);
}

bool CAccount::ControlAD(int call, bool on) const {
  return PostMalvekThreadMsg(ACCOUNT_MSG_CONTROL_AD, static_cast<unsigned>(call), on ? 1 : 0);
}

bool CAccount::SendInfoRequest(int call, int size, const void* data) const {
  if (size < 0 || (size > 0 && !data)) return false;
  return PostMalvekThreadMsgEx(ACCOUNT_MSG_INFO_REQUEST, static_cast<unsigned>(call), 0, size, data);
}

// ------------------------------------------------------------ state reports

bool CAccount::LineStateChange(LINE_STATE state, char* info) {
  // A switched-off account keeps its fields, so a late report cannot make it usable; a log-off is
  // still announced.
  if (!IsAccountEnable()) {
    if (state == LINE_STATE_DISABLED) SendActionURL(LINE_STATE_DISABLED);
    return false;
  }
  // Must come before SetAccountState: SendActionURL looks at the old m_eState to tell a fresh
  // log-on from a repeated report on the default account.
  if (state != m_eState && state != LINE_STATE_DISABLED) SendActionURL(state);

  // Cleared on each accepted report, even when the state is the same, so they have to be set again
  // afterwards.
  m_bSyncSubscribeResult = false;
  m_bDNDSyncAndOn = false;
  m_bFASyncAndOn = false;
  SetAccountState(state);

  if (info) {
    int failId = 0;
    char reason[kFailInfoMax + 1] = {0};
    // A failid of 403 with the reason Forbidden gives got 2 and fills both fields. An empty reason
    // stops the scan after the number, because the bracket pattern needs at least one character;
    // the id is then stored and the text cleared. Longer reasons are cut at 255 characters.
    int got = std::sscanf(info, "<info failid=\"%d\" failreason=\"%255[^\"]\"/>", &failId, reason);
    if (got >= 1) m_nRegisterFailId = failId;
    m_strRegisterFailInfo = got >= 2 ? reason : "";
    qyxTrace(1, "Account Id: %d, Fail Id: %d, Fail Info: %s", m_nAccountId, m_nRegisterFailId,
             m_strRegisterFailInfo.c_str());
  } else {
    m_nRegisterFailId = 0;
    m_strRegisterFailInfo.clear();
  }
  return true;
}

void CAccount::SendActionURL(LINE_STATE state) const {
  int event = 0;
  switch (state) {
    case LINE_STATE_REGISTERED:
      // The default account is already registered in state 5, so a report of state 2 for it is no
      // new log-on.
      if (m_eState != LINE_STATE_DEFAULT) event = ACTION_URL_LOG_ON;
      break;
    case LINE_STATE_REGISTER_FAILED:
      event = ACTION_URL_REGISTER_FAILED;
      break;
    case LINE_STATE_DISABLED:
      event = ACTION_URL_LOG_OFF;
      break;
    default:
      break;
  }
  if (event == 0) return;
  ActionUrlData data;
  data.active_user = GetUserName();
  data.active_host = GetServerName();
  data.active_url = "sip:" + data.active_user + "@" + data.active_host;
  ActionUR_SendUrlAndData(event, data);
}

void CAccount::NotifyAccountStatusChanged(LINE_STATE value) const {
  if (IsSpecialAccount()) return;
  qyxTrace(2, "QyxMsgHandler_NotifyApp ACCOUNT_STATUS_CHANGED(%d, %d, %d)!", ACCOUNT_STATUS_CHANGED,
           m_nAccountId, value);
  QyxMsgHandler_NotifyApp(false, ACCOUNT_STATUS_CHANGED, m_nAccountId, value);
}
