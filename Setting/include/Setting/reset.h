#pragma once
// The administrator's pages: factory reset by script and reboot, the keypad
// lock type, the web-login password, the provisioning AES keys, and the USB
// and SD file lists (no behaviour). Keys and passwords go only to the page
// that edits them, never to a trace. GUI thread only.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

struct ResetToFactoryData {
  int m_nOption = 0;
};

typedef int PhoneLockType;  // 0 to 4

struct PhoneLockData {
  PhoneLockType m_eType = 0;
};

struct AesKeyData {
  std::string m_strAesKey;
  std::string m_strAesMacKey;
};

struct PasswordData {
  std::string m_strOldPassword;
  std::string m_strNewPassword;
};

struct UsbFileListData {};
struct SdFileListData {};

constexpr char kFactoryScript[] = "/phone/scripts/factory.sh";
constexpr char kPasswordFile[] = "/config/data/htpasswd";
constexpr unsigned int kPhoneLockNotify = 1517;

// Controllers without own data share the frame's page helpers.
class CSettingPageBase {
 public:
  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;
};

class CResetAndRebootModel {
 public:
  int GetResetOption() const;
  void SetResetOption(int option);
};

class CResetAndRebootController : public CSettingPageBase {
 public:
  static CResetAndRebootController* GetInstance() { return qyx::Singleton<CResetAndRebootController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CResetAndRebootController>::Release(); }

  bool GetResetData(ResetToFactoryData* data);
  void SetResetData(const ResetToFactoryData& data);
  // Runs the factory script ("-resetconfig" for 1, "-resetuserdata" for 2,
  // no option otherwise) and waits for it; false when the script is missing
  // or fails.
  bool ResetNow(int type);
  // Broadcasts 0x1000A and waits "UnregisterOnReboot" ms (default 3) when
  // that is above 0, then reboots; true when the reboot call returns.
  bool RebootNow();

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CResetAndRebootController>;
  CResetAndRebootController() = default;
  ~CResetAndRebootController() = default;
  CResetAndRebootModel* m_pModel = nullptr;
};

class CPhoneLockModel {
 public:
  // The stored "Lock" when 1 to 4, else 0.
  PhoneLockType GetPhoneLockType() const;
  // Writes and notifies 1517 on every call.
  void SetPhoneLockType(PhoneLockType type);
};

class CPhoneLockController : public CSettingPageBase {
 public:
  static CPhoneLockController* GetInstance() { return qyx::Singleton<CPhoneLockController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CPhoneLockController>::Release(); }

  bool GetPhoneLockData(PhoneLockData* data);
  void SetPhoneLockData(const PhoneLockData& data);

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CPhoneLockController>;
  CPhoneLockController() = default;
  ~CPhoneLockController() = default;
  CPhoneLockModel* m_pModel = nullptr;
};

class CSetPasswordController : public CSettingPageBase {
 public:
  static CSetPasswordController* GetInstance() { return qyx::Singleton<CSetPasswordController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CSetPasswordController>::Release(); }

  // The "admin" password of the web login: true when the old password
  // matched and the new one (not empty, no NUL) was stored hashed.
  bool SetPassword(const PasswordData& data) const;

 private:
  friend class qyx::Singleton<CSetPasswordController>;
  CSetPasswordController() = default;
  ~CSetPasswordController() = default;
};

class CSetAesKeyModel {
 public:
  std::string GetAesKey() const;
  void SetAesKey(const std::string& key);
  std::string GetAesMacKey() const;
  void SetAesMacKey(const std::string& key);
};

class CSetAesKeyController : public CSettingPageBase {
 public:
  static CSetAesKeyController* GetInstance() { return qyx::Singleton<CSetAesKeyController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CSetAesKeyController>::Release(); }

  bool GetAesKeyData(AesKeyData* data) const;
  void SetAesKeyData(const AesKeyData& data);

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CSetAesKeyController>;
  CSetAesKeyController() = default;
  ~CSetAesKeyController() = default;
  CSetAesKeyModel* m_pModel = nullptr;
};

class CResourceController : public CSettingPageBase {
 public:
  static CResourceController* GetInstance() { return qyx::Singleton<CResourceController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CResourceController>::Release(); }

  bool GetUsbFileListData(UsbFileListData* data);
  bool GetSdFileListData(SdFileListData* data);

 private:
  friend class qyx::Singleton<CResourceController>;
  CResourceController() = default;
  ~CResourceController() = default;
};

}  // namespace NS_SETTING
