// Cross-process transport of the message bus.
//
// Every named message thread of a process listens on a Unix-domain stream
// socket <run dir>/<thread name>; the run directory is private (mode 0700,
// owned by us, no symlink). One connection carries one message:
//   client -> server: WireHeader, the sender's thread name, the extra data
//   server -> client: a post: one byte (1 queued, 0 refused);
//                     a send: WireReply once the receiver dispatched it.
// The server checks the peer's credentials (SO_PEERCRED) and drops messages
// from any user but the allowed one; names and extra data are bounded; the
// client's whole exchange has a time-out.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "msg_internal.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

// Default limit in milliseconds for the whole exchange of a post. RemoteSend gets its own limit
// from its caller instead.
std::atomic<int> g_sendTimeout{5000};
// Wider than uid_t, so that -1 stays distinct from every real uid.
std::atomic<long long> g_allowedUid{-1};  // -1: our own uid

constexpr std::uint32_t kMagic = 0x51595847;  // "QYXG"
// The server drops any other version, so a changed WireHeader layout needs a new number here.
// WireReply carries no version.
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kKindPost = 1;
constexpr std::uint16_t kKindSend = 2;
constexpr std::uint32_t kMaxName = 64;
// Limits the reading of one message and, counted afresh, the writing of one answer.
constexpr int kServerReadMs = 500;

// Sent as raw memory in host byte order, which works because both ends run on the same machine.
// The fixed-width fields add up to 40 bytes, and reserved fills the last 8-byte unit so that no
// padding arises.
struct WireHeader {
  std::uint32_t magic;
  std::uint16_t version;
  std::uint16_t kind;
  std::uint32_t id;
  std::uint32_t nameLen;
  std::int64_t wParam;
  std::int64_t lParam;
  std::uint32_t extraSize;
  std::uint32_t reserved;
};

struct WireReply {
  std::uint32_t magic;
  std::uint32_t ok;
  std::int64_t result;
};

uid_t AllowedUid() {
  long long v = g_allowedUid.load();
  return v < 0 ? getuid() : static_cast<uid_t>(v);
}

// A valid name is a single path component: no slash gets through, and the ban on a leading dot
// rules out "." and "..". This matters because callers append the name to the run directory.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Computed afresh on every call, so the path follows whatever RealPath returns at that moment.
std::string RunDir() { return qyx::RealPath(qyx::kMsgRunDir); }

// Create the run directory: private to us, never through a symlink.
bool EnsureRunDir(std::string* dir) {
  *dir = RunDir();
  std::string path;
  std::size_t pos = 0;
  // Creates the parents one by one: for /a/b/c it makes /a and /a/b, and the last part is left to
  // the 0700 mkdir below. Errors are ignored here because a missing parent makes that final mkdir
  // fail.
  while ((pos = dir->find('/', pos + 1)) != std::string::npos) {
    path = dir->substr(0, pos);
    mkdir(path.c_str(), 0755);
  }
  if (mkdir(dir->c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // EEXIST alone does not tell what is there. lstat does not follow a symlink, so a link fails the
  // S_ISDIR test even if it points to a directory.
  if (lstat(dir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    qyxWarningMessage(0, __FILE__, __LINE__, "message run directory is not a private directory of ours");
    return false;
  }
  if ((st.st_mode & 0777) != 0700 && chmod(dir->c_str(), 0700) != 0) return false;
  return true;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // The path must leave room for its terminating zero: with Linux's 108-byte sun_path, 107
  // characters fit and 108 are refused.
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Wait until fd is ready for events or the deadline (steady ms) passed.
bool WaitFd(int fd, short events, std::int64_t deadline) {
  for (;;) {
    // The remaining time is worked out again on each round, so a poll interrupted by a signal does
    // not extend the wait.
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int rc = poll(&p, 1, static_cast<int>(left));
    // An error or hang-up also counts as ready; the caller's next send or recv then reports it.
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const void* data, std::size_t size, std::int64_t deadline) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, where the default SIGPIPE
    // could end the process. The deadline is looked at only when the socket would block, so data
    // that fits at once is still sent after it.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFd(fd, POLLOUT, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

// Returns true only when all size bytes have arrived. On false the buffer may be partly filled and
// must not be used.
bool ReadAll(int fd, void* data, std::size_t size, std::int64_t deadline) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return false;  // closed early
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFd(fd, POLLIN, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

// -------------------------------------------------------------- the server

struct Export {
  int fd = -1;
  std::string path;
  std::string name;
  ino_t inode = 0;
};

class Server {
 public:
  // Never destroyed, because the detached loop thread goes on using the members until the process
  // ends.
  static Server& Get() {
    static Server* s = new Server;  // lives for the process
    return *s;
  }

  // Binds a socket for the thread's current name, and is meant to be called again after a rename
  // or when the socket file may be gone. An unusable name withdraws the thread's earlier export;
  // most other failures leave that export in place.
  void Add(QYX_MsgQueueHelper::chThreadLocal& t) {
    std::string name = t.GetThreadNameString();
    if (!ValidName(name)) {
      Del(t.GetThreadHandle());
      return;
    }
    std::string dir;
    if (!EnsureRunDir(&dir)) return;
    std::string path = dir + "/" + name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = exports_.find(t.GetThreadHandle());
      struct stat cur {};
      if (it != exports_.end() && it->second.path == path && lstat(path.c_str(), &cur) == 0 &&
          cur.st_ino == it->second.inode)
        return;  // bound there already
    }
    sockaddr_un addr{};
    if (!MakeAddress(path, &addr)) return;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode)) return;
      int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      // A socket file outlives its process and would make bind fail. A successful connect proves
      // that somebody still listens, so the name is left alone; a second thread of this process
      // with the same name is turned away in the same way.
      bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
      if (probe >= 0) close(probe);
      if (live) {
        qyxTrace(1, "[MSG] thread name %s is served by another process; not exported", name.c_str());
        return;
      }
      unlink(path.c_str());  // stale socket of a process that ended
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0) {
      qyxTrace(1, "[MSG] cannot listen for thread %s: %s", name.c_str(), std::strerror(errno));
      close(fd);
      return;
    }
    chmod(path.c_str(), 0600);
    Export e;
    e.fd = fd;
    e.path = path;
    e.name = name;
    if (lstat(path.c_str(), &st) == 0) e.inode = st.st_ino;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Drops the thread's earlier socket, for example after a rename. If the path is unchanged,
      // the inode check in Remove keeps it from unlinking the file just bound.
      Remove(t.GetThreadHandle());
      exports_[t.GetThreadHandle()] = e;
      // Checked under the mutex, so the loop thread is started once, with the first export.
      if (!started_) {
        started_ = true;
        std::thread([this] { Run(); }).detach();
      }
    }
    // The loop may be sleeping in poll with the old set of sockets; waking it makes it pick up the
    // new one.
    Poke();
  }

  // The socket file disappears at once, so new clients no longer find it, while the descriptor is
  // closed later by the loop. An unknown handle is harmless.
  void Del(QYX_MsgQueueHelper::msgThread h) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Remove(h);
    }
    Poke();
  }

  bool Owns(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& kv : exports_)
      if (kv.second.name == name) return true;
    return false;
  }

 private:
  Server() { wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

  // Under mutex_. The listening socket is closed by the server loop, which
  // may be polling it right now.
  void Remove(QYX_MsgQueueHelper::msgThread h) {
    auto it = exports_.find(h);
    if (it == exports_.end()) return;
    struct stat st {};
    // Unlink only if the path still leads to our own socket; another process may have bound a new
    // one there.
    if (lstat(it->second.path.c_str(), &st) == 0 && st.st_ino == it->second.inode)
      unlink(it->second.path.c_str());
    closing_.push_back(it->second.fd);
    exports_.erase(it);
  }

  void Poke() {
    std::uint64_t one = 1;
    // Pokes add up in the eventfd counter, so several of them may cause a single wake-up. The
    // write could fail only with a nearly full counter, and then the descriptor is readable
    // anyway.
    if (write(wake_, &one, sizeof(one)) < 0) {
    }
  }

  void Run() {
    for (;;) {
      std::vector<pollfd> fds;
      // Runs parallel to fds: owners[i] is the thread behind fds[i]. Slot 0 belongs to the wake-up
      // descriptor and has no owner.
      std::vector<QYX_MsgQueueHelper::msgThread> owners;
      fds.push_back({wake_, POLLIN, 0});
      owners.push_back(0);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The one place where listening sockets are closed. No poll is running at this point, so a
        // descriptor number cannot be reused while it is being watched.
        for (int fd : closing_) close(fd);
        closing_.clear();
        for (auto& kv : exports_) {
          fds.push_back({kv.second.fd, POLLIN, 0});
          owners.push_back(kv.first);
        }
      }
      // Waits without the mutex, so that Add and Del can change the set meanwhile.
      int rc = poll(fds.data(), fds.size(), -1);
      if (rc < 0) continue;
      if (fds[0].revents & POLLIN) {
        // Reading resets the counter to zero; otherwise poll would return at once forever.
        // Connections that were ready too are not lost, since the next poll reports them again.
        std::uint64_t v;
        if (read(wake_, &v, sizeof(v)) < 0) {
        }
        continue;  // the set changed: rebuild before touching any fd
      }
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        int conn = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // Serve runs on this very thread, one connection after another, so its time limits bound
        // how long a slow client holds up the others.
        if (conn >= 0) Serve(conn, owners[i]);
      }
    }
  }

  void Serve(int conn, QYX_MsgQueueHelper::msgThread target) {
    using namespace QYX_MsgQueueHelper;
    // The kernel supplies these credentials, so they do not depend on anything the client writes.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
      close(conn);
      return;
    }
    std::int64_t deadline = NowMs() + kServerReadMs;
    WireHeader h{};
    // The header is read before the uid check because a refusal needs h.kind to choose the form of
    // its answer.
    if (!ReadAll(conn, &h, sizeof(h), deadline) || h.magic != kMagic || h.version != kVersion ||
        (h.kind != kKindPost && h.kind != kKindSend)) {
      qyxTrace(1, "[MSG] malformed message from pid %d dropped", static_cast<int>(cred.pid));
      close(conn);
      return;
    }
    if (cred.uid != AllowedUid()) {
      qyxWarningMessage(0, __FILE__, __LINE__, "message from a process of another user refused");
      qyxTrace(1, "[MSG] message 0x%x from pid %d uid %u refused", h.id, static_cast<int>(cred.pid),
               static_cast<unsigned>(cred.uid));
      Refuse(conn, h.kind);
      return;
    }
    // Both lengths come from the client and must be checked before they size the buffers below.
    if (h.nameLen > kMaxName || h.extraSize > static_cast<std::uint32_t>(qyx::kMsgMaxRemoteExtraSize)) {
      qyxTrace(1, "[MSG] message 0x%x from pid %d refused: name or extra data too long", h.id,
               static_cast<int>(cred.pid));
      Refuse(conn, h.kind);
      return;
    }
    std::string name(h.nameLen, '\0');
    std::vector<char> extra(h.extraSize);
    if ((h.nameLen && !ReadAll(conn, &name[0], h.nameLen, deadline)) ||
        (h.extraSize && !ReadAll(conn, extra.data(), h.extraSize, deadline))) {
      close(conn);
      return;
    }
    msgObject* m = new msgObject(h.id, static_cast<msgWParam>(h.wParam), static_cast<msgLParam>(h.lParam),
                                 static_cast<int>(h.extraSize), extra.empty() ? nullptr : extra.data());
    msgSender& s = msgBusAccess::Sender(*m);
    s.remote = true;
    s.pid = cred.pid;
    s.uid = cred.uid;
    s.gid = cred.gid;
    // Unlike pid, uid and gid, the name is merely what the client stated.
    s.threadName = name;
    // Must come before DeliverLocal, since the receiver may dispatch the message at once. From
    // here on the connection of a send belongs to the message and is not closed in this method;
    // RemoteReply closes it.
    if (h.kind == kKindSend) msgBusAccess::SetReplyFd(*m, conn);
    bool queued = DeliverLocal(target, m);  // on failure the send is answered "failed"
    if (h.kind == kKindPost) {
      char ack = queued ? 1 : 0;
      WriteAll(conn, &ack, 1, NowMs() + kServerReadMs);
      close(conn);
    }
  }

  // Answers in the form the client is waiting for, so that it fails at once and does not sit out
  // its time-out. Closes conn in either case.
  void Refuse(int conn, std::uint16_t kind) {
    if (kind == kKindPost) {
      char ack = 0;
      WriteAll(conn, &ack, 1, NowMs() + kServerReadMs);
    } else {
      WireReply r{kMagic, 0, QYX_MsgQueueHelper::kMsgSendFailed};
      WriteAll(conn, &r, sizeof(r), NowMs() + kServerReadMs);
    }
    close(conn);
  }

  std::mutex mutex_;
  std::map<QYX_MsgQueueHelper::msgThread, Export> exports_;
  std::vector<int> closing_;
  bool started_ = false;
  int wake_ = -1;
};

// ------------------------------------------------------------- the clients

struct RemoteNames {
  std::mutex mutex;
  std::map<std::string, QYX_MsgQueueHelper::msgThread> byName;
  std::map<QYX_MsgQueueHelper::msgThread, std::string> byHandle;
};
RemoteNames& Names() {
  static RemoteNames* n = new RemoteNames;
  return *n;
}

// Tells only that a socket file exists, not that anybody listens; a stale one shows up when
// connect fails.
bool IsSocket(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// One exchange with the thread `name` of another process.
bool Exchange(const std::string& name, std::uint16_t kind, unsigned int id, QYX_MsgQueueHelper::msgWParam w,
              QYX_MsgQueueHelper::msgLParam l, int size, const void* data, int timeoutMs,
              QYX_MsgQueueHelper::msgResult* reply) {
  if (size > qyx::kMsgMaxRemoteExtraSize) {
    qyxWarningMessage(0, __FILE__, __LINE__, "extra data too large for another process");
    return false;
  }
  sockaddr_un addr{};
  if (!MakeAddress(RunDir() + "/" + name, &addr)) return false;
  // One deadline covers connecting, sending and waiting for the answer. With a time-out of 0, any
  // step that would have to wait fails.
  std::int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool ok = false;
  // Runs once; each break leads to the shared close below with ok still false.
  do {
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      if (errno != EAGAIN && errno != EINPROGRESS) break;
      if (!WaitFd(fd, POLLOUT, deadline)) break;
      int err = 0;
      socklen_t len = sizeof(err);
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) break;
    }
    QYX_MsgQueueHelper::msgSender me = QYX_MsgQueueHelper::CurrentSender();
    // Cut to the server's limit, as a longer name would get the whole message refused.
    std::string sender = me.threadName.substr(0, kMaxName);
    WireHeader h{};
    h.magic = kMagic;
    h.version = kVersion;
    h.kind = kind;
    h.id = id;
    h.nameLen = static_cast<std::uint32_t>(sender.size());
    h.wParam = w;
    h.lParam = l;
    h.extraSize = static_cast<std::uint32_t>(size > 0 ? size : 0);
    if (!WriteAll(fd, &h, sizeof(h), deadline)) break;
    if (!sender.empty() && !WriteAll(fd, sender.data(), sender.size(), deadline)) break;
    if (size > 0 && !WriteAll(fd, data, static_cast<std::size_t>(size), deadline)) break;
    if (kind == kKindPost) {
      char ack = 0;
      ok = ReadAll(fd, &ack, 1, deadline) && ack == 1;
    } else {
      WireReply r{};
      // The reply is stored only on success, so the caller's variable stays untouched otherwise. A
      // false result does not prove that the message was not delivered: the time may have run out
      // after it was sent.
      ok = ReadAll(fd, &r, sizeof(r), deadline) && r.magic == kMagic && r.ok == 1;
      if (ok && reply) *reply = static_cast<QYX_MsgQueueHelper::msgResult>(r.result);
    }
  } while (false);
  close(fd);
  if (!ok) qyxTrace(2, "[MSG] message 0x%x to %s in another process failed or timed out", id, name.c_str());
  return ok;
}

// Returns a copy, so the lock is not held during the slow exchange. Empty means an unknown handle,
// as registered names are never empty.
std::string NameOf(QYX_MsgQueueHelper::msgThread h) {
  std::lock_guard<std::mutex> lock(Names().mutex);
  auto it = Names().byHandle.find(h);
  return it == Names().byHandle.end() ? std::string() : it->second;
}

}  // namespace

namespace QYX_MsgQueueHelper {

void RemoteExport(chThreadLocal& t) { Server::Get().Add(t); }
void RemoteUnexport(chThreadLocal& t) { Server::Get().Del(t.GetThreadHandle()); }

// Returns 0 for a null or invalid name, for one this process exports itself, and when no socket
// file exists. Repeated lookups of a name give the same handle.
msgThread RemoteLookup(const char* name) {
  std::string n = name ? name : "";
  if (!ValidName(n) || Server::Get().Owns(n) || !IsSocket(RunDir() + "/" + n)) return 0;
  std::lock_guard<std::mutex> lock(Names().mutex);
  auto it = Names().byName.find(n);
  if (it != Names().byName.end()) return it->second;
  msgThread h = NewHandle() | kRemoteHandleBit;
  Names().byName[n] = h;
  Names().byHandle[h] = n;
  return h;
}

bool IsRemoteHandle(msgThread h) {
  // Handles of this process's own threads never carry the mark: a post or
  // send to one takes no lock here.
  if ((h & kRemoteHandleBit) == 0) return false;
  std::lock_guard<std::mutex> lock(Names().mutex);
  return Names().byHandle.count(h) > 0;
}

int RemotePost(msgThread h, unsigned int id, msgWParam w, msgLParam l, int size, const void* data) {
  std::string name = NameOf(h);
  if (name.empty()) return 0;
  // 1 means that the other process queued the message, not that it was handled.
  return Exchange(name, kKindPost, id, w, l, size, data, qyx::GetMsgSendTimeout(), nullptr) ? 1 : 0;
}

// timeoutMs also has to cover the time the receiver needs to dispatch the message, since the
// answer comes only after that.
bool RemoteSend(msgThread h, unsigned int id, msgWParam w, msgLParam l, int size, const void* data,
                int timeoutMs, msgResult* reply) {
  std::string name = NameOf(h);
  if (name.empty()) return false;
  return Exchange(name, kKindSend, id, w, l, size, data, timeoutMs, reply);
}

int RemoteBroadpost(unsigned int id, msgWParam w, msgLParam l) {
  std::vector<std::string> names;
  DIR* d = opendir(RunDir().c_str());
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (!ValidName(n) || Server::Get().Owns(n)) continue;
    if (uCSystemShareHelpergetGlobalObject()->GetLocalThreadByName(n.c_str())) continue;
    if (IsSocket(RunDir() + "/" + n)) names.push_back(n);
  }
  closedir(d);
  int reached = 0;
  // The posts go out one after another, each with its own time-out: with the default 5000 ms,
  // three hanging receivers can take about 15 seconds.
  for (const std::string& n : names)
    reached += Exchange(n, kKindPost, id, w, l, 0, nullptr, qyx::GetMsgSendTimeout(), nullptr) ? 1 : 0;
  return reached;
}

// Ends a send that Serve accepted. Takes over fd and closes it even if the client has gone and the
// write fails.
void RemoteReply(int fd, bool ok, msgResult result) {
  WireReply r{kMagic, ok ? 1u : 0u, static_cast<std::int64_t>(result)};
  WriteAll(fd, &r, sizeof(r), NowMs() + kServerReadMs);
  close(fd);
}

}  // namespace QYX_MsgQueueHelper

namespace qyx {

void SetMsgSendTimeout(int ms) { g_sendTimeout = ms < 0 ? 0 : ms; }
int GetMsgSendTimeout() { return g_sendTimeout.load(); }
void SetMsgAllowedPeerUid(uid_t uid) { g_allowedUid = static_cast<long long>(uid); }
void ResetMsgAllowedPeerUid() { g_allowedUid = -1; }

void MsgRebindSockets() {
  using namespace QYX_MsgQueueHelper;
  std::vector<chThreadLocal*> threads;
  // Collects the threads first, so that the file and socket work of exporting starts after the
  // walk has ended. Threads whose socket file is still in place are left as they are.
  ForEachRegisteredThread([&](chThreadLocal& t) { threads.push_back(&t); });
  for (chThreadLocal* t : threads) RemoteExport(*t);
}

}  // namespace qyx
