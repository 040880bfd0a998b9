#pragma once
// The TextScreen object (documents whose root element name ends in
// "TextScreen" but not "FormattedTextScreen"): one block of plain text of at
// most 2000 bytes with a title; selecting it follows its done action.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <string>

#include "XmlBrowser/element_base.h"

struct TextScreenAttr {
  bool bBeep = true;
  std::string strCancelAction;
  std::string strDoneAction;
  bool bWrapList = true;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
  bool bTitleWrap = true;
  std::string strTitle;
};

// What the window reads; everything stays owned by the element.
struct XBTextScreenData {
  const TextScreenAttr* pAttr = nullptr;
  const char* pText = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

class CElementTextScreen : public CElementHaveUIBase {
 public:
  static constexpr std::size_t kMaxTextBytes = 2000;

  CElementTextScreen();

  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // The first "Text" child must hold a plain text of 1 to 2000 bytes; else
  // XB_TIP_NO_CONTENT.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  void* GetUIData() override;
  // Select (104) follows the done action (only http or https; any other,
  // also an empty one, shows XB_TIP_NOT_HTTP) without a redraw; true. The
  // rest as the base.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // Clears update; false for every type.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // Three empty keys, Exit.
  bool LoadDefaultSoftKey() override;

  const TextScreenAttr& GetAttr() const { return m_attr; }
  const std::string& GetText() const { return m_strText; }

 private:
  TextScreenAttr m_attr;
  std::string m_strText;
  XBTextScreenData m_data;
};
