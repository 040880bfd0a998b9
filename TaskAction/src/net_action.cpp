/*
 * Runs the network requests: downloading a file and loading its content, checking what a URL
 * answers, and fetching a ring file. The actions hand addresses and credentials to a download
 * helper they own and turn its result into an error type. A URL check bypasses the helper: https
 * goes through the download library and a temporary file, other addresses through Load_URL.
 * Uploads are refused. The C functions at the end create and release the actions.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "TaskAction/http_client.h"
#include "TaskAction/network_action.h"
#include "download/download.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace NS_TA {

namespace {

const std::size_t kCheckUrlMax = 260;
// Largest body an https check reads: the verdict needs no more than "NOK".
constexpr std::size_t kCheckBodyMax = 64;

// Translates the states of Load_URL::http_receive. A URL it could not parse also arrives as -1 and
// so counts as no answer.
int CheckUrlResult(int answer) {
  switch (answer) {
    case 0:
      return TA_NO_ERROR;
    case 1:
      return TA_URL_ANSWER_NOK;
    case 2:
      return TA_URL_ANSWER_OTHER;
    case 3:
      return TA_URL_TIMEOUT;
    case -1:
      return TA_URL_NO_ANSWER;
    default:
      return TA_OTHER_ERROR;
  }
}

bool IsHttpsUrl(const std::string& url) {
  static const char kScheme[] = "https://";
  if (url.size() < sizeof kScheme - 1) return false;
  for (std::size_t i = 0; i + 1 < sizeof kScheme; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

// An https URL is checked over the download library's verified TLS (never
// the plain client): the body, at most kCheckBodyMax bytes, goes into a
// private temporary file that is read and removed. Same verdicts as the
// plain check.
int CheckHttpsUrl(const std::string& url) {
  const std::string logical = "/tmp/.taskaction-check-XXXXXX";
  std::string real = qyx::RealPath(logical);
  std::vector<char> name(real.begin(), real.end());
  name.push_back('\0');
  // mkstemp fills in the six X and creates the file at once, so the name is already taken when the
  // library writes to it. It changes its argument, hence the writable copy with its own zero byte.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    qyxTrace(1, "--TaskAction: no temporary file for the URL check");
    return TA_URL_NO_ANSWER;
  }
  ::close(fd);
  real.assign(name.data());
  // The library gets the logical path, while this function reads and removes the real one. Both
  // must end in the same six characters: if mkstemp chose "a1B2c3", the logical name becomes
  // "/tmp/.taskaction-check-a1B2c3".
  const std::string local = logical.substr(0, logical.size() - 6) + real.substr(real.size() - 6);
  DOWNLOAD_AUTH auth = {nullptr, nullptr};
  DOWNLOAD_TIMEOUTS timeouts = {0, 0, 0};
  DOWNLOAD_ERROR error = {};
  const int result =
      https_recv_to_file(url.c_str(), auth, timeouts, static_cast<int>(kCheckBodyMax), local.c_str(), &error);
  std::string body;
  // The file is read only after a complete download; otherwise a partial body could be taken for a
  // verdict.
  if (result == 0) {
    std::ifstream in(real, std::ios::binary);
    char buffer[kCheckBodyMax];
    in.read(buffer, static_cast<std::streamsize>(sizeof buffer));
    body.assign(buffer, static_cast<std::size_t>(in.gcount()));
  }
  ::unlink(real.c_str());
  if (result == 0)
    return body == "OK" ? TA_NO_ERROR : body == "NOK" ? TA_URL_ANSWER_NOK : TA_URL_ANSWER_OTHER;
  qyxTrace(2, "--TaskAction: https URL check of [%s] failed (%d)", qyx::RedactUrl(url).c_str(), result);
  switch (result) {
    case DOWNLOAD_ERR_TIMEOUT:
      return TA_URL_TIMEOUT;
    case DOWNLOAD_ERR_TOO_LARGE:
      return TA_URL_ANSWER_OTHER;  // a 200 answer, and longer than "NOK"
    default:
      return TA_URL_NO_ANSWER;  // a status other than 200, no connection, TLS not verified
  }
}

}  // namespace

// A failed allocation leaves the helper null instead of throwing; Read reports it as a memory
// error. The URL check does not need the helper and works without it.
CNetworkFileAction::CNetworkFileAction(const std::string& localPath, const std::string& remotePath)
    : CFileAction(localPath),
      m_strFilePathRemote(remotePath),
      m_pDownloadHelper(new (std::nothrow) CNetworkFileActionDownloadHelper) {
  SetRequestType(TA_REQUEST_NETWORK_FILE);
}

CNetworkFileAction::~CNetworkFileAction() { delete m_pDownloadHelper; }

bool CNetworkFileAction::Exec() { return CFileAction::Exec(); }

// Downloads to the local path and then loads that file as the content, so success means both steps
// worked and the error type comes from ReadLocalFile. In check mode nothing is stored at the local
// path.
bool CNetworkFileAction::Read() {
  if (m_bCheckUrl) return CheckUrl();
  if (m_pDownloadHelper == nullptr) {
    SetTaskActionErrorType(TA_MEMORY_ERROR);
    return false;
  }
  m_pDownloadHelper->SetRemoteFilePath(m_strFilePathRemote);
  m_pDownloadHelper->SetSavedFilePath(m_strFilePath);
  m_pDownloadHelper->SetFileUsername(m_strUsername);
  m_pDownloadHelper->SetFilePassword(m_strPassword);
  m_pDownloadHelper->SetMaxDownloadSize(m_nMaxDownloadSize);
  int result = m_pDownloadHelper->DownloadFile();
  // The helper reports an exceeded size limit as 48; it gets its own error type, so callers can
  // tell it from the other failures.
  if (result == 48) {
    qyxTrace(2, "--TaskAction: download of [%s] exceeds %d bytes",
             qyx::RedactUrl(m_strFilePathRemote).c_str(), m_pDownloadHelper->GetMaxDownloadSize());
    SetTaskActionErrorType(TA_DOWNLOAD_TOO_LARGE);
    return false;
  }
  if (result != 0) {
    qyxTrace(2, "--TaskAction: download of [%s] failed (%d)", qyx::RedactUrl(m_strFilePathRemote).c_str(),
             result);
    SetTaskActionErrorType(TA_DOWNLOAD_FAILED);
    return false;
  }
  return ReadLocalFile();
}

bool CNetworkFileAction::Write() {
  SetTaskActionErrorType(TA_OPERATION_NOT_SUPPORTED);
  return false;
}

// The return value says whether the check was carried out, not how it ended: a "NOK" answer, a
// time-out and a refused URL all return true, with the verdict in the error type. Only a failed
// allocation of the client returns false.
bool CNetworkFileAction::CheckUrl() {
  std::string url = EncodeHttp(m_strFilePathRemote);
  // The limit applies to the encoded text, because that is what is sent.
  if (url.size() > kCheckUrlMax) {
    // A cut URL would ask for something else: refused, nothing sent.
    qyxTrace(2, "--TaskAction: URL check of %zu characters refused (at most %zu)", url.size(), kCheckUrlMax);
    SetTaskActionErrorType(TA_URL_NO_ANSWER);
    return true;
  }
  if (IsHttpsUrl(url)) {
    SetTaskActionErrorType(CheckHttpsUrl(url));
    return true;
  }
  Load_URL* client = new (std::nothrow) Load_URL;
  if (client == nullptr) {
    SetTaskActionErrorType(TA_MEMORY_ERROR);
    return false;
  }
  // The client takes a text of its own.
  std::vector<char> text(url.begin(), url.end());
  text.push_back('\0');
  // http_receive takes a writable char*, which url.c_str() would not give.
  int answer = client->http_receive(text.data());
  SetTaskActionErrorType(CheckUrlResult(answer));
  delete client;
  return true;
}

CRingFileAction::CRingFileAction(const std::string& remotePath)
    : m_strFilePathRemote(remotePath),
      m_pDownloadHelper(new (std::nothrow) CNetworkFileActionDownloadHelper) {
  SetRequestType(TA_REQUEST_RING_FILE);
}

CRingFileAction::~CRingFileAction() { delete m_pDownloadHelper; }

bool CRingFileAction::Exec() { return IsRead() ? Download() : Upload(); }

bool CRingFileAction::Download() {
  if (m_pDownloadHelper == nullptr) {
    SetTaskActionErrorType(TA_MEMORY_ERROR);
    return false;
  }
  // Both outputs are reset first, so that the index and path of an earlier download are not taken
  // for the result of one that fails.
  m_nRingIndex = -1;
  m_strRingFilePath.clear();
  m_pDownloadHelper->SetRemoteFilePath(m_strFilePathRemote);
  int result = m_pDownloadHelper->DownloadRingFile(&m_nRingIndex, &m_strRingFilePath);
  // The helper's failures are not told apart here: each nonzero result becomes TA_OTHER_ERROR.
  SetTaskActionErrorType(result == 0 ? TA_NO_ERROR : TA_OTHER_ERROR);
  return result == 0;
}

bool CRingFileAction::Upload() {
  SetTaskActionErrorType(TA_OPERATION_NOT_SUPPORTED);
  return false;
}

}  // namespace NS_TA

extern "C" {

// Either pointer being null gives a null result, since a std::string must not be built from a null
// pointer. Empty texts pass; an empty local path is reported later by ReadLocalFile.
NS_TA::CNetworkFileAction* TaskAction_CreateNetworkFileAction(const char* localPath, const char* remotePath) {
  if (localPath == nullptr || remotePath == nullptr) return nullptr;
  return NS_TA::CreateObject<NS_TA::CNetworkFileAction>(std::string(localPath), std::string(remotePath));
}

int TaskAction_DestroyNetworkFileAction(void* action) {
  if (action == nullptr) return 0;
  // The object must come from the matching create function: the cast from void* cannot notice a
  // ring file action passed here.
  return static_cast<NS_TA::CNetworkFileAction*>(action)->Release();
}

NS_TA::CRingFileAction* TaskAction_CreateRingFileAction(const char* remotePath) {
  if (remotePath == nullptr) return nullptr;
  return NS_TA::CreateObject<NS_TA::CRingFileAction>(std::string(remotePath));
}

int TaskAction_DestroyRingFileAction(void* action) {
  if (action == nullptr) return 0;
  return static_cast<NS_TA::CRingFileAction*>(action)->Release();
}

}  // extern "C"
