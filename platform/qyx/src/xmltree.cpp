/*
 * Keeps an XML document as a tree of linked nodes and prints that tree as indented text. A parent
 * owns its children: nodes made here with new are linked into the tree at once and freed when they
 * are deleted from it or when their parent is destroyed. Elements carry an ordered attribute list
 * with one entry per name as SetAttribute fills it, and their value is the text of a sole text
 * child. Export walks the tree depth first, escaping text and attribute values on the way out, so
 * the nodes themselves hold unescaped text.
 */
#include "qyx/xmltree.h"

#include <cstring>
#include <string>

namespace QYX_FileHelper {

xmlBaseNode::~xmlBaseNode() {
  xmlBaseNode* child = get_pFirstChild();
  while (child) {
    // The next pointer has to be read before the delete, since it lives in the child being freed.
    // Each child frees its own children the same way, so the recursion goes as deep as the tree.
    xmlBaseNode* next = child->get_pNext();
    delete child;
    child = next;
  }
  set_pFirstChild(nullptr);
  set_pLastChild(nullptr);
}

xmlElement* xmlBaseNode::ToElement() { return IsElement() ? static_cast<xmlElement*>(this) : nullptr; }

// Looks at direct children only and compares names case-sensitively; where several match, the
// first in document order is returned.
xmlElement* xmlBaseNode::FindChildElement(const char* name) const {
  if (!QYX_ASSERT(name != nullptr, "lpszName != NULL")) return nullptr;
  for (xmlBaseNode* n = get_pFirstChild(); n; n = n->get_pNext())
    if (n->IsElement() && std::strcmp(n->GetName(), name) == 0) return static_cast<xmlElement*>(n);
  return nullptr;
}

xmlElement* xmlBaseNode::GetFirstChildElement() const {
  for (xmlBaseNode* n = get_pFirstChild(); n; n = n->get_pNext())
    if (n->IsElement()) return static_cast<xmlElement*>(n);
  return nullptr;
}

xmlElement* xmlBaseNode::GetNextSiblingElement() const {
  for (xmlBaseNode* n = get_pNext(); n; n = n->get_pNext())
    if (n->IsElement()) return static_cast<xmlElement*>(n);
  return nullptr;
}

// The returned element belongs to this node, so callers may fill it but must not delete it.
xmlElement* xmlBaseNode::AddChildElement(const char* name) {
  auto* e = new xmlElement(name ? name : "");
  push_back_child_branch(e);
  return e;
}

xmlElement* xmlBaseNode::AddFirstChildElement(const char* name) {
  auto* e = new xmlElement(name ? name : "");
  push_front_child_branch(e);
  return e;
}

bool xmlBaseNode::DeleteChild(xmlBaseNode* child) {
  // A node that is not a direct child is left alone and still belongs to its own parent.
  if (!child || child->get_pParent() != this) return false;
  child->unlink_from_parent();
  delete child;
  return true;
}

// ---- attributes ----------------------------------------------------------

xmlString xmlAttributeNode::GetAttributeValue(const char* name) const {
  // A missing attribute and one with an empty value both give an empty string; HasAttribute tells
  // them apart.
  if (name == nullptr) return xmlString();
  for (auto it = m_lsAttributes.begin(); it != m_lsAttributes.end(); ++it)
    if (it->key == name) return it->value;
  return xmlString();
}

bool xmlAttributeNode::HasAttribute(const char* name) const {
  if (name == nullptr) return false;
  for (auto it = m_lsAttributes.begin(); it != m_lsAttributes.end(); ++it)
    if (it->key == name) return true;
  return false;
}

void xmlAttributeNode::SetAttribute(const char* name, const char* value) {
  if (!QYX_ASSERT(name != nullptr && name[0] != 0, "lpszName != NULL")) return;
  xmlString v(value ? value : "", -1);
  for (auto it = m_lsAttributes.begin(); it != m_lsAttributes.end(); ++it) {
    if (it->key == name) {
      // Replacing the value in place keeps the attribute's position, so setting a, b and then a
      // again still prints a before b.
      it->value = v;
      return;
    }
  }
  m_lsAttributes.push_back(xmlString(name, -1), v);
}

// ---- element values --------------------------------------------------------

int xmlElement::PeekValue(xmlString& out) const {
  xmlBaseNode* first = get_pFirstChild();
  // Only a lone text child counts as a value. With no children, an element child or several nodes,
  // out stays as the caller passed it, which is why GetValue then returns an empty string.
  if (first && first->GetNodeType() == xmlNodeText && first == get_pLastChild())
    return first->GetNameString() >> out;
  return 0;
}

xmlString xmlElement::GetValue() const {
  xmlString s;
  PeekValue(s);
  return s;
}

int xmlElement::SetValue(const char* value) {
  xmlBaseNode* first = get_pFirstChild();
  xmlBaseNode* text = nullptr;
  if (!first) {
    text = new xmlText;
    push_back_child_branch(text);
  } else if (first->GetNodeType() == xmlNodeText && first == get_pLastChild()) {
    text = first;
  } else {
    // An element with any other content is refused rather than overwritten, so setting a value
    // never drops child nodes.
    return 0;
  }
  text->SetName(xmlString(value, -1));
  return 1;
}

// ---- documents -------------------------------------------------------------

xmlDocument::~xmlDocument() = default;

void xmlDocument::ClearDocument() {
  while (xmlBaseNode* child = get_pFirstChild()) DeleteChild(child);
  m_strDeclaration.Clear();
}

namespace {

void Escape(std::string& out, const char* text, bool attribute) {
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        // Only attribute values are printed between double quotes, so only there would a bare
        // quote end the value early. The text a<"b" becomes a&lt;"b" in an element and
        // a&lt;&quot;b&quot; in an attribute.
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += *p;
        break;
      default:
        out += *p;
    }
  }
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 4, ' '); }

void Print(std::string& out, const xmlBaseNode* node, int depth) {
  switch (node->GetNodeType()) {
    case xmlNodeText:
      Indent(out, depth);
      Escape(out, node->GetName(), false);
      out += '\n';
      return;
    case xmlNodeComment:
      Indent(out, depth);
      out += "<!--";
      // Comment text goes out unescaped because XML expands no entities inside comments; escaping
      // it would change what is read back.
      out += node->GetName();
      out += "-->\n";
      return;
    case xmlNodeElement:
      break;
    default:
      // A node of another type, such as the document itself, has no markup of its own, so its
      // children keep the same depth.
      for (const xmlBaseNode* c = node->get_pFirstChild(); c; c = c->get_pNext()) Print(out, c, depth);
      return;
  }
  const auto* e = static_cast<const xmlElement*>(node);
  Indent(out, depth);
  out += '<';
  out += e->GetName();
  const auto& attrs = e->GetAttributes();
  for (auto it = attrs.begin(); it != attrs.end(); ++it) {
    out += ' ';
    out += static_cast<const char*>(it->key);
    out += "=\"";
    Escape(out, it->value, true);
    out += '"';
  }
  const xmlBaseNode* first = e->get_pFirstChild();
  if (!first) {
    out += " />\n";
    return;
  }
  // A lone text stays on the line of its tags, as in <a>x</a>, so no indentation gets into the
  // value. Other children each start on a line of their own, four spaces deeper.
  if (first->IsText() && first == e->get_pLastChild()) {
    out += '>';
    Escape(out, first->GetName(), false);
  } else {
    out += ">\n";
    for (const xmlBaseNode* c = first; c; c = c->get_pNext()) Print(out, c, depth + 1);
    Indent(out, depth);
  }
  out += "</";
  out += e->GetName();
  out += ">\n";
}

}  // namespace

xmlString xmlDocument::ExportToText() const {
  std::string out;
  for (const xmlBaseNode* c = get_pFirstChild(); c; c = c->get_pNext()) Print(out, c, 0);
  return xmlString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace QYX_FileHelper
