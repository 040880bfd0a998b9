#pragma once
// The faces of the local address book towards the GUI, the directory's
// function interface and other subsystems. They hold no data: each call
// fetches the book (CContactGeneralModel, made on first use) and forwards;
// only the click-action calls, the Blacklist moves and the call-out add
// logic of their own. Click actions name a group "local_contact_<n>"
// (counted from 1): "local_contact_1" is All Contacts (group 0),
// "local_contact_2" the Blacklist (group 1).
#include <list>
#include <string>

// The book's header comes before the editor's record declared below: inside
// NS_DIRECTORY it names the callers' ContactGeneralItemData, which that
// declaration would hide from it if it came later.
#include "Directory/contact_general_model.h"
#include "Directory/contact_records.h"
#include "qyx/singleton.h"

namespace NS_TA {
class CTaskActionCallbackBase;
}

class CContactGeneralController {
 public:
  static CContactGeneralController* GetInstance();
  static void ReleaseInstance();

  bool GetContactListByClickAction(ContactGeneralItemListData* list, const std::string& clickAction);
  bool Search(ContactGeneralSearchItemListData* result, const std::string& clickAction,
              const std::string& key);
  bool SearchAsync(const std::string& clickAction, const std::string& key, int fromIndex, int count,
                   NS_TA::CTaskActionCallbackBase* callback);
  bool SearchWithMutlNumber(ContactGeneralSearchItemListData* result, const std::string& clickAction,
                            const std::string& key);
  bool SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* result, const std::string& groupName,
                                 const std::string& key, NS_TA::CTaskActionCallbackBase* callback);

  int GetMaxContactCount();
  int SetMaxContactCount(int n);
  int GetCurrentContactCount();
  int GetMaxBlackCount();
  int SetMaxBlackCount(int n);
  int GetCurrentBlackCount();
  int GetCurrentFavorateCount();

  int MoveListToGroup(const std::list<std::string>& names, const std::string& groupName);
  int IsListCanMove(const std::list<std::string>& names, const std::string& groupName);
  bool GetFavorateList(ContactGeneralItemListData* list);
  bool ToFavorateList(const std::list<std::string>& names);
  bool RemoveFavorateList(const std::list<std::string>& names);
  bool RemoveAllFavorates();
  bool RemoveAllContactsByClickAction(const std::string& clickAction);

  // Into the item's group / into All Contacts / into the Blacklist.
  int AddContact(const ContactGeneralItemData& item);
  int AddLocalContact(const ContactGeneralItemData& item);
  int AddBlackContact(const ContactGeneralItemData& item);
  bool RemoveContactList(const std::list<std::string>& names);
  bool RemoveBlackContact(const std::string& name);
  bool GetContactData(ContactGeneralItemData* out, const std::string& name);
  bool GetContactDataByNumber(ContactGeneralItemData* out, const char* number);
  int UpdateContactData(const std::string& name, const ContactGeneralItemData& item);
  std::string GetContactNameByPhoneNumber(const char* number);
  std::string GetContactImageByNumber(const char* number, const char* second);
  std::string GetContactRingByNumber(const char* number, const char* second);
  std::string GetGroupRingByContact(const std::string& name);
  bool IsBlackContactNumber(const char* number);

  // Blacklist moves: -12 "Contact is not black!" / -10 "Contact is not
  // local!" for a contact already on the other side; a full target group
  // is refused with -7 / -8 like the book's own moves.
  bool Black2Local(const std::string& name);
  bool Local2Black(const std::string& name);

  bool ReloadContactXml();
  bool SaveContactToXml();
  bool OnTimeoutSaveContact(unsigned timerId);
  std::string GetGroupNameByIndex(int index);
  bool ReloadGroupAndItemByHttp();
  bool IsReloadGroupAndItemByHttp();

  // talkLogic_CallOut(number, name, -1): the talk logic's default account.
  int CallOut(const std::string& number, const std::string& name);

 private:
  friend class qyx::Singleton<CContactGeneralController>;
  CContactGeneralController() = default;
};

class CContactGroupController {
 public:
  static CContactGroupController* GetInstance();
  static void ReleaseInstance();

  bool GetGroupList(ContactGroupListData* list, bool flag);
  bool GetGroupSimpleList(ContactGroupSimpleListData* list);
  int GetMaxGroupCount();
  int SetMaxGroupCount(int n);
  int GetCurrentGroupCount();
  bool GetGroupDataByClickAction(ContactGroupData* out, const std::string& clickAction);
  int AddGroup(const ContactGroupData& group);
  bool RemoveGroup(const std::string& name);
  int UpdateGroupData(const std::string& name, const ContactGroupData& group);
  int GetGroupIdByGroupName(const std::string& name);
  int GetGIdByGName(const std::string& name);
  bool ReloadGroupXml();
  bool SaveGroupToXml();
  bool OnTimeoutSaveGroup(unsigned timerId);
  bool IsBlacklistIndex(int index);

 private:
  friend class qyx::Singleton<CContactGroupController>;
  CContactGroupController() = default;
};

namespace NS_DIRECTORY {
// The contact editor's own record: declared only; the editor does not read it.
struct ContactGeneralItemData;
}  // namespace NS_DIRECTORY

// Contacts are added and edited through CContactGeneralController; the
// editor's two calls change nothing and return -1.
class CContactEditorController {
 public:
  static CContactEditorController* GetInstance();
  static void ReleaseInstance();

  int AddContact(const NS_DIRECTORY::ContactGeneralItemData& item);
  int UpdateContactData(const std::string& name, const NS_DIRECTORY::ContactGeneralItemData& item);

 private:
  friend class qyx::Singleton<CContactEditorController>;
  CContactEditorController() = default;
};
