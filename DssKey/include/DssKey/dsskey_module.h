#pragma once
// A key module: one bank of programmable keys over one key file. It owns the
// bank's key objects in key order (position n holds key index n), creates
// them through the type-code factory, loads and repairs its file, hands
// display records to the key UI and offers timer expiries to its keys.
//
// The factory is a table of creators, one per key-type code: each key class
// registers its creator (DssKey_RegisterCreator), usually from a static
// initialiser in its own source file.
//
// CBaseModule holds what both banks share; the line and memory modules add
// the file, the size, the UI bank, the array-index offset and the default
// key. GUI thread only.
#include <list>
#include <string>
#include <vector>

#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_key.h"
#include "qyx/msgqueue.h"

class CAccount;

// Makes a new key object of one type code (the module initialises it).
typedef CDssKey* (*DssKeyCreator)();

// Registers the creator of a valid code; false for an invalid code, a null
// creator or a code that already has one.
bool DssKey_RegisterCreator(DssKey_Type code, DssKeyCreator creator);
// True when the code has a creator.
bool DssKey_HasCreator(DssKey_Type code);
// Puts creator in place of the code's creator and answers the one it
// replaced (null when there was none); a null creator leaves the code
// without one. Nothing (null) for an invalid code. Tests of the module core
// put their key doubles in with it and the library's classes back after.
DssKeyCreator DssKey_SetCreator(DssKey_Type code, DssKeyCreator creator);

class CBaseModule : public IDssKeyBank {
 public:
  ~CBaseModule() override;  // destroys the keys

  virtual std::string GetFullPath() const = 0;
  virtual int GetKeyNum() const = 0;
  // (ValidateDsskeyFile: IDssKeyBank's, the bank's repair rule.)
  // Hands a display record to the key UI; nothing for null. The record stays
  // the caller's.
  virtual void ShowDsskey(DssKeyLogicData* record) = 0;
  // Offers a timer id to the keys in order; true as soon as one took it.
  virtual bool OnTimer(unsigned timerId);
  // The array index of a key index of this bank.
  virtual int GetOffsetKeyIndex(int index) const = 0;
  // An account changed its state (0x849: wParam the account id, lParam the
  // old state): the bank's line keys follow it. True.
  virtual bool OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) = 0;
  // The bank's default key for an index, initialised with it and this
  // module: an N/A key (null when no creator is registered for it).
  virtual CDssKey* CreateDefaultDsskey(int index);

  // Full load with validation and repair; see DssKey_LoadBank.
  DssKeyLoadResult LoadFromFile();
  void ClearKeyList();
  // The key at a position, null when there is none (negative too).
  CDssKey* GetDSSKey(int index) const;
  // Puts key at a position without destroying the one there; nothing when
  // the position does not exist.
  void SetDSSKey(int index, CDssKey* key);
  int GetModuleType() const { return m_iModuleType; }
  int KeyCount() const { return static_cast<int>(m_keys.size()); }

  // The factory: a new key of the code, or null with a warning trace.
  CDssKey* CreateDsskey(DssKey_Type code);
  bool IsValidDsskeyType(DssKey_Type code) const { return DssKey_IsValidType(code); }
  int GetDssKeyType(const std::string& name) const { return DssKey_GetTypeByName(name); }

  // Replaces the key at index from a re-read item (no validation). The new
  // key is made before the old one goes; when the factory makes none, the
  // bank's default key takes the position.
  void UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) override;
  // One display record per key in bank order (default labels allowed).
  void SetDataListToUI(std::list<DssKeyLogicData>& list);
  // Whether a local group item may be shown under the blacklist switch.
  bool IsBlackListShow(QYX_FileHelper::xmlElement* item) const;
  // Replaces the keys the directory settings hide: code 45 local group keys
  // on the blacklist group, code 46 hosted-directory group keys.
  void HideDsskey(DssKey_Type code);
  // Replaces the key at a position by the bank's default key and shows it.
  void DsskeyInstead(int position);
  // Resets the BLF-list keys of the account, in key order up to the first
  // empty position.
  void ResetBLFListDsskeyByLineId(int accountId);
  // The first line key that really uses the account and that no call
  // session is bound to; null for a null account or when there is none.
  CDssKey* GetUnboundLineDsskey(CAccount* account) const;

  // The display switches, as the key manager last read them (from the
  // configuration until it sets them).
  void SetDisplaySwitches(const DssKeyDisplaySwitches& switches) { m_switches = switches; }
  bool IsBroadsoftActive() const { return m_switches.broadsoftActive; }
  bool BlackListSwitch() const { return m_switches.blackListShow; }

  // IDssKeyBank
  int GetBankType() const override { return m_iModuleType; }
  DssKeyDisplaySwitches GetDisplaySwitches() const override { return m_switches; }
  void ClearBank() override { ClearKeyList(); }
  void AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) override;

 protected:
  explicit CBaseModule(int moduleType);
  CBaseModule(const CBaseModule&) = delete;
  CBaseModule& operator=(const CBaseModule&) = delete;

  // Fills a fresh record from the key (default labels) and shows it.
  void ShowKey(CDssKey* key);

  std::vector<CDssKey*> m_keys;
  int m_iModuleType = -1;
  DssKeyDisplaySwitches m_switches;
};
