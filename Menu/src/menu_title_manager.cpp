// The process-wide table from click action to page title.
#include "shared/menu/menu_title_manager.h"

#include "qyx/singleton.h"

namespace NS_MENU {

// Keeps one title per click action in a map reached through a single shared instance, by the menu
// model and by the free function below. Setting an action again overwrites its title.
CMenuTitleManager* CMenuTitleManager::m_pInst = nullptr;

CMenuTitleManager* CMenuTitleManager::GetInstance() { return qyx::Singleton<CMenuTitleManager>::Get(); }

void CMenuTitleManager::ReleaseInstance() { qyx::Singleton<CMenuTitleManager>::Release(); }

void CMenuTitleManager::SetTitle(const std::string& action, const std::string& title) {
  m_mapTitle[action] = title;
}

// The key stays with an empty title, which reads the same as an unknown action.
void CMenuTitleManager::RemoveTitle(const std::string& action) { m_mapTitle[action].clear(); }

std::string CMenuTitleManager::GetTitleByClickAction(const std::string& action) const {
  auto it = m_mapTitle.find(action);
  return it == m_mapTitle.end() ? std::string() : it->second;
}

}  // namespace NS_MENU

void MenuTitle_SetTitle(const char* action, const char* title) {
  // SetTitle takes std::string, which must not be built from a null pointer.
  if (action == nullptr || title == nullptr) return;
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle(action, title);
}
