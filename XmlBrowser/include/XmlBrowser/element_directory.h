#pragma once
// The Directory object (documents whose root element name ends in
// "Directory"): a page of at most 30 entries, each a name and a number to
// dial, with URLs of the previous and the next page.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

struct DirectoryAttr {
  int iDefaultIndex = 0;  // the focused index once known
  std::string strNext;
  std::string strPrevious;
  bool bBeep = true;
  std::string strCancelAction;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
  bool bTitleWrap = true;
  std::string strTitle;
};

struct DirMenuItem {
  std::string strPrompt;  // the shown name
  std::string strURI;     // the number to dial
};

// What the window reads; everything stays owned by the element.
struct XBDirectoryData {
  const DirectoryAttr* pAttr = nullptr;
  const std::list<DirMenuItem*>* pItems = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

class CElementDirectory : public CElementHaveUIBase {
 public:
  static constexpr std::size_t kMaxItems = 30;

  CElementDirectory();
  ~CElementDirectory() override;

  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  // The number (URI) of the entry at that index, or empty.
  std::string GetItemNumberByIndex(unsigned int index) override;
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // The "MenuItem" children with a non-empty "Prompt": none gives
  // XB_TIP_NO_CONTENT, more than 30 XB_TIP_TOO_MANY_ITEMS.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  void* GetUIData() override;
  // Select (104) dials the entry the window names; line keys (110) dial the
  // focused entry on the key's account; the rest as the base (off hook and
  // the hands-free key are not the directory's: false).
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // Dial: the entry's number (true when dialled); Previous, Next: the page's
  // URL, followed only when it begins with "http" (true when not empty).
  // update is cleared for every type.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // Dial, Previous, Next, Exit.
  bool LoadDefaultSoftKey() override;

  DirMenuItem* GetItem(int index) const;

  const DirectoryAttr& GetAttr() const { return m_attr; }
  const std::list<DirMenuItem*>& GetItems() const { return m_listItems; }

 private:
  void Clear();

  DirectoryAttr m_attr;
  std::list<DirMenuItem*> m_listItems;
  XBDirectoryData m_data;
};
