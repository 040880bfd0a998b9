/*
 * Finds history entries whose name or number begins with a key, and counts calls per dialled
 * number for the recent-call lists. The last search's matches stay cached as pointers into the
 * model's entries: the same key is answered from the cache, a longer key filters it, and other
 * keys scan the history again. The pointers are valid only while the entries stay in place, so the
 * model must call ResetKey under its lock whenever it erases or renames entries. The helper has no
 * mutex of its own and uses the model's, so entries and cache are guarded together.
 */
#include "CallLog/calllog_search.h"

#include <algorithm>
#include <mutex>

#include "calllog_internal.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace NS_CALLLOG {

namespace {

typedef std::lock_guard<std::recursive_mutex> Lock;
typedef CCallLogModel::ItemData Entry;

// The cache's order: by display name, then number, byte-wise.
bool SortsBefore(const Entry* a, const Entry* b) {
  int byName = a->m_strDisplayName.compare(b->m_strDisplayName);
  if (byName != 0) return byName < 0;
  return a->m_strRemoteSipName < b->m_strRemoteSipName;
}

// Must agree with SortsBefore on what is equal, because std::unique only removes neighbours.
bool SamePair(const Entry* a, const Entry* b) {
  return a->m_strDisplayName == b->m_strDisplayName && a->m_strRemoteSipName == b->m_strRemoteSipName;
}

CallLogSearchData Row(const Entry& e) {
  CallLogSearchData row;
  row.m_strName = e.m_strDisplayName.empty() ? e.m_strRemoteSipName : e.m_strDisplayName;
  row.m_strNumber = e.m_strRemoteSipName;
  return row;
}

}  // namespace

CCallLogSearchHelper::CCallLogSearchHelper(const CCallLogModel* model)
    : m_pModel(model), m_nMode(MODE_NONE), m_nLastScanned(0) {}

std::string CCallLogSearchHelper::GetLastKey() const {
  Lock lock(m_pModel->Mutex());
  return m_strLastKey;
}

int CCallLogSearchHelper::GetLastScanned() const {
  Lock lock(m_pModel->Mutex());
  return m_nLastScanned;
}

int CCallLogSearchHelper::GetMode() const {
  Lock lock(m_pModel->Mutex());
  return m_nMode;
}

// An empty last key marks the cache as unusable, so the next search scans the history. The mode
// may stay, as a full search sets it again.
void CCallLogSearchHelper::ResetKey() {
  Lock lock(m_pModel->Mutex());
  m_vecCache.clear();
  m_strLastKey.clear();
}

// Number keys also try the key string, so digits can find an entry by its name. m_nMode must be
// set for the key before this is called.
bool CCallLogSearchHelper::MyMatches(const Entry& e, const std::string& key) const {
  if (m_nMode == MODE_NUMBER)
    return Ressic_StringBeginsWith(e.m_strRemoteSipName, key) ||
           Ressic_StringBeginsWith(e.m_strKeyString, key);
  return Ressic_StringBeginsWith(e.m_strDisplayName, key);
}

// An empty key ends the search and drops the cache. Going from "4" to "42" narrows the cached
// matches; going back to "4" needs a full search, because the entries dropped meanwhile are no
// longer cached.
int CCallLogSearchHelper::Search(CallLogSearchListData* list, const std::string& key) {
  Lock lock(m_pModel->Mutex());
  if (key.empty()) {
    m_vecCache.clear();
    m_strLastKey.clear();
    return 0;
  }
  if (list == nullptr) return 0;
  std::string k = Ressic_StringConvert(key, RESSIC_CONVERT_LOWER);
  if (!m_strLastKey.empty() && k == m_strLastKey) {
    m_nLastScanned = 0;
    return MyCopy(list);
  }
  // An entry that begins with the longer key also begins with the shorter one, so the cache
  // already holds the candidates. The first character is the same too, so m_nMode still fits.
  if (!m_strLastKey.empty() && k.compare(0, m_strLastKey.size(), m_strLastKey) == 0) return MyNarrow(list, k);
  return MyFullSearch(list, k);
}

int CCallLogSearchHelper::MyCopy(CallLogSearchListData* list) const {
  int from = 0, to = 0;
  const int total = static_cast<int>(m_vecCache.size());
  if (!CallLogWindow(list->m_nIndexFrom, list->m_nCountToGet, total, &from, &to)) return 0;
  for (int i = from; i < to; ++i) list->m_listData.push_back(Row(*m_vecCache[i]));
  list->m_nTotalCount = total;
  return 1;
}

int CCallLogSearchHelper::MyNarrow(CallLogSearchListData* list, const std::string& key) {
  int from = 0, to = 0;
  // Checked before the cache is changed, so a refused window leaves cache and last key matching
  // each other. The new total is not known yet, so the old size is used.
  if (!CallLogWindow(list->m_nIndexFrom, list->m_nCountToGet, static_cast<int>(m_vecCache.size()), &from,
                     &to))
    return 0;
  m_nLastScanned = static_cast<int>(m_vecCache.size());
  int kept = 0;
  for (const Entry* e : m_vecCache) {
    if (!MyMatches(*e, key)) continue;
    // With 30 cached entries and a request for 10 rows from 10, the window is [10, 20); if 14
    // entries still match, rows 10 to 13 are returned and the total is 14.
    if (kept >= from && kept < to) list->m_listData.push_back(Row(*e));
    // Compacts the vector while reading it. kept does not run ahead of the reading position, so
    // only slots already read are overwritten.
    m_vecCache[kept++] = e;
  }
  m_vecCache.resize(kept);
  list->m_nTotalCount = kept;
  m_strLastKey = key;
  return 1;
}

// key must not be empty, since its first character picks the mode: digits, * and # search numbers,
// anything else searches names.
int CCallLogSearchHelper::MyFullSearch(CallLogSearchListData* list, const std::string& key) {
  m_vecCache.clear();
  m_strLastKey.clear();
  const char first = key[0];
  m_nMode = ((first >= '0' && first <= '9') || first == '*' || first == '#') ? MODE_NUMBER : MODE_NAME;
  bool anyUnnamed = false;
  m_nLastScanned = static_cast<int>(m_pModel->EntriesLocked().size());
  for (const auto& e : m_pModel->EntriesLocked()) {
    if (!MyMatches(*e, key)) continue;
    m_vecCache.push_back(e.get());
    if (e->m_strDisplayName.empty()) anyUnnamed = true;
  }
  if (!anyUnnamed) {
    // Newest first within equal pairs, the first of each pair kept.
    std::stable_sort(m_vecCache.begin(), m_vecCache.end(), SortsBefore);
    m_vecCache.erase(std::unique(m_vecCache.begin(), m_vecCache.end(), SamePair), m_vecCache.end());
  } else {
    // An entry without a display name compares by number alone; that order
    // is only defined by inserting one entry after the other.
    std::vector<const Entry*> found;
    found.swap(m_vecCache);
    for (const Entry* e : found) MyInsert(e);
  }
  // Set before the window is checked in MyCopy. Even if that refuses the request, the cache is
  // complete for this key and can serve the next call.
  m_strLastKey = key;
  return MyCopy(list);
}

// A cached entry without a name is compared by number alone, so it also counts as the same pair as
// a named entry with its number. Inserting invalidates the iterator, hence the immediate return.
void CCallLogSearchHelper::MyInsert(const Entry* e) {
  for (auto it = m_vecCache.begin(); it != m_vecCache.end(); ++it) {
    const Entry* cached = *it;
    int byName = cached->m_strDisplayName.empty() ? 0 : cached->m_strDisplayName.compare(e->m_strDisplayName);
    int order = byName != 0 ? byName : cached->m_strRemoteSipName.compare(e->m_strRemoteSipName);
    if (order == 0) return;  // this pair is there already
    if (order > 0) {
      m_vecCache.insert(it, e);
      return;
    }
  }
  m_vecCache.push_back(e);
}

// Makes one counter for each dialled number. The history is newest first, so a counter takes its
// name from the latest call to that number, and the stable sort leaves counters that CompareCal
// ranks equal in that order.
void CCallLogSearchHelper::MyCountRecent(std::vector<stTemp>* counters) const {
  for (const auto& e : m_pModel->EntriesLocked()) {
    if (e->m_nType != CALL_LOG_TYPE_OUTGOING) continue;
    auto it = std::find_if(counters->begin(), counters->end(),
                           [&e](const stTemp& c) { return c.m_strNumber == e->m_strRemoteSipName; });
    if (it == counters->end()) {
      stTemp c;
      c.m_strName = e->m_strDisplayName;
      c.m_strNumber = e->m_strRemoteSipName;
      counters->push_back(c);
      it = std::prev(counters->end());
    }
    ++it->m_nCount;
  }
  std::stable_sort(counters->begin(), counters->end(),
                   [](const stTemp& a, const stTemp& b) { return stTemp::CompareCal(&a, &b); });
}

// Independent of the search cache and its key. The total is the number of different dialled
// numbers, not of calls.
int CCallLogSearchHelper::SearchRecentOutCall(CallLogSearchListData* list) {
  Lock lock(m_pModel->Mutex());
  if (list == nullptr) return 0;
  std::vector<stTemp> counters;
  MyCountRecent(&counters);
  const int total = static_cast<int>(counters.size());
  int from = 0, to = 0;
  if (!CallLogWindow(list->m_nIndexFrom, list->m_nCountToGet, total, &from, &to)) return 0;
  for (int i = from; i < to; ++i) {
    CallLogSearchData row;
    row.m_strName = counters[i].m_strName.empty() ? counters[i].m_strNumber : counters[i].m_strName;
    row.m_strNumber = counters[i].m_strNumber;
    list->m_listData.push_back(row);
  }
  list->m_nTotalCount = total;
  qyxTrace(3, "--Call log search: search recent out count is %d", total);
  return 1;
}

int CCallLogSearchHelper::SearchRecentOutCall(SuperSearchListData* list) {
  Lock lock(m_pModel->Mutex());
  if (list == nullptr) return 0;
  std::vector<stTemp> counters;
  MyCountRecent(&counters);
  const int kMaxRows = 10;
  int from = 0, to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nSearchCount, kMaxRows)) return 0;
  // At most 10 numbers are offered: 25 dialled numbers give 10, and 4 give 4. This is also the
  // total reported to the caller.
  int end = std::min(kMaxRows, static_cast<int>(counters.size()));
  qyxTrace(3, "--Call log search: max index is %d", end);
  for (int i = from; i < end; ++i) {
    SuperSearchItemData row;
    row.m_strDisplayName = counters[i].m_strName.empty() ? counters[i].m_strNumber : counters[i].m_strName;
    row.m_strNumber = counters[i].m_strNumber;
    list->m_listData.push_back(row);
  }
  list->m_nTotalCount = end;
  qyxTrace(3, "--Call log search: search recent out count is %d", end);
  return 1;
}

}  // namespace NS_CALLLOG
