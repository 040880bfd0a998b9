#pragma once
// Records of the menu library that cross library interfaces: one menu item,
// an item list with the click action it belongs to, and the request to open a
// page. Header-only, so every library that passes them needs no link to the
// menu library.
#include <list>
#include <string>

// One menu item as read from a menu file (six strings, in this order).
struct MenuItemData {
  std::string m_strIdName;           // "id_name"; unique within one file
  std::string m_strDisplayName;      // "display_name"; also the action's title
  std::string m_strIconPath;         // full icon path, empty when none
  std::string m_strClickAction;      // "click_action", Verb(argument)
  std::string m_strLongClickAction;  // "long_click_action"
  std::string m_strUserLevel;        // "user_level", kept as text

  MenuItemData() = default;
  MenuItemData(const MenuItemData&) = default;
  MenuItemData& operator=(const MenuItemData&) = default;
  ~MenuItemData() = default;

  void Reset() {
    m_strIdName.clear();
    m_strDisplayName.clear();
    m_strIconPath.clear();
    m_strClickAction.clear();
    m_strLongClickAction.clear();
    m_strUserLevel.clear();
  }
};

// A list of menu items and the click action it was produced for. The list is
// borrowed: it belongs to whoever produced it (the menu model, or the dynamic
// menu generator until its next list request) and is never freed through the
// record; copies share it.
struct MenuItemListData {
  std::string m_strClickAction;
  std::list<MenuItemData*>* m_pItemList = nullptr;

  MenuItemListData() = default;
  MenuItemListData(const MenuItemListData&) = default;
  MenuItemListData& operator=(const MenuItemListData& other) {
    if (this != &other) {
      m_strClickAction = other.m_strClickAction;
      m_pItemList = other.m_pItemList;
    }
    return *this;
  }
  ~MenuItemListData() = default;

  void Reset() {
    m_strClickAction.clear();
    m_pItemList = nullptr;
  }
  // A list pointer and a non-empty action.
  bool IsValid() const { return m_pItemList != nullptr && !m_strClickAction.empty(); }
};

// Page mode of a page request (an int); the zero-touch flow opens its menu
// pages with 1. An enum so that the mode constructor below is not the
// parameter one.
enum PAGE_MODE : int { PAGE_MODE_DEFAULT = 0, PAGE_MODE_SETUP = 1 };

// The request to open a page, handed by const reference to the page layer.
struct SubMenuData {
  int m_nParam = 0;      // entry the page opens at (forward type, key index ...)
  bool m_bFlag = false;  // true only for the call-forward page opened by type 108
  int m_nReserved = 0;   // always 0
  PAGE_MODE m_ePageMode = PAGE_MODE_DEFAULT;
  std::string m_strClickAction;  // "OpenPage(" + file name + ")"

  SubMenuData() { Reset(); }
  explicit SubMenuData(const std::string& action) {
    Reset();
    m_strClickAction = action;
  }
  SubMenuData(const std::string& action, int param) {
    Reset();
    m_strClickAction = action;
    m_nParam = param;
  }
  SubMenuData(const std::string& action, PAGE_MODE mode) {
    Reset();
    m_strClickAction = action;
    m_ePageMode = mode;
  }

  void Reset() {
    m_nParam = 0;
    m_bFlag = false;
    m_nReserved = 0;
    m_ePageMode = PAGE_MODE_DEFAULT;
    m_strClickAction.clear();
  }
};

// Click-action verbs and sub-page identifier patterns that several libraries
// build or parse ("Verb(argument)"; the trailing x of a pattern stands for a
// 1-based number).
namespace menuaction {
constexpr const char* kOpenMenu = "OpenMenu";
constexpr const char* kOpenPage = "OpenPage";
constexpr const char* kOpenDirectoryPage = "OpenDirectoryPage";
constexpr const char* kOpenCallLogPage = "OpenCallLogPage";
constexpr const char* kOpenSubPage = "OpenSubPage";
constexpr const char* kEnterDial = "EnterDial";
constexpr const char* kLocalContactPattern = "local_contact_x";
constexpr const char* kRemotePhonebookPattern = "remote_phonebook_x";
constexpr const char* kBroadSoftPhonebookPattern = "broadsoft_phonebook_x";
constexpr const char* kBroadSoftCallLogPattern = "broadsoft_calllog_x";
}  // namespace menuaction
