#include "search/supersearch_action.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CallLog/calllog_api.h"
#include "Directory/contact_controller.h"
#include "Directory/directory_api.h"
#include "Directory/remote_search.h"
#include "Sorvel/charmap.h"
#include "TaskAction/taskaction_api.h"
#include "ldap/ldap_api.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "search/supersearch_api.h"
#include "shared/msgids.h"

namespace NS_SS {

namespace {

const char* const kWorkerName = "ThreadLocalContactSearch";
const char* const kLocalGroup = "OpenSubPage(local_contact_1)";
constexpr int kEverything = 0xFFFFFF;
constexpr int kTimerMs = 100;
constexpr int kLdapRows = 1000;
constexpr unsigned int kRemoteDownloaded = 0x71E;

bool IsKnownSource(const std::string& id) {
  return id == kLocalSourceId || id == kRemoteSourceId || id == kLdapSourceId || id == kCallLogSourceId;
}

bool Begins(const std::string& field, const std::string& key) {
  return Ressic_StringCompare(field, key, 0, static_cast<int>(key.size()), false) == 0;
}

// The first eight bytes of a text, ASCII letters in lower case, zeros after
// its end, the first byte highest.
std::uint64_t HeadOf(const std::string& text) {
  std::uint64_t head = 0;
  const std::size_t n = text.size() < 8 ? text.size() : 8;
  for (std::size_t i = 0; i < 8; ++i) {
    unsigned char c = i < n ? static_cast<unsigned char>(text[i]) : 0;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    head = (head << 8) | c;
  }
  return head;
}

// Keeps, in order, the held row indexes whose heads (four per row) begin
// with the key's head in the bytes of mask; the number kept. One pass
// without branches: every index is written, the write position moves on
// only for a match. On x86 the four heads of a row are compared at once.
std::size_t NarrowOnHeads(const std::uint32_t* heads, std::uint32_t key, std::uint32_t mask,
                          std::vector<std::uint32_t>* held) {
  std::uint32_t* const out = held->data();
  const std::size_t n = held->size();
  std::size_t kept = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t index = out[i];
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads + std::size_t{4} * index));
    const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(h, k), m), zero));
    out[kept] = index;
    kept += equal != 0 ? 1 : 0;
  }
#else
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t index = out[i];
    const std::uint32_t* h = heads + std::size_t{4} * index;
    const bool match = (((h[0] ^ key) & mask) == 0) | (((h[1] ^ key) & mask) == 0) |
                       (((h[2] ^ key) & mask) == 0) | (((h[3] ^ key) & mask) == 0);
    out[kept] = index;
    kept += match ? 1 : 0;
  }
#endif
  return kept;
}

std::size_t NarrowOnHeads(const std::uint64_t* heads, std::uint64_t key, std::uint64_t mask,
                          std::vector<std::uint32_t>* held) {
  std::uint32_t* const out = held->data();
  const std::size_t n = held->size();
  std::size_t kept = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi64x(static_cast<long long>(key));
  const __m128i m = _mm_set1_epi64x(static_cast<long long>(mask));
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t index = out[i];
    const __m128i* p = reinterpret_cast<const __m128i*>(heads + std::size_t{4} * index);
    const __m128i a = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(_mm_loadu_si128(p), k), m), zero);
    const __m128i b = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(_mm_loadu_si128(p + 1), k), m), zero);
    // A head is equal when both of its halves are.
    const int halves = _mm_movemask_ps(_mm_castsi128_ps(a)) | (_mm_movemask_ps(_mm_castsi128_ps(b)) << 4);
    out[kept] = index;
    kept += (halves & (halves >> 1) & 0x55) != 0 ? 1 : 0;
  }
#else
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t index = out[i];
    const std::uint64_t* h = heads + std::size_t{4} * index;
    const bool match = (((h[0] ^ key) & mask) == 0) | (((h[1] ^ key) & mask) == 0) |
                       (((h[2] ^ key) & mask) == 0) | (((h[3] ^ key) & mask) == 0);
    out[kept] = index;
    kept += match ? 1 : 0;
  }
#endif
  return kept;
}

static_assert(CSuperSearchAction::HEADS == 4, "the narrowing loops read four heads per row");

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ReceiverAlive(NS_TA::CTaskActionCallbackBase* receiver, std::uint64_t serial) {
  return receiver != nullptr && serial != 0 && NS_TA::TaskActionCallbackSerial(receiver) == serial;
}

}  // namespace

// ---------------------------------------------------------------- carrier

CSuperSearchCBData::CSuperSearchCBData() : m_pList(new SuperSearchListData) {
  SetRequestType(NS_TA::TA_REQUEST_SUPER_SEARCH_CB_DATA);
}
CSuperSearchCBData::~CSuperSearchCBData() { delete m_pList; }

SuperSearchListData CSuperSearchCBData::GetResultList() const {
  return m_pList != nullptr ? *m_pList : SuperSearchListData();
}
std::string CSuperSearchCBData::GetKey() const {
  return m_pList != nullptr ? m_pList->m_strKey : std::string();
}
void CSuperSearchCBData::SetKey(const std::string& key) {
  if (m_pList != nullptr) m_pList->m_strKey = key;
}
int CSuperSearchCBData::GetFromIndex() const { return m_pList != nullptr ? m_pList->m_nIndexFrom : -1; }
void CSuperSearchCBData::SetFromIndex(int index) {
  if (m_pList != nullptr) m_pList->m_nIndexFrom = index;
}
int CSuperSearchCBData::GetSearchCount() const { return m_pList != nullptr ? m_pList->m_nSearchCount : -1; }
void CSuperSearchCBData::SetSearchCount(int count) {
  if (m_pList != nullptr) m_pList->m_nSearchCount = count;
}
int CSuperSearchCBData::GetTotalCount() const { return m_pList != nullptr ? m_pList->m_nTotalCount : -1; }
void CSuperSearchCBData::SetTotalCount(int count) {
  if (m_pList != nullptr) m_pList->m_nTotalCount = count;
}
void CSuperSearchCBData::AppendResult(const SuperSearchItemData& row) {
  if (m_pList != nullptr) m_pList->m_listData.push_back(row);
}
void CSuperSearchCBData::ResetResultList() {
  if (m_pList != nullptr) m_pList->m_listData.clear();
}

// ------------------------------------------------------------ LDAP receiver

// The receiver the engine names in its LDAP requests. Every answer reaches
// it on the worker (the thread it names), so deleting it there, in a
// message of its own, cannot overlap an answer being handed to it; the
// engine (released on any thread) detaches itself first, under the mutex
// an answer is handled under.
class CLdapReply : public NS_TA::CTaskActionCallbackBase {
 public:
  explicit CLdapReply(CSuperSearchAction* engine) : m_pEngine(engine) {}

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_pEngine != nullptr) {
      m_pEngine->OnTaskActionCallback(action);
    } else if (action != nullptr && action->GetRequestType() == NS_TA::TA_REQUEST_LDAP) {
      qyxTrace(3, "--Super search: LDAP answer for [%s] after the search stopped, dropped",
               static_cast<NS_TA::CLdapAction*>(action)->GetNumber().c_str());
    }
  }

  // Waits for an answer being handled; later ones reach nobody.
  void Detach() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_pEngine = nullptr;
  }

  // Deleted on its thread once what is queued before is handled (at once
  // when that thread no longer runs).
  void Dispose() {
    QYX_MsgQueueHelper::chThreadLocal* thread = GetCallingThread();
    if (thread == nullptr) {
      delete this;
      return;
    }
    thread->SendProxyMessage(
        kDisposeReply, 0, reinterpret_cast<QYX_MsgQueueHelper::msgLParam>(this), this, nullptr,
        [](QYX_MsgQueueHelper::msgObject& m) { delete reinterpret_cast<CLdapReply*>(m.lParam); });
  }

  int TryThreadMessage(QYX_MsgQueueHelper::msgObject& msg) override {
    if (msg.message != kDisposeReply) return CTaskActionCallbackBase::TryThreadMessage(msg);
    delete this;  // the bus touches the receiver no more after this call
    return 1;
  }

 private:
  static constexpr unsigned int kDisposeReply = 0x8031;
  std::mutex m_mutex;
  CSuperSearchAction* m_pEngine;
};

// ------------------------------------------------------------------ engine

CSuperSearchAction::CSuperSearchAction()
    : m_pRemote(std::make_shared<RemoteCache>()),
      m_pResultData(new SuperSearchListData),
      m_pTimerGuard(std::make_shared<TimerGuard>()) {
  SetRequestType(NS_TA::TA_REQUEST_SUPER_SEARCH);
  // The receiver base made the workers; LDAP answers come back on ours.
  if (QYX_MsgQueueHelper::chThreadLocal* worker =
          uCSystemShareHelpergetGlobalObject()->GetLocalThreadByName(kWorkerName)) {
    SetCallBackThread(worker);
  } else {
    qyxTrace(1, "--Super search: no worker [%s]", kWorkerName);
  }
  m_pLdapReply = new CLdapReply(this);
  if (QYX_MsgQueueHelper::chThreadLocal* thread = GetCallingThread()) m_pLdapReply->SetCallBackThread(thread);
}

CSuperSearchAction::~CSuperSearchAction() {
  {
    // A timer expiry running now finishes first; later ones do nothing.
    std::lock_guard<std::mutex> g(m_pTimerGuard->m);
    m_pTimerGuard->alive = false;
  }
  // Likewise an LDAP answer; the receiver goes on the worker.
  m_pLdapReply->Detach();
  m_pLdapReply->Dispose();
  m_pLdapReply = nullptr;
  m_pTimer.reset();
  SuperSearch_DestroySearchCBAction(m_pSpareCarrier);
  m_pSpareCarrier = nullptr;
  MyClearSlots();
  delete m_pResultData;
  m_pResultData = nullptr;
}

void CSuperSearchAction::SetKey(const std::string& key) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_request.requestedKey != key) m_request.requestedKey = key;
  const std::string search = Ressic_StringConvert(key, RESSIC_CONVERT_LOWER);
  if (m_request.searchKey != search) m_request.searchKey = search;
  ++m_request.generation;
}
void CSuperSearchAction::SetFromIndex(int index) {
  std::lock_guard<std::mutex> g(m_lock);
  m_request.fromIndex = index;
}
int CSuperSearchAction::GetFromIndex() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.fromIndex;
}
void CSuperSearchAction::SetSearchCount(int count) {
  std::lock_guard<std::mutex> g(m_lock);
  m_request.searchCount = count;
}
int CSuperSearchAction::GetSearchCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.searchCount;
}
void CSuperSearchAction::SetReceiver(NS_TA::CTaskActionCallbackBase* receiver) {
  std::lock_guard<std::mutex> g(m_lock);
  m_request.receiver = receiver;
  m_request.serial = NS_TA::TaskActionCallbackSerial(receiver);
  ++m_request.generation;
}
NS_TA::CTaskActionCallbackBase* CSuperSearchAction::GetReceiver() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.receiver;
}
std::string CSuperSearchAction::GetRequestedKey() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.requestedKey;
}
std::string CSuperSearchAction::GetSearchKey() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.searchKey;
}
void CSuperSearchAction::SetSourceList(const SuperSearchCfgListData& list) {
  SuperSearchCfgListData copy = list;
  std::lock_guard<std::mutex> g(m_lock);
  m_sources.m_listCfg.swap(copy.m_listCfg);
}
void CSuperSearchAction::Stop() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_request.stopped = true;
    m_request.receiver = nullptr;
    m_request.serial = 0;
    ++m_request.generation;
  }
  // An LDAP answer or timer expiry being handled on the worker finishes
  // before this returns; later ones do nothing.
  m_pLdapReply->Detach();
  std::lock_guard<std::mutex> g(m_pTimerGuard->m);
  m_pTimerGuard->alive = false;
}
SuperSearchListData CSuperSearchAction::GetResultData() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_pageSnapshot;
}

CSuperSearchAction::Request CSuperSearchAction::MyRequest() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request;
}

bool CSuperSearchAction::MyKeyChanged(const std::string& key) const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_request.stopped || m_request.searchKey != key;
}

std::vector<std::pair<std::string, int>> CSuperSearchAction::GetSlotStates() const {
  std::vector<std::pair<std::string, int>> out;
  for (const ResultData* slot : m_listResult) out.emplace_back(slot->m_strId, slot->m_nState);
  return out;
}

// ------------------------------------------------------------------ a pass

bool CSuperSearchAction::Exec() { return IsRead() ? Read() : Write(); }

bool CSuperSearchAction::Read() {
  const auto passStart = std::chrono::steady_clock::now();
  if (m_pResultData == nullptr) {
    SetTaskActionErrorType(40);
    return false;
  }
  const Request req = MyRequest();
  if (req.stopped) return false;
  m_bDelivered = false;
  m_pResultData->m_listData.clear();
  m_pResultData->m_nIndexFrom = req.fromIndex;
  m_pResultData->m_nSearchCount = req.searchCount;
  bool result = false;
  if (req.searchKey.empty()) {
    result = ReadEmptyByKey();
  } else {
    if (req.receiver != nullptr) {
      m_pSavedReceiver = req.receiver;
      m_nSavedSerial = req.serial;
    } else {
      qyxWarningMessage(0, __FILE__, __LINE__, "--Super Search: call back pointer is NULL");
    }
    const std::string& key = req.searchKey;
    if (key == m_strLastKey) {
      ++m_nCopies;
      result = MyCopyResult(key, req.requestedKey);
    } else if (!m_strLastKey.empty() && key.size() > m_strLastKey.size() &&
               key.compare(0, m_strLastKey.size(), m_strLastKey) == 0) {
      ++m_nNarrows;
      // LDAP's held rows leave the page now (its slot is searching); the
      // narrowed page goes out first, then LDAP is asked for the new key.
      if (ResultData* ldap = MyFindSlot(kLdapSourceId)) ldap->m_nState = STATE_SEARCHING;
      m_nPageOutNs = 0;
      result = MySearchFromResult(key, req.requestedKey);
      const std::int64_t startNs =
          std::chrono::duration_cast<std::chrono::nanoseconds>(passStart.time_since_epoch()).count();
      const std::int64_t outNs = m_nPageOutNs != 0 ? m_nPageOutNs : SteadyNs();
      m_nLastNarrowStartNs.store(startNs, std::memory_order_relaxed);
      m_nLastNarrowOutNs.store(outNs, std::memory_order_relaxed);
      m_nLastNarrowNs.store(outNs - startNs, std::memory_order_relaxed);
      if (!MyKeyChanged(key)) MyReSearchLdap(key);
      MyTakeLdapAnswer();
    } else {
      ++m_nFullSearches;
      m_strLastKey = key;
      result = MyReSearch(key, req.requestedKey);
    }
  }
  // Ready for a key one byte longer, unless another key is already asked for.
  if (!m_strLastKey.empty() && !MyKeyChanged(m_strLastKey)) MyPrepareNext(m_strLastKey);
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_pageSnapshot = *m_pResultData;
  }
  // Made and emptied now rather than when the next page is due.
  m_pResultData->m_listData.clear();
  if (m_pSpareCarrier == nullptr) m_pSpareCarrier = SuperSearch_CreateSearchCBAction();
  qyxTrace(3, "--Super search: pass for [%s] done, %s", req.searchKey.c_str(),
           m_bDelivered ? "page delivered" : "no page");
  // Nothing delivered in this execution: the receiver still set gets the
  // engine itself.
  if (!m_bDelivered) {
    const Request now = MyRequest();
    if (!now.stopped && ReceiverAlive(now.receiver, now.serial))
      now.receiver->SendMessageToCallingThread(static_cast<NS_TA::CTaskAction*>(this));
  }
  return result;
}

bool CSuperSearchAction::ReadEmptyByKey() {
  // An empty key resets the sources' own incremental searches.
  if (CContactGeneralController* contacts = CContactGeneralController::GetInstance()) {
    ContactGeneralSearchItemListData dropped;
    contacts->SearchWithMutlNumber(&dropped, kLocalGroup, std::string());
  }
  CallLogSearchListData droppedLog;
  CallLog_Search(&droppedLog, std::string());
  MyClearSlots();
  MySearchRecent();
  return MyCallback(std::string(), std::string());
}

bool CSuperSearchAction::MySearchRecent() {
  if (m_pResultData == nullptr) {
    SetTaskActionErrorType(40);
    return false;
  }
  if (SuperSearch_IsRecentSearchOpen()) {
    m_pResultData->m_nSearchCount = 10;
    CallLog_SuperSearchRecentOutCall(m_pResultData);
  } else {
    m_pResultData->m_nTotalCount = 0;
  }
  m_strLastKey.clear();
  SetTaskActionErrorType(0);
  return true;
}

bool CSuperSearchAction::MyReSearch(const std::string& key, const std::string& requestedKey) {
  const char c = key[0];
  m_nSearchMode =
      (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') ? MODE_NUMBER : MODE_NAME;
  SuperSearchCfgListData sources;
  {
    std::lock_guard<std::mutex> g(m_lock);
    sources = m_sources;
  }
  MyRefreshResult(sources);
  m_bTimerArmed = false;
  if (m_pTimer) m_pTimer->KillTimer();
  // A superseded full search leaves its slots unfinished: the next key must
  // search in full rather than narrow them.
  if (MyKeyChanged(key)) {
    m_strLastKey.clear();
    return false;
  }
  if (m_listResult.empty()) {
    MyCheckResult(key, requestedKey);
    return true;
  }
  for (const SuperSearchCfgItemData& source : sources.m_listCfg) {
    if (MyKeyChanged(key)) {
      m_strLastKey.clear();
      return false;
    }
    const std::string& id = source.m_strIdName;
    if (id == kLocalSourceId) {
      MyReSearchLocal(key);
    } else if (id == kRemoteSourceId) {
      MyReSearchRemote(key);
    } else if (id == kLdapSourceId) {
      MyReSearchLdap(key);
      MyTakeLdapAnswer();
    } else if (id == kCallLogSourceId) {
      MyReSearchCalllog(key);
    }
    MyCheckResult(key, requestedKey);
  }
  return true;
}

void CSuperSearchAction::MyRefreshResult(const SuperSearchCfgListData& sources) {
  MyClearSlots();
  for (const SuperSearchCfgItemData& source : sources.m_listCfg) {
    if (source.m_strIdName.empty()) continue;
    if (!IsKnownSource(source.m_strIdName)) {
      const std::string text = "--Super search: unknown source [" + source.m_strIdName + "] left out";
      qyxWarningMessage(0, __FILE__, __LINE__, text.c_str());
      continue;
    }
    auto* slot = new ResultData;
    slot->m_strId = source.m_strIdName;
    slot->m_nState = STATE_WAITING;
    m_listResult.push_back(slot);
  }
}

void CSuperSearchAction::MyClearSlots() {
  for (ResultData* slot : m_listResult) delete slot;
  m_listResult.clear();
  m_filter.Clear();
  m_bFilterStale = false;
}

CSuperSearchAction::ResultData* CSuperSearchAction::MyFindSlot(const char* id) {
  for (ResultData* slot : m_listResult)
    if (slot->m_strId == id) return slot;
  return nullptr;
}

std::uint64_t CSuperSearchAction::PairFilter::HashOf(const ItemData& row) {
  const std::uint64_t a = std::hash<std::string>()(row.m_strName);
  const std::uint64_t b = std::hash<std::string>()(row.m_strNumber);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

std::size_t CSuperSearchAction::PairFilter::Find(std::uint64_t hash, const ItemData& row) const {
  if (table.empty()) return 0;
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& e = table[i];
    if (e.row == nullptr) return table.size();
    if (e.hash == hash && e.row->m_strName == row.m_strName && e.row->m_strNumber == row.m_strNumber)
      return i;
  }
}

bool CSuperSearchAction::PairFilter::Contains(std::uint64_t hash, const ItemData& row) const {
  return Find(hash, row) != table.size();
}

bool CSuperSearchAction::PairFilter::Insert(std::uint64_t hash, const ItemData* row) {
  if (Contains(hash, *row)) return false;
  if (2 * (count + 1) > table.size()) {
    // At most half full: twice as long, the entries placed again.
    std::vector<Entry> old(table.size() < 64 ? 128 : 2 * table.size(), Entry{0, nullptr});
    old.swap(table);
    count = 0;
    for (const Entry& e : old)
      if (e.row != nullptr) Insert(e.hash, e.row);
  }
  const std::size_t mask = table.size() - 1;
  std::size_t i = hash & mask;
  while (table[i].row != nullptr) i = (i + 1) & mask;
  table[i] = Entry{hash, row};
  ++count;
  return true;
}

bool CSuperSearchAction::PairFilter::Erase(std::uint64_t hash, const ItemData& row) {
  std::size_t i = Find(hash, row);
  if (i == table.size()) return false;
  // The entries after it that could not take their own place move back.
  const std::size_t mask = table.size() - 1;
  for (std::size_t j = (i + 1) & mask; table[j].row != nullptr; j = (j + 1) & mask) {
    const std::size_t home = table[j].hash & mask;
    const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (between) continue;
    table[i] = table[j];
    i = j;
  }
  table[i] = Entry{0, nullptr};
  --count;
  return true;
}

void CSuperSearchAction::PairFilter::Clear() {
  if (count != 0) std::fill(table.begin(), table.end(), Entry{0, nullptr});
  count = 0;
}

void CSuperSearchAction::MyFreshFilter() {
  if (!m_bFilterStale) return;
  // Refilled from the rows held, with their kept hashes.
  m_filter.Clear();
  for (const ResultData* slot : m_listResult)
    for (const std::uint32_t index : slot->m_held)
      m_filter.Insert(slot->m_pairHash[index], &slot->m_rows[index]);
  m_bFilterStale = false;
}

bool CSuperSearchAction::MyAddFilter(const ItemData& row) {
  return m_filter.Insert(PairFilter::HashOf(row), &row);
}
bool CSuperSearchAction::MyRemoveFilter(const ItemData& row) {
  MyFreshFilter();
  return m_filter.Erase(PairFilter::HashOf(row), row);
}
bool CSuperSearchAction::MyIsFilterExist(const ItemData& row) {
  MyFreshFilter();
  return m_filter.Contains(PairFilter::HashOf(row), row);
}

void CSuperSearchAction::MyAppendCandidate(ResultData* slot, const ItemData& row) {
  if (!row.IsValid()) return;
  MyFreshFilter();
  const std::uint64_t hash = PairFilter::HashOf(row);
  if (m_filter.Contains(hash, row)) return;
  // The filter refers to the held row's own texts (rows in a deque do not
  // move).
  slot->m_bNextReady = false;
  slot->m_held.push_back(static_cast<std::uint32_t>(slot->m_rows.size()));
  slot->m_rows.push_back(row);
  slot->m_pairHash.push_back(hash);
  MyAppendHeads(slot->m_rows.back(), slot);
  m_filter.Insert(hash, &slot->m_rows.back());
}

void CSuperSearchAction::MyAppendHeads(const ItemData& row, ResultData* slot) const {
  const bool number = m_nSearchMode == MODE_NUMBER;
  const std::string* fields[HEADS] = {&row.m_strNumber, &row.m_strNumber2, &row.m_strNumber3,
                                      &row.m_strKeyString};
  for (const std::string* field : fields) {
    const std::uint64_t head = HeadOf(number ? *field : row.m_strName);
    slot->m_heads8.push_back(head);
    slot->m_heads4.push_back(static_cast<std::uint32_t>(head >> 32));
  }
}

// For every held row of the slots a narrowing pass walks (done, LDAP's
// excepted: it is asked again for each key), the bytes that follow the key
// in the fields that begin with it, so that a key one byte longer takes its
// rows at once. Runs once the page for the key has gone out.
void CSuperSearchAction::MyPrepareNext(const std::string& key) {
  if (key.empty() || key.size() >= 8 || key.find('\0') != std::string::npos) return;
  const std::size_t length = key.size();
  const std::uint64_t keyHead = HeadOf(key);
  const std::uint64_t mask = ~(~std::uint64_t{0} >> (8 * length));
  const unsigned shift = static_cast<unsigned>(56 - 8 * length);
  const ResultData* ldap = MyFindSlot(kLdapSourceId);
  std::vector<std::uint32_t> count(257);
  std::vector<std::pair<unsigned char, std::uint32_t>> entries;
  for (ResultData* slot : m_listResult) {
    if (slot == ldap || slot->m_nState != STATE_DONE || (slot->m_bNextReady && slot->m_strNextKey == key))
      continue;
    entries.clear();
    std::fill(count.begin(), count.end(), 0);
    for (const std::uint32_t index : slot->m_held) {
      const std::uint64_t* h = slot->m_heads8.data() + std::size_t{HEADS} * index;
      unsigned char seen[HEADS];
      int n = 0;
      for (int f = 0; f < HEADS; ++f) {
        if (((h[f] ^ keyHead) & mask) != 0) continue;  // this field does not begin with the key
        const unsigned char c = static_cast<unsigned char>(h[f] >> shift);
        if (c == 0) continue;  // the field ends with the key
        bool again = false;
        for (int i = 0; i < n; ++i) again = again || seen[i] == c;
        if (again) continue;
        seen[n++] = c;
        entries.emplace_back(c, index);
        ++count[c + 1];
      }
    }
    for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    slot->m_nextStart = count;
    slot->m_next.resize(entries.size());
    // Stable: each byte's rows stay in held order.
    for (const auto& e : entries) slot->m_next[count[e.first]++] = e.second;
    slot->m_strNextKey = key;
    slot->m_bNextReady = true;
  }
}

// ---------------------------------------------------------------- sources

bool CSuperSearchAction::MyReSearchLocal(const std::string& key) {
  ResultData* slot = MyFindSlot(kLocalSourceId);
  if (slot == nullptr) {
    SetTaskActionErrorType(40);
    return false;
  }
  slot->m_nState = STATE_SEARCHING;
  ContactGeneralSearchItemListData list;
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  const bool ok = contacts != nullptr && contacts->SearchWithMutlNumber(&list, kLocalGroup, key);
  if (ok) {
    for (const ContactGeneralItemData& c : list.m_listData) {
      if (c.m_strDisplayName.empty()) continue;
      ItemData base;
      base.m_strName = c.m_strDisplayName;
      base.m_strKeyString = Sorvel_ToKeyString(c.m_strDisplayName);
      const std::string* numbers[3][3] = {
          {&c.m_strOfficeNumber, &c.m_strMobileNumber, &c.m_strOtherNumber},
          {&c.m_strMobileNumber, &c.m_strOfficeNumber, &c.m_strOtherNumber},
          {&c.m_strOtherNumber, &c.m_strMobileNumber, &c.m_strOfficeNumber},
      };
      for (const auto& n : numbers) {
        if (n[0]->empty()) continue;
        ItemData row = base;
        row.m_strNumber = *n[0];
        row.m_strNumber2 = *n[1];
        row.m_strNumber3 = *n[2];
        MyAppendCandidate(slot, row);
      }
    }
  }
  slot->m_nState = ok ? STATE_DONE : STATE_FAILED;
  return ok;
}

bool CSuperSearchAction::MyReSearchRemote(const std::string& key) {
  ResultData* slot = MyFindSlot(kRemoteSourceId);
  if (slot == nullptr) {
    SetTaskActionErrorType(40);
    return false;
  }
  std::shared_ptr<const RemoteCache> cache;
  {
    std::lock_guard<std::mutex> g(m_lock);
    cache = m_pRemote;
  }
  slot->m_nState = cache->state;
  if (cache->state != STATE_DONE) return false;
  for (const ItemData& row : cache->rows) {
    if (!row.IsValid()) continue;
    const bool match = m_nSearchMode == MODE_NUMBER
                           ? Begins(row.m_strKeyString, key) || Begins(row.m_strNumber, key)
                           : Begins(row.m_strName, key);
    if (!match) continue;
    const std::string* numbers[3][3] = {
        {&row.m_strNumber, &row.m_strNumber2, &row.m_strNumber3},
        {&row.m_strNumber2, &row.m_strNumber, &row.m_strNumber3},
        {&row.m_strNumber3, &row.m_strNumber, &row.m_strNumber2},
    };
    for (const auto& n : numbers) {
      if (n[0]->empty()) continue;
      ItemData c;
      c.m_strName = row.m_strName;
      c.m_strKeyString = row.m_strKeyString;
      c.m_strNumber = *n[0];
      c.m_strNumber2 = *n[1];
      c.m_strNumber3 = *n[2];
      MyAppendCandidate(slot, c);
    }
  }
  return true;
}

bool CSuperSearchAction::MyReSearchLdap(const std::string& key) {
  ResultData* slot = MyFindSlot(kLdapSourceId);
  if (slot == nullptr) return false;  // LDAP is not among the sources
  if (m_bFilterStale) {
    // Brought up to date once, without LDAP's rows.
    slot->ClearRows();
    MyFreshFilter();
  } else {
    for (const std::uint32_t index : slot->m_held)
      m_filter.Erase(slot->m_pairHash[index], slot->m_rows[index]);
    slot->ClearRows();
  }
  slot->m_nState = STATE_SEARCHING;
  ++m_nLdapRequests;
  // From row 0: the page window is applied once, to the merged rows. An
  // answer from the LDAP model's cache arrives inside the call; it is taken
  // once the caller's step is done (MyTakeLdapAnswer).
  m_bInLdapRequest = true;
  const bool ok = Ldap_SearchAsync(key, 0, kLdapRows, m_pLdapReply, GetCallingThread());
  m_bInLdapRequest = false;
  if (!ok && !m_deferredLdap.present) slot->m_nState = STATE_FAILED;
  return ok;
}

void CSuperSearchAction::MyTakeLdapAnswer() {
  if (!m_deferredLdap.present) return;
  LdapAnswer answer = std::move(m_deferredLdap);
  m_deferredLdap = LdapAnswer();
  OnTaskActionCallbackLdap(answer);
}

bool CSuperSearchAction::MyReSearchCalllog(const std::string& key) {
  ResultData* slot = MyFindSlot(kCallLogSourceId);
  if (slot == nullptr) {
    SetTaskActionErrorType(40);
    return false;
  }
  slot->m_nState = STATE_SEARCHING;
  CallLogSearchListData list;
  const bool ok = CallLog_Search(&list, key) != 0;
  if (ok) {
    for (const CallLogSearchData& d : list.m_listData) {
      if (d.m_strName.empty()) continue;
      ItemData row;
      row.m_strName = d.m_strName;
      row.m_strNumber = d.m_strNumber;
      row.m_strKeyString = Sorvel_ToKeyString(d.m_strName);
      MyAppendCandidate(slot, row);
    }
  }
  slot->m_nState = ok ? STATE_DONE : STATE_FAILED;
  return ok;
}

// ------------------------------------------------------------ LDAP answers

void CSuperSearchAction::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  if (action == nullptr || action->GetRequestType() != NS_TA::TA_REQUEST_LDAP) return;
  auto* ldap = static_cast<NS_TA::CLdapAction*>(action);
  LdapAnswer answer;
  answer.present = true;
  answer.success = ldap->IsOperationSucceed();
  answer.key = ldap->GetNumber();
  if (answer.success) answer.rows = ldap->GetDataList();
  if (m_bInLdapRequest) {
    m_deferredLdap = std::move(answer);
    return;
  }
  OnTaskActionCallbackLdap(answer);
}

void CSuperSearchAction::OnTaskActionCallbackLdap(const LdapAnswer& answer) {
  ResultData* slot = MyFindSlot(kLdapSourceId);
  if (slot == nullptr) {
    SetTaskActionErrorType(40);
    return;
  }
  const std::string converted = Ressic_StringConvert(answer.key, RESSIC_CONVERT_LOWER);
  // Accepted only for the current key, which the slots also hold.
  const bool accepted = answer.success && converted == m_strLastKey && !MyKeyChanged(converted);
  if (accepted) {
    for (const NS_TA::LDAPITEMINFO& r : answer.rows) {
      if (r.number.empty()) continue;
      ItemData row;
      row.m_strName = r.name;
      row.m_strNumber = r.number;
      MyAppendCandidate(slot, row);
    }
  } else {
    qyxTrace(3, "--Super search: LDAP answer for [%s] refused", answer.key.c_str());
  }
  slot->m_nState = accepted ? STATE_DONE : STATE_FAILED;
  if (!accepted) return;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_request.receiver == nullptr && !m_request.stopped && m_request.searchKey == converted) {
      m_request.receiver = m_pSavedReceiver;
      m_request.serial = m_nSavedSerial;
    }
  }
  MyCheckResult(answer.key, converted);
}

// --------------------------------------------------- checks and deliveries

bool CSuperSearchAction::MyCheckResult(const std::string& key, const std::string& requestedKey) {
  if (MyRequest().receiver == nullptr) return false;
  bool searching = false;
  bool unfinished = false;
  int found = 0;
  for (const ResultData* slot : m_listResult) {
    if (slot->m_nState == STATE_SEARCHING) {
      searching = true;
      break;
    }
    if (slot->m_nState == STATE_WAITING) unfinished = true;
    if (slot->m_nState == STATE_DONE) found += static_cast<int>(slot->m_held.size());
  }
  if (!searching && !unfinished) return MyCopyResult(key, requestedKey);
  int needed = m_pResultData->m_nIndexFrom + m_pResultData->m_nSearchCount;
  if (needed == 0) needed = kEverything;
  if (found >= needed) return MyCopyResult(key, requestedKey);
  if (searching && !m_bTimerArmed) MyArmTimer();
  return true;
}

void CSuperSearchAction::MyArmTimer() {
  if (!m_pTimer) m_pTimer.reset(new QYX_MsgQueueHelper::chThreadTimer());  // on the worker: its timer
  m_pTimer->KillTimer();
  std::weak_ptr<TimerGuard> weak = m_pTimerGuard;
  m_pTimer->SetTimer(kTimerMs, [this, weak](QYX_MsgQueueHelper::msgObject&) {
    std::shared_ptr<TimerGuard> guard = weak.lock();
    if (!guard) return;
    std::lock_guard<std::mutex> g(guard->m);
    if (guard->alive) MyDealTimeoutMessage();
  });
  m_bTimerArmed = true;
}

bool CSuperSearchAction::MyDealTimeoutMessage() {
  if (m_pTimer) m_pTimer->KillTimer();
  // Late sources go last, so the rows delivered now keep their places.
  std::list<ResultData*> late;
  for (auto it = m_listResult.begin(); it != m_listResult.end();) {
    if ((*it)->m_nState == STATE_SEARCHING) {
      late.push_back(*it);
      it = m_listResult.erase(it);
    } else {
      ++it;
    }
  }
  m_listResult.splice(m_listResult.end(), late);
  // Only for the key the slots hold.
  const Request req = MyRequest();
  if (req.stopped || req.searchKey != m_strLastKey) return false;
  return MyCopyResult(m_strLastKey, req.requestedKey);
}

bool CSuperSearchAction::MyCopyResult(const std::string& key, const std::string& requestedKey) {
  return MyPageResult(key, requestedKey, false);
}

bool CSuperSearchAction::MyMatches(const ItemData& row, const std::string& key) const {
  if (m_nSearchMode == MODE_NUMBER)
    return Begins(row.m_strNumber, key) || Begins(row.m_strNumber2, key) || Begins(row.m_strNumber3, key) ||
           Begins(row.m_strKeyString, key);
  return Begins(row.m_strName, key);
}

bool CSuperSearchAction::MySearchFromResult(const std::string& key, const std::string& requestedKey) {
  return MyPageResult(key, requestedKey, true);
}

// The page of the rows held: every done slot's rows are counted in order
// and the window is copied out (held rows are valid: invalid ones are never
// appended). When narrowing, the rows that no longer match the key leave
// their slots first: a key one byte longer than the one a slot was prepared
// for takes the rows prepared for that byte; another key of up to eight
// bytes without a zero byte is matched on the rows' heads alone, in one pass
// without branches over the slot's compact arrays; a longer one on the
// texts.
bool CSuperSearchAction::MyPageResult(const std::string& key, const std::string& requestedKey, bool narrow) {
  m_pResultData->m_listData.clear();
  int from = 0;
  int to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, m_pResultData->m_nIndexFrom, m_pResultData->m_nSearchCount,
                                kEverything)) {
    SetTaskActionErrorType(72);
    return false;
  }
  if (MyKeyChanged(key)) return false;
  const bool onHeads = key.size() <= 8 && key.find('\0') == std::string::npos;
  const std::uint64_t keyHead = HeadOf(key);
  const std::uint64_t mask = key.size() >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * key.size()));
  int counter = 0;  // the rows of the slots before this one
  for (ResultData* slot : m_listResult) {
    if (slot->m_nState != STATE_DONE) continue;
    std::vector<std::uint32_t>& held = slot->m_held;
    if (narrow && !held.empty()) {
      std::size_t kept = 0;
      const std::size_t last = key.size() - 1;
      if (slot->m_bNextReady && onHeads && slot->m_strNextKey.size() == last &&
          key.compare(0, last, slot->m_strNextKey) == 0) {
        // One byte more than the key the slot was prepared for: its rows
        // are ready, in order.
        const unsigned char c = static_cast<unsigned char>(key[last]);
        const std::uint32_t* first = slot->m_next.data() + slot->m_nextStart[c];
        kept = slot->m_nextStart[c + 1] - slot->m_nextStart[c];
        std::copy(first, first + kept, held.begin());
      } else if (onHeads && key.size() <= 4)
        kept = NarrowOnHeads(slot->m_heads4.data(), static_cast<std::uint32_t>(keyHead >> 32),
                             static_cast<std::uint32_t>(mask >> 32), &held);
      else if (onHeads)
        kept = NarrowOnHeads(slot->m_heads8.data(), keyHead, mask, &held);
      else
        for (std::size_t i = 0; i < held.size(); ++i)
          if (MyMatches(slot->m_rows[held[i]], key)) held[kept++] = held[i];
      // The filter is brought up to date when it is next used, after this
      // page has gone out.
      if (kept != held.size()) m_bFilterStale = true;
      held.resize(kept);
      slot->m_bNextReady = false;
    }
    // This slot's part of the window.
    const int rows = static_cast<int>(held.size());
    for (int i = from > counter ? from - counter : 0; i < rows && counter + i < to; ++i) {
      const ItemData& row = slot->HeldRow(static_cast<std::size_t>(i));
      SuperSearchItemData item;
      item.m_strDisplayName = row.m_strName;
      item.m_strNumber = row.m_strNumber;
      m_pResultData->m_listData.push_back(item);
    }
    counter += rows;
  }
  m_pResultData->m_nTotalCount = counter;
  m_pResultData->m_strKey = requestedKey;
  m_strLastKey = key;
  return MyCallback(key, requestedKey);
}

bool CSuperSearchAction::MyCallback(const std::string& key, const std::string& requestedKey) {
  int from = 0;
  int to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, m_pResultData->m_nIndexFrom, m_pResultData->m_nSearchCount,
                                kEverything)) {
    SetTaskActionErrorType(72);
    return false;
  }
  const Request req = MyRequest();
  if (req.stopped || req.searchKey != key) return false;
  if (!ReceiverAlive(req.receiver, req.serial)) return false;
  CSuperSearchCBData* carrier =
      m_pSpareCarrier != nullptr ? m_pSpareCarrier : SuperSearch_CreateSearchCBAction();
  m_pSpareCarrier = nullptr;
  if (carrier == nullptr || carrier->GetResultListPtr() == nullptr) {
    SuperSearch_DestroySearchCBAction(carrier);
    SetTaskActionErrorType(40);
    return false;
  }
  SuperSearchListData* page = carrier->GetResultListPtr();
  page->m_listData = m_pResultData->m_listData;
  page->m_strKey = requestedKey;
  page->m_nIndexFrom = m_pResultData->m_nIndexFrom;
  page->m_nSearchCount = m_pResultData->m_nSearchCount;
  page->m_nTotalCount = m_pResultData->m_nTotalCount;
  carrier->SetTaskActionErrorType(0);
  carrier->SetCallback(req.receiver);
  req.receiver->SendMessageToCallingThread(carrier);
  m_nPageOutNs = SteadyNs();
  // The page goes out first: the receiver's thread gets the core before
  // this pass goes on (asking LDAP, preparing the next key), which matters
  // where the two share one.
  std::this_thread::yield();
  SuperSearch_DestroySearchCBAction(carrier);
  m_bDelivered = true;
  {
    // Later checks of this pass deliver nothing, unless a new request (or an
    // accepted LDAP answer) sets a receiver again.
    std::lock_guard<std::mutex> g(m_lock);
    if (m_request.generation == req.generation && m_request.searchKey == key) {
      m_request.receiver = nullptr;
      m_request.serial = 0;
    }
  }
  return true;
}

// ------------------------------------------------------ remote rows (GUI)

bool CSuperSearchAction::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message == kRemoteDownloaded) return MyDealRemoteMessage();
  return false;
}

bool CSuperSearchAction::MyDealRemoteMessage() {
  auto cache = std::make_shared<RemoteCache>();
  RemoteSearchListData list;
  if (!Directory_SearchRemoteWithMultNumber(&list)) {
    cache->state = STATE_FAILED;
    std::lock_guard<std::mutex> g(m_lock);
    m_pRemote = cache;
    return false;
  }
  for (const RemoteSearchItemData& entry : list.m_listData) {
    const std::vector<std::string>& n = entry.m_vNumber;
    if (n.empty()) continue;
    ItemData base;
    base.m_strName = entry.m_strName;
    base.m_strKeyString = Sorvel_ToKeyString(entry.m_strName);
    auto add = [&](const std::string& a, const std::string& b, const std::string& c) {
      ItemData row = base;
      row.m_strNumber = a;
      row.m_strNumber2 = b;
      row.m_strNumber3 = c;
      cache->rows.push_back(row);
    };
    if (n.size() == 1) {
      add(n[0], "", "");
    } else if (n.size() == 2) {
      add(n[0], n[1], "");
      add(n[1], n[0], "");
    } else {
      add(n[0], n[1], n[2]);
      add(n[1], n[0], n[2]);
      add(n[2], n[0], n[1]);
    }
  }
  cache->state = STATE_DONE;
  qyxTrace(3, "--Super search: %zu remote rows", cache->rows.size());
  std::lock_guard<std::mutex> g(m_lock);
  m_pRemote = cache;
  return true;
}

int CSuperSearchAction::MyInsertRemoteResult(const ItemData& row) {
  std::lock_guard<std::mutex> g(m_lock);
  auto cache = std::make_shared<RemoteCache>(*m_pRemote);
  // The cache holds the directory's entries in its index's order, which is
  // not sorted: an equal pair is looked for in all of it, not only before
  // the place the row would take.
  for (const ItemData& held : cache->rows)
    if (!(held < row) && !(row < held)) return -1;
  auto it = cache->rows.begin();
  while (it != cache->rows.end() && !(row < *it)) ++it;
  const int position = static_cast<int>(it - cache->rows.begin());
  cache->rows.insert(it, row);
  m_pRemote = cache;
  return position;
}

}  // namespace NS_SS
