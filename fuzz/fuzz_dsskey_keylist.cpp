// libFuzzer harness: the programmable keys' key-list parser (the comma list
// of array indexes any configuration writer may send with a key change).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DssKey/dsskey_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int> numbers;
  const bool ok = DssKey_ParseKeyList(reinterpret_cast<const char*>(data), size, &numbers);
  if (ok && (numbers.empty() || numbers.size() > static_cast<std::size_t>(kDssKeyMaxListNumbers))) __builtin_trap();
  if (!ok && !numbers.empty()) __builtin_trap();
  for (int n : numbers)
    if (n < 0) __builtin_trap();
  return 0;
}
