// The TextScreen object.
#include "XmlBrowser/element_textscreen.h"

#include "XmlBrowser/softkey_processor.h"
#include "element_read.h"

CElementTextScreen::CElementTextScreen() { m_eType = XMT_TEXTSCREEN; }

void CElementTextScreen::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  using namespace xmlelement_read;
  // Resets every attribute first, so a second call leaves nothing from an earlier document and a
  // null root yields the defaults.
  m_attr = TextScreenAttr();
  if (root == nullptr) return;
  m_attr.bBeep = ReadNotNo(root, "Beep");
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  DetectAttr(root, "doneAction", m_attr.strDoneAction);
  m_attr.bWrapList = ReadNotNo(root, "wrapList");
  m_attr.iTimeout = ReadTimeout(root);
  m_attr.bLockIn = ReadYes(root, "LockIn");
  ReadTitle(root, m_attr.strTitle, m_attr.bTitleWrap);
}

bool CElementTextScreen::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  // Cleared before the read, so a refused document leaves an empty text, not the previous one.
  m_strText.clear();
  std::string text;
  // A "Text" holding elements has no single text node: it reads empty.
  if (!GetItemValue(root, "Text", text) || text.empty() || text.size() > kMaxTextBytes) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  m_strText = text;
  return true;
}

// Lends pointers into this element instead of copies: pText follows m_strText, so fetch it again
// after DetectAndSave() and drop it when the element is deleted.
void* CElementTextScreen::GetUIData() {
  m_data.pAttr = &m_attr;
  m_data.pText = m_strText.c_str();
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

bool CElementTextScreen::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  if (action != XB_ACTION_SELECT) return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
  // Works on a copy, so whatever ProcessLegalURL() does to its argument cannot alter the stored
  // attribute.
  std::string url = m_attr.strDoneAction;
  ProcessLegalURL(url);
  // Keeps CXMLBrowserManager::OnAction() from redrawing or closing the window once the action is
  // handled.
  update = false;
  return true;
}

bool CElementTextScreen::ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& update) {
  update = false;
  return false;
}

bool CElementTextScreen::LoadDefaultSoftKey() {
  return FillDefaultSoftKeys(XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EXIT);
}
