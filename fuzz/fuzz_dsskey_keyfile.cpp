// libFuzzer harness: the programmable keys' key files. The input is written
// as the memory-key and line-key files of a temporary root, then loaded with
// validation and repair (a repaired file is saved and mirrored), reloaded
// key by key and exported again. The first byte picks the display switches.
// Whatever the bytes, a full load hands the bank only valid codes, in key
// order and within the bank, and a reload only keys of the bank.
//
// Build: as fuzz_dsskey_keylist.cpp, with this file in its place.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "DssKey/dsskey_file.h"
#include "qyx/file.h"
#include "qyx/root.h"

namespace {

std::string g_root;

// A bank that checks what the key files hand it.
class FuzzBank : public IDssKeyBank {
 public:
  FuzzBank(int bank, DssKeyDisplaySwitches s) : m_bank(bank), m_switches(s) {}
  int GetBankType() const override { return m_bank; }
  DssKeyDisplaySwitches GetDisplaySwitches() const override { return m_switches; }
  void ClearBank() override { m_keys = 0; }
  void AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) override {
    // A full load makes only valid keys, in key order, within the bank.
    if (!DssKey_IsValidType(code) || index != m_keys || index >= DssKey_GetBankKeyNum(m_bank)) __builtin_trap();
    DssKey_ReadItemData(code, itemdata);
    ++m_keys;
  }
  void UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) override {
    if (item == nullptr || index < 0 || index >= DssKey_GetBankKeyNum(m_bank)) __builtin_trap();
    DssKey_ReadItemData(DssKey_ReadItemType(item), item->FindChildElement("itemdata"));
  }

 private:
  int m_bank;
  DssKeyDisplaySwitches m_switches;
  int m_keys = 0;
};

void WriteRaw(const char* logical, const uint8_t* data, size_t size) {
  std::ofstream out(qyx::RealPath(logical), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the system has it: every repair is an atomic, synced write.
  char shm[] = "/dev/shm/fuzz_dsskey_XXXXXX";
  char tmp[] = "/tmp/fuzz_dsskey_XXXXXX";
  char* dir = mkdtemp(shm);
  if (dir == nullptr) dir = mkdtemp(tmp);
  if (dir == nullptr) abort();
  g_root = dir;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
  });
  qyx::SetRoot(dir);
  qyx::MakeDirectories("/config/data");
  qyx::MakeDirectories("/config/user");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  DssKeyDisplaySwitches switches;
  switches.broadsoftActive = (data[0] & 1) != 0;
  switches.blackListShow = true;  // the blacklist check asks the directory; the files are the target here
  ++data;
  --size;
  WriteRaw(kDssKeyMemKeyFile, data, size);
  WriteRaw(kDssKeyLineKeyFile, data, size);
  FuzzBank mem(DMT_MEMKEY_MODULE, switches), line(DMT_LINEKEY_MODULE, switches);
  DssKey_LoadBank(mem);
  DssKey_LoadBank(line);
  static const char kAll[] = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21";
  DssKey_UpdateKeysInfo(kAll, sizeof(kAll), &line, &mem);
  DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false);
  return 0;
}
