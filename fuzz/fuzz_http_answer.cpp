// libFuzzer harness: the small HTTP client's reading of an answer. A
// loopback server thread of the harness answers the client's request with
// the input and closes. Whatever the bytes, the request ends quickly with
// one of the client's results, and an answer whose status or header lines
// are longer than the client's line buffer is refused (never read as two
// lines).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "TaskAction/http_client.h"
#include "fuzz_common.h"

namespace {

struct Listener {
  int fd = -1;
  int port = 0;
};

Listener& Server() {
  static Listener l = [] {
    Listener s;
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s.fd < 0 || ::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.fd, 4) != 0 ||
        ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    s.port = ntohs(a.sin_port);
    NS_TA::LoadUrlTimeouts t;
    t.connectMs = 1000;
    t.connectAttempts = 1;
    t.lineWaitMs = 500;
    t.bodyWaitMs = 200;
    t.bodyWaitAttempts = 1;
    t.answerMs = 1000;
    NS_TA::Load_URL::SetDefaultTimeouts(t);
    return s;
  }();
  return l;
}

void Answer(int listenFd, const std::string& answer) {
  pollfd p{listenFd, POLLIN, 0};
  if (::poll(&p, 1, 2000) <= 0) return;
  const int c = ::accept(listenFd, nullptr, nullptr);
  if (c < 0) return;
  std::string request;
  char buf[1024];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd q{c, POLLIN, 0};
    if (::poll(&q, 1, 1000) <= 0) break;
    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
  ::shutdown(c, SHUT_WR);
  ::close(c);
}

// True when a line of the header block (status line and header lines, up
// to the first empty line) has more than the client's 511 bytes.
bool HasOverLongHeaderLine(const std::string& answer) {
  std::size_t length = 0;
  for (char c : answer) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (length == 0) return false;  // end of the header block
      length = 0;
      continue;
    }
    if (++length > 511) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  Listener& l = Server();
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::thread server(Answer, l.fd, answer);
  std::string url = "http://127.0.0.1:" + std::to_string(l.port) + "/check";
  std::vector<char> text(url.begin(), url.end());
  text.push_back('\0');
  NS_TA::Load_URL client;
  const int result = client.http_receive(text.data());
  server.join();
  FUZZ_CHECK(result >= -1 && result <= 3);
  if (HasOverLongHeaderLine(answer)) FUZZ_CHECK(result == -1);
  return 0;
}
