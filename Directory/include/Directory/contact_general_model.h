#pragma once
// The local address book: every group and contact in memory, kept sorted,
// checked against the book's rules and written to
// /config/data/contact_group_list.xml and /config/data/contact_list.xml on
// every change.
//
// Threads: the book lives on the GUI thread; every change, save, load and
// reload result runs there. Searches on worker threads read the contact list
// (and the group names, for conversions) while holding a CReadGuard; the GUI
// thread holds the same guard exclusively whenever it inserts, replaces,
// changes or deletes entries, and empties the search caches under it.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Directory/contact_records.h"
#include "Directory/directory_msg.h"
#include "qyx/singleton.h"

struct ContactGeneralSearchItemListData;
namespace NS_TA {
class CTaskActionCallbackBase;
}

namespace NS_DIRECTORY {

class CContactLocalReloader;
class CContactKeyIndex;
struct LocalReloadResult;  // below
// The book's search caches and their maker (src/directory_services.h).
class ISearchCache;
class ISearchCacheProvider;
// Hands out new group ids: SetBegin(n) makes n the last id handed out.
class CRIdGenerator {
 public:
  void SetBegin(int last) { m_nLast = last; }
  int GenId() { return ++m_nLast; }
  int GetLast() const { return m_nLast; }

 private:
  int m_nLast = -1;
};

enum {
  kContactSaveTimerId = 83179,                            // thread timer of the retried save
  kContactSaveRetryMs = 10000,                            // period of that retry
  kMsgLocalContactChanged = DIRECTORY_MSG_LOCAL_CHANGED,  // 1720
  kMsgLocalContactReload = 1722,                          // 0x6BA, lParam 1 started, 2 finished
};

// The book's reader/writer guard. A writer waiting for it stops new readers
// from entering, so searches that follow each other closely cannot keep the
// GUI thread out.
//
// Every exclusive hold counts as one write. A reader that keeps pointers
// into the book past its hold (the search caches) notes the count and
// trusts them again only while it is unchanged: a change made under one
// hold whose cache reset follows under a later hold can then never be seen
// through stale matches.
class CContactBookGuard {
 public:
  void lock() {
    std::lock_guard<std::mutex> gate(m_gate);
    m_rw.lock();
    ++m_nWrites;
  }
  void unlock() { m_rw.unlock(); }
  void lock_shared() {
    { std::lock_guard<std::mutex> gate(m_gate); }
    m_rw.lock_shared();
  }
  void unlock_shared() { m_rw.unlock_shared(); }
  // Exclusive holds so far; read it only while holding the guard.
  std::uint64_t Writes() const { return m_nWrites; }

 private:
  std::mutex m_gate;
  std::shared_mutex m_rw;
  std::uint64_t m_nWrites = 0;  // changed only under the exclusive hold
};

class CContactGeneralModel {
 public:
  // One contact inside the book.
  struct ItemData {
    std::string m_strDisplayName;
    std::string m_strOfficeNumber;
    std::string m_strMobileNumber;
    std::string m_strOtherNumber;
    std::string m_strRing;     // real path (the file keeps the hidden form)
    std::string m_strPhoto;    // real path (the file keeps the hidden form)
    std::string m_strNameKey;  // the display name in keypad digits
    int m_nLine = 0;
    int m_nSelectedPhoto = 0;
    int m_nGroupId = -1;
    bool m_bFavorate = false;

    ItemData() { Reset(); }
    ItemData(const ItemData&) = default;
    ItemData(ItemData&&) noexcept = default;
    ItemData& operator=(const ItemData& other) {
      if (this != &other) Assign(other);
      return *this;
    }
    void Reset();

   private:
    void Assign(const ItemData& other);
  };

  // One group inside the book.
  struct GroupData {
    int m_nGroupId = -1;  // 0 "All Contacts", 1 "Blacklist", others from 2
    std::string m_strDisplayName;
    std::string m_strRing;  // real path (the file keeps the hidden form)
    bool m_bReadOnly = false;

    GroupData() { Reset(); }
    GroupData(const GroupData&) = default;
    GroupData& operator=(const GroupData&) = default;
    void Reset();
  };

  typedef std::list<std::unique_ptr<GroupData>> GroupList;
  typedef std::list<std::unique_ptr<ItemData>> ContactList;

  // Shared hold on the book's guard for a reader on another thread. While
  // it is held the lists and the records they point to do not change.
  class CReadGuard {
   public:
    explicit CReadGuard(const CContactGeneralModel& model) : m_lock(model.m_guard) {}
    // The book's write count (CContactBookGuard::Writes) during this hold.
    std::uint64_t BookWrites() const { return m_lock.mutex()->Writes(); }

   private:
    std::shared_lock<CContactBookGuard> m_lock;
  };

  static CContactGeneralModel* GetInstance();
  static void ReleaseInstance();
  // The instance when there is one, without making it.
  static CContactGeneralModel* PeekInstance() { return qyx::Singleton<CContactGeneralModel>::Peek(); }

  // ---- Reading (GUI thread, or a reader holding a CReadGuard) ----
  const GroupList& GroupListForRead() const { return m_listGroup; }
  const ContactList& ContactListForRead() const { return m_listContact; }
  // The sorted search keys of the contacts (src/contact_key_index.h).
  const CContactKeyIndex* KeyIndexForRead() const { return m_pKeyIndex.get(); }

  // ---- Queries (contact_queries.cpp; GUI thread) ----
  // Pages append rows to the caller's record and set its total; a window
  // that the record's from index and count do not give is refused (false).
  bool GetGroupList(ContactGroupListData* list, bool unused = false) const;
  bool GetGroupSimpleList(ContactGroupSimpleListData* list) const;
  bool IsGroupExist(const std::string& displayName) const;
  int GetGroupIdByGroupName(const std::string& displayName) const;
  int GetGIdByGName(const std::string& displayName) const;
  bool GetGroupDataById(ContactGroupData* out, int groupId) const;
  std::string GetGroupNameByIndex(int index) const;
  bool IsBlacklistIndex(int index) const;
  bool GetContactList(ContactGeneralItemListData* list, const std::string& groupName) const;
  bool GetContactListById(ContactGeneralItemListData* list, int groupId) const;
  bool GetFavorateList(ContactGeneralItemListData* list) const;
  bool GetContactData(ContactGeneralItemData* out, const std::string& displayName) const;
  bool IsContactExist(const std::string& displayName) const;
  int GetContactGroupId(const std::string& displayName) const;
  std::string GetGroupRingByContact(const std::string& displayName) const;
  bool GetContactDataByNumber(ContactGeneralItemData* out, const char* number) const;
  std::string GetContactNameByPhoneNumber(const char* number) const;
  std::string GetContactImageByNumber(const char* number, const char* server) const;
  std::string GetContactRingByNumber(const char* number, const char* server) const;
  bool IsBlackContactNumber(const char* number) const;
  // Writes every group and contact in the import/export format; an empty
  // path is /config/data/contact_xported.xml. False when not written.
  bool ExportContactAndGroup(std::string path) const;

  // ---- Searches (contact_search_model.cpp) ----
  // Synchronous: on the calling thread, with the book's own search helper.
  bool Search(ContactGeneralSearchItemListData* result, const std::string& clickAction,
              const std::string& key);
  bool SearchWithMutlNumber(ContactGeneralSearchItemListData* result, const std::string& clickAction,
                            const std::string& key);
  // Asynchronous (GUI thread): a new search action per request on the
  // contact-search worker; the page arrives in callback's OnTaskActionCallback.
  bool SearchAsync(const std::string& clickAction, const std::string& key, int fromIndex, int count,
                   NS_TA::CTaskActionCallbackBase* callback);
  bool SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* result, const std::string& groupName,
                                 const std::string& key, NS_TA::CTaskActionCallbackBase* callback);

  // ---- Limits and counts ----
  int SetMaxGroupCount(int n);
  int SetMaxContactCount(int n);
  int SetMaxBlackCount(int n);
  int GetMaxGroupCount() const { return m_nMaxGroupCount; }
  int GetMaxContactCount() const { return m_nMaxContactCount; }
  int GetMaxBlackCount() const { return m_nMaxBlackCount; }
  int GetCurrentGroupCount() const { return static_cast<int>(m_listGroup.size()); }
  int GetCurrentContactCount() const { return static_cast<int>(m_listContact.size()) - m_nBlackCount; }
  int GetCurrentBlackCount() const { return m_nBlackCount; }
  int GetCurrentFavorateCount() const { return m_nFavorateCount; }

  // ---- Changes of groups ----
  // Position of the new group, or -1.
  int AddGroup(const ContactGroupData& group);
  bool RemoveGroup(const std::string& displayName);
  // Position of the group afterwards, or -1.
  int UpdateGroupData(const std::string& displayName, const ContactGroupData& group);

  // ---- Changes of contacts ----
  int AddContact(const std::string& groupName, const ContactGeneralItemData& data);
  int AddContactById(int groupId, const ContactGeneralItemData& data);
  int UpdateContactData(const std::string& displayName, const ContactGeneralItemData& data);
  bool RemoveContact(const std::string& displayName);
  bool RemoveContactList(const std::list<std::string>& displayNames);
  bool RemoveAllContacts(int groupId);
  int IsListCanMove(const std::list<std::string>& displayNames, const std::string& groupName);
  int MoveListToGroup(const std::list<std::string>& displayNames, const std::string& groupName);
  bool SetContactGroupId(const std::string& displayName, int groupId);
  bool ToFavorateList(const std::list<std::string>& displayNames);
  bool RemoveFavorateList(const std::list<std::string>& displayNames);
  bool RemoveAllFavorates();

  // ---- Saving and reloading ----
  // True when the file is on disk (or nothing was to be written); false when
  // the write failed: the flag stays set and the save is retried.
  bool SaveGroupToXml();
  bool SaveContactToXml();
  bool OnTimeoutSaveGroup(unsigned timerId);
  bool OnTimeoutSaveContact(unsigned timerId);
  bool ReloadGroupXml();
  bool ReloadContactXml();
  // Starts the background reload through the installed reloader, or the
  // book's own one (made on first use on the GUI thread) when none is
  // installed. A request while a reload runs is merged into it: no second
  // 1722 with lParam 1, and one 1722 with lParam 2 when it ends.
  bool ReloadGroupAndItemByHttp();
  bool IsReloadGroupAndItemByHttp() const { return m_bReloading.load(); }
  // The background reload's result (GUI thread).
  void OnLocalReloadResult(const LocalReloadResult& result);

  bool IsGroupDirty() const { return m_bGroupDirty; }
  bool IsContactDirty() const { return m_bContactDirty; }

  // ---- Conversions between the book's records and the shared ones ----
  bool MyID2CGID(ContactGeneralItemData* out, const ItemData& contact) const;
  // True when MyID2CGID converts the contacts of this group (it has a name).
  bool MyCanConvertGroup(int groupId) const { return MyFindGroup(groupId) != nullptr; }
  bool MyCGID2ID(ItemData* out, int groupId, const ContactGeneralItemData& in, bool favourite) const;
  bool MyGD2CGD(ContactGroupData* out, const GroupData& group) const;
  bool MyCGD2GD(GroupData* out, int groupId, const ContactGroupData& in) const;

  // ---- Steps shared with the import ----
  bool MyClearGroupList();
  // tellCallLog false: the book goes away (finalisation), so the call
  // history keeps the names it shows.
  bool MyClearContactList(bool tellCallLog = true);
  bool MyCreateDefaultGroup();
  int MyInsertGroup(const GroupData& group, bool markDirty);
  int MyInsertContact(ItemData& contact, bool markDirty);
  int MyInsertContactNoCheckGroup(const ItemData& contact, bool markDirty);
  int MyGName2Id(const std::string& displayName) const;
  // The next id of the group-id generator (-1 without one).
  int MyGenGroupId() { return m_pIdGenerator ? m_pIdGenerator->GenId() : -1; }
  // False when the change is in memory but its file could not be written.
  bool MySetGroupDirty(bool dirty);
  bool MySetContactDirty(bool dirty);
  static bool MyIsGroupReadOnly(int groupId) { return groupId == 0 || groupId == 1; }

 private:
  CContactGeneralModel();
  ~CContactGeneralModel();
  CContactGeneralModel(const CContactGeneralModel&) = delete;
  CContactGeneralModel& operator=(const CContactGeneralModel&) = delete;

  bool MyInit();
  bool MyFinal();
  bool MyLoadGroupFromXmlFile(const std::string& name);
  bool MyLoadContactFromXmlFile(const std::string& name);
  // Start-up load into an empty book: every contact checked in file order
  // as MyInsertContact would, then the accepted ones sorted once.
  bool MyLoadContactsIntoEmptyBook(std::list<ItemData>* contacts);
  void MyLoadGroupFromTaskAction(const std::list<GroupData>& groups);
  void MyLoadContactFromTaskAction(const std::list<ItemData>& items);
  int MyAddGroup(const ContactGroupData& group, int groupId);
  bool MyUpdateAllContactGroupId(int from, int to);

  GroupData* MyFindGroup(int groupId) const;
  GroupData* MyFindGroupByName(const std::string& name) const;
  ContactList::iterator MyFindContact(const std::string& name);
  // Takes one contact out (counts, caches) with the guard held; its numbers
  // are collected for the call history, told once the guard is released.
  void MyEraseContactLocked(ContactList::iterator it, std::vector<CallLogUpdateData>* logs);
  void MyResetSearchCachesLocked();
  // The first contact with this number (whole-string match), or null.
  const ItemData* MyFindContactByNumber(const char* number) const;
  const ItemData* MyFindContactByName(const std::string& name) const;
  bool MySearch(ContactGeneralSearchItemListData* result, int groupId, const std::string& key, bool multi);
  bool MySearchAsync(int groupId, const std::string& key, int fromIndex, int count, bool multi,
                     NS_TA::CTaskActionCallbackBase* callback);
  bool MySaveFailed(const char* what);
  void MyStopRetryTimer();
  void MyNotify(unsigned msg, unsigned wParam, unsigned lParam);
  void MyUpdateLog(const std::string& n1, const std::string& n2, const std::string& n3,
                   const std::string& name);

  static CContactGeneralModel* m_pInst;
  friend class qyx::Singleton<CContactGeneralModel>;
  static constexpr auto kSingletonMirror = &m_pInst;

  GroupList m_listGroup;
  ContactList m_listContact;
  std::unique_ptr<CContactKeyIndex> m_pKeyIndex;  // changed with m_listContact, under the guard
  std::unique_ptr<CRIdGenerator> m_pIdGenerator;
  ISearchCache* m_pSearchHelper = nullptr;
  ISearchCache* m_pSearchAction = nullptr;
  ISearchCacheProvider* m_pSearchProvider = nullptr;
  int m_nMaxGroupCount = -1;
  int m_nMaxContactCount = -1;
  int m_nMaxBlackCount = -1;
  int m_nBlackCount = 0;
  int m_nFavorateCount = 0;
  bool m_bGroupDirty = false;
  bool m_bContactDirty = false;
  std::atomic<bool> m_bReloading{false};  // also read by searches on workers
  bool m_bRetryTimerOn = false;           // the save timer runs for a failed save
  bool m_bGroupFileDamaged = false;       // a damaged file could not be moved aside
  bool m_bContactFileDamaged = false;

  // The book's own background reloader (GUI thread), used when no other
  // reloader is installed; released with the book.
  std::unique_ptr<CContactLocalReloader> m_pOwnReloader;

  mutable CContactBookGuard m_guard;
};

// The result of a background reload of the two local files.
struct LocalReloadResult {
  bool m_bSucceeded = false;    // the load as a whole succeeded
  bool m_bRead = true;          // it was a read (a load)
  bool m_bGroupLoaded = false;  // its group part took part
  bool m_bItemLoaded = false;   // its contact part took part
  std::list<CContactGeneralModel::GroupData> m_listGroup;
  std::list<CContactGeneralModel::ItemData> m_listItem;
};

}  // namespace NS_DIRECTORY
