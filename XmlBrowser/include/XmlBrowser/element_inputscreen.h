#pragma once
// The InputScreen object (documents whose root element name ends in
// "InputScreen"): a form of input fields whose entered values go back to the
// server as query parameters of the submit URL. The window draws and edits
// the fields; this object holds the form, chooses the soft keys by the
// focused field's input type, and builds and follows the submit URL.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <list>
#include <map>
#include <string>

#include "XmlBrowser/element_base.h"

// Input types of a field.
enum XB_INPUT_TYPE {
  XB_INPUT_IP = 0,
  XB_INPUT_STRING = 1,
  XB_INPUT_NUMBER = 2,
  XB_INPUT_TIME_US = 3,
  XB_INPUT_TIME_INT = 4,
  XB_INPUT_DATE_US = 5,
  XB_INPUT_DATE_INT = 6,
  XB_INPUT_EMPTY = 7
};

struct InputAttr {
  int iDefaultIndex = 0;  // "defaultIndex" minus 1
  bool bBeep = true;
  std::string strCancelAction;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
  int iDefaultType = XB_INPUT_STRING;
  bool bDefaultPassword = false;
  int iInputLanguage = 0;  // English 0, French 1, German 2, Italian 3, Spanish 4
  int iDisplayMode = 0;    // normal 0, condensed 1
  bool bTitleWrap = true;
  std::string strTitle;
};

struct InputField {
  int iType = XB_INPUT_STRING;
  bool bPassword = false;
  bool bEditable = true;
  std::string strPrompt;
  std::string strParameter;
  std::string strSelection;
  std::string strDefault;
};

// What the window reads; everything stays owned by the element.
struct XBInputData {
  const InputAttr* pAttr = nullptr;
  const std::list<InputField*>* pFields = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

// The entered values the window hands over with XB_ACTION_SELECT: field
// index to text.
typedef std::map<int, std::string> XBInputValues;

class CElementInputScreen : public CElementHaveUIBase {
 public:
  CElementInputScreen();
  ~CElementInputScreen() override;

  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // The "URL" child (missing: XB_TIP_NO_CONTENT, empty: XB_TIP_EMPTY_URL)
  // and the "InputField" children (none, or only "empty" ones:
  // XB_TIP_NO_CONTENT). A field whose "Parameter" element is empty is
  // dropped. A default index past the last field moves to the first field
  // that is not "empty", and the focus with it.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  // A known focused index becomes the default index; the record refreshed.
  void* GetUIData() override;
  // XB_ACTION_FOCUS: the focus moves and the soft keys follow the field's
  // type (redrawn). XB_ACTION_SELECT (data an XBInputValues): no redraw,
  // Submit. Both, and every other action, then go to the base.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // Clears update; nothing else.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // The soft keys of the focused field's type; false (no keys) for an
  // "empty" field or no focused field.
  bool LoadDefaultSoftKey() override;

  // The submit URL with the values' pairs (and the focused field's
  // selection), names, values and selection percent-encoded; followed
  // through the URI processor.
  void Submit(const XBInputValues& values);
  // The URL Submit builds, and the same with the values of password fields
  // left out (what the trace shows).
  std::string BuildSubmitURL(const XBInputValues& values, bool forTrace) const;

  static int GetInputType(const std::string& name, int fallback);
  static int GetInputLanguage(const std::string& name);
  static int GetInputDisplayMode(const std::string& name);
  // The focused field's type; XB_INPUT_EMPTY when no field has that index.
  int GetCurrentType() const;
  bool GetFirstUnEmptyIndex(int& index) const;
  const InputField* GetField(int index) const;

  const InputAttr& GetAttr() const { return m_attr; }
  const std::list<InputField*>& GetFields() const { return m_listFields; }
  const std::string& GetURL() const { return m_strURL; }

 private:
  void Clear();

  InputAttr m_attr;
  std::list<InputField*> m_listFields;
  std::string m_strURL;
  XBInputData m_data;
};
