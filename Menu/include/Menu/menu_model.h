#pragma once
// The menu model: the item lists of the menu files under /config/menu/,
// read once when the menu controller creates it. Loading registers each
// item's display text as the title of its click action (title manager) and
// its user level under the same action; a later item with that action, in
// the same file or a file loaded later, replaces both. GUI thread only.
#include <list>
#include <map>
#include <string>

#include "shared/menu/menu_records.h"

namespace QYX_FileHelper {
class xmlBaseNode;
class xmlElement;
}  // namespace QYX_FileHelper

namespace NS_MENU {

// Folder of the menu files (logical path) and the folder of their icons.
constexpr const char* kMenuFolder = "/config/menu/";
constexpr const char* kMenuIconFolder = "/phone/resource/theme/default/image/menu/";

// The next sibling of the node that is an element, or null (also for null).
QYX_FileHelper::xmlElement* xmlGetNextElement(const QYX_FileHelper::xmlBaseNode* node);

class CMenuModel {
 public:
  // Maps the page types 112..116 to the call-log sub pages, then loads
  // every menu file.
  CMenuModel();
  ~CMenuModel();
  CMenuModel(const CMenuModel&) = delete;
  CMenuModel& operator=(const CMenuModel&) = delete;

  // The file's item list (owned by the model), or null for an empty name or
  // a file that was not listed at load. A file that failed to load has an
  // empty list.
  std::list<MenuItemData*>* GetMenuListByXmlFileName(const std::string& fileName) const;
  std::string GetTitleByClickAction(const std::string& action) const;
  std::string GetPriviledgeByClickAction(const std::string& action) const;
  // Position of the first item with this action within the first file (in
  // byte order of the file names) that holds it; -1 when none or empty.
  int GetIndexByClickAction(const std::string& action) const;
  // GetIndexByClickAction of the action mapped to the page type, else -1.
  int GetIndexByPageEnum(int pageType) const;

  // Appends a copy; false for an empty file name or identifier, a file
  // without list, or an identifier the file already holds.
  bool MyInsert(const std::string& fileName, const MenuItemData& item);
  bool MyExist(const std::string& fileName, const std::string& idName) const;
  // Frees the first item with the identifier, if any; false only for empty
  // arguments or an unknown file.
  bool MyRemove(const std::string& fileName, const std::string& idName);

  bool MyLoadConfigure();
  bool MyLoadXmlFile(const std::string& fileName);

 private:
  void MyInitEnumMap();

  std::map<std::string, std::list<MenuItemData*>*> m_mapMenuList;
  std::map<int, std::string> m_mapPageEnum;
  std::map<std::string, std::string> m_mapPriviledge;
};

}  // namespace NS_MENU
