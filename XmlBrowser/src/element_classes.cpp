#include "element_classes.h"

namespace xmlbrowser_classes {

CElementBase* CreateLibraryElement(XML_ELEMENT_TYPE type) {
  switch (type) {
    // One line per element class: case XMT_<TYPE>: return new CElement...;
    default:
      return nullptr;
  }
}

void StatusUpdate() {}

int StatusOnTimer(unsigned int timerId) {
  (void)timerId;
  return 0;
}

bool IsFullScreenImage(CElementBase* element) {
  (void)element;
  return false;
}

}  // namespace xmlbrowser_classes
