#pragma once
// Stand-in message bus of the status library, used only while the message
// handler library is not part of the build. Tests reach it through
// tests/test_support.h.
#include <string>
#include <vector>

#include "Sorvel/sorvel_msg.h"

namespace NS_CU {
namespace platform {
namespace standin {

struct Notification {
  unsigned int msg;
  unsigned int wParam;
  unsigned int lParam;
  std::string data;
};

// Hand a message to every handler registered for its id; 1 when one acted.
int Dispatch(QYX_MsgQueueHelper::msgObject& msg);
std::vector<Notification> Notifications();
void ClearNotifications();

}  // namespace standin
}  // namespace platform
}  // namespace NS_CU
