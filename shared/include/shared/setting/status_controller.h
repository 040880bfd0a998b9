#pragma once
// The settings library's phone-status controller, as other libraries call it
// (the action URL reads the phone's identity through it). The settings
// library defines these members; callers do not link it, the host process
// resolves the names.
#include <string>

// The phone's identity (the action URL's record, ActionUR/actionurl_data.h).
struct PhoneStatusData;
// The network state and the account list of the status pages (the settings
// library's records).
struct PhoneNetworkStatusData;
struct AccountStatusListData;
// A page's menu item list (shared/menu/menu_records.h).
struct MenuItemListData;

namespace NS_SETTING {

class CStatusModel;

class CStatusController {
 public:
  // The process-wide controller, created with its model on first use.
  static CStatusController* GetInstance();
  static void ReleaseInstance();

  // Fills model, hardware, firmware, product id and MAC text; false and
  // nothing filled for a null record or without a model.
  bool GetPhoneStatusData(PhoneStatusData* data) const;
  // False for a null record or when the device gives no network information.
  bool GetPhoneNetworkStatus(PhoneNetworkStatusData* data) const;
  // False for a null record.
  bool GetPhoneAccountStatus(AccountStatusListData* data);
  // The page helpers of every settings controller.
  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

 private:
  CStatusController() = default;
  ~CStatusController() = default;
  bool MyInit();
  void MyFinal();

  CStatusModel* m_pModel = nullptr;
  static CStatusController* m_pStatusController;
};

}  // namespace NS_SETTING
