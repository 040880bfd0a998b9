#include "contact_files.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include "Sorvel/charmap.h"
#include "Sorvel/pathhider.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "qyx/xmlwrite.h"

namespace NS_DIRECTORY {

const char kContactDataDir[] = "/config/data/";
const char kGroupFileName[] = "contact_group_list.xml";
const char kContactFileName[] = "contact_list.xml";
const long kMaxContactFileSize = 64L * 1024 * 1024;
const char kAllContacts[] = "All Contacts";
const char kBlacklist[] = "Blacklist";

// The book's files are written as UTF-8 and the book holds UTF-8 text: a
// file that declares another encoding is read as ISO-8859-1 (as the import
// reads one) and converted, then parsed as UTF-8, so that a character
// reference gives the same text as the character written as it is, and a
// save writes back the text that was read.
bool ReadBookText(const std::string& path, std::string* text, bool* missing, TiXmlEncoding* encoding) {
  *encoding = TIXML_DEFAULT_ENCODING;
  if (!qyx::ReadTinyXmlText(path, text, kMaxContactFileSize, missing)) return false;
  if (qyx::DetectXmlEncoding(text->data(), text->size()) == qyx::XML_TEXT_OTHER) {
    *text = qyx::Latin1ToUtf8(*text);
    *encoding = TIXML_ENCODING_UTF8;
    qyxTrace(2, "[DIRECTORY] [%s] declares an encoding other than UTF-8, read as ISO-8859-1", path.c_str());
  }
  return true;
}

std::list<CContactGeneralModel::GroupData>::iterator FixedGroupsFirst(
    std::list<CContactGeneralModel::GroupData>* groups, bool* renamed) {
  *renamed = false;
  const auto others = std::stable_partition(
      groups->begin(), groups->end(),
      [](const CContactGeneralModel::GroupData& g) { return g.m_nGroupId == 0 || g.m_nGroupId == 1; });
  for (auto it = groups->begin(); it != others; ++it) {
    const char* fixed = it->m_nGroupId == 0 ? kAllContacts : kBlacklist;
    if (it->m_strDisplayName == fixed) continue;
    it->m_strDisplayName = fixed;
    *renamed = true;
  }
  return others;
}

namespace {

std::string Text(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? std::string(v) : std::string();
}

int Int(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? std::atoi(v) : 0;
}

// Loads the document; CONTACT_FILE_OK with the root element set. The text
// is checked and made valid UTF-8 before TinyXML reads it (ReadBookText).
ContactFileStatus LoadDoc(const std::string& path, const char* rootName, TiXmlDocument* doc,
                          const TiXmlElement** root) {
  const std::string real = qyx::RealPath(path);
  if (!QYX_MiscHelper::pathFileExist(real)) return CONTACT_FILE_MISSING;
  bool missing = false;
  std::string text;
  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
  doc->Clear();
  if (!ReadBookText(path, &text, &missing, &encoding) ||
      !qyx::ParseReadyTinyXml(doc, text, path.c_str(), encoding)) {
    if (missing) return CONTACT_FILE_MISSING;
    qyxTrace(1, "[DIRECTORY] cannot parse [%s]: %s", path.c_str(),
             doc->Error() ? doc->ErrorDesc() : "refused");
    return CONTACT_FILE_DAMAGED;
  }
  *root = doc->FirstChildElement(rootName);
  if (*root == nullptr) {
    qyxTrace(1, "[DIRECTORY] [%s] has no %s element", path.c_str(), rootName);
    return CONTACT_FILE_DAMAGED;
  }
  return CONTACT_FILE_OK;
}

class XmlWriter {
 public:
  explicit XmlWriter(const char* rootName) {
    rapidxml::xml_node<>* decl = m_doc.allocate_node(rapidxml::node_pi, "xml version='1.0' encoding='utf-8'");
    m_doc.append_node(decl);
    m_root = m_doc.allocate_node(rapidxml::node_element, rootName);
    m_doc.append_node(m_root);
  }
  rapidxml::xml_node<>* Add(const char* name) {
    rapidxml::xml_node<>* n = m_doc.allocate_node(rapidxml::node_element, name);
    m_root->append_node(n);
    return n;
  }
  // Values are written as the reader will read them: up to a NUL byte
  // (which would end the reader's text) and as valid UTF-8.
  void Attr(rapidxml::xml_node<>* n, const char* name, const std::string& value) {
    std::string v = value.substr(0, value.find('\0'));
    qyx::RepairUtf8(&v);
    qyx::AppendXmlAttribute(m_doc, n, name, v);
  }
  void Attr(rapidxml::xml_node<>* n, const char* name, int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    Attr(n, name, std::string(buf));
  }
  bool Write(const std::string& path) {
    std::string printed;
    rapidxml::print(std::back_inserter(printed), m_doc, 0);
    // The printer lays out with LF and tabs only, so a CR comes from a value:
    // written as a character reference it survives the reader's line-end
    // normalisation.
    std::string out;
    out.reserve(printed.size());
    for (char c : printed) {
      if (c == '\r')
        out += "&#13;";
      else
        out += c;
    }
    // Never a file that its own reader would refuse.
    if (out.size() > static_cast<std::size_t>(kMaxContactFileSize) || !qyx::IsValidUtf8(out) ||
        qyx::CheckXmlMarkup(out.data(), out.size()) != qyx::XML_MARKUP_OK) {
      qyxTrace(1, "[DIRECTORY] [%s] not written: the text would not load again (%zu bytes)", path.c_str(),
               out.size());
      return false;
    }
    return qyx::WriteFileAtomic(path, out.data(), out.size());
  }

 private:
  rapidxml::xml_document<> m_doc;
  rapidxml::xml_node<>* m_root = nullptr;
};

}  // namespace

ContactFileStatus ReadGroupFile(const std::string& path, std::list<CContactGeneralModel::GroupData>* out) {
  TiXmlDocument doc;
  const TiXmlElement* root = nullptr;
  ContactFileStatus st = LoadDoc(path, "root_group", &doc, &root);
  if (st != CONTACT_FILE_OK) return st;
  for (const TiXmlElement* e = root->FirstChildElement("group"); e; e = e->NextSiblingElement("group")) {
    CContactGeneralModel::GroupData g;
    g.m_nGroupId = Int(e, "id_name");
    g.m_strDisplayName = Text(e, "display_name");
    g.m_strRing = HiddenToReal(Text(e, "ring"), PH_FILE_RING);
    g.m_bReadOnly = Int(e, "read_only") == 1;
    out->push_back(g);
  }
  return CONTACT_FILE_OK;
}

namespace {

CContactGeneralModel::ItemData ContactOf(const TiXmlElement* e) {
  CContactGeneralModel::ItemData c;
  c.m_strDisplayName = Text(e, "display_name");
  c.m_strOfficeNumber = Text(e, "office_number");
  c.m_strMobileNumber = Text(e, "mobile_number");
  c.m_strOtherNumber = Text(e, "other_number");
  c.m_nLine = Int(e, "line");
  c.m_strRing = HiddenToReal(Text(e, "ring"), PH_FILE_RING);
  c.m_nGroupId = Int(e, "group_id_name");
  c.m_strPhoto = HiddenToReal(Text(e, "default_photo"), PH_FILE_CONTACT_IMAGE);
  c.m_nSelectedPhoto = Int(e, "selected_photo");
  c.m_bFavorate = Int(e, "is_favorate") == 1;
  c.m_strNameKey = Sorvel_ToKeyString(c.m_strDisplayName);
  return c;
}

// The contacts of a whole document, in document order. Each element is
// dropped once read, so that the records and the whole document are never
// held side by side.
ContactFileStatus ReadContactDocument(const std::string& path, const std::string& text,
                                      TiXmlEncoding encoding,
                                      std::list<CContactGeneralModel::ItemData>* out) {
  TiXmlDocument doc;
  if (!qyx::ParseReadyTinyXml(&doc, text, path.c_str(), encoding)) {
    qyxTrace(1, "[DIRECTORY] cannot parse [%s]: %s", path.c_str(), doc.Error() ? doc.ErrorDesc() : "refused");
    return CONTACT_FILE_DAMAGED;
  }
  TiXmlElement* owner = doc.FirstChildElement("root_contact");
  if (owner == nullptr) {
    qyxTrace(1, "[DIRECTORY] [%s] has no %s element", path.c_str(), "root_contact");
    return CONTACT_FILE_DAMAGED;
  }
  for (TiXmlElement *e = owner->FirstChildElement("contact"), *next = nullptr; e; e = next) {
    next = e->NextSiblingElement("contact");
    out->push_back(ContactOf(e));
    owner->RemoveChild(e);
  }
  return CONTACT_FILE_OK;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the first element of the document starts, when everything before it
// is white space, processing instructions (the declaration among them) and
// comments; npos otherwise (a BOM is passed over).
std::size_t FirstElementAt(const std::string& text) {
  std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (;;) {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    if (i + 1 >= text.size() || text[i] != '<') return std::string::npos;
    if (text[i + 1] == '?') {
      i = text.find('>', i);
    } else if (text.compare(i, 4, "<!--") == 0) {
      i = text.find("-->", i + 4);
      if (i != std::string::npos) i += 2;
    } else {
      return (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')
                 ? i
                 : std::string::npos;
    }
    if (i == std::string::npos) return i;
    ++i;
  }
}

// Just past the '>' that ends the start tag at `at` (quoted values may hold
// '>'); npos when there is none or the element is empty ("/>").
std::size_t StartTagEnd(const std::string& text, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at; i < text.size() && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return text[i - 1] == '/' ? std::string::npos : i + 1;
    }
  }
  return std::string::npos;
}

// The root element's content read with TinyXML's own node parsers, one
// node at a time, exactly as TinyXML reads an element's content; every
// "contact" element is turned into a record and dropped before the next
// node is read.
class RecordReader : public TiXmlElement {
 public:
  RecordReader() : TiXmlElement("root_contact") {}

  // Reads from p (just past the root's start tag) up to the "</" that ends
  // the content; returns that position, or null on any error (the scratch
  // document this element belongs to then holds it).
  const char* ReadContent(const char* p, TiXmlEncoding encoding,
                          std::list<CContactGeneralModel::ItemData>* out) {
    const TiXmlDocument* document = GetDocument();
    p = SkipWhiteSpace(p, encoding);
    while (p != nullptr && *p != '\0') {
      if (*p == '<' && StringEqual(p, "</", false, encoding)) return p;
      std::unique_ptr<TiXmlNode> node;
      if (*p != '<') {
        node.reset(new TiXmlText(""));
        if (!IsWhiteSpaceCondensed()) return nullptr;  // would read from before the white space
      } else {
        node.reset(Identify(p, encoding));
        if (node == nullptr) return nullptr;
      }
      p = node->Parse(p, nullptr, encoding);
      if (p == nullptr || document->Error()) return nullptr;
      const TiXmlElement* e = node->ToElement();
      if (e != nullptr && std::strcmp(e->Value(), "contact") == 0) out->push_back(ContactOf(e));
      p = SkipWhiteSpace(p, encoding);
    }
    return nullptr;
  }
};

// The encoding TinyXML reads the root's content with: UTF-8 after a BOM;
// otherwise what the first declaration before the root element names.
TiXmlEncoding ContentEncoding(const std::string& head, const TiXmlDocument& doc) {
  if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) return TIXML_ENCODING_UTF8;
  for (const TiXmlNode* n = doc.FirstChild(); n != nullptr && n->ToElement() == nullptr;
       n = n->NextSibling()) {
    const TiXmlDeclaration* d = n->ToDeclaration();
    if (d == nullptr) continue;
    const char* enc = d->Encoding();
    // A name that begins with either spelling is UTF-8, as TinyXML reads it.
    if (*enc == '\0' || strncasecmp(enc, "UTF-8", 5) == 0 || strncasecmp(enc, "UTF8", 4) == 0) {
      return TIXML_ENCODING_UTF8;
    }
    return TIXML_ENCODING_LEGACY;
  }
  return TIXML_ENCODING_UNKNOWN;
}

// The contacts read one record at a time (the document is never built
// whole). False when the text has a shape this reader does not take, or any
// part of it does not parse: the whole document is then read instead, which
// gives the same contacts or the same refusal. The encoding is ReadBookText's.
bool ReadContactRecords(const std::string& text, TiXmlEncoding textEncoding,
                        std::list<CContactGeneralModel::ItemData>* out) {
  static const char kRoot[] = "<root_contact";
  const std::size_t root = FirstElementAt(text);
  if (root == std::string::npos || text.compare(root, sizeof kRoot - 1, kRoot) != 0) return false;
  const char after = text[root + sizeof kRoot - 1];
  if (!IsXmlSpace(after) && after != '>') return false;
  const std::size_t content = StartTagEnd(text, root);
  if (content == std::string::npos) return false;

  // What comes before the content, closed at once: the declaration, the
  // encoding and the root's attributes as the whole parse reads them.
  std::string head = text.substr(0, content);
  head += "</root_contact>";
  head.append(8, '\0');
  TiXmlDocument headDoc;
  headDoc.Parse(head.c_str(), nullptr, textEncoding);
  if (headDoc.Error() || headDoc.FirstChildElement() == nullptr ||
      std::strcmp(headDoc.FirstChildElement()->Value(), "root_contact") != 0) {
    return false;
  }
  const TiXmlEncoding encoding =
      textEncoding == TIXML_DEFAULT_ENCODING ? ContentEncoding(head, headDoc) : textEncoding;

  std::list<CContactGeneralModel::ItemData> read;
  TiXmlDocument scratch;
  RecordReader* reader = new RecordReader;
  scratch.LinkEndChild(reader);
  const char* end = reader->ReadContent(text.c_str() + content, encoding, &read);
  if (end == nullptr) return false;

  // The same document with the content left out: the end tag and all that
  // follows it as the whole parse reads them.
  std::string skeleton = head.substr(0, content);
  skeleton.append(end, text.c_str() + text.size());
  TiXmlDocument skeletonDoc;
  skeletonDoc.Parse(skeleton.c_str(), nullptr, textEncoding);
  const TiXmlElement* first = skeletonDoc.FirstChildElement();
  if (skeletonDoc.Error() || first == nullptr || first != skeletonDoc.FirstChildElement("root_contact") ||
      first->FirstChild() != nullptr) {
    return false;
  }
  out->splice(out->end(), read);
  return true;
}

}  // namespace

ContactFileStatus ReadContactFile(const std::string& path, std::list<CContactGeneralModel::ItemData>* out,
                                  bool wholeDocument, bool* byRecords) {
  if (byRecords != nullptr) *byRecords = false;
  if (!QYX_MiscHelper::pathFileExist(qyx::RealPath(path))) return CONTACT_FILE_MISSING;
  std::string text;
  bool missing = false;
  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
  if (!ReadBookText(path, &text, &missing, &encoding)) {
    if (missing) return CONTACT_FILE_MISSING;
    qyxTrace(1, "[DIRECTORY] cannot parse [%s]: %s", path.c_str(), "refused");
    return CONTACT_FILE_DAMAGED;
  }
  if (!wholeDocument && ReadContactRecords(text, encoding, out)) {
    if (byRecords != nullptr) *byRecords = true;
    return CONTACT_FILE_OK;
  }
  return ReadContactDocument(path, text, encoding, out);
}

bool WriteSeedGroupFile(const std::string& path) {
  static const struct {
    const char* id;
    const char* name;
    const char* readOnly;
  } kSeed[] = {{"0", "All Contacts", "1"},
               {"1", "Blacklist", "1"},
               {"2", "Company", "0"},
               {"3", "Family", "0"},
               {"4", "Friend", "0"}};
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("root_group");
  if (doc.LinkEndChild(root) == nullptr) {
    qyxTrace(1, "CContactGeneralModel::CreateContactGroupList pRootNode == NULL");
    return false;
  }
  for (const auto& s : kSeed) {
    TiXmlElement* g = new TiXmlElement("group");
    g->SetAttribute("id_name", s.id);
    g->SetAttribute("display_name", s.name);
    g->SetAttribute("ring", "");
    g->SetAttribute("read_only", s.readOnly);
    root->LinkEndChild(g);
  }
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string text = printer.Str();
  return qyx::WriteFileAtomic(path, text.data(), text.size());
}

namespace {

// The records of either list form: owned pointers (the book) or values.
template <class T>
const T& Record(const std::unique_ptr<T>& p) {
  return *p;
}
template <class T>
const T& Record(const T& v) {
  return v;
}

template <class Groups>
bool WriteGroups(const std::string& path, const Groups& groups) {
  XmlWriter w("root_group");
  for (const auto& entry : groups) {
    const CContactGeneralModel::GroupData& g = Record(entry);
    rapidxml::xml_node<>* n = w.Add("group");
    w.Attr(n, "id_name", g.m_nGroupId);
    w.Attr(n, "display_name", g.m_strDisplayName);
    w.Attr(n, "ring", RealToHidden(g.m_strRing, PH_FILE_RING));
    w.Attr(n, "read_only", std::string(g.m_bReadOnly ? "1" : "0"));
  }
  return w.Write(path);
}

template <class Contacts>
bool WriteContacts(const std::string& path, const Contacts& contacts) {
  XmlWriter w("root_contact");
  for (const auto& entry : contacts) {
    const CContactGeneralModel::ItemData& c = Record(entry);
    rapidxml::xml_node<>* n = w.Add("contact");
    w.Attr(n, "display_name", c.m_strDisplayName);
    w.Attr(n, "office_number", c.m_strOfficeNumber);
    w.Attr(n, "mobile_number", c.m_strMobileNumber);
    w.Attr(n, "other_number", c.m_strOtherNumber);
    w.Attr(n, "line", c.m_nLine);
    w.Attr(n, "ring", RealToHidden(c.m_strRing, PH_FILE_RING));
    w.Attr(n, "group_id_name", c.m_nGroupId);
    w.Attr(n, "default_photo", RealToHidden(c.m_strPhoto, PH_FILE_CONTACT_IMAGE));
    w.Attr(n, "selected_photo", c.m_nSelectedPhoto);
    w.Attr(n, "is_favorate", std::string(c.m_bFavorate ? "1" : "0"));
    w.Attr(n, "name_index", c.m_strNameKey);
  }
  return w.Write(path);
}

}  // namespace

std::string HiddenToReal(const std::string& hidden, int kind) {
  std::string p(hidden);
  return Sorvel_Hide2Real(p, kind);
}

std::string RealToHidden(const std::string& real, int kind) {
  std::string p(real);
  return Sorvel_Real2Hide(p, kind);
}

bool WriteGroupFile(const std::string& path, const CContactGeneralModel::GroupList& groups) {
  return WriteGroups(path, groups);
}
bool WriteContactFile(const std::string& path, const CContactGeneralModel::ContactList& contacts) {
  return WriteContacts(path, contacts);
}
bool WriteGroupFile(const std::string& path, const std::list<CContactGeneralModel::GroupData>& groups) {
  return WriteGroups(path, groups);
}
bool WriteContactFile(const std::string& path, const std::list<CContactGeneralModel::ItemData>& contacts) {
  return WriteContacts(path, contacts);
}

std::string MoveFileAside(const std::string& path) {
  std::string target = path + ".bad";
  for (int n = 1; QYX_MiscHelper::pathFileExist(qyx::RealPath(target)) && n < 1000; ++n) {
    target = path + ".bad." + std::to_string(n);
  }
  if (std::rename(qyx::RealPath(path).c_str(), qyx::RealPath(target).c_str()) != 0) {
    qyxWarningMessage(0, __FILE__, __LINE__, "[DIRECTORY] cannot move a damaged contact file aside");
    return std::string();
  }
  qyxTrace(1, "[DIRECTORY] damaged file [%s] kept as [%s]", path.c_str(), target.c_str());
  return target;
}

}  // namespace NS_DIRECTORY
