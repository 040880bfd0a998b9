#pragma once
// The menu library's controller, as every other library calls it. The menu
// library defines these members; in a process the host resolves them (the
// callers do not link the menu library).
#include <string>

#include "shared/menu/menu_records.h"

namespace qyx {
template <typename T>
class Singleton;
}  // namespace qyx

namespace QYX_MsgQueueHelper {
class msgObject;
}

// A programmable-key editor's receiver for a contact picked in directory
// select mode; defined by the programmable-key library.
class CMenuCallback;

namespace NS_MENU {

class CMenuModel;

class CMenuController {
 public:
  // The process-wide controller, created (and its model loaded) on first
  // use; never null.
  static CMenuController* GetInstance();
  static void ReleaseInstance();

  // Opens what a click action "Verb(argument)" names; true when the opening
  // call reported success.
  bool DoAction(const std::string& action);
  bool DoLongAction(const std::string& action) const;
  // The item list of an action (borrowed list, see MenuItemListData); an
  // empty record when there is none.
  MenuItemListData GetMenuListByClickAction(const std::string& action) const;
  // The title registered for an action; empty when none.
  std::string GetTitleByClickAction(const std::string& action) const;
  std::string GetPriviledgeByClickAction(const std::string& action) const;
  int GetIndexByPageEnum(int pageType);
  // True for page types 1..116; otherwise the warning
  // "CMenuController::EnterPageByType page type error!" and false.
  bool IsPageValid(int pageType);
  // Opens a page by its type (108 the call-forward page with param 0 always,
  // 1 busy, 2 no answer); false for types outside 1..116.
  bool EnterPageByType(int pageType, int param);
  // Directory select mode for programmable-key editors.
  bool EnterDirFormDsskey(CMenuCallback* callback);
  bool ExitDirFormDsskey();
  void ClearDsskeyFlag();

 private:
  bool MyInit();
  bool MyFinal();
  bool MyRegisterMessage();
  bool MyUnRegisterMessage();
  static int MyOnLdapMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool MyEnterMenuByString(const std::string& action, bool flag);
  bool MyEnterPageByString(const std::string& action);
  bool MyEnterDirectoryPageByString(const std::string& action);
  bool MyEnterSubPageByString(const std::string& action);
  bool MyEnterCallLogPageByString(const std::string& action);
  bool MyEnterDialByString(const std::string& action);

  CMenuModel* m_pModel = nullptr;
  bool m_bDsskeyFlag = false;
  CMenuCallback* m_pCallback = nullptr;
  static CMenuController* m_pMenuController;
  friend class qyx::Singleton<CMenuController>;
  static constexpr auto kSingletonMirror = &m_pMenuController;
};

}  // namespace NS_MENU
