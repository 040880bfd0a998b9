#pragma once
// The element factory and the elements on screen: a stack of screen
// elements (the top one is shown in the browser window) and one separate
// status element whose messages the window shows in a region of their own;
// the region list handed to the window, and the "current" element (the one
// added last).
//
// Threads: the factory runs on the parse action's worker and touches no
// state of the manager; everything else runs on the GUI thread. One lock
// guards the element stack.
#include <list>

#include "XmlBrowser/element_base.h"
#include "qyx/sync.h"
#include "qyx/xmltree.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

// Makes a new, empty element of a type; null for types without a class.
typedef CElementBase* (*ElementFactoryFunction)(XML_ELEMENT_TYPE type);

class CElementManager {
 public:
  CElementManager() = default;
  ~CElementManager();
  CElementManager(const CElementManager&) = delete;
  CElementManager& operator=(const CElementManager&) = delete;

  // A new object of the element class of the type, or null (0, 8 and any
  // value without a class).
  CElementBase* CreateElement(XML_ELEMENT_TYPE type) { return NewElement(type); }
  static CElementBase* NewElement(XML_ELEMENT_TYPE type);
  // Makes and loads: type 0 or a null root, or no class: XB_TIP_NO_CONTENT,
  // false. A failed load deletes the object and keeps the tip the element
  // chose. On success element is the new object.
  bool CreateElement(XML_ELEMENT_TYPE type, QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip,
                     CElementBase*& element);
  // The same without an instance: what the parse action's worker uses
  // (it touches no state of the manager).
  static bool MakeElement(XML_ELEMENT_TYPE type, QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip,
                          CElementBase*& element);

  // A Status element replaces the status element (and its region); any
  // other goes on top of the stack. Either becomes the current element.
  void AddElement(CElementHaveUIBase* element);
  // BeforeDestroy, then, when it is on the stack, deleted and taken off
  // (with its region entry). True when it was found and deleted.
  bool DeleteElement(CElementHaveUIBase* element);
  // Deletes every stacked element (without BeforeDestroy), empties the
  // regions, clears the current element; the status element stays.
  void DeleteAllElement();

  CElementBase* GetTopElement();
  CElementBase* GetCurrentElement() const { return m_pCurrentElement; }
  CElementHaveUIBase* GetStatusElement() const { return m_pStatusElement; }
  bool IsNeedUpdateStatus() const { return m_pStatusElement != nullptr; }
  std::size_t GetStackSize();

  // Zero or one region: the status element's (status true) or the top's;
  // exit is set when status is false and the stack is empty.
  std::list<XMLRegionData> GetListRegionData(bool status, bool& exit);
  // The element itself for the types 1, 2, 3, 4, 9 and 10, else null.
  static CElementBase* CastClass(CElementBase* element, XML_ELEMENT_TYPE type);

  // A replaced status element is kept until the window has been given the
  // newer one's record (it may still show the old one until then): the
  // manager's status update releases them after the window returned.
  void ReleaseRetiredStatus();

  // Test seam: makes the elements instead of the library's classes (null
  // puts the library's factory back).
  static void SetElementFactory(ElementFactoryFunction factory);

 private:
  std::list<CElementHaveUIBase*> m_listElement;  // top first
  CElementHaveUIBase* m_pCurrentElement = nullptr;
  CElementHaveUIBase* m_pStatusElement = nullptr;
  std::list<CElementHaveUIBase*> m_listRetiredStatus;
  std::list<XMLRegionData> m_listRegion;
  QYX_BaseHelper::chCriticalSection m_lock;  // the stack
};

// The process-wide element manager, created on first use.
CElementManager* GetElementManagerInstance();
// Destroys it with every element it holds (shutdown and tests).
void ReleaseElementManagerInstance();
