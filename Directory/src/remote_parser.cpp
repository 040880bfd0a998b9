// Page formats of the remote phonebook: recognition and parsers.
#include "remote_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <rapidxml/rapidxml.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "Directory/remote_model.h"
#include "drimmel/drimmel.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "qyx/xmltree.h"
#include "remote_internal.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

namespace {

std::string Trimmed(const char* text, std::size_t size) {
  // Only texts with a space at either end need the trim.
  if (size == 0 || (text[0] != ' ' && text[size - 1] != ' ')) return std::string(text, size);
  return Ressic_TrimString(std::string(text, size), " ", 3);
}

// Trimmed text of an element: its text and CDATA children in order.
std::string ElementText(RemoteXmlNode* element) {
  RemoteXmlNode* first = element->first_node();
  // The common case, one plain text: the element's own value.
  if (first == nullptr || (first->type() == rapidxml::node_data && first->next_sibling() == nullptr))
    return Trimmed(element->value(), element->value_size());
  std::string text;
  for (RemoteXmlNode* part = first; part; part = part->next_sibling())
    if (part->type() == rapidxml::node_data || part->type() == rapidxml::node_cdata)
      text.append(part->value(), part->value_size());
  return Trimmed(text.data(), text.size());
}

// Trimmed text of the first child element of that name ("" when absent).
std::string ChildText(RemoteXmlNode* node, const char* name) {
  RemoteXmlNode* child = node->first_node(name);
  return child ? ElementText(child) : std::string();
}

// The text without the spaces at either end.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// ElementText as a view: into the page's buffer when the text is the
// element's value, else into a copy kept in owned.
std::string_view ElementTextView(RemoteXmlNode* element, std::list<std::string>* owned) {
  RemoteXmlNode* first = element->first_node();
  if (first == nullptr || (first->type() == rapidxml::node_data && first->next_sibling() == nullptr))
    return TrimmedView(std::string_view(element->value(), element->value_size()));
  const std::string text = ElementText(element);
  if (text.empty()) return std::string_view();
  owned->push_back(text);
  return owned->back();
}

std::string_view AttributeView(RemoteXmlNode* node, const char* name) {
  rapidxml::xml_attribute<char>* a = node->first_attribute(name);
  return a ? std::string_view(a->value(), a->value_size()) : std::string_view();
}

std::string AttributeText(RemoteXmlNode* node, const char* name, bool* present = nullptr) {
  rapidxml::xml_attribute<char>* a = node->first_attribute(name);
  if (present) *present = a != nullptr;
  return a ? std::string(a->value(), a->value_size()) : std::string();
}

bool NameIs(RemoteXmlNode* node, const char* name) {
  return node->type() == rapidxml::node_element && std::strlen(name) == node->name_size() &&
         std::memcmp(node->name(), name, node->name_size()) == 0;
}

// True when an element of the document has text (its value, read without
// text nodes) and child elements too. Walks the elements without recursion.
bool HasTextBesideElements(RemoteXmlNode* root) {
  RemoteXmlNode* node = root->first_node();
  while (node != nullptr) {
    if (node->type() == rapidxml::node_element) {
      RemoteXmlNode* child = node->first_node();
      if (child != nullptr) {
        if (node->value_size() != 0) return true;
        node = child;
        continue;
      }
    }
    while (node != nullptr && node != root && node->next_sibling() == nullptr) node = node->parent();
    if (node == nullptr || node == root) break;
    node = node->next_sibling();
  }
  return false;
}

bool EndsWith(const char* name, std::size_t size, const std::string& mask) {
  return size >= mask.size() && std::memcmp(name + size - mask.size(), mask.data(), mask.size()) == 0;
}

}  // namespace

// ---------------------------------------------------------------- soft keys, root

bool ParseSoftKeyNode(ContactRemoteHotKey* hotKey, RemoteXmlNode* node) {
  if (hotKey == nullptr || node == nullptr) return false;
  hotKey->m_strName = ChildText(node, "Name");
  hotKey->m_strURL = ChildText(node, "URL");
  return !hotKey->m_strName.empty();
}

RemoteXmlNode* FindRootNodeByMask(RemoteXmlDocument* document, const std::string& mask) {
  if (document == nullptr) return nullptr;
  for (RemoteXmlNode* node = document->first_node(); node; node = node->next_sibling())
    if (EndsWith(node->name(), node->name_size(), mask)) return node;
  return nullptr;
}

// ---------------------------------------------------------------- parsers

namespace {

// The model a parser fills; null (traced) when there is none or the page has
// no root of the parser's kind.
CContactRemoteModel* ModelToParseInto(const char* parser, const char* kind, const std::string& localPath,
                                      RemoteXmlNode* rootNode) {
  CContactRemoteModel* model = RemoteModelForParser();
  if (model == nullptr) {
    qyxTrace(1, "%s::Parse g_pContactRemoteModel == NULL", parser);
    return nullptr;
  }
  if (rootNode == nullptr) {
    qyxTrace(1, "%s::Parse [%s] is not remote %s xml!", parser, localPath.c_str(), kind);
    return nullptr;
  }
  return model;
}

// Walks the children of a menu or directory page: each element named
// itemName goes to onItem, each soft key is added to the page; then
// onEnd runs and the page's children are sorted.
template <class OnItem, class OnEnd>
void ParsePageItems(CContactRemoteModel* model, const std::string& url, RemoteXmlNode* rootNode,
                    const char* itemName, OnItem onItem, OnEnd onEnd) {
  ContactRemoteHotKey hotKey;
  for (RemoteXmlNode* node = rootNode->first_node(); node; node = node->next_sibling()) {
    if (NameIs(node, itemName)) {
      onItem(node);
    } else if (NameIs(node, "SoftKeyItem")) {
      hotKey.Reset();
      if (ParseSoftKeyNode(&hotKey, node))
        model->MyAddHotKeyContact(
            hotKey,
            hotKey.m_strURL.empty() ? CContactRemoteModel::FDS_EMPTY_URL : CContactRemoteModel::FDS_SUCCEED,
            url);
    }
  }
  onEnd();
  model->MySortChildrenByUrl(url);
}

}  // namespace

bool CContactRemoteMenuParser::Parse(const std::string& localPath, const std::string& url,
                                     RemoteXmlNode* rootNode) {
  CContactRemoteModel* model = ModelToParseInto("CContactRemoteMenuParser", "menu", localPath, rootNode);
  if (model == nullptr) return false;
  const int maxLinks = model->MaxLinksPerPage();
  int links = 0;
  ContactRemoteMenu menu;
  ParsePageItems(
      model, url, rootNode, "MenuItem",
      [&](RemoteXmlNode* node) {
        menu.Reset();
        menu.m_strName = ChildText(node, "Name");
        menu.m_strURL = ChildText(node, "URL");
        if (menu.m_strName.empty()) return;
        int status =
            menu.m_strURL.empty() ? CContactRemoteModel::FDS_EMPTY_URL : CContactRemoteModel::FDS_READY;
        // Links beyond the page's share are kept for display but not followed.
        if (status == CContactRemoteModel::FDS_READY && ++links > maxLinks) {
          if (links == maxLinks + 1)
            qyxTrace(2, "CContactRemoteMenuParser::Parse [%s] more than %d links, the rest not followed",
                     url.c_str(), maxLinks);
          status = CContactRemoteModel::FDS_UPPER_LIMIT;
        }
        model->MyAddMenuContact(menu, status, url);
        model->MyExecDownload(menu.m_strURL, false);
      },
      [] {});
  return true;
}

bool CContactRemoteUnitParser::Parse(const std::string& localPath, const std::string& url,
                                     RemoteXmlNode* rootNode) {
  CContactRemoteModel* model = ModelToParseInto("CContactRemoteUnitParser", "unit", localPath, rootNode);
  if (model == nullptr) return false;
  // The page's entries are read first (as views into the page) and filed
  // together, under one hold of the tree lock, before the page is sorted.
  RemoteUnitTexts texts;
  const std::size_t maxUnits = static_cast<std::size_t>(std::max(model->MaxUnits(), 0));
  std::size_t entries = 0;
  for (RemoteXmlNode* node = rootNode->first_node(); node; node = node->next_sibling())
    if (NameIs(node, "DirectoryEntry")) ++entries;
  texts.units.reserve(std::min(entries, maxUnits));
  ParsePageItems(
      model, url, rootNode, "DirectoryEntry",
      [&](RemoteXmlNode* node) {
        // Entries beyond the tree's limit could never be filed.
        if (texts.units.size() >= maxUnits) return;
        // The name is the first child element Name; the numbers are every
        // child element Telephone in order, empty ones skipped.
        RemoteUnitTexts::Unit unit{std::string_view(), static_cast<std::uint32_t>(texts.numbers.size()), 0};
        bool named = false;
        for (RemoteXmlNode* child = node->first_node(); child; child = child->next_sibling()) {
          if (!named && NameIs(child, "Name")) {
            named = true;
            unit.name = ElementTextView(child, &texts.owned);
          } else if (NameIs(child, "Telephone")) {
            const std::string_view number = ElementTextView(child, &texts.owned);
            if (!number.empty()) texts.numbers.push_back(number);
          }
        }
        if (unit.name.empty()) {
          texts.numbers.resize(unit.firstNumber);
          return;
        }
        unit.numberCount = static_cast<std::uint32_t>(texts.numbers.size() - unit.firstNumber);
        texts.units.push_back(unit);
      },
      [&] { model->MyAddUnitContacts(texts, url); });
  return true;
}

bool CContactRemoteMixedParser::Parse(const std::string& localPath, const std::string& url,
                                      RemoteXmlNode* rootNode) {
  CContactRemoteModel* model = ModelToParseInto("CContactRemoteMixedParser", "book", localPath, rootNode);
  if (model == nullptr) return false;
  ContactRemoteMenu menu;
  RemoteUnitTexts texts;
  const std::size_t maxUnits = static_cast<std::size_t>(std::max(model->MaxUnits(), 0));
  for (RemoteXmlNode* group = rootNode->first_node("Menu"); group; group = group->next_sibling("Menu")) {
    menu.Reset();
    bool present = false;
    std::string name = AttributeText(group, "Name", &present);
    if (present && name.empty()) continue;  // the group and its entries are skipped
    if (present) {
      int n = model->MyFindMixedUrlTimes(name);
      if (n != 0) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "(%d)", n);
        name += suffix;
      }
    }
    menu.m_strName = name;
    menu.m_strURL = name;
    model->MyAddMenuContact(menu, CContactRemoteModel::FDS_SUCCEED, url);
    texts.Clear();
    for (RemoteXmlNode* node = group->first_node("Unit"); node && texts.units.size() < maxUnits;
         node = node->next_sibling("Unit")) {
      RemoteUnitTexts::Unit unit{AttributeView(node, "Name"),
                                 static_cast<std::uint32_t>(texts.numbers.size()), 0};
      for (const char* phone : {"Phone1", "Phone2", "Phone3"}) {
        const std::string_view number = AttributeView(node, phone);
        if (!number.empty()) texts.numbers.push_back(number);
      }
      unit.numberCount = static_cast<std::uint32_t>(texts.numbers.size() - unit.firstNumber);
      texts.units.push_back(unit);
    }
    model->MyAddUnitContacts(texts, name);
    model->MySortChildrenByUrl(name);
  }
  return true;
}

// ---------------------------------------------------------------- delegator

CContactRemoteParserDelegator::CContactRemoteParserDelegator() : m_pParser(new CContactRemoteMenuParser) {}
CContactRemoteParserDelegator::~CContactRemoteParserDelegator() { delete m_pParser; }

bool CContactRemoteParserDelegator::Parse(const std::string& localPath, const std::string& url,
                                          RemoteXmlNode* rootNode) {
  if (m_pParser == nullptr) {
    qyxTrace(1, "CContactRemoteParserDelegator::Parse m_pParser == NULL");
    return false;
  }
  return m_pParser->Parse(localPath, url, rootNode);
}

void CContactRemoteParserDelegator::ToMenuParser() {
  delete m_pParser;
  m_pParser = new CContactRemoteMenuParser;
}
void CContactRemoteParserDelegator::ToUnitParser() {
  delete m_pParser;
  m_pParser = new CContactRemoteUnitParser;
}
void CContactRemoteParserDelegator::ToMixedParser() {
  delete m_pParser;
  m_pParser = new CContactRemoteMixedParser;
}

// ---------------------------------------------------------------- recognition

bool CContactRemoteModel::MyLoadDataFromFile(const std::string& localPath, const std::string& url,
                                             const std::string& /*content*/) {
  std::vector<char> text;
  try {
    if (!qyx::ReadWholeFile(qyx::RealPath(localPath), &text)) throw std::runtime_error("open");
    // RapidXml recurses per level: nesting is bounded before it parses.
    bool markupInElements = false;
    if (qyx::CheckXmlMarkup(text.data(), text.size(), qyx::kMaxXmlNesting, nullptr, nullptr,
                            &markupInElements) != qyx::XML_MARKUP_OK)
      throw rapidxml::parse_error("elements nested too deep or ambiguous markup", text.data());
    RemoteXmlDocument doc;
    // Where nothing can split an element's text (no comment, CDATA or
    // processing instruction inside an element) and no element holds text
    // beside child elements, an element's text is its value: the page is
    // read without a node per text, in the same way. Any other page is
    // read again from its file with a node per text.
    bool parsed = false;
    if (!markupInElements) {
      doc.parse<rapidxml::parse_no_data_nodes>(text.data());
      parsed = !HasTextBesideElements(&doc);
      if (!parsed) {
        doc.clear();
        text.clear();
        if (!qyx::ReadWholeFile(qyx::RealPath(localPath), &text)) throw std::runtime_error("open");
        if (qyx::CheckXmlMarkup(text.data(), text.size()) != qyx::XML_MARKUP_OK)
          throw rapidxml::parse_error("elements nested too deep or ambiguous markup", text.data());
      }
    }
    if (!parsed) doc.parse<0>(text.data());
    bool result = false;
    bool matched = false;
    for (RemoteXmlNode* node = doc.first_node(); node && !matched; node = node->next_sibling()) {
      CContactRemoteParserDelegator delegator;
      if (EndsWith(node->name(), node->name_size(), "IPPhoneMenu")) {
        delegator.ToMenuParser();
      } else if (EndsWith(node->name(), node->name_size(), "IPPhoneDirectory")) {
        delegator.ToUnitParser();
      } else if (EndsWith(node->name(), node->name_size(), "IPPhoneBook")) {
        delegator.ToMixedParser();
      } else {
        continue;
      }
      matched = true;
      result = delegator.Parse(localPath, url, node);
    }
    if (!result)
      qyxTrace(1, "CContactRemoteModel::MyLoadDataFromFile Unsupported format[%s]!", localPath.c_str());
    return result;
  } catch (const rapidxml::parse_error& e) {
    qyxTrace(1, "CContactRemoteModel::MyLoadDataFromFile RAPIDXML Error[%s]", e.what());
  } catch (...) {
    qyxTrace(1, "CContactRemoteModel::MyLoadDataFromFile Failed to open[%s]!", localPath.c_str());
  }
  return false;
}

// ---------------------------------------------------------------- base-library XML tree

using QYX_FileHelper::xmlBaseNode;

xmlBaseNode* XmlGetFirstChildNode(const xmlBaseNode* node) {
  if (node == nullptr) return nullptr;
  for (xmlBaseNode* child = node->get_pFirstChild(); child; child = child->get_pNext())
    if (child->GetNodeType() == QYX_FileHelper::xmlNodeElement) return child;
  return nullptr;
}

xmlBaseNode* XmlGetFirstChildNode(const xmlBaseNode* node, const std::string& name) {
  if (node == nullptr || name.empty()) return nullptr;
  for (xmlBaseNode* child = node->get_pFirstChild(); child; child = child->get_pNext())
    if (child->GetNodeType() == QYX_FileHelper::xmlNodeElement && name == child->GetName()) return child;
  return nullptr;
}

xmlBaseNode* XmlGetNextSiblingNode(const xmlBaseNode* node) {
  if (node == nullptr) return nullptr;
  for (xmlBaseNode* next = node->get_pNext(); next; next = next->get_pNext())
    if (next->GetNodeType() == QYX_FileHelper::xmlNodeElement) return next;
  return nullptr;
}

xmlBaseNode* XmlGetNextSiblingNode(const xmlBaseNode* node, const std::string& name) {
  if (node == nullptr || name.empty()) return nullptr;
  for (xmlBaseNode* next = node->get_pNext(); next; next = next->get_pNext())
    if (next->GetNodeType() == QYX_FileHelper::xmlNodeElement && name == next->GetName()) return next;
  return nullptr;
}

std::string XmlGetContentText(const xmlBaseNode* node) {
  if (node == nullptr) return "";
  xmlBaseNode* child = node->get_pFirstChild();
  if (child == nullptr || child->get_pNext() != nullptr) return "";
  if (child->GetNodeType() != QYX_FileHelper::xmlNodeText) return "";
  const char* text = child->GetName();
  return text ? text : "";
}

bool IsNetworkConnected() { return netGetNetworkSta() == 2; }

}  // namespace NS_DIRECTORY
