#pragma once
// The XML browser's enumerations and the records it hands to the browser
// window of the main phone program; the window uses the same values. The
// enumerations are plain ints: any other value (from a window or a
// document) is a valid value that matches no row.
#include <list>
#include <string>

#include "qyx/rect.h"

// Kind of an XML object, chosen by the suffix of its root element's name.
enum XML_ELEMENT_TYPE : int {
  XMT_NONE = 0,
  XMT_TEXTMENU = 1,             // "TextMenu"
  XMT_TEXTSCREEN = 2,           // "TextScreen"
  XMT_INPUTSCREEN = 3,          // "InputScreen"
  XMT_DIRECTORY = 4,            // "Directory"
  XMT_EXECUTE = 5,              // "Execute"
  XMT_STATUS = 6,               // "Status"
  XMT_CONFIGURATION = 7,        // "Configuration"
  XMT_IMAGEMENU = 8,            // "ImageMenu": recognised, no element class
  XMT_IMAGESCREEN = 9,          // "ImageScreen"
  XMT_FORMATTEDTEXTSCREEN = 10  // "FormattedTextScreen"
};

// Number of a short message the window shows over the browser (the window
// holds the texts). The loading tip stays 30000 ms, every other 3000 ms.
enum XB_TIP_TYPE : int {
  XB_TIP_NONE = 0,
  XB_TIP_LOADING = 1,          // a download has been started
  XB_TIP_LOAD_FAILED = 3,      // download failed, or the file is not XML
  XB_TIP_FILE_MISSING = 5,     // the file to parse does not exist
  XB_TIP_NO_CONTENT = 6,       // no known root element, or nothing usable in it
  XB_TIP_NOT_HTTP = 7,         // a URL to follow does not begin with "http"
  XB_TIP_XML_TOO_LARGE = 8,    // a document larger than 1048576 bytes
  XB_TIP_IMAGE_TOO_LARGE = 9,  // an image larger than 5242880 bytes
  XB_TIP_TOO_MANY_ITEMS = 11,  // a menu or directory of more than 30 entries
  XB_TIP_EMPTY_URL = 12        // an input screen without a URL
};

// What the user did in the window (xmlbrowser_OnAction) and what the pointer
// that comes with it points to.
enum XB_ATCION_TYPE : int {
  XB_ACTION_URI = 12,        // XBActionData: follow a URI of the element
  XB_ACTION_SOFTKEY = 99,    // XBActionData: a soft key (its URI)
  XB_ACTION_EXIT = 100,      // none: exit the top element
  XB_ACTION_EXIT_ALL = 102,  // none: close and delete every element
  XB_ACTION_FOCUS = 103,     // int: the focused item index
  XB_ACTION_SELECT = 104,    // int: the focused item (input screen: its values)
  XB_ACTION_OFF_HOOK = 107,  // int: the focused item index
  XB_ACTION_HANDFREE = 108,  // int: the focused item index
  XB_ACTION_LINEKEY = 110    // int: the programmable key's array index
};

// Built-in soft-key kinds, by their URI ("SoftKey:Exit" ...).
enum XB_SOFTKEY_TYPE : int {
  XB_SOFTKEY_EXIT = 0,
  XB_SOFTKEY_SELECT = 1,
  XB_SOFTKEY_DIAL = 2,
  XB_SOFTKEY_SUBMIT = 3,
  XB_SOFTKEY_PREVIOUS = 4,
  XB_SOFTKEY_NEXT = 5,
  XB_SOFTKEY_MORE = 6,
  XB_SOFTKEY_DOT = 7,
  XB_SOFTKEY_BACKSPACE = 8,
  XB_SOFTKEY_NEXTSPACE = 9,
  XB_SOFTKEY_CHANGEMODE = 10,
  XB_SOFTKEY_EMPTY = 11,  // an empty key (empty URI)
  XB_SOFTKEY_URI = 12     // any other URI, followed as a URI
};

// A URI the window hands back with the index of the focused item.
struct XBActionData {
  std::string strURI;
  int iIndex = -1;
};

// One soft key: its label and URI.
struct SoftkeyParam {
  std::string strLabel;
  std::string strURI;

  void Reset() {
    strLabel.clear();
    strURI.clear();
  }
  bool operator==(const SoftkeyParam& o) const { return strLabel == o.strLabel && strURI == o.strURI; }
  bool operator!=(const SoftkeyParam& o) const { return !(*this == o); }
};

// The soft keys the window shows at a time, left to right.
enum { XB_SHOWN_SOFTKEYS = 4 };

// One region of the window: an element's type and its view record (owned by
// the element, valid as long as the element).
struct XMLRegionData {
  bool bValid = true;
  QYX_BaseHelper::chRect rect;
  XML_ELEMENT_TYPE eType = XMT_NONE;
  void* pData = nullptr;
};

// What the window receives on every update (built afresh each time).
struct XMLLogicToUIData {
  std::list<XMLRegionData> listRegionData;  // zero or one region
  int iFirstValue = 0;                      // always 0
  int iSecondValue = 45;                    // always 45
  bool bFullScreen = false;                 // an image screen shown full screen
};
