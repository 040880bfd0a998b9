#pragma once
// Keys that dial a configured string: pickup (9), group pickup (23) and
// voice mail (12), each on the account of "line" (counted from 1), call
// park (10), DTMF (11) and the prefix key (40), which opens the dial screen pre-filled with its value.
// Their creators are registered with the factory by the library.
#include <string>

#include "DssKey/dsskey_key.h"

class CDssKeyPickUp : public CDssKeyBindSession {
 public:
  CDssKeyPickUp() : CDssKeyPickUp(DT_PICKUP, "Pick Up") {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False without a value; else the common dialling routine.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  std::string GetCallOutNumber() override { return m_strValue; }
  const std::string& GetValue() const { return m_strValue; }

 protected:
  CDssKeyPickUp(int type, const char* defaultLabel)
      : CDssKeyBindSession(type), m_pDefaultLabel(defaultLabel) {}
  std::string m_strValue;

 private:
  const char* m_pDefaultLabel;
};

class CDssKeyGroupPickUp : public CDssKeyPickUp {
 public:
  CDssKeyGroupPickUp() : CDssKeyPickUp(DT_GROUPPICKUP, "Group Pick Up") {}
};

class CDssKeyVoiceMail : public CDssKeyPickUp {
 public:
  CDssKeyVoiceMail() : CDssKeyPickUp(DT_VOICEMAIL, "Voice Mail") {}
  // The value; without one the account's "VoiceNumber%d" of [Message] in
  // /config/user/user.ini, for 0 <= line < the number of accounts.
  std::string GetCallOutNumber() override;
};

class CSingleSession;

// Call park (10): parks the focused call on the park number (a talk call is
// blind-transferred there, a ringing call forwarded), fetches the call
// parked there, or calls the number. Its remote-status byte (BLF layout:
// state in the low bits, bit 7 pickup allowed) follows the manager's array
// while the key has a value; it only steers the press and is never shown.
class CDssKeyCallPark : public CDssKeyBindSession {
 public:
  CDssKeyCallPark() : CDssKeyBindSession(DT_CALLPARK) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // 0x82: a call is parked there, call the number; else park the focused
  // call; else fetch (the dialog pickup index only when it picks up).
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // Stores a changed byte when the key has a value; no redraw, no lamp.
  void UpdateRemoteStatus(char status) override;
  std::string GetCallOutNumber() override { return m_strValue; }

  // A value and a focused single session in a talk routine (account, hold
  // state 0) or a ringing routine.
  bool IsCallParkUsable();
  // Parks the focused call; true when it was parked (transfer posted or
  // ringing call forwarded).
  bool SetCallPark();
  // Posts the blind transfer of the session's talk call to the park number
  // (0x4000A to the call's SIP client) and ends the session. False, with
  // the call left up, when nothing was posted.
  bool BlindTransferForCallpark(CSingleSession* session, std::string number);
  bool CanFetchPark();
  bool HavingParkCall() const { return m_ucRemoteStatus == 0x82; }
  int GetRemoteStatus() const { return m_ucRemoteStatus & 0x7F; }
  int GetPickupStatus() const { return m_ucRemoteStatus & 0x80; }
  const std::string& GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
  unsigned char m_ucRemoteStatus = 3;
};

// A session key, since the talk logic takes session keys: during a call the
// focused session gets it as an unbound key.
class CDssKeyPrefix : public CDssKeyBindSession {
 public:
  CDssKeyPrefix() : CDssKeyBindSession(DT_PREFIX) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False without a value. No call: the dial screen with the value (account
  // -1), handled. During a call: the focused session takes the key.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  std::string GetCallOutNumber() override { return m_strValue; }
  std::string GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
};

// DTMF (11): sends its value into the running call, one valid character
// ('0'-'9', 'A'-'D', '*', '#') per 180 ms through the input hook; it stops
// at the end of the value or when the focused call's state code changes.
class CDssKeyCustom : public CDssKey {
 public:
  CDssKeyCustom() : CDssKey(DT_CUSTOM) {}
  ~CDssKeyCustom() override;
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False without a call, a value or a call-state code; else the key
  // dialog closes and the sequence starts (or goes on) one period later.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  bool OnTimer(unsigned timerId) override;
  // The focused call's state code: talking 2 (held 7, held by the far end
  // 8), 5, 6, else 1 with the call's flag, 0 without a call.
  int GetCustomStatus() const;
  int GetPosition() const { return m_iPosition; }

 private:
  void Stop();
  std::string m_strValue;
  int m_iCallStatus = 0;
  int m_iPeriod = 180;  // its address is the key's thread-timer id
  int m_iPosition = -1;
};
