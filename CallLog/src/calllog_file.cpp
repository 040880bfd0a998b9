// The call-history file /config/data/call_data.xml: written with RapidXml's
// printer (tab indentation, one element per line), read through the base
// library's bounded XML reader (TinyXML underneath).
#include <cstdio>
#include <cstdlib>
#include <rapidxml/rapidxml.hpp>

#include "Sorvel/charmap.h"
#include "calllog_internal.h"
#include "qyx/file.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "qyx/xmlwrite.h"
#include "ressic/ressic.h"

namespace NS_CALLLOG {

const char kCallLogDataDir[] = "/config/data/";
const char kCallLogFileName[] = "call_data.xml";

// Joins directory and file name with exactly one slash. The constant directory already ends in
// one, so the result is /config/data/call_data.xml; without a trailing slash one would be added.
std::string CallLogFilePath() {
  std::string path = kCallLogDataDir;
  if (path.empty() || path.back() != '/') path += '/';
  return path + kCallLogFileName;
}

// XML 1.0 does not permit control characters below 0x20 other than tab, line feed and carriage
// return. Each such byte becomes one space, so the length stays the same and a second pass changes
// nothing. Markup characters such as & pass through.
std::string CallLogXmlSafeText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Plain char may be signed. Without the cast the UTF-8 byte 0xC3 would compare as -61, fall
    // below 0x20 and be blanked.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
  }
  return out;
}

bool CallLogWindow(int fromIndex, int count, int total, int* from, int* to) {
  if (from == nullptr || to == nullptr || fromIndex < 0 || count < 0 || total < 0) return false;
  // Decided before fromIndex is looked at, so a request from row 5 of an empty list also gets [0,
  // 0) and true.
  if (total == 0) {
    *from = 0;
    *to = 0;
    return true;
  }
  return Ressic_GetFromAndToIndex(from, to, fromIndex, count, total);
}

namespace {

// A missing attribute and text without a leading number both give 0, because atoi reports no
// errors.
int IntAttr(const QYX_FileHelper::xmlElement* e, const char* name) {
  if (!e->HasAttribute(name)) return 0;
  QYX_FileHelper::xmlString v = e->GetAttributeValue(name);
  const char* s = v;
  return s ? std::atoi(s) : 0;
}

std::string TextAttr(const QYX_FileHelper::xmlElement* e, const char* name) {
  QYX_FileHelper::xmlString v = e->GetAttributeValue(name);
  const char* s = v;
  return s ? std::string(s) : std::string();
}

}  // namespace

// The items are copies, so they outlive doc, which owns the elements walked here. On failure *out
// is left as it was.
int ReadCallLogFile(const std::string& path, std::list<CCallLogModel::ItemData>* out) {
  if (out == nullptr) return 0;
  if (!QYX_MiscHelper::pathFileExist(path)) {
    qyxTrace(3, "--Call log: no call log file [%s]", path.c_str());
    return 0;
  }
  QYX_FileHelper::xmlFile doc;
  if (!doc.LoadFromFile(path.c_str())) {
    qyxTrace(1, "--Call log: cannot read call log file [%s]", path.c_str());
    return 0;
  }
  const QYX_FileHelper::xmlElement* root = doc.FindChildElement("root_call_log");
  if (root == nullptr) {
    qyxTrace(1, "--Call log: [%s] has no root_call_log", path.c_str());
    return 0;
  }
  for (const QYX_FileHelper::xmlElement* e = root->GetFirstChildElement(); e;
       e = e->GetNextSiblingElement()) {
    const char* name = e->GetName();
    if (name == nullptr || std::string(name) != "item") continue;
    CCallLogModel::ItemData item;
    item.m_nType = IntAttr(e, "type");
    item.m_nBornTick = IntAttr(e, "born_tick");
    item.m_strLocalSipName = TextAttr(e, "local_sip_name");
    item.m_strLocalSipServer = TextAttr(e, "local_sip_server");
    item.m_strDisplayName = TextAttr(e, "remote_display_name");
    item.m_strRemoteSipName = TextAttr(e, "remote_sip_name");
    item.m_strRemoteSipServer = TextAttr(e, "remote_sip_server");
    item.m_nDuration = IntAttr(e, "duration");
    // The key string is not stored in the file, so it is derived again from the display name.
    item.m_strKeyString = Sorvel_ToKeyString(item.m_strDisplayName);
    // Calls read back count as already seen and raise no missed or forwarded notice.
    item.m_bNew = false;
    out->push_back(item);
  }
  return 1;
}

// The attribute names must match those in ReadCallLogFile. The forward-to fields, m_bNew and the
// key string are not written, so they do not survive a restart.
std::string CallLogFileText(const CCallLogModel::EntryList& entries) {
  rapidxml::xml_document<> doc;
  // RapidXml keeps the pointer it is given and copies nothing; literals are fine here because they
  // outlive doc. The whole declaration is passed as the node's name, so it needs no attributes.
  doc.append_node(doc.allocate_node(rapidxml::node_pi, "xml version='1.0' encoding='utf-8'"));
  rapidxml::xml_node<>* root = doc.allocate_node(rapidxml::node_element, "root_call_log");
  doc.append_node(root);
  auto text = [&doc](rapidxml::xml_node<>* n, const char* name, const std::string& value) {
    qyx::AppendXmlAttribute(doc, n, name, CallLogXmlSafeText(value));
  };
  auto number = [&text](rapidxml::xml_node<>* n, const char* name, int value) {
    text(n, name, qyx::XmlNumberText(value));
  };
  for (const auto& entry : entries) {
    rapidxml::xml_node<>* item = doc.allocate_node(rapidxml::node_element, "item");
    root->append_node(item);
    number(item, "type", entry->m_nType);
    number(item, "born_tick", entry->m_nBornTick);
    text(item, "local_sip_name", entry->m_strLocalSipName);
    text(item, "local_sip_server", entry->m_strLocalSipServer);
    text(item, "remote_display_name", entry->m_strDisplayName);
    text(item, "remote_sip_name", entry->m_strRemoteSipName);
    text(item, "remote_sip_server", entry->m_strRemoteSipServer);
    number(item, "duration", entry->m_nDuration);
  }
  return qyx::PrintXmlDocument(doc);
}

}  // namespace NS_CALLLOG
