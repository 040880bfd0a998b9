/*
 * Swaps the leading part of a text; a text shorter than that part compares unequal and comes back
 * unchanged.
 */
#include "sorvel_util.h"

namespace NS_CU {
namespace util {

std::string TranslateLeading(const std::string& text, const std::string& from, const std::string& to) {
  if (text.compare(0, from.size(), from) != 0) return text;
  return to + text.substr(from.size());
}

}  // namespace util
}  // namespace NS_CU
