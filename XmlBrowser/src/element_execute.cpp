// The Execute object.
#include "XmlBrowser/element_execute.h"

#include "XmlBrowser/uri_processor.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "element_read.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"

CElementExecute::CElementExecute() { m_eType = XMT_EXECUTE; }

CElementExecute::~CElementExecute() { Clear(); }

// The list owns its items; DetectAndSave also calls this first, so a second load does not run the
// URIs of the first.
void CElementExecute::Clear() {
  for (ExecuteItem* item : m_listItems) delete item;
  m_listItems.clear();
}

void CElementExecute::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  m_attr = ExecuteAttr();
  m_attr.bBeep = xmlelement_read::ReadNotNo(root, "Beep");
}

// Only collects the URIs; AfterCreate runs them. A document without any ExecuteItem still succeeds
// and leaves an empty list.
bool CElementExecute::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  Clear();
  if (root == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  for (QYX_FileHelper::xmlElement* element = root->GetFirstChildElement(); element != nullptr;
       element = element->GetNextSiblingElement()) {
    if (!xmlelement_read::IsNamed(element, "ExecuteItem")) continue;
    // Tested before the item is created, so the list never exceeds kMaxItems and nothing leaks on
    // the early return.
    if (m_listItems.size() == kMaxItems) {
      // One more than the limit: nothing of the document runs.
      Clear();
      tip = XB_TIP_NO_CONTENT;
      return false;
    }
    ExecuteItem* item = new ExecuteItem();
    DetectAttr(element, "URI", item->strURI);
    m_listItems.push_back(item);
  }
  return true;
}

// Hands the URIs over in document order and then deletes the element, which is not added to the
// element manager. It must have been created with new, and the caller may not touch it after the
// call.
int CElementExecute::AfterCreate() {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  manager->DestroyErrorMsg();
  if (IsNeedPlayBeep()) manager->PlayBeep();
  qyxTrace(2, "----------------list size = %d", static_cast<int>(m_listItems.size()));
  for (const ExecuteItem* item : m_listItems) {
    qyxTrace(3, "--------------CElementExecute::AfterCreate 1");
    GetURIProcesserInstance()->ProcessURI(item->strURI);
    qyxTrace(3, "--------------CElementExecute::AfterCreate 2");
  }
  // Sent after the loop, when each URI has been handed over, and before the delete, because
  // GetType still needs the object.
  msgSendMsgToThread(msgGetThreadByName("app_Velmora"), xmlbrowsermsg::kElementShown, GetType(), 0);
  qyxTrace(2, "send message %d", static_cast<int>(xmlbrowsermsg::kElementShown));
  delete this;
  return 1;
}
