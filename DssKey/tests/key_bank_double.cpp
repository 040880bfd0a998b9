/*
 * Stands in for a key module by recording what it is asked to make, so that a test can compare the
 * entries afterwards. AddKey appends and UpdateKeyInfo overwrites in place, both building the
 * entry through Make. ClearBank drops the entries but keeps the counters and the list of replaced
 * indexes.
 */
#include "key_bank_double.h"

namespace dsskey_test {

void KeyBankDouble::ClearBank() {
  keys.clear();
  ++clears;
}

RecordedKey KeyBankDouble::Make(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) const {
  RecordedKey k;
  k.index = index;
  k.code = code;
  k.hasItemData = itemdata != nullptr;
  k.data = DssKey_ReadItemData(code, itemdata);
  return k;
}

void KeyBankDouble::AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) {
  if (index != static_cast<int>(keys.size())) ++outOfOrder;
  if (!DssKey_IsValidType(code)) ++invalidCodes;
  keys.push_back(Make(index, code, itemdata));
}

void KeyBankDouble::UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) {
  // The index is noted before the checks, so a request with a null item or an index out of range
  // is still recorded though it changes no key.
  replaced.push_back(index);
  if (item == nullptr || index < 0 || index >= static_cast<int>(keys.size())) return;
  const DssKey_Type code = DssKey_ReadItemType(item);
  keys[index] = Make(index, code, item->FindChildElement("itemdata"));
}

std::string KeyBankDouble::Codes() const {
  std::string s;
  for (const RecordedKey& k : keys) {
    if (!s.empty()) s += "|";
    s += std::to_string(k.code) + "@" + std::to_string(k.index);
  }
  return s;
}

}  // namespace dsskey_test
