#pragma once
// The unified search engine: one task action (request type 6, run on the
// worker "ThreadLocalContactSearch") that searches the enabled sources in
// their configured order, keeps each source's rows for the last key so that
// a longer key only narrows them, drops rows whose (name, number) pair
// already appeared, and hands result pages to the requester's receiver as
// carriers (CSuperSearchCBData, request type 7) on the receiver's thread.
// LDAP answers late: the rows found so far go out 100 ms after the check
// that met LDAP still searching (an object timer of the worker), and again
// with LDAP's rows when it answers. An empty key gives the most called
// outgoing numbers instead.
//
// Threads: the GUI thread hands the request (key, window, receiver) over in
// a locked slot that each step of the worker reads afresh; a step started
// for an older key stops without delivering. The remote rows (rebuilt on
// the GUI thread when the directory's downloads finish) and the source list
// are built apart and swapped in under the same lock. Everything else
// belongs to the worker.
//
// LDAP answers and timer expiries run on the worker outside any pass, so no
// task reference keeps the engine alive for them. LDAP answers reach it
// through a small receiver of its own that lives on the worker: Stop (and
// the destructor) detaches it, waiting for an answer being handled, and the
// destructor has it deleted on the worker, after whatever the worker is
// handing it now. Stop also waits for a timer expiry being handled.
#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TaskAction/ldap_action.h"
#include "TaskAction/taskaction.h"
#include "TaskAction/taskaction_callback.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"
#include "search/supersearch_model.h"
#include "shared/calllog_records.h"

namespace NS_SS {

class CLdapReply;

// One delivered page.
class CSuperSearchCBData : public NS_TA::CTaskAction {
 public:
  CSuperSearchCBData();
  ~CSuperSearchCBData() override;
  bool Exec() override { return true; }

  SuperSearchListData GetResultList() const;
  SuperSearchListData* GetResultListPtr() { return m_pList; }
  std::string GetKey() const;
  void SetKey(const std::string& key);
  int GetFromIndex() const;
  void SetFromIndex(int index);
  int GetSearchCount() const;
  void SetSearchCount(int count);
  int GetTotalCount() const;
  void SetTotalCount(int count);
  void AppendResult(const SuperSearchItemData& row);
  void ResetResultList();

 private:
  SuperSearchListData* m_pList;
};

class CSuperSearchAction : public NS_TA::CTaskActionCallbackBase, public NS_TA::CTaskAction {
 public:
  struct ItemData {
    std::string m_strName;
    std::string m_strNumber;
    std::string m_strNumber2;
    std::string m_strNumber3;
    std::string m_strKeyString;
    void Reset() { *this = ItemData(); }
    bool IsValid() const { return !m_strName.empty() || !m_strNumber.empty(); }
    bool operator<(const ItemData& o) const {
      return m_strName != o.m_strName ? m_strName < o.m_strName : m_strNumber < o.m_strNumber;
    }
  };

  // Slot states.
  enum { STATE_NONE = -1, STATE_DONE = 0, STATE_WAITING = 2, STATE_SEARCHING = 3, STATE_FAILED = 4 };

  // What a slot's row is matched on, kept beside the rows so that a
  // narrowing key walks compact arrays and touches a row's texts only to
  // copy it onto the page: the first bytes of the four fields the search
  // mode matches (number mode: the number, the second and third number and
  // the key string; name mode: the name, four times), ASCII letters in lower
  // case, zeros after the end, the first byte highest; four bytes per field
  // for keys of up to four bytes, eight for keys of up to eight. For a key
  // without a zero byte, a field begins with the key exactly when its head
  // equals the key's head in the key's bytes (a field shorter than the key
  // has a zero where the key has none). Longer keys compare the texts.
  enum { HEADS = 4 };

  struct ResultData {
    // Every row appended since the slot was emptied; a deque, so that the
    // rows (which the duplicate filter refers to) never move.
    std::deque<ItemData> m_rows;
    // The (name, number) hash of each row, for the duplicate filter.
    std::vector<std::uint64_t> m_pairHash;
    // The heads of row i at [HEADS * i, HEADS * i + HEADS).
    std::vector<std::uint32_t> m_heads4;
    std::vector<std::uint64_t> m_heads8;
    // The indexes of the rows held for the current key, in order.
    std::vector<std::uint32_t> m_held;
    // Prepared once a page has gone out, for a key one byte longer than
    // m_strNextKey (which is shorter than eight bytes): the held rows that
    // byte c keeps are m_next[m_nextStart[c] .. m_nextStart[c + 1]), in
    // order. Stale (false) whenever the held rows change.
    bool m_bNextReady = false;
    std::string m_strNextKey;
    std::vector<std::uint32_t> m_next;
    std::vector<std::uint32_t> m_nextStart;
    std::string m_strId;
    int m_nState = STATE_NONE;
    const ItemData& HeldRow(std::size_t i) const { return m_rows[m_held[i]]; }
    void Reset() {
      ClearRows();
      m_strId.clear();
      m_nState = STATE_NONE;
    }
    void ClearRows() {
      m_bNextReady = false;
      m_held.clear();
      m_pairHash.clear();
      m_heads4.clear();
      m_heads8.clear();
      m_rows.clear();
    }
  };

  // The remote rows as rebuilt from every downloaded remote entry.
  struct RemoteCache {
    std::vector<ItemData> rows;
    int state = STATE_NONE;
  };

  // Search modes.
  enum { MODE_NUMBER = 1, MODE_NAME = 2 };

  // On the GUI thread: the worker exists once this returns.
  CSuperSearchAction();
  ~CSuperSearchAction() override;

  // ---- the request (GUI thread) ----
  // Stores the key as given and its search form (ASCII lower case).
  void SetKey(const std::string& key);
  void SetFromIndex(int index);
  int GetFromIndex() const;
  void SetSearchCount(int count);
  int GetSearchCount() const;
  // The requester's receiver (null: none).
  void SetReceiver(NS_TA::CTaskActionCallbackBase* receiver);
  NS_TA::CTaskActionCallbackBase* GetReceiver() const;
  std::string GetRequestedKey() const;
  std::string GetSearchKey() const;
  // The enabled sources a full search walks (a copy is kept).
  void SetSourceList(const SuperSearchCfgListData& list);
  // Stops delivering for good: later passes and answers reach no receiver
  // (the controller's release). Once it returns no LDAP answer or timer
  // expiry is being handled, and later ones are dropped.
  void Stop();

  // The page as the last execution left it.
  SuperSearchListData GetResultData() const;

  // ---- task action (worker) ----
  bool Exec() override;
  bool Read();
  bool Write() { return true; }

  // LDAP answers (on the worker, handed on by the engine's LDAP receiver).
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // 0x71E on the GUI thread: the remote rows are rebuilt; true.
  bool OnMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool MyDealRemoteMessage();
  // Inserts a row into the remote rows in name-then-number order; -1 (and
  // nothing inserted) for a pair already there, else its position.
  int MyInsertRemoteResult(const ItemData& row);

  // ---- for tests and traces (worker state read after the worker is idle) ----
  int GetSearchMode() const { return m_nSearchMode; }
  std::string GetLastKey() const { return m_strLastKey; }
  int GetFullSearchCount() const { return m_nFullSearches; }
  int GetNarrowCount() const { return m_nNarrows; }
  int GetCopyCount() const { return m_nCopies; }
  int GetLdapRequestCount() const { return m_nLdapRequests; }
  // Nanoseconds the last narrowing pass took on the worker, from its start
  // to its page handed to the receiver (0: no narrowing yet).
  std::int64_t GetLastNarrowNs() const { return m_nLastNarrowNs.load(std::memory_order_relaxed); }
  // The steady-clock instants (nanoseconds since its epoch) of the last
  // narrowing pass: its start on the worker and its page handed to the
  // receiver's thread (0, 0: no narrowing yet).
  void GetLastNarrowInstants(std::int64_t* startNs, std::int64_t* pageOutNs) const {
    *startNs = m_nLastNarrowStartNs.load(std::memory_order_relaxed);
    *pageOutNs = m_nLastNarrowOutNs.load(std::memory_order_relaxed);
  }
  std::vector<std::pair<std::string, int>> GetSlotStates() const;

 private:
  struct Request {
    std::string requestedKey;
    std::string searchKey;
    int fromIndex = 0;
    int searchCount = 0;
    NS_TA::CTaskActionCallbackBase* receiver = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t generation = 0;
    bool stopped = false;
  };
  struct LdapAnswer {
    bool present = false;
    bool success = false;
    std::string key;
    std::list<NS_TA::LDAPITEMINFO> rows;
  };

  Request MyRequest() const;
  bool MyKeyChanged(const std::string& key) const;

  bool ReadEmptyByKey();
  bool MySearchRecent();
  bool MyReSearch(const std::string& key, const std::string& requestedKey);
  void MyRefreshResult(const SuperSearchCfgListData& sources);
  bool MyReSearchLocal(const std::string& key);
  bool MyReSearchRemote(const std::string& key);
  bool MyReSearchLdap(const std::string& key);
  bool MyReSearchCalllog(const std::string& key);
  void MyTakeLdapAnswer();
  void OnTaskActionCallbackLdap(const LdapAnswer& answer);

  bool MyCheckResult(const std::string& key, const std::string& requestedKey);
  bool MyCopyResult(const std::string& key, const std::string& requestedKey);
  bool MySearchFromResult(const std::string& key, const std::string& requestedKey);
  bool MyPageResult(const std::string& key, const std::string& requestedKey, bool narrow);
  bool MyCallback(const std::string& key, const std::string& requestedKey);
  void MyArmTimer();
  bool MyDealTimeoutMessage();

  ResultData* MyFindSlot(const char* id);
  bool MyMatches(const ItemData& row, const std::string& key) const;
  void MyAppendHeads(const ItemData& row, ResultData* slot) const;
  void MyPrepareNext(const std::string& key);
  void MyAppendCandidate(ResultData* slot, const ItemData& row);
  bool MyAddFilter(const ItemData& row);
  bool MyRemoveFilter(const ItemData& row);
  bool MyIsFilterExist(const ItemData& row);
  void MyFreshFilter();
  void MyClearSlots();

  // ---- shared, under m_lock ----
  mutable std::mutex m_lock;
  Request m_request;
  std::shared_ptr<const RemoteCache> m_pRemote;
  SuperSearchCfgListData m_sources;
  SuperSearchListData m_pageSnapshot;

  // ---- worker only ----
  std::list<ResultData*> m_listResult;
  // The (name, number) pairs held in the slots: an open-addressing table
  // (linear probing) of the held rows with their pair's hash, referring to
  // the rows' own texts; no allocation per pair, so that it is emptied and
  // refilled cheaply.
  struct PairFilter {
    struct Entry {
      std::uint64_t hash;
      const ItemData* row;  // null: free
    };
    std::vector<Entry> table;  // a power of two long, or empty
    std::size_t count = 0;
    static std::uint64_t HashOf(const ItemData& row);
    bool Contains(std::uint64_t hash, const ItemData& row) const;
    // False (and nothing inserted) when an equal pair is there.
    bool Insert(std::uint64_t hash, const ItemData* row);
    bool Erase(std::uint64_t hash, const ItemData& row);
    void Clear();

   private:
    std::size_t Find(std::uint64_t hash, const ItemData& row) const;  // table.size(): absent
  };
  PairFilter m_filter;
  bool m_bFilterStale = false;  // rows were dropped since it was last brought up to date
  std::string m_strLastKey;
  SuperSearchListData* m_pResultData;
  int m_nSearchMode = MODE_NUMBER;
  bool m_bTimerArmed = false;
  std::unique_ptr<QYX_MsgQueueHelper::chThreadTimer> m_pTimer;
  struct TimerGuard {
    std::mutex m;
    bool alive = true;
  };
  std::shared_ptr<TimerGuard> m_pTimerGuard;
  // The receiver named in LDAP requests; deleted on the worker.
  CLdapReply* m_pLdapReply = nullptr;
  // Made once a pass is done, for the next page: a page goes out without
  // waiting for its carrier to be made.
  CSuperSearchCBData* m_pSpareCarrier = nullptr;
  NS_TA::CTaskActionCallbackBase* m_pSavedReceiver = nullptr;
  std::uint64_t m_nSavedSerial = 0;
  bool m_bDelivered = false;
  bool m_bInLdapRequest = false;
  LdapAnswer m_deferredLdap;
  int m_nFullSearches = 0;
  int m_nNarrows = 0;
  int m_nCopies = 0;
  int m_nLdapRequests = 0;
  std::atomic<std::int64_t> m_nLastNarrowNs{0};
  std::atomic<std::int64_t> m_nLastNarrowStartNs{0};
  std::atomic<std::int64_t> m_nLastNarrowOutNs{0};
  std::int64_t m_nPageOutNs = 0;  // worker: when the last page was handed over
};

}  // namespace NS_SS
