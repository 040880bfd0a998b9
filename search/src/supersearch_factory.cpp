// The carrier and engine factories and the recent-calls switch.
#include "CallLog/calllog_api.h"
#include "kolbrin/kolbrin.h"
#include "search/supersearch_action.h"
#include "search/supersearch_api.h"

// The reference taken here belongs to the caller and goes back through
// SuperSearch_DestroySearchAction. That call releases and does not delete, so an engine the worker
// still references outlives it.
NS_SS::CSuperSearchAction* SuperSearch_CreateSearchAction() {
  auto* action = new NS_SS::CSuperSearchAction();
  NS_TA::CTaskAction* task = action;
  task->AddRef();
  task->SetCreatFlag(true);
  return action;
}

void SuperSearch_DestroySearchAction(NS_SS::CSuperSearchAction* action) {
  if (action != nullptr) static_cast<NS_TA::CTaskAction*>(action)->Release();
}

NS_SS::CSuperSearchCBData* SuperSearch_CreateSearchCBAction() {
  return NS_TA::CreateObject<NS_SS::CSuperSearchCBData>();
}

void SuperSearch_DestroySearchCBAction(NS_SS::CSuperSearchCBData* data) {
  if (data != nullptr) data->Release();
}

bool SuperSearch_SearchRecentOutCall(CallLogSearchListData* list) {
  return CallLog_SearchRecentOutCall(list) != 0;
}

// Just the value 1 opens the recent search; 0, 2 or a negative setting keeps it closed.
bool SuperSearch_IsRecentSearchOpen() { return kolbrin_GetConfigInt("SuperSearchRecentSwitch") == 1; }
