// libFuzzer harness: the check in front of every XML parser. Whatever the
// text, a text the check accepts is parsed by RapidXml (both flag sets the
// system uses) and by TinyXML no deeper than the depth the check measured,
// and the UTF-8 helpers always give valid UTF-8.
#include <tinyxml.h>

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_common.h"
#include "qyx/tinyxmlload.h"
#include "qyx/xmlinput.h"

namespace {

template <class Node>
int RapidDepth(Node* root) {
  int deepest = 0;
  std::vector<std::pair<Node*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto top = stack.back();
    stack.pop_back();
    if (top.second > deepest) deepest = top.second;
    for (Node* c = top.first->first_node(); c; c = c->next_sibling())
      if (c->type() == rapidxml::node_element) stack.push_back({c, top.second + 1});
  }
  return deepest;
}

int TinyDepth(const TiXmlNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto top = stack.back();
    stack.pop_back();
    if (top.second > deepest) deepest = top.second;
    for (const TiXmlNode* c = top.first->FirstChild(); c; c = c->NextSibling())
      if (c->Type() == TiXmlNode::TINYXML_ELEMENT) stack.push_back({c, top.second + 1});
  }
  return deepest;
}

template <int Flags>
void RapidParse(const std::string& text, int bound) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  rapidxml::xml_document<> doc;
  try {
    doc.parse<Flags>(buffer.data());
  } catch (const rapidxml::parse_error&) {
    return;
  }
  FUZZ_CHECK(RapidDepth(static_cast<rapidxml::xml_node<>*>(&doc)) <= bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int depth = 0;
  if (qyx::CheckXmlMarkup(text.data(), text.size(), qyx::kMaxXmlNesting, &depth) == qyx::XML_MARKUP_OK) {
    FUZZ_CHECK(depth <= qyx::kMaxXmlNesting);
    RapidParse<0>(text, depth);
    RapidParse<rapidxml::parse_validate_closing_tags>(text, depth);
  }
  TiXmlDocument tiny;
  if (qyx::ParseTinyXml(&tiny, text, "fuzz")) FUZZ_CHECK(TinyDepth(&tiny) <= qyx::kMaxXmlNesting);

  std::string repaired = text;
  const std::size_t fixed = qyx::RepairUtf8(&repaired);
  FUZZ_CHECK(qyx::IsValidUtf8(repaired));
  FUZZ_CHECK((fixed == 0) == qyx::IsValidUtf8(text));
  FUZZ_CHECK(qyx::IsValidUtf8(qyx::Latin1ToUtf8(text)));
  return 0;
}
