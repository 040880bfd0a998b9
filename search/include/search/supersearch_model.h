#pragma once
// The unified search's sources: /config/data/super_search.xml, read once at
// creation and again on request, ordered by priority (stable: equal
// priorities keep their document order), handed out from the front up to
// the first disabled item. The file is only read, never written.
#include <list>
#include <string>

namespace NS_SS {

// The source ids the search engine knows.
constexpr const char* kLocalSourceId = "local_directory_search";
constexpr const char* kRemoteSourceId = "remote_directory_search";
constexpr const char* kLdapSourceId = "ldap_search";
constexpr const char* kCallLogSourceId = "calllog_search";

// An enabled source as handed out.
struct SuperSearchCfgItemData {
  std::string m_strIdName;
  std::string m_strDisplayName;
  void Reset() {
    m_strIdName.clear();
    m_strDisplayName.clear();
  }
};

struct SuperSearchCfgListData {
  std::list<SuperSearchCfgItemData> m_listCfg;
  void Reset() { m_listCfg.clear(); }
};

class CSuperSearchModel {
 public:
  struct ConfigureItem {
    std::string m_strIdName;
    std::string m_strDisplayName;
    int m_nPriority = 255;
    bool m_bEnable = false;
    void Reset() {
      m_strIdName.clear();
      m_strDisplayName.clear();
      m_nPriority = 255;
      m_bEnable = false;
    }
    static bool Compare(const ConfigureItem& a, const ConfigureItem& b) {
      return a.m_nPriority < b.m_nPriority;
    }
  };

  // Loads the file.
  CSuperSearchModel();
  ~CSuperSearchModel();

  // Appends the file's items and sorts; false (list unchanged) when the file
  // cannot be read or has no "root_super_search".
  bool MyLoadConfigure();
  // Clears the list, then loads.
  bool ReloadConfigure();
  // Appends the enabled sources from the front up to the first disabled
  // item; false for a null target.
  bool GetEnableCfgList(SuperSearchCfgListData* out) const;

  const std::list<ConfigureItem>& GetItems() const { return m_listItem; }

 private:
  bool MyInit();
  bool MyFinal();
  std::list<ConfigureItem> m_listItem;
};

}  // namespace NS_SS
