// libFuzzer harness: the auto-provision code file. The input is
// /config/system/autop_code.cfg; the parser loads it, and the code of the
// first section that has one is recognised as a code (or the start of one),
// with every field of the matched record within its width.
#include <cstring>
#include <string>

#include "Sorvel/autopcode.h"
#include "fuzz_common.h"
#include "qyx/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const char* file = "/config/system/autop_code.cfg";
  fuzzing::WriteFile(file, data, size);
  CAutoPCodePaser& parser = GetParserInstance();
  parser.Init();
  std::string first;
  if (PROFILE_HANDLE profile = profileOpen(file)) {
    for (int i = 1; i <= 50 && first.empty(); ++i) {
      REGISTRY_HANDLE reg = registryOpen(profile, ("autoprovision" + std::to_string(i)).c_str());
      if (reg == nullptr) continue;
      char code[256];
      registryGetString(reg, "code", code, "");
      first = code;
    }
    profileClose(profile);
  }
  if (!first.empty()) {
    const int r = parser.MatchAutoPCodePrefix(first);
    FUZZ_CHECK(r == 0 || r == 1);
    if (r == 1) {
      const autop_info* info = parser.GetMatchedAutopData();
      FUZZ_CHECK(info != nullptr);
      FUZZ_CHECK(strnlen(info->user, sizeof info->user) < sizeof info->user);
      FUZZ_CHECK(strnlen(info->password, sizeof info->password) < sizeof info->password);
      FUZZ_CHECK(strnlen(info->server_address, sizeof info->server_address) < sizeof info->server_address);
      FUZZ_CHECK(strnlen(info->name, sizeof info->name) < sizeof info->name);
      FUZZ_CHECK(strnlen(info->aes, sizeof info->aes) < sizeof info->aes);
      FUZZ_CHECK(strnlen(info->mac_aes, sizeof info->mac_aes) < sizeof info->mac_aes);
    }
  }
  parser.Release();
  return 0;
}
