// Helpers every settings controller shares.
#include "Setting/setting_frame.h"

#include "kolbrin/kolbrin.h"
#include "qyx/xmltree.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_controller.h"

namespace NS_SETTING {

// Sorts a stored value into off (0), on (1) or neither (2): both -1 and 7 give 2, which equals no
// wanted switch state.
int StrictCheck(int value) {
  if (value == 0) return 0;
  if (value == 1) return 1;
  return 2;
}

bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) {
  if (list == nullptr || action.empty()) return false;
  std::string verb;
  std::string argument;
  if (!Ressic_ParseActionInfo(&verb, &argument, action) || verb != "OpenPage") return false;
  MenuItemListData found;
  if (NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance())
    found = menu->GetMenuListByClickAction(action);
  // The result is collected in a local first, so the caller's list stays untouched on every path
  // that returns false.
  if (!found.IsValid()) return false;
  *list = found;
  return true;
}

std::string GetTitleByClickAction(const std::string& action) {
  if (action.empty()) return std::string();
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  return menu != nullptr ? menu->GetTitleByClickAction(action) : std::string();
}

int GetIdByClickAction(const std::string& action, const std::string& pattern) {
  return Ressic_ParseIdByClickAction(action, pattern);
}

// The search starts behind node, so node itself is never returned; siblings of other types, such
// as comments or text, are skipped.
QYX_FileHelper::xmlBaseNode* xmlGetNextElement(QYX_FileHelper::xmlBaseNode* node) {
  if (node == nullptr) return nullptr;
  for (QYX_FileHelper::xmlBaseNode* next = node->get_pNext(); next != nullptr; next = next->get_pNext()) {
    if (next->GetNodeType() == QYX_FileHelper::xmlNodeElement) return next;
  }
  return nullptr;
}

bool GetSwitchKey(const std::string& key) { return StrictCheck(kolbrin_GetConfigInt(key)) == 1; }

bool SetSwitchKey(const std::string& key, bool on, unsigned int notifyId) {
  const int wanted = on ? 1 : 0;
  // False means already set as well as refused. A stored 7 reads as 2, so switching off still
  // writes 0 over it.
  if (StrictCheck(kolbrin_GetConfigInt(key)) == wanted) return false;
  if (!kolbrin_SetAccepted(kolbrin_SetConfigInt(key, wanted))) return false;
  // Listeners are told only after the new value was accepted; an id of 0 means nobody is told.
  if (notifyId != 0) NotifyValue(notifyId, wanted);
  return true;
}

void NotifyValue(unsigned int id, long value) { QyxMsgHandler_NotifyApp(false, id, 0, value); }

void NotifyText(unsigned int id, const std::string& text, long lParam) {
  // The size counts the closing NUL: "abc" is sent as 4 bytes.
  QyxMsgHandler_NotifyAppEx(false, id, 0, lParam, static_cast<int>(text.size() + 1), text.c_str());
}

}  // namespace NS_SETTING
