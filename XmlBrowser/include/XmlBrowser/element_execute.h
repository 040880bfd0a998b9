#pragma once
// The Execute object (documents whose root element name ends in "Execute"):
// at most 30 URIs the phone runs in document order (dial, lamps, keys,
// commands, another document) without showing anything. It is never
// stacked: AfterCreate runs the list once and deletes the object.
//
// Threads: loaded on the parse worker (the element's own data only);
// AfterCreate runs on the GUI thread.
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

struct ExecuteAttr {
  bool bBeep = true;
};

struct ExecuteItem {
  std::string strURI;
};

class CElementExecute : public CElementBase {
 public:
  static constexpr std::size_t kMaxItems = 30;

  CElementExecute();
  ~CElementExecute() override;

  // Removes the shown tip, beeps unless the document says "no", hands each
  // URI to the URI processor in order (a document to fetch only starts its
  // download), sends 0x88992308 (wParam 5) to "app_Velmora" and deletes the
  // object; 1.
  int AfterCreate() override;
  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // Every "ExecuteItem" child with its "URI" (empty when missing); more than
  // 30: XB_TIP_NO_CONTENT and nothing runs.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;

  const std::list<ExecuteItem*>& GetItems() const { return m_listItems; }

 private:
  void Clear();

  ExecuteAttr m_attr;
  std::list<ExecuteItem*> m_listItems;
};
