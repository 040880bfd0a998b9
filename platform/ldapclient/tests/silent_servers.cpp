/*
 * Accepts LDAP connections on loopback and parses just enough BER to recognise and count bind and
 * search requests. A single thread polls a wake pipe, the listening socket and the clients, and
 * gathers each client's bytes in its own buffer until a whole message can be taken off. Depending
 * on the mode, a bind gets a fixed success reply; a search gets none. Start opens the descriptors
 * before the thread exists, and Stop joins the thread before closing them, so the two sides share
 * only the atomic counters while it runs.
 */
#include "silent_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <vector>

namespace ldaptest {
namespace {

using Bytes = std::vector<unsigned char>;

// Reads one BER length at pos; false when more bytes are needed or it is
// not one we accept (at most four length bytes).
bool ReadLength(const Bytes& b, std::size_t& pos, std::size_t& len) {
  if (pos >= b.size()) return false;
  const unsigned char first = b[pos++];
  if (first < 0x80) {
    len = first;
    return true;
  }
  // Long form: the low seven bits give the number of length bytes that follow, high byte first.
  // For example 82 01 0a gives n = 2 and a length of 266. A count of 0, the indefinite form, is
  // refused.
  const unsigned n = first & 0x7f;
  if (n == 0 || n > 4 || pos + n > b.size()) return false;
  len = 0;
  for (unsigned i = 0; i < n; ++i) len = (len << 8) | b[pos++];
  return true;
}

// Takes one whole LDAPMessage off the front of the buffer: its message id
// (as the raw INTEGER bytes) and the tag of its operation. 0 = incomplete,
// -1 = not an LDAP message.
int TakeMessage(Bytes& buf, Bytes& msgid, unsigned char& opTag) {
  std::size_t pos = 0;
  if (buf.empty()) return 0;
  if (buf[0] != 0x30) return -1;
  ++pos;
  std::size_t len = 0;
  // A tag and the longest accepted length take 1 + 5 = 6 bytes. With more than that in the buffer
  // a failed length cannot be completed by further input, so it is an error and not a wait.
  if (!ReadLength(buf, pos, len)) return buf.size() > 6 ? -1 : 0;
  const std::size_t end = pos + len;
  // The partial message stays in the buffer untouched, and the next read appends to it.
  if (end > buf.size()) return 0;
  if (pos >= end || buf[pos] != 0x02) return -1;
  ++pos;
  std::size_t idLen = 0;
  // The id must end before the message does, so that the operation tag read below lies inside it.
  if (!ReadLength(buf, pos, idLen) || idLen == 0 || idLen > 4 || pos + idLen >= end) return -1;
  msgid.assign(buf.begin() + static_cast<long>(pos), buf.begin() + static_cast<long>(pos + idLen));
  pos += idLen;
  opTag = buf[pos];
  // Only this message is removed; bytes of a following one stay for the next call.
  buf.erase(buf.begin(), buf.begin() + static_cast<long>(end));
  return 1;
}

Bytes BindSuccess(const Bytes& msgid) {
  // BindResponse: resultCode success, empty matchedDN and diagnostic.
  const Bytes op = {0x61, 0x07, 0x0a, 0x01, 0x00, 0x04, 0x00, 0x04, 0x00};
  Bytes body = {0x02, static_cast<unsigned char>(msgid.size())};
  body.insert(body.end(), msgid.begin(), msgid.end());
  body.insert(body.end(), op.begin(), op.end());
  // One length byte is enough: the id has at most 4 bytes, so the body is at most 2 + 4 + 9 = 15.
  // A one-byte id gives 12, written as 0x0c.
  Bytes out = {0x30, static_cast<unsigned char>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

StubLdapServer::StubLdapServer(Mode mode) : mode_(mode) {}

StubLdapServer::~StubLdapServer() { Stop(); }

bool StubLdapServer::Start() {
  if (listenFd_ >= 0) return true;
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      pipe2(wakeFd_, O_CLOEXEC) != 0) {
    // No thread runs yet, so Stop just closes whatever was opened and the object can be started
    // again.
    Stop();
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread(&StubLdapServer::Run, this);
  return true;
}

void StubLdapServer::Stop() {
  if (thread_.joinable()) {
    const char c = 'x';
    if (write(wakeFd_[1], &c, 1) < 0) {
      // The thread then ends with the closed descriptors below at the latest.
    }
    thread_.join();
  }
  // Resetting to -1 makes a repeated Stop harmless and lets Start open new sockets. The port and
  // the counters keep their last values for the test to read.
  for (int* fd : {&listenFd_, &wakeFd_[0], &wakeFd_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void StubLdapServer::Run() {
  std::map<int, Bytes> clients;
  for (;;) {
    // The list is rebuilt each round because clients come and go: entry 0 is the wake pipe, entry
    // 1 the listener, and clients start at 2.
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& c : clients) fds.push_back({c.first, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 1000) < 0) continue;
    if (fds[0].revents != 0) break;
    // A new client is not in this round's list; it is first polled in the next round.
    if (fds[1].revents & POLLIN) {
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        clients[fd];
        ++accepted_;
      }
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const int fd = fds[i].fd;
      unsigned char chunk[4096];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      // End of stream and read errors both end the client, and its unfinished bytes go with it.
      if (n <= 0) {
        close(fd);
        clients.erase(fd);
        continue;
      }
      Bytes& buf = clients[fd];
      buf.insert(buf.end(), chunk, chunk + n);
      Bytes msgid;
      unsigned char op = 0;
      int r;
      // One read may bring several messages, so the buffer is drained until a partial message or
      // none is left.
      while ((r = TakeMessage(buf, msgid, op)) == 1) {
        if (op == 0x60) {
          ++binds_;
          if (mode_ == Mode::BindOnly) {
            const Bytes reply = BindSuccess(msgid);
            if (write(fd, reply.data(), reply.size()) < 0) break;
          }
        } else if (op == 0x63) {
          ++searches_;
        }
      }
      // Bytes that are not LDAP are dropped, but the connection stays open.
      if (r < 0) buf.clear();
    }
  }
  for (const auto& c : clients) close(c.first);
}

}  // namespace ldaptest
