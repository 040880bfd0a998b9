// Remote contact search: synchronous searches over every downloaded entry,
// the caller-name lookup, and the asynchronous search of the current page.
#include "Directory/remote_search.h"

#include <cstdint>
#include <string>

#include "Directory/remote_model.h"
#include "Sorvel/charmap.h"
#include "TaskAction/taskaction_api.h"
#include "TaskAction/taskaction_callback.h"
#include "kolbrin/kolbrin.h"
#include "qyx/sync.h"
#include "qyx/trace.h"
#include "remote_internal.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

namespace {

// Windows: the synchronous searches count up to 2^24 - 1 positions, the
// asynchronous one up to 2^28 - 1.
const int kSyncSearchMax = 16777215;
const int kAsyncSearchMax = 268435455;

// Compares from the start of each number, so key "12" finds "1234" but not "5512". An entry
// without numbers never matches.
bool AnyNumberBeginsWith(const ContactRemoteUnit& unit, const std::string& key) {
  for (const std::string& number : unit.m_listNumber)
    if (Ressic_StringBeginsWith(number, key)) return true;
  return false;
}

// The match of the synchronous searches: an empty key takes every entry.
bool SyncMatches(const ContactRemoteUnit& unit, const std::string& key, int mode) {
  if (key.empty()) return true;
  // The mode comes from ModeOfKey, so digits are tried on the numbers alone here. MyIsMatched,
  // used by the asynchronous search, also tries them on the name.
  if (mode == CContactRemoteSearchHelper::MODE_NUMBER) return AnyNumberBeginsWith(unit, key);
  return Ressic_StringBeginsWith(unit.m_strName, key);
}

}  // namespace

// ---------------------------------------------------------------- conversions

bool CRM2RSID(RemoteSearchItemData* hit, const ContactRemoteMenu* menu) {
  if (hit == nullptr || menu == nullptr) return false;
  // Reset before filling, so that a hit used before carries nothing over: a menu sets only name
  // and type.
  hit->Reset();
  hit->m_strName = menu->m_strName;
  hit->m_nType = ContactRemoteItemBase::TYPE_MENU;
  return true;
}

// Fills a hit from an entry with all its numbers in the entry's order. SearchLocal uses it, while
// MySearchAll builds its hits itself because it picks which numbers go in.
bool CRU2RSID(RemoteSearchItemData* hit, const ContactRemoteUnit* entry) {
  if (hit == nullptr || entry == nullptr) return false;
  hit->Reset();
  hit->m_strName = entry->m_strName;
  hit->m_nType = ContactRemoteItemBase::TYPE_UNIT;
  hit->m_vNumber.assign(entry->m_listNumber.begin(), entry->m_listNumber.end());
  return true;
}

// ---------------------------------------------------------------- helper

int CContactRemoteSearchHelper::ModeOfKey(const std::string& key) {
  // Only the first character decides: "12ab" and "#5" are number keys, while "+49" is a name key
  // because '+' is not in the set. The empty test must come before key[0] is looked at.
  if (key.empty()) return MODE_NONE;
  const char c = key[0];
  if ((c >= '0' && c <= '9') || c == '*' || c == '#') return MODE_NUMBER;
  return MODE_NAME;
}

bool CContactRemoteSearchHelper::MyIsMatched(const ContactRemoteUnit& unit, const std::string& key) const {
  switch (m_nMode) {
    case MODE_NUMBER:
      // In number mode the name is compared too, after conversion to a key string, so a key of
      // digits can find an entry by name or by number. An entry that fits both ways still counts
      // once.
      return Ressic_StringBeginsWith(Sorvel_ToKeyString(unit.m_strName), key) ||
             AnyNumberBeginsWith(unit, key);
    case MODE_NAME:
      return Ressic_StringBeginsWith(unit.m_strName, key);
    default:
      return false;
  }
}

// Searches the page filed under url and everything below it. Hits are appended to data and the
// total is overwritten, so the caller clears the list first, as Read does.
bool CContactRemoteSearchHelper::SearchLocal(RemoteSearchListData* data, const std::string& url) {
  if (data == nullptr || url.empty()) {
    qyxTrace(2, "CContactRemoteSearchHelper::Search Invalid arg pData[0x%x] Url[%s]",
             static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)), url.c_str());
    return false;
  }
  return RemoteRunWithModel([&](CContactRemoteModel* model) {
    int from = 0, to = 0;
    // Turns start index and count into the half-open window [from, to). A refused window ends the
    // search before the lock is taken, with data unchanged.
    if (!Ressic_GetFromAndToIndex(&from, &to, data->m_nIndexFrom, data->m_nCountToGet, kAsyncSearchMax))
      return false;
    const std::string& key = data->m_strKey;
    // An empty key leaves m_nMode as it was, so the helper goes on with the mode of its last
    // search that had a key.
    if (!key.empty()) m_nMode = ModeOfKey(key);
    int index = 0;
    // Held for the whole walk, because the walker follows plain pointers to nodes and items that
    // belong to the tree.
    QYX_BaseHelper::chScopedLock lock(model->m_lock);
    qyxTrace(3, "CContactRemoteSearchHelper::MyReSearchLocal begin");
    // Depth first over the page's children in their (sorted) order.
    struct Walker {
      const CContactRemoteSearchHelper* self;
      const std::string& key;
      RemoteSearchListData* data;
      int from, to;
      int* index;
      // Calls itself for each menu, so the entries below a menu take their positions where the
      // menu stands among its siblings. The menu itself is neither matched nor counted.
      void SearchNode(const CContactRemoteModel::Node* node) const {
        for (const CContactRemoteModel::Node* child : node->GetChildren()) {
          const ContactRemoteItemBase* item = child->GetData().m_pItem;
          if (const ContactRemoteUnit* unit = Base2Unit(item)) {
            if (!self->MyIsMatched(*unit, key)) continue;
            // The position advances for each match, inside the window or not, so that the total
            // comes out complete. With from 2, to 4 and seven matches, the matches at positions 2
            // and 3 are stored and the total is 7.
            const int at = (*index)++;
            if (at >= from && at < to) {
              RemoteSearchItemData hit;
              CRU2RSID(&hit, unit);
              data->m_listData.push_back(hit);
            }
          } else if (Base2Menu(item) != nullptr) {
            SearchNode(child);
          }
        }
      }
    };
    // A page that is not in the tree is no error: the search succeeds with no hits and a total of
    // 0.
    if (const CContactRemoteModel::Node* node = model->m_tree.Find(url)) {
      Walker walker{this, key, data, from, to, &index};
      walker.SearchNode(node);
    }
    qyxTrace(3, "CContactRemoteSearchHelper::MyReSearchLocal end");
    data->m_nTotalCount = index;
    return true;
  });
}

// ---------------------------------------------------------------- action

CContactRemoteSearchAction::CContactRemoteSearchAction()
    : m_pResult(new RemoteSearchListData), m_pSearch(new CContactRemoteSearchHelper) {
  SetRequestType(NS_TA::TA_REQUEST_REMOTE_CONTACT_SEARCH);
}

// The action owns both objects from its constructor on. What callers get from the list getters are
// copies, which stay valid after this.
CContactRemoteSearchAction::~CContactRemoteSearchAction() {
  delete m_pResult;
  delete m_pSearch;
}

// MySearchLocal marks its actions as reads, so they end up in Read. Write only reports that the
// operation is not supported.
bool CContactRemoteSearchAction::Exec() { return IsRead() ? Read() : Write(); }

bool CContactRemoteSearchAction::Read() {
  if (m_pResult == nullptr || m_pSearch == nullptr) {
    SetTaskActionErrorType(NS_TA::TA_MEMORY_ERROR);
    return false;
  }
  // SearchLocal appends to the list, so hits of an earlier run have to go first.
  m_pResult->m_listData.clear();
  m_pResult->m_nTotalCount = 0;
  // MySearchLocal sets this flag before it starts the action. Without it no search is made and the
  // result stays empty.
  if (!m_bSearchLocal) return false;
  const bool ok = m_pSearch->SearchLocal(m_pResult, m_strUrl);
  // A failed search hands out an empty result with total 0, never a partial one.
  if (!ok) {
    m_pResult->m_listData.clear();
    m_pResult->m_nTotalCount = 0;
  }
  SetTaskActionErrorType(ok ? NS_TA::TA_NO_ERROR : NS_TA::TA_OTHER_ERROR);
  return ok;
}

bool CContactRemoteSearchAction::Write() {
  SetTaskActionErrorType(NS_TA::TA_OPERATION_NOT_SUPPORTED);
  return false;
}

// Guard at the top of each accessor below: without a result object it reports the failure and
// returns the fallback. An empty argument leaves a plain return, which the void setters need.
#define REMOTE_SEARCH_RESULT_OR(fallback)                                             \
  if (m_pResult == nullptr) {                                                         \
    qyxErrorMessage(0, "ContactRemoteSearchAction", __LINE__, "m_pResult != __null"); \
    return fallback;                                                                  \
  }

void CContactRemoteSearchAction::SetKey(const std::string& key) {
  REMOTE_SEARCH_RESULT_OR()
  m_pResult->m_strKey = key;
}
std::string CContactRemoteSearchAction::GetKey() const {
  REMOTE_SEARCH_RESULT_OR(std::string())
  return m_pResult->m_strKey;
}
void CContactRemoteSearchAction::SetFromIndex(int index) {
  REMOTE_SEARCH_RESULT_OR()
  m_pResult->m_nIndexFrom = index;
}
int CContactRemoteSearchAction::GetFromIndex() const {
  REMOTE_SEARCH_RESULT_OR(0)
  return m_pResult->m_nIndexFrom;
}
void CContactRemoteSearchAction::SetCountToGet(int count) {
  REMOTE_SEARCH_RESULT_OR()
  m_pResult->m_nCountToGet = count;
}
int CContactRemoteSearchAction::GetCountToGet() const {
  REMOTE_SEARCH_RESULT_OR(0)
  return m_pResult->m_nCountToGet;
}
void CContactRemoteSearchAction::SetTotalCount(int count) {
  REMOTE_SEARCH_RESULT_OR()
  m_pResult->m_nTotalCount = count;
}
int CContactRemoteSearchAction::GetTotalCount() const {
  REMOTE_SEARCH_RESULT_OR(0)
  return m_pResult->m_nTotalCount;
}
// Replaces the whole list and leaves the total alone. The total has to be set separately, since
// the list may hold just the window of a longer result.
void CContactRemoteSearchAction::SetResultList(const std::list<RemoteSearchItemData>& list) {
  REMOTE_SEARCH_RESULT_OR()
  m_pResult->m_listData = list;
}
std::list<RemoteSearchItemData> CContactRemoteSearchAction::GetResultList() const {
  REMOTE_SEARCH_RESULT_OR(std::list<RemoteSearchItemData>())
  return m_pResult->m_listData;
}
RemoteSearchListData CContactRemoteSearchAction::GetResultListData() const {
  REMOTE_SEARCH_RESULT_OR(RemoteSearchListData())
  return *m_pResult;
}

#undef REMOTE_SEARCH_RESULT_OR

// ---------------------------------------------------------------- model

bool CContactRemoteModel::MySearchAll(RemoteSearchListData* list, bool oneNumber, const char* name) {
  // Common part of both synchronous searches over the whole tree. The flag oneNumber decides what
  // a position is: an entry when true, a single number when false. Window and total are counted in
  // that unit. Hits are appended to whatever the list already holds.
  if (list == nullptr) return false;
  qyxTrace(3, "%s search [%s] begin", name, list->m_strKey.c_str());
  int from = 0, to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, kSyncSearchMax))
    return false;
  const std::string& key = list->m_strKey;
  const int mode = CContactRemoteSearchHelper::ModeOfKey(key);
  int index = 0;
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it) {
      const ItemData& data = *it;
      const ContactRemoteUnit* unit = Base2Unit(data.m_pItem);
      // Only entries filed with status FDS_SUCCEED take part; menus and soft keys drop out because
      // Base2Unit gives null for them.
      if (data.m_eStatus != FDS_SUCCEED || unit == nullptr) continue;
      if (!SyncMatches(*unit, key, mode)) continue;
      if (oneNumber) {
        const int at = index++;
        if (at % 100 == 0) qyxTrace(3, "RCTree iterate nIndex[%d]", at);
        if (at < from || at >= to) continue;
        RemoteSearchItemData hit;
        hit.m_strName = unit->m_strName;
        // For a number key this becomes the first number that fits: key "12" with numbers "55",
        // "123", "124" gives "123". For a name key or an empty key it stays empty, and is still
        // added, so each hit here has exactly one number string.
        std::string number;
        if (mode == CContactRemoteSearchHelper::MODE_NUMBER) {
          for (const std::string& n : unit->m_listNumber)
            if (Ressic_StringBeginsWith(n, key)) {
              number = n;
              break;
            }
        }
        hit.m_vNumber.push_back(number);
        list->m_listData.push_back(hit);
      } else {
        RemoteSearchItemData hit;
        hit.m_strName = unit->m_strName;
        // Each number takes a position of its own, so the window can cut through an entry. With
        // from 2 and to 4, an entry with three numbers keeps its third (position 2) and the next
        // entry its first (position 3). The hit is added whether or not any of its numbers fell
        // inside.
        for (const std::string& n : unit->m_listNumber) {
          const int at = index++;
          if (at % 100 == 0) qyxTrace(3, "RCTree iterate nIndex[%d]", at);
          if (at >= from && at < to) hit.m_vNumber.push_back(n);
        }
        list->m_listData.push_back(hit);
      }
    }
  }
  // The total counts entries when oneNumber is set and numbers otherwise, in both cases beyond the
  // window too.
  list->m_nTotalCount = index;
  qyxTrace(3, "%s search [%s] end", name, list->m_strKey.c_str());
  return true;
}

bool CContactRemoteModel::SearchWithMultNumber(RemoteSearchListData* list) {
  return MySearchAll(list, false, "SearchWithMultNumber");
}

bool CContactRemoteModel::SearchWithOneNumber(RemoteSearchListData* list) {
  return MySearchAll(list, true, "SearchWithOneNumber");
}

// The key is spelled as the setting is read; another spelling here would read another setting. Any
// value other than 1 counts as off.
bool CContactRemoteModel::IsSearchOn() { return kolbrin_GetConfigInt("RemoteDirectorySearchSwtich") == 1; }

std::string CContactRemoteModel::GetContactNameByNumber(const std::string& number) {
  // Checked before the lock is taken, so a lookup that is switched off does not wait for the tree.
  if (number.empty() || !IsSearchOn()) return std::string();
  QYX_BaseHelper::chScopedLock lock(m_lock);
  for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it) {
    const ItemData& data = *it;
    if (data.m_eStatus != FDS_SUCCEED) continue;
    const ContactRemoteUnit* unit = Base2Unit(data.m_pItem);
    if (unit == nullptr) continue;
    // The whole number must be equal, unlike the prefix match of the searches: "0123" does not
    // find "123". If several entries share a number, the first in tree order gives the name.
    for (const std::string& n : unit->m_listNumber)
      if (n == number) return unit->m_strName;
  }
  return std::string();
}

bool CContactRemoteModel::SearchAsync(const std::string& key, int fromIndex, int count,
                                      NS_TA::CTaskActionCallbackBase* callback) {
  return MySearchLocal(key, fromIndex, count, callback);
}

bool CContactRemoteModel::MySearchLocal(const std::string& key, int fromIndex, int count,
                                        NS_TA::CTaskActionCallbackBase* callback) {
  // The hits are delivered through the callback alone, so a search without one could not report
  // anything.
  if (callback == nullptr) {
    qyxTrace(2, "CContactRemoteModel::MySearchLocal no callback, search refused");
    return false;
  }
  CContactRemoteSearchAction* action = TaskAction_CreateRemoteContactSearchAction();
  if (action == nullptr) {
    qyxTrace(1, "CContactRemoteModel::MySearchLocal pTaskAction == NULL");
    return false;
  }
  // The map is keyed by the base pointer because MySearchCallBack receives the action as that type
  // and looks it up by address.
  NS_TA::CTaskAction* base = action;
  auto iter = m_mapCallBack.find(base);
  if (iter != m_mapCallBack.end()) {
    qyxErrorMessage(0, "ContactRemoteModel", __LINE__, "iter == m_mapCallBack.end()");
    TaskAction_DestroyRemoteContactSearchAction(action);
    return false;
  }
  // Registered before the action is started, so that the delivery finds its requester however soon
  // it comes.
  m_mapCallBack[base] = callback;
  action->SetKey(key);
  action->SetFromIndex(fromIndex);
  action->SetCountToGet(count);
  // The model receives the finished action itself, then passes a copy of it to the requester in
  // MySearchCallBack.
  action->SetCallback(this);
  action->SetUrl(m_strCurrentUrl);
  action->SetSearchLocal(true);
  action->SetRead(true);
  action->SetSync(false);
  // A true result only means that the search was accepted; whether it succeeded is told later by
  // the error type of the delivered action.
  if (!TaskAction_ExecAction(base)) {
    // Never delivered: forget it and drop the reference kept for the delivery.
    m_mapCallBack.erase(base);
    TaskAction_DestroyRemoteContactSearchAction(action);
    return false;
  }
  return true;
}

bool CContactRemoteModel::MySearchCallBack(NS_TA::CTaskAction* action) {
  if (action == nullptr) {
    qyxTrace(1, "CContactRemoteModel::MySearchCallBack pTaskAction == NULL");
    return false;
  }
  // An action that is not in the map has no requester waiting, so its result is dropped.
  auto iter = m_mapCallBack.find(action);
  if (iter == m_mapCallBack.end()) {
    qyxTrace(2, "CContactRemoteModel::MySearchCallBack search without requester dropped");
    return false;
  }
  NS_TA::CTaskActionCallbackBase* callback = iter->second;
  // Removed before the call, so that the requester may search again from it.
  m_mapCallBack.erase(iter);
  CContactRemoteSearchAction* first = dynamic_cast<CContactRemoteSearchAction*>(action);
  if (first == nullptr) return true;
  CContactRemoteSearchAction* second = TaskAction_CreateRemoteContactSearchAction();
  if (second == nullptr) return true;
  // The requester gets a second action with request, hits and total copied over, not the one that
  // was executed. The total goes along because the list may hold only part of it, such as 10 hits
  // out of 250.
  second->SetKey(first->GetKey());
  second->SetFromIndex(first->GetFromIndex());
  second->SetCountToGet(first->GetCountToGet());
  second->SetTotalCount(first->GetTotalCount());
  second->SetResultList(first->GetResultList());
  second->SetUrl(first->GetUrl());
  // Carries the outcome over, so the requester can tell a failed search from one that found
  // nothing; both have an empty list.
  second->SetTaskActionErrorType(first->GetTaskActionErrorType());
  second->SetSync(false);
  qyxTrace(3, "CContactRemoteModel::MySearchCallBack begin to callback UI");
  callback->OnTaskActionCallback(second);
  // The reference made here is dropped as soon as the callback returns, so the requester should
  // take what it needs during the call.
  TaskAction_DestroyRemoteContactSearchAction(second);
  return true;
}

// ---------------------------------------------------------------- controller

bool CContactRemoteController::SearchWithMultNumber(RemoteSearchListData* list) {
  // The controller keeps no search state of its own: this and the calls below go straight to the
  // one model instance.
  return CContactRemoteModel::GetInstance()->SearchWithMultNumber(list);
}
bool CContactRemoteController::SearchWithOneNumber(RemoteSearchListData* list) {
  return CContactRemoteModel::GetInstance()->SearchWithOneNumber(list);
}
std::string CContactRemoteController::GetContactNameByNumber(const std::string& number) {
  return CContactRemoteModel::GetInstance()->GetContactNameByNumber(number);
}
bool CContactRemoteController::IsSearchOn() { return CContactRemoteModel::GetInstance()->IsSearchOn(); }
bool CContactRemoteController::SearchAsync(const std::string& key, int fromIndex, int count,
                                           NS_TA::CTaskActionCallbackBase* callback) {
  return CContactRemoteModel::GetInstance()->SearchAsync(key, fromIndex, count, callback);
}

}  // namespace NS_DIRECTORY

// Each action obtained here is given back through TaskAction_DestroyRemoteContactSearchAction, not
// with delete.
NS_DIRECTORY::CContactRemoteSearchAction* TaskAction_CreateRemoteContactSearchAction() {
  return NS_TA::CreateObject<NS_DIRECTORY::CContactRemoteSearchAction>();
}

void TaskAction_DestroyRemoteContactSearchAction(NS_DIRECTORY::CContactRemoteSearchAction* action) {
  // Gives up one reference instead of deleting the action outright. Null is accepted and ignored.
  if (action != nullptr) action->Release();
}
