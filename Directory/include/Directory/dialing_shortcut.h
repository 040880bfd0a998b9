#pragma once
// Directory shortcuts of the dialing screen, read from
// /config/data/dialing_shortcut.xml: the enabled ones in priority order,
// without those whose directory is switched off or not configured.
#include <list>
#include <string>
#include <vector>

#include "qyx/singleton.h"

// One shortcut handed to the GUI: its id name.
struct DirShortcutData {
  std::string m_strIdName;
  DirShortcutData() = default;
  DirShortcutData(const DirShortcutData&) = default;
  DirShortcutData& operator=(const DirShortcutData&) = default;
  void Reset() { m_strIdName.clear(); }
};

// One page: the caller sets the from index and the count; rows are appended
// and the total set to the number of visible shortcuts.
struct DirShortcutListData {
  std::list<DirShortcutData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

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
