// The TextMenu object.
#include "XmlBrowser/element_textmenu.h"

#include <iterator>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_line_keys.h"
#include "Mondrel/voice.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/uri_processor.h"
#include "element_read.h"
#include "velmora/velmora.h"

namespace {

// Both codes reach voice_OnChannelKeyPress, which has to accept the key before a number is
// dialled.
const int kXbKeyOffHook = 0x2000081;
const int kXbKeyHandfree = 0x1000039;

}  // namespace

CElementTextMenu::CElementTextMenu() { m_eType = XMT_TEXTMENU; }

CElementTextMenu::~CElementTextMenu() { Clear(); }

// The list owns its items, so they are deleted before it is emptied.
void CElementTextMenu::Clear() {
  for (MenuItem* item : m_listItems) delete item;
  m_listItems.clear();
}

// Unknown style names give 0.
int CElementTextMenu::GetMenuStyle(const std::string& name) {
  if (name == "none") return 1;
  if (name == "radio") return 2;
  return 0;
}

// Null for an index outside the list, including a focus index of -1; the item stays owned by the
// list.
MenuItem* CElementTextMenu::GetItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_listItems.size()) return nullptr;
  return *std::next(m_listItems.begin(), index);
}

std::string CElementTextMenu::GetItemNumberByIndex(unsigned int index) {
  // Larger values do not fit an int and are refused before the cast.
  if (index > 0x7fffffffU) return std::string();
  const MenuItem* item = GetItem(static_cast<int>(index));
  return item != nullptr ? item->strDial : std::string();
}

// Has to run before DetectAndSave, which checks the default index read here against the number of
// items.
void CElementTextMenu::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  using namespace xmlelement_read;
  m_attr = TextMenuAttr();
  if (root == nullptr) return;
  std::string value;
  // Kept inside the int range before the one is taken off.
  if (DetectAttr(root, "defaultIndex", value)) m_attr.iDefaultIndex = ReadInt(value) - 1;
  if (DetectAttr(root, "style", value)) m_attr.iStyle = GetMenuStyle(value);
  m_attr.bBeep = ReadNotNo(root, "Beep");
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  m_attr.bWrapList = ReadNotNo(root, "wrapList");
  m_attr.iTimeout = ReadTimeout(root);
  m_attr.bLockIn = ReadYes(root, "LockIn");
  ReadTitle(root, m_attr.strTitle, m_attr.bTitleWrap);
}

// ReadMenuItems leaves the items it has read in the list when it fails, on too many items for
// example, so they are freed here. The tip it set is passed on.
bool CElementTextMenu::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  Clear();
  if (!xmlelement_read::ReadMenuItems(
          root, kMaxItems, m_listItems,
          [](QYX_FileHelper::xmlElement* element, MenuItem& item) {
            GetItemValue(element, "Dial", item.strDial);
            GetItemValue(element, "Selection", item.strSelection);
          },
          tip)) {
    Clear();
    return false;
  }
  // With four items, a defaultIndex of "4" is held as 3 and kept, while "5" is held as 4 and falls
  // back to 0. The cast to int keeps a negative index from comparing as a huge unsigned number.
  if (m_attr.iDefaultIndex > static_cast<int>(m_listItems.size()) - 1) m_attr.iDefaultIndex = 0;
  return true;
}

// A focus of -1 means that no item has been chosen yet, and the document's default then stands.
// The record points at members, so it must not outlive this object.
void* CElementTextMenu::GetUIData() {
  if (m_iFocusIndex != -1) m_attr.iDefaultIndex = m_iFocusIndex;
  m_data.pAttr = &m_attr;
  m_data.pItems = &m_listItems;
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

void CElementTextMenu::UpdateURI(std::string& uri, int index) {
  if (uri.find("http://") == std::string::npos && uri.find("https://") == std::string::npos) return;
  const MenuItem* item = GetItem(index);
  if (item != nullptr) AddSelectionToURI(uri, item->strSelection);
}

// Handles the select key alone. A missing item or an empty URI gives false, which lets OnAction go
// on to the base class; update has been switched off by then.
bool CElementTextMenu::ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) {
  if (type != XB_SOFTKEY_SELECT) return false;
  update = false;
  const MenuItem* item = GetItem(index);
  if (item == nullptr || item->strURI.empty()) return false;
  // Worked on as a copy: the item keeps its own URI, so choosing it again does not add the
  // selection twice.
  std::string uri = item->strURI;
  UpdateURI(uri, index);
  // Followed only when it begins with "http"; any other shows the tip.
  ProcessLegalURL(uri);
  return true;
}

bool CElementTextMenu::LoadDefaultSoftKey() {
  return FillDefaultSoftKeys(XB_SOFTKEY_SELECT, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EXIT);
}

// data points to the item's index. The number is checked before the key press is passed on, so an
// item without one does not take the channel; dialling follows only if the press is accepted.
bool CElementTextMenu::DialByChannelKey(int key, const void* data) {
  const MenuItem* item = data != nullptr ? GetItem(*static_cast<const int*>(data)) : nullptr;
  if (item == nullptr || item->strDial.empty()) return false;
  if (!voice_OnChannelKeyPress(key)) return false;
  GetURIProcesserInstance()->ProcessDial(item->strDial.c_str());
  return true;
}

// For a selection, off-hook or hands-free, data is an item index; for a line key it is an index
// into the key array. Actions not finished here go to the base class.
bool CElementTextMenu::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  switch (action) {
    case XB_ACTION_SELECT:
      if (data != nullptr) {
        // Remembered because the line key case and GetUIData later work from the focused item.
        m_iFocusIndex = *static_cast<const int*>(data);
        if (ProcessSoftkey(XB_SOFTKEY_SELECT, m_iFocusIndex, update)) return true;
      }
      break;
    case XB_ACTION_OFF_HOOK:
      update = false;
      if (m_attr.bLockIn) {
        // A locked-in menu takes the channel but never dials.
        voice_OnChannelKeyPress(kXbKeyOffHook);
        return true;
      }
      return DialByChannelKey(kXbKeyOffHook, data);
    case XB_ACTION_HANDFREE:
      update = false;
      // Swallowed by a locked-in menu.
      if (m_attr.bLockIn) return true;
      return DialByChannelKey(kXbKeyHandfree, data);
    // The item to dial comes from the focus and the account from the pressed key. Missing data or
    // an unknown key ends with false at once.
    case XB_ACTION_LINEKEY: {
      update = false;
      if (data == nullptr) return false;
      CDssKey* key = dsskey_GetDsskeyByArrayIndex(*static_cast<const int*>(data));
      if (key == nullptr) return false;
      // Null for a key that is not a line key; such a key, or an item without a number, is left to
      // the base class.
      const CDssKeyLine* line = dynamic_cast<const CDssKeyLine*>(key);
      const MenuItem* item = GetItem(m_iFocusIndex);
      if (line != nullptr && item != nullptr && !item->strDial.empty())
        return talkLogic_CallOut(item->strDial, std::string(), line->GetRealBindAccount()) != 0;
      break;
    }
    default:
      break;
  }
  return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
}
