// libFuzzer harness: the base library's regular-expression engine, on 16-bit
// text as the language loader uses it. The input is a pattern, a zero byte
// and the text (pairs of bytes, little endian). Whatever the bytes, the
// build answers success or a position inside the pattern; a search answers
// no match or a match inside the text, and ends within its bounds (no hang,
// no stack exhaustion).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "qyx/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t patternLength = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
  const std::string pattern(reinterpret_cast<const char*>(data), patternLength);
  std::vector<unsigned short> text;
  for (std::size_t i = patternLength + 1; i + 1 < size; i += 2) {
    const unsigned short c = static_cast<unsigned short>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  const std::size_t textLength = text.size();
  text.push_back(0);

  for (unsigned flags = 0; flags < 2; ++flags) {
    QYX_RegularExpressHelper::reRegularExpress<unsigned short> re;
    re.Limits().nMaxSteps = 200000;
    const char* error = re.BuildRegularExpress(pattern.c_str(), flags);
    if (error != nullptr) {
      FUZZ_CHECK(error >= pattern.c_str() && error <= pattern.c_str() + pattern.size());
      FUZZ_CHECK(re.FindREInText(text.data()) == nullptr);
      continue;
    }
    const unsigned short* end = re.FindREInText(text.data());
    if (end != nullptr) {
      FUZZ_CHECK(!re.LimitReached());
      FUZZ_CHECK(re.m_pResultBegin >= text.data() && re.m_pResultBegin < text.data() + textLength);
      // A negated sequence may take the one character at its start.
      FUZZ_CHECK(end >= re.m_pResultBegin && end <= text.data() + textLength);
    }
    const unsigned short* once = re.ApplyREOnText(text.data());
    if (once != nullptr) FUZZ_CHECK(once >= text.data() && once <= text.data() + textLength);
  }
  return 0;
}
