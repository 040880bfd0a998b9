// Test double of the menu controller and the title manager.
#include "menu_double/menu_double.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "prelvin/prelvin.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace {

// A list of items and the pointers the menu model hands out.
struct ItemList {
  // The items are owned here and the list below points at them. Holding each through a unique_ptr
  // keeps its address fixed when the vector grows.
  std::vector<std::unique_ptr<MenuItemData>> items;
  std::list<MenuItemData*> pointers;
};

// What a test has set and what the code under test has called, guarded as a whole by Mutex().
// Titles aren't part of it: they live in the title manager.
struct State {
  bool absent = false;
  std::map<std::string, std::unique_ptr<ItemList>> files;
  std::map<std::string, std::unique_ptr<ItemList>> dynamic;
  std::vector<menu_double::Page> pages;
  std::vector<std::string> actions;
  // In-range page types for which EnterPageByType answers false.
  std::set<int> refused;
  int listRequests = 0;
  int titleRequests = 0;
};

// One lock covers the state, both singletons and the titles. As it is recursive, a thread that
// already holds it may enter another of these functions.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}
State& St() {
  static auto* s = new State();
  return *s;
}

// Copies the items, so the caller's vector may go away afterwards. Both containers keep the given
// order.
std::unique_ptr<ItemList> MakeList(const std::vector<MenuItemData>& items) {
  auto list = std::make_unique<ItemList>();
  for (const MenuItemData& item : items) {
    list->items.push_back(std::make_unique<MenuItemData>(item));
    list->pointers.push_back(list->items.back().get());
  }
  return list;
}

// The tests hold a copy of this text in kPageWarning, so the two must change together.
void PageTypeWarning() { QYX_WARNING(false, "CMenuController::EnterPageByType page type error!"); }

}  // namespace

namespace menu_double {

// Frees the lists, so pointers from MenuFileList or a filled record must not be used afterwards.
// The controller object itself survives, and pointers to it remain usable.
void Reset() {
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    State& s = St();
    s.absent = false;
    s.files.clear();
    s.dynamic.clear();
    s.pages.clear();
    s.actions.clear();
    s.refused.clear();
    s.listRequests = 0;
    s.titleRequests = 0;
  }
  // Deleting the manager is what drops the titles, as they are its own members.
  NS_MENU::CMenuTitleManager::ReleaseInstance();
}

void SetAbsent(bool absent) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  St().absent = absent;
}

void SetMenuFile(const std::string& fileName, const std::vector<MenuItemData>& items) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  St().files[fileName] = MakeList(items);
}

void SetDynamicList(const std::string& action, const std::vector<MenuItemData>& items) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  St().dynamic[action] = MakeList(items);
}

// Gives the address of the stored list, the same one that GetMenuListByClickAction puts into its
// record. A file set with no items gives an empty list, not null.
std::list<MenuItemData*>* MenuFileList(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  auto it = St().files.find(fileName);
  return it == St().files.end() ? nullptr : &it->second->pointers;
}

std::vector<Page> Pages() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return St().pages;
}

std::vector<std::string> Actions() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return St().actions;
}

// Has an effect only for types 1 to 116, because EnterPageByType turns the others away before it
// looks at this set.
void SetPageRefused(int pageType, bool refused) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  if (refused)
    St().refused.insert(pageType);
  else
    St().refused.erase(pageType);
}

int ListRequests() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return St().listRequests;
}

int TitleRequests() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return St().titleRequests;
}

}  // namespace menu_double

namespace NS_MENU {

CMenuController* CMenuController::m_pMenuController = nullptr;
CMenuTitleManager* CMenuTitleManager::m_pInst = nullptr;

// Absence only hides the controller: an existing one isn't deleted and is returned again once the
// flag is cleared.
CMenuController* CMenuController::GetInstance() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  if (St().absent) return nullptr;
  if (m_pMenuController == nullptr) m_pMenuController = new CMenuController();
  return m_pMenuController;
}

void CMenuController::ReleaseInstance() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  delete m_pMenuController;
  m_pMenuController = nullptr;
}

bool CMenuController::DoAction(const std::string& action) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  St().actions.push_back(action);
  return true;
}

MenuItemListData CMenuController::GetMenuListByClickAction(const std::string& action) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Counted before the checks, so empty and malformed actions count as requests too.
  ++St().listRequests;
  MenuItemListData data;
  if (action.empty()) return data;
  std::string verb;
  std::string argument;
  // "OpenPage(a.xml)" gives the argument "a.xml". The verb isn't looked at again, so any verb with
  // that argument finds the same file.
  if (!Ressic_ParseActionInfo(&verb, &argument, action)) return data;
  // Looked up by the whole action and before the files, so a dynamic list takes precedence over a
  // menu file named by the argument.
  auto dynamic = St().dynamic.find(action);
  if (dynamic != St().dynamic.end()) {
    data.m_strClickAction = action;
    data.m_pItemList = &dynamic->second->pointers;
    return data;
  }
  data.m_strClickAction = action;
  auto file = St().files.find(argument);
  // A null list next to a filled action tells the caller that the action was well formed but its
  // file was never set.
  data.m_pItemList = file == St().files.end() ? nullptr : &file->second->pointers;
  return data;
}

// The title manager is asked directly, so titles are found whether or not a list exists for the
// action.
std::string CMenuController::GetTitleByClickAction(const std::string& action) const {
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    ++St().titleRequests;
  }
  return CMenuTitleManager::GetInstance()->GetTitleByClickAction(action);
}

bool CMenuController::IsPageValid(int pageType) {
  if (pageType < 1 || pageType > 116) {
    PageTypeWarning();
    return false;
  }
  return true;
}

// The page is recorded before the refusal check, so refused pages show up in Pages() as well. The
// lock is released before the switch, so it isn't held while Prelvin_CreatePage runs. Type 50, for
// example, is recorded, gives the warning and still answers true.
bool CMenuController::EnterPageByType(int pageType, int param) {
  if (!IsPageValid(pageType)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    St().pages.push_back({pageType, param});
    if (St().refused.count(pageType) != 0) return false;
  }
  switch (pageType) {
    case 108: {
      SubMenuData data("OpenPage(call_forward_list.xml)", param);
      data.m_bFlag = true;
      data.m_ePageMode = PAGE_MODE_SETUP;
      Prelvin_CreatePage(data);
      return true;
    }
    case 100:
    case 101:
    case 102:
    case 103:
    case 105:
    case 109:
    case 111:
      return true;
    default:
      PageTypeWarning();
      return true;
  }
}

// Doesn't consult the absent flag, so titles can be set and read while the controller is hidden.
CMenuTitleManager* CMenuTitleManager::GetInstance() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  if (m_pInst == nullptr) m_pInst = new CMenuTitleManager();
  return m_pInst;
}

void CMenuTitleManager::ReleaseInstance() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  delete m_pInst;
  m_pInst = nullptr;
}

void CMenuTitleManager::SetTitle(const std::string& action, const std::string& title) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  m_mapTitle[action] = title;
}

// Empties the text but keeps the map entry. GetTitleByClickAction answers an empty string either
// way.
void CMenuTitleManager::RemoveTitle(const std::string& action) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  auto it = m_mapTitle.find(action);
  if (it != m_mapTitle.end()) it->second.clear();
}

std::string CMenuTitleManager::GetTitleByClickAction(const std::string& action) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  auto it = m_mapTitle.find(action);
  return it == m_mapTitle.end() ? std::string() : it->second;
}

}  // namespace NS_MENU
