#pragma once
// What every settings controller has in common: the tri-state reading of
// switch keys, the page item lists and titles found through the menu
// controller, the numbers taken from click actions, and the walk over the
// elements of the base library's XML tree.
//
// The controllers keep their one instance with qyx::Singleton; their life
// cycle hooks MyInit/MyFinal are public only so the singleton can find them.
#include <string>

#include "shared/menu/menu_records.h"

namespace QYX_FileHelper {
class xmlBaseNode;
}

namespace NS_SETTING {

// Tri-state of a stored switch: 0 for 0 (off), 1 for 1 (on), 2 for any other
// value (invalid). A switch is on only for 1.
int StrictCheck(int value);

// The item list of an "OpenPage(<menu file>)" action from the menu
// controller, assigned to *list; false (and *list untouched) for a null
// record, an empty action, any other verb, no menu controller, or a list the
// menu controller does not have. The list stays the menu library's.
bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action);
// The page title of a click action from the menu controller; "" for an empty
// action or without a menu controller. Any verb is looked up.
std::string GetTitleByClickAction(const std::string& action);
// The number (from 0) of a numbered page's click action, pattern being the
// page's name with "x" for the number counted from 1 ("account_x": an action
// ending in "account_2" gives 1); -1 when the action does not match.
int GetIdByClickAction(const std::string& action, const std::string& pattern);

// The next sibling of node that is an element, skipping text, comment and
// other nodes; null for a null node or when no element follows.
QYX_FileHelper::xmlBaseNode* xmlGetNextElement(QYX_FileHelper::xmlBaseNode* node);

// Switch keys through the configuration store. The getter is true only for
// a stored 1. The setter compares the tri-state of the stored value with the
// new 0/1 and, when they differ, writes the new value and notifies the GUI
// with notifyId (lParam the new value); unchanged: no write, no notification.
// notifyId 0 writes without notifying. True when something was written.
bool GetSwitchKey(const std::string& key);
bool SetSwitchKey(const std::string& key, bool on, unsigned int notifyId);

// Notifications of the settings pages to the GUI: a number, or a text sent
// with its terminating NUL as extra data.
void NotifyValue(unsigned int id, long value);
void NotifyText(unsigned int id, const std::string& text, long lParam = 0);

}  // namespace NS_SETTING
