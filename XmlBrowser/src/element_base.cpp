/*
 * Gives the browser's elements their shared behaviour: loading from XML, joining the element
 * manager, and routing actions and soft keys. Loading stores the page attributes first and then
 * hands the same root to DetectAndSave; elements with a window also get a fresh soft key
 * processor. A user action enters at OnAction, which sends URIs and soft keys through
 * BeginProcessSoftkey; Step2ProcessSoftkey settles exit, paging and URI keys and leaves the
 * content keys to ProcessSoftkey. An exit deletes the element in the middle of its own method, so
 * those paths finish with locals and reference parameters only.
 */
#include "XmlBrowser/element_base.h"

#include <cstdio>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/uri_processor.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "qyx/trace.h"

// ---- CElementBase ---------------------------------------------------------------

CElementBase::~CElementBase() = default;

// The attributes are stored before the items are read because DetectAndSave may check them, as
// CElementDirectory does with iDefaultIndex. A null root fails without setting tip.
bool CElementBase::LoadFromXML(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  if (root == nullptr) return false;
  SavePageAttribute(root);
  return DetectAndSave(root, tip);
}

std::string CElementBase::GetItemNumberByIndex(unsigned int) { return std::string(); }

// True only for a non-empty value. out is overwritten before that test, so a caller that must keep
// a default reads into a scratch string first, as CElementFormattedText does for Timeout.
bool CElementBase::DetectAttr(QYX_FileHelper::xmlElement* element, const char* name, std::string& out) {
  if (element == nullptr || name == nullptr) return false;
  out = static_cast<const char*>(element->GetAttributeValue(name));
  return !out.empty();
}

// Unlike DetectAttr, this succeeds for a child that is present but empty, and leaves out untouched
// when the child is missing.
bool CElementBase::GetItemValue(QYX_FileHelper::xmlElement* parent, const char* name, std::string& out) {
  if (parent == nullptr || name == nullptr) return false;
  QYX_FileHelper::xmlElement* child = parent->FindChildElement(name);
  if (child == nullptr) return false;
  out = static_cast<const char*>(child->GetValue());
  return true;
}

// The beep is on unless the attribute is exactly "no"; a missing attribute, "No" or "false" all
// leave it on.
bool CElementBase::ReadBeep(QYX_FileHelper::xmlElement* root) {
  std::string beep;
  if (!DetectAttr(root, "Beep", beep)) return true;
  return beep != "no";
}

// Only the first four characters are compared, so both http and https pass, while "Http" gets the
// error message. An empty string is refused as well: position 0 is valid even there, so compare
// does not throw.
void CElementBase::ProcessLegalURL(std::string& url) {
  if (url.compare(0, 4, "http") == 0) {
    GetURIProcesserInstance()->ProcessURI(url);
    return;
  }
  GetXMLBrowserManagerInstance()->ShowErrorMsg(XB_TIP_NOT_HTTP, false);
}

// ---- CElementHaveUIBase ---------------------------------------------------------

CElementHaveUIBase::~CElementHaveUIBase() { delete m_pSoftkeyProcesser; }

int CElementHaveUIBase::AfterCreate() {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  GetElementManagerInstance()->AddElement(this);
  bool status = false;
  if (manager->IsNeedUpdateWnd(status)) manager->UpdateWnd(status);
  manager->DestroyErrorMsg();
  if (IsNeedPlayBeep()) manager->PlayBeep();
  msgSendMsgToThread(msgGetThreadByName("app_Velmora"), xmlbrowsermsg::kElementShown, GetType(), 0);
  return 1;
}

// The base load runs first, so a refused document leaves the existing processor in place. A new
// processor replaces the old one on each successful load, and it must exist before LoadSoftKey,
// which does nothing without one.
bool CElementHaveUIBase::LoadFromXML(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  if (!CElementBase::LoadFromXML(root, tip)) return false;
  delete m_pSoftkeyProcesser;
  m_pSoftkeyProcesser = new CSoftkeyProcesser(this);
  LoadSoftKey(root);
  return true;
}

// The real type behind data depends on the action: XBActionData for a URI or soft key, int for a
// focus change, unused for an exit. The cast cannot check this, so the sender must pair them
// correctly.
bool CElementHaveUIBase::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  switch (action) {
    case XB_ACTION_URI:
    case XB_ACTION_SOFTKEY: {
      if (data == nullptr) return false;
      const XBActionData* actionData = static_cast<const XBActionData*>(data);
      return BeginProcessSoftkey(action, actionData->strURI, actionData->iIndex, exitWnd, update);
    }
    case XB_ACTION_EXIT: {
      CElementManager* elements = GetElementManagerInstance();
      // The element is deleted here: nothing of it may be touched after.
      const bool deleted = elements->DeleteElement(this);
      // The window closes only when no element is left: with two elements, removing one leaves a
      // top element and exitWnd becomes false.
      exitWnd = elements->GetTopElement() == nullptr;
      return deleted;
    }
    case XB_ACTION_FOCUS:
      if (data == nullptr) return false;
      // Only the index is remembered here; GetUIData and the line key action of CElementDirectory
      // use it later. The result is false and no redraw is asked for, although the action was
      // handled.
      m_iFocusIndex = *static_cast<const int*>(data);
      update = false;
      return false;
    default:
      return false;
  }
}

// Leaves the URI unchanged here. BeginProcessSoftkey calls it just before ProcessURI with its own
// copy, so a change made at this point reaches ProcessURI but not the caller's action data.
void CElementHaveUIBase::UpdateURI(std::string&, int) {}

bool CElementHaveUIBase::BeginProcessSoftkey(XB_ATCION_TYPE action, std::string uri, int index, bool& exitWnd,
                                             bool& update) {
  if (action == XB_ACTION_URI) {
    UpdateURI(uri, index);
    GetURIProcesserInstance()->ProcessURI(uri);
    return true;
  }
  if (action == XB_ACTION_SOFTKEY) return Step2ProcessSoftkey(uri, index, exitWnd, update);
  return false;
}

// The key's type comes from its URI text. Only the exit key can give true; the other keys give
// false even when they did something, and the result of ProcessSoftkey is dropped.
bool CElementHaveUIBase::Step2ProcessSoftkey(const std::string& uri, int index, bool& exitWnd, bool& update) {
  const XB_SOFTKEY_TYPE type = CSoftkeyProcesser::GetTypeByURI(uri);
  switch (type) {
    case XB_SOFTKEY_EXIT: {
      CElementManager* elements = GetElementManagerInstance();
      // After a successful delete no member may be read, so the rest of this case uses the manager
      // pointer fetched beforehand.
      const bool deleted = elements->DeleteElement(this);
      exitWnd = elements->GetTopElement() == nullptr;
      return deleted;
    }
    case XB_SOFTKEY_SELECT:
    case XB_SOFTKEY_DIAL:
    case XB_SOFTKEY_SUBMIT:
    case XB_SOFTKEY_PREVIOUS:
    case XB_SOFTKEY_NEXT:
      ProcessSoftkey(type, index, update);
      return false;
    case XB_SOFTKEY_MORE:
      // The page is advanced before the manager refreshes the soft keys; the other order would
      // show the old page again.
      if (m_pSoftkeyProcesser != nullptr) m_pSoftkeyProcesser->IncreaseSoftkeyPage();
      GetXMLBrowserManagerInstance()->UpdateSoftkey();
      return false;
    case XB_SOFTKEY_URI:
      GetURIProcesserInstance()->ProcessURI(uri);
      return false;
    default:
      // The editing keys (Dot, BackSpace, NextSpace, ChangeMode) are the
      // window's own; an empty key does nothing.
      return false;
  }
}

// Key positions count from 1 to 4. The processor is created in LoadFromXML, so a call before a
// successful load returns false and fills nothing.
bool CElementHaveUIBase::FillDefaultSoftKeys(XB_SOFTKEY_TYPE key1, XB_SOFTKEY_TYPE key2, XB_SOFTKEY_TYPE key3,
                                             XB_SOFTKEY_TYPE key4) {
  if (m_pSoftkeyProcesser == nullptr) return false;
  m_pSoftkeyProcesser->FillSoftKeyMap(1, key1);
  m_pSoftkeyProcesser->FillSoftKeyMap(2, key2);
  m_pSoftkeyProcesser->FillSoftKeyMap(3, key3);
  m_pSoftkeyProcesser->FillSoftKeyMap(4, key4);
  return true;
}

XB_SOFTKEY_TYPE CElementHaveUIBase::GetSoftkeyType(const std::string& uri) {
  return CSoftkeyProcesser::GetTypeByURI(uri);
}

void CElementHaveUIBase::LoadSoftKey(QYX_FileHelper::xmlElement* root) {
  if (m_pSoftkeyProcesser != nullptr) m_pSoftkeyProcesser->LoadSoftKey(root);
}

// Appends the selection as a query parameter, starting the query if there is none: "menu.xml" with
// "A B" becomes "menu.xml?selection=A%20B", while "menu.xml?id=1" gets "&selection=A%20B". An
// empty selection leaves the URI as it is.
void CElementHaveUIBase::AddSelectionToURI(std::string& uri, const std::string& selection) {
  if (selection.empty()) return;
  uri += uri.find('?') == std::string::npos ? "?selection=" : "&selection=";
  // Percent-encoded, so that a blank or a reserved character in the item's
  // text keeps the URL usable and cannot add parameters of its own.
  for (unsigned char c : selection) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      uri += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminator. The loop variable is
      // unsigned, so a UTF-8 byte above 127 also prints as two digits: the bytes C3 A9 become
      // "%C3%A9".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
}
