// Test helper: a process of its own that sends one message to the browser,
// as a sibling process pushes a document.
//   xmlbrowser_push_sender <thread name> <message id> [file with the extra data]
// The root prefix comes from PHONE_ROOT. Prints the reply; exit status 0
// when the message was answered, 1 when it was not delivered (refused or
// dropped), 2 when there is no such thread, 3 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "qyx/msgqueue.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 3;
  QYX_MsgQueueHelper::msgThread target = msgGetThreadByName(argv[1]);
  if (!target) return 2;
  const unsigned int id = static_cast<unsigned int>(std::strtoul(argv[2], nullptr, 0));
  std::string extra;
  if (argc == 4) {
    std::ifstream in(argv[3], std::ios::binary);
    extra.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  QYX_MsgQueueHelper::msgResult reply = 0;
  const bool answered = msgSendMsgToThreadTimeout(target, id, 0, 0, static_cast<int>(extra.size()),
                                                  extra.empty() ? nullptr : extra.data(), -1, &reply);
  std::printf("%ld\n", static_cast<long>(reply));
  return answered ? 0 : 1;
}
