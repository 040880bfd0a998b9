// 16-bit text to UTF-8 (qyx/wtext.h).
#include "qyx/wtext.h"

namespace QYX_MiscHelper {

namespace {

void Append(std::string& out, unsigned c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// A negative count means the text runs to its first zero unit, while a count of zero or more takes
// exactly that many units, zeros among them included.
std::string chW2UTF8(const unsigned short* text, int count) {
  std::string out;
  if (text == nullptr) return out;
  if (count < 0) {
    count = 0;
    while (text[count] != 0) ++count;
  }
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    unsigned c = text[i];
    // The bound check on i + 1 keeps a high surrogate in the last place from reading past the
    // text. The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which Append
    // writes as four bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, so U+FFFD takes its place.
      c = 0xFFFD;
    }
    Append(out, c);
  }
  return out;
}

}  // namespace QYX_MiscHelper
