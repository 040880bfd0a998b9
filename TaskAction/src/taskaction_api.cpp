/*
 * Offers running, creating and releasing actions as functions with C linkage that answer null
 * arguments themselves and leave the rest to the manager or to the object's reference count.
 */
#include "TaskAction/taskaction_api.h"

#include "TaskAction/taskaction_thread.h"

using NS_TA::CLocalFileAction;
using NS_TA::CTaskAction;

extern "C" {

bool TaskAction_ExecAction(void* action) {
  if (action == nullptr) return false;
  NS_TA::CTaskActionThreadManager* manager = NS_TA::CTaskActionThreadManager::GetInstance();
  if (manager == nullptr) return false;
  // The cast from void* adjusts nothing, so callers must pass the address of the CTaskAction part.
  return manager->ExecAction(static_cast<CTaskAction*>(action));
}

CLocalFileAction* TaskAction_CreateLocalFileAction(const char* path) {
  if (path == nullptr) return nullptr;
  return NS_TA::CreateObject<CLocalFileAction>(std::string(path));
}

int TaskAction_DestroyLocalFileAction(void* action) {
  if (action == nullptr) return 0;
  // Gives back the count that remains; 0 also stands for a null argument.
  return static_cast<CLocalFileAction*>(action)->Release();
}

}  // extern "C"
