// libFuzzer harness: the programmable keys' key-list parser (the comma list
// of array indexes any configuration writer may send with a key change).
// Whatever the bytes, a list is accepted with 1 to 22 numbers of 0 or more,
// or refused with none.
#include <vector>

#include "DssKey/dsskey_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int> numbers{-1};
  const bool ok = DssKey_ParseKeyList(reinterpret_cast<const char*>(data), size, &numbers);
  FUZZ_CHECK(ok ? !numbers.empty() && numbers.size() <= static_cast<std::size_t>(kDssKeyMaxListNumbers)
                : numbers.empty());
  for (int n : numbers) FUZZ_CHECK(n >= 0);
  return 0;
}
