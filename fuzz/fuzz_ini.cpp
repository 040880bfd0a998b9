// libFuzzer harness: the base library's INI files. The input is an INI file
// of a temporary root; reading it never fails hard, a value written into it
// reads back, and the values of the other keys stay as they were.
#include <string>

#include "fuzz_common.h"
#include "qyx/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const char* file = "/config/user/fuzz.ini";
  fuzzing::WriteFile(file, data, size);
  PROFILE_HANDLE profile = profileOpen(file);
  std::string before;
  if (profile != nullptr) {
    REGISTRY_HANDLE reg = registryOpen(profile, "Account");
    char buffer[16];
    registryGetString(reg, "nDefaultAccount", buffer, "x");
    FUZZ_CHECK(std::string(buffer).size() < sizeof buffer);
    before = registryGetString(reg, "name", "<none>");
    profileClose(profile);
  }
  const std::string other = qyxGetProfileString(file, "Account", "name", "<none>");
  if (profile != nullptr) FUZZ_CHECK(other == before);  // both readers agree
  if (qyxSetProfileString(file, "Fuzz", "key", "value 1")) {
    FUZZ_CHECK(qyxGetProfileString(file, "Fuzz", "key", "") == "value 1");
    FUZZ_CHECK(qyxGetProfileString(file, "Account", "name", "<none>") == other);
  }
  return 0;
}
