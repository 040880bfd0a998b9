#pragma once
// The remote phonebook: up to five configured XML phonebooks (name and URL
// in /config/data/remote_phonebook_list.xml), downloaded page by page into
// one tree keyed by URL.
//
// CContactRemoteModel owns the source list, the page tree and its lock, runs
// the downloads (network file actions on the general workers) and takes
// their results back on the thread that created it. CContactRemoteController
// is the facade the rest of the system calls; it owns the refresh-timer
// handler.
//
// Every download carries the model's generation. Each full cycle, each
// partial re-download and each reload starts a new generation; results and
// parses of an older one are dropped without touching the tree. A hostile
// server cannot make the phone fetch without limit: the pages started per
// cycle, the links followed per page and the size of a page are capped, and
// what lies over a cap gets state 6 ("Reached upper limit"), as pages deeper
// than the depth limit do. Links found in downloaded pages are followed only
// over http and https.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Directory/remote_items.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_callback.h"
#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "qyx/sync.h"

struct ContactRemoteItemData;
struct ContactRemoteListData;
struct RemoteSearchListData;

namespace NS_DIRECTORY {

class CContactRemoteSearchHelper;
struct RemoteUnitTexts;

// Notifications of a download cycle.
constexpr unsigned int DIRECTORY_MSG_REMOTE_CYCLE_FINISHED = 0x71E;
constexpr unsigned int DIRECTORY_MSG_REMOTE_CYCLE_STARTED = 0x71F;
// Thread timer of the periodic refresh.
constexpr int kRemoteRefreshTimerId = 91110;

// Download action of one page: downloads it (at most the model's page size)
// and, on the worker, has it parsed into the tree.
class CContactRemoteAction : public NS_TA::CNetworkFileAction {
 public:
  CContactRemoteAction(const std::string& localPath, const std::string& url);
  ~CContactRemoteAction() override;

  bool Exec() override;
  bool Read() override;

  void SetGeneration(std::uint64_t generation) { m_nGeneration = generation; }
  std::uint64_t GetGeneration() const { return m_nGeneration; }
  void SetMaxSize(int bytes) { m_nMaxSize = bytes; }
  // True when the page was larger than the allowed size.
  bool IsOverSize() const { return m_bOverSize; }

 private:
  std::uint64_t m_nGeneration = 0;
  int m_nMaxSize = 0;
  bool m_bOverSize = false;
};

class CContactRemoteModel : public NS_TA::CTaskActionCallbackBase {
 public:
  enum FileDownloadStatus {
    FDS_NONE = 0,
    FDS_READY = 1,
    FDS_DOWNLOADING = 2,
    FDS_SUCCEED = 3,
    FDS_FAILED = 4,
    FDS_CANCELED = 5,
    FDS_UPPER_LIMIT = 6,
    FDS_EMPTY_URL = 7,
  };

  struct RemoteConfigItem {
    std::string m_strName;
    std::string m_strUrl;
    void Reset() {
      m_strName.clear();
      m_strUrl.clear();
    }
  };

  struct ItemData {
    std::string m_strName;
    std::string m_strUrl;
    int m_eStatus = FDS_NONE;
    ContactRemoteItemBase* m_pItem = nullptr;
    int m_nLevel = -1;
    // Generation of the download started for this node (0: none).
    std::uint64_t m_nGeneration = 0;
    void Reset() {
      m_strName.clear();
      m_strUrl.clear();
      m_eStatus = FDS_NONE;
      m_pItem = nullptr;
      m_nLevel = -1;
      m_nGeneration = 0;
    }
  };

  // A node's key is its data's url, stored once.
  struct ItemDataKey {
    const std::string& operator()(const ItemData& data) const { return data.m_strUrl; }
    std::string& operator()(ItemData& data) const { return data.m_strUrl; }
  };
  typedef TinyTree<ItemData, std::string, ItemDataKey> Tree;
  typedef Tree::TinyNode Node;

  // One child of a page, as read back for display or tests.
  struct PageRow {
    std::string key;
    int type = -1;  // item type, -1 without item
    int status = 0;
    std::string name;
    std::string url;
    std::list<std::string> numbers;
  };

  static CContactRemoteModel* GetInstance();
  static void ReleaseInstance();
  static bool HasInstance();

  static const char* StatusText(int status);

  bool CancelDownload(const std::string& url);
  bool IsRemotePhoneBookConfigured() const;
  bool IsItemConfigured(int index) const;
  int GetTotalConfigurableItemCount() const;
  std::string GetConfiguredItemName(int index) const;
  std::string GetConfiguredItemUrl(int index) const;
  bool GetConfiguredList(std::list<std::string>* names) const;
  std::string GetDisplayName() const { return m_strDisplayName; }
  bool ReloadConfigure();
  int ReDownload(const std::string& url);
  int Update();
  // Runs on the worker that downloaded url into localPath; generation is the
  // download's (0: the current one).
  bool ParseDownloadedFile(const std::string& localPath, const std::string& url, const std::string& content,
                           std::uint64_t generation = 0);
  // True only for the refresh timer's expiry.
  bool OnTimeout(QYX_MsgQueueHelper::msgObject& msg);
  bool GetFailedMissonList(std::list<std::string>* urls);

  // Page browsing (GUI thread). An empty url means the current page.
  int GetContactListByClickAction(ContactRemoteListData* list, const std::string& action,
                                  const std::string& text = "", bool flag = false);
  int GetContactList(ContactRemoteListData* list, const std::string& url);
  bool GetUnitContactByIndex(ContactRemoteUnit* unit, int index, const std::string& url);
  std::string GetTitle();
  int EnterContactByIndex(int index, int* status, const std::string& url);
  bool RemoveTopPage();
  bool ClearPage();
  int SetSelectedIndex(int index);
  int GetSelectedIndex();
  const std::string& GetCurrentPageUrl() const { return m_strCurrentUrl; }
  // The page result of a node that is not downloaded (state other than 3).
  static int FileDownStatus2GetListStatus(int status);

  // Searches (the synchronous ones on the caller's thread).
  bool SearchWithMultNumber(RemoteSearchListData* list);
  bool SearchWithOneNumber(RemoteSearchListData* list);
  std::string GetContactNameByNumber(const std::string& number);
  bool IsSearchOn();
  // Searches the current page and everything below it on a worker; the
  // callback is called on this model's thread with the result.
  bool SearchAsync(const std::string& key, int fromIndex, int count,
                   NS_TA::CTaskActionCallbackBase* callback);
  // Searches handed out whose result has not been delivered yet.
  int GetPendingSearchCount() const { return static_cast<int>(m_mapCallBack.size()); }

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // Used by the parsers (each takes the tree lock by itself).
  int MyAddMenuContact(const ContactRemoteMenu& menu, int status, const std::string& parentUrl);
  int MyAddUnitContact(const ContactRemoteUnit& unit, const std::string& parentUrl);
  // The same, taking the entry's name and numbers over.
  int MyAddUnitContact(ContactRemoteUnit&& unit, const std::string& parentUrl);
  // The entries of one page in document order, each as MyAddUnitContact
  // adds it (name and numbers copied from the page's texts), under one hold
  // of the tree lock; the number added.
  int MyAddUnitContacts(const RemoteUnitTexts& units, const std::string& parentUrl);
  int MyAddHotKeyContact(const ContactRemoteHotKey& hotKey, int status, const std::string& parentUrl);
  int MyExecDownload(const std::string& url, bool sync);
  void MySortChildrenByUrl(const std::string& url);
  int MyFindMixedUrlTimes(const std::string& name);
  bool MyLoadDataFromFile(const std::string& localPath, const std::string& url, const std::string& content);
  // Links a parser may still follow on the page being parsed.
  int MaxLinksPerPage() const { return m_nMaxLinksPerPage; }
  // Directory entries the tree holds at most.
  int MaxUnits() const { return m_nMaxUnit; }

  // Read-back of the tree (each under the lock).
  int GetCycleState() const { return m_nCycleState; }
  int GetNodeStatus(const std::string& url);  // -1 when absent
  bool GetPageRows(const std::string& url, std::vector<PageRow>* rows);
  int GetUnitCount();
  int GetNodeCount();
  std::uint64_t GetGeneration();
  // Downloads handed to the workers whose results have not come back yet.
  int GetPendingCount();

  static std::string RootKey() { return "<URL>All"; }

  // Caps; tests lower them. Zero or less keeps a value as it is.
  void SetLimitsForTest(int maxPagesPerCycle, int maxLinksPerPage, int maxPageBytes);

 private:
  CContactRemoteModel();
  ~CContactRemoteModel() override;

  void MyInit();
  void MyFinal();
  void MyLoadConfig();
  bool MyWriteDefaultConfig(const std::string& path);
  int MyAddNodeByUrl(const std::string& parentUrl, const ItemData& data);
  int MyAddNodeLocked(const std::string& parentUrl, const ItemData& data);
  int MyAddNodeLocked(const std::string& parentUrl, ItemData&& data);
  // Adds data under parent (found, parse current); 0 or -1 (key taken).
  int MyAddChildLocked(Node* parent, const std::string& parentUrl, ItemData&& data);
  // Files one entry under parent (found, parse current), limit checked.
  int MyAddUnitLocked(Node* parent, const std::string& parentUrl, ContactRemoteUnit&& unit);
  // The same for an entry of a page's texts; keyHash is the index hash of
  // parentUrl + "<Index>".
  int MyAddUnitTextLocked(Node* parent, const std::string& parentUrl, std::uint32_t keyHash,
                          const RemoteUnitTexts& texts, std::size_t unit);
  // Deletes a node's item (entries go back to their pool).
  void MyDeleteItemLocked(ContactRemoteItemBase* item);
  bool MyExecDownloadTopChildren();
  bool MyReleaseTree(const std::string& url);
  void MyReleaseNodeLocked(Node* node);
  void MyCheckComplete(bool* allDone, bool* anyFailed);
  // True when the parse running on this thread still belongs to the tree.
  bool MyParseIsCurrentLocked() const;

  bool MyCopyItemList(ContactRemoteListData* list, Node* node);
  bool MySearchLocal(const std::string& key, int fromIndex, int count,
                     NS_TA::CTaskActionCallbackBase* callback);
  // Delivers a search result; true when the search was one handed out here.
  bool MySearchCallBack(NS_TA::CTaskAction* action);
  // Shared walk of the synchronous searches.
  bool MySearchAll(RemoteSearchListData* list, bool oneNumber, const char* name);

  friend class CContactRemoteSearchHelper;
  // Published before MyInit runs: MyInit ends by starting the root download,
  // whose page a worker parses by looking the model up (RemoteParseOnWorker).
  friend class qyx::Singleton<CContactRemoteModel>;
  static constexpr bool kPublishBeforeInit = true;

  Tree m_tree;
  std::vector<RemoteConfigItem*> m_vConfig;
  std::string m_strCurrentUrl;
  std::string m_strDisplayName;
  int m_nCycleState = -1;
  int m_nUnitCount = 0;
  int m_nMaxUnit = 1000;
  int m_nMaxLevel = 4;
  QYX_BaseHelper::chCriticalSection m_lock;
  // Pending asynchronous searches: action -> requester.
  std::map<NS_TA::CTaskAction*, NS_TA::CTaskActionCallbackBase*> m_mapCallBack;

  std::uint64_t m_nGeneration = 1;
  int m_nPagesThisCycle = 0;
  int m_nPending = 0;
  // Downloads handed to the workers whose result has not come back: the
  // model holds their creator's reference until then (released when the
  // model goes first).
  std::set<CContactRemoteAction*> m_setDownloads;
  int m_nMaxPagesPerCycle = 200;
  int m_nMaxLinksPerPage = 100;
  int m_nMaxPageBytes = 4 * 1024 * 1024;
  // Storage of the directory entries in the tree (under the tree lock): a
  // page's thousand entries are filed and dropped without an allocation each.
  FixedPool<sizeof(ContactRemoteUnit), alignof(ContactRemoteUnit)> m_unitPool;
};

class CContactRemoteController {
 public:
  static CContactRemoteController* GetInstance();
  static void ReleaseInstance();

  // Refresh-timer handler (0x8113): 0 for other messages, other timers and
  // while a call exists.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  bool CancelDownload();
  bool IsRemotePhoneBookConfigured();
  bool IsItemConfigured(int index);
  int GetTotalConfigurableItemCount();
  std::string GetConfiguredItemName(int index);
  std::string GetConfiguredItemUrl(int index);
  bool GetConfiguredList(std::list<std::string>* names);
  std::string GetDisplayName();
  bool ReloadConfigure();
  bool ParseDownloadedFile(const std::string& localPath, const std::string& url, const std::string& content);
  bool OnTimeout(QYX_MsgQueueHelper::msgObject& msg);
  int Update();
  bool GetFailedMissonList(std::list<std::string>* urls);

  // Page browsing of the current page.
  int GetContactListByClickAction(ContactRemoteListData* list, const std::string& action,
                                  const std::string& text = "", bool flag = false);
  int GetContactList(ContactRemoteListData* list);
  std::string GetTitle();
  bool GetUnitContactByIndex(ContactRemoteUnit* unit, int index);
  bool GetUnitContactByIndex(ContactRemoteItemData* item, int index);
  int EnterContactByIndex(int index, int* status);
  int EnterContactByHotKey(int index);
  bool LeaveBack();
  bool LeaveOut();
  int SetSelectedIndex(int index);
  // The local book's answer; -1 when there is no directory entry at index.
  int Remote2Local(int index);
  int Remote2Black(int index);
  // talkLogic_CallOut(number, name, -1).
  int CallOut(const std::string& number, const std::string& name);

  // Searches.
  bool SearchWithMultNumber(RemoteSearchListData* list);
  bool SearchWithOneNumber(RemoteSearchListData* list);
  std::string GetContactNameByNumber(const std::string& number);
  bool IsSearchOn();
  bool SearchAsync(const std::string& key, int fromIndex, int count,
                   NS_TA::CTaskActionCallbackBase* callback);

 private:
  friend class qyx::Singleton<CContactRemoteController>;
  CContactRemoteController() = default;
  ~CContactRemoteController() = default;
  // The refresh-timer handler is registered while the controller exists.
  void MyInit();
  void MyFinal();
  int MyRemote2Book(int index, bool black);
};

}  // namespace NS_DIRECTORY

// A new remote download action holding one reference; null when a text is null.
NS_DIRECTORY::CContactRemoteAction* Directory_CreateContactRemoteAction(const char* localPath,
                                                                        const char* url);
// Drops one reference (null: nothing).
void Directory_DestroyContactRemoteAction(NS_DIRECTORY::CContactRemoteAction* action);
