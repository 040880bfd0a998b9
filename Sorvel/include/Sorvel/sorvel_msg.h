#pragma once
// The message object of the message bus, as the status library's handlers
// receive it.
#if __has_include(<qyxmsghandler/qyxmsghandler.h>)
#include <qyxmsghandler/qyxmsghandler.h>
#else
// Until the message handler library is part of the build, the status library
// carries a minimal stand-in of its message object and bus (see
// src/sorvel_platform.cpp).
#define SORVEL_MSG_STANDIN 1
namespace QYX_MsgQueueHelper {
struct msgObject {
  unsigned int message = 0;
  unsigned int wParam = 0;
  unsigned int lParam = 0;
  const void* lpData = nullptr;
  int nDataSize = 0;
  long lResult = 0;
};
}  // namespace QYX_MsgQueueHelper
#endif
