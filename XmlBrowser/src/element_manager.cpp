/*
 * Builds elements from XML and keeps those in use: a stack whose front is the newest, and one
 * status element held apart from it. CreateElement makes and loads an element, AddElement takes it
 * over, and GetListRegionData turns the front of the stack or the status element into the region
 * record for a window. m_lock guards the stack. A replaced status element is retired rather than
 * deleted, so ReleaseRetiredStatus has to follow once the window holds the new record.
 */
#include "XmlBrowser/element_manager.h"

#include <atomic>
#include <iterator>

#include "element_classes.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"

namespace {

// Null means that the library's own classes are created.
std::atomic<ElementFactoryFunction> g_factory{nullptr};

}  // namespace

// m_pCurrentElement is only reset, not deleted: it borrows an element owned by the stack or by
// m_pStatusElement.
CElementManager::~CElementManager() {
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    for (CElementHaveUIBase* element : m_listElement) delete element;
    m_listElement.clear();
  }
  ReleaseRetiredStatus();
  delete m_pStatusElement;
  m_pStatusElement = nullptr;
  m_pCurrentElement = nullptr;
}

CElementBase* CElementManager::NewElement(XML_ELEMENT_TYPE type) {
  // Loaded once into a local, so the test and the call use the same pointer even if
  // SetElementFactory runs in between.
  ElementFactoryFunction factory = g_factory.load();
  if (factory != nullptr) return factory(type);
  return xmlbrowser_classes::CreateLibraryElement(type);
}

bool CElementManager::CreateElement(XML_ELEMENT_TYPE type, QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip,
                                    CElementBase*& element) {
  return MakeElement(type, root, tip, element);
}

// On success the caller holds the new element until it hands it to AddElement. On failure the
// element argument is left unchanged, the half-loaded object is deleted and tip holds the reason.
bool CElementManager::MakeElement(XML_ELEMENT_TYPE type, QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip,
                                  CElementBase*& element) {
  if (type == XMT_NONE || root == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  CElementBase* made = NewElement(type);
  if (made == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  if (!made->LoadFromXML(root, tip)) {
    delete made;
    return false;
  }
  element = made;
  return true;
}

// Takes ownership. A status element does not enter the stack, so GetTopElement and GetStackSize do
// not see it, yet it does become the current element.
void CElementManager::AddElement(CElementHaveUIBase* element) {
  if (element == nullptr) return;
  if (element->GetType() == XMT_STATUS) {
    // The listed status region points at data of the element being replaced, so it is dropped.
    for (auto it = m_listRegion.begin(); it != m_listRegion.end(); ++it) {
      if (it->eType == XMT_STATUS) {
        m_listRegion.erase(it);
        break;
      }
    }
    // The window may still hold the old one's record until it gets the new
    // one: kept until then (ReleaseRetiredStatus).
    if (m_pStatusElement != nullptr && m_pStatusElement != element)
      m_listRetiredStatus.push_back(m_pStatusElement);
    // Adding the same status element again must not retire it, or the next release would delete
    // the one in use; the test above guards against that.
    m_pStatusElement = element;
  } else {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    m_listElement.push_front(element);
  }
  m_pCurrentElement = element;
}

// Deletes an element only if it is on the stack; for others, such as the status element, the
// answer is false and the object is kept. BeforeDestroy runs first, while the element is still
// listed.
bool CElementManager::DeleteElement(CElementHaveUIBase* element) {
  if (element == nullptr) return false;
  if (element == m_pCurrentElement) m_pCurrentElement = nullptr;
  element->BeforeDestroy();
  bool found = false;
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    std::size_t position = 0;
    for (auto it = m_listElement.begin(); it != m_listElement.end(); ++it, ++position) {
      if (*it != element) continue;
      m_listElement.erase(it);
      // GetListRegionData leaves at most one region, so removing the front element (position 0)
      // drops it, while removing one at position 1 finds no region to erase.
      if (position < m_listRegion.size()) {
        auto region = m_listRegion.begin();
        std::advance(region, static_cast<long>(position));
        m_listRegion.erase(region);
      }
      found = true;
      break;
    }
    // The new front takes over only if no current element is left; deleting an element further
    // down keeps the current one.
    if (m_pCurrentElement == nullptr && !m_listElement.empty()) m_pCurrentElement = m_listElement.front();
  }
  if (found) delete element;
  return found;
}

// Empties the stack only; the status element and the retired ones stay.
void CElementManager::DeleteAllElement() {
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    for (CElementHaveUIBase* element : m_listElement) delete element;
    m_listElement.clear();
  }
  m_listRegion.clear();
  m_pCurrentElement = nullptr;
}

CElementBase* CElementManager::GetTopElement() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return m_listElement.empty() ? nullptr : m_listElement.front();
}

std::size_t CElementManager::GetStackSize() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return m_listElement.size();
}

// Rebuilds the region list with at most one entry. exit becomes true only when the stack is asked
// for and is empty; a missing status element gives an empty list with exit false. The list is
// returned as a copy, but pData still points into the element and is valid only while that lives.
std::list<XMLRegionData> CElementManager::GetListRegionData(bool status, bool& exit) {
  m_listRegion.clear();
  CElementHaveUIBase* shown = nullptr;
  if (status) {
    shown = m_pStatusElement;
    exit = false;
  } else {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    if (!m_listElement.empty()) shown = m_listElement.front();
    exit = shown == nullptr;
  }
  if (shown != nullptr) {
    XMLRegionData region;
    region.bValid = true;
    region.eType = shown->GetType();
    region.pData = shown->GetUIData();
    m_listRegion.push_back(region);
  }
  return m_listRegion;
}

// The decision rests on the type argument alone, not on the element's own type. The listed types
// give the pointer back unchanged; others, such as XMT_STATUS, give null.
CElementBase* CElementManager::CastClass(CElementBase* element, XML_ELEMENT_TYPE type) {
  switch (type) {
    case XMT_TEXTMENU:
    case XMT_TEXTSCREEN:
    case XMT_INPUTSCREEN:
    case XMT_DIRECTORY:
    case XMT_IMAGESCREEN:
    case XMT_FORMATTEDTEXTSCREEN:
      return element;
    default:
      return nullptr;
  }
}

// To be called once the window has taken the new status record, since the old record belongs to an
// element freed here.
void CElementManager::ReleaseRetiredStatus() {
  for (CElementHaveUIBase* element : m_listRetiredStatus) delete element;
  m_listRetiredStatus.clear();
}

void CElementManager::SetElementFactory(ElementFactoryFunction factory) { g_factory.store(factory); }

CElementManager* GetElementManagerInstance() { return qyx::Singleton<CElementManager>::Get(); }
void ReleaseElementManagerInstance() { qyx::Singleton<CElementManager>::Release(); }
