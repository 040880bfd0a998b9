/*
 * Parses decimal text from key files and key lists under two rules. LeadingInt is lenient and
 * turns whatever it cannot read into 0, while DssKey_ParseKeyList is strict and refuses the whole
 * list at the first error.
 */
#include <climits>
#include <cstring>

#include "DssKey/dsskey_file.h"
#include "dsskey_parse.h"
#include "qyx/trace.h"

namespace dsskey_parse {

int LeadingInt(const char* text, std::size_t size) {
  if (text == nullptr) return 0;
  std::size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool digits = false;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    value = value * 10 + (text[i] - '0');
    // One more than INT_MAX is let through so that INT_MIN can still be read once the sign is
    // applied; stopping here also keeps value from overflowing on long runs of digits.
    if (value > static_cast<long long>(INT_MAX) + 1) return 0;
  }
  if (!digits) return 0;
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

}  // namespace dsskey_parse

namespace {

bool Refuse(std::vector<int>* out, const char* why, std::size_t position) {
  // Clearing the output makes a refusal total: no number read before the error reaches the caller.
  out->clear();
  qyxTrace(2, "[DSSKEY] key list refused at character %zu: %s", position, why);
  return false;
}

}  // namespace

bool DssKey_ParseKeyList(const char* text, std::size_t size, std::vector<int>* out) {
  if (out == nullptr) return false;
  out->clear();
  if (text == nullptr) return Refuse(out, "no list", 0);
  const std::size_t length = strnlen(text, size);
  if (length == 0) return Refuse(out, "empty list", 0);
  std::size_t i = 0;
  while (i < length) {
    const std::size_t start = i;
    long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + (text[i] - '0');
      if (value > INT_MAX) return Refuse(out, "number beyond an int", start);
    }
    // "3,7," gives {3, 7}, but "3,,7" is refused at character 2 as an empty number.
    if (i == start) return Refuse(out, text[i] == ',' ? "empty number" : "not a decimal number", i);
    if (i < length && text[i] != ',') return Refuse(out, "not a decimal number", i);
    if (static_cast<int>(out->size()) == kDssKeyMaxListNumbers) return Refuse(out, "too many numbers", start);
    out->push_back(static_cast<int>(value));
    if (i < length) ++i;  // the comma; a comma that ends the list closes it
  }
  return true;
}
