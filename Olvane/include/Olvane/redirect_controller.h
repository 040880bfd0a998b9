#pragma once
// Redirect service and provisioning-server probing of the zero-touch flow
// (setup program only, configuration key "RedirectEnable" = 1): ask the
// redirect service which provisioning server belongs to this phone's MAC,
// follow its redirect, check that the server serves the common file of the
// device type or the file named after the MAC, ask for credentials when the
// server wants them, and hand the server's URL to the provisioning process.
//
// Transfers go through the download library (http_or_s_rediect_fun,
// ftp_receive, tftp_receive) with 5-second time-outs and block the GUI
// thread, as do the 1 s wait before a query and the 3 s retry delay.
//
// Safety limits: at most kMaxRedirectsInRow answers 301/302 are followed in
// a row (then "zero_redirector_failed"); FTP and TFTP URL parts longer than
// their fields are refused (a failure that counts as a retry); without a
// factory server ("strServer") and without a default host ("strDefaultHost",
// empty unless the factory file sets it) no query is made
// ("zero_redirector_failed"). Passwords are never traced.
#include <cstddef>
#include <string>

namespace zero {

// Factory file and values of the redirect service.
constexpr const char* kFactorySystemIni = "/phone/factory/system/system.ini";
constexpr const char* kRedirectSection = "Redirect";
constexpr const char* kServerKey = "strServer";
constexpr const char* kDefaultHostKey = "strDefaultHost";
// The common configuration file of the device type.
constexpr const char* kCommonConfigFile = "q000000000023.cfg";
constexpr int kMaxRedirectsInRow = 8;
constexpr int kRetryDelayMs = 3000;
constexpr int kMaxSize = 512000;

// Field sizes of the FTP and TFTP URL parts; each holds at most its size
// less one character, and a longer part refuses the URL.
constexpr std::size_t kServerFieldSize = 260;
constexpr std::size_t kPortFieldSize = 10;
constexpr std::size_t kRemoteFileFieldSize = 548;
constexpr std::size_t kUserFieldSize = 260;
constexpr std::size_t kPasswordFieldSize = 260;
constexpr std::size_t kCredentialFieldSize = 260;
constexpr std::size_t kHostPartFieldSize = 548;

// The parts of a probe URL handed to the FTP or TFTP transfer.
struct TransferUrlParts {
  std::string user;      // FTP: from the URL, else "anonymous"
  std::string password;  // FTP: from the URL, else ""
  std::string server;
  std::string port;  // from the URL, else "21" (FTP) or "69" (TFTP)
  std::string remoteFile;
};
// "ftp://[user[:password]@]server[:port]/remote" (scheme in any case) into
// its parts; false when the URL is no FTP URL, a part is empty where one is
// needed, or a part is longer than its field.
bool SplitFtpUrl(const std::string& url, TransferUrlParts* parts);
// "tftp://server[:port]/remote" likewise.
bool SplitTftpUrl(const std::string& url, TransferUrlParts* parts);

}  // namespace zero

class CZeroController;

class CRedirectModel {
 public:
  void SetUserName(const std::string& user) { m_strUserName = user; }
  void SetRedirectUserName(const std::string& user) { m_strUserName = user; }
  void SetPassword(const std::string& password) { m_strPassword = password; }
  void SetRedirectPassword(const std::string& password) { m_strPassword = password; }
  std::string GetUserName() const { return m_strUserName; }
  std::string GetPassword() const { return m_strPassword; }
  // "RedirectEnable" == 1.
  bool IsEnable() const;

 private:
  std::string m_strUserName;
  std::string m_strPassword;
};

class CRedirectController {
 public:
  // Scheme of the URL tried next.
  enum Scheme { kSchemeNone = 0, kSchemeHttp = 1, kSchemeHttps = 2, kSchemeTftp = 3, kSchemeFtp = 4 };

  // owner: the zero-touch controller whose network wait and provisioning
  // start the redirect steps use.
  explicit CRedirectController(CZeroController* owner);
  ~CRedirectController();
  CRedirectController(const CRedirectController&) = delete;
  CRedirectController& operator=(const CRedirectController&) = delete;

  // The redirect step at the start of the flow: 1 when redirect is enabled
  // (it took over), 0 otherwise.
  int ProcessRedirect();
  // A new query (empty URL) or a probe of the given URL.
  void ConnectServer(const std::string& url);
  // One attempt with its follow-ups; the attempt's result code.
  int ProcessRedirectAndResult(std::string url, bool probe);
  // One transfer by scheme; -1 for an unknown scheme.
  int ProcessServerConnect(std::string& url);
  int ProcessHTTPConnect(std::string& url);
  int ProcessFTPConnect(const std::string& url);
  int ProcessTFTPConnect(const std::string& url);
  // The provisioning URL with the known credentials after "://" (never for
  // tftp or without a user name).
  std::string PacketRedirectURL() const;
  std::string GetRedirectURL() const { return m_strRedirectURL; }
  std::string GetConfigFileByPhone() const { return zero::kCommonConfigFile; }
  CRedirectModel* GetRedirectModel() { return m_pModel; }
  void Uninit();

  bool DoSpecialCheck(const std::string& page, const std::string& action);
  int ProcessUpdateResult(int result);

  // Read-outs for the flow's checks.
  std::string GetQueryURL() const { return m_strQueryURL; }
  int GetRetryCount() const { return m_nRetryCount; }
  int GetScheme() const { return m_nScheme; }

 private:
  int Retry(int code, const std::string& url);

  CZeroController* m_pOwner;
  bool m_bAskUserOn401 = true;
  int m_nScheme = kSchemeHttp;
  bool m_bFtpFirstAttempt = true;
  int m_nRetryCount = 0;
  std::string m_strQueryURL;
  bool m_bProbed = false;
  std::string m_strRedirectURL;
  CRedirectModel* m_pModel;
  int m_nRedirectsInRow = 0;
};
