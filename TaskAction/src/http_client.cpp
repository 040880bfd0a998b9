/*
 * Fetches small answers over plain HTTP/1.0, either to judge them (http_receive) or to save them
 * to a file (http_Save_Remote_Book). Both entry points split the URL into host, port and path,
 * then run http_get, which sends the request through http_query and reads the header lines and the
 * body; at the end they free the body and the URL parts. The parsed URL, the answer deadline and
 * the answer state live in the object between these steps, so one object serves one request at a
 * time. The socket stays non-blocking, and waits on it go through poll with a time limit.
 */
#include "TaskAction/http_client.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "download/download.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace NS_TA {

char http_user_agent[120] = "";

namespace {

// Used only when a query is made before any URL was parsed.
const char kDefaultHost[] = "localhost";
// Size of the content-type buffer of callers (71 characters and the end).
const std::size_t kContentTypeSize = 72;
// Holds the request header and its terminator, so 511 characters at most. With GET, a path of 256
// and a user agent of 119 characters, everything but the host takes 452, which leaves 59 for the
// host.
const int kRequestSize = 512;
const int kStatusLineMax = 511;

// Guards g_timeouts. It is held just long enough to copy the struct in or out, so no network wait
// happens under it.
std::mutex g_timeoutLock;
LoadUrlTimeouts g_timeouts;

using Clock = std::chrono::steady_clock;

// Gives the time left in a form poll can take: 0 once the deadline has passed, because a negative
// time would make poll wait without end, and INT_MAX at the top. Fractions are cut, so 0.9 ms left
// counts as 0.
int RemainingMs(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return INT_MAX;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() > INT_MAX) return INT_MAX;
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the socket is readable (1), the time ran out (0) or the wait
// failed (-1).
int WaitReadable(int fd, int ms) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // A hang-up or a socket error also counts as readable; the recv that follows reports it.
    return r > 0 ? 1 : 0;
  }
}

// Writes everything within the time given; the bytes written.
int SendAll(int fd, const char* data, int length, int ms) {
  // One deadline covers the whole text, not each send. It is looked at when the socket's buffer is
  // full, which relies on a non-blocking socket: on a blocking one send itself would wait.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  int done = 0;
  while (done < length) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would by
    // default end the process.
    ssize_t n = ::send(fd, data + done, static_cast<std::size_t>(length - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int left = RemainingMs(deadline);
      if (left > 0 && ::poll(&p, 1, left) > 0) continue;
    }
    break;
  }
  // A count below length is how the caller learns of a time-out or an error.
  return done;
}

// The copy comes from malloc and must go back through free. The source needs no terminator at
// length, which lets http_parse_url cut the host out of the middle of a URL.
char* DupText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

int PositiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

// A value of zero or below selects the built-in default of LoadUrlTimeouts, not the value set
// earlier: connectMs 3000 followed by a call with connectMs 0 ends at the built-in time. Objects
// that already exist keep the copy they took in their constructor.
void Load_URL::SetDefaultTimeouts(const LoadUrlTimeouts& timeouts) {
  LoadUrlTimeouts defaults;
  LoadUrlTimeouts t;
  t.connectMs = PositiveOr(timeouts.connectMs, defaults.connectMs);
  t.connectAttempts = PositiveOr(timeouts.connectAttempts, defaults.connectAttempts);
  t.lineWaitMs = PositiveOr(timeouts.lineWaitMs, defaults.lineWaitMs);
  t.bodyWaitMs = PositiveOr(timeouts.bodyWaitMs, defaults.bodyWaitMs);
  t.bodyWaitAttempts = PositiveOr(timeouts.bodyWaitAttempts, defaults.bodyWaitAttempts);
  t.answerMs = PositiveOr(timeouts.answerMs, defaults.answerMs);
  std::lock_guard<std::mutex> lock(g_timeoutLock);
  g_timeouts = t;
}

LoadUrlTimeouts Load_URL::GetDefaultTimeouts() {
  std::lock_guard<std::mutex> lock(g_timeoutLock);
  return g_timeouts;
}

Load_URL::Load_URL() : m_timeouts(GetDefaultTimeouts()) {
  // Whole seconds, rounded down: 2500 ms becomes 2.
  m_nWaitTime = m_timeouts.bodyWaitMs / 1000;
  m_nWaitTimes = m_timeouts.bodyWaitAttempts;
}

Load_URL::~Load_URL() { MyFreeUrlParts(); }

// The pointers are cleared because this runs again for the next URL and in the destructor. It also
// ends the life of the path handed out by http_parse_url.
void Load_URL::MyFreeUrlParts() {
  ::free(m_pHost);
  m_pHost = nullptr;
  ::free(m_pPath);
  m_pPath = nullptr;
}

int Load_URL::http_parse_url(char* url, char** path) {
  MyFreeUrlParts();
  if (path != nullptr) *path = nullptr;
  if (url == nullptr || std::strncmp(url, "http://", 7) != 0) {
    qyxTrace(2, "Invalid url - must start with 'http://'");
    return -1;
  }
  // Host and path are later copied unescaped into the request text, so characters that would break
  // its lines have to be refused before that.
  if (!download::IsAcceptableUrl(url)) {
    qyxTrace(2, "Invalid url - control, space or non-ASCII character");
    return -1;
  }
  const char* host = url + 7;
  std::size_t hostLength = std::strcspn(host, ":/");
  const char* rest = host + hostLength;
  const char* filename = "";
  int port = 80;
  if (*rest == ':') {
    const char* digits = rest + 1;
    char* end = nullptr;
    // The digit test keeps out the sign and the leading spaces strtol would accept. When it fails,
    // end stays null, but -1 already settles the next condition before *end is read.
    long value = std::isdigit(static_cast<unsigned char>(*digits)) ? std::strtol(digits, &end, 10) : -1;
    if (value < 1 || value > 65535 || (*end != '\0' && *end != '/')) {
      qyxTrace(2, "Invalid port in url");
      return -1;
    }
    port = static_cast<int>(value);
    filename = *end == '/' ? end + 1 : end;
  } else if (*rest == '/') {
    filename = rest + 1;
  }
  if (hostLength == 0) {
    qyxTrace(2, "Invalid url - no host");
    return -1;
  }
  m_pHost = DupText(host, hostLength);
  m_pPath = DupText(filename, std::strlen(filename));
  if (m_pHost == nullptr || m_pPath == nullptr) {
    MyFreeUrlParts();
    return -1;
  }
  m_nPort = port;
  if (path != nullptr) *path = m_pPath;
  qyxTrace(2, "host=(%s), port=%d, filename=(%s)\n", m_pHost, m_nPort, m_pPath);
  return 0;
}

bool Load_URL::sockSetBlocking(int socket, bool blocking) {
  int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, flags) == 0;
}

bool Load_URL::sockAsyncConnect(int socket, const sockaddr* address, int milliseconds) {
  if (address == nullptr) return false;
  // The length has to match the address family, since connect is told how many bytes to read at
  // address.
  socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  return sockAsyncConnect(socket, address, length, milliseconds);
}

bool Load_URL::sockAsyncConnect(int socket, const sockaddr* address, socklen_t length, int milliseconds) {
  if (address == nullptr) return false;
  int r;
  do {
    // Calling connect again after an interruption can find the attempt still running (EALREADY) or
    // finished (EISCONN); both are handled below as progress and success.
    r = ::connect(socket, address, length);
  } while (r != 0 && errno == EINTR);
  if (r == 0 || errno == EISCONN) return true;
  // The time limit works only on a non-blocking socket, where connect answers EINPROGRESS at once
  // and the waiting is left to poll.
  if (errno != EINPROGRESS && errno != EALREADY) return false;
  pollfd p{socket, POLLOUT, 0};
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int w = ::poll(&p, 1, RemainingMs(deadline));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    break;
  }
  // A socket turns writable when the connection fails as well as when it succeeds; SO_ERROR tells
  // the two apart.
  int error = 0;
  socklen_t size = sizeof(error);
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
  return error == 0;
}

// Connects, sends the header and the optional body, and returns the status code from the first
// answer line, or -1. The socket is handed over only when keepOpen is set, a status was read and
// socketOut is given; the caller must then close it. In the other cases it is closed here and
// *socketOut stays -1.
int Load_URL::http_query(char* method, char* path, char* extra, int keepOpen, char* body, int bodyLength,
                         int* socketOut) {
  int result = -1;
  if (socketOut != nullptr) *socketOut = -1;
  const char* host = m_pHost != nullptr ? m_pHost : kDefaultHost;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  std::string service = std::to_string(m_nPort);
  if (::getaddrinfo(host, service.c_str(), &hints, &addresses) != 0 || addresses == nullptr) {
    qyxTrace(2, "No such host");
    return -1;
  }

  // Each attempt starts on a fresh socket and tries every address once.
  int fd = -1;
  bool created = false;
  // The connect time applies to each address in each round: 2 addresses, 3 rounds and 1000 ms can
  // take about 6 seconds. From the second round on m_nTrouble is set, even if that round succeeds.
  for (int attempt = 0; attempt < m_timeouts.connectAttempts && fd < 0; ++attempt) {
    if (attempt > 0) m_nTrouble = 1;
    for (addrinfo* a = addresses; a != nullptr && fd < 0; a = a->ai_next) {
      int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) continue;
      created = true;
      if (sockSetBlocking(s, false) && sockAsyncConnect(s, a->ai_addr, a->ai_addrlen, m_timeouts.connectMs)) {
        fd = s;
      } else {
        ::close(s);
      }
    }
  }
  ::freeaddrinfo(addresses);
  // The clock for the answer starts after connecting, so slow connection attempts do not use up
  // its time. This one deadline limits the status line, the header lines and the body together.
  m_answerDeadline = Clock::now() + std::chrono::milliseconds(m_timeouts.answerMs);
  if (fd < 0) {
    m_nTrouble = 1;
    qyxTrace(2, created ? "Can't connect to host" : "Can't create socket");
    return -1;
  }

  char request[kRequestSize];
  int n =
      std::snprintf(request, sizeof(request),
                    "%s /%.256s HTTP/1.0\r\nUser-Agent: %.119s\r\nHost: %s\r\n"
                    "Accept: */*\r\nConnection: Keep-Alive\r\n\r\n",
                    method != nullptr ? method : "GET", path != nullptr ? path : "", http_user_agent, host);
  // snprintf returns the length the full text would have had, so 512 or more means it was cut. A
  // cut header would lack its closing empty line, and the server would go on waiting.
  if (n < 0 || n >= static_cast<int>(sizeof(request))) {
    qyxTrace(2, "Request header too long");
    ::close(fd);
    return -1;
  }
  qyxTrace(2, "query header:\n%s \n", request);

  bool written = true;
  if (SendAll(fd, request, n, m_timeouts.lineWaitMs) != n) {
    qyxTrace(2, "Write error on socket while writing header");
    written = false;
  } else if (body != nullptr && bodyLength > 0 &&
             SendAll(fd, body, bodyLength, m_timeouts.lineWaitMs) != bodyLength) {
    qyxTrace(2, "Write error on socket while writing data");
    written = false;
  }

  char line[kStatusLineMax + 1];
  if (written) {
    int got = http_read_line(fd, line, kStatusLineMax);
    int status = 0;
    if (got <= 0) {
      qyxTrace(2, "Read error on socket while reading result");
    } else if (std::sscanf(line, "HTTP/1.%*d %03d", &status) != 1) {
      qyxTrace(2, "Invalid answer from data server");
    } else {
      result = status;
    }
  }

  if (keepOpen && result != -1 && socketOut != nullptr) {
    qyxTrace(2, "recv header:\n%s \n ret = %d\n", line, result);
    *socketOut = fd;
    return result;
  }
  ::close(fd);
  return result;
}

// Reads one line without its CR and LF, but returns the bytes consumed with them: "A: b" and its
// line end give 6, the empty line that closes the header gives 2. Zero or less is therefore a
// failure: -3 if the stream stopped after 3 bytes, 0 if nothing came, polling failed or the line
// was too long. The buffer needs max + 1 bytes.
int Load_URL::http_read_line(int socket, char* buffer, int max) {
  if (buffer == nullptr || max < 0) return 0;
  // The time is for the whole line, not for each byte, and it cannot run past the deadline of the
  // answer.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.lineWaitMs);
  if (m_answerDeadline < deadline) deadline = m_answerDeadline;
  int consumed = 0;
  int stored = 0;
  for (;;) {
    int ready = WaitReadable(socket, RemainingMs(deadline));
    if (ready < 0) {
      buffer[stored] = '\0';
      return 0;
    }
    char c = 0;
    // One byte at a time, so that nothing beyond the line end is taken: the body is read later
    // straight from the socket, and there is no buffer to hand surplus bytes on.
    ssize_t r = ready > 0 ? ::recv(socket, &c, 1, 0) : 0;
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) {
      // No byte came (time-out, end of stream or an error): the line ends.
      buffer[stored] = '\0';
      return -consumed;
    }
    ++consumed;
    if (c == '\r') continue;
    if (c == '\n') break;
    // This check comes after the line-end checks, so a line of exactly max characters still
    // passes.
    if (stored == max) {
      // Its tail would be read as a line of its own (a header the server
      // did not send as one): the answer is refused.
      qyxTrace(2, "Header line longer than %d bytes", max);
      buffer[stored] = '\0';
      return 0;
    }
    buffer[stored++] = c;
  }
  buffer[stored] = '\0';
  return consumed;
}

// Reads up to length bytes and returns how many came. On a time-out it closes the socket itself
// and sets m_nAnswerState to 3; the caller must then not close it again, as the number may by then
// belong to another descriptor. After the other results the socket is still open.
int Load_URL::http_read_buffer(int socket, char* buffer, int length) {
  int done = 0;
  while (done < length) {
    int ready = 0;
    // The count of waits starts afresh after each received piece. With bodyWaitMs 5000 and 3
    // attempts, up to 15 seconds of silence are accepted, as long as the answer deadline allows
    // it.
    for (int wait = 0; wait < m_timeouts.bodyWaitAttempts && ready == 0; ++wait) {
      const int left = RemainingMs(m_answerDeadline);
      if (left == 0) break;  // the whole answer's time is over
      ready = WaitReadable(socket, left < m_timeouts.bodyWaitMs ? left : m_timeouts.bodyWaitMs);
    }
    if (ready < 0) return 0;
    if (ready == 0) {
      m_nTrouble = 1;
      m_nAnswerState = 3;
      ::close(socket);
      return done;
    }
    ssize_t r = ::recv(socket, buffer + done, static_cast<std::size_t>(length - done), 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (r <= 0) return done;
    done += static_cast<int>(r);
  }
  return done;
}

// Returns 200 with the complete body, another status code with no body, or -1. *body comes from
// malloc and belongs to the caller; *length leaves out the added zero byte. A contentType buffer
// must hold at least kContentTypeSize bytes.
int Load_URL::http_get(char* path, char** body, int* length, char* contentType) {
  if (body != nullptr) *body = nullptr;
  if (length != nullptr) *length = 0;
  if (contentType != nullptr) contentType[0] = '\0';
  // Reset for each request, so that a verdict or time-out from an earlier one is not taken for
  // this one.
  m_nAnswerState = -1;

  int fd = -1;
  char empty[] = "";
  char get[] = "GET";
  int status = http_query(get, path, empty, 1, nullptr, 0, &fd);
  if (status == -1) return -1;
  if (status != 200) {
    qyxTrace(2, "Return Not 200OK, ret = %d", status);
    ::close(fd);
    return status;
  }

  long long size = 0;
  bool badLength = false;
  char line[kStatusLineMax + 1];
  int headerBytes = 0;
  for (;;) {
    int got = http_read_line(fd, line, kStatusLineMax);
    if (got <= 0) {
      qyxTrace(2, "Read error on socket while reading result");
      ::close(fd);
      return -1;
    }
    headerBytes += got;
    // Single lines are limited by http_read_line, their number is not; this sum keeps a server
    // from sending header lines until the deadline.
    if (headerBytes > kMaxHeaderBytes) {
      qyxTrace(2, "Answer header longer than %d bytes", kMaxHeaderBytes);
      ::close(fd);
      return -1;
    }
    if (line[0] == '\0') break;
    std::printf("%s\n", line);
    char* colon = std::strchr(line, ':');
    if (colon == nullptr) continue;
    // Header names are compared without regard to case, so "Content-Length" and "CONTENT-LENGTH"
    // both match below. The value keeps its case.
    for (char* p = line; p < colon; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    std::string name(line, static_cast<std::size_t>(colon - line));
    const char* value = colon + 1;
    while (*value == ' ' || *value == '\t') ++value;
    if (name == "content-length") {
      // Digits only, and nothing the client would not accept anyway: a
      // server cannot make it allocate what it announces.
      errno = 0;
      char* end = nullptr;
      long long v = std::isdigit(static_cast<unsigned char>(*value)) ? std::strtoll(value, &end, 10) : -1;
      // "12" and "12 " are accepted, "12x" is not. A later content-length line replaces the result
      // of an earlier one.
      if (v < 0 || errno == ERANGE || (end != nullptr && *end != '\0' && *end != ' ' && *end != '\t')) {
        badLength = true;
      } else {
        size = v;
        badLength = false;
      }
    } else if (name == "content-type" && contentType != nullptr) {
      std::snprintf(contentType, kContentTypeSize, "%s", value);
    }
  }
  std::fflush(stdout);

  // size is still 0 when no length was sent, so such an answer is refused too. The upper limit
  // comes before the cast to int and the allocation.
  if (badLength || size < 1 || size > kMaxBodyLength) {
    qyxTrace(2, "No/Bad length in header");
    ::close(fd);
    return -1;
  }
  int want = static_cast<int>(size);
  char* data = static_cast<char*>(::malloc(static_cast<std::size_t>(want) + 1));
  if (data == nullptr) {
    qyxTrace(2, "Can't allocate memory");
    ::close(fd);
    return -1;
  }
  int got = http_read_buffer(fd, data, want);
  if (got != want) {
    qyxTrace(2, "Read error while reading data");
    ::free(data);
    // State 3 means http_read_buffer has already closed the socket.
    if (m_nAnswerState != 3) ::close(fd);
    return -1;
  }
  data[want] = '\0';
  ::close(fd);
  if (body != nullptr) {
    *body = data;
  } else {
    ::free(data);
  }
  if (length != nullptr) *length = want;
  return 200;
}

// Turns the answer into a state: 0 for "OK", 1 for "NOK", 2 for another body, 3 for a time-out in
// the body, -1 when there was no usable answer. The match is exact: "OK" followed by a newline has
// length 3, is not "NOK" and gives 2.
int Load_URL::http_receive(char* url) {
  char* path = nullptr;
  if (http_parse_url(url, &path) != 0) return -1;
  char* body = nullptr;
  int length = 0;
  char contentType[kContentTypeSize] = "";
  int status = http_get(path, &body, &length, contentType);
  if (status == 200 && m_nAnswerState != 3 && body != nullptr) {
    if (length == 2 && std::memcmp(body, "OK", 2) == 0) {
      m_nAnswerState = 0;
    } else if (length == 3 && std::memcmp(body, "NOK", 3) == 0) {
      m_nAnswerState = 1;
    } else {
      m_nAnswerState = 2;
    }
  }
  ::free(body);
  MyFreeUrlParts();
  return m_nAnswerState;
}

// Returns 1 when the whole body was stored, otherwise 0. The file is opened only after the
// download is complete, so a failed download leaves an existing file as it was.
int Load_URL::http_Save_Remote_Book(char* path, char* url) {
  if (path == nullptr) return 0;
  char* remote = nullptr;
  if (http_parse_url(url, &remote) != 0) return 0;
  char* body = nullptr;
  int length = 0;
  char contentType[kContentTypeSize] = "";
  int status = http_get(remote, &body, &length, contentType);
  int result = 0;
  if (status == 200 && m_nAnswerState != 3 && body != nullptr) {
    std::FILE* file = std::fopen(qyx::RealPath(path).c_str(), "w+");
    if (file != nullptr) {
      qyxTrace(2, "LoadLib: the length of data is %d, http_Get length = %d",
               static_cast<int>(std::strlen(body)), length);
      bool ok =
          std::fwrite(body, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length);
      // fclose writes out what is still buffered, so its result counts too. It stands first in the
      // condition so that the file is closed even after a failed write.
      ok = std::fclose(file) == 0 && ok;
      result = ok ? 1 : 0;
    }
  }
  ::free(body);
  MyFreeUrlParts();
  return result;
}

}  // namespace NS_TA
