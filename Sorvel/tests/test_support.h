#pragma once
// Message helpers of the status library's tests: build and dispatch 0x10007,
// read back the notifications sent to the GUI.
#include <string>
#include <vector>

#include "Sorvel/mediafile.h"
#include "qyx/msgqueue.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"

namespace sorveltest {

inline QYX_MsgQueueHelper::msgObject MakeMsg(unsigned int id, unsigned int wParam, unsigned int lParam) {
  QYX_MsgQueueHelper::msgObject msg;
  msg.message = id;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

// Through the registered handlers.
inline int Dispatch(unsigned int id, unsigned int wParam, unsigned int lParam) {
  // A send to one's own thread is dispatched at once; the reply is the
  // first non-zero handler answer.
  testkit::AdoptAppThread();
  return static_cast<int>(msgSendMsgToThread(testkit::AppThreadHandle(), id, wParam, lParam));
}

// Through the wallpaper list's own change function.
inline int WallpaperChange(unsigned int lParam, unsigned int wParam = 44) {
  QYX_MsgQueueHelper::msgObject msg = MakeMsg(0x10007, wParam, lParam);
  return NS_CU::CWallpaperManager::GetInstance()->OnConfigChange(msg);
}

// Data of every notification with this id, oldest first.
inline std::vector<std::string> Notifications(unsigned int id) {
  std::vector<std::string> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == id) out.push_back(n.extra);
  return out;
}

inline void ClearNotifications() { qyxmsghandler::NotificationClear(); }

}  // namespace sorveltest
