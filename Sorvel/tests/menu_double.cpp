// The menu controller as the status library uses it: page types 1..116 are
// recorded and accepted, others refused with the controller's warning.
#include "menu_double.h"

#include "shared/menu/menu_controller.h"
#include "qyx/trace.h"

namespace {
std::vector<menu_double::Page> g_pages;
}

namespace menu_double {
std::vector<Page> Pages() { return g_pages; }
void Reset() { g_pages.clear(); }
}  // namespace menu_double

namespace NS_MENU {

CMenuController* CMenuController::GetInstance() {
  static CMenuController controller;
  return &controller;
}

bool CMenuController::EnterPageByType(int pageType, int param) {
  if (pageType < 1 || pageType > 116) {
    QYX_WARNING(false, "CMenuController::EnterPageByType page type error!");
    return false;
  }
  g_pages.push_back({pageType, param});
  return true;
}

}  // namespace NS_MENU
