#pragma once
// The FormattedTextScreen object (documents whose root element name ends in
// "FormattedTextScreen"): lines of text with their own size, alignment and
// colour in a fixed header, a scrolling middle part and a fixed footer.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

struct FormattedTextAttr {
  bool bBeep = true;
  std::string strCancelAction;
  std::string strDoneAction;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
};

struct LineData {
  int iSize = 1;   // 0 small, 1 normal, 2 double, 3 large
  int iAlign = 0;  // 0 left, 1 centre, 2 right
  int iColor = 0;  // colour code; 0 the window's default colour
  std::string strText;
};

// What the window reads; everything stays owned by the element.
struct XBFormattedTextData {
  const FormattedTextAttr* pAttr = nullptr;
  const std::list<LineData*>* pHeader = nullptr;
  const std::list<LineData*>* pScroll = nullptr;
  const std::list<LineData*>* pFooter = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

class CElementFormattedText : public CElementHaveUIBase {
 public:
  CElementFormattedText();
  ~CElementFormattedText() override;

  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // Header lines, then the lines of the Scroll elements, then footer lines,
  // strictly in that order; reading stops at the first child that does not
  // fit. A null or childless root: XB_TIP_NO_CONTENT, false.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  void* GetUIData() override;
  // XB_ACTION_SELECT follows the done action (an http or https URL; any
  // other shows XB_TIP_NOT_HTTP) without a redraw; the rest as the base.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // Clears update; nothing else.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // Slots 1 to 3 empty, slot 4 Exit.
  bool LoadDefaultSoftKey() override;

  static int GetLineSize(const std::string& name);
  static int GetLineAlign(const std::string& name);
  static int GetLineColor(const std::string& name);
  // "Timeout": decimal; a negative value gives 45.
  static int ParseTimeout(const std::string& text);

  const FormattedTextAttr& GetAttr() const { return m_attr; }
  const std::list<LineData*>& GetHeaderLines() const { return m_listHeader; }
  const std::list<LineData*>& GetScrollLines() const { return m_listScroll; }
  const std::list<LineData*>& GetFooterLines() const { return m_listFooter; }

 private:
  // A new line from a "Line" element.
  static LineData* GetLineData(QYX_FileHelper::xmlElement* element);
  void Clear();

  FormattedTextAttr m_attr;
  std::list<LineData*> m_listHeader;
  std::list<LineData*> m_listScroll;
  std::list<LineData*> m_listFooter;
  XBFormattedTextData m_data;
};
