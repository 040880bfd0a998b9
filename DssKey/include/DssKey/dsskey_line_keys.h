#pragma once
// The N/A key (code 0: its press opens the key page at that key), the line
// key (code 15: bound to one account, shows its label and registration
// state, opens the dial screen or works the session bound to it) and the
// speed-dial key (code 13: dials its number). Their creators are registered
// with the factory by the library.
#include <string>

#include "Account/account.h"
#include "DssKey/dsskey_key.h"

class CDssKeyNA : public CDssKey {
 public:
  CDssKeyNA() : CDssKey(DT_NA) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // Nothing while a call session exists; else closes the key dialog and
  // opens the bank's key list page at this key.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
};

// Display states of a line key.
enum {
  DSSKEY_LINE_STATUS_NONE = -1,    // no account
  DSSKEY_LINE_STATUS_UNKNOWN = 0,  // registration failed or running, any other state
  DSSKEY_LINE_STATUS_STATE1 = 1,   // states 1 and 7
  DSSKEY_LINE_STATUS_REGISTERED = 2,
  DSSKEY_LINE_STATUS_SESSION = 3,  // a call session is bound to the key
  DSSKEY_LINE_STATUS_DISABLED = 4,
};

class CDssKeyLine : public CDssKeyBindSession {
 public:
  CDssKeyLine() : CDssKeyBindSession(DT_LINE) {}
  // "line" = account id + 1 (empty: none), then UpdateLineInfo.
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // The shared-line number of the configured account (type 2), else "".
  std::string GetCallOutNumber() override;

  int GetRealBindAccount() const { return m_iRealBindAccount; }
  // Configured and real bound account both become id (default line keys).
  void SetLine(int id);
  static int MapLineState(LINE_STATE state);
  void UpdateLineStatus(LINE_STATE state);
  void UpdateLineDsskeyStatus();
  // Resolves the real bound account (the configured one, else the first
  // usable ordinary account), its label, and redraws the key.
  void UpdateLineInfo();
  std::string GetLabelFromAccount(CAccount* account) const;
  std::string GetLabelOfRealAccount() const;
  int GetStatus();

 private:
  int m_iRealBindAccount = -1;
};

class CDssKeySpeedDial : public CDssKeyBindSession {
 public:
  CDssKeySpeedDial() : CDssKeyBindSession(DT_SPEEDDIAL) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // Nothing without a value; else the common dialling routine.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  std::string GetCallOutNumber() override { return m_strValue; }
  const std::string& GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
};
