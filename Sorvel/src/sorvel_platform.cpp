/*
 * Forwards the status library's configuration and message calls to the configuration library and
 * the message handler. The functions keep no state and add no checks of their own. Handlers are
 * registered and unregistered with the same three arguments: first id, last id and function.
 */
#include "sorvel_platform.h"

#include "kolbrin/kolbrin.h"

namespace NS_CU {
namespace platform {

std::string GetConfigString(const char* key) { return kolbrin_GetConfigString(key); }

int GetConfigInt(const char* key) { return kolbrin_GetConfigInt(key); }

bool SetConfigString(const char* key, const std::string& value) {
  // The setter's result goes through kolbrin_SetAccepted, which decides whether it counts as
  // stored.
  return kolbrin_SetAccepted(kolbrin_SetConfigString(key, value));
}

void NotifyAppEx(bool sync, unsigned int msg, unsigned int wParam, unsigned int lParam, int size,
                 const void* data) {
  QyxMsgHandler_NotifyAppEx(sync, msg, wParam, lParam, size, data);
}

void RegisterHandler(unsigned int first, unsigned int last, MsgHandler handler) {
  QyxMsgHandler_RegisterMsgHandle(first, last, handler);
}

void UnregisterHandler(unsigned int first, unsigned int last, MsgHandler handler) {
  QyxMsgHandler_UnregisterMsgHandle(first, last, handler);
}

unsigned int MsgId(const QYX_MsgQueueHelper::msgObject& msg) { return msg.message; }
unsigned int MsgWParam(const QYX_MsgQueueHelper::msgObject& msg) {
  // The cast drops any bits above the width of unsigned int.
  return static_cast<unsigned int>(msg.wParam);
}
unsigned int MsgLParam(const QYX_MsgQueueHelper::msgObject& msg) {
  return static_cast<unsigned int>(msg.lParam);
}

}  // namespace platform
}  // namespace NS_CU
