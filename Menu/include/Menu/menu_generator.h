#pragma once
// The dynamic menu generator: the menus whose items depend on what is
// configured (the directory and call-log menus, the contact groups, the
// remote, hosted-directory and hosted call-log slots, LDAP, the call-feature
// menu), built on request into one shared item list, and the concrete action
// of "OpenDynamic(directory)" and "OpenDynamic(calllog)". The menu
// controller is its only caller. GUI thread only.
//
// The shared list belongs to the generator: a list handed out stays valid
// only until the next list request or the release (the next request empties
// it first).
#include <list>
#include <map>
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

struct ContactGroupSimpleData;

namespace NS_MENU {

class CMenuGenerator {
 public:
  struct DynamicMenuData {
    bool m_bDynamic = false;
    DynamicMenuData() { Reset(); }
    void Reset() { m_bDynamic = false; }
  };

  // Created on first call (MyInit runs then); never null.
  static CMenuGenerator* GetInstance();
  static void ReleaseInstance();

  // "OpenDynamic(directory)" / "OpenDynamic(calllog)" to the action to open
  // (and its title set); "" for any other argument or an action that does
  // not parse. The verb is not examined.
  std::string Dynamic2Concrete(const std::string& action);
  // True when the action is registered and currently dynamic.
  bool MayDynamicCreate(const std::string& action) const;
  // Builds the action's list into the shared list and stores the action and
  // the list in *list; false for a null record, an empty action or an action
  // that is not one of the eight dynamic ones (*list's list then unchanged).
  bool GetMenuListByClickAction(MenuItemListData* list, const std::string& action);

  bool MyAddDynamicMenu(const std::string& action);
  bool MyRemoveDynamicMenu(const std::string& action);
  DynamicMenuData* MyFindDynamicMenu(const std::string& action);
  const DynamicMenuData* MyFindDynamicMenu(const std::string& action) const;

  std::list<MenuItemData*>* MyGenDirectoryMenuList();
  std::list<MenuItemData*>* MyGenCallLogMenuList();
  std::list<MenuItemData*>* MyGenLocalContactMenuList();
  std::list<MenuItemData*>* MyGenRemoteContactMenuList();
  std::list<MenuItemData*>* MyGenBroadSoftContactMenuList();
  std::list<MenuItemData*>* MyGenLdapContactMenuList();
  std::list<MenuItemData*>* MyGenBroadSoftCallLogMenuList();
  std::list<MenuItemData*>* MyGenCallFeatureMenuItemList();

  bool MyGenDirectoryMenuItemLocal();
  bool MyGenDirectoryMenuItemRemote();
  bool MyGenDirectoryMenuItemBroadSoft();
  bool MyGenDirectoryMenuItemLdap();
  bool MyGenCallLogMenuItemLocal();
  bool MyGenCallLogMenuItemBroadSoft();
  bool MyGenCFMenuItemCallForward();
  bool MyGenCFMenuItemCallWaiting();
  bool MyGenCFMenuItemAntoAnswer();
  bool MyGenCFMenuItemDssKey();
  bool MyGenCFMenuItemDnd();
  bool MyGenCFMenuItemIntercom();
  bool MyGenCFMenuItemAnonymousCall();
  bool MyGenCFMenuItemAdvanced();
  bool MyGenCFMenuItemBroadsoftDirectory();
  bool MyGenCFMenuItemBroadsoftCalllog();

  // A contact group as an item: false for a null item or a group id below 0.
  bool MyLocalGroup2Menu(MenuItemData* item, const ContactGroupSimpleData& group) const;
  void MyClearMenuList();

 private:
  CMenuGenerator() = default;
  ~CMenuGenerator() = default;
  CMenuGenerator(const CMenuGenerator&) = delete;
  CMenuGenerator& operator=(const CMenuGenerator&) = delete;

  bool MyInit();
  void MyFinal();
  bool MyInitDynamicMap();
  // Appends a fixed item and registers its text as its action's title.
  bool MyAppendFixed(const char* id, const std::string& text, const char* icon, const char* action);
  // One sub-page item per configured slot: prefix + (slot + 1).
  template <class Controller>
  void MyAppendSlots(Controller* controller, const char* pattern, const char* defaultName);

  std::list<MenuItemData*>* m_pMenuList = nullptr;
  std::map<std::string, DynamicMenuData*> m_mapDynamicMenu;
  static CMenuGenerator* m_pInst;
  friend class qyx::Singleton<CMenuGenerator>;
  static constexpr auto kSingletonMirror = &m_pInst;
};

}  // namespace NS_MENU
