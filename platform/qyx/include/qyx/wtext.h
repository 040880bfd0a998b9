#pragma once
// 16-bit (UTF-16) text of the base library and its UTF-8 form.
#include <string>

namespace QYX_MiscHelper {

// The UTF-8 form of count 16-bit characters (-1: up to the terminating
// zero). Surrogate pairs become one four-byte sequence; a lone surrogate
// becomes U+FFFD. Empty for a null text.
std::string chW2UTF8(const unsigned short* text, int count = -1);

}  // namespace QYX_MiscHelper
