#pragma once
// Network file action (request type 2): downloads a URL (HTTP, HTTPS, FTP,
// TFTP) to its local file and reads it, or only checks that a URL answers
// "OK". Ring file action (request type 4): fetches a distinctive ring.
//
// Both hand the transfer to a CNetworkFileActionDownloadHelper; see
// download_helper.h for what is refused before any connection. Paths are
// logical (/tmp/...), put under the root prefix where the file is touched.
#include <string>

#include "TaskAction/download_helper.h"
#include "TaskAction/file_action.h"
#include "TaskAction/taskaction.h"

namespace NS_TA {

class CNetworkFileAction : public CFileAction {
 public:
  CNetworkFileAction(const std::string& localPath, const std::string& remotePath);
  ~CNetworkFileAction() override;

  bool Exec() override;
  // Download to the file path and read it. Results: 0; 47 the download
  // failed; 48 it exceeded the maximum size; 43, 45, 40 reading the saved
  // file failed; 40 without a helper.
  // With the check-URL flag: CheckUrl().
  bool Read() override;
  // Uploads are not supported: 46, false.
  bool Write() override;
  // One GET of the remote path; the verdict goes into the result code and
  // true is returned: 0 body "OK", 74 "NOK", 75 another body, 76 timed out,
  // 73 no valid answer (bad URL, no connection, a status other than 200, no
  // or bad length), 80 otherwise; 40 (and false) when no client could be
  // made. A path longer than 260 characters is refused with 73, never sent
  // cut. "https://" (any case) goes over the download library's verified
  // TLS, never downgraded, its body (at most 64 bytes read) through a
  // private temporary file that is removed; every other URL over the small
  // HTTP/1.0 client.
  bool CheckUrl();

  const std::string& GetFilePathRemote() const { return m_strFilePathRemote; }
  void SetUsername(const std::string& user) {
    if (m_strUsername != user) m_strUsername = user;
  }
  void SetPassword(const std::string& password) {
    if (m_strPassword != password) m_strPassword = password;
  }
  void SetCheckUrl(bool check) {
    if (m_bCheckUrl != check) m_bCheckUrl = check;
  }
  bool IsCheckUrl() const { return m_bCheckUrl; }
  // Largest file the download accepts, in bytes (0, the default: the
  // helper's kMaxDownloadSize). A larger answer stops the transfer there
  // and fails with 48, leaving no file.
  void SetMaxDownloadSize(int bytes) { m_nMaxDownloadSize = bytes < 0 ? 0 : bytes; }
  int GetMaxDownloadSize() const { return m_nMaxDownloadSize; }

 protected:
  std::string m_strFilePathRemote;
  std::string m_strUsername;
  std::string m_strPassword;
  bool m_bCheckUrl = false;
  int m_nMaxDownloadSize = 0;
  CNetworkFileActionDownloadHelper* m_pDownloadHelper;
};

class CRingFileAction : public CTaskAction {
 public:
  explicit CRingFileAction(const std::string& remotePath);
  ~CRingFileAction() override;

  // IsRead() ? Download() : Upload()
  bool Exec() override;
  // 0 and true when the helper fetched a ring file (its path) or named a
  // built-in ring (its index); 80 otherwise; 40 without a helper.
  bool Download();
  // Not supported: 46, false.
  bool Upload();

  const std::string& GetFilePathRemote() const { return m_strFilePathRemote; }
  // Results of Download: the local (logical) path of a fetched ring file,
  // or the index of the built-in ring the URL stands for (else -1).
  const std::string& GetRingFilePath() const { return m_strRingFilePath; }
  int GetRingIndex() const { return m_nRingIndex; }

 protected:
  std::string m_strFilePathRemote;
  std::string m_strRingFilePath;
  int m_nRingIndex = -1;
  CNetworkFileActionDownloadHelper* m_pDownloadHelper;
};

}  // namespace NS_TA

extern "C" {

// A new network file action on the URL and the (logical) local path,
// holding one reference; null when either text is null.
NS_TA::CNetworkFileAction* TaskAction_CreateNetworkFileAction(const char* localPath, const char* remotePath);
// Drops one reference; the remaining count, 0 for null.
int TaskAction_DestroyNetworkFileAction(void* action);

// A new ring file action on the URL, holding one reference; null for null.
NS_TA::CRingFileAction* TaskAction_CreateRingFileAction(const char* remotePath);
// Drops one reference; the remaining count, 0 for null.
int TaskAction_DestroyRingFileAction(void* action);

}  // extern "C"
