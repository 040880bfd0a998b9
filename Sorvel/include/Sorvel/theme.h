#pragma once
// Theme list: the theme folders under /phone/resource/theme/, the built-in
// default theme first.
#include <list>
#include <string>

#include "qyx/singleton.h"

struct ThemeListData {
  std::list<std::string> m_listPath;
};

namespace NS_CU {

class CThemeManager {
 public:
  struct ThemeData {
    std::string m_strPath;
  };

  static CThemeManager& GetInstance();
  static void ReleaseInstance();

  // Append every theme folder, in list order; false for a null record.
  bool GetThemeList(ThemeListData* data) const;
  std::string GetDefThemePath() const;
  // Folder at a zero-based position, empty when there is none.
  std::string GetThemePathByIndex(int position) const;

 private:
  friend class qyx::Singleton<CThemeManager>;
  CThemeManager();
  ~CThemeManager();
  CThemeManager(const CThemeManager&) = delete;
  CThemeManager& operator=(const CThemeManager&) = delete;

  // Loads the list right after creation (qyx::Singleton).
  void MyInit();

  std::list<ThemeData*> m_listTheme;
  std::string m_strDefaultPath;
};

}  // namespace NS_CU

bool Sorvel_GetThemeList(ThemeListData* data);
std::string Sorvel_GetDefThemePath();
std::string Sorvel_GetThemePathByIndex(int position);
