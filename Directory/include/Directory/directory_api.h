#pragma once
// The contacts directory's flat function interface, its two message
// handlers (configuration change 0x10007, thread timer 0x8113) and the
// services it calls in neighbouring libraries (menu titles, LDAP switch).
//
// Every function runs on the GUI thread and makes the singletons it needs on
// first use.
#include <list>
#include <string>

#include "Directory/broadsoft.h"
#include "Directory/contact_controller.h"
#include "Directory/contact_records.h"
#include "Directory/directory_msg.h"
#include "Directory/remote_model.h"
#include "Directory/remote_search.h"
#include "qyx/msgqueue.h"

namespace NS_TA {
class CTaskActionCallbackBase;
}

namespace NS_DIRECTORY {

// The background reload's save action (request type 10, internal to the
// library); the book's own reloader makes and drops it through the two
// factories below.
class CContactLocalSaveAction;

// The menu library's title record (CMenuTitleManager::SetTitle).
class IDirectoryMenuTitles {
 public:
  virtual ~IDirectoryMenuTitles() = default;
  virtual void SetTitle(const std::string& clickAction, const std::string& title) = 0;
};

// The LDAP library's switch (Ldap_IsOn).
class IDirectoryLdap {
 public:
  virtual ~IDirectoryLdap() = default;
  virtual bool IsOn() = 0;
};

// Installing a service (null: none). Without a menu service titles go to
// the menu library's title table (only traced in a process without menus);
// without an LDAP service the process's LDAP library answers
// (Ldap_IsOn), and LDAP counts as off in a process without it.
void SetMenuTitleService(IDirectoryMenuTitles* service);
IDirectoryMenuTitles* GetMenuTitleService();
void SetLdapService(IDirectoryLdap* service);
IDirectoryLdap* GetLdapService();

// 0x10007: acts on the configuration class (wParam), answers and returns the result.
int OnDirectoryMessage(QYX_MsgQueueHelper::msgObject& msg);
// 0x8113: 0 when both local save handlers took the timer, else -1.
int OnTimerOut(QYX_MsgQueueHelper::msgObject& msg);

}  // namespace NS_DIRECTORY

// One directory shortcut of the dialing screen handed to the GUI
// (Directory_GetShortcutList): its id name.
struct DirShortcutData {
  std::string m_strIdName;
  DirShortcutData() = default;
  DirShortcutData(const DirShortcutData&) = default;
  DirShortcutData& operator=(const DirShortcutData&) = default;
  void Reset() { m_strIdName.clear(); }
};

// One page: the caller sets the from index and the count; rows are appended
// and the total set to the number of visible shortcuts.
struct DirShortcutListData {
  std::list<DirShortcutData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

extern "C" {
int Directory_RegisterMessage();
int Directory_PreLoadConfigureFile();
int Directory_ReloadConfigureFile();
int Directory_UnInit();
int Directory_IsRemoteContactConfigured();
int Directory_IsBroadSoftContactConfigured();
int Directory_IsLdapContactConfigured();
int Directory_IsOtherLocalContactConfigured();
int Directory_GetGroupList(ContactGroupListData* list);
int Directory_IsBlackContact(const char* number);
}

bool Directory_GetContactDataByNumber(ContactGeneralItemData* out, const char* number);
std::string Directory_GetContactRingByNumber(const char* number, const char* second);
std::string Directory_GetContactNameByNumber(const char* number);
std::string Directory_GetContactImageByNumber(const char* number, const char* second);
int Directory_GetGIdByGName(const std::string& groupName);
bool Directory_SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* list, const char* groupName,
                                         const char* key, NS_TA::CTaskActionCallbackBase* callback);
std::string Directory_GetGroupGeneralImage();
std::string Directory_GetContactGeneralImage();
bool Directory_GetAllConfiguredItemName(std::list<std::string>* names);
std::string Directory_GetRemoteGroupName(int slot);
std::string Directory_GetBroadSoftGroupName(int slot);
std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int n);
std::string Directory_GetRemoteDisplayName();
std::string Directory_GetBroadSoftDisplayName();
bool Directory_SearchRemoteWithMultNumber(RemoteSearchListData* list);
bool Directory_SearchRemoteWithOneNumber(RemoteSearchListData* list);
std::string Directory_GetRemoteContactNameByNumber(const std::string& number);
bool Directory_GetShortcutList(DirShortcutListData* list);
std::string Directory_GetGroupNameByIndex(int index);
bool Directory_IsBlacklistIndex(int index);
// Typed C++ functions (they take and give a C++ class, so they keep C++
// linkage). A new local save action holding one reference (created flag
// set); null on failure.
NS_DIRECTORY::CContactLocalSaveAction* Directory_CreateLocalSaveAction();
// Drops that reference; a null action is accepted. The remaining count (0
// for null or when this release deleted it).
int Directory_DestroyLocalSaveAction(NS_DIRECTORY::CContactLocalSaveAction* action);
// Directory_CreateContactRemoteAction / Directory_DestroyContactRemoteAction
// (remote_model.h) complete the interface.
