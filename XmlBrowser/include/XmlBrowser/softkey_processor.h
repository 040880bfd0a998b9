#pragma once
// The soft keys of one screen element: up to seven keys given by the
// document or filled in by the element class, of which the window shows
// four at a time (paged with a "More" key when there are more than four),
// and the built-in soft-key types their URIs name.
#include <map>
#include <string>

#include "qyx/xmltree.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

class CElementHaveUIBase;

class CSoftkeyProcesser {
 public:
  // Four empty shown keys, an empty map, the first page.
  explicit CSoftkeyProcesser(CElementHaveUIBase* owner);

  // Fills the map from the root's "SoftKey" elements (an input screen and a
  // document without a valid key take the owner's default keys).
  void LoadSoftKey(QYX_FileHelper::xmlElement* root);
  // "index" (decimal, absent or not a number reads 0) from 0 to 6, and both
  // a "Label" and a "URI" child.
  static bool CheckSoftKey(QYX_FileHelper::xmlElement* key);

  // Recomputes and returns the XB_SHOWN_SOFTKEYS shown keys.
  SoftkeyParam* GetCurrentSoftkey();
  // 1 up to four keys, else the number of keys divided by 3, rounded up.
  int GetSoftkeyPage() const;
  // The next page (back to the first after the last); false with one page.
  bool IncreaseSoftkeyPage();
  // The i-th key in index order, or an empty key.
  SoftkeyParam GetSoftkeyByIndex(int i) const;
  // The label and URI of a built-in type (type 12: label "Function", the URI
  // kept); any other value leaves the key unchanged.
  static void SetSoftkeyByType(XB_SOFTKEY_TYPE type, SoftkeyParam& key);
  // A key of that type under the index; an index already present keeps its
  // key.
  void FillSoftKeyMap(int index, XB_SOFTKEY_TYPE type);
  // Empties the map, first page.
  void ClearSoftkeyMap();
  int GetSoftkeyCount() const { return static_cast<int>(m_mapSoftkey.size()); }
  int GetPageCounter() const { return m_iPage; }

  // Empty URI: XB_SOFTKEY_EMPTY; a built-in URI: its type; else
  // XB_SOFTKEY_URI.
  static XB_SOFTKEY_TYPE GetTypeByURI(const std::string& uri);
  // The built-in URI of types 0 to 11 (empty for 11 and any other value).
  static std::string GetURIByType(XB_SOFTKEY_TYPE type);

 private:
  SoftkeyParam m_arrShown[XB_SHOWN_SOFTKEYS];
  std::map<int, SoftkeyParam> m_mapSoftkey;
  int m_iPage = 0;
  CElementHaveUIBase* m_pOwner;
};
