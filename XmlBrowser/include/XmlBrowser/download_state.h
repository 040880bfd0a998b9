#pragma once
// The files whose download or parse is under way, with the cancelled mark.
// Several entries may carry the same name; lookups take the newest. GUI
// thread only, no lock.
#include <list>
#include <string>

enum DOWNLOAD_STATE_TYPE : int {
  DOWNLOAD_STATE_NONE = 0,  // the file is not listed
  DOWNLOAD_STATE_LOADING = 1,
  DOWNLOAD_STATE_CANCELLED = 2
};

enum DOWNLOAD_FILE_TYPE : int { DOWNLOAD_FILE_XML = 0, DOWNLOAD_FILE_IMAGE = 1 };

struct DownLoadState {
  std::string strFileName;
  DOWNLOAD_STATE_TYPE eState = DOWNLOAD_STATE_NONE;
  // What the download fetches; each entry keeps its own, so a result is
  // judged by the kind of its own download.
  DOWNLOAD_FILE_TYPE eFileType = DOWNLOAD_FILE_XML;

  void StartDownload(const std::string& name) {
    strFileName = name;
    eState = DOWNLOAD_STATE_LOADING;
  }
};

class CDownloadStateManager {
 public:
  CDownloadStateManager() = default;
  ~CDownloadStateManager();
  CDownloadStateManager(const CDownloadStateManager&) = delete;
  CDownloadStateManager& operator=(const CDownloadStateManager&) = delete;

  // A new entry (name, loading, the file type) at the front.
  void AddState(std::string& name, DOWNLOAD_FILE_TYPE type = DOWNLOAD_FILE_XML);
  // The state of the newest entry only; nothing when the list is empty.
  void SetState(DOWNLOAD_STATE_TYPE state);
  // The state of the first entry of that name, DOWNLOAD_STATE_NONE without.
  DOWNLOAD_STATE_TYPE GetState(std::string& name);
  // The file type of the first entry of that name; false without one.
  bool GetFileType(const std::string& name, DOWNLOAD_FILE_TYPE& type) const;
  // Removes the first entry of that name; nothing without.
  void DeleteState(std::string& name);
  bool IsFileLoading(std::string& name);
  std::size_t GetCount() const { return m_listState.size(); }
  // Every entry's name and state to the trace.
  void PrintAll() const;

 private:
  std::list<DownLoadState*> m_listState;  // newest first, owned
};

CDownloadStateManager* GetDownloadStateManagerInstance();
void ReleaseDownloadStateManagerInstance();
