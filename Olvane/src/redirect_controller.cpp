// Redirect service query and provisioning-server probing.
#include "Olvane/redirect_controller.h"

#include <cstdlib>
#include <cstring>

#include "Olvane/zero_controller.h"
#include "Olvane/zero_pages.h"
#include "download/download.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "olvaneui/olvaneui.h"
#include "qyx/clock.h"
#include "qyx/ini.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace {

// Result of a URL the flow refuses before any transfer.
constexpr int kRefused = -1;

using namespace zero;

bool Fits(const std::string& part, std::size_t size) { return part.size() < size; }

// The length test must come first: the sizes are unsigned, so for a text shorter than the tail the
// subtraction would wrap to a huge offset.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The last four characters (the whole text when shorter).
std::string Ext(const std::string& url) { return url.size() > 4 ? url.substr(url.size() - 4) : url; }

// The URL up to and including its last '/' (unchanged without one).
std::string CutAtLastSlash(const std::string& url) {
  std::size_t slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(0, slash + 1);
}

std::string JoinFile(std::string base, const std::string& file) {
  if (base.empty() || base.back() != '/') base += '/';
  return base + file;
}

// "host[:port]/remote" into its parts; the port is defaultPort without ':'.
// False when a part is empty where one is needed or longer than its field.
bool SplitHostPart(const std::string& text, const char* defaultPort, std::string* server, std::string* port,
                   std::string* remote) {
  // Only the first slash ends the host, so "h:2121/a/b.cfg" gives "h", "2121" and "a/b.cfg".
  // Without a slash the whole text is the host, the remote part stays empty and the text is
  // refused below.
  std::size_t slash = text.find('/');
  std::string hostPort = text.substr(0, slash);
  *remote = slash == std::string::npos ? "" : text.substr(slash + 1);
  // The colon is searched in the whole text, and the bound on hostPort keeps one in the remote
  // path from being taken for a port: in "h/a:b" it stands at 3 while hostPort has length 1, so
  // the default port applies.
  std::size_t colon = text.find(':');
  if (colon != std::string::npos && colon < hostPort.size()) {
    *server = hostPort.substr(0, colon);
    *port = hostPort.substr(colon + 1);
  } else {
    *server = hostPort;
    *port = defaultPort;
  }
  // The outputs are already written when this yields false, so callers pass a local object and
  // copy it only on success. "h:/x" fails here because a colon without a port leaves the port
  // empty.
  return !server->empty() && !port->empty() && !remote->empty() && Fits(*server, kServerFieldSize) &&
         Fits(*port, kPortFieldSize) && Fits(*remote, kRemoteFileFieldSize);
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  return strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

// Frees the strings the download library left in the structure; free accepts the null ones.
// Clearing the structure afterwards leaves no dangling pointers, so a second release would do
// nothing.
void ReleaseURLInfo(URL_INFO_ST* info) {
  for (char* p : {info->location_url, info->user, info->password, info->host, info->location,
                  info->answer_url, info->path, info->query})
    free(p);
  std::memset(info, 0, sizeof *info);
}

}  // namespace

bool zero::SplitFtpUrl(const std::string& url, TransferUrlParts* parts) {
  if (parts == nullptr || !StartsWithNoCase(url, "ftp://")) return false;
  std::string rest = url.substr(6);
  TransferUrlParts p;
  p.user = "anonymous";
  if (url.find('@') != std::string::npos) {
    std::size_t at = rest.find('@');
    std::string credentials = rest.substr(0, at);
    rest = rest.substr(at + 1);
    std::size_t colon = credentials.find(':');
    p.user = credentials.substr(0, colon);
    p.password = colon == std::string::npos ? "" : credentials.substr(colon + 1);
    // The credentials are limited as a whole as well as singly: a user and a password of 150
    // characters each fit their own fields, but with the colon they make 301 and are refused
    // against 260.
    if (!Fits(credentials, kCredentialFieldSize) || !Fits(p.user, kUserFieldSize) ||
        !Fits(p.password, kPasswordFieldSize))
      return false;
  }
  if (!Fits(rest, kHostPartFieldSize) || !SplitHostPart(rest, "21", &p.server, &p.port, &p.remoteFile))
    return false;
  *parts = p;
  return true;
}

// No user part is split off here, since TFTP has no login; apart from that the rules are those of
// SplitFtpUrl, including the untouched *parts on failure.
bool zero::SplitTftpUrl(const std::string& url, TransferUrlParts* parts) {
  if (parts == nullptr || !StartsWithNoCase(url, "tftp://")) return false;
  TransferUrlParts p;
  if (!SplitHostPart(url.substr(7), "69", &p.server, &p.port, &p.remoteFile)) return false;
  *parts = p;
  return true;
}

bool CRedirectModel::IsEnable() const { return kolbrin_GetConfigInt("RedirectEnable") == 1; }

// The owner is itself still being constructed when it creates this member, so the pointer may only
// be stored here, not called through.
CRedirectController::CRedirectController(CZeroController* owner)
    : m_pOwner(owner), m_pModel(new CRedirectModel) {}

CRedirectController::~CRedirectController() { Uninit(); }

// May run more than once, as the destructor calls it again. The other methods use m_pModel without
// a check, so none of them that needs the model may follow.
void CRedirectController::Uninit() {
  delete m_pModel;
  m_pModel = nullptr;
}

// Returns 1 even when the network is missing or the query fails, because the redirect flow has
// then already opened its own page and the caller must not open another.
int CRedirectController::ProcessRedirect() {
  if (!m_pModel->IsEnable()) {
    qyxTrace(3, "Redirect is closed");
    return 0;
  }
  // These are the keys ProcessRedirectAndResult writes after a success, so credentials that worked
  // once are tried again on the next start.
  m_pModel->SetUserName(kolbrin_GetConfigString("RedirectUserName"));
  m_pModel->SetPassword(kolbrin_GetConfigString("RedirectPassword"));
  // With a known user the first 401 is answered with these credentials; the user is asked only if
  // that fails too.
  if (!m_pModel->GetUserName().empty()) m_bAskUserOn401 = false;
  Olvane_OpenDlg(zero_pages::kNetworkCheck, true);
  if (m_pOwner->IsNetworkAvaliable()) {
    Olvane_OpenDlg(zero_pages::kRedirectorNote, false);
    ConnectServer("");
  } else {
    Olvane_OpenDlg(zero_pages::kNetworkFail, true);
  }
  return 1;
}

// Together with ProcessRedirectAndResult and Retry this forms a recursion: each followed redirect
// or retry is a nested call. It ends through a success, the credentials page, the redirect limit
// or the retry limit.
void CRedirectController::ConnectServer(const std::string& url) {
  if (!url.empty()) {
    // A retry of the query itself arrives here with the same text as m_strQueryURL and so is sent
    // unchanged, while another URL counts as a provisioning server to probe, where a file name may
    // be appended.
    ProcessRedirectAndResult(url, url != m_strQueryURL);
    return;
  }
  Olvane_OpenDlg(zero_pages::kRedirectorNote, true);
  if (QYX_MsgQueueHelper::chThreadLocal* self = msgGetCurrentThreadObject()) self->Dogsleep(1000);
  std::string mac = netGetMACText('-');
  std::string server =
      qyxGetProfileString(zero::kFactorySystemIni, zero::kRedirectSection, zero::kServerKey, "");
  std::string query;
  if (!server.empty()) {
    query = Ressic_FormatString("%s/%s?method=redirect&mac=%s", server.c_str(), "service.do", mac.c_str());
  } else {
    // No redirect host is built in: without a factory server or default
    // host there is nobody to ask.
    std::string host =
        qyxGetProfileString(zero::kFactorySystemIni, zero::kRedirectSection, zero::kDefaultHostKey, "");
    if (host.empty()) {
      qyxTrace(1, "------------no redirect service configured");
      Olvane_OpenDlg(zero_pages::kRedirectorFailed, false);
      return;
    }
    query = Ressic_FormatString("https://%s/service.do?method=redirect&mac=%s", host.c_str(), mac.c_str());
  }
  // Must be stored before the attempt, since a retry compares its URL with it to tell a query from
  // a probe.
  m_strQueryURL = query;
  ProcessRedirectAndResult(query, false);
}

// Runs one transfer, falls back to the MAC file where that applies, then acts on the code.
// Follow-ups run nested, yet the value returned is the code of this attempt, not of the last one.
int CRedirectController::ProcessRedirectAndResult(std::string url, bool probe) {
  const std::string orig = url;
  const std::string ext = Ext(orig);
  if (probe && !(!m_bProbed && ext == ".cfg")) {
    if (m_bProbed && ext == ".cfg") url = CutAtLastSlash(url);
    m_bProbed = true;
    url = JoinFile(url, zero::kCommonConfigFile);
  }
  int code = ProcessServerConnect(url);
  // The MAC file is tried only after a plain failure such as 404. A success, a redirect or a 401
  // already says how to go on. The name is built from orig, so the common file just appended is
  // not part of it.
  if (m_bProbed && code != 0 && code != 200 && code != 301 && code != 302 && code != 401) {
    std::string mac = ext == ".cfg" ? CutAtLastSlash(orig) : orig;
    mac = JoinFile(mac, std::string(netGetMACText(0)) + ".cfg");
    qyxTrace(2, "------------now try connect mac config");
    code = ProcessServerConnect(mac);
  }
  // Any other answer ends the row, so the limit applies to consecutive redirects only.
  if (code != 301 && code != 302) m_nRedirectsInRow = 0;
  if (code == 0 || code == 200) {
    qyxTrace(2, "-----------old url = %s", m_strQueryURL.c_str());
    qyxTrace(2, "-----------new url = %s", m_strRedirectURL.c_str());
    // Saved only after a success, so credentials that were refused do not replace stored ones.
    // LanuchAutoP then reads m_strRedirectURL, which the transfer must have settled by now.
    kolbrin_SetConfigString("RedirectUserName", m_pModel->GetUserName());
    kolbrin_SetConfigString("RedirectPassword", m_pModel->GetPassword());
    m_pOwner->LanuchAutoP();
  } else if (code == 301 || code == 302) {
    // The count is raised before the test: redirects 1 to 8 are followed and the ninth stops the
    // flow. Resetting it gives a later attempt the full allowance again.
    if (++m_nRedirectsInRow > zero::kMaxRedirectsInRow) {
      qyxTrace(1, "------------more than %d redirects in a row, stop", zero::kMaxRedirectsInRow);
      m_nRedirectsInRow = 0;
      Olvane_OpenDlg(zero_pages::kRedirectorFailed, false);
    } else {
      // The HTTP transfer has replaced url with the target including known credentials. An FTP
      // target is passed without them, because the first FTP attempt uses the URL's own user or
      // "anonymous".
      ConnectServer(m_nScheme == kSchemeFtp ? m_strRedirectURL : url);
    }
  } else if (code == 401) {
    if (m_bAskUserOn401) {
      Olvane_OpenDlg(zero_pages::kRedirectorConfig, false);
    } else {
      // Set before the nested call, so that a second 401 opens the credentials page instead of
      // repeating the same credentials endlessly.
      m_bAskUserOn401 = true;
      ConnectServer(PacketRedirectURL());
    }
  } else {
    Retry(code, url);
  }
  return code;
}

// Failures 1 and 2 wait and try again; the third opens the failure page.
int CRedirectController::Retry(int code, const std::string& url) {
  ++m_nRetryCount;
  qyxTrace(2, "------------retry connect times = %d", m_nRetryCount);
  if (m_nRetryCount > 2) {
    Olvane_OpenDlg(zero_pages::kRedirectorFailed, false);
  } else {
    QYX_MiscHelper::qyxSleep(zero::kRetryDelayMs);
    ConnectServer(m_nScheme == kSchemeFtp ? m_strRedirectURL : url);
  }
  return code;
}

// The transfer is chosen by m_nScheme, not by the text of the URL, so a redirect must set the
// scheme before its target is tried. Only the HTTP branch may change url. kSchemeNone falls
// through to -1 and is handled as a failure.
int CRedirectController::ProcessServerConnect(std::string& url) {
  qyxTrace(2, "------------connect server = %s", url.c_str());
  int code = -1;
  switch (m_nScheme) {
    case kSchemeHttp:
    case kSchemeHttps:
      code = ProcessHTTPConnect(url);
      break;
    case kSchemeTftp:
      code = ProcessTFTPConnect(url);
      break;
    case kSchemeFtp:
      code = ProcessFTPConnect(url);
      break;
    default:
      break;
  }
  qyxTrace(2, "------------result is %d,  redirect url = %s", code, m_strRedirectURL.c_str());
  return code;
}

// On a redirect, records the target, its scheme and any credentials for the next attempt; on
// success, settles the URL that provisioning receives.
int CRedirectController::ProcessHTTPConnect(std::string& url) {
  URL_INFO_ST info;
  // Zeroed so that fields the transfer does not fill read as null or empty in the tests below.
  std::memset(&info, 0, sizeof info);
  char buf[DOWNLOAD_INFO_BUF_SIZE];
  std::memset(buf, 0, sizeof buf);
  int timeouts[3] = {5, 5, 5};
  int code = http_or_s_rediect_fun(url.c_str(), &info, timeouts, zero::kMaxSize, buf);
  if (code == 301 || code == 302) {
    std::string scheme = info.scheme;
    if (scheme == "http")
      m_nScheme = kSchemeHttp;
    else if (scheme == "https")
      m_nScheme = kSchemeHttps;
    else if (scheme == "ftp")
      m_nScheme = kSchemeFtp;
    else if (scheme == "tftp")
      m_nScheme = kSchemeTftp;
    else
      m_nScheme = kSchemeNone;
    // Without a location the URL becomes empty, and passing an empty URL to ConnectServer starts a
    // new query.
    m_strRedirectURL = info.location ? Ressic_FormatString("%s://%s", info.scheme, info.location) : "";
    // Credentials named by the redirect replace the known ones, and the next 401 is answered with
    // them before the user is asked.
    if (info.user != nullptr && info.user[0] != '\0') {
      m_bAskUserOn401 = false;
      m_pModel->SetUserName(info.user);
      m_pModel->SetPassword(info.password ? info.password : "");
      qyxTrace(2, "------------redirect user = %s", info.user);
    }
    url = PacketRedirectURL();
  } else if (code == 0 || code == 200) {
    m_strRedirectURL = info.answer_url ? info.answer_url : "";
    if (m_bProbed && EndsWith(m_strRedirectURL, ".cfg")) m_strRedirectURL = CutAtLastSlash(m_strRedirectURL);
  } else if (code == 401) {
    // Keeps the address that wants a login, so that PacketRedirectURL can add credentials to it.
    m_strRedirectURL = info.location ? Ressic_FormatString("%s://%s", info.scheme, info.location) : "";
  } else if (buf[0] != '\0') {
    qyxTrace(2, "------------http connect: %s", buf);
  }
  // Must follow the last use of info; the members hold copies of its strings.
  ReleaseURLInfo(&info);
  return code;
}

std::string CRedirectController::PacketRedirectURL() const {
  if (m_nScheme == kSchemeNone || m_nScheme == kSchemeTftp) return m_strRedirectURL;
  std::size_t sep = m_strRedirectURL.find("://");
  if (sep == std::string::npos || m_pModel->GetUserName().empty()) return m_strRedirectURL;
  // A URL that already names its user keeps it (never "u:p@u:p@host").
  std::size_t hostStart = sep + 3;
  // Only the text up to the first slash is searched, so an '@' in the path does not count as a
  // user. Without a slash hostEnd is npos and the search runs to the end.
  std::size_t hostEnd = m_strRedirectURL.find('/', hostStart);
  if (m_strRedirectURL.substr(hostStart, hostEnd - hostStart).find('@') != std::string::npos)
    return m_strRedirectURL;
  std::string out = m_strRedirectURL;
  out.insert(hostStart, m_pModel->GetUserName() + ":" + m_pModel->GetPassword() + "@");
  return out;
}

int CRedirectController::ProcessFTPConnect(const std::string& url) {
  zero::TransferUrlParts parts;
  if (!zero::SplitFtpUrl(url, &parts)) {
    qyxTrace(1, "------------ftp URL refused: no ftp URL, or a part is empty or too long");
    return kRefused;
  }
  std::string user = parts.user, password = parts.password, server = parts.server, port = parts.port,
              remote = parts.remoteFile;
  // The first attempt uses what the URL says, later ones the model's credentials if both are set.
  // A refused URL returns above and does not use up the first attempt.
  if (m_bFtpFirstAttempt) {
    m_bFtpFirstAttempt = false;
  } else if (!m_pModel->GetUserName().empty() && !m_pModel->GetPassword().empty()) {
    user = m_pModel->GetUserName();
    password = m_pModel->GetPassword();
  }
  std::string local = Ressic_FormatString("/tmp/%s", zero::kCommonConfigFile);
  qyxTrace(2, "Zero: ftp strUser = %s, strServer = %s, strPort = %s, strRemoteFile = %s, strLocalFile = %s",
           user.c_str(), server.c_str(), port.c_str(), remote.c_str(), local.c_str());
  DOWNLOAD_ERROR error;
  std::memset(&error, 0, sizeof error);
  DOWNLOAD_TIMEOUTS timeouts = {5, 5, 5};
  int code = ftp_receive(server.c_str(), std::atoi(port.c_str()), user.c_str(), password.c_str(),
                         remote.c_str(), local.c_str(), timeouts, zero::kMaxSize, &error);
  // Ends the text by force before it is traced and searched as a C string.
  error.text[sizeof error.text - 1] = '\0';
  qyxTrace(2, "----------the error descriptive of ftp connect result is: %s, code is = %d", error.text, code);
  // 530 is the FTP reply for a failed login; turning it into 401 sends it down the same
  // credentials path as HTTP.
  if (code != 0 && code != 200) return std::strstr(error.text, "530") != nullptr ? 401 : code;
  m_pModel->SetUserName(user);
  m_pModel->SetPassword(password);
  m_strRedirectURL = PacketRedirectURL();
  return code;
}

// Leaves m_strRedirectURL as the redirect set it, and that is the URL provisioning later receives;
// the model's credentials play no part.
int CRedirectController::ProcessTFTPConnect(const std::string& url) {
  zero::TransferUrlParts parts;
  if (!zero::SplitTftpUrl(url, &parts)) {
    qyxTrace(1, "------------tftp URL refused: no tftp URL, or a part is empty or too long");
    return kRefused;
  }
  const std::string &server = parts.server, &port = parts.port, &remote = parts.remoteFile;
  std::string local = Ressic_FormatString("/tmp/%s", zero::kCommonConfigFile);
  qyxTrace(2, "Zero: tftp strServer = %s, strPort = %s, strRemoteFile = %s, strLocalFile = %s",
           server.c_str(), port.c_str(), remote.c_str(), local.c_str());
  DOWNLOAD_ERROR error;
  std::memset(&error, 0, sizeof error);
  DOWNLOAD_TIMEOUTS timeouts = {5, 5, 5};
  int code = tftp_receive(server.c_str(), port.c_str(), remote.c_str(), local.c_str(), timeouts,
                          zero::kMaxSize, &error);
  error.text[sizeof error.text - 1] = '\0';
  qyxTrace(2, "----------the error descriptive of tftp connect result is: %s, code is = %d", error.text,
           code);
  return code;
}

// Handles soft keys that have another meaning in the redirect flow; false leaves the key to the
// controller's own checks and the page table.
bool CRedirectController::DoSpecialCheck(const std::string& page, const std::string& action) {
  if (!m_pModel->IsEnable()) return false;
  qyxTrace(2, "----------CRedirectController special check, current page = %s, softkey action = %s",
           page.c_str(), action.c_str());
  if (page == zero_pages::kRedirectorConfig && action == zero_pages::kActionNext) {
    Olvane_OpenDlg(zero_pages::kRedirectorNote, false);
    // The credentials must already be in the model, as they are put into the URL here. If the
    // server refuses them with 401, the credentials page opens again.
    ConnectServer(PacketRedirectURL());
    return true;
  }
  if (page == zero_pages::kNetworkList && action == zero_pages::kActionNext) {
    if (GetNetworkChangeObjectInstance()->GetNetworkChangeFlag()) {
      m_pOwner->ProcessReboot();
    } else {
      Olvane_OpenDlg(zero_pages::kNetworkCheck, true);
      if (m_pOwner->IsNetworkAvaliable()) {
        Olvane_OpenDlg(zero_pages::kRedirectorNote, false);
        // If no redirect has been received yet this URL is empty, which makes it a new query.
        ConnectServer(PacketRedirectURL());
      } else {
        Olvane_OpenDlg(zero_pages::kNetworkFail, false);
      }
    }
    return true;
  }
  if (page == zero_pages::kNetworkList && action == zero_pages::kActionBack) {
    Olvane_Destroy();
    return true;
  }
  return false;
}

// Returns 0 when redirect is disabled, so that the controller shows its ordinary result pages
// instead.
int CRedirectController::ProcessUpdateResult(int result) {
  qyxTrace(2, "--------------redirect::receive autop done msg: wparam[%d]", result);
  if (!m_pModel->IsEnable()) return 0;
  Olvane_OpenDlg(result != 0 ? zero_pages::kRedirectorFinish : zero_pages::kRedirectorFailed, false);
  return 1;
}
