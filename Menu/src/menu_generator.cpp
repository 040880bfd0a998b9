// The dynamic menu generator: configured directories, call logs, contact
// groups, slots and call features as menu items.
//
// MENU_SETUP_BUILD compiles the setup program's reduced generator (Pavrik):
// seven dynamic actions (no call-feature menu), the remote directory titled
// "Remote PhoneBook", no concrete action for "directory" or "calllog", and
// only the local items of the directory and call-log menus; the contact,
// remote, hosted and LDAP lists build nothing (there are no such libraries
// in the setup program).
#include "Menu/menu_generator.h"

#include "Menu/menu_model.h"
#include "kolbrin/kolbrin.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_title_manager.h"
#ifndef MENU_SETUP_BUILD
#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_api.h"
#include "Directory/broadsoft.h"
#include "Directory/contact_controller.h"
#include "Directory/directory_api.h"
#include "Directory/remote_model.h"
#include "ldap/ldap_api.h"
#endif

namespace NS_MENU {

namespace {

// These texts serve as keys in the dynamic map, as title keys and as the values compared in
// GetMenuListByClickAction. The controller compares some of them as its own literals, so a change
// here has to be made there too.
constexpr const char* kDirectoryMenu = "OpenMenu(directory_list.xml)";
constexpr const char* kLocalContacts = "OpenDirectoryPage(local_contact_list.xml)";
constexpr const char* kRemoteContacts = "OpenDirectoryPage(remote_contact_list.xml)";
constexpr const char* kBroadSoftContacts = "OpenDirectoryPage(broadsoft_contact_list.xml)";
constexpr const char* kLdapContacts = "OpenDirectoryPage(ldpa_contact_list.xml)";
constexpr const char* kCallLogMenu = "OpenMenu(calllog_list.xml)";
// Not among the dynamic actions: it is opened as a page and has only a title registered here.
constexpr const char* kLocalCallLog = "OpenCallLogPage(local_call_log_list.xml)";
constexpr const char* kBroadSoftCallLog = "OpenCallLogPage(broadsoft_calllog_list.xml)";

#ifdef MENU_SETUP_BUILD
// The seven dynamic actions of the setup build, in their registration order.
const char* const kDynamicActions[] = {kDirectoryMenu, kLocalContacts, kRemoteContacts,  kBroadSoftContacts,
                                       kLdapContacts,  kCallLogMenu,   kBroadSoftCallLog};
constexpr const char* kRemoteContactsTitle = "Remote PhoneBook";
#else
constexpr const char* kCallFeatureMenu = "OpenMenu(call_feature_list.xml)";
// The eight dynamic actions, in their registration order.
const char* const kDynamicActions[] = {kDirectoryMenu, kLocalContacts, kRemoteContacts,   kBroadSoftContacts,
                                       kLdapContacts,  kCallLogMenu,   kBroadSoftCallLog, kCallFeatureMenu};
constexpr const char* kRemoteContactsTitle = "Remote DIR";
#endif

// The title manager keeps one title per action, so a later call replaces what a menu file or an
// earlier call set.
void SetTitle(const std::string& action, const std::string& title) {
  CMenuTitleManager::GetInstance()->SetTitle(action, title);
}

#ifndef MENU_SETUP_BUILD
// A pattern ("remote_phonebook_x") without its final character, then n.
std::string SlotId(const char* pattern, int n) {
  // The pattern must not be empty, as pop_back needs a character to remove. "remote_phonebook_x"
  // with 3 gives "remote_phonebook_3".
  std::string id = pattern;
  id.pop_back();
  return id + std::to_string(n);
}

// Wraps an item identifier as the argument of the sub-page verb, so the click action leads back to
// the same slot.
std::string SubPage(const std::string& id) { return std::string(menuaction::kOpenSubPage) + "(" + id + ")"; }

std::string OrDefault(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text;
}
#endif  // !MENU_SETUP_BUILD

}  // namespace

CMenuGenerator* CMenuGenerator::m_pInst = nullptr;

CMenuGenerator* CMenuGenerator::GetInstance() { return qyx::Singleton<CMenuGenerator>::Get(); }

void CMenuGenerator::ReleaseInstance() { qyx::Singleton<CMenuGenerator>::Release(); }

// A repeated call keeps the existing list but returns false, because the actions are then
// registered already.
bool CMenuGenerator::MyInit() {
  if (m_pMenuList == nullptr) m_pMenuList = new std::list<MenuItemData*>();
  return MyInitDynamicMap() && m_pMenuList != nullptr;
}

void CMenuGenerator::MyFinal() {
  // The items go before the list, which holds plain pointers and would not free them. Lists handed
  // out earlier are invalid from here on.
  MyClearMenuList();
  delete m_pMenuList;
  m_pMenuList = nullptr;
  for (auto& entry : m_mapDynamicMenu) delete entry.second;
  m_mapDynamicMenu.clear();
}

bool CMenuGenerator::MyInitDynamicMap() {
  bool allNew = true;
  // MyAddDynamicMenu stands first in the condition so that it runs for each action; the other way
  // round, one false would skip all later registrations.
  for (const char* action : kDynamicActions) allNew = MyAddDynamicMenu(action) && allNew;
  // Starting titles, for pages that may be opened before a menu containing them is built.
  // MyAppendFixed later replaces those of the items it adds, for instance with a configured
  // directory name.
  SetTitle(kLocalContacts, "Local Contacts");
  SetTitle(kRemoteContacts, kRemoteContactsTitle);
  SetTitle(kBroadSoftContacts, "BroadSoft PhoneBook");
  SetTitle(kLdapContacts, "LDAP");
  SetTitle(kBroadSoftCallLog, "Broadsoft CallLog");
  SetTitle(kLocalCallLog, "Local CallLog");
  SetTitle("OpenPage(zero_status_list.xml)", "Status");
  SetTitle("OpenPage(zero_network_list.xml)", "Network");
  return allNew;
}

std::string CMenuGenerator::Dynamic2Concrete(const std::string& action) {
#ifdef MENU_SETUP_BUILD
  // No directory and no call log to open, no title registered.
  (void)action;
  return std::string();
#else
  std::string verb;
  std::string argument;
  // Only the argument decides below, so another verb with the argument "directory" would give the
  // same answer.
  if (!Ressic_ParseActionInfo(&verb, &argument, action)) return std::string();
  if (argument == "directory") {
    // A menu is worth opening only when there is something besides the local contacts; otherwise
    // the local list opens directly and a menu with one line is skipped.
    if (Directory_IsOtherLocalContactConfigured()) {
      // The directory menu gets no title in MyInitDynamicMap, so it is set here before the caller
      // opens it.
      SetTitle(kDirectoryMenu, "Directory");
      return kDirectoryMenu;
    }
    SetTitle(kLocalContacts, "Local Contacts");
    return kLocalContacts;
  }
  if (argument == "calllog") {
    // The same choice for call logs: with no other log configured, "OpenDynamic(calllog)" gives
    // "OpenCallLogPage(local_call_log_list.xml)".
    if (CallLog_IsOtherLocalCallLogConfigured()) {
      SetTitle(kCallLogMenu, "CallLog");
      return kCallLogMenu;
    }
    SetTitle(kLocalCallLog, "Local CallLog");
    return kLocalCallLog;
  }
  return std::string();
#endif
}

// False both for an action that was never registered and for one switched off by
// MyRemoveDynamicMenu.
bool CMenuGenerator::MayDynamicCreate(const std::string& action) const {
  const DynamicMenuData* data = MyFindDynamicMenu(action);
  return data != nullptr && data->m_bDynamic;
}

// Empties the shared list and has the matching builder fill it again. The dynamic map is not
// consulted, so an action switched off there is still built here; the controller asks
// MayDynamicCreate first.
bool CMenuGenerator::GetMenuListByClickAction(MenuItemListData* list, const std::string& action) {
  if (list == nullptr || action.empty()) return false;
  // Runs before the action is matched, so even an unknown action empties the list a previous
  // caller may still hold. Only a null record or an empty action leaves it untouched.
  MyClearMenuList();
  // Stored before the match, so the record carries the action even when false is returned for an
  // unknown one.
  list->m_strClickAction = action;
  std::list<MenuItemData*>* built = nullptr;
  if (action == kDirectoryMenu)
    built = MyGenDirectoryMenuList();
  else if (action == kLocalContacts)
    built = MyGenLocalContactMenuList();
  else if (action == kRemoteContacts)
    built = MyGenRemoteContactMenuList();
  else if (action == kBroadSoftContacts)
    built = MyGenBroadSoftContactMenuList();
  else if (action == kLdapContacts)
    built = MyGenLdapContactMenuList();
  else if (action == kCallLogMenu)
    built = MyGenCallLogMenuList();
  else if (action == kBroadSoftCallLog)
    built = MyGenBroadSoftCallLogMenuList();
#ifndef MENU_SETUP_BUILD
  else if (action == kCallFeatureMenu)
    built = MyGenCallFeatureMenuItemList();
#endif
  else
    return false;
  list->m_pItemList = built;
  // An empty list still counts as built: remote contacts with no slot configured give true and no
  // items. Only a null list gives false.
  return built != nullptr;
}

// True only for a new action. A known one is switched on again and gives false, so false is not a
// failure to register.
bool CMenuGenerator::MyAddDynamicMenu(const std::string& action) {
  if (DynamicMenuData* data = MyFindDynamicMenu(action)) {
    data->m_bDynamic = true;
    return false;
  }
  DynamicMenuData* data = new DynamicMenuData();
  data->m_bDynamic = true;
  m_mapDynamicMenu[action] = data;
  return true;
}

bool CMenuGenerator::MyRemoveDynamicMenu(const std::string& action) {
  DynamicMenuData* data = MyFindDynamicMenu(action);
  if (data == nullptr) return false;
  // The record stays in the map with its flag off, so pointers from MyFindDynamicMenu remain valid
  // and MyAddDynamicMenu can switch it on again. MyFinal frees it.
  data->m_bDynamic = false;
  return true;
}

// The record belongs to the map; null means the action was never registered. A lookup with find,
// unlike the index operator, adds no entry for an unknown action.
CMenuGenerator::DynamicMenuData* CMenuGenerator::MyFindDynamicMenu(const std::string& action) {
  auto it = m_mapDynamicMenu.find(action);
  return it == m_mapDynamicMenu.end() ? nullptr : it->second;
}

const CMenuGenerator::DynamicMenuData* CMenuGenerator::MyFindDynamicMenu(const std::string& action) const {
  auto it = m_mapDynamicMenu.find(action);
  return it == m_mapDynamicMenu.end() ? nullptr : it->second;
}

// Frees the items but keeps the list object, so a list pointer handed out earlier then shows an
// empty or rebuilt list, while pointers to its items are dead.
void CMenuGenerator::MyClearMenuList() {
  if (m_pMenuList == nullptr) return;
  for (MenuItemData* item : *m_pMenuList) delete item;
  m_pMenuList->clear();
}

bool CMenuGenerator::MyAppendFixed(const char* id, const std::string& text, const char* icon,
                                   const char* action) {
  if (m_pMenuList == nullptr) return false;
  MenuItemData* item = new MenuItemData();
  item->m_strIdName = id;
  item->m_strDisplayName = text;
  // Callers pass a bare file name: "menu_dnd.png" becomes
  // "/phone/resource/theme/default/image/menu/menu_dnd.png".
  item->m_strIconPath = std::string(kMenuIconFolder) + icon;
  item->m_strClickAction = action;
  m_pMenuList->push_back(item);
  // Keeps the title of the opened page equal to the text of the menu line, including names taken
  // from the configuration.
  SetTitle(action, text);
  return true;
}

#ifndef MENU_SETUP_BUILD
// Adds the configured slots of one source in slot order. Unlike MyAppendFixed it sets neither an
// icon nor a title. A null controller adds nothing, and the caller then returns the list as it
// stands.
template <class Controller>
void CMenuGenerator::MyAppendSlots(Controller* controller, const char* pattern, const char* defaultName) {
  if (controller == nullptr || m_pMenuList == nullptr) return;
  const int count = controller->GetTotalConfigurableItemCount();
  for (int i = 0; i < count; ++i) {
    if (!controller->IsItemConfigured(i)) continue;
    // The number comes from the slot, not from the place in the menu. With slots 0 and 2
    // configured, the identifiers end in 1 and 3, so an item keeps its identifier when another
    // slot is emptied.
    const int n = i + 1;
    MenuItemData* item = new MenuItemData();
    item->m_strIdName = SlotId(pattern, n);
    item->m_strDisplayName = OrDefault(controller->GetConfiguredItemName(i), "");
    // A slot without a name shows the default text and its number, such as "Remote Phonkbook 3"
    // for slot 2.
    if (item->m_strDisplayName.empty()) item->m_strDisplayName = defaultName + std::to_string(n);
    item->m_strClickAction = SubPage(item->m_strIdName);
    m_pMenuList->push_back(item);
  }
}

#endif  // !MENU_SETUP_BUILD

// The order of the calls is the order of the menu lines. Their results are ignored because false
// just means the source is not configured. The builders only append, so the list must have been
// cleared by GetMenuListByClickAction.
std::list<MenuItemData*>* CMenuGenerator::MyGenDirectoryMenuList() {
  MyGenDirectoryMenuItemLocal();
  MyGenDirectoryMenuItemRemote();
  MyGenDirectoryMenuItemBroadSoft();
  MyGenDirectoryMenuItemLdap();
  return m_pMenuList;
}

std::list<MenuItemData*>* CMenuGenerator::MyGenCallLogMenuList() {
  MyGenCallLogMenuItemLocal();
  MyGenCallLogMenuItemBroadSoft();
  return m_pMenuList;
}

// The first eight items are added unconditionally; the last two depend on a configuration switch.
// The setup build compiles this too, but none of its actions leads here.
std::list<MenuItemData*>* CMenuGenerator::MyGenCallFeatureMenuItemList() {
  MyGenCFMenuItemCallForward();
  MyGenCFMenuItemCallWaiting();
  MyGenCFMenuItemAntoAnswer();
  MyGenCFMenuItemDssKey();
  MyGenCFMenuItemDnd();
  MyGenCFMenuItemIntercom();
  MyGenCFMenuItemAnonymousCall();
  MyGenCFMenuItemAdvanced();
  MyGenCFMenuItemBroadsoftDirectory();
  MyGenCFMenuItemBroadsoftCalllog();
  return m_pMenuList;
}

#ifdef MENU_SETUP_BUILD

// The setup build has no contact, remote, hosted or LDAP sources: their
// lists build nothing and leave the record's list pointer null, and the
// directory and call-log menus hold their local item only.
std::list<MenuItemData*>* CMenuGenerator::MyGenLocalContactMenuList() { return nullptr; }
std::list<MenuItemData*>* CMenuGenerator::MyGenRemoteContactMenuList() { return nullptr; }
std::list<MenuItemData*>* CMenuGenerator::MyGenBroadSoftContactMenuList() { return nullptr; }
std::list<MenuItemData*>* CMenuGenerator::MyGenBroadSoftCallLogMenuList() { return nullptr; }
std::list<MenuItemData*>* CMenuGenerator::MyGenLdapContactMenuList() { return nullptr; }
bool CMenuGenerator::MyGenDirectoryMenuItemRemote() { return false; }
bool CMenuGenerator::MyGenDirectoryMenuItemBroadSoft() { return false; }
bool CMenuGenerator::MyGenDirectoryMenuItemLdap() { return false; }
bool CMenuGenerator::MyGenCallLogMenuItemBroadSoft() { return false; }
bool CMenuGenerator::MyLocalGroup2Menu(MenuItemData* /*item*/,
                                       const ContactGroupSimpleData& /*group*/) const {
  return false;
}

#else  // the full library

// Turns each contact group into a sub-page item. When the groups cannot be read, the result is the
// emptied shared list and not null, so the request still succeeds with no lines.
std::list<MenuItemData*>* CMenuGenerator::MyGenLocalContactMenuList() {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  if (groups == nullptr || m_pMenuList == nullptr) return m_pMenuList;
  ContactGroupSimpleListData list;
  // Every group at once.
  list.m_nIndexFrom = 0;
  list.m_nCountToGet = -1;
  if (!groups->GetGroupSimpleList(&list)) return m_pMenuList;
  for (const ContactGroupSimpleData& group : list.m_listData) {
    MenuItemData* item = new MenuItemData();
    // The list takes ownership only of items that were filled in; a refused group's item is freed
    // at once.
    if (MyLocalGroup2Menu(item, group))
      m_pMenuList->push_back(item);
    else
      delete item;
  }
  return m_pMenuList;
}

std::list<MenuItemData*>* CMenuGenerator::MyGenRemoteContactMenuList() {
  MyAppendSlots(NS_DIRECTORY::CContactRemoteController::GetInstance(), menuaction::kRemotePhonebookPattern,
                "Remote Phonkbook ");
  return m_pMenuList;
}

std::list<MenuItemData*>* CMenuGenerator::MyGenBroadSoftContactMenuList() {
  MyAppendSlots(NS_DIRECTORY::CContactBroadSoftController::GetInstance(),
                menuaction::kBroadSoftPhonebookPattern, "BroadSoft Phonkbook ");
  return m_pMenuList;
}

std::list<MenuItemData*>* CMenuGenerator::MyGenBroadSoftCallLogMenuList() {
  MyAppendSlots(NS_CALLLOG::CBSCallLogController::GetInstance(), menuaction::kBroadSoftCallLogPattern,
                "BroadSoft CallLog ");
  return m_pMenuList;
}

// Adds a single item, as there is one LDAP directory and no slot number. It does not ask whether
// LDAP is configured; MyGenDirectoryMenuItemLdap makes that test for the directory menu.
std::list<MenuItemData*>* CMenuGenerator::MyGenLdapContactMenuList() {
  if (m_pMenuList == nullptr) return m_pMenuList;
  MenuItemData* item = new MenuItemData();
  item->m_strIdName = "ldap";
  // Read on each request, so a changed name shows the next time the list is built.
  item->m_strDisplayName = OrDefault(Ldap_GetName(), "LDAP");
  item->m_strClickAction = SubPage("ldap");
  m_pMenuList->push_back(item);
  return m_pMenuList;
}

#endif  // MENU_SETUP_BUILD

// Needs no configuration test, so the directory menu has at least this line in both builds.
bool CMenuGenerator::MyGenDirectoryMenuItemLocal() {
  return MyAppendFixed("local_contacts", "Local Contacts", "menu_local_directory.png", kLocalContacts);
}

#ifndef MENU_SETUP_BUILD

bool CMenuGenerator::MyGenDirectoryMenuItemRemote() {
  // False leaves the line out of the menu, and the title registered for the page stays as it was.
  if (!Directory_IsRemoteContactConfigured()) return false;
  // A configured name becomes both the menu text and, through MyAppendFixed, the page title; the
  // fallback equals the title set at the start.
  return MyAppendFixed("remote_phonebook", OrDefault(Directory_GetRemoteDisplayName(), "Remote DIR"),
                       "menu_xmlphonebook.png", kRemoteContacts);
}

bool CMenuGenerator::MyGenDirectoryMenuItemBroadSoft() {
  if (!Directory_IsBroadSoftContactConfigured()) return false;
  return MyAppendFixed("broadsoft_phonebook",
                       OrDefault(Directory_GetBroadSoftDisplayName(), "BroadSoft PhoneBook"),
                       "menu_broadsoft_directory.png", kBroadSoftContacts);
}

bool CMenuGenerator::MyGenDirectoryMenuItemLdap() {
  // The same test whose result the controller sends along when the LDAP configuration changes.
  if (!Directory_IsLdapContactConfigured()) return false;
  return MyAppendFixed("ldap_phonebook", OrDefault(Ldap_GetName(), "LDAP"), "menu_ldap_phonebook.png",
                       kLdapContacts);
}

#endif  // !MENU_SETUP_BUILD

bool CMenuGenerator::MyGenCallLogMenuItemLocal() {
  return MyAppendFixed("local_calllog", "Local CallLog", "menu_local_call_log.png", kLocalCallLog);
}

#ifndef MENU_SETUP_BUILD

bool CMenuGenerator::MyGenCallLogMenuItemBroadSoft() {
  if (!CallLog_IsBroadSoftCallLogConfigured()) return false;
  return MyAppendFixed("broadsoft_calllog", OrDefault(CallLog_GetBSCallLogDisplayName(), "Broadsoft CallLog"),
                       "menu_broadsoft_call_log.png", kBroadSoftCallLog);
}

#endif  // !MENU_SETUP_BUILD

// Shares its action with page type 108 of the controller, so the title registered here also
// applies to the page opened that way.
bool CMenuGenerator::MyGenCFMenuItemCallForward() {
  return MyAppendFixed("call_forward", "Call Forward", "menu_call_forward.png",
                       "OpenPage(call_forward_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemCallWaiting() {
  return MyAppendFixed("call_waiting", "Call Waiting", "menu_call_waiting.png",
                       "OpenPage(call_waiting_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemAntoAnswer() {
  return MyAppendFixed("auto_answer", "Auto Answer", "menu_aa.png", "OpenPage(auto_answer_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemDssKey() {
  // The only call feature that opens a further menu. Its action is not dynamic, so the controller
  // takes that menu's items from the menu file.
  return MyAppendFixed("dss_keys", "DSS Keys", "menu_dss.png", "OpenMenu(dss_key_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemDnd() {
  return MyAppendFixed("dnd", "DND", "menu_dnd.png", "OpenPage(dnd_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemIntercom() {
  return MyAppendFixed("intercom", "Intercom", "menu_intercom.png", "OpenPage(intercom_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemAnonymousCall() {
  return MyAppendFixed("anonymous_call", "Anonymous", "menu_anonymous.png",
                       "OpenPage(anonymous_call_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemAdvanced() {
  return MyAppendFixed("advanced", "Others", "menu_advanced.png", "OpenPage(advanced_call_feature_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemBroadsoftDirectory() {
  // Only the value 1 shows the item. The BST Call Log item below reads the same key, so the two
  // appear and vanish together.
  if (kolbrin_GetConfigInt("BDDirectoryShowSwitch") != 1) return false;
  return MyAppendFixed("broadsoft_directory", "BST Directory", "menu_broadsoft_directory.png",
                       "OpenPage(broadsoft_directory_list.xml)");
}

bool CMenuGenerator::MyGenCFMenuItemBroadsoftCalllog() {
  if (kolbrin_GetConfigInt("BDDirectoryShowSwitch") != 1) return false;
  return MyAppendFixed("broadsoft_call_log", "BST Call Log", "menu_broadsoft_call_log.png",
                       "OpenPage(broadsoft_call_log_list.xml)");
}

#ifndef MENU_SETUP_BUILD
// A refused group leaves the item unchanged, and the caller still has to free it.
bool CMenuGenerator::MyLocalGroup2Menu(MenuItemData* item, const ContactGroupSimpleData& group) const {
  if (item == nullptr || group.m_nGroupId < 0) return false;
  // Clears whatever the item held before, so fields not set below do not keep old values.
  item->Reset();
  // Group ids start at 0 while the identifiers count from 1: group 0 gets the pattern ending in 1,
  // group 4 the one ending in 5.
  item->m_strIdName = SlotId(menuaction::kLocalContactPattern, group.m_nGroupId + 1);
  item->m_strDisplayName = group.m_strDisplayName;
  item->m_strClickAction = SubPage(item->m_strIdName);
  return true;
}

#endif  // !MENU_SETUP_BUILD

}  // namespace NS_MENU
