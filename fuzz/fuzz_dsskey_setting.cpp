// libFuzzer harness: the key configuration page writing a key into a key
// file it did not write itself. The first input byte picks the key index
// (within the memory bank) and the record's page and sub type; the rest is
// the memory-key file of a temporary root. Whatever the bytes:
//   - a file that does not load is refused and left byte for byte, and so
//     is one whose edited text would not read back;
//   - after a write that succeeded the file loads, its first element (the
//     one the key library reads) is the root "dsskey", the item at the key
//     index carries the written type, and the key library loads the bank.
#include <string>

#include "DssKey/dsskey_file.h"
#include "Setting/dsskeysetting.h"
#include "fuzz_common.h"
#include "qyx/file.h"
#include "qyx/xmlfile.h"

namespace {

// Counts the keys the key library's full load hands the bank.
class CountingBank : public IDssKeyBank {
 public:
  int GetBankType() const override { return DMT_MEMKEY_MODULE; }
  DssKeyDisplaySwitches GetDisplaySwitches() const override {
    DssKeyDisplaySwitches s;
    s.broadsoftActive = s.blackListShow = true;
    return s;
  }
  void ClearBank() override { keys.clear(); }
  void AddKey(int, DssKey_Type code, QYX_FileHelper::xmlElement*) override { keys.push_back(code); }
  void UpdateKeyInfo(QYX_FileHelper::xmlElement*, int) override {}
  std::vector<DssKey_Type> keys;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > size_t{64} * 1024) return 0;
  fuzzing::UseMemoryRoot();
  const int keyIndex = data[0] % GetMemKeyNum();
  NS_SETTING::DssKeyData record;
  record.m_iType = (data[0] >> 4) % 11;  // 1: key event, sub type below
  record.m_iSubType = (data[0] >> 2) % 26;
  record.m_iLine = data[0] & 3;
  record.m_strValue = "100";
  record.m_strLabel = "L";
  ++data;
  --size;
  fuzzing::WriteFile(kDssKeyMemKeyFile, data, size);
  const std::string before(reinterpret_cast<const char*>(data), size);
  QYX_FileHelper::xmlFile probe;
  const bool loads = probe.LoadFromFile(kDssKeyMemKeyFile) != 0;

  const bool written =
      NS_SETTING::CDssKeyController::GetInstance()->SetDssKeyDataById(record, keyIndex, false);
  if (!loads) {
    FUZZ_CHECK(!written);
    FUZZ_CHECK(QYX_FileHelper::qyxDumpTextFileA(kDssKeyMemKeyFile) == before);
    return 0;
  }
  if (!written) {  // refused: the edited file would not read back
    FUZZ_CHECK(QYX_FileHelper::qyxDumpTextFileA(kDssKeyMemKeyFile) == before);
    return 0;
  }
  QYX_FileHelper::xmlFile after;
  FUZZ_CHECK(after.LoadFromFile(kDssKeyMemKeyFile) != 0);
  QYX_FileHelper::xmlElement* root = after.GetFirstChildElement();
  FUZZ_CHECK(root != nullptr && std::string(root->GetName()) == "dsskey");
  const std::string name = record.m_iType == 1
                               ? NS_SETTING::CDssKeyController::GetDssKeyNameByType(record.m_iSubType, true)
                               : NS_SETTING::CDssKeyController::GetDssKeyNameByType(record.m_iType, false);
  const int code = NS_SETTING::CDssKeyController::GetDssKeyType(name);
  // The key's item: the key index-th "item" child.
  QYX_FileHelper::xmlElement* item = root->FindChildElement("item");
  for (int i = 0; i < keyIndex && item != nullptr; ++i) {
    do {
      item = item->GetNextSiblingElement();
    } while (item != nullptr && std::string(item->GetName()) != "item");
  }
  FUZZ_CHECK(item != nullptr);
  FUZZ_CHECK(DssKey_ReadItemType(item) == code);
  CountingBank bank;
  const DssKeyLoadResult result = DssKey_LoadBank(bank);
  FUZZ_CHECK(result == DSSKEY_LOAD_DONE || result == DSSKEY_LOAD_REPAIRED ||
             result == DSSKEY_LOAD_REPAIR_UNSAVED);
  NS_SETTING::CDssKeyController::ReleaseInstance();
  return 0;
}
