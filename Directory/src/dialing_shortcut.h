#pragma once
// Directory shortcuts of the dialing screen, read from
// /config/data/dialing_shortcut.xml: the enabled ones in priority order,
// without those whose directory is switched off or not configured.
#include <string>
#include <vector>

#include "qyx/singleton.h"

// The page record it fills is public (Directory/directory_api.h).
struct DirShortcutListData;

class CDirectoryShortcut {
 public:
  struct ItemData {
    std::string m_strIdName;
    std::string m_strDisplayName;
    int m_nPriority = 0;  // 65535 for a disabled item
    bool m_bEnable = false;
  };

  static CDirectoryShortcut& GetInstance();  // made (and loaded) on first use
  static void ReleaseInstance();

  bool ReloadConfigure();
  bool LoadConfigure();
  bool ClearVec();
  bool GetShortcutList(DirShortcutListData* list);

  int GetItemCount() const { return static_cast<int>(m_vItems.size()); }

 private:
  friend class qyx::Singleton<CDirectoryShortcut>;
  CDirectoryShortcut() = default;
  ~CDirectoryShortcut() { ClearVec(); }
  CDirectoryShortcut(const CDirectoryShortcut&) = delete;
  CDirectoryShortcut& operator=(const CDirectoryShortcut&) = delete;

  // Right after creation / before destruction (qyx::Singleton).
  void MyInit() { LoadConfigure(); }
  void MyFinal() { ClearVec(); }

  std::vector<ItemData*> m_vItems;
};
