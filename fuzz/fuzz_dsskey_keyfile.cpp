// libFuzzer harness: the programmable keys' key files. The input (after its
// first byte, which picks the hosted-directory switch) is written as the
// memory-key and line-key files of a temporary root, then both banks are
// loaded with validation and repair (a repaired file is saved and mirrored),
// every key is reloaded from a key list and the memory file exported again.
// Whatever the bytes, a full load hands a bank only valid codes, in key order
// and within the bank, a reload only keys of the bank, and a file is
// rewritten only when it loaded.
#include <string>

#include "DssKey/dsskey_file.h"
#include "fuzz_common.h"
#include "qyx/file.h"
#include "qyx/xmlfile.h"

namespace {

// A bank that checks what the key files hand it.
class FuzzBank : public IDssKeyBank {
 public:
  FuzzBank(int bank, DssKeyDisplaySwitches s) : m_bank(bank), m_switches(s) {}
  int GetBankType() const override { return m_bank; }
  DssKeyDisplaySwitches GetDisplaySwitches() const override { return m_switches; }
  void ClearBank() override { m_keys = 0; }
  void AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) override {
    FUZZ_CHECK(DssKey_IsValidType(code));
    FUZZ_CHECK(index == m_keys && index < DssKey_GetBankKeyNum(m_bank));
    DssKey_ReadItemData(code, itemdata);
    ++m_keys;
  }
  void UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) override {
    FUZZ_CHECK(item != nullptr && index >= 0 && index < DssKey_GetBankKeyNum(m_bank));
    DssKey_ReadItemData(DssKey_ReadItemType(item), item->FindChildElement("itemdata"));
  }

 private:
  int m_bank;
  DssKeyDisplaySwitches m_switches;
  int m_keys = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > size_t{64} * 1024) return 0;
  fuzzing::UseMemoryRoot();
  DssKeyDisplaySwitches switches;
  switches.broadsoftActive = (data[0] & 1) != 0;
  switches.blackListShow = true;  // the blacklist check asks the directory; the key files are the target here
  ++data;
  --size;
  fuzzing::WriteFile(kDssKeyMemKeyFile, data, size);
  fuzzing::WriteFile(kDssKeyLineKeyFile, data, size);
  const std::string before(reinterpret_cast<const char*>(data), size);
  QYX_FileHelper::xmlFile probe;
  const bool loads = probe.LoadFromFile(kDssKeyMemKeyFile) != 0;

  FuzzBank mem(DMT_MEMKEY_MODULE, switches), line(DMT_LINEKEY_MODULE, switches);
  const DssKeyLoadResult result = DssKey_LoadBank(mem);
  if (!loads) {
    FUZZ_CHECK(result == DSSKEY_LOAD_NOT_PARSED);
    FUZZ_CHECK(QYX_FileHelper::qyxDumpTextFileA(kDssKeyMemKeyFile) == before);
  }
  if (result == DSSKEY_LOAD_DONE || result == DSSKEY_LOAD_NO_ROOT)
    FUZZ_CHECK(QYX_FileHelper::qyxDumpTextFileA(kDssKeyMemKeyFile) == before);
  DssKey_LoadBank(line);
  static const char kAll[] = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21";
  FUZZ_CHECK(DssKey_UpdateKeysInfo(kAll, sizeof(kAll), &line, &mem) >= 0);
  DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false);
  return 0;
}
