#pragma once
// Exported function interface of the task-action library (plain, unmangled
// names). Texts are zero-terminated.
//
// A new action starts synchronous, reading, without a callback and with
// result code 80. Set the sync flag, the direction and the callback, then
// hand it to TaskAction_ExecAction: a synchronous action runs at once on the
// calling thread and its result is the return value; an asynchronous one is
// queued on a worker and true means "queued" - the result arrives later in
// the receiver's OnTaskActionCallback, on the receiver's own thread. The
// creator may drop its reference with the destroy function at any time; the
// action lives until the worker and the delivery are done with it.
#include <cstddef>

#include "TaskAction/file_action.h"
#include "TaskAction/taskaction.h"

extern "C" {

// Executes the action (a NS_TA::CTaskAction, or an object whose first base is
// one); false for null.
bool TaskAction_ExecAction(void* action);

// A new local file action on the (logical) path, holding one reference;
// null for a null path.
NS_TA::CLocalFileAction* TaskAction_CreateLocalFileAction(const char* path);
// Drops one reference; the remaining count, 0 for null.
int TaskAction_DestroyLocalFileAction(void* action);

}  // extern "C"

// Typed form: a pointer to any action converts to its CTaskAction part
// correctly, whatever the action's other bases are.
inline bool TaskAction_ExecAction(NS_TA::CTaskAction* action) {
  return TaskAction_ExecAction(static_cast<void*>(action));
}
inline bool TaskAction_ExecAction(std::nullptr_t) { return false; }
