#include "sorvel_platform.h"

#include "kolbrin/kolbrin.h"

#ifdef SORVEL_MSG_STANDIN
#include <mutex>
#include <vector>

#include "sorvel_standin.h"
#endif

namespace NS_CU {
namespace platform {

std::string GetConfigString(const char* key) { return kolbrin_GetConfigString(key); }

int GetConfigInt(const char* key) { return kolbrin_GetConfigInt(key); }

bool SetConfigString(const char* key, const std::string& value) {
  return kolbrin_SetAccepted(kolbrin_SetConfigString(key, value));
}

#ifdef SORVEL_MSG_STANDIN

namespace {
struct Registration {
  unsigned int first;
  unsigned int last;
  MsgHandler handler;
};
std::mutex g_busLock;
std::vector<Registration> g_handlers;
std::vector<standin::Notification> g_notifications;
}  // namespace

void NotifyAppEx(bool sync, unsigned int msg, unsigned int wParam, unsigned int lParam, int size,
                 const void* data) {
  std::lock_guard<std::mutex> lock(g_busLock);
  standin::Notification n{msg, wParam, lParam, std::string()};
  if (data != nullptr && size > 0) n.data.assign(static_cast<const char*>(data), size);
  g_notifications.push_back(n);
}

void RegisterHandler(unsigned int first, unsigned int last, MsgHandler handler) {
  std::lock_guard<std::mutex> lock(g_busLock);
  g_handlers.push_back({first, last, handler});
}

void UnregisterHandler(unsigned int first, unsigned int last, MsgHandler handler) {
  std::lock_guard<std::mutex> lock(g_busLock);
  for (auto it = g_handlers.begin(); it != g_handlers.end(); ++it) {
    if (it->first == first && it->last == last && it->handler == handler) {
      g_handlers.erase(it);
      return;
    }
  }
}

unsigned int MsgId(const QYX_MsgQueueHelper::msgObject& msg) { return msg.message; }
unsigned int MsgWParam(const QYX_MsgQueueHelper::msgObject& msg) { return msg.wParam; }
unsigned int MsgLParam(const QYX_MsgQueueHelper::msgObject& msg) { return msg.lParam; }

namespace standin {

int Dispatch(QYX_MsgQueueHelper::msgObject& msg) {
  std::vector<Registration> handlers;
  {
    std::lock_guard<std::mutex> lock(g_busLock);
    handlers = g_handlers;
  }
  int result = 0;
  for (const Registration& r : handlers)
    if (msg.message >= r.first && msg.message <= r.last && r.handler(msg) != 0) result = 1;
  return result;
}

std::vector<Notification> Notifications() {
  std::lock_guard<std::mutex> lock(g_busLock);
  return g_notifications;
}

void ClearNotifications() {
  std::lock_guard<std::mutex> lock(g_busLock);
  g_notifications.clear();
}

}  // namespace standin

#endif  // SORVEL_MSG_STANDIN

}  // namespace platform
}  // namespace NS_CU
