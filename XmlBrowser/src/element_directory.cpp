// The Directory object.
#include "XmlBrowser/element_directory.h"

#include <iterator>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_line_keys.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/uri_processor.h"
#include "element_read.h"
#include "velmora/velmora.h"

CElementDirectory::CElementDirectory() { m_eType = XMT_DIRECTORY; }

CElementDirectory::~CElementDirectory() { Clear(); }

// The list owns its items, so pointers obtained from GetItem end here.
void CElementDirectory::Clear() {
  for (DirMenuItem* item : m_listItems) delete item;
  m_listItems.clear();
}

// The negative test comes first because a negative index would turn into a huge number in the
// conversion to size_t.
DirMenuItem* CElementDirectory::GetItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_listItems.size()) return nullptr;
  return *std::next(m_listItems.begin(), index);
}

// Indexes above the int range are refused before the conversion, which could otherwise make them
// negative. The entry's URI serves as its number; a missing entry gives an empty string.
std::string CElementDirectory::GetItemNumberByIndex(unsigned int index) {
  if (index > 0x7fffffffU) return std::string();
  const DirMenuItem* item = GetItem(static_cast<int>(index));
  return item != nullptr ? item->strURI : std::string();
}

void CElementDirectory::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  using namespace xmlelement_read;
  m_attr = DirectoryAttr();
  if (root == nullptr) return;
  DetectAttr(root, "next", m_attr.strNext);
  DetectAttr(root, "previous", m_attr.strPrevious);
  m_attr.bBeep = ReadNotNo(root, "Beep");
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  m_attr.iTimeout = ReadTimeout(root);
  m_attr.bLockIn = ReadYes(root, "LockIn");
  ReadTitle(root, m_attr.strTitle, m_attr.bTitleWrap);
}

bool CElementDirectory::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  Clear();
  // Directory items need nothing beyond the common reading, so the per-item callback is empty.
  // After a failure the list is emptied, so no partial directory can stay.
  if (!xmlelement_read::ReadMenuItems(
          root, kMaxItems, m_listItems, [](QYX_FileHelper::xmlElement*, DirMenuItem&) {}, tip)) {
    Clear();
    return false;
  }
  // The size is converted to int before the subtraction, so an empty list gives -1 and not a huge
  // unsigned number. With 3 items index 2 is kept and index 3 falls back to 0.
  if (m_attr.iDefaultIndex > static_cast<int>(m_listItems.size()) - 1) m_attr.iDefaultIndex = 0;
  return true;
}

// Once a focus action has arrived (-1 means none yet), the focused entry becomes the default, so a
// redraw keeps the user's place. The returned pointers lead into this element and are valid only
// while it lives.
void* CElementDirectory::GetUIData() {
  if (m_iFocusIndex != -1) m_attr.iDefaultIndex = m_iFocusIndex;
  m_data.pAttr = &m_attr;
  m_data.pItems = &m_listItems;
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

// True when a number or page URL was handed on; false for a missing entry or an empty URL.
// OnAction relies on this to decide whether a selection still needs the base class.
bool CElementDirectory::ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) {
  update = false;
  switch (type) {
    case XB_SOFTKEY_DIAL: {
      const DirMenuItem* item = GetItem(index);
      if (item == nullptr || item->strURI.empty()) return false;
      GetURIProcesserInstance()->ProcessDial(item->strURI.c_str());
      return true;
    }
    case XB_SOFTKEY_PREVIOUS:
    case XB_SOFTKEY_NEXT: {
      // A copy, because ProcessLegalURL takes a reference that it could change.
      std::string url = type == XB_SOFTKEY_PREVIOUS ? m_attr.strPrevious : m_attr.strNext;
      if (url.empty()) return false;
      ProcessLegalURL(url);
      return true;
    }
    default:
      return false;
  }
}

bool CElementDirectory::LoadDefaultSoftKey() {
  return FillDefaultSoftKeys(XB_SOFTKEY_DIAL, XB_SOFTKEY_PREVIOUS, XB_SOFTKEY_NEXT, XB_SOFTKEY_EXIT);
}

// Selecting an entry dials it, and a failed dial falls through to the base class. A line key calls
// the focused entry's number; without a focused number, or for a key that is not a line key, the
// base class gets the action too.
bool CElementDirectory::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  switch (action) {
    case XB_ACTION_SELECT:
      if (data != nullptr) {
        const bool dialled = ProcessSoftkey(XB_SOFTKEY_DIAL, *static_cast<const int*>(data), update);
        update = false;
        if (dialled) return true;
      }
      break;
    case XB_ACTION_LINEKEY: {
      if (data == nullptr) return false;
      CDssKey* key = dsskey_GetDsskeyByArrayIndex(*static_cast<const int*>(data));
      if (key == nullptr) return false;
      // The cast gives null for a key of another kind, which the test before the call relies on.
      const CDssKeyLine* line = dynamic_cast<const CDssKeyLine*>(key);
      // Before any focus action (-1) no entry has a number.
      const std::string number =
          m_iFocusIndex < 0 ? std::string() : GetItemNumberByIndex(static_cast<unsigned int>(m_iFocusIndex));
      // The call goes out on the account bound to the pressed line key, and the action counts as
      // handled only if the call function returns non-zero.
      if (line != nullptr && !number.empty())
        return talkLogic_CallOut(number, std::string(), line->GetRealBindAccount()) != 0;
      break;
    }
    default:
      break;
  }
  return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
}
