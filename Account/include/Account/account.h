#pragma once
// One telephone line: a SIP account loaded from its per-account
// configuration file, or the PSTN line. The record keeps only the line's
// id, its line state, the last registration failure, the voice-mail counts
// and the hosted-feature synchronisation flags; every other property is read
// from the configuration store on each call, so a changed setting applies
// without a reload. The record also posts the line's call-control messages
// to the line's SIP client thread.
//
// GUI thread only; no locks.
#include <string>

// Line states, passed as plain integers.
typedef int LINE_STATE;
enum {
  LINE_STATE_DISABLED = 0,
  LINE_STATE_REGISTERED = 2,
  LINE_STATE_REGISTER_FAILED = 3,
  LINE_STATE_REGISTERING = 4,
  LINE_STATE_DEFAULT = 5,  // registered and the default account
};

// Audio/video type of a call; its values belong to the line process and the
// talk logic and pass through unchanged.
typedef int CALL_AV_TYPE;

// Id of the PSTN line.
enum { PSTN_ACCOUNT_ID = -2 };

// Messages to the SIP client thread of a line.
enum {
  ACCOUNT_MSG_REFRESH_STATE = 0x40002,
  ACCOUNT_MSG_CALL_INVITE = 0x40003,
  ACCOUNT_MSG_CALL_HANGUP = 0x40004,
  ACCOUNT_MSG_SEND_DTMF = 0x40005,
  ACCOUNT_MSG_SET_HOLD = 0x40006,
  ACCOUNT_MSG_ACCEPT_CALL = 0x40007,
  ACCOUNT_MSG_REFUSE_CALL = 0x40008,
  ACCOUNT_MSG_FORWARD = 0x40009,
  ACCOUNT_MSG_TRANSFER = 0x4000A,
  ACCOUNT_MSG_TEXT_MESSAGE = 0x4000B,
  ACCOUNT_MSG_CONTROL_VIDEO = 0x4000D,
  ACCOUNT_MSG_CONTROL_AD = 0x40011,
  ACCOUNT_MSG_INFO_REQUEST = 0x40021,
};

// Notification to the GUI: wParam the account id, lParam the old state
// (the initial state after loading).
enum { ACCOUNT_STATUS_CHANGED = 0x849 };

class CAccount {
 public:
  CAccount();
  CAccount(const CAccount& other) = default;
  CAccount& operator=(const CAccount& other) = default;

  // Records compare (and sort) by id only.
  bool operator<(const CAccount& o) const { return m_nAccountId < o.m_nAccountId; }
  bool operator>(const CAccount& o) const { return m_nAccountId > o.m_nAccountId; }
  bool operator==(const CAccount& o) const { return m_nAccountId == o.m_nAccountId; }
  bool operator!=(const CAccount& o) const { return m_nAccountId != o.m_nAccountId; }
  bool operator>=(const CAccount& o) const { return m_nAccountId >= o.m_nAccountId; }
  bool operator<=(const CAccount& o) const { return m_nAccountId <= o.m_nAccountId; }

  // Loading. id -2 makes the PSTN line; a negative id is taken from the
  // file name ("sipAccount<N>.cfg"). False for a null path, a missing file
  // or a file name without a number.
  bool LoadAccountFromConfig(const char* path, int id);
  bool LoadAccountFromPSTN();

  // Fields.
  int GetAccountId() const { return m_nAccountId; }
  LINE_STATE GetAccountState() const { return m_eState; }
  // Stores a new state; when it differs, notifies ACCOUNT_STATUS_CHANGED
  // with the old one.
  void SetAccountState(LINE_STATE state);
  int GetRegisterFailId() const { return m_nRegisterFailId; }
  std::string GetRegisterFailInfo() const { return m_strRegisterFailInfo; }
  std::string GetConfigPath() const { return m_strConfigPath; }
  std::string GetLineThreadName() const { return m_strLineThreadName; }
  unsigned GetUnReadVoiceMailCount() const { return m_nUnReadVoiceMail; }
  void SetUnReadVoiceMailCount(unsigned count) { m_nUnReadVoiceMail = count; }
  unsigned GetReadedVoiceMailCount() const { return m_nReadVoiceMail; }
  void SetReadedVoiceMailCount(unsigned count) { m_nReadVoiceMail = count; }
  bool GetSyncSubscribeResult() const { return m_bSyncSubscribeResult; }
  void SetSyncSubscribeResult(bool value) { m_bSyncSubscribeResult = value; }
  bool GetDNDSyncAndOnStatus() const { return m_bDNDSyncAndOn; }
  void SetDNDSyncAndOnStatus(bool value) { m_bDNDSyncAndOn = value; }
  bool GetFASyncAndOnStatus() const { return m_bFASyncAndOn; }
  void SetFASyncAndOnStatus(bool value) { m_bFASyncAndOn = value; }

  // Kinds of record.
  bool IsAccountUsable() const;   // states 2 and 5
  bool IsSpecialAccount() const;  // direct IP or PSTN
  bool IsPSTNAccount() const;
  bool IsDirectIPAccount() const;

  // Properties, read from the configuration on every call (fixed values on
  // the PSTN line).
  bool IsAccountEnable() const;
  std::string GetUserName() const;
  std::string GetServerName() const;
  std::string GetRegisterName() const;
  std::string GetDisplayName() const;
  std::string GetLabel() const;
  std::string GetVoiceMailNumber() const;
  bool IsAutoAnswerEnable() const;
  int GetAutoAnswerTime() const;  // ms; 0 when auto answer is off
  std::string GetRingFile() const;
  bool IsOpenLocalVideo() const;
  int GetDTMFType() const;
  int GetDefaultCallMode() const;
  int GetBLAType() const;
  std::string GetBLANumber() const;
  std::string GetBLFListCode() const;
  std::string GetBLFListBargeInCode() const;
  int GetConfType() const;
  std::string GetConfURI() const;
  bool IsTLSEncrypt() const;
  bool IsSaveMissCallLog() const;

  // Level-3 trace of the record.
  void PrintAccoutInfo() const;

  // Posts message id to the line's SIP client thread; true only when the
  // thread exists and the post succeeded.
  bool PostMalvekThreadMsg(int id, unsigned wParam, int lParam) const;
  bool PostMalvekThreadMsgEx(int id, unsigned wParam, int lParam, int size, const void* data) const;

  // Call control on this line; each returns the post result.
  bool RefreshAccountState() const;
  bool CallInvite(int call, CALL_AV_TYPE av, int add, const char* uri) const;
  bool CallHangUp(int call) const;
  bool SendDTMF(int call, int key) const;
  bool SendIFrameRequest(int call) const;
  bool SetHold(int call, bool hold, bool second) const;
  bool AcceptCall(int call, CALL_AV_TYPE av) const;
  bool RefuseCall(int call) const;
  bool RequestForward(int call, const char* target) const;
  bool RequestTransfer(int call, int value, const char* target) const;
  bool SendTextMessage(const char* to, const char* text) const;
  bool ControlVideoType(int call, int value) const;
  bool ControlAD(int call, bool on) const;
  bool SendInfoRequest(int call, int size, const void* data) const;

  // Line-state report of the SIP side: action URL, flags, state and the
  // failure id and text from info (<info failid="N" failreason="..."/>).
  // False, keeping every field, for an account that is not enabled.
  bool LineStateChange(LINE_STATE state, char* info);
  void SendActionURL(LINE_STATE state) const;
  void NotifyAccountStatusChanged(LINE_STATE value) const;

 private:
  std::string MyKey(const char* key) const;
  int MyGetInt(const char* key) const;
  std::string MyGetString(const char* key) const;

  int m_nAccountId;
  LINE_STATE m_eState;
  int m_nRegisterFailId;
  std::string m_strRegisterFailInfo;
  bool m_bPSTN;
  unsigned m_nReadVoiceMail;
  unsigned m_nUnReadVoiceMail;
  std::string m_strLineThreadName;
  std::string m_strConfigPath;
  bool m_bSyncSubscribeResult;
  bool m_bDNDSyncAndOn;
  bool m_bFASyncAndOn;
};
