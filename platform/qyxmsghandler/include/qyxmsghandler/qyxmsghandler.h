#pragma once
// Message-handler library: per-process registration of message handlers by
// id range, the application (GUI) thread that dispatches to them, and the
// notifications to the application.
//
// The application thread is the message thread named "app_Velmora"
// (GetQYXMSGInstance()). A host makes its GUI thread that thread with
//   uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*GetQYXMSGInstance());
//   GetQYXMSGInstance()->AfterThreadLaunched();
// and pumps it (GetQYXMSGInstance()->ProcessThreadMessageOnce()).
//
// Dispatch on the application thread: for each message, every registered
// handler whose range [first, last] covers the id runs, in registration
// order, over a snapshot taken when the message is dispatched (a handler
// unregistered meanwhile is not called any more), whatever the others
// answer. The answer to a synchronous sender is the value given with
// QyxMsgHandler_ReplyMessage / msg.ReplyMessage, else the first non-zero
// handler answer, else 0.
//
// Notifications (QyxMsgHandler_NotifyApp/Ex) are recorded (tests read them
// back in order with qyxmsghandler::NotificationSnapshot) and go to the
// application thread, where the handlers registered for their id receive
// them. With the first argument true and called on the application thread
// they are dispatched at once; otherwise they are queued.
#include <cstdint>
#include <string>
#include <vector>

#include "qyx/msgqueue.h"

// Handler function: returns 1 (true) when it acted.
typedef int (*QyxMsgHandleFunc)(QYX_MsgQueueHelper::msgObject& msg);
typedef bool (*QyxMsgHandleFuncBool)(QYX_MsgQueueHelper::msgObject& msg);
typedef long (*QyxMsgHandleFuncLong)(QYX_MsgQueueHelper::msgObject& msg);

// Register handler for the ids first..last (inclusive). The same handler
// and range registered twice run twice. 1 on success, 0 for a null handler
// or first > last.
int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFunc handler);
int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncBool handler);
int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncLong handler);
// Remove the registration with exactly this range and handler (the oldest
// one when there are several); 1 when one was removed.
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFunc handler);
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncBool handler);
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncLong handler);

// Notify the application: 1 when recorded and delivered to the
// application thread (queued or, bSync on that thread, dispatched).
int QyxMsgHandler_NotifyApp(bool bSync, unsigned int id, QYX_MsgQueueHelper::msgWParam w,
                            QYX_MsgQueueHelper::msgLParam l);
int QyxMsgHandler_NotifyAppEx(bool bSync, unsigned int id, QYX_MsgQueueHelper::msgWParam w,
                              QYX_MsgQueueHelper::msgLParam l, int size, const void* data);
// Answer the message being dispatched on the calling thread; 0 when the
// thread dispatches none.
int QyxMsgHandler_ReplyMessage(QYX_MsgQueueHelper::msgResult value);

// The application thread object ("app_Velmora"), created on first use.
QYX_MsgQueueHelper::chThreadLocal* GetQYXMSGInstance();

namespace qyxmsghandler {

// Name of the application thread.
constexpr const char* kAppThreadName = "app_Velmora";

struct Notification {
  unsigned int id = 0;
  QYX_MsgQueueHelper::msgWParam wParam = 0;
  QYX_MsgQueueHelper::msgLParam lParam = 0;
  std::string extra;  // the extra data bytes (size = extra.size())
  bool sync = false;
};

// The notifications recorded since the last clear, oldest first.
std::vector<Notification> NotificationSnapshot();
void NotificationClear();
// Number of recorded notifications with this id.
std::size_t NotificationCount(unsigned int id);

// Number of registrations (tests).
std::size_t HandlerCount();

}  // namespace qyxmsghandler
