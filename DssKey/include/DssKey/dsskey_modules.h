#pragma once
// The two banks: line keys (bank 0, /config/data/linekey.xml, four keys,
// array indexes 18 on, default key a Line key on the account of its index)
// and memory keys (bank 1, /config/data/memkey.xml, eighteen keys, default
// key N/A).
#include "DssKey/dsskey_module.h"

class CLineKeyModule : public CBaseModule {
 public:
  CLineKeyModule() : CBaseModule(DMT_LINEKEY_MODULE) {}
  std::string GetFullPath() const override { return kDssKeyLineKeyFile; }
  int GetKeyNum() const override { return GetLineKeyNum(); }
  // dsskeyUI_RefreshDsskey(record, 0).
  void ShowDsskey(DssKeyLogicData* record) override;
  int GetOffsetKeyIndex(int index) const override { return index + GetMemKeyNum(); }
  // Per line key: one without configured account resolves its account
  // again; one bound to the changed account redraws with its state.
  bool OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) override;
  // A Line key on the account whose id is the index.
  CDssKey* CreateDefaultDsskey(int index) override;
};

class CMemKeyModule : public CBaseModule {
 public:
  CMemKeyModule() : CBaseModule(DMT_MEMKEY_MODULE) {}
  std::string GetFullPath() const override { return kDssKeyMemKeyFile; }
  int GetKeyNum() const override { return GetMemKeyNum(); }
  // dsskeyUI_RefreshDsskey(record, 1).
  void ShowDsskey(DssKeyLogicData* record) override;
  int GetOffsetKeyIndex(int index) const override { return index; }
  // Per line key: one bound to the changed account redraws with its state;
  // otherwise one without configured account resolves its account again.
  bool OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) override;
};
