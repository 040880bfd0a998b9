/*
 * Builds a request URL from a template: ComposeActionUrl trims it, has ReplaceUrlVariables insert
 * values encoded by EncodeUrlComponent, and completes the scheme.
 */
#include "ActionUR/actionurl_compose.h"

#include "ressic/ressic.h"

namespace NS_AU {

std::string EncodeUrlComponent(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned, so that bytes from 0x80 up give table indexes 8 to 15 and not negative ones: 0xC3
  // becomes "%C3".
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string ReplaceUrlVariables(const std::string& text, const std::vector<UrlVariable>& variables) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const UrlVariable* match = nullptr;
    for (const UrlVariable& variable : variables) {
      const std::string& name = variable.first;
      // An empty name would match everywhere without moving pos, and the loop would not end.
      if (name.empty() || name.size() > text.size() - pos) continue;
      if (text.compare(pos, name.size(), name) != 0) continue;
      if (!match || name.size() > match->first.size()) match = &variable;
    }
    if (match) {
      out += EncodeUrlComponent(match->second);
      pos += match->first.size();
    } else {
      out.push_back(text[pos]);
      ++pos;
    }
  }
  return out;
}

std::string ComposeActionUrl(const std::string& text, const std::vector<UrlVariable>& variables) {
  std::string url = Ressic_TrimString(text, " ", RESSIC_TRIM_BOTH);
  if (url.empty()) return std::string();
  url = ReplaceUrlVariables(url, variables);
  if (url.find("://") == std::string::npos) url = "http://" + url;
  return url;
}

}  // namespace NS_AU
