#pragma once
// The few services of the configuration library and the message handler
// that the status library's lists use, in one place.
#include <string>

#include "Sorvel/sorvel_msg.h"

namespace NS_CU {
namespace platform {

std::string GetConfigString(const char* key);
int GetConfigInt(const char* key);
// True when the configuration library stored the value.
bool SetConfigString(const char* key, const std::string& value);

// Notify the GUI with extra data (copied).
void NotifyAppEx(bool sync, unsigned int msg, unsigned int wParam, unsigned int lParam, int size,
                 const void* data);

typedef int (*MsgHandler)(QYX_MsgQueueHelper::msgObject& msg);
void RegisterHandler(unsigned int first, unsigned int last, MsgHandler handler);
void UnregisterHandler(unsigned int first, unsigned int last, MsgHandler handler);

unsigned int MsgId(const QYX_MsgQueueHelper::msgObject& msg);
unsigned int MsgWParam(const QYX_MsgQueueHelper::msgObject& msg);
unsigned int MsgLParam(const QYX_MsgQueueHelper::msgObject& msg);

}  // namespace platform
}  // namespace NS_CU
