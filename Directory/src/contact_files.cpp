#include "contact_files.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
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
// is checked and made valid UTF-8 before TinyXML reads it (qyx::LoadTinyXmlFile).
ContactFileStatus LoadDoc(const std::string& path, const char* rootName, TiXmlDocument* doc,
                          const TiXmlElement** root) {
  const std::string real = qyx::RealPath(path);
  if (!QYX_MiscHelper::pathFileExist(real)) return CONTACT_FILE_MISSING;
  bool missing = false;
  if (!qyx::LoadTinyXmlFile(doc, path, kMaxContactFileSize, &missing)) {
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

ContactFileStatus ReadContactFile(const std::string& path, std::list<CContactGeneralModel::ItemData>* out) {
  TiXmlDocument doc;
  const TiXmlElement* root = nullptr;
  ContactFileStatus st = LoadDoc(path, "root_contact", &doc, &root);
  if (st != CONTACT_FILE_OK) return st;
  // Each element is dropped from the document once read, so that the
  // records and the whole document are never held side by side.
  TiXmlElement* owner = doc.FirstChildElement("root_contact");
  for (TiXmlElement *e = owner->FirstChildElement("contact"), *next = nullptr; e; e = next) {
    next = e->NextSiblingElement("contact");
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
    out->push_back(std::move(c));
    owner->RemoveChild(e);
  }
  return CONTACT_FILE_OK;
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
