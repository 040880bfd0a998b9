// The book's search entry points: synchronous searches with its own helper,
// asynchronous ones as a new search action per request.
#include <memory>

#include "Directory/contact_general_model.h"
#include "Sorvel/rerror.h"
#include "TaskAction/taskaction_api.h"
#include "contact_search.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "shared/errorids.h"

namespace NS_DIRECTORY {

namespace {
// Turns a search request for one contact group, named by click action or group name, into a run of
// a search helper. The four Search variants refuse while the book is reloading, then resolve the
// group to an id and give up on a negative one. MySearch works on the caller's thread and fills
// the caller's record. MySearchAsync packs the request into a fresh action and queues it, so the
// rows arrive in that action's own record, which the callback reads.
const char kClickPattern[] = "local_contact_x";

// Sets the error id as well, so an entry point can return false directly and its caller can still
// tell a reload from a failed search.
bool Syncing(bool reloading) {
  if (!reloading) return false;
  Sorvel_SetErrorId(DIR_ERR_SYNCING);
  return true;
}

// Share knows the default provider's helpers only, so a cache made by another installed provider
// gives null: a synchronous search then fails, and an asynchronous action runs without a helper
// and ends with error 40.
std::shared_ptr<CContactGeneralSearchHelper> Shared(ISearchCacheProvider* provider, ISearchCache* cache) {
  if (cache == nullptr || provider != CLocalSearchProvider::GetInstance()) return nullptr;
  return CLocalSearchProvider::GetInstance()->Share(cache);
}
}  // namespace

bool CContactGeneralModel::MySearch(ContactGeneralSearchItemListData* result, int groupId,
                                    const std::string& key, bool multi) {
  std::shared_ptr<CContactGeneralSearchHelper> helper;
  {
    // The unified search calls in from its worker: the pointer is read
    // under the guard and the helper kept alive for this search.
    CReadGuard guard(*this);
    helper = Shared(m_pSearchProvider, m_pSearchHelper);
  }
  if (!helper) return false;
  // The guard must be released by now: Search takes the serving lock first and the guard second,
  // and holding the guard across this call would reverse that order and could deadlock.
  return helper->Search(result, groupId, key, multi);
}

bool CContactGeneralModel::Search(ContactGeneralSearchItemListData* result, const std::string& clickAction,
                                  const std::string& key) {
  if (Syncing(m_bReloading)) return false;
  const int id = Ressic_ParseIdByClickAction(clickAction, kClickPattern);
  if (id < 0) return false;
  return MySearch(result, id, key, false);
}

bool CContactGeneralModel::SearchWithMutlNumber(ContactGeneralSearchItemListData* result,
                                                const std::string& clickAction, const std::string& key) {
  if (Syncing(m_bReloading)) return false;
  const int id = Ressic_ParseIdByClickAction(clickAction, kClickPattern);
  if (id < 0) return false;
  return MySearch(result, id, key, true);
}

bool CContactGeneralModel::MySearchAsync(int groupId, const std::string& key, int fromIndex, int count,
                                         bool multi, NS_TA::CTaskActionCallbackBase* callback) {
  CLocalContactSearchAction* action = TaskAction_CreateLocalContactSearchAction();
  if (action == nullptr) return false;
  // Changes of the book run on this thread, so the pointer is stable here.
  action->SetSearchHelper(Shared(m_pSearchProvider, m_pSearchAction));
  // The whole request is set before the action is queued, because the worker may start on it at
  // once.
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(callback);
  action->SetSearchString(key);
  action->SetShowMutlNumber(multi);
  action->SetSearchGroupId(groupId);
  action->SetSearchBeginIndex(fromIndex);
  action->SetSearchCount(count);
  const bool queued = TaskAction_ExecAction(action);
  // The worker and the delivery hold references of their own.
  TaskAction_DestroyLocalContactSearchAction(action);
  return queued;
}

bool CContactGeneralModel::SearchAsync(const std::string& clickAction, const std::string& key, int fromIndex,
                                       int count, NS_TA::CTaskActionCallbackBase* callback) {
  if (Syncing(m_bReloading)) return false;
  const int id = Ressic_ParseIdByClickAction(clickAction, kClickPattern);
  if (id < 0) return false;
  qyxTrace(3, "--Local contact: search group id %d", id);
  return MySearchAsync(id, key, fromIndex, count, false, callback);
}

bool CContactGeneralModel::SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* result,
                                                     const std::string& groupName, const std::string& key,
                                                     NS_TA::CTaskActionCallbackBase* callback) {
  if (Syncing(m_bReloading)) return false;
  if (result == nullptr) return false;
  const int id = MyGName2Id(groupName);
  if (id < 0) return false;
  // The caller's record only supplies the window here; no row is written to it.
  return MySearchAsync(id, key, result->m_nIndexFrom, result->m_nCountToGet, true, callback);
}

}  // namespace NS_DIRECTORY
