// Test helper: a process of its own that posts one remote-control request.
//   remotecontrol_sender <thread name> <command text>
// The root prefix comes from PHONE_ROOT. Exit status 0 when the receiving
// process took the message, 1 when it refused it, 2 when there is no such
// thread, 3 for bad arguments.
#include <cstring>

#include "qyx/msgqueue.h"

int main(int argc, char** argv) {
  if (argc != 3) return 3;
  QYX_MsgQueueHelper::msgThread target = msgGetThreadByName(argv[1]);
  if (!target) return 2;
  int size = static_cast<int>(std::strlen(argv[2]));
  return msgPostMsgToThreadEx(target, 0x30017, 0, 0, size, argv[2]) == 1 ? 0 : 1;
}
