// Helpers of the regular-expression engine (qyx/regex.h).
#include "qyx/regex.h"

namespace QYX_RegularExpressHelper {

// The doubled backslashes put the escapes themselves into the pattern, while szAliasDollar holds
// real CR and LF characters.
const char reGetAlias::szAliasDot[] = "[\\x0-\\xFFFFFFFF]";
const char reGetAlias::szAliasDollar[] = "\r?\n";

// Returns the position after the last digit. Without a digit it returns text itself and leaves
// *value untouched.
const char* reGetDigitValue(const char* text, int base, long long* value) {
  if (text == nullptr || base < 2 || base > 16) {
    QYX_REPORT("lpszText != NULL && base >= 2 && base <= 16");
    return text;
  }
  const long long kCap = 1ll << 40;
  long long v = 0;
  const char* p = text;
  for (;; ++p) {
    int d = -1;
    const char c = *p;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0 || d >= base) break;
    v = v * base + d;
    // Capping after each digit keeps the next multiplication within 64 bits, while the remaining
    // digits are still consumed.
    if (v > kCap) v = kCap;
  }
  if (p != text && value != nullptr) *value = v;
  return p;
}

// Both outputs may be null, and they stay untouched when the result is false.
bool reGetAdvanceAlias(const char* text, const char** expansion, int* consumed) {
  if (text == nullptr || text[0] != '\\') return false;
  const char* found = nullptr;
  switch (text[1]) {
    case 'd':
      found = "[0-9]";
      break;
    case 's':
      found = "[ \t\r\n\v\f]";
      break;
    case 'w':
      found = "[a-zA-Z0-9_]";
      break;
    default:
      return false;
  }
  if (expansion != nullptr) *expansion = found;
  if (consumed != nullptr) *consumed = 2;
  return true;
}

}  // namespace QYX_RegularExpressHelper
