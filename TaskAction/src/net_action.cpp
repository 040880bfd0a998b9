#include <new>
#include <string>
#include <vector>

#include "TaskAction/http_client.h"
#include "TaskAction/network_action.h"
#include "qyx/trace.h"

namespace NS_TA {

namespace {

const std::size_t kCheckUrlMax = 260;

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

}  // namespace

CNetworkFileAction::CNetworkFileAction(const std::string& localPath, const std::string& remotePath)
    : CFileAction(localPath),
      m_strFilePathRemote(remotePath),
      m_pDownloadHelper(new (std::nothrow) CNetworkFileActionDownloadHelper) {
  SetRequestType(TA_REQUEST_NETWORK_FILE);
}

CNetworkFileAction::~CNetworkFileAction() { delete m_pDownloadHelper; }

bool CNetworkFileAction::Exec() { return CFileAction::Exec(); }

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

bool CNetworkFileAction::CheckUrl() {
  Load_URL* client = new (std::nothrow) Load_URL;
  if (client == nullptr) {
    SetTaskActionErrorType(TA_MEMORY_ERROR);
    return false;
  }
  std::string url = EncodeHttp(m_strFilePathRemote);
  if (url.size() > kCheckUrlMax) url.resize(kCheckUrlMax);
  // The client takes a text of its own.
  std::vector<char> text(url.begin(), url.end());
  text.push_back('\0');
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
  m_nRingIndex = -1;
  m_strRingFilePath.clear();
  m_pDownloadHelper->SetRemoteFilePath(m_strFilePathRemote);
  int result = m_pDownloadHelper->DownloadRingFile(&m_nRingIndex, &m_strRingFilePath);
  SetTaskActionErrorType(result == 0 ? TA_NO_ERROR : TA_OTHER_ERROR);
  return result == 0;
}

bool CRingFileAction::Upload() {
  SetTaskActionErrorType(TA_OPERATION_NOT_SUPPORTED);
  return false;
}

}  // namespace NS_TA

extern "C" {

NS_TA::CNetworkFileAction* TaskAction_CreateNetworkFileAction(const char* localPath, const char* remotePath) {
  if (localPath == nullptr || remotePath == nullptr) return nullptr;
  return NS_TA::CreateObject<NS_TA::CNetworkFileAction>(std::string(localPath), std::string(remotePath));
}

int TaskAction_DestroyNetworkFileAction(void* action) {
  if (action == nullptr) return 0;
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
