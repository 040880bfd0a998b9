/*
 * Turns configuration texts and a search key into the strings an LDAP search needs, and cuts texts
 * to a byte limit. For a filter, BuildSearchFilter picks the templates that are set,
 * FillFilterTemplate puts the escaped key into them, and AsFilter adds missing parentheses. No
 * function keeps state, and unusable settings come back as an empty string, which callers must
 * check for.
 */
#include "ldapclient/filter.h"

#include <cctype>
#include <cstdio>

namespace ldapclient {

std::string EscapeFilterValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  // Each input character is looked at once, so the backslashes added here are not escaped again:
  // "a*(" becomes "a\2a\28".
  for (char c : value) {
    switch (c) {
      case '*':
        out += "\\2a";
        break;
      case '(':
        out += "\\28";
        break;
      case ')':
        out += "\\29";
        break;
      case '\\':
        out += "\\5c";
        break;
      case '\0':
        out += "\\00";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string FillFilterTemplate(const std::string& tmpl, const std::string& key) {
  // Only the key is escaped, so a '*' in the template stays a wildcard: "(cn=%*)" with key "Li"
  // gives "(cn=Li*)". Inserted text is not scanned again, so a '%' in the key stays a plain
  // character.
  const std::string escaped = EscapeFilterValue(key);
  std::string out;
  out.reserve(tmpl.size() + escaped.size());
  for (char c : tmpl) {
    if (c == '%') {
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// A template as one filter: "(...)" kept, a bare "cn=%" wrapped.
std::string AsFilter(const std::string& filled) {
  if (!filled.empty() && filled.front() == '(') return filled;
  return "(" + filled + ")";
}

// An empty text is blank too. The unsigned char matters because isspace is undefined for negative
// values.
bool IsBlank(const std::string& s) {
  for (unsigned char c : s) {
    if (!std::isspace(c)) return false;
  }
  return true;
}

}  // namespace

std::string BuildSearchFilter(const std::string& nameTemplate, const std::string& numberTemplate,
                              const std::string& key) {
  const bool haveName = !IsBlank(nameTemplate);
  const bool haveNumber = !IsBlank(numberTemplate);
  if (haveName && haveNumber) {
    // For example "cn=%" and "(telephoneNumber=%*)" with key "42" give
    // "(|(cn=42)(telephoneNumber=42*))".
    return "(|" + AsFilter(FillFilterTemplate(nameTemplate, key)) +
           AsFilter(FillFilterTemplate(numberTemplate, key)) + ")";
  }
  if (haveName) return AsFilter(FillFilterTemplate(nameTemplate, key));
  if (haveNumber) return AsFilter(FillFilterTemplate(numberTemplate, key));
  return "";
}

std::string ServerUrl(const std::string& server, int port) {
  if (server.empty()) return "";
  for (unsigned char c : server) {
    if (std::isspace(c) || c < 0x20 || c == 0x7f) return "";
  }
  std::string scheme;
  std::string rest = server;
  const std::size_t sep = server.find("://");
  if (sep != std::string::npos) {
    scheme = server.substr(0, sep);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "ldap" && scheme != "ldaps") return "";
    rest = server.substr(sep + 3);
    // Nothing but the host and port: a path, query or user-info is refused.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
  }
  if (rest.empty() || rest.find_first_of("/?#@") != std::string::npos) return "";

  // Does the host part already carry a port?
  bool hasPort = false;
  std::string host = rest;
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) return "";
    if (close + 1 < rest.size()) {
      // After the bracket only a colon with something behind it is accepted. A plain "[::1]" skips
      // this and takes the port argument.
      if (rest[close + 1] != ':' || close + 2 >= rest.size()) return "";
      hasPort = true;
    }
  } else {
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      if (rest.find(':', colon + 1) != std::string::npos) {
        // A bare IPv6 address.
        if (!scheme.empty()) return "";
        host = "[" + rest + "]";
      } else {
        if (colon == 0 || colon + 1 >= rest.size()) return "";
        hasPort = true;
      }
    }
  }
  if (hasPort) {
    const std::string portText = rest.substr(rest.rfind(':') + 1);
    // Five digits at most keep stoi within range. The last colon is the port's even after a
    // bracketed address.
    if (portText.size() > 5) return "";
    for (unsigned char c : portText) {
      if (!std::isdigit(c)) return "";
    }
    const int p = std::stoi(portText);
    if (p < 1 || p > 65535) return "";
    // An explicit scheme wins over the port. Here the port argument is ignored, and host already
    // contains the port.
    if (scheme.empty()) scheme = (p == 636) ? "ldaps" : "ldap";
    return scheme + "://" + host;
  }
  if (port < 1 || port > 65535) return "";
  if (scheme.empty()) scheme = (port == 636) ? "ldaps" : "ldap";
  return scheme + "://" + host + ":" + std::to_string(port);
}

std::vector<std::string> SplitAttributes(const std::string& setting) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : setting) {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      // The check drops empty names, so "cn, sn" gives two entries and not three.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string CutText(const std::string& text, std::size_t maxBytes) {
  std::string s = text.substr(0, text.find('\0'));
  if (s.size() <= maxBytes) return s;
  // s[n] is the first byte to be dropped. If it is a continuation byte, the cut would split a
  // sequence: for "aé" (61 C3 A9) and a limit of 2, n goes back to 1 and "a" remains.
  std::size_t n = maxBytes;
  // Step back over continuation bytes so that no sequence is split.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace ldapclient
