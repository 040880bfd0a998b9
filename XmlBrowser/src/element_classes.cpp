/*
 * Turns an element type into a new object of the matching class and forwards a few class-wide
 * calls to the Status and ImageScreen classes. Callers therefore work with CElementBase alone and
 * do not need the headers of the separate classes. A created object has only run its constructor;
 * its content comes later, from LoadFromXML.
 */
#include "element_classes.h"

#include "XmlBrowser/element_config.h"
#include "XmlBrowser/element_directory.h"
#include "XmlBrowser/element_execute.h"
#include "XmlBrowser/element_formatted_text.h"
#include "XmlBrowser/element_imagescreen.h"
#include "XmlBrowser/element_inputscreen.h"
#include "XmlBrowser/element_status.h"
#include "XmlBrowser/element_textmenu.h"
#include "XmlBrowser/element_textscreen.h"

namespace xmlbrowser_classes {

CElementBase* CreateLibraryElement(XML_ELEMENT_TYPE type) {
  switch (type) {
    // One line per element class: case XMT_<TYPE>: return new CElement...;
    case XMT_TEXTMENU:
      return new CElementTextMenu();
    case XMT_TEXTSCREEN:
      return new CElementTextScreen();
    case XMT_INPUTSCREEN:
      return new CElementInputScreen();
    case XMT_DIRECTORY:
      return new CElementDirectory();
    case XMT_EXECUTE:
      return new CElementExecute();
    case XMT_IMAGESCREEN:
      return new CElementImageScreen();
    case XMT_CONFIGURATION:
      return new CElementConfig();
    case XMT_STATUS:
      return new CElementStatus();
    case XMT_FORMATTEDTEXTSCREEN:
      return new CElementFormattedText();
    default:
      return nullptr;
  }
}

void StatusUpdate() { CElementStatus::UpdateStatus(); }

int StatusOnTimer(std::intptr_t timerId) { return CElementStatus::OnTimer(timerId) ? 1 : 0; }

bool IsFullScreenImage(CElementBase* element) {
  // dynamic_cast gives null both for a null element and for an element of another class, so either
  // case answers false.
  const CElementImageScreen* image = dynamic_cast<const CElementImageScreen*>(element);
  return image != nullptr && image->IsFullScreen();
}

}  // namespace xmlbrowser_classes
