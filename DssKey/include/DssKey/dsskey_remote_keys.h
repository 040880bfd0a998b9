#pragma once
// The key families whose state comes from the SIP stack's remote-status
// array: the BLF family (BLF, BLF-list and intercom keys, CDssKeyBLFBase)
// and the shared-line appearances (CDssKeyBLA). The key manager feeds them
// the bytes, resets them, counts the appearances of an account and lights
// the key-bar lamp from their states; it knows them only by these classes.
//
// The concrete keys derive from these classes and add their loading,
// presses, display records and call-out numbers.
#include <string>

#include "DssKey/dsskey_key.h"

class CDssKeyBLFBase : public CDssKeyBindSession {
 public:
  // Stores the byte and redraws the key with MapStatusToUI of its state.
  void UpdateRemoteStatus(char status) override;
  // The shown key status of a state: 0, 1, 2, 3 as they are, 19 (hold) 4,
  // anything else 3.
  static int MapStatusToUI(int state);
  int GetRemoteStatusNoMode() const { return DssKey_BlfState(static_cast<char>(m_ucRemoteStatus)); }
  int GetRemoteStatus() const { return DssKey_BlfRemoteStatus(static_cast<char>(m_ucRemoteStatus)); }
  int GetPickupStatus() const { return DssKey_BlfCanPickup(static_cast<char>(m_ucRemoteStatus)) ? 0x80 : 0; }
  std::string GetValue() const { return m_strValue; }
  int GetLineID() const { return m_iAccount; }

 protected:
  explicit CDssKeyBLFBase(int type) : CDssKeyBindSession(type) {}
  std::string m_strValue;
  std::string m_strExtension;
  unsigned char m_ucRemoteStatus = 3;
};

// The BLF-list key: filled from the account's presence list.
class CDssKeyBLFList : public CDssKeyBLFBase {
 public:
  void SetLabel(const std::string& label) { m_strLabel = label; }
  void SetValue(const std::string& value) { m_strValue = value; }
  void SetExt(const std::string& ext) { m_strExtension = ext; }
  // Back to an empty entry: label "BLF List", state 3 (redrawn), value and
  // extension emptied.
  virtual void ResetDsskeyInfo();

 protected:
  CDssKeyBLFList() : CDssKeyBLFBase(DT_BLFLIST) { m_strLabel = "BLF List"; }
};

// One appearance of a shared line (code 21).
class CDssKeyBLA : public CDssKeyBindSession {
 public:
  // Stores the byte; redraws with MapStatusToUI when it changed.
  void UpdateRemoteStatus(char status) override;
  // 4 to 13 as they are, anything else 13.
  static int MapStatusToUI(int state) { return DssKey_BlaShownState(static_cast<char>(state)); }
  int GetLineID() const { return m_iAccount; }
  int GetRemoteStatus() const { return m_ucRemoteStatus; }

 protected:
  CDssKeyBLA() : CDssKeyBindSession(DT_BLA) {}
  unsigned char m_ucRemoteStatus = 13;
};
