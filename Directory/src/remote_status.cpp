// Status seam of the remote phonebook.
#include "Directory/remote_status.h"

#include <atomic>

// The status library's functions, taken weak so the directory links and
// runs even where the status manager is not part of the process.
#include "Sorvel/statusmanager.h"
#pragma weak Sorvel_AddStatus
#pragma weak Sorvel_RemoveStatus

namespace NS_DIRECTORY {

namespace {

void DefaultAdd(int id, const std::string& text) {
  if (Sorvel_AddStatus != nullptr) Sorvel_AddStatus(id, text);
}
void DefaultRemove(int id) {
  if (Sorvel_RemoveStatus != nullptr) Sorvel_RemoveStatus(id);
}

std::atomic<void (*)(int, const std::string&)> g_add{&DefaultAdd};
std::atomic<void (*)(int)> g_remove{&DefaultRemove};

}  // namespace

void RemoteStatus_SetHooks(const RemoteStatusHooks& hooks) {
  g_add = hooks.add ? hooks.add : &DefaultAdd;
  g_remove = hooks.remove ? hooks.remove : &DefaultRemove;
}

void RemoteStatus_Add(int id, const std::string& text) { g_add.load()(id, text); }
void RemoteStatus_Remove(int id) { g_remove.load()(id); }

}  // namespace NS_DIRECTORY
