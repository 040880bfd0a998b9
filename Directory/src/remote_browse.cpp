// Remote phonebook page browsing: the current page, page windows, entering
// and leaving sub-pages, dialling and copying entries into the local book.
#include "Directory/remote_browse.h"

#include <string>

#include "Directory/contact_controller.h"
#include "Directory/contact_records.h"
#include "Directory/remote_model.h"
#include "qyx/sync.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

namespace {

// Answers the GUI's questions about the downloaded page tree: which rows a page has, what a row is
// and which page is current. m_strCurrentUrl holds the key of the shown page; a click on a source
// or entering a link sets it, going back moves it to the parent, and an empty URL argument stands
// for it. Tree nodes are read under m_lock and copied out, so callers hold no pointers into the
// tree. The controller half forwards to the model and turns remote entries into records of the
// local book.
const char kClickPattern[] = "remote_phonebook_x";

// A row for a link or group: {1, its name, no numbers}.
void MyCRM2CRID(ContactRemoteItemData* row, const ContactRemoteMenu& menu) {
  row->Reset();
  row->m_nType = ContactRemoteItemData::TYPE_MENU;
  row->m_strName = menu.m_strName;
}

// A row for an entry: {2, its name, its numbers}.
void MyCRU2CRID(ContactRemoteItemData* row, const ContactRemoteUnit& unit) {
  row->Reset();
  row->m_nType = ContactRemoteItemData::TYPE_UNIT;
  row->m_strName = unit.m_strName;
  row->m_listNumber.assign(unit.m_listNumber.begin(), unit.m_listNumber.end());
}

}  // namespace

// FDS_READY and FDS_SUCCEED have no case and fall to the default, REMOTE_PAGE_INVALID. Both
// callers deal with FDS_SUCCEED before they come here, but a link that is still waiting to be
// started does reach the default.
int CContactRemoteModel::FileDownStatus2GetListStatus(int status) {
  switch (status) {
    case FDS_DOWNLOADING:
      return REMOTE_PAGE_BUSY;
    case FDS_FAILED:
      return REMOTE_PAGE_FAILED;
    case FDS_EMPTY_URL:
      return REMOTE_PAGE_NO_URL;
    case FDS_CANCELED:
      return REMOTE_PAGE_CANCELED;
    case FDS_UPPER_LIMIT:
      return REMOTE_PAGE_TOO_DEEP;
    default:
      qyxTrace(2, "CContactRemoteModel::FileDownStatus2GetListStatus Other status[%d]", status);
      return REMOTE_PAGE_INVALID;
  }
}

// Turns the click action into a slot number, the slot into its URL, and reads the page filed under
// that URL. Each way to fail has its own result code, so the GUI can tell an unknown slot from a
// slot without an address.
int CContactRemoteModel::GetContactListByClickAction(ContactRemoteListData* list, const std::string& action,
                                                     const std::string& /*text*/, bool /*flag*/) {
  qyxTrace(3, "--Remote model: GetContactListByClickAction");
  if (list == nullptr || action.empty()) return REMOTE_PAGE_INVALID;
  int slot = Ressic_ParseIdByClickAction(action, kClickPattern);
  // With a loaded configuration the list has six slots, so 0 to 5 pass here; a negative number
  // from the parser is refused as well.
  if (slot < 0 || slot >= static_cast<int>(m_vConfig.size())) return REMOTE_PAGE_NO_SLOT;
  const std::string url = m_vConfig[static_cast<std::size_t>(slot)]->m_strUrl;
  if (url.empty()) return REMOTE_PAGE_SLOT_NO_URL;
  // The page becomes current even while it is not ready yet.
  m_strCurrentUrl = url;
  return GetContactList(list, url);
}

int CContactRemoteModel::GetContactList(ContactRemoteListData* list, const std::string& url) {
  qyxTrace(3, "--Remote model: GetContactList begin");
  if (list == nullptr) return REMOTE_PAGE_INVALID;
  // State 0 means a download cycle is running. Every page is then reported as busy, even one that
  // is already complete.
  if (m_nCycleState == 0) return REMOTE_PAGE_BUSY;
  const std::string key = url.empty() ? m_strCurrentUrl : url;
  if (key.empty()) return REMOTE_PAGE_SLOT_NO_URL;
  int result = REMOTE_PAGE_INVALID;
  {
    // Held over lookup and copy, because workers add children to the same nodes and a release may
    // remove them.
    QYX_BaseHelper::chScopedLock lock(m_lock);
    qyxTrace(3, "CContactRemoteModel::GetContactList find node[%s] begin", key.c_str());
    Node* node = m_tree.Find(key);
    qyxTrace(3, "CContactRemoteModel::GetContactList find end");
    if (node == nullptr) {
      result = REMOTE_PAGE_INVALID;
    } else if (node->GetData().m_eStatus == FDS_SUCCEED) {
      // A finished page can still give REMOTE_PAGE_INVALID, namely when the requested window is
      // refused.
      result = MyCopyItemList(list, node) ? REMOTE_PAGE_OK : REMOTE_PAGE_INVALID;
    } else {
      result = FileDownStatus2GetListStatus(node->GetData().m_eStatus);
    }
  }
  qyxTrace(3, "--Remote model: GetContactList end");
  return result;
}

// Called with the tree lock held.
bool CContactRemoteModel::MyCopyItemList(ContactRemoteListData* list, Node* node) {
  qyxTrace(3, "CContactRemoteModel::MyCopyItemList begin m_nCountToGet[%d]", list->m_nCountToGet);
  // The window is half open: from 2 and to 5 select the rows 2, 3 and 4. It is worked out from the
  // number of all children, soft keys included.
  int from = 0, to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, node->GetChildCount()))
    return false;
  int index = 0;
  for (const Node* child : node->GetChildren()) {
    const ContactRemoteItemBase* item = child->GetData().m_pItem;
    const ContactRemoteMenu* menu = Base2Menu(item);
    const ContactRemoteUnit* unit = Base2Unit(item);
    // Skipped without counting, so these children take up no row number. On a sorted page they
    // stand behind the links and entries, which makes a row number equal to the child index that
    // GetUnitContactByIndex and EnterContactByIndex use.
    if (menu == nullptr && unit == nullptr) continue;  // soft keys, nodes without item
    if (index >= from && index < to) {
      ContactRemoteItemData row;
      if (menu != nullptr)
        MyCRM2CRID(&row, *menu);
      else
        MyCRU2CRID(&row, *unit);
      // Rows are appended; anything the caller left in the list stays in front of them.
      list->m_listData.push_back(row);
    }
    // Counting goes on behind the window, so that the total covers the whole page and not just the
    // copied part.
    ++index;
  }
  list->m_nSelectedIndex = 0;
  list->m_nTotalCount = index;
  qyxTrace(3, "CContactRemoteModel::MyCopyItemList end");
  return true;
}

// The index is a position among the node's children. Links, soft keys and missing children give
// false and leave the caller's unit unchanged.
bool CContactRemoteModel::GetUnitContactByIndex(ContactRemoteUnit* unit, int index, const std::string& url) {
  if (unit == nullptr || index < 0) return false;
  const std::string key = url.empty() ? m_strCurrentUrl : url;
  if (key.empty()) return false;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(key);
  Node* child = node ? node->GetChild(index) : nullptr;
  const ContactRemoteUnit* found = child ? Base2Unit(child->GetData().m_pItem) : nullptr;
  if (found == nullptr) return false;
  *unit = *found;
  return true;
}

// Reads the name kept in the node itself, which MyInit fills from the configured slot, and not the
// name in a link's item.
std::string CContactRemoteModel::GetTitle() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_strCurrentUrl.empty() ? nullptr : m_tree.Find(m_strCurrentUrl);
  return node ? node->GetData().m_strName : std::string();
}

// Only a link whose page has succeeded moves the current page. Entries and soft keys are merely
// classified, and the caller acts on the returned kind.
int CContactRemoteModel::EnterContactByIndex(int index, int* status, const std::string& url) {
  const std::string key = url.empty() ? m_strCurrentUrl : url;
  if (index < 0 || key.empty()) return REMOTE_ENTER_NOTHING;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(key);
  Node* child = node ? node->GetChild(index) : nullptr;
  if (child == nullptr) return REMOTE_ENTER_NOTHING;
  const ItemData& data = child->GetData();
  if (Base2Menu(data.m_pItem) != nullptr) {
    if (data.m_eStatus == FDS_SUCCEED) {
      // A link's node is also the node of the page behind it, so its key can serve directly as the
      // current URL.
      m_strCurrentUrl = child->GetKey();
      return REMOTE_ENTER_PAGE;
    }
    // The only place that writes status; for all other outcomes the caller's value stays as it
    // was.
    if (status != nullptr) *status = FileDownStatus2GetListStatus(data.m_eStatus);
    return REMOTE_ENTER_NOTHING;
  }
  if (Base2Unit(data.m_pItem) != nullptr) return REMOTE_ENTER_UNIT;
  if (Base2HotKey(data.m_pItem) != nullptr) return REMOTE_ENTER_HOTKEY;
  qyxTrace(2, "CContactRemoteModel::EnterContactByIndex Invalid type");
  return REMOTE_ENTER_NOTHING;
}

bool CContactRemoteModel::RemoveTopPage() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_strCurrentUrl.empty() ? nullptr : m_tree.Find(m_strCurrentUrl);
  Node* parent = node ? node->GetParent() : nullptr;
  // The configured pages hang directly below the root, so on one of them there is no page to go
  // back to. The current URL then stays, and false tells the caller so.
  if (parent == nullptr || parent == m_tree.GetRoot()) return false;
  m_strCurrentUrl = parent->GetKey();
  return true;
}

// Only forgets which page is shown. The tree keeps its downloaded pages, and a later click on the
// source can show them again without a new download.
bool CContactRemoteModel::ClearPage() {
  m_strCurrentUrl.clear();
  return true;
}

int CContactRemoteModel::SetSelectedIndex(int /*index*/) { return 0; }
int CContactRemoteModel::GetSelectedIndex() { return 0; }

// ---------------------------------------------------------------- controller

int CContactRemoteController::GetContactListByClickAction(ContactRemoteListData* list,
                                                          const std::string& action, const std::string& text,
                                                          bool flag) {
  return CContactRemoteModel::GetInstance()->GetContactListByClickAction(list, action, text, flag);
}

int CContactRemoteController::GetContactList(ContactRemoteListData* list) {
  return CContactRemoteModel::GetInstance()->GetContactList(list, "");
}

std::string CContactRemoteController::GetTitle() { return CContactRemoteModel::GetInstance()->GetTitle(); }

bool CContactRemoteController::GetUnitContactByIndex(ContactRemoteUnit* unit, int index) {
  if (unit == nullptr || index < 0) return false;
  return CContactRemoteModel::GetInstance()->GetUnitContactByIndex(unit, index, "");
}

bool CContactRemoteController::GetUnitContactByIndex(ContactRemoteItemData* item, int index) {
  if (item == nullptr || index < 0) return false;
  ContactRemoteUnit unit;
  // Read into a local unit first, so item is changed only when the row really is an entry.
  if (!CContactRemoteModel::GetInstance()->GetUnitContactByIndex(&unit, index, "")) return false;
  MyCRU2CRID(item, unit);
  return true;
}

int CContactRemoteController::EnterContactByIndex(int index, int* status) {
  return CContactRemoteModel::GetInstance()->EnterContactByIndex(index, status, "");
}

int CContactRemoteController::EnterContactByHotKey(int /*index*/) { return 0; }

bool CContactRemoteController::LeaveBack() { return CContactRemoteModel::GetInstance()->RemoveTopPage(); }

bool CContactRemoteController::LeaveOut() { return CContactRemoteModel::GetInstance()->ClearPage(); }

int CContactRemoteController::SetSelectedIndex(int index) {
  CContactRemoteModel::GetInstance()->SetSelectedIndex(index);
  return 0;
}

// Gives -1 when the row is not an entry or there is no local controller, otherwise the result of
// the local book's own add method.
int CContactRemoteController::MyRemote2Book(int index, bool black) {
  ContactRemoteUnit unit;
  if (!GetUnitContactByIndex(&unit, index)) return -1;
  // The local record holds three numbers: mobile, office, other; more are dropped.
  ::ContactGeneralItemData item;
  item.Reset();
  item.m_strDisplayName = unit.m_strName;
  auto number = unit.m_listNumber.begin();
  // Numbers are handed out in page order and each step moves on by one: with two numbers the first
  // becomes mobile, the second office, and the third field stays as Reset left it.
  if (number != unit.m_listNumber.end()) item.m_strMobileNumber = *number++;
  if (number != unit.m_listNumber.end()) item.m_strOfficeNumber = *number++;
  if (number != unit.m_listNumber.end()) item.m_strOtherNumber = *number++;
  CContactGeneralController* local = CContactGeneralController::GetInstance();
  if (local == nullptr) return -1;
  return black ? local->AddBlackContact(item) : local->AddLocalContact(item);
}

int CContactRemoteController::Remote2Local(int index) { return MyRemote2Book(index, false); }

int CContactRemoteController::Remote2Black(int index) { return MyRemote2Book(index, true); }

int CContactRemoteController::CallOut(const std::string& number, const std::string& name) {
  // The local controller's call-out: talkLogic_CallOut(number, name, -1),
  // bound weakly so that hosts without the talk logic still load the library.
  return CContactGeneralController::GetInstance()->CallOut(number, name);
}

}  // namespace NS_DIRECTORY
