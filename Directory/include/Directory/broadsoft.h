#pragma once
// The BroadSoft phonebook: the group and personal directories of a hosted
// server, up to six sources in /config/data/broadsoft_phonebook_list.xml.
//
// CContactBroadSoftModel keeps the source list and the downloaded lists (one
// per source, user and search text) and runs the downloads as network file
// actions; their results come back on the thread that made the model (the
// GUI thread). CContactBroadSoftController is the facade the rest of the
// system calls; it owns the model.
//
// Credentials never travel inside a URL: the request URL carries no
// user-info, the user name and password go to the transfer as its HTTP
// login. The key of a downloaded list is the request URL with the user name
// (never the password) as its user-info, so two users of one server never
// share a list. The search text is percent-encoded as a query value. Each
// download writes a file of its own, removed once it was read.
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "TaskAction/taskaction_callback.h"
#include "qyx/singleton.h"

struct ContactGeneralItemData;

// One source as the settings edit it.
struct BroadSoftConfigItem {
  std::string m_strName;  // a source is configured when its name is not empty
  std::string m_strServer;
  std::string m_strPort;
  std::string m_strUserName;
  std::string m_strPassword;

  BroadSoftConfigItem() = default;
  BroadSoftConfigItem(const BroadSoftConfigItem&) = default;
  BroadSoftConfigItem& operator=(const BroadSoftConfigItem&) = default;
  void Reset() { *this = BroadSoftConfigItem(); }
};

// One row handed to the GUI.
struct ContactBroadSoftItemData {
  int m_nType = 0;
  std::string m_strName;
  std::string m_strNumber;
  std::string m_strMobile;
  std::string m_strOther;  // left empty

  ContactBroadSoftItemData() = default;
  ContactBroadSoftItemData(const ContactBroadSoftItemData&) = default;
  ContactBroadSoftItemData& operator=(const ContactBroadSoftItemData&) = default;
  void Reset() { *this = ContactBroadSoftItemData(); }
};

// One page of rows: the caller sets the from index and the count; rows are
// appended (never cleared) and the total set to the size of the whole list.
struct ContactBroadSoftListData {
  std::list<ContactBroadSoftItemData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

namespace NS_DIRECTORY {

class ContactBroadSoftGroup;
class ContactBroadSoftPersonal;

class ContactBroadSoftItemBase {
 public:
  enum { TYPE_BASE = 0, TYPE_GROUP = 1, TYPE_PERSONAL = 2 };
  virtual ~ContactBroadSoftItemBase() = default;
  int GetType() const { return m_nType; }
  // lastName "," firstName for a group entry, the name for a personal one.
  std::string GetSortKey() const;

 protected:
  explicit ContactBroadSoftItemBase(int type = TYPE_BASE) : m_nType(type) {}
  ContactBroadSoftItemBase(const ContactBroadSoftItemBase&) = default;
  ContactBroadSoftItemBase& operator=(const ContactBroadSoftItemBase&) { return *this; }

 private:
  int m_nType;
};

class ContactBroadSoftGroup : public ContactBroadSoftItemBase {
 public:
  ContactBroadSoftGroup() : ContactBroadSoftItemBase(TYPE_GROUP) {}
  ContactBroadSoftGroup(const ContactBroadSoftGroup&) = default;
  ContactBroadSoftGroup& operator=(const ContactBroadSoftGroup& other);
  void Reset();

  std::string m_strLastName, m_strFirstName, m_strUserId, m_strGroupId, m_strExtension, m_strNumber,
      m_strMobile, m_strYahooId, m_strPaper, m_strEmailAddress, m_strTitle, m_strLocation, m_strAddressLine1,
      m_strAddressLine2, m_strCity, m_strState, m_strZip, m_strCountry, m_strDepartment;
};

class ContactBroadSoftPersonal : public ContactBroadSoftItemBase {
 public:
  ContactBroadSoftPersonal() : ContactBroadSoftItemBase(TYPE_PERSONAL) {}
  ContactBroadSoftPersonal(const ContactBroadSoftPersonal&) = default;
  ContactBroadSoftPersonal& operator=(const ContactBroadSoftPersonal& other) {
    m_strName = other.m_strName;
    m_strNumber = other.m_strNumber;
    return *this;
  }
  void Reset() {
    m_strName.clear();
    m_strNumber.clear();
  }

  std::string m_strName;
  std::string m_strNumber;
};

// Casts by type; null for another type (or null).
ContactBroadSoftGroup* Base2Group(ContactBroadSoftItemBase* item);
ContactBroadSoftPersonal* Base2Personal(ContactBroadSoftItemBase* item);

// The search text as a query value: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string BroadSoftEncodeQueryValue(const std::string& text);

// The source's URL: its server's scheme (http:// when it names none), then
// userInfo (may be empty), the host, ":" and the port when one is set, and
// the server's path.
std::string BroadSoftJoinUrl(const BroadSoftConfigItem& item, const std::string& userInfo);

class CContactBroadSoftModel : public NS_TA::CTaskActionCallbackBase {
 public:
  enum { kSlotCount = 6 };

  struct ListItemData {
    std::vector<ContactBroadSoftItemBase*> m_listItem;  // sort order, owned
    int m_eStatus = 0;                        // 1 ready, 2 downloading, 3 parsed, 4 failed, 5 cancelled
    NS_TA::CTaskAction* m_pAction = nullptr;  // the download whose result counts
    ~ListItemData();
  };

  CContactBroadSoftModel();
  ~CContactBroadSoftModel() override;
  CContactBroadSoftModel(const CContactBroadSoftModel&) = delete;
  CContactBroadSoftModel& operator=(const CContactBroadSoftModel&) = delete;

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  int GetContactListByClickAction(ContactBroadSoftListData* list, const std::string& action,
                                  const std::string& searchText, bool refresh);
  bool CancelDownload();
  ContactBroadSoftItemBase* GetBroadSoftContactByIndex(int index);
  bool IsBroadSoftPhoneBookConfigured() const;
  bool IsItemConfigured(int slot) const;
  int GetTotalConfigurableItemCount() const { return static_cast<int>(m_vConfig.size()); }
  std::string GetConfiguredItemName(int slot) const;
  std::string GetConfiguredItemNameInConfigured(int n) const;
  bool GetConfiguredList(std::list<std::string>* names) const;
  const BroadSoftConfigItem* GetConfigDataByIndex(int slot) const;
  bool SetConfigDataByIndex(int slot, const BroadSoftConfigItem& item);
  bool ReloadConfigure();
  std::string GetDisplayName() const { return m_strDisplayName; }

  // The request URL of a slot (no credentials) and the list key (user name
  // as user-info); empty for a slot without server or out of range.
  std::string MyGenFullUrl(int slot) const;
  std::string MyGenListKey(int slot) const;
  static std::string MyGenSearchKey(const std::string& searchText);

  // Read-back for tests and the benchmark.
  const std::string& GetCurrentUrl() const { return m_strCurrentUrl; }
  int GetListStatus(const std::string& key) const;  // -1 when absent
  int GetPendingCount() const { return static_cast<int>(m_mapPending.size()); }
  // Parses a downloaded file into a fresh list (false: not a directory).
  static bool MyLoadDataFromFile(const std::string& localPath, ListItemData* list);

 private:
  struct Pending {
    std::string key;
    std::string url;  // request URL, sent in the notification
  };

  void MyInit();
  void MyFinal();
  void MyClearLists();
  bool MyPreLoadConfigure(const std::string& path);
  bool MyCreateConfigure(const std::string& path);
  bool MySaveConfigure();
  int MyMakeReadyForDownload(const std::string& key);
  int MyExecDownload(const std::string& key, const std::string& url, const std::string& userName,
                     const std::string& password, bool sync);
  bool MyCopyList(ContactBroadSoftListData* list, const ListItemData* listItem) const;
  std::string MyNextLocalPath();

  std::map<std::string, ListItemData*> m_mapList;
  std::vector<BroadSoftConfigItem*> m_vConfig;
  std::string m_strDisplayName;
  std::string m_strCurrentUrl;  // key of the list on screen
  bool m_bDirty = false;
  std::map<NS_TA::CTaskAction*, Pending> m_mapPending;
  unsigned m_nDownloadSeq = 0;
};

class CContactBroadSoftController {
 public:
  static CContactBroadSoftController* GetInstance();
  static void ReleaseInstance();
  static bool HasInstance();

  int GetContactListByClickAction(ContactBroadSoftListData* list, const std::string& action,
                                  const std::string& searchText, bool refresh);
  bool CancelDownload();
  ContactBroadSoftItemBase* GetBroadSoftContactByIndex(int index);
  int BroadSoft2Local(int index);
  int BroadSoft2Black(int index);
  bool IsBroadSoftPhoneBookConfigured() const;
  bool IsItemConfigured(int slot) const;
  int GetTotalConfigurableItemCount() const;
  std::string GetConfiguredItemName(int slot) const;
  std::string GetConfiguredItemNameInConfigured(int n) const;
  bool GetConfiguredList(std::list<std::string>* names) const;
  const BroadSoftConfigItem* GetConfigDataByIndex(int slot) const;
  void SetConfigDataByIndex(int slot, const BroadSoftConfigItem& item);
  bool ReloadConfigure();
  std::string GetDisplayName() const;
  int CallOut(const std::string& number, const std::string& name);

  CContactBroadSoftModel* GetModel() const { return m_pModel; }

 private:
  friend class qyx::Singleton<CContactBroadSoftController>;
  CContactBroadSoftController() = default;
  ~CContactBroadSoftController() = default;
  void MyInit();
  void MyFinal();
  // The local-book record of entry index of the current list; false without one.
  bool MyMakeLocalItem(int index, bool black, ::ContactGeneralItemData* out);

  CContactBroadSoftModel* m_pModel = nullptr;
};

}  // namespace NS_DIRECTORY

// Notification of a finished download (extra data: the request URL).
constexpr unsigned int DIRECTORY_MSG_BROADSOFT_DOWNLOADED = 0x780;
