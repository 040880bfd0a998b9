#pragma once
// Phone status: the identity (model, hardware, firmware, product id, MAC),
// the network state and the accounts with their line states, for the status
// pages and for the action URL's $model, $firmware and $mac.
//
// Identity setters store their key and always announce it (810 model, 811
// hardware, 812 firmware, 813 product id, 814 MAC) with the text and its NUL
// as extra data. The reported hardware and MAC always come from the device.
// GUI thread.
#include <list>
#include <string>

#include "ActionUR/actionurl_data.h"
#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

struct PhoneNetworkStatusData {
  PhoneNetworkStatusData() { Reset(); }
  void Reset() {
    iWanType = -1;
    strIp.clear();
    strMask.clear();
    strGateway.clear();
    strPrimaryDns.clear();
    strSecondaryDns.clear();
  }
  int iWanType;  // the device's 0, 1, 2; -1 for anything else
  std::string strIp;
  std::string strMask;
  std::string strGateway;
  std::string strPrimaryDns;
  std::string strSecondaryDns;
};

struct AccountStatusData {
  AccountStatusData() { Reset(); }
  void Reset() {
    strDisplayName.clear();
    iLineState = -1;
  }
  std::string strDisplayName;
  int iLineState;  // LINE_STATE of the accounts library
};

struct AccountStatusListData {
  std::list<AccountStatusData> listAccount;
};

namespace NS_SETTING {

class CStatusModel {
 public:
  // "PhoneModel" without surrounding white space; the device's hardware type
  // when that is empty.
  std::string GetModel() const;
  // The device's hardware name ("PhoneHardware" is not read).
  std::string GetHardWare() const;
  std::string GetFirmware() const;
  std::string GetProductId() const;
  std::string GetMac() const;
  void SetModel(const std::string& text);
  void SetHardware(const std::string& text);
  void SetFirmware(const std::string& text);
  void SetProductId(const std::string& text);
  void SetMac(const std::string& text);
};

class CStatusController {
 public:
  // The process-wide controller, created with its model on first use.
  static CStatusController* GetInstance() { return qyx::Singleton<CStatusController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CStatusController>::Release(); }

  // Model, hardware (the device's name), firmware, product id and the
  // device's MAC text ("02-00-00-AA-BB-CC"); false and nothing filled for a
  // null record or without a model.
  bool GetPhoneStatusData(PhoneStatusData* data) const;
  // False for a null record or when the device gives no network information.
  bool GetPhoneNetworkStatus(PhoneNetworkStatusData* data) const;
  // The accounts other than direct IP and PSTN, in the manager's order,
  // appended; false for a null record.
  bool GetPhoneAccountStatus(AccountStatusListData* data);
  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;
  // The model, for the status pages' setters (null without one).
  CStatusModel* GetStatusModel() const { return m_pModel; }

  // Life cycle, called by the singleton only.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CStatusController>;
  CStatusController() = default;
  ~CStatusController() = default;

  CStatusModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
