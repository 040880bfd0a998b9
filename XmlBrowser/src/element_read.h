#pragma once
// Reading helpers the menu, text-screen and directory objects share: the
// "Timeout" attribute, yes/no switches, the "Title" child and element names.
// Internal to the library.
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

namespace xmlelement_read {

// A decimal attribute value, kept inside the int range; no digits read 0.
inline int ReadInt(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > 0x7fffffffLL) return 0x7fffffff;
  if (value < -0x7fffffffLL) return -0x7fffffff;
  return static_cast<int>(value);
}

// "Timeout": decimal seconds; absent, empty or negative gives 45.
inline int ReadTimeout(QYX_FileHelper::xmlElement* root) {
  std::string value;
  if (!CElementBase::DetectAttr(root, "Timeout", value)) return 45;
  const int timeout = ReadInt(value);
  return timeout < 0 ? 45 : timeout;
}

// An attribute that switches off only when it reads exactly "no".
inline bool ReadNotNo(QYX_FileHelper::xmlElement* element, const char* name) {
  std::string value;
  return !(CElementBase::DetectAttr(element, name, value) && value == "no");
}

// An attribute that switches on only when it reads exactly "yes".
inline bool ReadYes(QYX_FileHelper::xmlElement* element, const char* name) {
  std::string value;
  return CElementBase::DetectAttr(element, name, value) && value == "yes";
}

// The "Title" child's text and its "wrap" attribute; both unchanged when
// there is no such child.
inline void ReadTitle(QYX_FileHelper::xmlElement* root, std::string& title, bool& wrap) {
  QYX_FileHelper::xmlElement* child = root != nullptr ? root->FindChildElement("Title") : nullptr;
  if (child == nullptr) return;
  title = static_cast<const char*>(child->GetValue());
  wrap = ReadNotNo(child, "wrap");
}

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX, so that a text added to a URL
// stays one name or one value.
inline std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

inline bool IsNamed(QYX_FileHelper::xmlElement* element, const char* name) {
  return element != nullptr && std::strcmp(element->GetName(), name) == 0;
}

// The "MenuItem" children of a menu or directory document that carry a
// non-empty Prompt, in order: each becomes a new Item with its prompt and URI,
// and fill(element, item) reads the rest. One item more than maxItems stops
// the reading with XB_TIP_TOO_MANY_ITEMS, no item gives XB_TIP_NO_CONTENT;
// both answer false and leave the caller to free what was read.
template <typename Item, typename Fill>
bool ReadMenuItems(QYX_FileHelper::xmlElement* root, std::size_t maxItems, std::list<Item*>& items, Fill fill,
                   XB_TIP_TYPE& tip) {
  if (root == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  for (QYX_FileHelper::xmlElement* element = root->FindChildElement("MenuItem"); element != nullptr;
       element = element->GetNextSiblingElement()) {
    if (!IsNamed(element, "MenuItem")) continue;
    std::string prompt;
    if (!CElementBase::GetItemValue(element, "Prompt", prompt) || prompt.empty()) continue;
    if (items.size() == maxItems) {
      // One more than the limit decides: the rest is not read.
      tip = XB_TIP_TOO_MANY_ITEMS;
      return false;
    }
    Item* item = new Item();
    item->strPrompt = prompt;
    CElementBase::GetItemValue(element, "URI", item->strURI);
    fill(element, *item);
    items.push_back(item);
  }
  if (items.empty()) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  return true;
}

}  // namespace xmlelement_read
