#pragma once
// The services the local address book calls in other parts of the system
// (internal to the library: its tests install doubles), each behind a small
// interface so that the real service can be put in place by its own library
// (or a test double by a test):
//  - the call history (display names of call-log entries),
//  - the search caches that hold pointers into the book's contact list,
//  - the background reload of the two local files,
//  - GUI notifications and the thread timer of the book.
// None is owned by the book. With no service installed the calls do nothing,
// except for the call history, whose default is the process's call-log
// library (CallLog_UpdateLog, CallLog_ResetLogContactName and
// CCallLogController::UpdateDispName, resolved in the host; nothing in a
// process without it), the platform, whose default is the process's message-handler
// library and thread timers, the search caches, whose default is the local
// contact search (contact_search.h), and the reloader, whose default is the
// book's own CContactLocalReloader (contact_reloader.h).
#include <list>
#include <string>

#include "Directory/contact_records.h"

namespace NS_DIRECTORY {

class CContactGeneralModel;
struct LocalReloadResult;

// The call history's operations that the book calls.
class ICallLogService {
 public:
  virtual ~ICallLogService() = default;
  // CallLog_UpdateLog: entries with one of the numbers take the name.
  virtual int UpdateLog(const CallLogUpdateData& data) = 0;
  // CallLog_ResetLogContactName: every entry shows its number again.
  virtual int ResetLogContactName() = 0;
  // CCallLogController::UpdateDispName: one call for a reloaded book.
  virtual void UpdateDispName(const std::list<SuperSearchItemData>& pairs) = 0;
};

// A search cache holding pointers into the book's contact list. The book
// calls ResetKey while it holds its guard exclusively (see
// CContactGeneralModel::CReadGuard), so ResetKey must never wait for a lock
// that a search holds while that search waits for the guard: searches take
// the book's guard first, their own lock second.
class ISearchCache {
 public:
  virtual ~ISearchCache() = default;
  virtual void ResetKey() = 0;
};

// Makes the book's two caches: the helper of its synchronous searches and
// its asynchronous search action. Called in the book's initialisation and
// finalisation on the GUI thread.
class ISearchCacheProvider {
 public:
  virtual ~ISearchCacheProvider() = default;
  virtual ISearchCache* CreateSearchHelper() = 0;
  virtual void DestroySearchHelper(ISearchCache* helper) = 0;
  virtual ISearchCache* CreateSearchAction() = 0;
  virtual void DestroySearchAction(ISearchCache* action) = 0;
};

// Starts the background reload of both files (group and contact file, both
// logical paths). True when the reload was accepted; its result is handed
// later, on the GUI thread, to CContactGeneralModel::OnLocalReloadResult.
class ILocalReloader {
 public:
  virtual ~ILocalReloader() = default;
  virtual bool StartReload(CContactGeneralModel* model, const std::string& groupPath,
                           const std::string& contactPath) = 0;
};

// GUI notifications and the thread timer of the GUI thread.
class IDirectoryPlatform {
 public:
  virtual ~IDirectoryPlatform() = default;
  virtual void NotifyApp(bool sync, unsigned msg, unsigned wParam, unsigned lParam) = 0;
  virtual void SetTimer(unsigned timerId, unsigned periodMs) = 0;
  virtual void KillTimer(unsigned timerId) = 0;
};

// Installing a service (null: none). Install them before the book is made.
void SetCallLogService(ICallLogService* service);
ICallLogService* GetCallLogService();
void SetSearchCacheProvider(ISearchCacheProvider* provider);
ISearchCacheProvider* GetSearchCacheProvider();
void SetLocalReloader(ILocalReloader* reloader);
ILocalReloader* GetLocalReloader();
void SetDirectoryPlatform(IDirectoryPlatform* platform);
IDirectoryPlatform* GetDirectoryPlatform();

}  // namespace NS_DIRECTORY
