// libFuzzer harness: the programmable keys' key-list parser (the comma list
// of array indexes any configuration writer may send with a key change).
// Whatever the bytes, a list is accepted with 1 to 22 numbers of 0 or more,
// or refused with none.
//
// Build (clang, from the source folder, with a plain build in build/):
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC \
//     -IDssKey/include -IDssKey/src -Iplatform/qyx/include -Iplatform/kolbrin/include \
//     -IDirectory/include -Ishared/include -Iplatform/ressic/include -ISorvel/include \
//     -Iplatform/qyxmsghandler/include -IAccount/include -IActionUR/include \
//     -Iplatform/velmora/include -ITaskAction/include \
//     fuzz/fuzz_dsskey_keylist.cpp DssKey/src/*.cpp build/platform/qyx/libqyx.so \
//     build/platform/kolbrin/libkolbrin.so build/Directory/libdirectory.so \
//     -Wl,--allow-shlib-undefined -o fuzz_dsskey_keylist
// (run with LD_LIBRARY_PATH naming the build's library folders).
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
