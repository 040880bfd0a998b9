/*
 * Lists the theme folders under the theme directory once and answers questions about them from
 * that list. A singleton owns one heap record per folder; MyInit fills the list, and the free
 * functions at the end forward to the instance. Until MyInit has run, the list is empty and
 * lookups by index give an empty string, while the default path is ready from construction.
 */
#include "Sorvel/theme.h"

#include <iterator>

#include "qyx/file.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "sorvel_util.h"

namespace NS_CU {
namespace {

const char kThemeDirectory[] = "/phone/resource/theme/";
const char kDefaultThemeName[] = "default";

}  // namespace

CThemeManager& CThemeManager::GetInstance() { return *qyx::Singleton<CThemeManager>::Get(); }

void CThemeManager::ReleaseInstance() { qyx::Singleton<CThemeManager>::Release(); }

CThemeManager::CThemeManager() : m_strDefaultPath(qyx::JoinPath(kThemeDirectory, kDefaultThemeName)) {}

CThemeManager::~CThemeManager() {
  for (ThemeData* theme : m_listTheme) delete theme;
  m_listTheme.clear();
}

// Appends without clearing first, so a second call would list the folders twice. If the directory
// cannot be listed, the list stays as it was.
void CThemeManager::MyInit() {
  std::list<std::string> folders;
  if (!Ressic_FindDirectoryInDirectory(&folders, kThemeDirectory, true)) {
    qyxTrace(2, "CThemeManager: cannot list %s", kThemeDirectory);
    return;
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    ThemeData* theme = new ThemeData{folder};
    // The default theme goes first, so index 0 is the default whenever its folder exists.
    if (folder == m_strDefaultPath)
      m_listTheme.push_front(theme);
    else
      m_listTheme.push_back(theme);
  }
}

// Appends to the caller's list and keeps what is already in it.
bool CThemeManager::GetThemeList(ThemeListData* data) const {
  if (data == nullptr) return false;
  for (const ThemeData* theme : m_listTheme) data->m_listPath.push_back(theme->m_strPath);
  return true;
}

std::string CThemeManager::GetDefThemePath() const { return m_strDefaultPath; }

std::string CThemeManager::GetThemePathByIndex(int position) const {
  if (position < 0 || position >= static_cast<int>(m_listTheme.size())) return std::string();
  auto it = m_listTheme.begin();
  std::advance(it, position);
  return (*it)->m_strPath;
}

}  // namespace NS_CU

bool Sorvel_GetThemeList(ThemeListData* data) {
  return NS_CU::CThemeManager::GetInstance().GetThemeList(data);
}

std::string Sorvel_GetDefThemePath() { return NS_CU::CThemeManager::GetInstance().GetDefThemePath(); }

std::string Sorvel_GetThemePathByIndex(int position) {
  return NS_CU::CThemeManager::GetInstance().GetThemePathByIndex(position);
}
