#pragma once
// The LDAP directory model: a cached, asynchronous search of the configured
// LDAP directory around the task actions' LDAP action (which runs on the
// worker "ThreadPostLDAP" and talks to the LDAP client).
//
// A request is served from the cache of the last answer when its key and the
// configuration (thirteen keys, read on every request) are unchanged and that
// answer arrived; it waits for the running search when the key is being
// searched; otherwise a new search starts. Every requester is answered on
// the thread it named (or "app_Velmora" when it named none): on its own
// thread at once for a cache hit, through its thread's queue for an answer
// that arrived on another thread.
//
// One lock guards cache, pending requests, last search and snapshot; the GUI
// thread and the unified search's worker may ask at the same time. Receivers
// are always called without it held.
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TaskAction/ldap_action.h"
#include "TaskAction/taskaction_callback.h"

namespace NS_LDAP {

// Where the model gets its LDAP actions from. The default is the task-action
// library's factory (TaskAction_CreateLdapAction); tests install one that
// makes scripted actions. The action must hold one reference for the model.
class ILdapActionFactory {
 public:
  virtual ~ILdapActionFactory() = default;
  virtual NS_TA::CLdapAction* CreateLdapAction() = 0;
};
// Null puts the default back.
void SetLdapActionFactory(ILdapActionFactory* factory);
ILdapActionFactory* GetLdapActionFactory();

class CLdapAnswerSink;

class CLdapModel {
 public:
  // Search states of the last search.
  enum { STATE_NONE = -1, STATE_DONE = 0, STATE_SEARCHING = 1, STATE_FAILED = 3 };

  struct LastSearchData {
    std::string m_strKey;
    int m_nState = STATE_NONE;
    void Reset() {
      m_strKey.clear();
      m_nState = STATE_NONE;
    }
  };

  // The configuration as read at the last request.
  struct ConfigCache {
    std::string m_strNameFilter;
    std::string m_strNumberFilter;
    std::string m_strServer;
    std::string m_strBase;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strNameAttr;
    std::string m_strNumberAttr;
    std::string m_strResultDisplayName;
    int m_nPort = 0;
    int m_nProtocolVersion = 0;
    int m_nMaxHits = 0;
    bool m_bSorted = false;

    bool operator==(const ConfigCache& o) const;
    bool operator!=(const ConfigCache& o) const { return !(*this == o); }
    // Reads the thirteen keys.
    static ConfigCache Read();
  };

  CLdapModel();
  ~CLdapModel();
  CLdapModel(const CLdapModel&) = delete;
  CLdapModel& operator=(const CLdapModel&) = delete;

  // The search request. thread: the requester's message thread (a
  // QYX_MsgQueueHelper::chThreadLocal*; null: "app_Velmora"). False for an
  // empty key, a null receiver, LDAP switched off, a refused cache window
  // and a search that could not be started.
  bool SearchAsync(const std::string& key, int fromIndex, int count, NS_TA::CTaskActionCallbackBase* receiver,
                   void* thread);

  // Snapshot for tests and traces.
  LastSearchData GetLastSearch() const;
  std::size_t GetCacheSize() const;
  std::size_t GetPendingCount() const;

 private:
  friend class CLdapAnswerSink;
  struct Request {
    NS_TA::CTaskActionCallbackBase* receiver = nullptr;
    std::uint64_t serial = 0;
    int fromIndex = 0;
    int count = 0;
    void* thread = nullptr;
  };
  // One answer to hand to one requester: a carrier (success) or the failed
  // action, each holding one reference.
  struct Delivery {
    Request request;
    NS_TA::CLdapAction* action = nullptr;
  };

  bool MyReSearchLocked(const std::string& key, const Request& request);
  // A carrier with the window of the cached rows; null when the window is
  // refused. Under the lock.
  NS_TA::CLdapAction* MyMakeCarrierLocked(const std::string& key, int fromIndex, int count) const;
  // On the thread the LDAP action came back to: cache and state updated,
  // the answers for its requesters made (under the lock).
  std::vector<Delivery> MyCollectAnswer(NS_TA::CLdapAction* action);
  // Hands them over without any lock: at once to requesters of this thread,
  // through their thread's queue to the others.
  static void MyDeliver(CLdapAnswerSink* sink, std::vector<Delivery>& deliveries);

  mutable std::mutex m_lock;
  std::list<NS_TA::LDAPITEMINFO> m_listCache;
  int m_nDeliverable = 0;  // cached rows with a name or a number
  std::map<NS_TA::CLdapAction*, std::vector<Request>> m_mapCallBack;
  NS_TA::CLdapAction* m_pRunning = nullptr;  // the action for the last key while searching
  LastSearchData m_lastSearch;
  ConfigCache m_config;
  CLdapAnswerSink* m_pSink = nullptr;
};

}  // namespace NS_LDAP
