/*
 * Offers the browser to the rest of the phone as functions with C linkage that pass their work to
 * the one CXMLBrowserManager. Little is decided here: the entry points that load a page first
 * un-hide the browser and ask whether it may show, and clean-up lets the current element prepare
 * before the elements are deleted. No state is kept in this layer.
 */
#include "XmlBrowser/xmlbrowser_api.h"

#include "XmlBrowser/xmlbrowser_manager.h"

namespace {

// Line keys follow the memory keys in the programmable-key array.
const int kMemoryKeyCount = 18;

}  // namespace

extern "C" {

void xmlbrowser_Init() { GetXMLBrowserManagerInstance()->Init(); }

void xmlbrowser_Enter(const char* url, bool clear) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  // IsAllowShowXML() refuses while the browser is hidden, so the un-hiding must come first; its
  // call check can still refuse.
  manager->HideXmlBrowser(false);
  if (manager->IsAllowShowXML()) manager->Enter(url, clear);
}

void xmlbrowser_ParseFile(const char* path) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  manager->HideXmlBrowser(false);
  if (manager->IsAllowShowXML()) manager->ParseFile(path);
}

void* xmlbrowser_GetData(XML_ELEMENT_TYPE& type) { return GetXMLBrowserManagerInstance()->GetData(type); }

XB_SOFTKEY_TYPE xmlbrowser_GetSoftkeyType(const std::string& uri) {
  return GetXMLBrowserManagerInstance()->GetSoftkeyType(uri);
}

SoftkeyParam* xmlbrowser_GetCurrentSoftkey() { return GetXMLBrowserManagerInstance()->GetCurrentSoftkey(); }

bool xmlbrowser_OnAction(XB_ATCION_TYPE action, void* data) {
  return GetXMLBrowserManagerInstance()->OnAction(action, data);
}

void xmlbrowser_CleanAllData() {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  manager->ProcessBeforeExit();
  manager->DeleteAllElement();
}

void xmlbrowser_HideXmlBrowser(bool hide) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  manager->HideXmlBrowser(hide);
  if (!hide) manager->UpdateWnd(false);
}

void xmlbrowser_CancelDownload() { GetXMLBrowserManagerInstance()->CancelDownLoad(); }

bool xmlbrowser_IsLoadingImage() { return GetXMLBrowserManagerInstance()->IsLoadingImage(); }

void xmlbrowser_SetImageLoadingState(bool loading) {
  GetXMLBrowserManagerInstance()->SetImageLoadingState(loading);
}

bool xmlbrowser_LinekeyCallOut(int index, bool isLineKey) {
  // Line key 2 becomes 2 + 18 = 20. The element receives the address of this parameter, which is
  // valid only until OnAction() returns.
  if (isLineKey) index += kMemoryKeyCount;
  return GetXMLBrowserManagerInstance()->OnAction(XB_ACTION_LINEKEY, &index);
}

}  // extern "C"
