#pragma once
// The one place where the element classes join the library: the factory
// by type, and the class-wide operations of the Status and ImageScreen
// objects that the manager calls. A new element class adds its line in
// element_classes.cpp.
#include <cstdint>

#include "XmlBrowser/element_base.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

namespace xmlbrowser_classes {

// A new, empty element of the type's class; null for a type without one.
CElementBase* CreateLibraryElement(XML_ELEMENT_TYPE type);
// The default account changed: the Status object redraws its region.
void StatusUpdate();
// A thread timer expired: the Status object's result (0: not its timer).
// The id is the timer message's full wParam (a session timer's id is an
// address).
int StatusOnTimer(std::intptr_t timerId);
// Whether an ImageScreen element shows its image full screen.
bool IsFullScreenImage(CElementBase* element);

}  // namespace xmlbrowser_classes
