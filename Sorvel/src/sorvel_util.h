#pragma once
// Small helpers of the status library.
#include <string>

namespace NS_CU {
namespace util {

// The text with its leading part `from` replaced by `to`; unchanged when it
// does not start with `from`. Only the leading occurrence is replaced, so a
// hidden path can never grow extra folders.
std::string TranslateLeading(const std::string& text, const std::string& from, const std::string& to);

}  // namespace util
}  // namespace NS_CU
