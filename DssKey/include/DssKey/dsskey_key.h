#pragma once
// The base classes of every programmable key.
//
// A key belongs to its module (CBaseModule), which creates it through the
// type-code factory, initialises it (InitDssKey), lets it read its item
// (LoadFromFile), shows it and destroys it when the bank is cleared or the
// key replaced. Keys that place a call or are tied to a call session derive
// from CDssKeyBindSession, whose CallOutByDsskey is the common dialling
// routine over the main program's talk logic. Everything runs on the GUI
// thread.
#include <string>

#include "DssKey/dsskey_types.h"
#include "qyx/xmltree.h"

class CBaseModule;

// A text marked for translation: "?`", the text's length in bytes written
// with "%02d", then the text ("Conference" gives "?`10Conference"). The GUI
// translates labels that carry the marker when it draws them.
std::string AddTranslateFlag(const char* text);

class CDssKey {
 public:
  virtual ~CDssKey();
  // Stores the key index and the owning module; called right after the key
  // is made and before LoadFromFile.
  virtual void InitDssKey(int index, CBaseModule* module);
  // Reads the key's attributes from its itemdata element; null changes nothing.
  virtual void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) = 0;
  // The key's action; true when the press was handled.
  virtual bool OnKeyPress() = 0;
  // Fills the display record with at least type, index and label; with
  // useDefaultLabel an empty label gives the key's default label, marked for
  // translation. A null record changes nothing.
  virtual void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) = 0;
  // A remote-status byte; the base key ignores it.
  virtual void UpdateRemoteStatus(char status);
  // A thread-timer expiry; true when the id is the key's own timer.
  virtual bool OnTimer(unsigned timerId);

  int GetDsskeyIndex() const { return m_iIndex; }
  int GetDsskeyType() const { return m_iType; }
  CBaseModule* GetModule() const { return m_pModule; }
  std::string GetLabel() const { return m_strLabel; }
  // True for the types whose state comes from the remote-status byte.
  bool IsStatusCtrlByRemote() const { return DssKey_IsStatusCtrlByRemote(m_iType); }
  // Redraws the key with the given display state: a fresh record filled by
  // SetDataForUI(record, true), its status replaced, shown by the module.
  void UpdateStatus(int status);

 protected:
  explicit CDssKey(int type) : m_iType(type) {}
  CDssKey(const CDssKey&) = delete;
  CDssKey& operator=(const CDssKey&) = delete;

  int m_iIndex = -1;
  int m_iType = -1;
  CBaseModule* m_pModule = nullptr;
  std::string m_strLabel;
};

// How a key asks the talk logic to place its call.
struct CallOut_Param {
  int m_iKeyIndex = -1;      // set for a dialog pickup of the monitored party's call
  bool m_bIntercom = false;  // set for an intercom call
};

class CDssKeyBindSession : public CDssKey {
 public:
  // Drops every binding of a call session to this key first.
  ~CDssKeyBindSession() override;
  // The number the talk logic dials for this key.
  virtual std::string GetCallOutNumber() = 0;
  // The account the call uses; the base key answers its account field.
  virtual int GetRealAccount() { return m_iAccount; }

  // The common dialling routine (below); true when handled.
  bool CallOutByDsskey();
  CallOut_Param& GetCallOutParam() { return m_callOutParam; }

 protected:
  explicit CDssKeyBindSession(int type) : CDssKey(type) {}

  CallOut_Param m_callOutParam;
  int m_iAccount = -1;
};
