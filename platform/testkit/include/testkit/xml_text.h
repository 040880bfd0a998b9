#pragma once
// Building XML texts in tests and benchmarks: a value made fit for a
// double-quoted attribute (&, " and < as entity references, the rest as is).
#include <string>

namespace testkit {

inline std::string XmlAttrEscape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '&')
      out += "&amp;";
    else if (ch == '"')
      out += "&quot;";
    else if (ch == '<')
      out += "&lt;";
    else
      out += ch;
  }
  return out;
}

}  // namespace testkit
