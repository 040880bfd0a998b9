#pragma once
// The hosted call log: call lists a BroadSoft server keeps for the user.
// Its sources (six in the default file) are kept in
// /config/data/broadsoft_calllog_list.xml; opening a source downloads its
// list as a network-file task action on a general worker, parses it and
// keeps it in memory per request URL, and serves it page by page.
//
// CBSCallLogModel holds the sources and the downloaded lists and receives
// the download results on the thread that made it (the GUI thread);
// CBSCallLogController is the process-wide facade. GUI thread only.
//
// Credentials never travel inside a URL: the request URL carries no
// user-info, the user name and password go to the transfer as its HTTP
// login. The key of a downloaded list, and the extra data of notification
// 0x913, is the request URL with the user name (never the password) as its
// user-info, so two users of one server never share a list. An "https://"
// server is fetched by the verified download library as it is; "http://"
// stays. The search text is percent-encoded as the value of "?name=" (a
// text that already starts with "?name=" keeps its %XX escapes, only bytes
// a URL cannot carry are encoded). Each download writes a file of its own,
// removed once it was read. A download the task actions refuse marks its
// list failed (the next request tries again). The source list is written
// atomically and readable by its owner only.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Directory/broadsoft.h"
#include "TaskAction/taskaction_callback.h"
#include "qyx/singleton.h"
#include "shared/calllog_records.h"

// Notification to the GUI: a download finished (lParam 0 loaded, 1 failed;
// extra data the list's key with its terminating NUL).
constexpr unsigned int CALLLOG_MSG_BSCALLLOG_DOWNLOADED = 0x913;

namespace NS_CALLLOG {

// The source list file and the downloaded files' folder.
extern const char kBSCallLogConfigPath[];  // "/config/data/broadsoft_calllog_list.xml"

class CBSCallLogModel : public NS_TA::CTaskActionCallbackBase {
 public:
  enum { kDefaultSourceCount = 6 };
  // States of a downloaded list.
  enum {
    LIST_NEW = 0,
    LIST_READY = 1,
    LIST_DOWNLOADING = 2,
    LIST_LOADED = 3,
    LIST_FAILED = 4,
    LIST_CANCELLED = 5
  };
  // Results of GetLogListByClickAction.
  enum {
    BS_LIST_COPIED = 0,
    BS_LIST_DOWNLOADING = 1,
    BS_LIST_NOT_STARTED = 2,
    BS_LIST_NO_SOURCE = 6,
    BS_LIST_NETWORK_DOWN = 7,
    BS_LIST_BAD_REQUEST = 10,
  };

  struct ListItemData {
    std::vector<CallLogDetailData*> m_listData;  // document order, owned
    int m_nState = LIST_NEW;
    ListItemData() = default;
    ~ListItemData();
    ListItemData(const ListItemData&) = delete;
    ListItemData& operator=(const ListItemData&) = delete;
    void Reset();
  };

  // Loads the source list (the default file is written when there is none).
  CBSCallLogModel();
  // Frees the sources and lists; downloads still running deliver nothing.
  ~CBSCallLogModel() override;
  CBSCallLogModel(const CBSCallLogModel&) = delete;
  CBSCallLogModel& operator=(const CBSCallLogModel&) = delete;

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // 0 page copied; 1 downloading (wait for 0x913 and ask again); 2 not
  // started; 6 no such source or no server; 7 network down; 10 null list,
  // empty action or a refused window. refresh drops every downloaded list.
  int GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action, const std::string& text,
                              bool refresh);
  // A copy of the index-th row of the current list: 1, else 0.
  int GetLogDetailByIndex(CallLogDetailData* detail, int index) const;
  // The current list is cancelled (its download's result is dropped): 1, or
  // 0 when there is none.
  int CancelDownload();

  bool IsBroadSoftCallLogConfigured() const;
  bool IsItemConfigured(int index) const;
  int GetTotalConfigurableItemCount() const { return static_cast<int>(m_vecSource.size()); }
  std::string GetConfiguredItemName(int index) const;
  const BroadSoftConfigItem* GetConfigDataByIndex(int index) const;
  // Copies the record into an existing source, then saves: the save result.
  int SetConfigDataByIndex(int index, const BroadSoftConfigItem& item);
  std::string GetBSCallLogDisplayName() const { return m_strDisplayName; }
  void SetBSCallLogDisplayName(const std::string& name);
  bool IsAddCountryCode() const;
  // Reads the source list again (the downloaded lists stay): 1 when read.
  int ReloadBSCallLogConfig();
  // Writes the source list when it changed: 1 written, 0 not.
  int SaveConfig();

  // The request URL of a source (no user-info), the list key (the user name
  // as user-info) and the query of a search text; "" for no server.
  std::string MyGenFullUrl(int index) const;
  std::string MyGenListKey(int index) const;
  static std::string MyGenSearchQuery(const std::string& text);
  // "2012-03-04T05:06:07.000+08:00" as "03-04-2012 05:06:07" (withYear) or
  // "03-04 05:06".
  static std::string CallLogTime2DisplayTime(const std::string& text, bool withYear);
  // Parses a downloaded document into the list: 1 parsed; 0 when the file is
  // missing or unreadable (the list left as it was) or has no root element
  // (the list emptied).
  static int MyLoadDataFromFile(const std::string& localPath, ListItemData* list);

  // Read-back for tests and the benchmark.
  const std::string& GetCurrentUrl() const { return m_strCurrentUrl; }
  int GetListState(const std::string& key) const;  // -1 when absent
  int GetListSize(const std::string& key) const;   // -1 when absent
  int GetPendingCount() const { return static_cast<int>(m_mapPending.size()); }

 private:
  struct Pending {
    std::string key;
    std::string localPath;
  };

  bool MyLoadConfig();
  void MyFreeSources();
  void MyClearLists();
  int MyMakeReady(const std::string& key);
  int MyExecDownload(const std::string& key, const std::string& url, const BroadSoftConfigItem& source);
  bool MyCopyPage(CallLogSimpleListData* list, const ListItemData& data) const;

  std::map<std::string, ListItemData*> m_mapList;  // by list key, owned
  std::vector<BroadSoftConfigItem*> m_vecSource;   // file order, owned
  std::string m_strCurrentUrl;
  std::string m_strDisplayName;
  bool m_bDirty = false;
  std::map<NS_TA::CTaskAction*, Pending> m_mapPending;  // downloads under way
  unsigned m_nDownloadSeq = 0;
};

class CBSCallLogController {
 public:
  // Created on first use; its model loads the source list.
  static CBSCallLogController* GetInstance();
  // The controller when it exists, without creating it.
  static CBSCallLogController* PeekInstance();
  static void ReleaseInstance();

  int GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action, const std::string& text,
                              bool refresh);
  int GetLogDetailByIndex(CallLogDetailData* detail, int index) const;
  int CancelDownload();
  void AddToLocalDir(int /*index*/) {}
  void AddToLocalBlackDir(int /*index*/) {}
  bool IsBroadSoftCallLogConfigured() const;
  bool IsItemConfigured(int index) const;
  int GetTotalConfigurableItemCount() const;
  std::string GetConfiguredItemName(int index) const;
  const BroadSoftConfigItem* GetConfigDataByIndex(int index) const;
  int SetConfigDataByIndex(int index, const BroadSoftConfigItem& item);
  std::string GetBSCallLogDisplayName() const;
  int ReloadBSCallLogConfig();

  CBSCallLogModel* GetModel() const { return m_pModel; }

  // Run by the singleton right after construction and before destruction.
  void MyInit();
  void MyFinal();

 private:
  CBSCallLogController() = default;
  ~CBSCallLogController() = default;
  CBSCallLogController(const CBSCallLogController&) = delete;
  CBSCallLogController& operator=(const CBSCallLogController&) = delete;
  template <typename T>
  friend class qyx::Singleton;

  CBSCallLogModel* m_pModel = nullptr;
};

}  // namespace NS_CALLLOG
