// Directory shortcuts of the dialing screen.
#include "dialing_shortcut.h"

#include <tinyxml.h>

#include <algorithm>

#include "Directory/directory_api.h"
#include "Directory/remote_model.h"
#include "kolbrin/kolbrin.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace {

// Reads the shortcut items from an XML file, orders them by priority and hands out one page of
// those that can be shown. Loading appends to the item list, so ReloadConfigure empties it first.
// GetShortcutList reloads the file itself and tests each item against the current switches, so a
// changed switch takes effect with the next request.
const char* const kDir = "/config/data/";
const char* const kFile = "dialing_shortcut.xml";
const int kDisabledPriority = 0xFFFF;

// The two broadsoft ids share one switch. An id not listed here has no switch and is shown
// whenever it is enabled.
bool IsVisible(const CDirectoryShortcut::ItemData& item, bool broadsoft, bool ldap, bool remote) {
  if (!item.m_bEnable) return false;
  const std::string& id = item.m_strIdName;
  if (id == "broadsoft_contact_shortcut" || id == "broadsoft_calllog_shortcut") return broadsoft;
  if (id == "ldap_contact_shortcut") return ldap;
  if (id == "remote_contact_shortcut") return remote;
  return true;
}

}  // namespace

CDirectoryShortcut& CDirectoryShortcut::GetInstance() { return *qyx::Singleton<CDirectoryShortcut>::Get(); }

void CDirectoryShortcut::ReleaseInstance() { qyx::Singleton<CDirectoryShortcut>::Release(); }

// When the load fails the list stays empty; the former items are not restored.
bool CDirectoryShortcut::ReloadConfigure() {
  ClearVec();
  return LoadConfigure();
}

bool CDirectoryShortcut::ClearVec() {
  // The vector owns its items through raw pointers, so they are deleted before the pointers are
  // dropped.
  for (ItemData* item : m_vItems) delete item;
  m_vItems.clear();
  return m_vItems.empty();
}

bool CDirectoryShortcut::LoadConfigure() {
  std::string path = kDir;
  if (path.back() != '/') path += '/';
  path += kFile;
  TiXmlDocument doc;
  if (!qyx::LoadTinyXmlFile(&doc, path)) {
    qyxTrace(2, "CDirectoryShortcut::LoadConfigure cannot load %s", path.c_str());
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement("root_dialing_shortcut");
  if (root == nullptr) {
    qyxTrace(2, "CDirectoryShortcut::LoadConfigure %s has no root_dialing_shortcut", path.c_str());
    return false;
  }
  for (const TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
    ItemData* item = new ItemData;
    const char* id = e->Attribute("id_name");
    const char* name = e->Attribute("display_name");
    item->m_strIdName = id ? id : "";
    item->m_strDisplayName = name ? name : "";
    // QueryIntAttribute leaves its target alone when the attribute is missing or not a number, so
    // such an item counts as disabled, as does any value but 1.
    int enable = 0;
    e->QueryIntAttribute("enable", &enable);
    item->m_bEnable = enable == 1;
    // An enabled item without a priority keeps 0.
    int priority = 0;
    if (item->m_bEnable)
      e->QueryIntAttribute("priority", &priority);
    else
      priority = kDisabledPriority;
    item->m_nPriority = priority;
    m_vItems.push_back(item);
  }
  // Items of equal priority keep their order in the file: 2, disabled, 1, 2 becomes 1, 2, 2,
  // disabled.
  std::stable_sort(m_vItems.begin(), m_vItems.end(),
                   [](const ItemData* a, const ItemData* b) { return a->m_nPriority < b->m_nPriority; });
  return true;
}

bool CDirectoryShortcut::GetShortcutList(DirShortcutListData* list) {
  if (list == nullptr) return false;
  int from = 0, to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet,
                                static_cast<int>(m_vItems.size())))
    return false;
  ReloadConfigure();
  const bool broadsoft = kolbrin_GetConfigInt("BDDirectoryShowSwitch") == 1;
  const bool ldap = kolbrin_GetConfigInt("LdapSwitch") == 1;
  NS_DIRECTORY::CContactRemoteController* remoteController =
      NS_DIRECTORY::CContactRemoteController::GetInstance();
  const bool remote = remoteController && remoteController->IsRemotePhoneBookConfigured();
  int visible = 0;
  for (const ItemData* item : m_vItems) {
    if (!IsVisible(*item, broadsoft, ldap, remote)) continue;
    // The window is half open and counts shown items only: with from 1 and to 3, a hidden item
    // followed by B, C and D gives C and D. The loop runs on past the window because visible also
    // becomes the total.
    if (visible >= from && visible < to) {
      DirShortcutData row;
      row.m_strIdName = item->m_strIdName;
      list->m_listData.push_back(row);
    }
    ++visible;
  }
  list->m_nTotalCount = visible;
  return true;
}
