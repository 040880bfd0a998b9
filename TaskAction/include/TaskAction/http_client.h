#pragma once
// Small HTTP/1.0 client on a plain socket. The network file action uses it
// to check a URL: one GET whose body is classified as "OK", "NOK" or
// something else. It speaks plain HTTP only, needs a Content-Length in the
// answer and waits with short, bounded time-outs so that a worker thread is
// never held for long.
//
// URLs holding a control character (CR, LF, NUL ...), a space or a byte
// outside 7-bit ASCII are refused before any connection. A Content-Length
// above kMaxBodyLength is refused without allocating it. Host names are
// resolved with getaddrinfo, so several workers may use clients at once.
//
// A client belongs to one action and is used by one thread at a time.
#include <sys/socket.h>

#include <chrono>
#include <cstddef>

namespace NS_TA {

// User-Agent header text, empty at load; the host program may fill it
// (zero-terminated, at most 119 characters are sent).
extern char http_user_agent[120];

// Time-outs of the client, in milliseconds where not said otherwise.
struct LoadUrlTimeouts {
  int connectMs = 5000;      // each connection attempt
  int connectAttempts = 5;   // connection attempts before giving up
  int lineWaitMs = 15000;    // the status line, and each header line
  int bodyWaitMs = 5000;     // each wait for body data
  int bodyWaitAttempts = 3;  // waits per body chunk before the read is given up
  // The whole answer (status line, headers and body) from the end of the
  // connect: a server that sends endless header lines or one byte now and
  // then cannot hold a worker for longer.
  int answerMs = 30000;
};

class Load_URL {
 public:
  // Largest body the client accepts (the Content-Length it will allocate).
  static constexpr int kMaxBodyLength = 1 << 20;
  // Largest header block (status line and header lines) of an answer.
  static constexpr int kMaxHeaderBytes = 16384;

  // Clients take the process-wide time-outs in force when they are made.
  // Values of 0 or less keep the built-in defaults above. (Tests shorten
  // them; the phone uses the defaults.)
  static void SetDefaultTimeouts(const LoadUrlTimeouts& timeouts);
  static LoadUrlTimeouts GetDefaultTimeouts();

  Load_URL();
  ~Load_URL();
  Load_URL(const Load_URL&) = delete;
  Load_URL& operator=(const Load_URL&) = delete;

  // Fetches the URL and classifies the answer: 0 body "OK", 1 body "NOK",
  // 2 any other body of a 200 answer, 3 the body did not arrive in time,
  // -1 any other failure (bad URL, no connection, a status other than 200,
  // no or bad Content-Length).
  int http_receive(char* url);
  // Fetches the URL and writes the body to the (logical) path; 1 on
  // success, 0 otherwise.
  int http_Save_Remote_Book(char* path, char* url);

  // Splits "http://host[:port][/path]"; keeps host, port and path and hands
  // back the kept path (valid until the next parse or the client's end).
  // The URL text is not changed. 0, or -1 for a URL refused.
  int http_parse_url(char* url, char** path);
  // Connects, sends "<method> /<path> HTTP/1.0" with the standard headers
  // (and the body when given), reads the status line. Returns the status or
  // -1. With keepOpen and a status read, the socket is left open and handed
  // back through *socket. extra is not used in the request.
  int http_query(char* method, char* path, char* extra, int keepOpen, char* body, int bodyLength,
                 int* socket);
  // GET with the answer body (malloc'ed, the caller frees it). Returns the
  // status, or -1; the body only with 200.
  int http_get(char* path, char** body, int* length, char* contentType);
  // One line without CR and LF into buffer (max bytes at most, terminated;
  // buffer holds max + 1 bytes). The bytes consumed; negated when the line
  // ended because no more byte came; 0 on a wait error and for a line
  // longer than max, which is refused whole (never read as two lines).
  int http_read_line(int socket, char* buffer, int max);
  // Reads length bytes; the number read. A stalled body sets the answer
  // state 3 and closes the socket.
  int http_read_buffer(int socket, char* buffer, int length);

  static bool sockSetBlocking(int socket, bool blocking);
  static bool sockAsyncConnect(int socket, const sockaddr* address, int milliseconds);
  // sockAsyncConnect with an explicit address length (IPv6 too).
  static bool sockAsyncConnect(int socket, const sockaddr* address, socklen_t length, int milliseconds);

  int GetAnswerState() const { return m_nAnswerState; }
  bool HadTrouble() const { return m_nTrouble != 0; }
  int GetPort() const { return m_nPort; }
  const char* GetHost() const { return m_pHost; }

 private:
  void MyFreeUrlParts();

  int m_nWaitTime;   // seconds of each wait for body data (for the record)
  int m_nWaitTimes;  // waits per body chunk
  int m_nPort = 80;
  char* m_pHost = nullptr;
  char* m_pPath = nullptr;
  int m_nTrouble = 0;
  int m_nAnswerState = -1;
  LoadUrlTimeouts m_timeouts;
  // End of the answer's time (answerMs after the connect).
  std::chrono::steady_clock::time_point m_answerDeadline = std::chrono::steady_clock::time_point::max();
};

}  // namespace NS_TA
