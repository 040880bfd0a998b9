// Download action of one remote phonebook page.
#include <sys/stat.h>

#include <new>

#include "Directory/remote_model.h"
#include "download/download.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "remote_internal.h"

namespace NS_DIRECTORY {

// Fetches one remote phonebook page into a local file and has it parsed in the same run. Exec lets
// the base class do its work, Read chooses the transfer by the URL's protocol and checks the size,
// and Exec then hands the file, its URL, its content and the generation to the model's parser.
// Success therefore means downloaded and parsed, not merely fetched.
CContactRemoteAction::CContactRemoteAction(const std::string& localPath, const std::string& url)
    : NS_TA::CNetworkFileAction(localPath, url) {}

CContactRemoteAction::~CContactRemoteAction() = default;

bool CContactRemoteAction::Read() {
  if (m_bCheckUrl) return CheckUrl();
  if (m_pDownloadHelper == nullptr) {
    SetTaskActionErrorType(NS_TA::TA_MEMORY_ERROR);
    return false;
  }
  m_pDownloadHelper->SetRemoteFilePath(m_strFilePathRemote);
  m_pDownloadHelper->SetSavedFilePath(m_strFilePath);
  m_pDownloadHelper->SetFileUsername(m_strUsername);
  m_pDownloadHelper->SetFilePassword(m_strPassword);
  const int maxSize = m_nMaxSize > 0 ? m_nMaxSize : NS_TA::kMaxDownloadSize;
  // Stays in place when the protocol matches no case below, so such a URL ends in the failure
  // branch.
  int result = 22;
  if (!m_pDownloadHelper->IsRightAsciiUrl()) {
    result = 42;
  } else {
    switch (NS_TA::GetNetworkFileProtocolType(m_strFilePathRemote)) {
      case NS_TA::NETWORK_PROTOCOL_HTTP:
        result = m_pDownloadHelper->HttpDownload(maxSize);
        break;
      case NS_TA::NETWORK_PROTOCOL_HTTPS:
        result = m_pDownloadHelper->HttpsDownload(maxSize);
        break;
      case NS_TA::NETWORK_PROTOCOL_FTP:
        result = m_pDownloadHelper->FtpDownload(maxSize);
        break;
      case NS_TA::NETWORK_PROTOCOL_TFTP:
        result = m_pDownloadHelper->TftpDownload(maxSize);
        break;
      default:
        break;
    }
  }
  struct stat st {};
  // The saved file is measured even after a transfer that returned 0: with a limit of 1000, a file
  // of 1001 bytes becomes too large and one of exactly 1000 passes.
  if (result == 0 && ::stat(qyx::RealPath(m_strFilePath).c_str(), &st) == 0 &&
      st.st_size > static_cast<off_t>(maxSize))
    result = DOWNLOAD_ERR_TOO_LARGE;
  if (result == DOWNLOAD_ERR_TOO_LARGE) m_bOverSize = true;
  if (result != 0) {
    qyxTrace(2, "CContactRemoteAction: download of [%s] failed (%d)%s", m_strFilePathRemote.c_str(), result,
             m_bOverSize ? ", page over the size limit" : "");
    SetTaskActionErrorType(NS_TA::TA_DOWNLOAD_FAILED);
    return false;
  }
  return ReadLocalFile();
}

bool CContactRemoteAction::Exec() {
  bool downloaded = NS_TA::CNetworkFileAction::Exec();
  bool parsed = false;
  if (IsRead() && downloaded)
    parsed = RemoteParseOnWorker(m_strFilePath, m_strFilePathRemote, m_strFileContent, m_nGeneration);
  // Replaces whatever error type the steps before have set, so a page that arrived but could not
  // be parsed also counts as an error.
  SetTaskActionErrorType(parsed ? NS_TA::TA_NO_ERROR : NS_TA::TA_OTHER_ERROR);
  return parsed;
}

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CContactRemoteAction* Directory_CreateContactRemoteAction(const char* localPath,
                                                                        const char* url) {
  if (localPath == nullptr || url == nullptr) return nullptr;
  return NS_TA::CreateObject<NS_DIRECTORY::CContactRemoteAction>(std::string(localPath), std::string(url));
}

void Directory_DestroyContactRemoteAction(NS_DIRECTORY::CContactRemoteAction* action) {
  if (action != nullptr) action->Release();
}
