/*
 * Moves one remote file to a local path over HTTP, HTTPS, FTP or TFTP, or asks the download
 * library for a ring. DownloadFile checks the URL's characters, picks the protocol from the scheme
 * and folds the outcome into a few action-level codes. HTTP and HTTPS pass the URL on whole, while
 * FTP and TFTP first split it into server, port and remote file. The ring path skips that dispatch
 * and reports either a file path or a ring index. Nothing is kept between calls: each transfer
 * works from the helper's stored paths, credentials and size limit.
 */
#include "TaskAction/download_helper.h"

#include <cctype>
#include <cstring>
#include <string>

#include "download/download.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace NS_TA {

namespace {

// Buffer sizes of the transfer arguments (texts are cut to one less).
const std::size_t kPathSize = 500;
const std::size_t kFieldSize = 260;
const std::size_t kPortSize = 10;

const DOWNLOAD_TIMEOUTS kHttpTimeouts = {10, 10, 10};
const DOWNLOAD_TIMEOUTS kFtpTimeouts = {0, 15, 6};
const DOWNLOAD_TIMEOUTS kTftpTimeouts = {10, 10, 10};

// Size counts the terminator, as for a C buffer: with 10, a text of 9 characters passes whole and
// one of 10 loses its last.
std::string Cut(const std::string& text, std::size_t size) {
  return text.size() < size ? text : text.substr(0, size - 1);
}

// The URL with its scheme in lower case, so that "FTP://" splits like
// "ftp://".
std::string LowerScheme(const std::string& url) {
  // Only the scheme changes case; user, password and file name after it may be case-sensitive.
  // Without "://" the text comes back as it was.
  std::string out = url;
  std::size_t end = out.find("://");
  if (end == std::string::npos) return out;
  for (std::size_t i = 0; i < end; ++i)
    out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

// compare() clamps the length to the text, so a text shorter than the prefix is simply unequal and
// nothing throws.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "server[:port]/file" into its parts; the port stays as written.
void SplitServer(const std::string& hostPart, const char* defaultPort, TransferUrlParts* out) {
  // For "host:2121/a/b" this gives server "host", port "2121" and file "a/b", without the leading
  // slash. With no slash, substr(0, npos) takes the whole text as authority and the file stays
  // empty.
  std::size_t slash = hostPart.find('/');
  std::string authority = hostPart.substr(0, slash);
  out->remoteFile = slash == std::string::npos ? "" : hostPart.substr(slash + 1);
  std::size_t colon = authority.find(':');
  // The default applies only when there is no colon at all; "host:" yields an empty port, which
  // PortNumber turns into 0.
  if (colon == std::string::npos) {
    out->server = authority;
    out->port = defaultPort;
  } else {
    out->server = authority.substr(0, colon);
    out->port = authority.substr(colon + 1);
  }
  out->server = Cut(out->server, kFieldSize);
  out->port = Cut(out->port, kPortSize);
  out->remoteFile = Cut(out->remoteFile, kFieldSize);
}

// A decimal port from 1 to 65535, or 0.
int PortNumber(const std::string& text) {
  // Five digits at most keep the value within 99999, so the sum below cannot overflow. A port text
  // cut to 9 characters is still too long here, so cutting never turns a bad port into a valid
  // one.
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + (c - '0');
  }
  return value <= 65535 ? value : 0;
}

}  // namespace

int GetNetworkFileProtocolType(const std::string& url) {
  if (url.empty()) return NETWORK_PROTOCOL_NONE;
  std::string lower = url.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (StartsWith(lower, "http://")) return NETWORK_PROTOCOL_HTTP;
  if (StartsWith(lower, "https://")) return NETWORK_PROTOCOL_HTTPS;
  if (StartsWith(lower, "ftp://")) return NETWORK_PROTOCOL_FTP;
  if (StartsWith(lower, "tftp://")) return NETWORK_PROTOCOL_TFTP;
  return NETWORK_PROTOCOL_NONE;
}

std::string EncodeHttp(const std::string& url) { return url; }

bool SplitFtpUrl(const std::string& url, TransferUrlParts* out) {
  if (out == nullptr) return false;
  *out = TransferUrlParts();
  std::string lowered = LowerScheme(url);
  if (!StartsWith(lowered, "ftp://")) return false;
  std::string rest = lowered.substr(6);
  // User-info ends at the first '@' before the path starts.
  std::size_t at = rest.find('@');
  // npos is the largest value, so "user@host" without a slash also passes. In "host/a@b" the slash
  // at 4 comes before the '@' at 6, which therefore belongs to the file name.
  if (at != std::string::npos && rest.find('/') > at) {
    std::string userPart = rest.substr(0, at);
    // The first colon separates the two: "u:p:q" is user "u" with password "p:q". Without a colon
    // the whole part is the user and the password is empty.
    std::size_t colon = userPart.find(':');
    out->user = Cut(userPart.substr(0, colon), kFieldSize);
    out->password = colon == std::string::npos ? "" : Cut(userPart.substr(colon + 1), kFieldSize);
    SplitServer(rest.substr(at + 1), "21", out);
  } else {
    out->user = "anonymous";
    out->password.clear();
    SplitServer(rest, "21", out);
  }
  return true;
}

bool SplitTftpUrl(const std::string& url, TransferUrlParts* out) {
  if (out == nullptr) return false;
  *out = TransferUrlParts();
  std::string lowered = LowerScheme(url);
  if (!StartsWith(lowered, "tftp://")) return false;
  // There is no user-info step here, so user and password keep their default-constructed values.
  SplitServer(lowered.substr(7), "69", out);
  return true;
}

// An empty URL passes, so DownloadFile answers it with 22 for the missing scheme and not with 42
// for a refused character.
bool CNetworkFileActionDownloadHelper::IsRightAsciiUrl() const {
  // An empty URL holds no refused character; it has no scheme either.
  return m_strRemoteFilePath.empty() || download::IsAcceptableUrl(m_strRemoteFilePath);
}

int CNetworkFileActionDownloadHelper::DownloadFile() {
  if (!IsRightAsciiUrl()) {
    qyxTrace(2, "--TaskAction: refused url [%s]: control, space or non-ASCII character",
             qyx::RedactUrl(m_strRemoteFilePath).c_str());
    return 42;
  }
  int result = 0;
  switch (GetNetworkFileProtocolType(m_strRemoteFilePath)) {
    case NETWORK_PROTOCOL_HTTP:
      result = HttpDownload(m_nMaxDownloadSize);
      break;
    case NETWORK_PROTOCOL_HTTPS:
      result = HttpsDownload(m_nMaxDownloadSize);
      break;
    case NETWORK_PROTOCOL_FTP:
      result = FtpDownload(m_nMaxDownloadSize);
      break;
    case NETWORK_PROTOCOL_TFTP:
      result = TftpDownload(m_nMaxDownloadSize);
      break;
    default:
      qyxTrace(2, "--TaskAction: unknown scheme in url [%s]", qyx::RedactUrl(m_strRemoteFilePath).c_str());
      return 22;
  }
  // This must come before the general fold below, or an oversized file would look like any other
  // failure. Other nonzero results all become 80; the library's own number appears only in the
  // trace.
  if (result == DOWNLOAD_ERR_TOO_LARGE) return 48;
  return result == 0 ? 0 : 80;
}

int CNetworkFileActionDownloadHelper::HttpDownload(int maxSize) {
  if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return 42;
  // A limit of 0 or less means "not set" and takes the built-in maximum; it does not mean
  // unlimited.
  if (maxSize < 1) maxSize = kMaxDownloadSize;
  const std::string remote = Cut(EncodeHttp(m_strRemoteFilePath), kPathSize);
  const std::string local = Cut(m_strSavedFilePath, kPathSize);
  qyxTrace(2, "HttpDownload: \n remotePath[%s]\n szLocalFilePath[%s]\n nMaxDownloadSize[%d]",
           qyx::RedactUrl(remote).c_str(), local.c_str(), maxSize);
  // Null pointers stand for "no credentials", and a password without a user name is ignored. The
  // pointers refer to the helper's own strings, so those must stay unchanged while the transfer
  // runs.
  DOWNLOAD_AUTH auth{nullptr, nullptr};
  if (!m_strFileUsername.empty()) auth = {m_strFileUsername.c_str(), m_strFilePassword.c_str()};
  DOWNLOAD_ERROR error{};
  int r = http_recv_to_file(remote.c_str(), auth, kHttpTimeouts, maxSize, local.c_str(), &error);
  qyxTrace(2, "HttpDownload: return %d", r);
  return r;
}

// Takes the same steps as HttpDownload, sharing its time-outs and credential rule; a change to one
// usually belongs in the other too.
int CNetworkFileActionDownloadHelper::HttpsDownload(int maxSize) const {
  if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return 42;
  if (maxSize < 1) maxSize = kMaxDownloadSize;
  const std::string remote = Cut(EncodeHttp(m_strRemoteFilePath), kPathSize);
  const std::string local = Cut(m_strSavedFilePath, kPathSize);
  qyxTrace(2, "HttpsDownload: \n remotePath[%s]\n szLocalFilePath[%s]\nnMaxDownloadSize[%d]",
           qyx::RedactUrl(remote).c_str(), local.c_str(), maxSize);
  DOWNLOAD_AUTH auth{nullptr, nullptr};
  if (!m_strFileUsername.empty()) auth = {m_strFileUsername.c_str(), m_strFilePassword.c_str()};
  DOWNLOAD_ERROR error{};
  int r = https_recv_to_file(remote.c_str(), auth, kHttpTimeouts, maxSize, local.c_str(), &error);
  qyxTrace(2, "https_recv_to_file: return %d", r);
  return r;
}

int CNetworkFileActionDownloadHelper::FtpDownload(int maxSize) const {
  if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return 42;
  if (maxSize < 1) maxSize = kMaxDownloadSize;
  TransferUrlParts parts;
  // DownloadFile has already matched the scheme in any case, so this fails only when the method is
  // reached some other way. User and password come from the URL alone; the stored credentials are
  // not consulted.
  if (!SplitFtpUrl(m_strRemoteFilePath, &parts)) return DOWNLOAD_ERR_BAD_URL;
  const std::string local = Cut(m_strSavedFilePath, kPathSize);
  qyxTrace(2,
           "FtpDownload: server[%s] port[%s] user[%s] remoteFile[%s] localFile[%s] "
           "nMaxDownloadSize[%d]",
           parts.server.c_str(), parts.port.c_str(), parts.user.c_str(), parts.remoteFile.c_str(),
           local.c_str(), maxSize);
  int port = PortNumber(parts.port);
  // 0 covers an empty, non-numeric or out-of-range port, and the transfer ends before ftp_receive
  // is called.
  if (port == 0) {
    qyxTrace(2, "FtpDownload: port [%s] is not a number from 1 to 65535", parts.port.c_str());
    return DOWNLOAD_ERR_BAD_URL;
  }
  DOWNLOAD_ERROR error{};
  int r = ftp_receive(parts.server.c_str(), port, parts.user.c_str(), parts.password.c_str(),
                      parts.remoteFile.c_str(), local.c_str(), kFtpTimeouts, maxSize, &error);
  qyxTrace(2, "ftp_receive: return %d", r);
  return r;
}

int CNetworkFileActionDownloadHelper::TftpDownload(int maxSize) const {
  if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return 42;
  if (maxSize < 1) maxSize = kMaxDownloadSize;
  TransferUrlParts parts;
  if (!SplitTftpUrl(m_strRemoteFilePath, &parts)) return DOWNLOAD_ERR_BAD_URL;
  const std::string local = Cut(m_strSavedFilePath, kPathSize);
  qyxTrace(2, "TftpDownload: \n remotePath[%s]\n szLocalFilePath[%s]\nnMaxDownloadSize[%d]",
           qyx::RedactUrl(m_strRemoteFilePath).c_str(), local.c_str(), maxSize);
  DOWNLOAD_ERROR error{};
  // Unlike ftp_receive, this call takes the port as text, so it does not go through PortNumber.
  int r = tftp_receive(parts.server.c_str(), parts.port.c_str(), parts.remoteFile.c_str(), local.c_str(),
                       kTftpTimeouts, maxSize, &error);
  qyxTrace(2, "tftp_receive: return %d", r);
  return r;
}

int CNetworkFileActionDownloadHelper::DownloadRingFile(int* index, std::string* path) const {
  // Both outputs are required because the answer may come through either one.
  if (index == nullptr || path == nullptr) return 80;
  return RingFileDownload(index, path);
}

int CNetworkFileActionDownloadHelper::RingFileDownload(int* index, std::string* path) const {
  const std::string remote = Cut(m_strRemoteFilePath, kPathSize);
  char buffer[DOWNLOAD_RING_PATH_SIZE];
  // Zeroed first so that an untouched buffer reads as "no path" below; the last byte is set again
  // after the call to guarantee termination.
  std::memset(buffer, 0, sizeof(buffer));
  int r = distinctive_ringtone_download(remote.c_str(), 0, index, buffer);
  qyxTrace(2, "distinctive_ringtone_download: return %d", r);
  buffer[sizeof(buffer) - 1] = '\0';
  // A path wins whatever r is, and the index becomes -1 so that a caller never sees both. Without
  // a path, r == 1 keeps the index the library stored, and any other result resets it and gives
  // 80.
  if (buffer[0] != '\0') {
    *path = buffer;
    *index = -1;
    return 0;
  }
  path->clear();
  if (r == 1) return 0;
  *index = -1;
  return 80;
}

std::string CNetworkFileActionDownloadHelper::RelpaceSpecialChar(const std::string& text) {
  static const char* const kTable[][2] = {
      {"%", "%25"}, {" ", "%20"}, {"\"", "%22"}, {"<", "%3C"}, {">", "%3E"}, {"[", "%5B"}, {"\\", "%5C"},
      {"]", "%5D"}, {"^", "%5E"}, {"`", "%60"},  {"{", "%7B"}, {"|", "%7C"}, {"}", "%7D"},
  };
  // '%' first, so the signs the later rows bring in are not escaped again.
  std::string out = text;
  // Each row works on the previous row's output: "a b%" becomes "a b%25", then "a%20b%25". Text
  // already escaped is escaped again, "%20" turning into "%2520", so apply this once, to raw text.
  for (const auto& row : kTable) out = Ressic_TranslateString(out, row[0], row[1]);
  return out;
}

}  // namespace NS_TA
