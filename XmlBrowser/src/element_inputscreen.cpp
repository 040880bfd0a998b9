// The InputScreen object.
#include "XmlBrowser/element_inputscreen.h"

#include <iterator>

#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/uri_processor.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "element_read.h"
#include "qyx/trace.h"

namespace {

// The position of a name is the type code GetInputType returns, so the order has to follow the
// XB_INPUT_ values, with "empty" last because XB_INPUT_EMPTY bounds the search.
const char* const kInputTypeNames[] = {"IP",      "string", "number",  "timeUS",
                                       "timeInt", "dateUS", "dateInt", "empty"};
// The position is the language code: "German" gives 2. GetInputLanguage loops over exactly five
// names, so a new name also needs a new bound there.
const char* const kLanguageNames[] = {"English", "French", "German", "Italian", "Spanish"};

// The soft keys of each input type, slots 1 to 6 (ended by -1).
const int kKeysIP[] = {XB_SOFTKEY_SUBMIT, XB_SOFTKEY_DOT, XB_SOFTKEY_BACKSPACE, XB_SOFTKEY_EXIT, -1};
// The longest set: it fills all six slots.
const int kKeysString[] = {XB_SOFTKEY_SUBMIT,
                           XB_SOFTKEY_CHANGEMODE,
                           XB_SOFTKEY_BACKSPACE,
                           XB_SOFTKEY_DOT,
                           XB_SOFTKEY_NEXTSPACE,
                           XB_SOFTKEY_EXIT,
                           -1};
// The empty key holds slot 3 so that Exit stays in slot 4, as in the IP and time sets.
const int kKeysNumber[] = {XB_SOFTKEY_SUBMIT, XB_SOFTKEY_BACKSPACE, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EXIT, -1};
// Shared by the two time types and the two date types.
const int kKeysTime[] = {XB_SOFTKEY_SUBMIT, XB_SOFTKEY_CHANGEMODE, XB_SOFTKEY_BACKSPACE, XB_SOFTKEY_EXIT, -1};

}  // namespace

CElementInputScreen::CElementInputScreen() { m_eType = XMT_INPUTSCREEN; }

CElementInputScreen::~CElementInputScreen() { Clear(); }

// The list owns its fields through raw pointers, so they are freed here before the list is
// emptied. DetectAndSave also relies on this to drop a half-read document.
void CElementInputScreen::Clear() {
  for (InputField* field : m_listFields) delete field;
  m_listFields.clear();
}

// The match is exact and case-sensitive: "number" gives 2, while "Number" gives the fallback. The
// caller chooses the fallback, which lets a field fall back to the page's default type.
int CElementInputScreen::GetInputType(const std::string& name, int fallback) {
  for (int i = 0; i <= XB_INPUT_EMPTY; ++i)
    if (name == kInputTypeNames[i]) return i;
  return fallback;
}

// An unknown name reads as 0, the code of English.
int CElementInputScreen::GetInputLanguage(const std::string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kLanguageNames[i]) return i;
  return 0;
}

int CElementInputScreen::GetInputDisplayMode(const std::string& name) { return name == "condensed" ? 1 : 0; }

// Answers null for an index outside the list, so callers may pass m_iFocusIndex unchecked even
// when it is -1. The list is walked from its start on each call, and the field stays owned by the
// list.
const InputField* CElementInputScreen::GetField(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_listFields.size()) return nullptr;
  return *std::next(m_listFields.begin(), index);
}

// With no field in focus the answer is XB_INPUT_EMPTY, for which LoadDefaultSoftKey has no key
// set.
int CElementInputScreen::GetCurrentType() const {
  const InputField* field = GetField(m_iFocusIndex);
  return field != nullptr ? field->iType : XB_INPUT_EMPTY;
}

// Finds the first field that can take input. With the types empty, empty, string the index becomes
// 2; when all are empty it is left untouched and the answer is false.
bool CElementInputScreen::GetFirstUnEmptyIndex(int& index) const {
  int i = 0;
  for (const InputField* field : m_listFields) {
    if (field->iType != XB_INPUT_EMPTY) {
      index = i;
      return true;
    }
    ++i;
  }
  return false;
}

// Has to run before DetectAndSave, which takes each field's default type and password switch from
// m_attr and checks the default index against the number of fields read.
void CElementInputScreen::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  using namespace xmlelement_read;
  m_attr = InputAttr();
  if (root == nullptr) return;
  std::string value;
  if (DetectAttr(root, "defaultIndex", value)) {
    // Documents count from 1 and the list from 0: "3" becomes 2, and "0" or a text without digits
    // becomes -1. ReadInt stops at -0x7fffffff, so taking one off cannot overflow.
    m_attr.iDefaultIndex = ReadInt(value) - 1;
    m_iFocusIndex = m_attr.iDefaultIndex;
  }
  m_attr.bBeep = ReadNotNo(root, "Beep");
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  m_attr.iTimeout = ReadTimeout(root);
  m_attr.bLockIn = ReadYes(root, "LockIn");
  if (DetectAttr(root, "type", value)) m_attr.iDefaultType = GetInputType(value, m_attr.iDefaultType);
  m_attr.bDefaultPassword = ReadYes(root, "Password");
  if (DetectAttr(root, "inputLanguage", value)) m_attr.iInputLanguage = GetInputLanguage(value);
  if (DetectAttr(root, "displayMode", value)) m_attr.iDisplayMode = GetInputDisplayMode(value);
  ReadTitle(root, m_attr.strTitle, m_attr.bTitleWrap);
}

// Reads the target URL first, then the fields. A false answer comes with a tip that tells the
// reason, and the field list is then empty.
bool CElementInputScreen::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  using namespace xmlelement_read;
  Clear();
  m_strURL.clear();
  std::string url;
  if (!GetItemValue(root, "URL", url)) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  // A URL element that is present but empty gets a different tip from a missing one.
  if (url.empty()) {
    tip = XB_TIP_EMPTY_URL;
    return false;
  }
  m_strURL = url;
  for (QYX_FileHelper::xmlElement* element = root->GetFirstChildElement(); element != nullptr;
       element = element->GetNextSiblingElement()) {
    if (!IsNamed(element, "InputField")) continue;
    std::string parameter;
    const bool hasParameter = GetItemValue(element, "Parameter", parameter);
    // An empty Parameter element drops the field; a missing one keeps an
    // empty name.
    if (hasParameter && parameter.empty()) continue;
    InputField* field = new InputField();
    std::string value;
    // The page's default type serves both a field without a type and one whose type name is
    // unknown.
    field->iType =
        DetectAttr(element, "type", value) ? GetInputType(value, m_attr.iDefaultType) : m_attr.iDefaultType;
    field->bPassword = m_attr.bDefaultPassword;
    // Only the exact words "yes" and "no" override the page's switch; other values leave it as it
    // is.
    if (DetectAttr(element, "password", value)) {
      if (value == "yes") field->bPassword = true;
      if (value == "no") field->bPassword = false;
    }
    field->bEditable = ReadNotNo(element, "editable");
    GetItemValue(element, "Prompt", field->strPrompt);
    field->strParameter = parameter;
    GetItemValue(element, "Selection", field->strSelection);
    GetItemValue(element, "Default", field->strDefault);
    m_listFields.push_back(field);
  }
  // A page whose fields are all of the empty type offers nothing to fill in, so it is refused like
  // a page with no fields.
  int first = 0;
  if (m_listFields.empty() || !GetFirstUnEmptyIndex(first)) {
    Clear();
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  // With three fields, a defaultIndex of "9" is held as 8, which is above 2, so both the default
  // and the focus move to the first usable field. The size is cast to int because an unsigned
  // comparison would make an index of -1 look huge.
  if (m_attr.iDefaultIndex > static_cast<int>(m_listFields.size()) - 1) {
    m_attr.iDefaultIndex = first;
    m_iFocusIndex = first;
  }
  return true;
}

// The focus is copied into the default index so that a window filled from this record starts on
// the field last in focus. The record holds pointers to members, not copies, so it is usable only
// while this object lives.
void* CElementInputScreen::GetUIData() {
  if (m_iFocusIndex != -1) m_attr.iDefaultIndex = m_iFocusIndex;
  m_data.pAttr = &m_attr;
  m_data.pFields = &m_listFields;
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

// The old keys are cleared before the type is looked at, so a false answer for an empty field
// leaves the map without keys. Slots count from 1: keys[0] goes to slot 1.
bool CElementInputScreen::LoadDefaultSoftKey() {
  if (m_pSoftkeyProcesser == nullptr) return false;
  m_pSoftkeyProcesser->ClearSoftkeyMap();
  const int* keys = nullptr;
  switch (GetCurrentType()) {
    case XB_INPUT_IP:
      keys = kKeysIP;
      break;
    case XB_INPUT_STRING:
      keys = kKeysString;
      break;
    case XB_INPUT_NUMBER:
      keys = kKeysNumber;
      break;
    case XB_INPUT_TIME_US:
    case XB_INPUT_TIME_INT:
    case XB_INPUT_DATE_US:
    case XB_INPUT_DATE_INT:
      keys = kKeysTime;
      break;
    default:
      return false;
  }
  for (int slot = 0; keys[slot] != -1; ++slot)
    m_pSoftkeyProcesser->FillSoftKeyMap(slot + 1, static_cast<XB_SOFTKEY_TYPE>(keys[slot]));
  return true;
}

// No soft key is handled here, whatever its type; the window is told not to update.
bool CElementInputScreen::ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& update) {
  update = false;
  return false;
}

// The map's keys are field indexes; an index without a field is skipped. With the URL "page" and
// the parameters a and b holding "x y" and "2", the result is "page?a=x%20y&b=2". The search for
// '?' is repeated for each pair because the first one may have just added it, and a URL that
// already has a query gets '&' from the start.
std::string CElementInputScreen::BuildSubmitURL(const XBInputValues& values, bool forTrace) const {
  using xmlelement_read::PercentEncode;
  std::string url = m_strURL;
  for (const auto& pair : values) {
    const InputField* field = GetField(pair.first);
    if (field == nullptr) continue;
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += PercentEncode(field->strParameter);
    url += '=';
    // A password never reaches a trace.
    url += forTrace && field->bPassword ? std::string("***") : PercentEncode(pair.second);
  }
  // Only the field in focus adds its selection, after all the values.
  const InputField* focused = GetField(m_iFocusIndex);
  if (focused != nullptr && !focused->strSelection.empty()) {
    url += url.find('?') == std::string::npos ? "?selection=" : "&selection=";
    url += PercentEncode(focused->strSelection);
  }
  return url;
}

void CElementInputScreen::Submit(const XBInputValues& values) {
  // The transfer layers trace the URLs they fetch: a password field's value
  // is registered so that no trace shows it.
  for (const auto& pair : values) {
    // The encoded form is registered because that is how the value appears in the URL.
    const InputField* field = GetField(pair.first);
    if (field != nullptr && field->bPassword)
      qyx::AddTraceSecret(xmlelement_read::PercentEncode(pair.second));
  }
  // Built twice: the real URL goes to the processor, the masked one to the trace. Passwords have
  // to be registered before ProcessURI starts the fetch.
  const std::string url = BuildSubmitURL(values, false);
  qyxTrace(2, "----CElementInputScreen::Submit(%s)", BuildSubmitURL(values, true).c_str());
  GetURIProcesserInstance()->ProcessURI(url);
}

// What data points to depends on the action: an int field index for a focus change, an
// XBInputValues map for a selection. Both actions go on to the base class afterwards.
bool CElementInputScreen::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  if (action == XB_ACTION_FOCUS && data != nullptr) {
    // The focus is stored first because LoadDefaultSoftKey picks the keys by the type of the
    // focused field. The display is refreshed only when that type has a key set.
    m_iFocusIndex = *static_cast<const int*>(data);
    if (LoadDefaultSoftKey()) GetXMLBrowserManagerInstance()->UpdateSoftkey();
  } else if (action == XB_ACTION_SELECT) {
    update = false;
    if (data != nullptr) Submit(*static_cast<const XBInputValues*>(data));
  }
  return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
}
