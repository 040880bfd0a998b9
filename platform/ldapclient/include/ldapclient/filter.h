#pragma once
// Building blocks of the LDAP client, kept apart so they can be checked on
// their own.
#include <cstddef>
#include <string>
#include <vector>

namespace ldapclient {

// The text as an LDAP filter value: '*', '(', ')', '\' and NUL become \2a,
// \28, \29, \5c and \00; everything else is kept as it is.
std::string EscapeFilterValue(const std::string& value);

// Every '%' of the template replaced by the escaped key.
std::string FillFilterTemplate(const std::string& tmpl, const std::string& key);

// The search filter for a key: both templates filled and joined as
// "(|<name><number>)", or the one template that is set. "" when neither is.
std::string BuildSearchFilter(const std::string& nameTemplate, const std::string& numberTemplate,
                              const std::string& key);

// The URL to connect to: "LdapServer" as given when it is an ldap:// or
// ldaps:// URL; otherwise a bare host (IPv6 in brackets) with the port,
// as ldaps:// for port 636. "" for an empty server, a server with another
// scheme, a server with white space or a port outside 1..65535.
std::string ServerUrl(const std::string& server, int port);

// The attribute names of a setting: separated by spaces or commas.
std::vector<std::string> SplitAttributes(const std::string& setting);

// The text cut to at most maxBytes bytes, not inside a UTF-8 sequence, and
// cut at the first NUL.
std::string CutText(const std::string& text, std::size_t maxBytes);

}  // namespace ldapclient
