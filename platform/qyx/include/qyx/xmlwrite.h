#pragma once
// Writing XML documents with RapidXml: attributes whose values the document
// copies, so callers may pass temporaries, and the document printed to text.
#include <cstdio>
#include <iterator>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

namespace qyx {

// Appends the attribute name="value" to node. The name must outlive the
// document (a literal); the value is copied into the document's memory.
inline void AppendXmlAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name,
                               const std::string& value) {
  node->append_attribute(
      doc.allocate_attribute(name, doc.allocate_string(value.c_str(), value.size() + 1), 0, value.size()));
}

// The decimal text of value, as an XML attribute holds a number.
inline std::string XmlNumberText(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// The document as RapidXml's printer lays it out (tab indentation).
inline std::string PrintXmlDocument(const rapidxml::xml_document<>& doc) {
  std::string out;
  rapidxml::print(std::back_inserter(out), doc, 0);
  return out;
}

}  // namespace qyx
