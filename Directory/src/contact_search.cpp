// Local contact search: the narrowing helper, the asynchronous search
// action and the provider of the book's search caches.
#include "contact_search.h"

#include <algorithm>
#include <cctype>

#include "contact_key_index.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

namespace {

// Same rule as in the contact pages: group 0 covers every contact but those of group 1, which
// appear only when group 1 itself is searched.
bool PassesGroup(const CContactGeneralModel::ItemData& c, int group) {
  return c.m_nGroupId == group || (group == 0 && c.m_nGroupId != 1);
}

// The cast is needed because isdigit is undefined for negative char values, such as the bytes of
// UTF-8 letters. A plus sign is not in the set, so "+49" is searched as a name.
bool IsNumberKey(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#'; }

// A number matches from its beginning only: "55" finds "5501" but not "1550".
bool NumberMatch(const CContactGeneralModel::ItemData& c, const std::string& k) {
  return Ressic_StringBeginsWith(c.m_strOfficeNumber, k) || Ressic_StringBeginsWith(c.m_strMobileNumber, k) ||
         Ressic_StringBeginsWith(c.m_strOtherNumber, k);
}

// The window of a page out of n results. No results: an empty page, which
// is a successful search, not a refused window.
bool Window(const ContactGeneralSearchItemListData* result, int n, int* from, int* to) {
  if (n == 0) {
    *from = *to = 0;
    return true;
  }
  return Ressic_GetFromAndToIndex(from, to, result->m_nIndexFrom, result->m_nCountToGet, n);
}

}  // namespace

// ---- Helper -------------------------------------------------------------------

CContactGeneralSearchHelper::CContactGeneralSearchHelper(CContactGeneralModel* model) : m_pModel(model) {}
CContactGeneralSearchHelper::~CContactGeneralSearchHelper() = default;

// The caller must hold m_cache. Mode and last group may keep their values, since with an empty
// last key Search cannot reuse the cache.
void CContactGeneralSearchHelper::MyClearLocked() {
  m_strLastKey.clear();
  m_strCurrentKey.clear();
  m_vecMatches.clear();
}

void CContactGeneralSearchHelper::ResetKey() {
  std::lock_guard<std::mutex> cache(m_cache);
  MyClearLocked();
}

void CContactGeneralSearchHelper::Detach() {
  // Search holds m_serve for its whole run, so this waits until a running search has finished with
  // the book. Later searches see the null model and fail. ResetKey takes m_cache inside m_serve,
  // the same order as in Search.
  std::lock_guard<std::mutex> serve(m_serve);
  m_pModel = nullptr;
  ResetKey();
}

std::string CContactGeneralSearchHelper::GetLastKey() const {
  std::lock_guard<std::mutex> cache(m_cache);
  return m_strLastKey;
}
int CContactGeneralSearchHelper::GetLastGroupId() const {
  std::lock_guard<std::mutex> cache(m_cache);
  return m_nLastGroupId;
}
int CContactGeneralSearchHelper::GetMode() const {
  std::lock_guard<std::mutex> cache(m_cache);
  return m_nMode;
}
// Counts searches that started from the book, by index or by scan. Pages served from the cache and
// narrowed searches do not add to it.
int CContactGeneralSearchHelper::GetFullSearchCount() const {
  std::lock_guard<std::mutex> cache(m_cache);
  return m_nFullSearches;
}

bool CContactGeneralSearchHelper::Search(ContactGeneralSearchItemListData* result, int groupId,
                                         const std::string& key, bool multi) {
  if (result == nullptr || groupId < 0) return false;
  // Locks are taken in the order m_serve, the book's read guard, m_cache. Code that needs more
  // than one of them must keep this order or it can deadlock with a search.
  std::lock_guard<std::mutex> serve(m_serve);
  if (m_pModel == nullptr) return false;
  CContactGeneralModel::CReadGuard guard(*m_pModel);
  std::lock_guard<std::mutex> cache(m_cache);
  // Matches found before the book's last write may point at contacts that
  // have changed since (another group, other numbers): never reuse them.
  if (guard.BookWrites() != m_nBookWrites) {
    MyClearLocked();
    m_nBookWrites = guard.BookWrites();
  }
  // An empty key forgets the cached search and succeeds without adding rows to the result.
  if (key.empty()) {
    MyClearLocked();
    m_nLastGroupId = -1;
    return true;
  }
  // The key as typed goes back to the caller with the result; the lower-case form is the one
  // compared and cached.
  m_strCurrentKey = key;
  const std::string k = Ressic_StringConvert(key, RESSIC_CONVERT_LOWER);
  // The same key and group again, usually for another page: the cached matches are served without
  // searching.
  if (k == m_strLastKey && groupId == m_nLastGroupId)
    return MyCopyResult(*m_pModel, result, groupId, k, multi);
  // Narrowing works only if the key grew by exactly one byte, because every match of the longer
  // key is then among the cached ones. After "jo", "joh" is narrowed; "john" compares its first
  // three bytes "joh" with "jo" and gets a full search, as does going back to "j" or changing the
  // group.
  if (!m_strLastKey.empty() && groupId == m_nLastGroupId && k.compare(0, k.size() - 1, m_strLastKey) == 0 &&
      k.size() == m_strLastKey.size() + 1)
    return MySearchFromResult(*m_pModel, result, groupId, k, multi);
  return MyReSearch(*m_pModel, result, groupId, k, multi);
}

bool CContactGeneralSearchHelper::MyReSearch(const CContactGeneralModel& model,
                                             ContactGeneralSearchItemListData* result, int group,
                                             const std::string& k, bool multi) {
  if (result == nullptr || group < 0 || k.empty()) return false;
  ++m_nFullSearches;
  m_vecMatches.clear();
  // The first character decides the mode for as long as the key grows, so narrowing can use the
  // stored mode without working it out again.
  m_nMode = IsNumberKey(k[0]) ? MODE_NUMBER : MODE_NAME;
  const CContactKeyIndex* index = model.KeyIndexForRead();
  // The index is tried first and supplies matches with their book positions. When there is none,
  // or it does not serve this key, the book is scanned below and the matches carry kNoPos instead.
  if (index != nullptr && index->Find(k, m_nMode == MODE_NUMBER, group, &m_vecScratch, &m_vecMatches)) {
    m_strLastKey = k;
    m_nLastGroupId = group;
    return MyCopyResult(model, result, group, k, multi);
  }
  // In number mode, contacts found by number come before those found by name key, so the latter
  // are gathered apart and appended. The else keeps a contact that matches both ways from being
  // listed twice.
  std::vector<Match> nameMatches;
  for (const auto& entry : model.ContactListForRead()) {
    const CContactGeneralModel::ItemData* c = entry.get();
    if (c == nullptr || !PassesGroup(*c, group)) continue;
    if (m_nMode == MODE_NUMBER) {
      if (NumberMatch(*c, k))
        m_vecMatches.push_back({c, CContactKeyIndex::kNoPos, c->m_nGroupId});
      else if (Ressic_StringBeginsWith(c->m_strNameKey, k))
        nameMatches.push_back({c, CContactKeyIndex::kNoPos, c->m_nGroupId});
    } else if (Ressic_StringBeginsWith(c->m_strDisplayName, k)) {
      m_vecMatches.push_back({c, CContactKeyIndex::kNoPos, c->m_nGroupId});
    }
  }
  m_vecMatches.insert(m_vecMatches.end(), nameMatches.begin(), nameMatches.end());
  // Key and group are stored before the page is cut, so if the window is refused the matches can
  // still serve the next call.
  m_strLastKey = k;
  m_nLastGroupId = group;
  return MyCopyResult(model, result, group, k, multi);
}

bool CContactGeneralSearchHelper::MyCopyResult(const CContactGeneralModel& model,
                                               ContactGeneralSearchItemListData* result, int group,
                                               const std::string& k, bool multi) {
  if (result == nullptr || group < 0 || k.empty()) return false;
  const int n = static_cast<int>(m_vecMatches.size()) * (multi ? 3 : 1);
  int from = 0, to = 0;
  if (!Window(result, n, &from, &to)) return false;
  // Starts at -1 so that the first match gets place 0 and i + 1 is the total at the end, 0 if
  // there was no match. The loop runs past the window to complete that count.
  int i = -1;
  for (const Match& m : m_vecMatches) {
    if (m.c == nullptr) continue;
    ++i;
    if (i < from || i >= to) continue;
    ContactGeneralItemData row;
    if (model.MyID2CGID(&row, *m.c)) result->m_listData.push_back(std::move(row));
  }
  result->m_strKey = m_strCurrentKey;
  result->m_nTotalCount = i + 1;
  return true;
}

bool CContactGeneralSearchHelper::MySearchFromResult(const CContactGeneralModel& model,
                                                     ContactGeneralSearchItemListData* result, int group,
                                                     const std::string& k, bool multi) {
  if (result == nullptr || group < 0 || k.empty()) return false;
  const int n = static_cast<int>(m_vecMatches.size()) * (multi ? 3 : 1);
  int from = 0, to = 0;
  // A refused window returns before anything is narrowed, so the cached matches still belong to
  // the shorter last key.
  if (!Window(result, n, &from, &to)) return false;
  int i = -1;
  // The matches are compacted in place: keep never runs ahead of the match being read, so nothing
  // unread is overwritten, and the leftover tail is erased after the loop. The cached order is
  // preserved.
  auto keep = m_vecMatches.begin();
  // Whether a group's contacts convert, looked up once per group: only the
  // rows of the window are built.
  std::vector<std::pair<int, bool>> groups;
  auto converts = [&](int id) {
    for (const auto& g : groups)
      if (g.first == id) return g.second;
    groups.emplace_back(id, model.MyCanConvertGroup(id));
    return groups.back().second;
  };
  // The matches of an index search carry their book positions: the index
  // marks every contact that matches the longer key and each cached match
  // is kept when its mark is set, without reading its record. (The cache is
  // emptied on every change of the book, so positions and groups are those
  // of the full search.)
  const CContactKeyIndex* index = model.KeyIndexForRead();
  // A cache made by the scan has kNoPos in its matches, so looking at the first one is enough to
  // rule out marking. If Mark declines, the records are compared one by one.
  const bool marked = !m_vecMatches.empty() && m_vecMatches.front().pos != CContactKeyIndex::kNoPos &&
                      index != nullptr && index->Mark(k, m_nMode == MODE_NUMBER, &m_vecScratch);
  const std::uint64_t* bits = m_vecScratch.data();
  const size_t words = m_vecScratch.size();
  for (const Match& m : m_vecMatches) {
    // Uses the group stored with the match, so the record need not be read; the rule is that of
    // PassesGroup.
    bool kept = m.c != nullptr && (m.group == group || (group == 0 && m.group != 1));
    if (kept && marked && m.pos != CContactKeyIndex::kNoPos && (m.pos >> 6) < words) {
      // One bit per contact, 64 to a word: position 70 is bit 6 of word 1. A position beyond the
      // marked words goes to the comparison below instead.
      kept = (bits[m.pos >> 6] >> (m.pos & 63)) & 1u;
    } else if (kept) {
      const CContactGeneralModel::ItemData* c = m.c;
      // Number mode accepts the name key as well as the numbers, just as the full scan does;
      // dropping either would lose matches while typing.
      kept = m_nMode == MODE_NUMBER ? (Ressic_StringBeginsWith(c->m_strNameKey, k) || NumberMatch(*c, k))
                                    : Ressic_StringBeginsWith(c->m_strDisplayName, k);
    }
    if (!kept) continue;
    *keep++ = m;
    // The match stays in the cache for the next longer key, but it gets no row and is not counted
    // in the total.
    if (!converts(m.group)) continue;
    ++i;
    if (i < from || i >= to) continue;
    ContactGeneralItemData row;
    if (model.MyID2CGID(&row, *m.c)) result->m_listData.push_back(std::move(row));
  }
  m_vecMatches.erase(keep, m_vecMatches.end());
  result->m_strKey = m_strCurrentKey;
  result->m_nTotalCount = i + 1;
  // Moved on only now that the cache really holds the matches of the longer key.
  m_strLastKey = k;
  m_nLastGroupId = group;
  return true;
}

// ---- Action -------------------------------------------------------------------

CLocalContactSearchAction::CLocalContactSearchAction()
    : m_pHelper(CLocalSearchProvider::GetInstance()->AsyncHelper()),
      m_pResult(new ContactGeneralSearchItemListData()) {
  SetRequestType(NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH);
}

// Releases this action's share of the helper, which may be the last one if the provider has
// already destroyed its own.
CLocalContactSearchAction::~CLocalContactSearchAction() = default;

bool CLocalContactSearchAction::Exec() { return IsRead() ? Read() : Write(); }

bool CLocalContactSearchAction::Read() {
  // The helper is null if the provider had no asynchronous cache when the action was made; this is
  // reported as a memory error.
  if (!m_pHelper || !m_pResult) {
    SetTaskActionErrorType(NS_TA::TA_MEMORY_ERROR);
    return false;
  }
  m_pResult->m_nIndexFrom = m_nBeginIndex;
  m_pResult->m_nCountToGet = m_nCount;
  // Search appends its rows, so those of an earlier run have to go first.
  m_pResult->m_listData.clear();
  if (!m_pHelper->Search(m_pResult.get(), m_nGroupId, m_strSearch, m_bMultiNumber)) {
    SetTaskActionErrorType(NS_TA::TA_LOCAL_SEARCH_FAILED);
    return false;
  }
  SetTaskActionErrorType(NS_TA::TA_NO_ERROR);
  return true;
}

// A search has nothing to write, so an action set to write fails with its own error type.
bool CLocalContactSearchAction::Write() {
  SetTaskActionErrorType(NS_TA::TA_OPERATION_NOT_SUPPORTED);
  return false;
}

void CLocalContactSearchAction::ResetKey() {
  if (m_pHelper) m_pHelper->ResetKey();
}

// ---- Provider -----------------------------------------------------------------

CLocalSearchProvider* CLocalSearchProvider::GetInstance() {
  // Made on first use and never deleted, so it can still be reached while other static objects are
  // destroyed at exit.
  static CLocalSearchProvider* provider = new CLocalSearchProvider();
  return provider;
}

ISearchCache* CLocalSearchProvider::MyCreate(bool async) {
  // Made in the book's initialisation, when the instance is already set.
  std::shared_ptr<CContactGeneralSearchHelper> helper =
      std::make_shared<CContactGeneralSearchHelper>(CContactGeneralModel::PeekInstance());
  std::lock_guard<std::mutex> lock(m_lock);
  // The provider's share keeps the helper alive; the plain pointer returned is valid until
  // MyDestroy, unless someone else holds a share.
  m_helpers.push_back(helper);
  // The latest asynchronous cache is the one new actions get; actions made earlier keep theirs.
  if (async) m_async = helper;
  return helper.get();
}

void CLocalSearchProvider::MyDestroy(ISearchCache* cache) {
  // Declared outside the locked block so that Detach runs without m_lock. Detach may wait for a
  // running search, and holding m_lock meanwhile would block anyone creating an action.
  std::shared_ptr<CContactGeneralSearchHelper> helper;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it =
        std::find_if(m_helpers.begin(), m_helpers.end(),
                     [&](const std::shared_ptr<CContactGeneralSearchHelper>& h) { return h.get() == cache; });
    // The pointer is only compared, not followed, so destroying a cache that is no longer listed
    // does nothing.
    if (it == m_helpers.end()) return;
    helper = *it;
    m_helpers.erase(it);
    if (m_async == helper) m_async.reset();
  }
  // Actions still queued keep it alive, but it no longer reads the book.
  helper->Detach();
}

ISearchCache* CLocalSearchProvider::CreateSearchHelper() { return MyCreate(false); }
void CLocalSearchProvider::DestroySearchHelper(ISearchCache* helper) { MyDestroy(helper); }
ISearchCache* CLocalSearchProvider::CreateSearchAction() { return MyCreate(true); }
void CLocalSearchProvider::DestroySearchAction(ISearchCache* action) { MyDestroy(action); }

// Turns the plain pointer back into a share of ownership, or null once the cache has been
// destroyed.
std::shared_ptr<CContactGeneralSearchHelper> CLocalSearchProvider::Share(ISearchCache* cache) const {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const auto& h : m_helpers)
    if (h.get() == cache) return h;
  return nullptr;
}

std::shared_ptr<CContactGeneralSearchHelper> CLocalSearchProvider::AsyncHelper() const {
  // The share is copied under the lock, since MyDestroy may reset m_async from another thread.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_async;
}

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CLocalContactSearchAction* TaskAction_CreateLocalContactSearchAction() {
  return NS_TA::CreateObject<NS_DIRECTORY::CLocalContactSearchAction>();
}

int TaskAction_DestroyLocalContactSearchAction(void* action) {
  if (action == nullptr) return 0;
  // A cast from void* adjusts nothing, so the pointer passed in must have been a
  // CLocalContactSearchAction pointer, not one to a base class.
  return static_cast<NS_DIRECTORY::CLocalContactSearchAction*>(action)->Release();
}
