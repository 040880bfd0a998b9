/*
 * Reads the search sources from an XML file and lists the enabled ones in priority order.
 * Construction loads the file at once, and sorting puts disabled items at the end, where
 * GetEnableCfgList stops. A reload clears the list before reading, so a failed load leaves no
 * sources.
 */
#include "search/supersearch_model.h"

#include <tinyxml.h>

#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"

namespace NS_SS {

namespace {
const char* const kConfigDir = "/config/data/";
const char* const kConfigFile = "super_search.xml";

// A missing attribute and one that is not a number both give the fallback.
int IntAttribute(const TiXmlElement* e, const char* name, int fallback) {
  int value = fallback;
  if (e->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return fallback;
  return value;
}
}  // namespace

CSuperSearchModel::CSuperSearchModel() { MyInit(); }
CSuperSearchModel::~CSuperSearchModel() { MyFinal(); }

bool CSuperSearchModel::MyInit() { return MyLoadConfigure(); }
bool CSuperSearchModel::MyFinal() { return true; }

bool CSuperSearchModel::MyLoadConfigure() {
  std::string path = kConfigDir;
  if (path.empty() || path.back() != '/') path += '/';
  path += kConfigFile;
  TiXmlDocument doc;
  if (!qyx::LoadTinyXmlFile(&doc, path)) {
    qyxTrace(2, "--Super search: [%s] cannot be loaded", path.c_str());
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement("root_super_search");
  if (root == nullptr) {
    qyxTrace(2, "--Super search: [%s] has no root_super_search", path.c_str());
    return false;
  }
  for (const TiXmlElement* e = root->FirstChildElement("item"); e != nullptr;
       e = e->NextSiblingElement("item")) {
    ConfigureItem item;
    item.Reset();
    // Attribute returns null when the name is absent, and a std::string must not be assigned null.
    if (const char* v = e->Attribute("id_name")) item.m_strIdName = v;
    if (const char* v = e->Attribute("display_name")) item.m_strDisplayName = v;
    item.m_bEnable = IntAttribute(e, "enable", 0) == 1;
    // Priorities 2 and 1 plus a disabled item marked 0 sort as 1, 2, 255.
    item.m_nPriority = item.m_bEnable ? IntAttribute(e, "priority", 0) : 255;
    m_listItem.push_back(item);
  }
  m_listItem.sort(ConfigureItem::Compare);  // std::list::sort is stable
  qyxTrace(3, "--Super search: %zu source items", m_listItem.size());
  return true;
}

bool CSuperSearchModel::ReloadConfigure() {
  m_listItem.clear();
  return MyLoadConfigure();
}

// Appends to the caller's list without clearing it. True with nothing added means no source is
// enabled.
bool CSuperSearchModel::GetEnableCfgList(SuperSearchCfgListData* out) const {
  if (out == nullptr) return false;
  for (const ConfigureItem& item : m_listItem) {
    if (!item.m_bEnable) break;
    SuperSearchCfgItemData d;
    d.m_strIdName = item.m_strIdName;
    d.m_strDisplayName = item.m_strDisplayName;
    out->m_listCfg.push_back(d);
  }
  return true;
}

}  // namespace NS_SS
