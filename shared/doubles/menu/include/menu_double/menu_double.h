#pragma once
// Test double of the menu library: the menu controller and the title manager
// as the other libraries call them (shared/menu/menu_controller.h,
// shared/menu/menu_title_manager.h), answering from what a test sets here.
//
//   - GetInstance: the controller, or null after SetAbsent(true) ("no menu
//     subsystem").
//   - GetMenuListByClickAction: an empty record for an empty action, an
//     action that is not "Verb(argument)"; a dynamic list set for the whole
//     action; else the whole action with the list of the menu file named by
//     the argument (null when no such file was set).
//   - GetTitleByClickAction: the title manager's title ("" when none).
//   - EnterPageByType: types outside 1..116 give the warning
//     "CMenuController::EnterPageByType page type error!" and false; 108
//     opens "OpenPage(call_forward_list.xml)" through Prelvin_CreatePage
//     (param, flag set, page mode 1); 100-103, 105, 109 and 111 are recorded
//     as opened; other types in range give the same warning and true.
//   - DoAction: records the action and answers true.
//   - SetPageRefused: an in-range type the menus refuse (recorded, false).
// Lists handed out stay valid until the next Reset.
#include <string>
#include <vector>

#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"

namespace menu_double {

struct Page {
  int type;
  int param;
  bool operator==(const Page& o) const { return type == o.type && param == o.param; }
};

// Present again, no menu files, no dynamic lists, no titles, no pages.
void Reset();
// Makes CMenuController::GetInstance answer null (true) or the controller.
void SetAbsent(bool absent);
// The items of a menu file as the menu model holds them.
void SetMenuFile(const std::string& fileName, const std::vector<MenuItemData>& items);
// The list the dynamic menu generator builds for this whole action.
void SetDynamicList(const std::string& action, const std::vector<MenuItemData>& items);
// The model's list of a menu file (null when none was set), to compare with
// the pointer of a filled record.
std::list<MenuItemData*>* MenuFileList(const std::string& fileName);
// Pages opened by type (108 included), oldest first.
std::vector<Page> Pages();
// Actions given to DoAction, oldest first.
std::vector<std::string> Actions();
// From now on EnterPageByType records a page of this type and answers false
// (true), or opens it as above (false, the default).
void SetPageRefused(int pageType, bool refused);
// Number of list and title requests of the controller.
int ListRequests();
int TitleRequests();

}  // namespace menu_double
