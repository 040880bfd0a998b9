#pragma once
// Download library: HTTP, HTTPS, FTP and TFTP transfers into local files,
// the distinctive-ring fetch and the redirect query of the setup program.
//
// Results: 0 success. A positive value is the refusal the server gave (an
// HTTP status such as 404, an FTP reply such as 530 or 550); a negative value
// is one of the DOWNLOAD_ERR_* codes below. Exceptions: http_or_s_rediect_fun
// returns the HTTP status of the answer (200, 301, 302, 401 ...), and
// distinctive_ringtone_download returns 1 when it named a built-in ring.
//
// Local paths are device paths ("/tmp/x.xml"); they are put under the root
// prefix where the file is written. A transfer writes a temporary file in the
// same folder and renames it over the local path only when it succeeded, so a
// failed transfer leaves neither a partial file nor a damaged old one.
//
// URLs are refused before any connection when they hold a control character
// (CR, LF, NUL ...), a space or a byte outside 7-bit ASCII. Schemes are
// recognised in any case ("FTP://"). A user name and password are handed to
// the transfer apart from the URL and are never traced.
//
// HTTPS always verifies the server's certificate and host name against the
// system's CA store and the CA file set with download_set_ca_file.
// Redirects are followed by the file transfers for at most
// DOWNLOAD_MAX_REDIRECTS hops, only to http or https, and never from https
// to http.
//
// Every function may be called from several threads at once.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

enum {
  DOWNLOAD_ERR_ARGUMENT = -1,    // a missing or empty argument
  DOWNLOAD_ERR_BAD_URL = -2,     // bad characters, unknown scheme, no host
  DOWNLOAD_ERR_CONNECT = -3,     // the server could not be resolved or reached
  DOWNLOAD_ERR_TIMEOUT = -4,     // a connect, response, stall or total time-out
  DOWNLOAD_ERR_TLS = -5,         // TLS failed: certificate or host name not verified
  DOWNLOAD_ERR_TOO_LARGE = -6,   // the answer exceeds the maximum size
  DOWNLOAD_ERR_REDIRECT = -7,    // a redirect refused (hops, scheme, https to http)
  DOWNLOAD_ERR_FILE = -8,        // the local file could not be written
  DOWNLOAD_ERR_TRANSFER = -9,    // any other transfer failure
  DOWNLOAD_ERR_NOT_FOUND = -10,  // TFTP: the server has no such file
};

enum { DOWNLOAD_MAX_REDIRECTS = 5 };
// Maximum size used when a caller passes 0 or less.
enum { DOWNLOAD_DEFAULT_MAX_SIZE = 0x3C00000 };

// Three time-outs in seconds; 0 or less takes the default in brackets.
//   connect   reaching the server, TLS handshake included  [10]
//   stall     the transfer gets no byte for this long       [15]
//   response  after connecting, the server's first reply    [10]
// The whole transfer is further bounded by download_set_transfer_limit.
typedef struct DOWNLOAD_TIMEOUTS {
  int connect;
  int stall;
  int response;
} DOWNLOAD_TIMEOUTS;

// HTTP credentials; both null (a zeroed record) means no authentication.
typedef struct DOWNLOAD_AUTH {
  const char* user;
  const char* password;
} DOWNLOAD_AUTH;

// Error record filled by every transfer: the result code and a short text
// (for FTP the server's last reply line, such as "530 Login incorrect.").
typedef struct DOWNLOAD_ERROR {
  int32_t code;
  char text[100];
} DOWNLOAD_ERROR;

// Result record of http_or_s_rediect_fun. The caller zeroes it before the
// call and frees every non-null string pointer with free() afterwards.
typedef struct URL_INFO_ST {
  int32_t status;      // the HTTP status of the answer
  char scheme[12];     // 3xx: scheme of the location ("http", "https", "ftp", "tftp")
  char* location_url;  // 3xx: the whole location, credentials left out
  int32_t port;        // 3xx: port of the location, 0 when it names none
  char* user;          // 3xx: user name in the location, or null
  char* password;      // 3xx: password in the location, or null
  char* host;          // 3xx: host of the location
  char* location;      // 3xx: the location after scheme and credentials (host, port, path)
  char* answer_url;    // 2xx: the URL that answered
  char* path;          // 3xx: path of the location
  char* query;         // 3xx: query of the location, or null
} URL_INFO_ST;

int http_recv_to_file(const char* url, DOWNLOAD_AUTH auth, DOWNLOAD_TIMEOUTS timeouts, int max_size,
                      const char* local_path, DOWNLOAD_ERROR* error);
// As http_recv_to_file, for https URLs only (an http URL is refused).
int https_recv_to_file(const char* url, DOWNLOAD_AUTH auth, DOWNLOAD_TIMEOUTS timeouts, int max_size,
                       const char* local_path, DOWNLOAD_ERROR* error);

// FTP: remote_file is the path after the server's first '/'. An empty or
// null user logs in as "anonymous".
int ftp_receive(const char* server, int port, const char* user, const char* password, const char* remote_file,
                const char* local_path, DOWNLOAD_TIMEOUTS timeouts, int max_size, DOWNLOAD_ERROR* error);

// TFTP: port as text ("69" when null or empty).
int tftp_receive(const char* server, const char* port, const char* remote_file, const char* local_path,
                 DOWNLOAD_TIMEOUTS timeouts, int max_size, DOWNLOAD_ERROR* error);

// Distinctive ring. A text "Ring<n>" or "Ring<n>.wav" (any case, n from 1 to
// 99, optionally after the last '/') names a built-in ring: *index = n,
// returns 1. A URL of a known scheme is downloaded to
// DOWNLOAD_RING_FOLDER/<its file name>; the logical path goes into path
// (DOWNLOAD_RING_PATH_SIZE bytes) and 0 is returned. A failed download gives
// the transfer's result, anything else a negative code; path stays empty
// then. reserved is 0.
enum { DOWNLOAD_RING_PATH_SIZE = 500 };
#define DOWNLOAD_RING_FOLDER "/tmp/distinctive_ring"
int distinctive_ringtone_download(const char* url, int reserved, int* index, char* path);

// The redirect query: one GET of an http or https URL, redirects not
// followed. Returns the HTTP status of the answer or a negative code, and
// fills info: for 3xx the location (checked like any URL, absolute, with a
// scheme of http, https, ftp or tftp; one that goes from https to http is
// refused with DOWNLOAD_ERR_REDIRECT), for 2xx the answering URL. The body is
// read up to max_size and dropped. buf (at least DOWNLOAD_INFO_BUF_SIZE
// bytes) receives a short text on failure. timeouts: connect, stall,
// response.
enum { DOWNLOAD_INFO_BUF_SIZE = 512 };
int http_or_s_rediect_fun(const char* url, URL_INFO_ST* info, int timeouts[3], int max_size, char* buf);

// Settings (every transfer reads them when it starts).
// A CA file (device path) trusted besides the system's store; null or "" for
// none.
void download_set_ca_file(const char* logical_path);
// Upper bound on one whole transfer in seconds [300]; 0 or less restores it.
void download_set_transfer_limit(int seconds);

#ifdef __cplusplus
}  // extern "C"

namespace download {
// True when the URL text holds only printable 7-bit ASCII without spaces
// (no CR, LF, NUL or other control character, no byte above 127).
bool IsAcceptableUrl(const std::string& url);
}  // namespace download
#endif
