#pragma once
// A bank of recorded keys standing in for a key module: it keeps, per key
// index, what a key object would have been made from.
#include <string>
#include <vector>

#include "DssKey/dsskey_file.h"

namespace dsskey_test {

struct RecordedKey {
  int index = -1;
  DssKey_Type code = -1;
  bool hasItemData = false;
  DssKeyItemData data;  // the attributes as the key's type reads them
};

class KeyBankDouble : public IDssKeyBank {
 public:
  explicit KeyBankDouble(int bank, DssKeyDisplaySwitches switches = DssKeyDisplaySwitches())
      : m_bank(bank), m_switches(switches) {}

  int GetBankType() const override { return m_bank; }
  DssKeyDisplaySwitches GetDisplaySwitches() const override { return m_switches; }
  void ClearBank() override;
  void AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) override;
  void UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) override;

  void SetSwitches(DssKeyDisplaySwitches s) { m_switches = s; }
  // "code@index" of every key, "|" between them.
  std::string Codes() const;

  std::vector<RecordedKey> keys;
  std::vector<int> replaced;  // key indexes given to UpdateKeyInfo
  int clears = 0;
  int outOfOrder = 0;    // AddKey calls whose index was not the next position
  int invalidCodes = 0;  // keys requested for codes that make no key

 private:
  RecordedKey Make(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) const;
  int m_bank;
  DssKeyDisplaySwitches m_switches;
};

}  // namespace dsskey_test
