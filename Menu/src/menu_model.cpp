// The menu model: one item list per menu file, read once.
#include "Menu/menu_model.h"

#include <cstdio>

#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_title_manager.h"

namespace NS_MENU {

namespace {

// Reads the .xml files of the menu folder once, in the constructor, into one owned item list per
// file name, and answers lookups from memory. As a file loads, an item passes the duplicate check
// into its list, its title goes to the process-wide title table and its user level to a map keyed
// by click action. Titles are therefore asked of that table, not of the lists. A page index takes
// two lookups: page number to action string, then action to position.
std::string Attribute(const QYX_FileHelper::xmlElement* element, const char* name) {
  const QYX_FileHelper::xmlString value = element->GetAttributeValue(name);
  const char* text = value.c_str();
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

QYX_FileHelper::xmlElement* xmlGetNextElement(const QYX_FileHelper::xmlBaseNode* node) {
  return node == nullptr ? nullptr : node->GetNextSiblingElement();
}

CMenuModel::CMenuModel() {
  MyInitEnumMap();
  MyLoadConfigure();
}

// The map owns both the heap-allocated lists and their items, so the items go first and then their
// list. Pointers handed out by GetMenuListByXmlFileName end here.
CMenuModel::~CMenuModel() {
  for (auto& file : m_mapMenuList) {
    for (MenuItemData* item : *file.second) delete item;
    delete file.second;
  }
  m_mapMenuList.clear();
}

void CMenuModel::MyInitEnumMap() {
  // Fills keys 112 to 116: n = 1 gives 112 with OpenSubPage(call_log_1), n = 5 gives 116 with
  // OpenSubPage(call_log_5).
  for (int n = 1; n <= 5; ++n)
    m_mapPageEnum[111 + n] = std::string("OpenSubPage(call_log_") + std::to_string(n) + ")";
}

// The returned list still belongs to the model. Null stands for an empty or unknown name; a file
// that was found but failed to load gives an empty list instead.
std::list<MenuItemData*>* CMenuModel::GetMenuListByXmlFileName(const std::string& fileName) const {
  if (fileName.empty()) return nullptr;
  auto it = m_mapMenuList.find(fileName);
  return it == m_mapMenuList.end() ? nullptr : it->second;
}

std::string CMenuModel::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return CMenuTitleManager::GetInstance()->GetTitleByClickAction(action);
}

std::string CMenuModel::GetPriviledgeByClickAction(const std::string& action) const {
  auto it = m_mapPriviledge.find(action);
  return it == m_mapPriviledge.end() ? std::string() : it->second;
}

// The index counts from zero within the file that holds the action, not across files. The first
// match in map order wins, and -1 means no match.
int CMenuModel::GetIndexByClickAction(const std::string& action) const {
  if (action.empty()) return -1;
  for (const auto& file : m_mapMenuList) {
    int index = 0;
    for (const MenuItemData* item : *file.second) {
      if (item->m_strClickAction == action) return index;
      ++index;
    }
  }
  return -1;
}

int CMenuModel::GetIndexByPageEnum(int pageType) const {
  auto it = m_mapPageEnum.find(pageType);
  return it == m_mapPageEnum.end() ? -1 : GetIndexByClickAction(it->second);
}

bool CMenuModel::MyInsert(const std::string& fileName, const MenuItemData& item) {
  if (fileName.empty() || item.m_strIdName.empty()) return false;
  auto it = m_mapMenuList.find(fileName);
  // The list must already be registered, which MyLoadConfigure does before it calls MyLoadXmlFile;
  // otherwise the file's items would be refused here.
  if (it == m_mapMenuList.end() || it->second == nullptr) return false;
  if (MyExist(fileName, item.m_strIdName)) return false;
  // The loader reuses one record for the whole file, so the list needs its own copy.
  it->second->push_back(new MenuItemData(item));
  return true;
}

bool CMenuModel::MyExist(const std::string& fileName, const std::string& idName) const {
  if (fileName.empty() || idName.empty()) return false;
  auto it = m_mapMenuList.find(fileName);
  if (it == m_mapMenuList.end()) return false;
  for (const MenuItemData* item : *it->second)
    if (item->m_strIdName == idName) return true;
  return false;
}

bool CMenuModel::MyRemove(const std::string& fileName, const std::string& idName) {
  if (fileName.empty() || idName.empty()) return false;
  auto it = m_mapMenuList.find(fileName);
  if (it == m_mapMenuList.end()) return false;
  for (auto item = it->second->begin(); item != it->second->end(); ++item) {
    if ((*item)->m_strIdName == idName) {
      delete *item;
      it->second->erase(item);
      // Erasing invalidates the iterator, so the loop must not advance it.
      break;
    }
  }
  return true;
}

bool CMenuModel::MyLoadConfigure() {
  std::list<std::string> names;
  if (!Ressic_FindFilesInDirectory(names, kMenuFolder, ".xml", false, false) || names.empty()) {
    qyxTrace(2, "menu: no menu files in %s", kMenuFolder);
    return false;
  }
  for (const std::string& name : names) {
    if (name.empty()) continue;
    auto* list = new std::list<MenuItemData*>();
    // A name found twice keeps its first list; the spare list is freed and the file is not read
    // again.
    if (!m_mapMenuList.emplace(name, list).second) {
      delete list;
      continue;
    }
    MyLoadXmlFile(name);
  }
  return true;
}

bool CMenuModel::MyLoadXmlFile(const std::string& fileName) {
  const std::string path = std::string(kMenuFolder) + fileName;
  // The base library's loader bounds the size and nesting and checks the
  // markup and encoding before the tree is built.
  QYX_FileHelper::xmlFile file;
  if (file.LoadFromFile(path.c_str()) == 0) {
    qyxTrace(1, "menu: cannot load %s", path.c_str());
    return false;
  }
  const QYX_FileHelper::xmlElement* root = file.FindChildElement("root_menu");
  if (root == nullptr) {
    char text[512];
    std::snprintf(text, sizeof(text), "%s has none <root_menu> node", path.c_str());
    QYX_WARNING(false, text);
    return false;
  }
  CMenuTitleManager* titles = CMenuTitleManager::GetInstance();
  MenuItemData item;
  for (const QYX_FileHelper::xmlElement* element = root->FindChildElement("item"); element != nullptr;
       element = xmlGetNextElement(element)) {
    // The icon path below is assigned only when icon_name has text, so without the reset an item
    // could keep the previous item's icon.
    item.Reset();
    item.m_strIdName = Attribute(element, "id_name");
    item.m_strDisplayName = Attribute(element, "display_name");
    const std::string icon = Attribute(element, "icon_name");
    if (!icon.empty()) item.m_strIconPath = std::string(kMenuIconFolder) + icon;
    item.m_strClickAction = Attribute(element, "click_action");
    item.m_strLongClickAction = Attribute(element, "long_click_action");
    item.m_strUserLevel = Attribute(element, "user_level");
    // An item with an empty or repeated id_name stays out of the list, yet its title and user
    // level are still recorded. For a repeated action the later values win.
    MyInsert(fileName, item);
    titles->SetTitle(item.m_strClickAction, item.m_strDisplayName);
    m_mapPriviledge[item.m_strClickAction] = item.m_strUserLevel;
  }
  return true;
}

}  // namespace NS_MENU
