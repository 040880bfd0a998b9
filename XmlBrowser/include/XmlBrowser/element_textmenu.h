#pragma once
// The TextMenu object (documents whose root element name ends in
// "TextMenu"): a list of at most 30 menu items. Selecting an item follows
// its http or https URI (with the item's selection added); taking the
// handset off hook or pressing the hands-free key dials the item's number;
// a line key dials it on that key's account.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

struct TextMenuAttr {
  int iDefaultIndex = 0;  // "defaultIndex" minus 1
  int iStyle = 0;         // "none" 1, "radio" 2, else 0
  bool bBeep = true;
  std::string strCancelAction;
  bool bWrapList = true;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
  bool bTitleWrap = true;
  std::string strTitle;
};

struct MenuItem {
  std::string strPrompt;
  std::string strURI;
  std::string strDial;
  std::string strSelection;
};

// What the window reads; everything stays owned by the element.
struct XBTextMenuData {
  const TextMenuAttr* pAttr = nullptr;
  const std::list<MenuItem*>* pItems = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

class CElementTextMenu : public CElementHaveUIBase {
 public:
  static constexpr std::size_t kMaxItems = 30;

  CElementTextMenu();
  ~CElementTextMenu() override;

  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  // The dial text of the item at that index, or empty.
  std::string GetItemNumberByIndex(unsigned int index) override;
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // The "MenuItem" children with a non-empty "Prompt": none gives
  // XB_TIP_NO_CONTENT, more than 30 XB_TIP_TOO_MANY_ITEMS. A default index
  // past the last item becomes 0.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  // A known focused index becomes the default index; the record refreshed.
  void* GetUIData() override;
  // Select (104), off hook (107), the hands-free key (108) and line keys
  // (110) are the menu's own; the rest as the base.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // For an http or https URI: the selection of the item at index added.
  void UpdateURI(std::string& uri, int index) override;
  // Select follows the item's URI (not beginning with "http": tip
  // XB_TIP_NOT_HTTP); true when the item has a URI. Other types: false.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // Select, two empty keys, Exit.
  bool LoadDefaultSoftKey() override;

  MenuItem* GetItem(int index) const;
  static int GetMenuStyle(const std::string& name);

  const TextMenuAttr& GetAttr() const { return m_attr; }
  const std::list<MenuItem*>& GetItems() const { return m_listItems; }

 private:
  // Off hook and hands-free: the channel key, then the focused item dialled.
  bool DialByChannelKey(int key, const void* data);
  void Clear();

  TextMenuAttr m_attr;
  std::list<MenuItem*> m_listItems;
  XBTextMenuData m_data;
};
