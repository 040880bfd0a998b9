// libFuzzer harness: text typed into a settings field, through the input
// kinds' checks. The first byte chooses the kind (any value, also outside
// 0 to 14), the rest is the text. Whatever the bytes: every check answers,
// and what a check accepts keeps the kind's promises (a port is 1 to 65535,
// an address has four parts of at most 255, a server address is under 100
// characters, a password holds no ":").
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Glavin/checkformat.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] < 128 ? data[0] : data[0] - 256;  // the first byte read as signed
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const QString typed = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  CCheckFormat::IsFormatValid(typed, static_cast<EDIT_TYPE>(kind));
  CCheckFormat::MaxLength(static_cast<EDIT_TYPE>(kind));

  if (CCheckFormat::IsValidPort(text)) {
    FUZZ_CHECK(text.size() >= 1 && text.size() <= 5);
    const long value = std::stol(text);
    FUZZ_CHECK(value >= 1 && value <= 65535);
  }
  if (CCheckFormat::IsValidIPv4(text)) {
    int parts = 1;
    long part = 0;
    for (char c : text) {
      if (c == '.') {
        ++parts;
        part = 0;
        continue;
      }
      FUZZ_CHECK(c >= '0' && c <= '9');
      part = part * 10 + (c - '0');
      FUZZ_CHECK(part <= 255);
    }
    FUZZ_CHECK(parts == 4);
  }
  if (CCheckFormat::IsValidServer(text)) FUZZ_CHECK(!text.empty() && text.size() < 100);
  if (CCheckFormat::IsValidPassword(text)) FUZZ_CHECK(text.find(':') == std::string::npos);
  if (CCheckFormat::IsValidNumber(text)) FUZZ_CHECK(!text.empty());
  CCheckFormat::IsValidNetMask(text);
  CCheckFormat::IsValidDTMF(text);
  CCheckFormat::IsValidServerName(text);
  CCheckFormat::IsValidAES(text);
  return 0;
}
