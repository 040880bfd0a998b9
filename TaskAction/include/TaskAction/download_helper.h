#pragma once
// Network download helper of the file and ring actions: recognises the
// URL's scheme, checks and prepares the texts and calls the download
// library's transfer for HTTP, HTTPS, FTP or TFTP, or its distinctive-ring
// fetch.
//
// URLs holding a control character (CR, LF, NUL ...), a space or a byte
// outside 7-bit ASCII are refused before any transfer. Credentials never
// travel inside a traced URL: the helper's user name and password go to the
// HTTP(S) transfer as its login, an FTP URL's "user:password@" is taken out
// and handed to the FTP transfer apart, and every trace shows URLs with
// their user-info redacted. Schemes are recognised in any case ("FTP://").
#include <string>

namespace NS_TA {

enum NetworkFileProtocolType {
  NETWORK_PROTOCOL_NONE = 0,
  NETWORK_PROTOCOL_HTTP = 1,   // "http://"
  NETWORK_PROTOCOL_HTTPS = 2,  // "https://"
  NETWORK_PROTOCOL_FTP = 3,    // "ftp://"
  NETWORK_PROTOCOL_TFTP = 4,   // "tftp://"
};

// The scheme of the URL, compared without regard to case; 0 when empty or
// none of the four.
int GetNetworkFileProtocolType(const std::string& url);

// URLs go out exactly as configured: a copy, unchanged.
std::string EncodeHttp(const std::string& url);

// Largest download when the caller gives none (60 MiB).
constexpr int kMaxDownloadSize = 0x3C00000;

// An FTP or TFTP URL taken apart. Each text is cut to the transfer's field
// size (259 characters, the port to 9).
struct TransferUrlParts {
  std::string server;
  std::string port;        // as written, or "21" (FTP) / "69" (TFTP)
  std::string user;        // FTP: "anonymous" without user-info
  std::string password;    // FTP: empty without user-info
  std::string remoteFile;  // the path after the server's first '/'
};
// "ftp://[user[:password]@]server[:port]/file" (scheme in any case).
// False when the URL is not an FTP URL.
bool SplitFtpUrl(const std::string& url, TransferUrlParts* out);
// "tftp://server[:port]/file" (scheme in any case). False when the URL is
// not a TFTP URL.
bool SplitTftpUrl(const std::string& url, TransferUrlParts* out);

class CNetworkFileActionDownloadHelper {
 public:
  CNetworkFileActionDownloadHelper() = default;

  void SetSavedFilePath(const std::string& path) {
    if (m_strSavedFilePath != path) m_strSavedFilePath = path;
  }
  void SetRemoteFilePath(const std::string& url) {
    if (m_strRemoteFilePath != url) m_strRemoteFilePath = url;
  }
  void SetFileUsername(const std::string& user) {
    if (m_strFileUsername != user) m_strFileUsername = user;
  }
  void SetFilePassword(const std::string& password) {
    if (m_strFilePassword != password) m_strFilePassword = password;
  }
  // Largest file DownloadFile accepts, in bytes; below 1 kMaxDownloadSize.
  void SetMaxDownloadSize(int bytes) { m_nMaxDownloadSize = bytes < 1 ? kMaxDownloadSize : bytes; }
  int GetMaxDownloadSize() const { return m_nMaxDownloadSize; }

  // Downloads the remote URL to the saved (logical) path with the maximum
  // size (kMaxDownloadSize unless set): 0 success; 42 the URL holds a refused
  // character; 22 the scheme is none of the four; 48 the answer exceeds the
  // maximum (the transfer stops there, no file is left); 80 the transfer
  // failed.
  int DownloadFile();
  // 80 when either pointer is null; otherwise RingFileDownload.
  int DownloadRingFile(int* index, std::string* path) const;

  // One transfer each; 42 for an empty remote or saved path, otherwise the
  // download library's result (0 success). A maximum below 1 is
  // kMaxDownloadSize.
  int HttpDownload(int maxSize);
  int HttpsDownload(int maxSize) const;
  int FtpDownload(int maxSize) const;
  int TftpDownload(int maxSize) const;
  // A fetched ring file: its path and index -1, 0. A built-in ring: empty
  // path, the library's index, 0. Otherwise empty path, index -1, 80.
  int RingFileDownload(int* index, std::string* path) const;

  // True when the remote path is printable 7-bit ASCII without spaces.
  bool IsRightAsciiUrl() const;
  // Percent-escapes '%', space, '"', '<', '>', '[', '\', ']', '^', '`',
  // '{', '|' and '}' ('%' first, so no escape is escaped twice).
  std::string RelpaceSpecialChar(const std::string& text);

  const std::string& GetSavedFilePath() const { return m_strSavedFilePath; }
  const std::string& GetRemoteFilePath() const { return m_strRemoteFilePath; }

 private:
  std::string m_strSavedFilePath;
  std::string m_strRemoteFilePath;
  std::string m_strFileUsername;
  std::string m_strFilePassword;
  int m_nMaxDownloadSize = kMaxDownloadSize;
};

}  // namespace NS_TA
