#pragma once
// Which titles follow the GUI language: built-in menu items and page titles
// are translated, names that the user or the provisioning server gave (a
// remote phonebook, an LDAP directory, a BroadSoft directory or call log, a
// contact group beyond the five built-in ones) are shown as configured.
#include <string>

// The kind of title.
enum TRAN_TEXT_TYPE : int {
  TRAN_TEXT_MENU_ITEM = 0,        // menu item title with its click action
  TRAN_TEXT_ACTION_TITLE = 1,     // a title with its click action (same rule)
  TRAN_TEXT_CALLLOG_TITLE = 2,    // call-log page title
  TRAN_TEXT_DIRECTORY_TITLE = 3,  // directory page title
  // any other value: always translated
};

// True when the title is to be shown translated. No side effects.
bool IsNeedTranslateByAction(TRAN_TEXT_TYPE type, const std::string& title, const std::string& action);
