#pragma once
// Building the URL of an action-URL event from its configured template.
#include <string>
#include <utility>
#include <vector>

namespace NS_AU {

// One template variable ("$ip") and the raw value to put in its place.
using UrlVariable = std::pair<std::string, std::string>;

// The value as a URL component: every byte other than the unreserved
// characters (letters, digits, '-', '.', '_', '~') becomes %XX (upper-case
// hex), so a value can never add a query parameter, a fragment, a path or a
// variable name to the URL.
std::string EncodeUrlComponent(const std::string& value);

// The template with every occurrence of each variable name replaced by the
// encoded value, in one left-to-right pass over the template: inserted text
// is never searched again, so a value that holds a variable name stays as it
// is. Where several names match at one place the longest wins.
std::string ReplaceUrlVariables(const std::string& text, const std::vector<UrlVariable>& variables);

// The complete URL of a template: spaces trimmed from both ends, variables
// replaced, "http://" put in front when the result names no scheme ("://").
// Empty when the trimmed template is empty.
std::string ComposeActionUrl(const std::string& text, const std::vector<UrlVariable>& variables);

}  // namespace NS_AU
