#pragma once
// Prelvin, the base UI's page layer: opens the menu pages, sub-pages and
// menus the menu controller and the programmable keys ask for.
//
// This build is the recording stand-in: every call is recorded, answers come
// from what tests set (prelvin/prelvin_test.h) and nothing is shown.
#include <string>

#include "shared/menu/menu_records.h"

// Opens the menu page of the request's click action at its parameter; true
// when the page opened.
bool Prelvin_CreatePage(const SubMenuData& data);
// Opens a menu by its click action (the root menu for ""); selectMode is set
// only by the directory select mode of the programmable-key editors.
bool Prelvin_CreateMenu(const std::string& action, bool selectMode);
// Opens a sub-page by its click action.
bool Prelvin_CreateSubPage(const std::string& action);
// Leaves the menu shown.
void Prelvin_ExitMenu();
// Registers the base dialog classes.
void Prelvin_RegisterDlgClass();
