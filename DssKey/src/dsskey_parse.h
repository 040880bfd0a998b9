#pragma once
// Bounded number reading for the key files and key lists.
#include <cstddef>

namespace dsskey_parse {

// The decimal number at the start of text[0..size) (stops at a NUL): blanks
// (space, tab) skipped, an optional sign, then digits. 0 when there are no
// digits or the number is beyond an int.
int LeadingInt(const char* text, std::size_t size);

}  // namespace dsskey_parse
