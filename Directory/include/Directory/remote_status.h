#pragma once
// The phone status the remote phonebook raises (18, remote phonebook
// failure) goes through this seam. By default it calls the status library's
// Sorvel_AddStatus / Sorvel_RemoveStatus; tests put their own recorder in.
#include <string>

namespace NS_DIRECTORY {

constexpr int kRemotePhonebookFailureStatus = 18;

struct RemoteStatusHooks {
  void (*add)(int id, const std::string& text) = nullptr;
  void (*remove)(int id) = nullptr;
};

// Replace the hooks; both null gives back the default.
void RemoteStatus_SetHooks(const RemoteStatusHooks& hooks);
void RemoteStatus_Add(int id, const std::string& text);
void RemoteStatus_Remove(int id);

}  // namespace NS_DIRECTORY
