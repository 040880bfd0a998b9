#pragma once
// The keys whose state comes from the SIP stack's remote-status array: the
// BLF family (BLF key 16, BLF-list key 39, intercom key 14; base
// CDssKeyBLFBase) and the shared-line appearance (21, CDssKeyBLA). The key
// manager feeds them the bytes, resets them, counts the appearances of an
// account and lights the key-bar lamp from their states.
//
// Remote-status byte of the BLF family: bits 0-4 the state, bit 7 "the
// monitored call may be picked up", bits 5 and 6 carried along. States and
// the key status they are shown with: 0 idle 0, 1 ringing 1, 2 talking 2,
// 3 unknown 3, 19 hold 4; any other byte is stored but not drawn.
// Shared-line states 4 to 13 are shown as they are, anything else as 13.
//
// The creators of the four codes are registered with the factory by the
// library. GUI thread only.
#include <string>

#include "DssKey/dsskey_key.h"

class CDssKeyBLFBase : public CDssKeyBindSession {
 public:
  // Stores and draws a new byte (see the header comment); the same byte
  // again changes nothing except on a BLF-list key, and a key without a
  // number keeps its state. Updates the key-bar lamp.
  void UpdateRemoteStatus(char status) override;
  // Offers the press to a ringing call (focused single session in its
  // ringing routine); true when that call took it.
  bool OnKeyPress() override;
  static int MapStatusToUI(int state);
  int GetRemoteStatusNoMode() const { return DssKey_BlfState(static_cast<char>(m_ucRemoteStatus)); }
  int GetRemoteStatus() const { return DssKey_BlfRemoteStatus(static_cast<char>(m_ucRemoteStatus)); }
  int GetPickupStatus() const { return DssKey_BlfCanPickup(static_cast<char>(m_ucRemoteStatus)) ? 0x80 : 0; }
  std::string GetValue() const { return m_strValue; }
  std::string GetExtension() const { return m_strExtension; }
  int GetLineID() const { return m_iAccount; }

 protected:
  explicit CDssKeyBLFBase(int type) : CDssKeyBindSession(type) {}
  std::string m_strValue;
  std::string m_strExtension;
  unsigned char m_ucRemoteStatus = 3;
};

// Monitors one number: "line" is the account id, "value" the number,
// "extension" what is dialled while the monitored party rings.
class CDssKeyBLF : public CDssKeyBLFBase {
 public:
  CDssKeyBLF() : CDssKeyBLFBase(DT_BLF) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // The ringing-call offer, else a call-out when there is a number; true.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // Not ringing: the value. Ringing: the extension; with the pickup bit and
  // "AccountDialogPickup" 1 of the account a dialog pickup (the value when
  // there is no extension), the key's array index in CallOut_Param. Every
  // other call-out resets that index to -1.
  std::string GetCallOutNumber() override;
};

// One entry of the account's presence list.
class CDssKeyBLFList : public CDssKeyBLFBase {
 public:
  CDssKeyBLFList() : CDssKeyBLFBase(DT_BLFLIST) { m_strLabel = "BLF List"; }
  // "line" (account id): a changed one resets the entry; "extension".
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // Ringing (1) or talking (2): the account's BLF-list or barge-in code
  // ("*97" when the account is gone) followed by the extension, or the
  // value without one; otherwise the value.
  std::string GetCallOutNumber() override;
  void SetLabel(const std::string& label) { m_strLabel = label; }
  void SetValue(const std::string& value) { m_strValue = value; }
  void SetExt(const std::string& ext) { m_strExtension = ext; }
  // Back to an empty entry: label "BLF List", state 3 (redrawn), value and
  // extension emptied.
  virtual void ResetDsskeyInfo();
};

// Intercom: "line" is the account id + 1; with "IntercomLedEnable" 1 the
// extension goes in front of the value.
class CDssKeyIntercom : public CDssKeyBLFBase {
 public:
  CDssKeyIntercom() : CDssKeyBLFBase(DT_INTERCOM) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  std::string GetCallOutNumber() override;
};

// One appearance of a shared line: "line" is the account id, "value" the
// appearance number.
class CDssKeyBLA : public CDssKeyBindSession {
 public:
  CDssKeyBLA() : CDssKeyBindSession(DT_BLA) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // By the bound or focused session and the appearance's state.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // A changed byte is stored and drawn (4 to 13 as they are, others 13);
  // the key-bar lamp follows.
  void UpdateRemoteStatus(char status) override;
  std::string GetCallOutNumber() override { return m_strValue; }
  static int MapStatusToUI(int state) { return DssKey_BlaShownState(static_cast<char>(state)); }
  int GetLineID() const { return m_iAccount; }
  int GetRemoteStatus() const { return m_ucRemoteStatus; }
  std::string GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
  unsigned char m_ucRemoteStatus = 13;
};
