#pragma once
// The XML browser's exported flat interface, called by the main phone
// program on its GUI thread (xmlbrowser_Enter also by the programmable keys).
// Libraries that call it without linking the browser use the header-only
// target xmlbrowser_api; the host process resolves the names.
#include <string>

#include "shared/msgids.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

// The browser's messages (the browser owns them; other libraries use these).
namespace xmlbrowsermsg {
// Handled: a sibling process left a document in the hand-off file
// "/tmp/XmlBrowserFile.xml"; a SIP NOTIFY body in the extra data (reply -1
// when refused).
constexpr unsigned int kPushFile = 0x3001A;
constexpr unsigned int kSipNotify = 0xA0021;
// Handled: the network went down (cancels the newest download) / up.
constexpr unsigned int kCancelDownload = msgids::kNetworkLinkDown;
constexpr unsigned int kIgnored = msgids::kNetworkLinkUp;
// Sent to "app_Velmora": an XML object was shown or carried out, wParam its
// XML_ELEMENT_TYPE (the programmable keys follow it too).
constexpr unsigned int kElementShown = 0x88992308;
}  // namespace xmlbrowsermsg

extern "C" {

// Registers the browser's message handlers (pushed documents, cancel, the
// default account, the status timer); once at start-up.
void xmlbrowser_Init();

// Un-hides the browser; when showing is allowed (no call blocking it) and
// the URL is not null: drops every shown object when clear is true, starts
// downloading the URL (fetched, parsed and shown) and shows the loading tip.
void xmlbrowser_Enter(const char* url, bool clear);

// Un-hides the browser and, when showing is allowed, parses a local file
// (null: the hand-off file of pushed documents).
void xmlbrowser_ParseFile(const char* path);

// The top element's view record and its type; null (type 0) without one.
void* xmlbrowser_GetData(XML_ELEMENT_TYPE& type);

// Soft-key kind of a URI for the top element; XB_SOFTKEY_EMPTY without one.
XB_SOFTKEY_TYPE xmlbrowser_GetSoftkeyType(const std::string& uri);

// The XB_SHOWN_SOFTKEYS soft keys shown now, or null without an element.
SoftkeyParam* xmlbrowser_GetCurrentSoftkey();

// A user action of the window; true when an element acted.
bool xmlbrowser_OnAction(XB_ATCION_TYPE action, void* data);

// Runs the current element's exit work and deletes every element.
void xmlbrowser_CleanAllData();

// Hides the browser (no tip, no redraw) or shows it again and redraws.
void xmlbrowser_HideXmlBrowser(bool hide);

// Marks the newest download cancelled (its result is dropped, its file
// removed).
void xmlbrowser_CancelDownload();

// The window's image-loading flag (stored for the window only).
bool xmlbrowser_IsLoadingImage();
void xmlbrowser_SetImageLoadingState(bool loading);

// A line key pressed in the browser: index counts among the line keys when
// isLineKey is true (18 is added: they follow the 18 memory keys).
bool xmlbrowser_LinekeyCallOut(int index, bool isLineKey);

}  // extern "C"
