#pragma once
// Message helpers of the status library's tests: build and dispatch 0x10007,
// read back the notifications sent to the GUI.
#include <string>
#include <vector>

#include "Sorvel/mediafile.h"
#include "../src/sorvel_standin.h"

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
  QYX_MsgQueueHelper::msgObject msg = MakeMsg(id, wParam, lParam);
  return NS_CU::platform::standin::Dispatch(msg);
}

// Through the wallpaper list's own change function.
inline int WallpaperChange(unsigned int lParam, unsigned int wParam = 44) {
  QYX_MsgQueueHelper::msgObject msg = MakeMsg(0x10007, wParam, lParam);
  return NS_CU::CWallpaperManager::GetInstance()->OnConfigChange(msg);
}

// Data of every notification with this id, oldest first.
inline std::vector<std::string> Notifications(unsigned int id) {
  std::vector<std::string> out;
  for (const auto& n : NS_CU::platform::standin::Notifications())
    if (n.msg == id) out.push_back(n.data);
  return out;
}

inline void ClearNotifications() { NS_CU::platform::standin::ClearNotifications(); }

}  // namespace sorveltest
