#include "directory_services.h"

#include <atomic>

#include "CallLog/calllog_api.h"
#include "CallLog/calllog_controller.h"
#include "contact_search.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#ifdef DIRECTORY_HAVE_MSGHANDLER
#include "qyxmsghandler/qyxmsghandler.h"
#endif

namespace NS_DIRECTORY {
namespace {
std::atomic<ICallLogService*> g_callLog{nullptr};
std::atomic<ISearchCacheProvider*> g_searchProvider{nullptr};
std::atomic<ILocalReloader*> g_reloader{nullptr};
std::atomic<IDirectoryPlatform*> g_platform{nullptr};

// The process's own services: notifications through the message-handler
// library, thread timers of the calling (GUI) thread.
class CProcessPlatform : public IDirectoryPlatform {
 public:
  void NotifyApp(bool sync, unsigned msg, unsigned wParam, unsigned lParam) override {
#ifdef DIRECTORY_HAVE_MSGHANDLER
    QyxMsgHandler_NotifyApp(sync, msg, wParam, lParam);
#else
    qyxTrace(3, "[DIRECTORY] notify %u (%u, %u)", msg, wParam, lParam);
#endif
  }
  void SetTimer(unsigned timerId, unsigned periodMs) override {
    timerSetThreadTimer(static_cast<std::intptr_t>(timerId), static_cast<int>(periodMs));
  }
  void KillTimer(unsigned timerId) override { timerKillThreadTimer(static_cast<std::intptr_t>(timerId)); }
};
CProcessPlatform g_processPlatform;

// The call history of the process (the call-log library, resolved in the
// host). A process without it (the book's own tests) leaves the names
// unresolved: the weak references are null and nothing is sent.
#pragma weak CallLog_UpdateLog
#pragma weak CallLog_ResetLogContactName
class CHostCallLog : public ICallLogService {
 public:
  static bool Present() { return &CallLog_UpdateLog != nullptr && &CallLog_ResetLogContactName != nullptr; }
  int UpdateLog(const CallLogUpdateData& data) override { return Present() ? CallLog_UpdateLog(&data) : 0; }
  int ResetLogContactName() override { return Present() ? CallLog_ResetLogContactName() : 0; }
  void UpdateDispName(const std::list<SuperSearchItemData>& pairs) override {
    if (Present()) NS_CALLLOG::CCallLogController::GetInstance()->UpdateDispName(pairs);
  }
};
CHostCallLog g_hostCallLog;
}  // namespace

void SetCallLogService(ICallLogService* service) { g_callLog = service; }
// The process's call history unless another service was installed.
ICallLogService* GetCallLogService() {
  ICallLogService* service = g_callLog;
  return service != nullptr ? service : &g_hostCallLog;
}
void SetSearchCacheProvider(ISearchCacheProvider* provider) { g_searchProvider = provider; }
// The local search's caches unless another provider was installed.
ISearchCacheProvider* GetSearchCacheProvider() {
  ISearchCacheProvider* provider = g_searchProvider;
  return provider != nullptr ? provider : CLocalSearchProvider::GetInstance();
}
void SetLocalReloader(ILocalReloader* reloader) { g_reloader = reloader; }
ILocalReloader* GetLocalReloader() { return g_reloader; }
void SetDirectoryPlatform(IDirectoryPlatform* platform) { g_platform = platform; }
IDirectoryPlatform* GetDirectoryPlatform() {
  IDirectoryPlatform* platform = g_platform;
  return platform != nullptr ? platform : &g_processPlatform;
}

}  // namespace NS_DIRECTORY
