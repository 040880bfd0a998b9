// Text messages: the store, the unread counts, receiving and sending.
#include "Setting/textmessage.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <rapidxml/rapidxml.hpp>

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Directory/directory_api.h"
#include "Mondrel/voice.h"
#include "Setting/setting_api.h"
#include "Setting/setting_msg.h"
#include "Sorvel/statusmanager.h"
#include "drimmel/drimmel.h"
#include "message_lamp.h"
#include "qyx/file.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "qyx/xmlwrite.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "velmora/velmora.h"

namespace NS_SETTING {

namespace {

// File names are appended directly, so the closing slash has to stay.
constexpr char kIconFolder[] = "/phone/resource/theme/default/image/general/";
// The sender's block after a received text: three 100-byte fields (name,
// user name, server) of a 600-byte block.
constexpr int kSenderFieldSize = 100;
constexpr int kSenderFields = 3;

// A range test: it relies on the group constants lying between inbox and sent. A group added
// outside that range would be refused by inserting, looking up and listing alike.
bool ValidGroup(int group) { return group >= kTextMsgInbox && group <= kTextMsgSent; }
bool ValidStatus(int status) {
  return status == CTextMessageModel::STATUS_UNREAD || status == CTextMessageModel::STATUS_READ;
}
// The unread counts cover exactly this combination. Status alone is not enough, because drafts and
// outgoing messages are also stored with STATUS_UNREAD.
bool IsUnreadInbox(const CTextMessageModel::ItemData& item) {
  return item.m_nGType == kTextMsgInbox && item.m_nSType == CTextMessageModel::STATUS_UNREAD;
}

// Text an XML attribute can hold: valid UTF-8, no control characters but
// tab, line feed and carriage return (each other one becomes a blank).
std::string XmlSafe(const std::string& text) {
  std::string out = qyx::ValidUtf8(text);
  for (char& c : out) {
    // Without the cast, bytes of multi-byte characters (0x80 and up) would be negative where char
    // is signed, fall below 0x20 and be blanked.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
  }
  return out;
}

// The contact name of a number, the number itself when no contact has it.
std::string ContactName(const std::string& number) {
  std::string name = Directory_GetContactNameByNumber(number.c_str());
  return name.empty() ? number : name;
}

// A NUL-terminated field of at most size bytes from data[offset, end).
std::string Field(const char* data, int dataSize, int offset, int size) {
  if (offset < 0 || offset >= dataSize) return std::string();
  // The field is cut at the end of the data: with 150 bytes, offset 100 and size 100, only 50
  // bytes are looked at. If no NUL lies among them, all 50 are the text.
  const int room = std::min(size, dataSize - offset);
  const char* p = data + offset;
  const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(room));
  const std::size_t len =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : static_cast<std::size_t>(room);
  return std::string(p, len);
}

}  // namespace

// The whole action text must match exactly. 0 stands for no group, and the controller passes it on
// to the model as it is.
int TextMessageGroupOfAction(const std::string& action) {
  if (action == "OpenSubPage(text_message_inbox)") return kTextMsgInbox;
  if (action == "OpenSubPage(text_message_draftbox)") return kTextMsgDraft;
  if (action == "OpenSubPage(text_message_outbox)") return kTextMsgOutbox;
  if (action == "OpenSubPage(text_message_sentbox)") return kTextMsgSent;
  return 0;
}

const char* TextMessageFilePath() { return "/config/data/text_message_list.xml"; }

// ---- Model ------------------------------------------------------------------

CTextMessageModel::CTextMessageModel() {
  // Loading comes first because MyInsertItem builds the unread counts while it reads.
  // MyCheckUnRead then sets the status and the lamp once from the finished total, and clears both
  // when nothing is unread.
  MyLoadConfigFile();
  MyCheckUnRead();
}

CTextMessageModel::~CTextMessageModel() {
  // Changes still waiting for the timer are written now, while the items exist, since saving walks
  // the list. A successful save stops the timer itself; the check after it covers a failed one.
  if (m_bDirty) MySaveConfigFile();
  if (timerIsThreadTimerSet(kTextMsgSaveTimerId)) timerKillThreadTimer(kTextMsgSaveTimerId);
  for (ItemData* item : m_listItems) delete item;
  m_listItems.clear();
}

bool CTextMessageModel::MyLoadConfigFile() {
  const char* path = TextMessageFilePath();
  // Without a store file the list simply stays empty; the first later change creates the file
  // through the save timer.
  if (!QYX_MiscHelper::pathFileExist(path)) {
    qyxTrace(3, "--Text message: no store file [%s]", path);
    return false;
  }
  // The text is made safe for the parser first (valid UTF-8, bounded
  // nesting); each item's attributes are then read in one pass.
  std::string text = QYX_FileHelper::qyxDumpTextFileA(path);
  TiXmlDocument doc;
  // The comma expression parses only after PrepareXmlText has succeeded, and the document's error
  // state then decides. Either failure leaves the list empty.
  if (!qyx::PrepareXmlText(&text, path) ||
      (doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8), doc.Error())) {
    qyxTrace(1, "--Text message: cannot read the store file [%s]", path);
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement("root_message");
  if (root == nullptr) {
    qyxTrace(1, "--Text message: [%s] has no root_message", path);
    return false;
  }
  for (const TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
    ItemData item;
    // One slot for each attribute name in the chain below. Another attribute needs its own slot
    // number and a larger array.
    bool seen[10] = {};
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      const std::string& name = a->NameTStr();
      const char* value = a->Value();
      // The first of a repeated attribute counts, as a lookup by name finds it.
      auto take = [&seen](int slot) { return !seen[slot] && (seen[slot] = true); };
      if (name == "from_name") {
        if (take(0)) item.m_strFromName = value;
      } else if (name == "from_user_name") {
        if (take(1)) item.m_strFromUserName = value;
      } else if (name == "from_server") {
        if (take(2)) item.m_strFromServer = value;
      } else if (name == "to_name") {
        if (take(3)) item.m_strToName = value;
      } else if (name == "to_user_name") {
        if (take(4)) item.m_strToUserName = value;
      } else if (name == "to_server") {
        if (take(5)) item.m_strToServer = value;
      } else if (name == "text") {
        if (take(6)) item.m_strText = value;
      } else if (name == "time") {
        // atoi yields 0 for text that does not start with a number. For the group and the status,
        // the checks in MyInsertItem then decide whether the item is kept.
        if (take(7)) item.m_nTime = std::atoi(value);
      } else if (name == "group_type") {
        if (take(8)) item.m_nGType = std::atoi(value);
      } else if (name == "status_type") {
        if (take(9)) item.m_nSType = std::atoi(value);
      }
    }
    // Loading goes through the normal insert, so items with a bad group or status are dropped, the
    // group limit holds, the order by time is restored and the unread counts grow along. Neither
    // the dirty flag nor the tone is touched, so starting up does not rewrite the file or play a
    // sound.
    MyInsertItem(item);
  }
  return true;
}

bool CTextMessageModel::MySaveConfigFile() {
  // False here means there was nothing to save, so a caller cannot take false alone as a write
  // error.
  if (!m_bDirty) return false;
  qyxTrace(3, "--Text message: save xml begin.");
  rapidxml::xml_document<> doc;
  doc.append_node(doc.allocate_node(rapidxml::node_pi, "xml version=\"1.0\" encoding=\"UTF-8\""));
  rapidxml::xml_node<>* root = doc.allocate_node(rapidxml::node_element, "root_message");
  doc.append_node(root);
  // Every value passes XmlSafe on its way out, including names and texts received from outside. A
  // control character such as 0x01 would make the file invalid XML, so it is stored as a blank.
  auto text = [&doc](rapidxml::xml_node<>* n, const char* name, const std::string& value) {
    qyx::AppendXmlAttribute(doc, n, name, XmlSafe(value));
  };
  auto number = [&text](rapidxml::xml_node<>* n, const char* name, int value) {
    text(n, name, qyx::XmlNumberText(value));
  };
  for (const ItemData* item : m_listItems) {
    rapidxml::xml_node<>* e = doc.allocate_node(rapidxml::node_element, "item");
    root->append_node(e);
    text(e, "from_name", item->m_strFromName);
    text(e, "from_user_name", item->m_strFromUserName);
    text(e, "from_server", item->m_strFromServer);
    text(e, "to_name", item->m_strToName);
    text(e, "to_user_name", item->m_strToUserName);
    text(e, "to_server", item->m_strToServer);
    text(e, "text", item->m_strText);
    number(e, "time", item->m_nTime);
    number(e, "group_type", item->m_nGType);
    number(e, "status_type", item->m_nSType);
  }
  const std::string out = qyx::PrintXmlDocument(doc);
  const bool written = qyx::WriteFileAtomic(TextMessageFilePath(), out.data(), out.size());
  if (written) {
    // The flag and the timer are cleared only after the file is written. If writing fails both
    // stay as they are, and the next timer message tries again.
    m_bDirty = false;
    timerKillThreadTimer(kTextMsgSaveTimerId);
  } else {
    qyxTrace(1, "--Text message: cannot write the store file, retrying in %d ms", kTextMsgSavePeriodMs);
  }
  qyxTrace(3, "--Text message: save xml end.");
  return written;
}

void CTextMessageModel::MySetDirty() {
  // Only the first change arms the timer. Later changes while dirty neither restart nor delay it,
  // so a burst of changes ends in one write and a steady stream cannot put the save off forever.
  if (m_bDirty) return;
  // The flag is set before the timer is armed: if arming fails, the destructor still sees the
  // change and writes it.
  m_bDirty = true;
  if (!timerSetThreadTimer(kTextMsgSaveTimerId, kTextMsgSavePeriodMs))
    qyxTrace(1, "--Text message: cannot arm the save timer on this thread");
}

int CTextMessageModel::HandleTimeoutMessage(const QYX_MsgQueueHelper::msgObject& msg) {
  // The controller receives every thread timer message it is registered for, so timers with other
  // ids are answered 0, as not handled here.
  if (msg.message != TM_THREAD_TIMER || msg.wParam != kTextMsgSaveTimerId) return 0;
  // A timer that fires with nothing left to save is stopped here instead of running on.
  if (m_bDirty)
    MySaveConfigFile();
  else
    timerKillThreadTimer(kTextMsgSaveTimerId);
  return 1;
}

// The one way to remove a single item: it keeps the unread counts and the two remembered pointers
// in step with the list. The status and the lamp are left alone; the Remove methods call
// MyCheckUnRead once after all their deletes.
void CTextMessageModel::MyDeleteItem(std::list<ItemData*>::iterator it) {
  ItemData* item = *it;
  if (IsUnreadInbox(*item)) MyAddUnReadToAccount(item->m_strToUserName, -1);
  // OnSendResult finds its message by comparing addresses. A pointer left behind could match a new
  // item that happens to be allocated at the same address.
  if (item == m_pLastSent) m_pLastSent = nullptr;
  if (item == m_pLastInserted) m_pLastInserted = nullptr;
  // This invalidates the iterator, so a loop that calls this method must take the next position
  // beforehand.
  m_listItems.erase(it);
  delete item;
}

// Keeps each group newest first and within kTextMsgGroupMax, in one pass over a list that mixes
// all groups. An item with an invalid group or status is refused with -1 before anything changes.
int CTextMessageModel::MyInsertItem(const ItemData& item) {
  if (!ValidGroup(item.m_nGType) || !ValidStatus(item.m_nSType)) return -1;
  const int before = static_cast<int>(m_listItems.size());
  int count = 0;
  int olderIndex = -1;
  auto older = m_listItems.end();
  for (auto it = m_listItems.begin(); it != m_listItems.end();) {
    if ((*it)->m_nGType != item.m_nGType) {
      ++it;
      continue;
    }
    // Room is made for the new item: with a limit of 5, the group's items 0 to 3 stay, those from
    // 4 on are deleted, and the insert makes 5 again. As the group is sorted newest first, the
    // oldest go. This test comes before the time comparison, so older never refers to a deleted
    // item.
    if (count >= kTextMsgGroupMax - 1) {
      auto next = std::next(it);
      MyDeleteItem(it);
      it = next;
      ++count;
      continue;
    }
    // Remembers the first item of the group that is strictly older. With stored times 30, 20, 10
    // and a new 20, that is the 10 at index 2, so messages of the same second keep their order of
    // arrival.
    if (older == m_listItems.end() && (*it)->m_nTime < item.m_nTime) {
      older = it;
      olderIndex = count;
    }
    ++count;
    ++it;
  }
  ItemData* copy = new ItemData(item);
  // The list owns this copy until MyDeleteItem or the destructor frees it. When no older item was
  // found, older is the end and the copy is appended.
  m_listItems.insert(older, copy);
  // SendTheMessage picks the stored item up from here, since the insert itself returns only a
  // number.
  m_pLastInserted = copy;
  if (IsUnreadInbox(item)) MyAddUnReadToAccount(item.m_strToUserName, 1);
  return olderIndex >= 0 ? olderIndex : before;
}

// An index counts within its group, from 0: in a list of inbox, draft, inbox, inbox index 1 is the
// third item. An invalid group, a negative index or one past the group's end gives the end
// iterator.
std::list<CTextMessageModel::ItemData*>::iterator CTextMessageModel::MyFindItem(int group, int index) {
  if (!ValidGroup(group) || index < 0) return m_listItems.end();
  int count = 0;
  for (auto it = m_listItems.begin(); it != m_listItems.end(); ++it) {
    if ((*it)->m_nGType != group) continue;
    if (count == index) return it;
    ++count;
  }
  return m_listItems.end();
}

// Same rule as the non-const version above; the two must be changed together.
std::list<CTextMessageModel::ItemData*>::const_iterator CTextMessageModel::MyFindItem(int group,
                                                                                      int index) const {
  if (!ValidGroup(group) || index < 0) return m_listItems.end();
  int count = 0;
  for (auto it = m_listItems.begin(); it != m_listItems.end(); ++it) {
    if ((*it)->m_nGType != group) continue;
    if (count == index) return it;
    ++count;
  }
  return m_listItems.end();
}

// The pointer refers to the model's own item, so it must not be freed or kept beyond the next
// change to the list.
const CTextMessageModel::ItemData* CTextMessageModel::FindItem(int group, int index) const {
  auto it = MyFindItem(group, index);
  return it == m_listItems.end() ? nullptr : *it;
}

int CTextMessageModel::CountGroup(int group) const {
  int n = 0;
  for (const ItemData* item : m_listItems)
    if (item->m_nGType == group) ++n;
  return n;
}

std::string CTextMessageModel::MyGetIconPath(int group, int status) {
  std::string folder = kIconFolder;
  // The status chooses the picture only in the inbox; the other groups have one picture each
  // whatever their status. An unknown group gets no path at all.
  switch (group) {
    case kTextMsgInbox:
      if (status == STATUS_UNREAD) return folder + "general_in_message_unread.png";
      if (status == STATUS_READ) return folder + "general_in_message_read.png";
      return folder;
    case kTextMsgDraft:
      return folder + "general_out_message_draft.png";
    case kTextMsgOutbox:
      return folder + "general_out_message_sending.png";
    case kTextMsgSent:
      return folder + "general_out_message_sent.png";
    default:
      return std::string();
  }
}

// Looks the account up as "user@server", so 101 on server pbx is searched as 101@pbx; without a
// server the user name stands alone. An unknown account, or one without a display name, is shown
// by its user name.
std::string CTextMessageModel::MyGetDisplayName(const std::string& user, const std::string& server) const {
  std::string full = user;
  if (!server.empty()) full += "@" + server;
  CAccount* account = CAccountManager::GetInstance().GetAccountByFullName(full.c_str());
  if (account != nullptr) {
    std::string name = account->GetDisplayName();
    if (!name.empty()) return name;
  }
  return user;
}

void CTextMessageModel::MyID2TMSD(const ItemData& item, TextMsgItemSimpData* row) const {
  // A row names the other party: the sender of a received message, the receiver in the other
  // groups.
  row->m_strName =
      ContactName(item.m_nGType == kTextMsgInbox ? item.m_strFromUserName : item.m_strToUserName);
  row->m_strIconPath = MyGetIconPath(item.m_nGType, item.m_nSType);
  row->m_strTime = Setting_CallLogTime2String(item.m_nTime, " ");
  row->m_nGType = item.m_nGType;
}

void CTextMessageModel::MyID2TMIDD(const ItemData& item, TextMsgItemDetailData* detail) const {
  // One side is a local account and the other a contact, and which is which turns with the
  // direction. The contact is looked up in the directory, the own side among the accounts.
  if (item.m_nGType == kTextMsgInbox) {
    detail->m_strFromName = ContactName(item.m_strFromUserName);
    detail->m_strToName = MyGetDisplayName(item.m_strToUserName, item.m_strToServer);
  } else {
    detail->m_strFromName = MyGetDisplayName(item.m_strFromUserName, item.m_strFromServer);
    detail->m_strToName = ContactName(item.m_strToUserName);
  }
  detail->m_strFromUserName = item.m_strFromUserName;
  detail->m_strFromServer = item.m_strFromServer;
  detail->m_strToUserName = item.m_strToUserName;
  detail->m_strToServer = item.m_strToServer;
  detail->m_strText = item.m_strText;
  detail->m_strIconPath = MyGetIconPath(item.m_nGType, item.m_nSType);
  detail->m_strTime = Setting_Time2String(item.m_nTime, " ");
  detail->m_nGType = item.m_nGType;
}

// Builds the stored form of an outgoing message. An unknown account id does not fail it: the
// sender fields are just not filled, so a draft can be kept without an account.
bool CTextMessageModel::MyTMDID2ID(const TextMsgSendItemData& data, int group, int status,
                                   ItemData* item) const {
  if (item == nullptr || !ValidGroup(group) || !ValidStatus(status)) return false;
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(data.m_nAccountId);
  if (account != nullptr) {
    item->m_strFromName = account->GetDisplayName();
    item->m_strFromUserName = account->GetUserName();
    item->m_strFromServer = account->GetServerName();
  }
  item->m_strToName = data.m_strTo;
  // The target is split at the first '@': 200@pbx becomes user 200 on server pbx. A plain 200
  // takes the sending account's server, which is why the sender fields are filled before this
  // step.
  const std::string::size_type at = data.m_strTo.find('@');
  if (at == std::string::npos) {
    item->m_strToUserName = data.m_strTo;
    item->m_strToServer = item->m_strFromServer;
  } else {
    item->m_strToUserName = data.m_strTo.substr(0, at);
    item->m_strToServer = data.m_strTo.substr(at + 1);
  }
  item->m_strText = data.m_strText;
  item->m_nTime = data.m_nTime;
  item->m_nGType = group;
  item->m_nSType = status;
  return true;
}

void CTextMessageModel::MyAddUnReadToAccount(const std::string& user, int change) {
  // A user seen for the first time gets an entry starting at 0. The limit below keeps a surplus
  // decrease from turning into a negative count, which would distort the total.
  int& count = m_mapUnRead[user];
  count = std::max(0, count + change);
}

int CTextMessageModel::MyGetAccountUnRead(const std::string& user) const {
  auto it = m_mapUnRead.find(user);
  return it == m_mapUnRead.end() ? 0 : it->second;
}

int CTextMessageModel::MyGetTotalUnRead() const {
  int total = 0;
  for (const auto& e : m_mapUnRead) total += e.second;
  return total;
}

// Derives both indicators from the current counts, so it can be called after any change and in
// either direction.
void CTextMessageModel::MyCheckUnRead() {
  const bool unread = MyGetTotalUnRead() > 0;
  if (unread)
    Sorvel_AddStatus(kTextMsgStatusId, "");
  else
    Sorvel_RemoveStatus(kTextMsgStatusId);
  SetMessageLampSource(kLampTextMessage, unread);
}

bool CTextMessageModel::GetMessageList(TextMsgSimpListData* list, int group) const {
  if (list == nullptr || !ValidGroup(group)) return false;
  const int groupCount = CountGroup(group);
  // An empty group is a success with a total of 0, settled before any range is worked out.
  if (groupCount == 0) {
    list->m_nTotalCount = 0;
    return true;
  }
  int from = 0;
  int to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, CountAll()))
    return false;
  int index = 0;
  for (const ItemData* item : m_listItems) {
    if (item->m_nGType != group) continue;
    // The range is half open and counts within the group: from 2 to 5 yields items 2, 3 and 4. The
    // loop stops at the end of the range instead of walking the rest of the list.
    if (index >= to) break;
    if (index >= from) {
      TextMsgItemSimpData row;
      MyID2TMSD(*item, &row);
      list->m_listMessage.push_back(row);
    }
    ++index;
  }
  // The total is the size of the whole group, not the number of rows added, so a page can tell how
  // much more there is to scroll.
  list->m_nTotalCount = groupCount;
  return true;
}

// Gives the newest unread inbox message. If all are read it gives the last one instead, so three
// read messages yield 2; only an empty inbox yields -1.
int CTextMessageModel::GetFirstUnReadInMessageIndex() const {
  int index = -1;
  for (const ItemData* item : m_listItems) {
    if (item->m_nGType != kTextMsgInbox) continue;
    ++index;
    if (item->m_nSType == STATUS_UNREAD) return index;
  }
  return index;
}

bool CTextMessageModel::GetAccountMsgList(AccountTextMsgListData* list) const {
  if (list == nullptr) return false;
  std::set<std::string> users;
  // The first four entries stand for account ids 0 to 3. An id without an account still adds a
  // blank entry, so the position in the list equals the account id.
  for (int id = 0; id < 4; ++id) {
    AccountTextMsgData entry;
    CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(id);
    if (account != nullptr) {
      const std::string user = account->GetUserName();
      entry.m_strName = account->GetDisplayName();
      if (entry.m_strName.empty()) entry.m_strName = user;
      entry.m_nUnReadCount = MyGetAccountUnRead(user);
      users.insert(user);
    }
    list->m_listData.push_back(entry);
  }
  // Counts under user names that belong to none of those accounts follow after the fixed entries,
  // under the bare user name, so their unread messages stay visible.
  for (const auto& e : m_mapUnRead) {
    if (users.count(e.first) != 0) continue;
    AccountTextMsgData entry;
    entry.m_strName = e.first;
    entry.m_nUnReadCount = e.second;
    list->m_listData.push_back(entry);
  }
  return true;
}

// Reading the details also marks an unread inbox message as read, so this is not a plain getter
// and must not be used just to peek; FindItem changes nothing.
bool CTextMessageModel::GetMessageDetail(TextMsgItemDetailData* detail, int group, int index) {
  auto it = MyFindItem(group, index);
  if (it == m_listItems.end() || detail == nullptr) return false;
  ItemData* item = *it;
  // The details are filled before the status changes, so this first view still carries the unread
  // icon.
  MyID2TMIDD(*item, detail);
  if (IsUnreadInbox(*item)) {
    const int before = MyGetTotalUnRead();
    MyAddUnReadToAccount(item->m_strToUserName, -1);
    item->m_nSType = STATUS_READ;
    const int after = MyGetTotalUnRead();
    // The indicators go off only when this message was the last unread one; while others remain
    // they stay as they are.
    if (after != before && after == 0) {
      Sorvel_RemoveStatus(kTextMsgStatusId);
      SetMessageLampSource(kLampTextMessage, false);
    }
    MySetDirty();
  }
  return true;
}

int CTextMessageModel::AddMessage(const TextMsgSendItemData& data, int group, int status) {
  ItemData item;
  if (!MyTMDID2ID(data, group, status, &item)) return -1;
  return AddDetailMessage(item);
}

// The way in for new messages while running. Unlike the bare insert it also raises the indicators,
// plays the tone and schedules a save.
int CTextMessageModel::AddDetailMessage(const ItemData& item) {
  const int result = MyInsertItem(item);
  if (result < 0) return -1;
  if (IsUnreadInbox(item)) {
    Sorvel_AddStatus(kTextMsgStatusId, "");
    // The tone is held back while a session exists, so it does not sound into a call; the status
    // and the lamp still show the message.
    if (!talkLogic_SessionExist(true)) voice_PlayTone(kTextMsgTone, 500, CHANNEL_AUTO);
    SetMessageLampSource(kLampTextMessage, true);
  }
  MySetDirty();
  return result;
}

// Only the group is changed. The item keeps its place in the list, so its index in the new group
// follows from that place and not from the old index.
bool CTextMessageModel::UpdateMessageGType(int group, int index, int newGroup) {
  if (!ValidGroup(newGroup)) return false;
  auto it = MyFindItem(group, index);
  if (it == m_listItems.end()) return false;
  ItemData* item = *it;
  // The count is taken off for the old group and put back for the new one. An inbox message moved
  // elsewhere lowers it, an unread draft moved to the inbox raises it, and a move within the inbox
  // evens out.
  if (IsUnreadInbox(*item)) MyAddUnReadToAccount(item->m_strToUserName, -1);
  item->m_nGType = newGroup;
  if (IsUnreadInbox(*item)) MyAddUnReadToAccount(item->m_strToUserName, 1);
  MyCheckUnRead();
  MySetDirty();
  return true;
}

bool CTextMessageModel::OnSendResult(bool success) {
  if (!success) {
    // The message stays in the outbox; a later success is not its own.
    m_pLastSent = nullptr;
    return false;
  }
  const ItemData* sent = m_pLastSent;
  // Cleared before the search, so a second result for the same send finds nothing to move.
  m_pLastSent = nullptr;
  if (sent == nullptr) return false;
  for (ItemData* item : m_listItems) {
    // The remembered pointer is only compared, never followed, and the item must still be in the
    // outbox. Otherwise nothing moves and the result is false.
    if (item != sent || item->m_nGType != kTextMsgOutbox) continue;
    item->m_nGType = kTextMsgSent;
    MyCheckUnRead();
    MySetDirty();
    return true;
  }
  return false;
}

bool CTextMessageModel::RemoveMessage(int group, int index) {
  auto it = MyFindItem(group, index);
  if (it == m_listItems.end()) return false;
  MyDeleteItem(it);
  MyCheckUnRead();
  MySetDirty();
  return true;
}

bool CTextMessageModel::RemoveMessageList(int group, const std::list<int>& indexes) {
  // The set drops repeated indexes and lets the loop end as soon as all wanted ones are found. An
  // index beyond the group is simply never met.
  std::set<int> wanted(indexes.begin(), indexes.end());
  bool removed = false;
  int count = 0;
  for (auto it = m_listItems.begin(); it != m_listItems.end() && !wanted.empty();) {
    if ((*it)->m_nGType != group) {
      ++it;
      continue;
    }
    auto next = std::next(it);
    if (wanted.erase(count) != 0) {
      MyDeleteItem(it);
      removed = true;
    }
    // Deleted items are counted too, so all indexes refer to the group as it was before the call:
    // 0 and 2 of A, B, C remove A and C.
    ++count;
    it = next;
  }
  // Nothing removed means nothing to save, yet the call still returns true.
  if (removed) {
    MyCheckUnRead();
    MySetDirty();
  }
  return true;
}

bool CTextMessageModel::RemoveAllMessage(int group) {
  for (auto it = m_listItems.begin(); it != m_listItems.end();) {
    // Taken first, because deleting the item invalidates its own position.
    auto next = std::next(it);
    if ((*it)->m_nGType == group) MyDeleteItem(it);
    it = next;
  }
  MyCheckUnRead();
  MySetDirty();
  return true;
}

int CTextMessageModel::GetTotalUnRead() const { return MyGetTotalUnRead(); }

int CTextMessageModel::GetAccountUnRead(int accountId) const {
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
  if (account == nullptr) return 0;
  // Counts are kept by user name, not by account id, so accounts with the same user name on
  // different servers share one count.
  return MyGetAccountUnRead(account->GetUserName());
}

// ---- Controller -------------------------------------------------------------

bool CTextMessageController::MyInit() {
  // The model comes before the registrations, so the first message delivered already finds it. The
  // thread timer is registered as well, since the model's delayed save depends on that message.
  if (m_pModel == nullptr) m_pModel = new CTextMessageModel();
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kTextMessageReceived, settingmsg::kTextMessageReceived,
                                  &CTextMessageController::OnMessage);
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kTextMessageSendResult, settingmsg::kTextMessageSendResult,
                                  &CTextMessageController::OnMessage);
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kThreadTimer, settingmsg::kThreadTimer,
                                  &CTextMessageController::OnMessage);
  return true;
}

void CTextMessageController::MyFinal() {
  // Messages are cut off before the model goes, so no handler runs on a deleted model. Deleting it
  // then writes any change not yet saved.
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kTextMessageReceived, settingmsg::kTextMessageReceived,
                                    &CTextMessageController::OnMessage);
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kTextMessageSendResult, settingmsg::kTextMessageSendResult,
                                    &CTextMessageController::OnMessage);
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kThreadTimer, settingmsg::kThreadTimer,
                                    &CTextMessageController::OnMessage);
  delete m_pModel;
  m_pModel = nullptr;
}

bool CTextMessageController::GetMessageList(TextMsgSimpListData* list, const std::string& action) const {
  return m_pModel != nullptr && m_pModel->GetMessageList(list, TextMessageGroupOfAction(action));
}

// Not const, unlike GetMessageList, because the model may mark the message as read.
bool CTextMessageController::GetMessageDetail(TextMsgItemDetailData* detail, const std::string& action,
                                              int index) {
  return m_pModel != nullptr && m_pModel->GetMessageDetail(detail, TextMessageGroupOfAction(action), index);
}

int CTextMessageController::GetFirstUnReadInMessageIndex() const {
  return m_pModel ? m_pModel->GetFirstUnReadInMessageIndex() : -1;
}

bool CTextMessageController::GetAccountMsgList(AccountTextMsgListData* list) const {
  return m_pModel != nullptr && m_pModel->GetAccountMsgList(list);
}

bool CTextMessageController::GetAccountList(std::list<CAccount>* list) const {
  if (list == nullptr || m_pModel == nullptr) return false;
  CAccountManager::GetInstance().GetAccountList(*list, true);
  return true;
}

// A draft has no read state of its own. It is stored as unread, which does not touch the unread
// counts since these look at the inbox only.
int CTextMessageController::AddDraftMessage(const TextMsgSendItemData& data) {
  return m_pModel ? m_pModel->AddMessage(data, kTextMsgDraft, CTextMessageModel::STATUS_UNREAD) : -1;
}

// The message is stored in the outbox before it is sent. If the account is unknown or refuses it,
// the result is 0 but the message stays there.
int CTextMessageController::SendTheMessage(const TextMsgSendItemData& data) {
  if (m_pModel == nullptr) return 0;
  if (m_pModel->AddMessage(data, kTextMsgOutbox, CTextMessageModel::STATUS_UNREAD) < 0) return 0;
  const CTextMessageModel::ItemData* stored = m_pModel->LastInserted();
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(data.m_nAccountId);
  if (account == nullptr) {
    qyxTrace(2, "--Text message: no account %d to send through", data.m_nAccountId);
    return 0;
  }
  std::string uri;
  // Completes the target to a full address: with server pbx, 200 becomes sip:200@pbx, while
  // sip:200@pbx is left as it is. Comparing also works for targets shorter than four characters;
  // they just do not match.
  if (data.m_strTo.compare(0, 4, "sip:") != 0) uri = "sip:";
  uri += data.m_strTo;
  if (data.m_strTo.find('@') == std::string::npos) uri += "@" + account->GetServerName();
  if (!account->SendTextMessage(uri.c_str(), data.m_strText.c_str())) {
    qyxTrace(2, "--Text message: account %d refused the message", data.m_nAccountId);
    return 0;
  }
  // Set only once the account has accepted the message. One pointer is kept, so a send result is
  // applied to the latest accepted message.
  m_pModel->SetLastSent(stored);
  qyxTrace(3, "--Text message: sent %zu bytes through account %d", data.m_strText.size(), data.m_nAccountId);
  return 1;
}

bool CTextMessageController::RemoveMessage(const std::string& action, int index) {
  return m_pModel != nullptr && m_pModel->RemoveMessage(TextMessageGroupOfAction(action), index);
}

bool CTextMessageController::RemoveMessageList(const std::string& action, const std::list<int>& indexes) {
  return m_pModel != nullptr && m_pModel->RemoveMessageList(TextMessageGroupOfAction(action), indexes);
}

bool CTextMessageController::RemoveAllMessage(const std::string& action) {
  return m_pModel != nullptr && m_pModel->RemoveAllMessage(TextMessageGroupOfAction(action));
}

int CTextMessageController::GetTotalUnRead() const { return m_pModel ? m_pModel->GetTotalUnRead() : 0; }

int CTextMessageController::GetAccountUnRead(int accountId) const {
  return m_pModel ? m_pModel->GetAccountUnRead(accountId) : 0;
}

// lParam is both the length of the text and the offset of the sender's fields behind it, so a
// value of 0 or less is turned away.
int CTextMessageController::OnReceive(const QYX_MsgQueueHelper::msgObject& msg) {
  if (m_pModel == nullptr || msg.lParam <= 0) return 0;
  const char* data = msg.GetExtraData();
  const int size = msg.GetExtraSize();
  // Nothing is read beyond the extra data received: the text is cut at its
  // end and missing sender fields are empty.
  const int textLen = static_cast<int>(std::min<QYX_MsgQueueHelper::msgLParam>(msg.lParam, size));
  CTextMessageModel::ItemData item;
  item.m_strText.assign(data, static_cast<std::size_t>(std::max(0, textLen)));
  const long long block = static_cast<long long>(msg.lParam);
  // With a text of 20 bytes in 620, the name starts at 20, the user name at 120 and the server at
  // 220. This test also ensures that the offset fits an int before it is narrowed.
  if (block < size) {
    const int base = static_cast<int>(block);
    item.m_strFromName = Field(data, size, base, kSenderFieldSize);
    item.m_strFromUserName = Field(data, size, base + kSenderFieldSize, kSenderFieldSize);
    item.m_strFromServer = Field(data, size, base + (kSenderFields - 1) * kSenderFieldSize, kSenderFieldSize);
  }
  // wParam names the receiving account. If it is unknown, the receiver fields are not filled, but
  // the message is stored all the same.
  const int accountId = static_cast<int>(msg.wParam);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
  if (account != nullptr) {
    item.m_strToName = account->GetDisplayName();
    item.m_strToUserName = account->GetUserName();
    item.m_strToServer = account->GetServerName();
  }
  // The sender's name comes from outside, so control characters are blanked before it reaches the
  // trace.
  qyxTrace(3, "--Text message, recieved message(%d bytes from %s)", textLen,
           XmlSafe(item.m_strFromUserName).c_str());
  // The time is the phone's own clock on arrival; nothing in the message supplies one. It decides
  // the place in the inbox.
  item.m_nTime = static_cast<int>(netGetLocalTime());
  item.m_nGType = kTextMsgInbox;
  item.m_nSType = CTextMessageModel::STATUS_UNREAD;
  return m_pModel->AddDetailMessage(item) >= 0 ? 1 : 0;
}

// A static callback has no object, so it looks for the running controller with Peek and answers 0
// when there is none or its model is gone.
int CTextMessageController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  CTextMessageController* self = Peek();
  if (self == nullptr || self->m_pModel == nullptr) return 0;
  switch (msg.message) {
    case settingmsg::kTextMessageReceived:
      return self->OnReceive(msg);
    case settingmsg::kTextMessageSendResult:
      // An lParam of 0 reports success. The answer is 1 only if a message really moved from the
      // outbox to the sent group.
      return self->m_pModel->OnSendResult(msg.lParam == 0) ? 1 : 0;
    case settingmsg::kThreadTimer:
      return self->m_pModel->HandleTimeoutMessage(msg);
    default:
      return 0;
  }
}

}  // namespace NS_SETTING
