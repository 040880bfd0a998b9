// Stands for another process on the message bus in the cross-process tests.
//   msgpeer echo NAME TARGET   thread NAME: reports what it gets; a post of
//                              0x5001 is echoed to TARGET as 0x5002, a send
//                              of 0x5003 answers wParam + lParam
//   msgpeer post TARGET        post 0x5010 "hello" to TARGET, print POST <rc>
//   msgpeer postas UID TARGET  the same after switching to user UID
//   msgpeer mute NAME          listen as NAME and never answer
// The root comes from PHONE_ROOT, like every program of ours.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qyx/msgqueue.h"
#include "qyx/root.h"

using namespace QYX_MsgQueueHelper;

namespace {

std::string g_target;

int Echo(msgObject& m) {
  const msgSender& s = m.GetSender();
  std::printf("GOT 0x%x w=%ld l=%ld size=%d extra=%s from=%s remote=%d uid=%u\n", m.message,
              static_cast<long>(m.wParam), static_cast<long>(m.lParam), m.GetExtraSize(), m.GetExtraData(),
              s.threadName.c_str(), s.remote ? 1 : 0, static_cast<unsigned>(s.uid));
  std::fflush(stdout);
  if (m.message == 0x5001) {
    msgThread back = msgGetThreadByName(g_target.c_str());
    int rc = msgPostMsgToThreadEx(back, 0x5002, m.wParam, m.lParam, m.GetExtraSize(), m.GetExtraData());
    std::printf("ECHO %d\n", rc);
    std::fflush(stdout);
    return 1;
  }
  if (m.message == 0x5003) return static_cast<int>(m.wParam + m.lParam);
  return 0;
}

int Post(const char* target) {
  const char hello[] = "hello";
  int rc = msgPostMsgToThreadEx(msgGetThreadByName(target), 0x5010, 1, 2, sizeof(hello), hello);
  std::printf("POST %d\n", rc);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (mode == "echo" && argc == 4) {
    g_target = argv[3];
    if (!msgCreateThread(argv[2], &Echo)) return 3;
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (mode == "post") return Post(argv[2]);
  if (mode == "postas" && argc == 4) {
    if (setgid(static_cast<gid_t>(std::atoi(argv[2]))) != 0 ||
        setuid(static_cast<uid_t>(std::atoi(argv[2]))) != 0)
      return 4;
    return Post(argv[3]);
  }
  if (mode == "mute") {
    std::string path = qyx::RealPath(qyx::kMsgRunDir) + "/" + argv[2];
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 8) != 0) return 5;
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;) pause();  // accepts nothing, answers nothing
  }
  return 2;
}
