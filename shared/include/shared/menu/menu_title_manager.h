#pragma once
// The process-wide table from click action to page title. Owned by the menu
// library, which defines these members; other libraries (contacts, call
// history) register titles through it and the host resolves the names.
#include <map>
#include <string>

namespace qyx {
template <typename T>
class Singleton;
}  // namespace qyx

namespace NS_MENU {

class CMenuTitleManager {
 public:
  // Created with an empty table on first call; never null.
  static CMenuTitleManager* GetInstance();
  static void ReleaseInstance();

  // Inserts or replaces the title of an action (an empty action is an
  // ordinary key).
  void SetTitle(const std::string& action, const std::string& title);
  // The action's title becomes empty; the entry stays.
  void RemoveTitle(const std::string& action);
  // The title, or an empty string when the action has none.
  std::string GetTitleByClickAction(const std::string& action) const;

 private:
  std::map<std::string, std::string> m_mapTitle;
  static CMenuTitleManager* m_pInst;
  friend class qyx::Singleton<CMenuTitleManager>;
  static constexpr auto kSingletonMirror = &m_pInst;
};

}  // namespace NS_MENU

// CMenuTitleManager::GetInstance()->SetTitle as a plain function, for
// libraries that take the menu library's title table weakly (#pragma weak):
// the directory, which also runs in processes without menus. Null texts are
// ignored.
extern "C" void MenuTitle_SetTitle(const char* action, const char* title);
