// The Status object: the shared message list, the session timers and the
// subset shown for the default account.
#include "XmlBrowser/element_status.h"

#include <cstdlib>
#include <cstring>

#include "Account/accountmanager.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "qyx/timer.h"
#include "qyx/trace.h"

namespace {

// Everything the Status objects share; GUI thread only.
struct SharedStatus {
  // The attributes of the Status created last, whichever session it belongs to.
  StatusAttr attr;
  std::list<StatusItem*> items;  // owned, display order
  // Borrowed pointers into items, refilled by GetItemByAccount; nothing is deleted through this
  // list.
  std::list<StatusItem*> forAccount;
  // Session ID -> timeout (s); a session's timer id is the address of its
  // timeout here, unique while the entry exists.
  std::map<std::string, int> timeouts;

  ~SharedStatus() {
    for (StatusItem* item : items) delete item;
  }
};

// One instance for all Status objects, built on first use, so that messages outlive the element
// that brought them.
SharedStatus& Shared() {
  static SharedStatus shared;
  return shared;
}

// Has to be given the map's own entry, not a copy, since the address is the id. A std::map keeps
// an entry in place while others are added or removed.
std::intptr_t TimerIdOf(int& timeout) { return reinterpret_cast<std::intptr_t>(&timeout); }

struct NamedCode {
  const char* name;
  int code;
};

const NamedCode kColors[] = {{"black", 1},      {"red", 2},           {"green", 3},       {"brown", 4},
                             {"blue", 5},       {"magenta", 6},       {"cyan", 7},        {"lightgray", 8},
                             {"darkgray", 9},   {"lightred", 10},     {"lightgreen", 11}, {"yellow", 12},
                             {"lightblue", 13}, {"lightmagenta", 14}, {"lightcyan", 15}};

const struct {
  const char* name;
  const char* path;
} kIcons[] = {{"Forward", "/phone/resource/xml_pic/FWD-Icon.png"},
              {"DND", "/phone/resource/xml_pic/DND.png"},
              {"Message", "/phone/resource/xml_pic/TextMessage.png"},
              {"Note", "/phone/resource/xml_pic/note.png"},
              {"Warning", "/phone/resource/xml_pic/warning.png"}};

std::string TextOf(QYX_FileHelper::xmlElement* element) {
  const QYX_FileHelper::xmlString text = element->GetValue();
  return static_cast<const char*>(text);
}

}  // namespace

// ---- tables ------------------------------------------------------------------

int CElementStatus::GetLineSize(const std::string& name) {
  // Unknown names fall to 1, the size between "small" and "double".
  if (name == "small") return 0;
  if (name == "double") return 2;
  if (name == "large") return 3;
  return 1;
}

// Unknown names fall to 1, between left and right.
int CElementStatus::GetLineAlign(const std::string& name) {
  if (name == "left") return 0;
  if (name == "right") return 2;
  return 1;
}

// An unknown colour name gives 0, a code that no table entry uses.
int CElementStatus::GetLineColor(const std::string& name) {
  for (const NamedCode& c : kColors)
    if (name == c.name) return c.code;
  return 0;
}

// An unknown icon name gives an empty path, not the name itself.
std::string CElementStatus::GetIconPath(const std::string& name) {
  for (const auto& icon : kIcons)
    if (name == icon.name) return icon.path;
  return std::string();
}

// Accepts 0 to 3600 seconds and gives 30 for the rest: "3601", "-5" and "abc" all give 30, "12s"
// gives 12. strtol returns 0 for a text without digits, so a zero counts only when the text is
// exactly "0"; even "00" gives 30. Zero means that no timer runs.
int CElementStatus::ParseTimeout(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 0 || value > 3600) return 30;
  if (value == 0 && text != "0") return 30;
  return static_cast<int>(value);
}

// ---- the element -------------------------------------------------------------

CElementStatus::CElementStatus() { m_eType = XMT_STATUS; }

// Frees nothing shared: the messages and timers stay for later Status objects.
CElementStatus::~CElementStatus() = default;

bool CElementStatus::IsNeedPlayBeep() { return m_attr.bBeep; }

// Has to run before DetectAndSave, which stamps the session ID read here on each message.
void CElementStatus::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  m_attr = StatusAttr();
  if (root == nullptr) return;
  std::string value;
  m_attr.bBeep = ReadBeep(root);
  m_attr.bWrapList = !(DetectAttr(root, "wrapList", value) && value == "no");
  // Absent or empty: 30.
  m_attr.iTimeout = DetectAttr(root, "Timeout", value) ? ParseTimeout(value) : 30;
  DetectAttr(root, "SessionID", m_attr.strSessionID);
}

// Collects the messages in m_vecItem only; the shared list is untouched until AfterCreate. A
// document without messages still succeeds, and AfterCreate then removes the session's old
// messages without adding new ones.
bool CElementStatus::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  m_vecItem.clear();
  if (root == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  for (QYX_FileHelper::xmlElement* child = root->GetFirstChildElement(); child != nullptr;
       child = child->GetNextSiblingElement()) {
    if (std::strcmp(static_cast<const char*>(child->GetName()), "Message") != 0) continue;
    // The shared list never holds more than ten: later messages cannot show.
    if (m_vecItem.size() >= kMaxItems) break;
    StatusItem item;
    item.strText = TextOf(child);
    item.strSessionID = m_attr.strSessionID;
    std::string value;
    if (DetectAttr(child, "Size", value)) item.iSize = GetLineSize(value);
    if (DetectAttr(child, "Align", value)) item.iAlign = GetLineAlign(value);
    if (DetectAttr(child, "Color", value)) item.iColor = GetLineColor(value);
    if (DetectAttr(child, "Account", value)) item.strAccount = value;
    if (DetectAttr(child, "Icon", value)) item.strIcon = GetIconPath(value);
    // A message without text is dropped before it is stored, so it does not count towards the
    // limit.
    if (item.strText.empty()) continue;
    m_vecItem.push_back(item);
  }
  return true;
}

// Moves the parsed messages into the shared list. The session's old messages go first, which frees
// room under the limit and yields the place for the new ones.
int CElementStatus::AfterCreate() {
  SharedStatus& shared = Shared();
  shared.attr = m_attr;
  // insert puts each message before this position and leaves it valid, so document order is kept.
  // If session A's messages stood before those of B, its new ones are again placed before B's.
  std::list<StatusItem*>::iterator at = CoverSameSessionID(m_attr.strSessionID);
  for (const StatusItem& item : m_vecItem) {
    // Messages of other sessions count too: with eight of them left, the first two new ones fit
    // and the rest are dropped.
    if (shared.items.size() >= kMaxItems) break;
    shared.items.insert(at, new StatusItem(item));
  }
  m_vecItem.clear();
  // An empty session ID means everything in both steps: CoverSameSessionID has then emptied the
  // list, and this call stops all timers before it starts its own.
  AddToTimeoutMap(m_attr.strSessionID, m_attr.iTimeout);
  return CElementHaveUIBase::AfterCreate();
}

// The account subset is rebuilt on each call, so a changed default account takes effect here. The
// record points at the shared data, not at copies.
void* CElementStatus::GetUIData() {
  GetItemByAccount();
  m_data.pAttr = &Shared().attr;
  m_data.pListItem = &Shared().forAccount;
  return &m_data;
}

bool CElementStatus::ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool&) { return false; }

bool CElementStatus::LoadDefaultSoftKey() { return false; }

// ---- shared state ------------------------------------------------------------

std::list<StatusItem*>::iterator CElementStatus::CoverSameSessionID(const std::string& sessionId) {
  std::list<StatusItem*>& items = Shared().items;
  if (sessionId.empty()) {
    DelStatusData();
    return items.end();
  }
  std::list<StatusItem*>::iterator at = items.end();
  for (auto it = items.begin(); it != items.end();) {
    if ((*it)->strSessionID == sessionId) {
      delete *it;
      it = items.erase(it);
      // Moved on with each removal, so it does not keep pointing at a message that the next round
      // erases.
      at = it;
    } else {
      ++it;
    }
  }
  return at;
}

void CElementStatus::AddToTimeoutMap(const std::string& sessionId, int timeout) {
  std::map<std::string, int>& timeouts = Shared().timeouts;
  // This empties the map, so the search below finds nothing and the unnamed session gets a fresh
  // entry.
  if (sessionId.empty()) ResetSessions();
  auto it = timeouts.find(sessionId);
  if (it != timeouts.end()) {
    if (timeout != 0) {
      it->second = timeout;
      // The entry's address has not changed, so the running timer is set again under its old id.
      // The timer takes milliseconds; the longest timeout, 3600, gives 3600000, which fits an int.
      timerSetThreadTimer(TimerIdOf(it->second), timeout * 1000);
    } else {
      // The timer is stopped before the entry is erased, because its id is the address of that
      // entry.
      timerKillThreadTimer(TimerIdOf(it->second));
      timeouts.erase(it);
    }
    return;
  }
  if (timeout == 0) return;
  int& entry = timeouts[sessionId];
  entry = timeout;
  timerSetThreadTimer(TimerIdOf(entry), timeout * 1000);
}

// Deletes the messages of the session whose timer has this id and tells whether there was one. The
// entry itself stays in the map, so a later Status of the same session reuses its timer id.
bool CElementStatus::RemoveTimeoutMap(std::intptr_t id) {
  SharedStatus& shared = Shared();
  bool matched = false;
  for (auto& entry : shared.timeouts) {
    if (TimerIdOf(entry.second) != id) continue;
    matched = true;
    for (auto it = shared.items.begin(); it != shared.items.end();) {
      if ((*it)->strSessionID == entry.first) {
        delete *it;
        it = shared.items.erase(it);
      } else {
        ++it;
      }
    }
  }
  return matched;
}

// An id that belongs to no session is answered with false, and its timer is left running.
bool CElementStatus::OnTimer(std::intptr_t id) {
  if (!RemoveTimeoutMap(id)) return false;
  timerKillThreadTimer(id);
  UpdateStatus();
  return true;
}

void CElementStatus::UpdateStatus() { GetXMLBrowserManagerInstance()->UpdateWnd(true); }

// The account subset is cleared too, since it points at the messages just deleted.
void CElementStatus::DelStatusData() {
  SharedStatus& shared = Shared();
  for (StatusItem* item : shared.items) delete item;
  shared.items.clear();
  shared.forAccount.clear();
}

// The timers are stopped while the entries still exist, as their addresses are the ids.
void CElementStatus::ResetSessions() {
  std::map<std::string, int>& timeouts = Shared().timeouts;
  for (auto& entry : timeouts) timerKillThreadTimer(TimerIdOf(entry.second));
  timeouts.clear();
}

// Without a usable default account the key stays empty, so only messages without an account are
// listed. Otherwise those written for "user@server" of that account join them, in the shared
// order.
void CElementStatus::GetItemByAccount() {
  SharedStatus& shared = Shared();
  std::string key;
  CAccount* account = CAccountManager::GetInstance().GetDefaultAccount();
  if (account != nullptr && account->IsAccountUsable())
    key = account->GetUserName() + "@" + account->GetServerName();
  shared.forAccount.clear();
  for (StatusItem* item : shared.items)
    if (item->strAccount.empty() || item->strAccount == key) shared.forAccount.push_back(item);
}

const StatusAttr& CElementStatus::GetAttr() { return Shared().attr; }
const std::list<StatusItem*>& CElementStatus::GetItemList() { return Shared().items; }
const std::list<StatusItem*>& CElementStatus::GetItemListForAccount() { return Shared().forAccount; }
// Returns a copy, so the addresses of its values are not timer ids; GetTimerId gives those.
std::map<std::string, int> CElementStatus::GetTimeoutMap() { return Shared().timeouts; }

// Zero means that the session has no entry, since the address of an entry is not null.
std::intptr_t CElementStatus::GetTimerId(const std::string& sessionId) {
  auto it = Shared().timeouts.find(sessionId);
  return it == Shared().timeouts.end() ? 0 : TimerIdOf(it->second);
}
