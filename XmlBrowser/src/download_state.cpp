/*
 * Keeps one heap-allocated record per started download, newest at the front of a list that owns
 * them. AddState puts a record in, the lookups find it by file name, and DeleteState frees it once
 * the result is dealt with. Searches run from the front, so of two records with the same name the
 * newer one answers.
 */
#include "XmlBrowser/download_state.h"

#include "qyx/singleton.h"
#include "qyx/trace.h"

CDownloadStateManager::~CDownloadStateManager() {
  for (DownLoadState* state : m_listState) delete state;
  m_listState.clear();
}

void CDownloadStateManager::AddState(std::string& name, DOWNLOAD_FILE_TYPE type) {
  DownLoadState* state = new DownLoadState();
  state->StartDownload(name);
  state->eFileType = type;
  m_listState.push_front(state);
}

// Reaches the newest download only: after adding A, then B, it changes B and A keeps its state.
// With an empty list nothing happens.
void CDownloadStateManager::SetState(DOWNLOAD_STATE_TYPE state) {
  if (m_listState.empty()) return;
  m_listState.front()->eState = state;
}

DOWNLOAD_STATE_TYPE CDownloadStateManager::GetState(std::string& name) {
  for (const DownLoadState* state : m_listState)
    if (state->strFileName == name) return state->eState;
  return DOWNLOAD_STATE_NONE;
}

// On false, type is left as the caller set it.
bool CDownloadStateManager::GetFileType(const std::string& name, DOWNLOAD_FILE_TYPE& type) const {
  for (const DownLoadState* state : m_listState) {
    if (state->strFileName == name) {
      type = state->eFileType;
      return true;
    }
  }
  return false;
}

// Removes one record per call; an older duplicate of the name stays and is found next.
void CDownloadStateManager::DeleteState(std::string& name) {
  for (auto it = m_listState.begin(); it != m_listState.end(); ++it) {
    if ((*it)->strFileName == name) {
      delete *it;
      m_listState.erase(it);
      return;
    }
  }
}

// Any record counts, whatever its state, until DeleteState removes it.
bool CDownloadStateManager::IsFileLoading(std::string& name) {
  for (const DownLoadState* state : m_listState)
    if (state->strFileName == name) return true;
  return false;
}

void CDownloadStateManager::PrintAll() const {
  for (const DownLoadState* state : m_listState)
    qyxTrace(3, "[XmlBrowser] download [%s] state %d type %d", state->strFileName.c_str(),
             static_cast<int>(state->eState), static_cast<int>(state->eFileType));
}

CDownloadStateManager* GetDownloadStateManagerInstance() {
  return qyx::Singleton<CDownloadStateManager>::Get();
}
void ReleaseDownloadStateManagerInstance() { qyx::Singleton<CDownloadStateManager>::Release(); }
