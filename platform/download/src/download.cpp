// Download library over libcurl.
//
// Every transfer runs on its own easy handle on the caller's thread. Redirects
// of the file transfers are followed here rather than by libcurl, so that each
// hop is checked like a URL given by a caller (characters, scheme, https never
// to http) and credentials never travel to another server.
#include "download/download.h"

#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds used by Effective in place of a time-out of 0 or less. Before the first byte, connect
// and response add up in OnProgress, so with these defaults a silent server is given up after more
// than 10 + 10 = 20 seconds.
const int kDefaultConnect = 10;
const int kDefaultStall = 15;
const int kDefaultResponse = 10;
const int kDefaultTransferLimit = 300;

// Guards g_caFile and g_transferLimit. Transfers don't read the two directly: CurrentSettings
// copies them under this lock, so a setter may run while transfers are under way.
std::mutex g_settingsLock;
std::string g_caFile;  // logical path, "" for none
int g_transferLimit = kDefaultTransferLimit;

// Snapshot of the settings held by one Transfer from construction to its end. A change made by a
// setter applies to transfers created later, not to one already running.
struct Settings {
  std::string caFile;  // real path
  int transferLimit;
};

// The logical CA path is turned into a real one here, at the start of each transfer, so the setter
// can store the text as given. An empty path stays empty, which Prepare takes as "no extra CA
// file".
Settings CurrentSettings() {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  Settings s;
  s.caFile = g_caFile.empty() ? std::string() : qyx::RealPath(g_caFile);
  s.transferLimit = g_transferLimit;
  return s;
}

// call_once lets several threads come here at once: one runs curl_global_init and the others wait
// until it has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl (and the TLS library under it) is set up once when the library is
// loaded, on the loading thread: set up lazily on a worker, it could race
// with the process's exit handlers tearing the TLS library down.
__attribute__((constructor)) void InitAtLoad() { GlobalInit(); }

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Printable 7-bit ASCII without spaces.
bool IsCleanText(const std::string& s) {
  // The bounds leave 0x21 to 0x7E. The loop variable is unsigned so that bytes above 127 compare
  // as large values; as signed chars they would be negative. An empty string passes, which is why
  // IsAcceptableUrl tests for empty separately.
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}

// Text fields of FTP logins: no control characters, nothing above 127.
bool IsCleanField(const char* s) {
  // Unlike IsCleanText this lets a space (0x20) through, since a user name or password may hold
  // one. It reads up to the terminating NUL, so the pointer must not be null.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
    if (*p < 0x20 || *p >= 0x7F) return false;
  return true;
}

bool IsCleanHost(const std::string& host) {
  if (host.empty()) return false;
  // A bracketed host is an IPv6 literal: hex digits, colons and dots between the brackets. The
  // size test refuses "[]", while "[::1]" passes. This checks the characters only, not that the
  // address is well formed.
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return false;
    for (std::size_t i = 1; i + 1 < host.size(); ++i) {
      char c = host[i];
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    }
    return true;
  }
  // Host names and IPv4 addresses. The underscore is accepted too, although strict host name rules
  // leave it out. A colon is refused here, so a port can't slip in as part of the name.
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

int SchemeOf(const std::string& url, std::string* scheme) {
  std::size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return -1;
  *scheme = Lower(url.substr(0, sep));
  return 0;
}

// A URL taken apart: the URL without user-info (scheme lower-cased) and the
// decoded user name and password.
struct ParsedUrl {
  std::string scheme;
  std::string url;  // without user-info
  std::string user;
  std::string password;
  // Tells whether the URL named a user. HttpToFile then takes user and password both from the URL
  // and ignores the pair it was given, even if the URL holds no password.
  bool hasUser = false;
  std::string host;
  // 0 when the URL names no port. The scheme's default isn't filled in, which matters to
  // SameOrigin and to the port reported in URL_INFO_ST.
  long port = 0;
  std::string path;
  std::string query;
};

std::string UrlPart(CURLU* h, CURLUPart part, unsigned flags) {
  char* v = nullptr;
  std::string out;
  // libcurl allocates the text, so it's copied and released here. A part the URL lacks and a part
  // that can't be read both come back as an empty string; curl_free accepts the null left in those
  // cases.
  if (curl_url_get(h, part, &v, flags) == CURLUE_OK && v) out = v;
  curl_free(v);
  return out;
}

// Checks and splits a URL. Returns 0 or DOWNLOAD_ERR_BAD_URL with a reason.
int ParseUrl(const std::string& raw, ParsedUrl* out, std::string* why) {
  // The character check runs on the raw text before libcurl sees it, so the parser and the trace
  // lines only meet printable ASCII.
  if (!download::IsAcceptableUrl(raw)) {
    *why = "URL holds a control character, a space or a non-ASCII byte";
    return DOWNLOAD_ERR_BAD_URL;
  }
  std::string scheme;
  if (SchemeOf(raw, &scheme) != 0) {
    *why = "URL has no scheme";
    return DOWNLOAD_ERR_BAD_URL;
  }
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "tftp") {
    *why = "URL scheme is not http, https, ftp or tftp";
    return DOWNLOAD_ERR_BAD_URL;
  }
  std::string text = scheme + raw.substr(raw.find("://"));
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), &curl_url_cleanup);
  if (!h || curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    *why = "URL cannot be parsed";
    return DOWNLOAD_ERR_BAD_URL;
  }
  out->scheme = scheme;
  out->host = UrlPart(h.get(), CURLUPART_HOST, 0);
  if (!IsCleanHost(out->host)) {
    *why = "URL has no valid host";
    return DOWNLOAD_ERR_BAD_URL;
  }
  char* v = nullptr;
  // User and password are read decoded, so "%40" in the URL arrives as "@". They're handed to
  // libcurl as options of their own, where no URL decoding takes place.
  if (curl_url_get(h.get(), CURLUPART_USER, &v, CURLU_URLDECODE) == CURLUE_OK && v) {
    out->user = v;
    out->hasUser = true;
  }
  curl_free(v);
  v = nullptr;
  if (curl_url_get(h.get(), CURLUPART_PASSWORD, &v, CURLU_URLDECODE) == CURLUE_OK && v) out->password = v;
  curl_free(v);
  std::string port = UrlPart(h.get(), CURLUPART_PORT, 0);
  out->port = port.empty() ? 0 : std::strtol(port.c_str(), nullptr, 10);
  out->path = UrlPart(h.get(), CURLUPART_PATH, 0);
  out->query = UrlPart(h.get(), CURLUPART_QUERY, 0);
  // User and password must be removed before the URL is read back below. out->url is what gets
  // requested and traced, so it has to come out without the login.
  curl_url_set(h.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(h.get(), CURLUPART_PASSWORD, nullptr, 0);
  out->url = UrlPart(h.get(), CURLUPART_URL, 0);
  if (out->url.empty()) {
    *why = "URL cannot be parsed";
    return DOWNLOAD_ERR_BAD_URL;
  }
  return 0;
}

// Works on its own copy of the record and fills each field separately: {5, 0, 0} becomes {5, 15,
// 10}.
DOWNLOAD_TIMEOUTS Effective(DOWNLOAD_TIMEOUTS t) {
  if (t.connect <= 0) t.connect = kDefaultConnect;
  if (t.stall <= 0) t.stall = kDefaultStall;
  if (t.response <= 0) t.response = kDefaultResponse;
  return t;
}

void SetError(DOWNLOAD_ERROR* error, int code, const std::string& text) {
  // Callers may pass no error record. The text is cut to fit: at most 99 characters and the
  // terminating NUL.
  if (!error) return;
  error->code = code;
  snprintf(error->text, sizeof(error->text), "%s", text.c_str());
}

// The file a transfer writes: a temporary file beside the local path,
// renamed over it only on success.
class OutputFile {
 public:
  // Every early return in a transfer relies on this: unless Commit succeeded, leaving the scope
  // closes and deletes the temporary file, and the old local file stays as it was.
  ~OutputFile() { Discard(); }

  bool Open(const std::string& logical, std::string* why) {
    target_ = qyx::RealPath(logical);
    std::string dir = ".";
    std::string base = target_;
    std::size_t slash = target_.rfind('/');
    if (slash != std::string::npos) {
      // A slash at position 0 means the file lies directly in the root, where cutting before the
      // slash would give an empty folder name. Without any slash the folder stays ".".
      dir = slash == 0 ? "/" : target_.substr(0, slash);
      base = target_.substr(slash + 1);
    }
    if (base.empty()) {
      *why = "local path names no file";
      return false;
    }
    // Example: "/tmp/x.xml" gives "/tmp/.x.xml.partXXXXXX", whose X's mkstemp replaces with a
    // unique ending. Two transfers to one path thus write separate files. Staying in the same
    // folder keeps rename within one file system, where it replaces the target in one step.
    temp_ = (dir == "/" ? std::string() : dir) + "/." + base + ".partXXXXXX";
    int fd = mkstemp(&temp_[0]);
    if (fd < 0) {
      *why = std::string("cannot create a file beside the local path: ") + strerror(errno);
      // No file was made, so the name is dropped; otherwise Discard would try to unlink it.
      temp_.clear();
      return false;
    }
    // umask can be read only by setting it, hence the pair of calls. mkstemp creates the file for
    // its owner alone (0600); the chmod gives it the mode of an ordinarily created file, such as
    // 0644 with a mask of 022.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) {
      // The stream doesn't own the descriptor when fdopen fails, so it's closed by hand. temp_ is
      // kept, which lets the destructor delete the file.
      close(fd);
      *why = "cannot open the temporary file";
      return false;
    }
    return true;
  }

  // Drop what was written so far (the body of a redirect answer).
  bool Restart() {
    if (!file_) return false;
    // Buffered bytes are flushed before the file is cut to zero; left in the buffer, they would be
    // written out after the cut and end up in the next answer. Seeking back is needed because
    // ftruncate doesn't move the file position.
    fflush(file_);
    return ftruncate(fileno(file_), 0) == 0 && fseek(file_, 0, SEEK_SET) == 0;
  }

  // A short write counts as failure, as does a call without an open file. OnWrite turns it into
  // Abort::FileError.
  bool Write(const char* data, std::size_t n) { return file_ && fwrite(data, 1, n, file_) == n; }

  bool Commit(std::string* why) {
    if (!file_) return false;
    // The data is forced to disk before the rename, so that a power loss can't leave the new name
    // on a file whose content never arrived.
    bool ok = fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // fclose stands first in the expression so that it runs even when flush or sync failed. The
    // pointer is then cleared, as a second fclose in Discard would be invalid.
    ok = fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && rename(temp_.c_str(), target_.c_str()) == 0) {
      // The temporary name no longer exists after the rename. Clearing it keeps the destructor
      // from unlinking anything.
      temp_.clear();
      return true;
    }
    *why = std::string("cannot store the local file: ") + strerror(errno);
    Discard();
    return false;
  }

  // May be called repeatedly and in any state, since both members are reset once they're dealt
  // with. Commit calls it on failure and the destructor calls it again.
  void Discard() {
    if (file_) fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string target_;
  std::string temp_;
  FILE* file_ = nullptr;
};

// Why one of the callbacks stopped a transfer. libcurl reports just a write error or an abort by
// callback in these cases, so the real cause is kept here for MapFailure.
enum class Abort { None, TooLarge, NoResponse, Stalled, FileError };

// One transfer on one easy handle.
class Transfer {
 public:
  Transfer(DOWNLOAD_TIMEOUTS t, long long maxSize)
      : timeouts_(Effective(t)), maxSize_(maxSize), settings_(CurrentSettings()) {
    // Normally a no-op after InitAtLoad. It covers a transfer started by other load-time code
    // before that constructor has run.
    GlobalInit();
    curl_ = curl_easy_init();
    errbuf_[0] = '\0';
  }
  ~Transfer() {
    if (curl_) curl_easy_cleanup(curl_);
  }

  // Must be tested before Prepare or Perform, because curl_easy_init can return null.
  bool ok() const { return curl_ != nullptr; }
  CURL* curl() { return curl_; }
  // The output is borrowed, not owned, and must outlive the transfer. Without one, OnWrite still
  // counts the body against the limit but drops it, which is how the redirect query works.
  void SetOutput(OutputFile* out) { out_ = out; }
  const std::string& lastHeader() const { return lastHeader_; }
  Abort aborted() const { return abort_; }
  const char* curlError() const { return errbuf_; }

  // Set the options shared by every request of this transfer.
  void Prepare(const std::string& url, const std::string& protocols) {
    // Options stay on the handle between requests, so HttpToFile can call this again for each hop.
    // The handle also keeps the addresses of errbuf_ and of this object, so a Transfer must stay
    // where it was built.
    CURL* c = curl_;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only the scheme of the URL at hand is allowed, since callers pass that scheme as the
    // protocol list.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Without this libcurl may use SIGALRM for name look-up time-outs, which doesn't work with
    // transfers on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // never through a proxy from the environment
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts_.connect));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(settings_.transferLimit));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(timeouts_.stall));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // Refuses an answer whose announced size is over the limit before its body is read. Answers
    // without an announced size are caught by the count in OnWrite.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxSize_));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; together with the peer check
    // above, both the chain and the name must be right.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) {
      // The configured CA file joins the system's store (kept as the folder).
      char* capath = nullptr;
      curl_easy_getinfo(c, CURLINFO_CAPATH, &capath);
      curl_easy_setopt(c, CURLOPT_CAPATH, capath ? capath : "/etc/ssl/certs");
      curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
    }
  }

  void SetCredentials(const std::string& user, const std::string& password, bool http) {
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password.c_str());
    // With two methods allowed, libcurl looks at what the server offers and prefers digest, so the
    // password goes out in basic form only if digest isn't offered.
    if (http) curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
  }

  void ClearCredentials() {
    // Needed because the handle is reused across hops: a login set for the first server would
    // otherwise be sent to the next one.
    curl_easy_setopt(curl_, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, nullptr);
  }

  CURLcode Perform() {
    // Clocks, counters and the abort reason start afresh for each request. Without this, the body
    // of a redirect answer would count against the size limit of the final one.
    start_ = Clock::now();
    lastActivity_ = start_;
    gotAny_ = false;
    received_ = 0;
    abort_ = Abort::None;
    errbuf_[0] = '\0';
    return curl_easy_perform(curl_);
  }

 private:
  static size_t OnWrite(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t len = size * n;
    t->gotAny_ = true;
    t->lastActivity_ = Clock::now();
    t->received_ += static_cast<long long>(len);
    // Counted before writing, so the file never grows past the limit; an answer of exactly
    // maxSize_ bytes is accepted. Returning 0 for a non-empty block makes libcurl end the
    // transfer.
    if (t->received_ > t->maxSize_) {
      t->abort_ = Abort::TooLarge;
      return 0;
    }
    if (t->out_ && !t->out_->Write(data, len)) {
      t->abort_ = Abort::FileError;
      return 0;
    }
    return len;
  }

  static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t len = size * n;
    t->gotAny_ = true;
    t->lastActivity_ = Clock::now();
    std::string line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The blank line that ends a header block is skipped, so the last line with text remains. For
    // FTP these lines are the server's replies, which MapFailure hands to the caller.
    if (!line.empty()) t->lastHeader_ = line;
    return len;
  }

  // libcurl calls this regularly even when no data flows, which is what allows a silent server to
  // be noticed. A non-zero return aborts the transfer.
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(self);
    auto now = Clock::now();
    auto secs = [](Clock::duration d) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 1000.0;
    };
    // Until the first header or body byte, time runs from the start of the request and covers
    // connecting plus the first reply. Afterwards only the gap since the last byte counts, so a
    // slow but steady transfer isn't cut off here.
    if (!t->gotAny_) {
      if (secs(now - t->start_) > t->timeouts_.connect + t->timeouts_.response) {
        t->abort_ = Abort::NoResponse;
        return 1;
      }
    } else if (secs(now - t->lastActivity_) > t->timeouts_.stall) {
      t->abort_ = Abort::Stalled;
      return 1;
    }
    return 0;
  }

  CURL* curl_ = nullptr;
  DOWNLOAD_TIMEOUTS timeouts_;
  long long maxSize_;
  Settings settings_;
  OutputFile* out_ = nullptr;
  char errbuf_[CURL_ERROR_SIZE];
  std::string lastHeader_;
  Clock::time_point start_;
  Clock::time_point lastActivity_;
  bool gotAny_ = false;
  long long received_ = 0;
  Abort abort_ = Abort::None;
};

// Library code and text of a failed perform.
int MapFailure(Transfer& t, CURLcode rc, bool redirected, std::string* why) {
  // The callbacks' own reason is looked at first, because the libcurl code for such an abort would
  // otherwise end in the general transfer error.
  switch (t.aborted()) {
    case Abort::TooLarge:
      *why = "answer exceeds the maximum size";
      return DOWNLOAD_ERR_TOO_LARGE;
    case Abort::NoResponse:
      *why = "server did not answer in time";
      return DOWNLOAD_ERR_TIMEOUT;
    case Abort::Stalled:
      *why = "transfer stalled";
      return DOWNLOAD_ERR_TIMEOUT;
    case Abort::FileError:
      *why = "cannot write the local file";
      return DOWNLOAD_ERR_FILE;
    case Abort::None:
      break;
  }
  // The error buffer has the more exact text, but libcurl doesn't fill it for every failure; the
  // generic text of the code stands in then.
  std::string detail = t.curlError()[0] ? t.curlError() : curl_easy_strerror(rc);
  long reply = 0;
  curl_easy_getinfo(t.curl(), CURLINFO_RESPONSE_CODE, &reply);
  switch (rc) {
    case CURLE_FILESIZE_EXCEEDED:
      *why = "answer exceeds the maximum size";
      return DOWNLOAD_ERR_TOO_LARGE;
    case CURLE_OPERATION_TIMEDOUT:
      *why = "timed out: " + detail;
      return DOWNLOAD_ERR_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      *why = "cannot reach the server: " + detail;
      return DOWNLOAD_ERR_CONNECT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      *why = "server certificate not verified: " + detail;
      return DOWNLOAD_ERR_TLS;
    case CURLE_UNSUPPORTED_PROTOCOL:
      *why = (redirected ? "redirect refused: " : "") + detail;
      // The same libcurl code means a bad URL on the first request and a refused redirect on a
      // later hop, hence the flag from HttpToFile.
      return redirected ? DOWNLOAD_ERR_REDIRECT : DOWNLOAD_ERR_BAD_URL;
    case CURLE_TFTP_NOTFOUND:
      *why = "no such file on the server";
      return DOWNLOAD_ERR_NOT_FOUND;
    // Refused logins and missing FTP files have no case above and come here. A reply of 530 is
    // then returned as 530, with the server's own line as the text.
    default:
      break;
  }
  // FTP refusals keep the server's reply code and line (530, 550 ...).
  if (reply >= 400 && reply < 600 && !t.lastHeader().empty()) {
    *why = t.lastHeader();
    return static_cast<int>(reply);
  }
  *why = detail;
  return DOWNLOAD_ERR_TRANSFER;
}

int Finish(const char* tag, int code, const std::string& why, DOWNLOAD_ERROR* error) {
  // Common exit of the transfers: it fills the record, traces the outcome and hands the code back,
  // so callers can write "return Finish(...)". On success the text is emptied whatever the reason
  // string holds.
  SetError(error, code, code == 0 ? std::string() : why);
  if (code == 0)
    qyxTrace(2, "[download] %s: done", tag);
  else
    qyxTrace(1, "[download] %s: failed %d (%s)", tag, code, why.c_str());
  return code;
}

// The default, 0x3C00000, is 62,914,560 bytes, or 60 MiB.
long long MaxOf(int maxSize) { return maxSize > 0 ? maxSize : DOWNLOAD_DEFAULT_MAX_SIZE; }

// Same scheme, host and port: credentials may go along.
bool SameOrigin(const ParsedUrl& a, const ParsedUrl& b) {
  return a.scheme == b.scheme && Lower(a.host) == Lower(b.host) && a.port == b.port;
}

// HTTP or HTTPS into a file, following redirects by the rules above.
int HttpToFile(const char* tag, const std::string& rawUrl, bool httpsOnly, const std::string& user,
               const std::string& password, DOWNLOAD_TIMEOUTS timeouts, int maxSize,
               const std::string& localPath, DOWNLOAD_ERROR* error) {
  std::string why;
  ParsedUrl url;
  int rc = ParseUrl(rawUrl, &url, &why);
  if (rc == 0 && url.scheme != "https" && (httpsOnly || url.scheme != "http")) {
    why = httpsOnly ? "URL is not https" : "URL is not http or https";
    rc = DOWNLOAD_ERR_BAD_URL;
  }
  if (rc != 0) return Finish(tag, rc, why, error);
  qyxTrace(2, "[download] %s: %s -> %s", tag, url.url.c_str(), localPath.c_str());

  std::string curUser = url.hasUser ? url.user : user;
  std::string curPassword = url.hasUser ? url.password : password;
  // Declared before the Transfer so that it's destroyed after it; the transfer holds a pointer to
  // this file.
  OutputFile out;
  // Opened before any connection is made, so an unwritable local path fails without contacting the
  // server.
  if (!out.Open(localPath, &why)) return Finish(tag, DOWNLOAD_ERR_FILE, why, error);
  Transfer t(timeouts, MaxOf(maxSize));
  if (!t.ok()) return Finish(tag, DOWNLOAD_ERR_TRANSFER, "no transfer handle", error);
  t.SetOutput(&out);

  for (int hop = 0;; ++hop) {
    t.Prepare(url.url, url.scheme);
    if (!curUser.empty())
      t.SetCredentials(curUser, curPassword, true);
    else
      t.ClearCredentials();
    CURLcode res = t.Perform();
    // MapFailure fills why while the arguments are worked out. Finish takes why by reference and
    // so sees the finished text, whichever argument is evaluated first.
    if (res != CURLE_OK) return Finish(tag, MapFailure(t, res, hop > 0, &why), why, error);
    long status = 0;
    curl_easy_getinfo(t.curl(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
      if (!out.Commit(&why)) return Finish(tag, DOWNLOAD_ERR_FILE, why, error);
      return Finish(tag, 0, "", error);
    }
    char* location = nullptr;
    // libcurl gives the target as an absolute URL, with a relative location already resolved. The
    // text belongs to the handle, so it's copied into loc and never freed here.
    curl_easy_getinfo(t.curl(), CURLINFO_REDIRECT_URL, &location);
    if (status < 300 || status >= 400 || location == nullptr)
      return Finish(tag, static_cast<int>(status), "HTTP status " + std::to_string(status), error);
    // A redirect.
    ParsedUrl next;
    std::string loc = location;
    // hop counts from 0, so the redirect answered at hop 5 is refused: five redirects are
    // followed, making six requests at most.
    if (hop + 1 > DOWNLOAD_MAX_REDIRECTS)
      return Finish(tag, DOWNLOAD_ERR_REDIRECT, "too many redirects", error);
    if (ParseUrl(loc, &next, &why) != 0)
      return Finish(tag, DOWNLOAD_ERR_REDIRECT, "redirect refused: " + why, error);
    if (next.scheme != "http" && next.scheme != "https")
      return Finish(tag, DOWNLOAD_ERR_REDIRECT, "redirect refused: not http or https", error);
    if (url.scheme == "https" && next.scheme == "http")
      return Finish(tag, DOWNLOAD_ERR_REDIRECT, "redirect refused: https to http", error);
    qyxTrace(2, "[download] %s: redirect %ld to %s", tag, status, next.url.c_str());
    // A login in the redirect's own URL replaces the current one. Otherwise the current login is
    // kept only for the same origin; once cleared, it doesn't come back if a later hop returns to
    // the first server.
    if (next.hasUser) {
      curUser = next.user;
      curPassword = next.password;
    } else if (!SameOrigin(url, next)) {
      curUser.clear();
      curPassword.clear();
    }
    url = next;
    // The body of the redirect answer has already gone into the temporary file and must be removed
    // before the next answer is written.
    if (!out.Restart()) return Finish(tag, DOWNLOAD_ERR_FILE, "cannot write the local file", error);
  }
}

// FTP or TFTP of one URL into a file (no redirects in these protocols).
int PlainToFile(const char* tag, const std::string& urlText, const std::string& scheme,
                const std::string& user, const std::string& password, bool withLogin,
                DOWNLOAD_TIMEOUTS timeouts, int maxSize, const std::string& localPath,
                DOWNLOAD_ERROR* error) {
  std::string why;
  OutputFile out;
  if (!out.Open(localPath, &why)) return Finish(tag, DOWNLOAD_ERR_FILE, why, error);
  Transfer t(timeouts, MaxOf(maxSize));
  if (!t.ok()) return Finish(tag, DOWNLOAD_ERR_TRANSFER, "no transfer handle", error);
  t.SetOutput(&out);
  t.Prepare(urlText, scheme);
  if (withLogin) t.SetCredentials(user, password, false);
  CURLcode res = t.Perform();
  if (res != CURLE_OK) return Finish(tag, MapFailure(t, res, false, &why), why, error);
  if (!out.Commit(&why)) return Finish(tag, DOWNLOAD_ERR_FILE, why, error);
  return Finish(tag, 0, "", error);
}

bool PortFromText(const char* text, long* port) {
  if (text == nullptr || *text == '\0') {
    *port = 0;
    return true;
  }
  long v = 0;
  for (const char* p = text; *p; ++p) {
    // The range is tested before each multiplication, so a long run of digits is refused before v
    // can overflow. The largest value reached is 65535 * 10 + 9.
    if (!std::isdigit(static_cast<unsigned char>(*p)) || v > 65535) return false;
    v = v * 10 + (*p - '0');
  }
  // A written "0" is refused, which leaves 0 free to mean "no port given"; TftpReceive turns that
  // into 69.
  if (v < 1 || v > 65535) return false;
  *port = v;
  return true;
}

// "scheme://server:port/remote" from parts, or an error text.
bool BuildUrl(const std::string& scheme, const char* server, long port, const char* remote, std::string* url,
              std::string* why) {
  if (!server || !*server || !remote || !*remote) {
    *why = "server or remote file missing";
    return false;
  }
  std::string host = server;
  // A bare IPv6 address gets its brackets: "::1" becomes "[::1]". A name with a port, such as
  // "host:21", is bracketed as well and then refused by IsCleanHost, because "h" is no hex digit.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  if (!IsCleanHost(host)) {
    *why = "server name is not valid";
    return false;
  }
  std::string path = remote;
  // One leading slash is dropped because the URL supplies its own. "/a/b" and "a/b" thus give the
  // same URL, while "//a" keeps its second slash.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  *url = scheme + "://" + host + (port > 0 ? ":" + std::to_string(port) : "") + "/" + path;
  if (!download::IsAcceptableUrl(*url)) {
    *why = "remote file holds a control character, a space or a non-ASCII byte";
    return false;
  }
  return true;
}

bool PathArgumentOk(const char* localPath, DOWNLOAD_ERROR* error, const char* tag, int* rc) {
  // On false the failure has already been reported through Finish, and the caller only has to
  // return *rc.
  if (localPath == nullptr || *localPath == '\0') {
    *rc = Finish(tag, DOWNLOAD_ERR_ARGUMENT, "no local path", error);
    return false;
  }
  return true;
}

int FtpReceive(const char* tag, const char* server, long port, const char* user, const char* password,
               const char* remote, const char* localPath, DOWNLOAD_TIMEOUTS timeouts, int maxSize,
               DOWNLOAD_ERROR* error) {
  int rc = 0;
  if (!PathArgumentOk(localPath, error, tag, &rc)) return rc;
  std::string url, why;
  // Port 0 is allowed: BuildUrl then leaves the port out and libcurl uses the FTP default.
  if (port < 0 || port > 65535) return Finish(tag, DOWNLOAD_ERR_BAD_URL, "port out of range", error);
  if (!BuildUrl("ftp", server, port, remote, &url, &why))
    return Finish(tag, DOWNLOAD_ERR_BAD_URL, why, error);
  std::string u = user ? user : "";
  std::string pw = password ? password : "";
  // The login goes to the server as commands: no line breaks in it.
  if (!IsCleanField(u.c_str()) || !IsCleanField(pw.c_str()))
    return Finish(tag, DOWNLOAD_ERR_ARGUMENT, "user name or password holds a control character", error);
  if (u.empty()) {
    u = "anonymous";
  }
  qyxTrace(2, "[download] %s: %s as user %s -> %s", tag, url.c_str(), u.c_str(), localPath);
  return PlainToFile(tag, url, "ftp", u, pw, true, timeouts, maxSize, localPath, error);
}

int TftpReceive(const char* tag, const char* server, long port, const char* remote, const char* localPath,
                DOWNLOAD_TIMEOUTS timeouts, int maxSize, DOWNLOAD_ERROR* error) {
  int rc = 0;
  if (!PathArgumentOk(localPath, error, tag, &rc)) return rc;
  std::string url, why;
  if (!BuildUrl("tftp", server, port > 0 ? port : 69, remote, &url, &why))
    return Finish(tag, DOWNLOAD_ERR_BAD_URL, why, error);
  qyxTrace(2, "[download] %s: %s -> %s", tag, url.c_str(), localPath);
  return PlainToFile(tag, url, "tftp", "", "", false, timeouts, maxSize, localPath, error);
}

// Strings in URL_INFO_ST are released by the caller with free(), so they must come from malloc, as
// strdup's do.
char* Dup(const std::string& s) { return strdup(s.c_str()); }

// Overwrites the pointers without freeing them and leaves user, password and query untouched when
// the URL has none. Both rely on the caller having zeroed the record.
void FillLocation(URL_INFO_ST* info, const ParsedUrl& u) {
  snprintf(info->scheme, sizeof(info->scheme), "%s", u.scheme.c_str());
  info->location_url = Dup(u.url);
  info->port = static_cast<int32_t>(u.port);
  if (u.hasUser) {
    info->user = Dup(u.user);
    info->password = Dup(u.password);
  }
  info->host = Dup(u.host);
  std::string rest = u.url.substr(u.scheme.size() + 3);
  info->location = Dup(rest);
  info->path = Dup(u.path);
  if (!u.query.empty()) info->query = Dup(u.query);
}

bool IsBuiltInRing(const std::string& text, int* n) {
  std::string name = Lower(text);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) name.resize(name.size() - 4);
  // Five or six characters means "ring" and one or two digits. "Ring7.wav" becomes "ring7" and
  // gives 7; "Ring" and "Ring100" fail on length, "Ring0" on the range below.
  if (name.size() < 5 || name.size() > 6 || name.compare(0, 4, "ring") != 0) return false;
  int v = 0;
  for (std::size_t i = 4; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    v = v * 10 + (name[i] - '0');
  }
  if (v < 1 || v > 99) return false;
  *n = v;
  return true;
}

// The local file name of a downloaded ring: the URL's last path segment when
// it is a plain file name, else "ring.wav".
std::string RingFileName(const std::string& path) {
  // The name comes from a URL and becomes part of a local path, so only letters, digits, ".", "_"
  // and "-" are kept. "/a/bell-2.wav" gives "bell-2.wav"; "/a/", a percent sign or a leading dot
  // (and so "..") gives "ring.wav".
  std::string name = path.substr(path.rfind('/') + 1);
  bool plain = !name.empty() && name.size() <= 100 && name[0] != '.';
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) plain = false;
  return plain ? name : "ring.wav";
}

}  // namespace

namespace download {
bool IsAcceptableUrl(const std::string& url) { return !url.empty() && IsCleanText(url); }
}  // namespace download

extern "C" {

void download_set_ca_file(const char* logicalPath) {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  g_caFile = logicalPath ? logicalPath : "";
}

void download_set_transfer_limit(int seconds) {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  g_transferLimit = seconds > 0 ? seconds : kDefaultTransferLimit;
}

int http_recv_to_file(const char* url, DOWNLOAD_AUTH auth, DOWNLOAD_TIMEOUTS timeouts, int max_size,
                      const char* local_path, DOWNLOAD_ERROR* error) {
  const char* tag = "http_recv_to_file";
  int rc = 0;
  if (!url || !*url) return Finish(tag, DOWNLOAD_ERR_ARGUMENT, "no URL", error);
  if (!PathArgumentOk(local_path, error, tag, &rc)) return rc;
  return HttpToFile(tag, url, false, auth.user ? auth.user : "", auth.password ? auth.password : "", timeouts,
                    max_size, local_path, error);
}

int https_recv_to_file(const char* url, DOWNLOAD_AUTH auth, DOWNLOAD_TIMEOUTS timeouts, int max_size,
                       const char* local_path, DOWNLOAD_ERROR* error) {
  const char* tag = "https_recv_to_file";
  int rc = 0;
  if (!url || !*url) return Finish(tag, DOWNLOAD_ERR_ARGUMENT, "no URL", error);
  if (!PathArgumentOk(local_path, error, tag, &rc)) return rc;
  return HttpToFile(tag, url, true, auth.user ? auth.user : "", auth.password ? auth.password : "", timeouts,
                    max_size, local_path, error);
}

int ftp_receive(const char* server, int port, const char* user, const char* password, const char* remote_file,
                const char* local_path, DOWNLOAD_TIMEOUTS timeouts, int max_size, DOWNLOAD_ERROR* error) {
  return FtpReceive("ftp_receive", server, port, user, password, remote_file, local_path, timeouts, max_size,
                    error);
}

int tftp_receive(const char* server, const char* port, const char* remote_file, const char* local_path,
                 DOWNLOAD_TIMEOUTS timeouts, int max_size, DOWNLOAD_ERROR* error) {
  long p = 0;
  if (!PortFromText(port, &p))
    return Finish("tftp_receive", DOWNLOAD_ERR_BAD_URL, "port is not a number from 1 to 65535", error);
  return TftpReceive("tftp_receive", server, p, remote_file, local_path, timeouts, max_size, error);
}

int distinctive_ringtone_download(const char* url, int reserved, int* index, char* path) {
  const char* tag = "distinctive_ringtone_download";
  (void)reserved;
  // Emptied before any check, so that every failure leaves an empty path.
  if (path) path[0] = '\0';
  if (!url || !*url || !index || !path)
    return Finish(tag, DOWNLOAD_ERR_ARGUMENT, "missing argument", nullptr);
  std::string text = url;
  if (!download::IsAcceptableUrl(text))
    return Finish(tag, DOWNLOAD_ERR_BAD_URL, "URL holds a control character, a space or a non-ASCII byte",
                  nullptr);
  int n = 0;
  // Text without a scheme can only name a built-in ring. Whatever precedes the last slash is
  // ignored, so "x/Ring12" gives 12.
  if (text.find("://") == std::string::npos) {
    if (!IsBuiltInRing(text.substr(text.rfind('/') + 1), &n))
      return Finish(tag, DOWNLOAD_ERR_BAD_URL, "names no ring", nullptr);
    *index = n;
    qyxTrace(2, "[download] %s: built-in ring %d", tag, n);
    return 1;
  }
  ParsedUrl u;
  std::string why;
  int rc = ParseUrl(text, &u, &why);
  if (rc != 0) return Finish(tag, rc, why, nullptr);
  std::string folder = DOWNLOAD_RING_FOLDER;
  // The results are ignored because the folders usually exist already. If one really can't be
  // made, opening the output file fails and reports it.
  mkdir(qyx::RealPath("/tmp").c_str(), 01777);
  mkdir(qyx::RealPath(folder).c_str(), 0755);
  std::string local = folder + "/" + RingFileName(u.path);
  DOWNLOAD_TIMEOUTS t = {0, 0, 0};
  if (u.scheme == "http" || u.scheme == "https") {
    // The original text is passed rather than u.url, which has lost its login; HttpToFile parses
    // it again and finds the user there.
    rc = HttpToFile(tag, text, u.scheme == "https", "", "", t, 0, local, nullptr);
  } else {
    // The path starts with a slash, which is cut off here. A path of just "/" leaves an empty
    // name, which BuildUrl refuses.
    std::string remote = u.path.size() > 1 ? u.path.substr(1) : "";
    if (u.scheme == "ftp")
      rc = FtpReceive(tag, u.host.c_str(), u.port, u.user.c_str(), u.password.c_str(), remote.c_str(),
                      local.c_str(), t, 0, nullptr);
    else
      rc = TftpReceive(tag, u.host.c_str(), u.port, remote.c_str(), local.c_str(), t, 0, nullptr);
  }
  if (rc != 0) return rc;
  // The caller gets the logical path, not the one under the root prefix. It fits easily: 21
  // characters of folder, a slash and a file name of at most 100.
  snprintf(path, DOWNLOAD_RING_PATH_SIZE, "%s", local.c_str());
  return 0;
}

int http_or_s_rediect_fun(const char* url, URL_INFO_ST* info, int timeouts[3], int max_size, char* buf) {
  const char* tag = "http_or_s_rediect_fun";
  // Puts the same reason into the caller's buffer and the trace, and returns the code.
  auto fail = [&](int code, const std::string& why) {
    if (buf) snprintf(buf, DOWNLOAD_INFO_BUF_SIZE, "%s", why.c_str());
    return Finish(tag, code, why, nullptr);
  };
  if (buf) buf[0] = '\0';
  if (!url || !*url || !info) return fail(DOWNLOAD_ERR_ARGUMENT, "missing argument");
  std::string why;
  ParsedUrl u;
  int rc = ParseUrl(url, &u, &why);
  if (rc == 0 && u.scheme != "http" && u.scheme != "https") {
    rc = DOWNLOAD_ERR_BAD_URL;
    why = "URL is not http or https";
  }
  if (rc != 0) return fail(rc, why);
  DOWNLOAD_TIMEOUTS t = {0, 0, 0};
  if (timeouts) t = {timeouts[0], timeouts[1], timeouts[2]};
  qyxTrace(2, "[download] %s: %s", tag, u.url.c_str());

  // No output is set, so the body is counted against the maximum size and dropped.
  Transfer tr(t, MaxOf(max_size));
  if (!tr.ok()) return fail(DOWNLOAD_ERR_TRANSFER, "no transfer handle");
  tr.Prepare(u.url, u.scheme);
  if (u.hasUser && !u.user.empty()) tr.SetCredentials(u.user, u.password, true);
  CURLcode res = tr.Perform();
  if (res != CURLE_OK) {
    int code = MapFailure(tr, res, false, &why);
    return fail(code, why);
  }
  long status = 0;
  curl_easy_getinfo(tr.curl(), CURLINFO_RESPONSE_CODE, &status);
  info->status = static_cast<int32_t>(status);
  char* location = nullptr;
  curl_easy_getinfo(tr.curl(), CURLINFO_REDIRECT_URL, &location);
  // A 3xx answer without a location isn't treated as a redirect; it falls through, and its status
  // is returned with a short text in buf.
  if (status >= 300 && status < 400 && location) {
    ParsedUrl next;
    std::string loc = location;
    if (ParseUrl(loc, &next, &why) != 0) return fail(DOWNLOAD_ERR_REDIRECT, "redirect refused: " + why);
    if (u.scheme == "https" && next.scheme == "http")
      return fail(DOWNLOAD_ERR_REDIRECT, "redirect refused: https to http");
    FillLocation(info, next);
    qyxTrace(2, "[download] %s: %ld to %s", tag, status, next.url.c_str());
    return static_cast<int>(status);
  }
  FillLocation(info, u);
  if (status >= 200 && status < 300) {
    std::string answered = u.scheme + std::string(url).substr(std::string(url).find("://"));
    info->answer_url = Dup(answered);
  } else if (buf) {
    snprintf(buf, DOWNLOAD_INFO_BUF_SIZE, "HTTP status %ld", status);
  }
  qyxTrace(2, "[download] %s: status %ld", tag, status);
  return static_cast<int>(status);
}

}  // extern "C"
