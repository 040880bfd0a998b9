#pragma once
// Auto provisioning: the provisioning server address and its credentials,
// and starting provisioning by a message to the provisioning process
// ("Pentrow"). The password is handed to the page that edits it as stored
// and never traced. GUI thread.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

struct AutoProvisionData {
  std::string strUrl;
  std::string strUserName;
  std::string strPassword;
};

class CAutoProvisionModel {
 public:
  std::string GetUrl() const;
  std::string GetPUserName() const;
  std::string GetPassword() const;
  // Each writes its key on every call.
  void SetUrl(const std::string& url);
  void SetUserName(const std::string& user);
  void SetPassword(const std::string& password);
};

class CAutoProvisionController {
 public:
  static CAutoProvisionController* GetInstance() { return qyx::Singleton<CAutoProvisionController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CAutoProvisionController>::Release(); }

  // False for a null record or without model.
  bool GetAutoProvisionData(AutoProvisionData* data) const;
  // URL, user name and password written in this order, changed or not.
  void SetAutoProvisionData(const AutoProvisionData& data);
  // Posts the start message (0xB0001, 0, 0, no extra data) to "Pentrow";
  // false when there is no such thread or the post fails.
  bool BeginAutoProvision();

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // Life cycle, called by the singleton only.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CAutoProvisionController>;
  CAutoProvisionController() = default;
  ~CAutoProvisionController() = default;

  CAutoProvisionModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
