#include "qyx/xmlfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"

namespace QYX_FileHelper {

namespace {

void Convert(const TiXmlNode* from, xmlBaseNode* to) {
  for (const TiXmlNode* c = from->FirstChild(); c; c = c->NextSibling()) {
    switch (c->Type()) {
      case TiXmlNode::TINYXML_ELEMENT: {
        const TiXmlElement* te = c->ToElement();
        xmlElement* e = to->AddChildElement(te->Value());
        for (const TiXmlAttribute* a = te->FirstAttribute(); a; a = a->Next())
          e->SetAttribute(a->Name(), a->Value());
        Convert(c, e);
        break;
      }
      case TiXmlNode::TINYXML_TEXT:
        to->push_back_child_branch(new xmlText(c->Value()));
        break;
      case TiXmlNode::TINYXML_COMMENT:
        to->push_back_child_branch(new xmlComment(c->Value()));
        break;
      default:
        break;  // declarations are kept by the document; unknown nodes are dropped
    }
  }
}

// ---- what a saved file reads back as ---------------------------------------

constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A pseudo-attribute value of plain form: a version "1.0", an encoding name
// "ISO-8859-1", standalone "yes" or "no".
bool IsPlainValue(const std::string& name, const std::string& value) {
  if (value.empty() || value.size() > 40) return false;
  if (name == "standalone") return value == "yes" || value == "no";
  if (name == "version") {
    for (char c : value)
      if (!IsAsciiDigit(c) && c != '.') return false;
    return true;
  }
  if (!IsAsciiLetter(value[0])) return false;
  for (char c : value)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Splits a declaration as TinyXML prints it ("<?xml version=\"1.0\"
// encoding=\"UTF-8\" ?>") into its pseudo-attributes. False when it is of
// any other form: an unknown or repeated name, a value that is not plain
// (markup, "?>", quotes, entities), anything between them.
bool SplitPlainDeclaration(const std::string& decl, std::string* version, std::string* encoding) {
  if (decl.compare(0, 5, "<?xml") != 0) return false;
  std::size_t p = 5;
  bool seen[3] = {false, false, false};
  const char* const names[3] = {"version", "encoding", "standalone"};
  for (;;) {
    const std::size_t before = p;
    while (p < decl.size() && decl[p] == ' ') ++p;
    if (decl.compare(p, std::string::npos, "?>") == 0) return true;
    if (p == before) return false;
    const std::size_t nameStart = p;
    while (p < decl.size() && IsAsciiLetter(decl[p])) ++p;
    const std::string name = decl.substr(nameStart, p - nameStart);
    int which = -1;
    for (int i = 0; i < 3; ++i)
      if (name == names[i]) which = i;
    if (which < 0 || seen[which]) return false;
    seen[which] = true;
    if (decl.compare(p, 2, "=\"") != 0) return false;
    p += 2;
    const std::size_t end = decl.find('"', p);
    if (end == std::string::npos) return false;
    const std::string value = decl.substr(p, end - p);
    if (!IsPlainValue(name, value)) return false;
    if (which == 0) *version = value;
    if (which == 1) *encoding = value;
    p = end + 1;
  }
}

// The declaration a save writes: the one read with the document when it is
// of plain form (so a stored file saves byte for byte as it was read), the
// UTF-8 one for a document read without, else - a declaration read from a
// damaged file, written back as it is, could end early or hold markup - a
// clean one: its version when plain, and the encoding the document was read
// in (UTF-8, or ISO-8859-1 where it was read byte by byte).
std::string DeclarationToWrite(const xmlString& kept, const char* where) {
  if (kept.IsEmpty()) return kUtf8Declaration;
  std::string decl(kept.c_str());
  std::string version;
  std::string encoding;
  if (SplitPlainDeclaration(decl, &version, &encoding)) return decl;
  // The declaration was read that way: TinyXML's own rule on it decides
  // whether the tree holds UTF-8 or single bytes.
  version.clear();
  const std::size_t v = decl.find("version=\"");
  if (v != std::string::npos) {
    const std::size_t end = decl.find('"', v + 9);
    if (end != std::string::npos) version = decl.substr(v + 9, end - v - 9);
  }
  if (!IsPlainValue("version", version)) version = "1.0";
  const bool bytes = qyx::DetectXmlEncoding(decl.data(), decl.size()) == qyx::XML_TEXT_OTHER;
  qyxTrace(2, "xmlFile: [%s] gets a clean declaration, the one read was damaged", where);
  return "<?xml version=\"" + version + "\" encoding=\"" + (bytes ? "ISO-8859-1" : "UTF-8") + "\" ?>";
}

// White space as TinyXML reads it in element text: runs become one space,
// none at either end.
bool IsTextSpace(unsigned char c) { return std::isspace(c) != 0 || c == '\n' || c == '\r'; }

std::string Condensed(const std::string& text) {
  std::string out;
  bool space = false;
  for (unsigned char c : text) {
    if (IsTextSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += static_cast<char>(c);
  }
  return out;
}

// A child as a reading of the saved text sees it: an element or comment, or
// the text of neighbouring text nodes taken together.
struct ReadChild {
  const xmlBaseNode* node;  // null for text
  std::string text;
};

std::vector<ReadChild> ChildrenAsRead(const xmlBaseNode* parent, bool utf8) {
  std::vector<ReadChild> out;
  std::string run;
  bool inText = false;
  auto endText = [&]() {
    if (!inText) return;
    std::string text = Condensed(run);
    if (!text.empty()) out.push_back({nullptr, std::move(text)});
    run.clear();
    inText = false;
  };
  for (const xmlBaseNode* c = parent->get_pFirstChild(); c; c = c->get_pNext()) {
    if (c->IsText()) {
      if (inText) run += ' ';
      run += utf8 ? qyx::ValidUtf8(c->GetName()) : std::string(c->GetName());
      inText = true;
      continue;
    }
    endText();
    out.push_back({c, std::string()});
  }
  endText();
  return out;
}

bool SameString(const char* mine, const char* read, bool utf8) {
  return (utf8 ? qyx::ValidUtf8(mine) : std::string(mine)) == read;
}

// Whether the tree read back from the saved text (read) is this tree
// (mine), up to what XML text does not keep: white space at the ends and
// runs of it inside element text, empty texts, the border between
// neighbouring texts, and (where the file is read as UTF-8) bytes that are
// not UTF-8, which a load replaces as it did when they were read.
bool SameTree(const xmlBaseNode* mine, const xmlBaseNode* read, bool utf8) {
  if (mine->GetNodeType() != read->GetNodeType()) return false;
  if (mine->IsElement()) {
    const auto* a = static_cast<const xmlElement*>(mine);
    const auto* b = static_cast<const xmlElement*>(read);
    if (!SameString(a->GetName(), b->GetName(), utf8)) return false;
    const auto& la = a->GetAttributes();
    const auto& lb = b->GetAttributes();
    auto ia = la.begin();
    auto ib = lb.begin();
    for (; ia != la.end() && ib != lb.end(); ++ia, ++ib)
      if (!SameString(ia->key, ib->key, utf8) || !SameString(ia->value, ib->value, utf8)) return false;
    if (ia != la.end() || ib != lb.end()) return false;
  } else if (mine->GetNodeType() == xmlNodeComment) {
    return SameString(mine->GetName(), read->GetName(), utf8);
  }
  const std::vector<ReadChild> ca = ChildrenAsRead(mine, utf8);
  const std::vector<ReadChild> cb = ChildrenAsRead(read, utf8);
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if ((ca[i].node == nullptr) != (cb[i].node == nullptr)) return false;
    if (ca[i].node == nullptr ? ca[i].text != cb[i].text : !SameTree(ca[i].node, cb[i].node, utf8))
      return false;
  }
  return true;
}

}  // namespace

int xmlDocument::ParseDocument(const char* text, int size) {
  ClearDocument();
  if (text == nullptr) {
    qyxTrace(2, "xmlDocument: no text to parse");
    return 0;
  }
  std::string owned = size < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(size));
  if (owned.size() > static_cast<std::size_t>(kMaxXmlFileSize)) {
    qyxTrace(1, "xmlDocument: text of %zu bytes is over the limit of %ld bytes", owned.size(),
             kMaxXmlFileSize);
    return 0;
  }
  // The nesting bound, valid UTF-8 where TinyXML reads UTF-8, and a padded
  // buffer (qyx::ParseTinyXml).
  TiXmlDocument doc;
  if (!qyx::ParseTinyXml(&doc, std::move(owned), "xmlDocument")) return 0;
  for (const TiXmlNode* c = doc.FirstChild(); c; c = c->NextSibling()) {
    if (c->Type() == TiXmlNode::TINYXML_DECLARATION) {
      TiXmlPrinter printer;
      c->Accept(&printer);
      std::string decl = printer.Str();
      while (!decl.empty() && (decl.back() == '\n' || decl.back() == ' ')) decl.pop_back();
      m_strDeclaration = decl.c_str();
      break;
    }
  }
  Convert(&doc, this);
  return 1;
}

xmlFile::~xmlFile() = default;

int xmlFile::LoadFromFile(const char* path) {
  ClearDocument();
  if (path == nullptr || path[0] == 0) {
    qyxTrace(2, "xmlFile: no file name to load");
    return 0;
  }
  m_strFilePath = path;
  std::string text;
  switch (qyx::ReadXmlFileText(path, &text, kMaxXmlFileSize)) {
    case qyx::XML_FILE_READ:
      break;
    case qyx::XML_FILE_MISSING:
      qyxTrace(2, "xmlFile: cannot open [%s]: no such file", path);
      return 0;
    default:
      return 0;
  }
  if (!ParseDocument(text.data(), static_cast<int>(text.size()))) {
    qyxTrace(2, "xmlFile: [%s] is not a well-formed XML document", path);
    return 0;
  }
  return 1;
}

int xmlFile::SaveToFile(const char* path) {
  xmlString target = path ? xmlString(path, -1) : m_strFilePath;
  if (target.IsEmpty()) {
    qyxTrace(2, "xmlFile: no file name to save to");
    return 0;
  }
  const std::string declaration = DeclarationToWrite(m_strDeclaration, target.c_str());
  std::string text = declaration;
  text += '\n';
  text += ExportToText();
  // Never a file that LoadFromFile would refuse.
  if (text.size() > static_cast<std::size_t>(kMaxXmlFileSize)) {
    qyxTrace(1, "xmlFile: [%s] not written, %zu bytes are over the limit of %ld", target.c_str(), text.size(),
             kMaxXmlFileSize);
    return 0;
  }
  // Nor one that loads a different tree: names and texts kept from a
  // damaged file (a byte-order mark inside a name, which a UTF-8 reading
  // skips as a blank) or set by a caller (a name with a space, a comment
  // holding "-->") may not survive being written out. The old file stays.
  xmlDocument check;
  if (!check.ParseDocument(text.data(), static_cast<int>(text.size())) ||
      !SameTree(this, &check,
                qyx::DetectXmlEncoding(declaration.data(), declaration.size()) != qyx::XML_TEXT_OTHER)) {
    qyxTrace(2, "xmlFile: [%s] not written, the document would not read back as it is", target.c_str());
    return 0;
  }

  if (!qyx::WriteFileAtomic(std::string(target.c_str()), text.data(), text.size(), -1)) {
    qyxTrace(2, "xmlFile: cannot write [%s]", target.c_str());
    return 0;
  }
  return 1;
}

}  // namespace QYX_FileHelper
