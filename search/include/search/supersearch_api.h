#pragma once
// The unified search's exported plain functions.
#include <string>

#include "shared/calllog_records.h"

namespace NS_TA {
class CTaskActionCallbackBase;
}
namespace NS_SS {
class CSuperSearchAction;
class CSuperSearchCBData;
}  // namespace NS_SS

extern "C" {

// Creates the controller (sources, engine, message handlers) when needed and
// starts the remote phonebook downloads; false only without a controller.
bool SuperSearch_PreInit();
// Queues one search of key for the window [fromIndex, fromIndex + count)
// (count 0: every row); pages arrive later at the receiver, on its thread.
// False for a null receiver (nothing queued) or when it cannot be queued.
bool SuperSearch_SearchUnion(const std::string& key, int fromIndex, int count,
                             NS_TA::CTaskActionCallbackBase* receiver);
// A new engine / result carrier holding one reference, made by the factory
// (the last release deletes it); the destroy functions drop one reference
// and ignore null.
NS_SS::CSuperSearchAction* SuperSearch_CreateSearchAction();
void SuperSearch_DestroySearchAction(NS_SS::CSuperSearchAction* action);
NS_SS::CSuperSearchCBData* SuperSearch_CreateSearchCBAction();
void SuperSearch_DestroySearchCBAction(NS_SS::CSuperSearchCBData* data);
// The most called outgoing numbers (the call history's answer).
bool SuperSearch_SearchRecentOutCall(CallLogSearchListData* list);
// "SuperSearchRecentSwitch" is 1.
bool SuperSearch_IsRecentSearchOpen();

}  // extern "C"
