// Remote phonebook model: source list, page tree, download cycles, results.
#include "Directory/remote_model.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "Directory/remote_status.h"
#include "TaskAction/taskaction_api.h"
#include "kolbrin/kolbrin.h"
#include "qyx/root.h"
#include "qyx/sync.h"
#include "qyx/timer.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "remote_internal.h"
#include "velmora/velmora.h"

namespace NS_DIRECTORY {

namespace {

// Keeps the remote phonebook as a tree of pages and entries found by key, and fills it in download
// cycles. MyInit puts the configured sources under a root and starts a cycle; ReDownload empties
// pages and starts their downloads, workers parse them and file links and entries through the add
// methods, and OnTaskActionCallback records each result and ends the cycle when nothing is busy.
// m_lock guards the tree and its counters, g_modelLife keeps the model in existence during a
// parse, and the generation number lets late results of older cycles be dropped.
const char kConfigDir[] = "/config/data/";
const char kConfigFile[] = "remote_phonebook_list.xml";
const std::size_t kSlotsFromFile = 5;
// One more than the file can supply: MyLoadConfig fills the list up to this size with empty items.
const std::size_t kSlotCount = 6;

// Workers parse under a shared hold; releasing the model takes it exclusively,
// so no parse runs on a model being finalised or destroyed.
std::shared_mutex g_modelLife;

// Process-wide counters (under the tree lock).
unsigned int g_nUnitIndex = 0;
// Not reset between cycles, so a soft key filed after a refresh does not get the key of an earlier
// one.
unsigned int g_nHotKeyIndex = 0;
unsigned int g_nFileIndex = 0;

// The download this thread is parsing for, or null outside such a parse. Being per thread, it lets
// several workers parse different pages at once, and MyParseIsCurrentLocked needs no extra
// argument.
thread_local RemoteParseContext* t_pParse = nullptr;

bool IsHttpUrl(const std::string& url) {
  int type = NS_TA::GetNetworkFileProtocolType(url);
  return type == NS_TA::NETWORK_PROTOCOL_HTTP || type == NS_TA::NETWORK_PROTOCOL_HTTPS;
}

// Order of a page's children: menus and entries by name, then soft keys,
// then children without an item.
int SortRank(const ContactRemoteItemBase* item) {
  if (item == nullptr) return 2;
  if (item->GetType() == ContactRemoteItemBase::TYPE_HOTKEY) return 1;
  if (item->GetType() == ContactRemoteItemBase::TYPE_MENU ||
      item->GetType() == ContactRemoteItemBase::TYPE_UNIT)
    return 0;
  return 2;
}

// Eight bytes read as a big-endian number.
std::uint64_t BigEndian64(const unsigned char* bytes) {
  std::uint64_t value;
  // Copied rather than read through a cast pointer, since the bytes need not be aligned for a
  // 64-bit read.
  std::memcpy(&value, bytes, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // With the first byte in the highest place, comparing two numbers gives the same order as
  // comparing the bytes: "AB" followed by zeros becomes 0x4142000000000000 and sorts after "AA",
  // 0x4141000000000000.
  value = __builtin_bswap64(value);
#endif
  return value;
}

// Page order of two children's sort keys (rank, name heads, name, then
// position): a total order, so that an unstable sort keeps equal children
// in their order.
template <class Key>
bool SortsBefore(const Key& a, const Key& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  // Names count only among links and entries. Soft keys and children without an item go straight
  // to the position and so keep their document order.
  if (a.rank == 0) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    // Reached when the first sixteen bytes agree. The full comparison decides longer names, and
    // also names that differ only by zero bytes at the end, which the padded heads cannot tell
    // apart.
    const int c = a.name->compare(*b.name);
    if (c != 0) return c < 0;
  }
  return a.position < b.position;
}

// Returns a reference into the item, or to a static empty string, so the sort may keep the address
// of the name without copying it. The item must stay in place as long as that address is used.
const std::string& SortName(const ContactRemoteItemBase* item) {
  static const std::string kEmpty;
  if (const ContactRemoteMenu* menu = Base2Menu(item)) return menu->m_strName;
  if (const ContactRemoteUnit* unit = Base2Unit(item)) return unit->m_strName;
  return kEmpty;
}

}  // namespace

// The previous context is remembered and put back by the destructor, so scopes may be nested and a
// worker thread leaves no stale pointer behind for its next task.
RemoteParseScope::RemoteParseScope(RemoteParseContext* context) : m_pPrevious(t_pParse) {
  t_pParse = context;
}
RemoteParseScope::~RemoteParseScope() { t_pParse = m_pPrevious; }

// ---------------------------------------------------------------- items

ContactRemoteMenu* Base2Menu(ContactRemoteItemBase* item) {
  // The type tag decides, and null or another type gives null. Callers can therefore pass a node's
  // item unchecked and use the result as the test.
  return item && item->GetType() == ContactRemoteItemBase::TYPE_MENU ? static_cast<ContactRemoteMenu*>(item)
                                                                     : nullptr;
}
const ContactRemoteMenu* Base2Menu(const ContactRemoteItemBase* item) {
  return item && item->GetType() == ContactRemoteItemBase::TYPE_MENU
             ? static_cast<const ContactRemoteMenu*>(item)
             : nullptr;
}
ContactRemoteUnit* Base2Unit(ContactRemoteItemBase* item) {
  return item && item->GetType() == ContactRemoteItemBase::TYPE_UNIT ? static_cast<ContactRemoteUnit*>(item)
                                                                     : nullptr;
}
const ContactRemoteUnit* Base2Unit(const ContactRemoteItemBase* item) {
  return item && item->GetType() == ContactRemoteItemBase::TYPE_UNIT
             ? static_cast<const ContactRemoteUnit*>(item)
             : nullptr;
}
ContactRemoteHotKey* Base2HotKey(ContactRemoteItemBase* item) {
  return item && item->GetType() == ContactRemoteItemBase::TYPE_HOTKEY
             ? static_cast<ContactRemoteHotKey*>(item)
             : nullptr;
}
const ContactRemoteHotKey* Base2HotKey(const ContactRemoteItemBase* item) {
  return item && item->GetType() == ContactRemoteItemBase::TYPE_HOTKEY
             ? static_cast<const ContactRemoteHotKey*>(item)
             : nullptr;
}

// ---------------------------------------------------------------- model

CContactRemoteModel* CContactRemoteModel::GetInstance() { return qyx::Singleton<CContactRemoteModel>::Get(); }

// Waits until every parse holding g_modelLife shared has ended. Code that runs under such a hold
// must not call this, as it would wait for itself.
void CContactRemoteModel::ReleaseInstance() {
  // Lock order: the model's life, then the template's creation lock (Get
  // never takes the life lock).
  std::unique_lock<std::shared_mutex> hold(g_modelLife);
  qyx::Singleton<CContactRemoteModel>::Release();
}

bool CContactRemoteModel::HasInstance() { return qyx::Singleton<CContactRemoteModel>::Peek() != nullptr; }

CContactRemoteModel* RemoteModelForParser() { return qyx::Singleton<CContactRemoteModel>::Peek(); }

const char* CContactRemoteModel::StatusText(int status) {
  switch (status) {
    case FDS_READY:
      return "Ready";
    case FDS_DOWNLOADING:
      return "Downloading";
    case FDS_SUCCEED:
      return "Succeed";
    case FDS_FAILED:
      return "Failed";
    case FDS_CANCELED:
      return "Canceled";
    case FDS_UPPER_LIMIT:
      return "Reached upper limit";
    case FDS_EMPTY_URL:
      return "Empty Url";
    default:
      return "Unknown";
  }
}

CContactRemoteModel::CContactRemoteModel() = default;

// MyFinal has run already (ReleaseInstance).
CContactRemoteModel::~CContactRemoteModel() {
  // Searches still on their way are never delivered to a model that is gone:
  // drop the references they were handed out with.
  for (auto& pending : m_mapCallBack) NS_TA::ReleaseObject(pending.first);
  m_mapCallBack.clear();
  // Downloads whose results will never reach it: drop their creator's
  // reference (a worker still running one keeps its own).
  for (CContactRemoteAction* download : m_setDownloads) Directory_DestroyContactRemoteAction(download);
  m_setDownloads.clear();
}

void CContactRemoteModel::MyInit() {
  // Intervals under an hour are raised to 60 minutes, which is 3600000 ms. At the other end 35791
  // minutes, or 2147460000 ms, is the longest period whose product still fits an int.
  int minutes = std::max(kolbrin_GetConfigInt("RemoteDirectoryUpdateTimeInterval"), 60);
  // Periods beyond what a millisecond int holds run at the longest one.
  int ms = minutes > INT_MAX / 60000 ? (INT_MAX / 60000) * 60000 : minutes * 60000;
  timerSetThreadTimer(kRemoteRefreshTimerId, ms);

  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    ItemData root;
    root.m_strUrl = RootKey();
    // The root has no page of its own to load. As succeeded it does not keep MyCheckComplete
    // waiting; MyReleaseTree sets it to ready when the model is finalised, so a reload has to set
    // it anew.
    root.m_eStatus = FDS_SUCCEED;
    root.m_nLevel = 0;
    m_tree.SetRoot(root, root.m_strUrl);
    ++m_nGeneration;
  }

  MyLoadConfig();

  for (const RemoteConfigItem* slot : m_vConfig) {
    ItemData top;
    top.m_strName = slot->m_strName;
    top.m_strUrl = slot->m_strUrl;
    // A source without an address is marked at once, so no download is tried for it and the cycle
    // does not wait for it.
    top.m_eStatus = slot->m_strUrl.empty() ? FDS_EMPTY_URL : FDS_READY;
    // Two slots with the same URL share the node of the first, since a key that is taken is
    // refused.
    MyAddNodeByUrl(RootKey(), top);
  }

  // Must differ from 0 before the call below: a reload in the middle of a cycle would otherwise
  // find state 0, and ReDownload would take the new cycle for one already running.
  m_nCycleState = -1;
  RemoteStatus_Remove(kRemotePhonebookFailureStatus);
  ReDownload(RootKey());
}

// Leaves the model ready for another MyInit: timer stopped, slots deleted, tree emptied down to
// the root. Parses still under way no longer find their page and can file nothing more.
void CContactRemoteModel::MyFinal() {
  timerKillThreadTimer(kRemoteRefreshTimerId);
  for (RemoteConfigItem* slot : m_vConfig) delete slot;
  m_vConfig.clear();
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    // Downloads started after a reload thus carry a number that those of before do not have, even
    // where the URL is the same.
    ++m_nGeneration;
  }
  MyReleaseTree(RootKey());
}

// Writes a list of five items with empty name and URL, which gives the user a complete form to
// fill in. The linked elements belong to the document and go away with it.
bool CContactRemoteModel::MyWriteDefaultConfig(const std::string& path) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("root_remote_phonebook");
  root->SetAttribute("display_name", m_strDisplayName.c_str());
  for (std::size_t i = 0; i < kSlotsFromFile; ++i) {
    TiXmlElement* item = new TiXmlElement("item");
    item->SetAttribute("name", "");
    item->SetAttribute("url", "");
    root->LinkEndChild(item);
  }
  doc.LinkEndChild(root);
  return doc.SaveFile(path.c_str());
}

// Fills m_vConfig from the list file, writing a default file first when there is none that can be
// used. If that fails too, it returns without adding a slot, so the index checks of the getters
// then refuse every index.
void CContactRemoteModel::MyLoadConfig() {
  const std::string logical = std::string(kConfigDir) + kConfigFile;
  const std::string real = qyx::RealPath(logical);
  // A file that loads and has its root is read from that load; one that is
  // written anew is loaded again.
  TiXmlDocument doc;
  if (!qyx::LoadTinyXmlFile(&doc, logical) || doc.FirstChildElement("root_remote_phonebook") == nullptr) {
    qyxTrace(1, "The remote config invalid, so we recreate it!");
    if (!MyWriteDefaultConfig(real)) {
      std::string text = "Fail to Preload remote config file " + logical + "!";
      qyxWarningMessage(0, "ContactRemoteModel", 1558, text.c_str());
      return;
    }
    if (!qyx::LoadTinyXmlFile(&doc, logical)) return;
  }
  TiXmlElement* root = doc.FirstChildElement("root_remote_phonebook");
  if (root == nullptr) return;
  // TinyXML gives null for an attribute that is absent, and a std::string must not be built from
  // null; hence the tests here and in the loop.
  const char* display = root->Attribute("display_name");
  m_strDisplayName = display ? display : "";
  // Items after the fifth are ignored.
  for (TiXmlElement* item = root->FirstChildElement("item"); item && m_vConfig.size() < kSlotsFromFile;
       item = item->NextSiblingElement("item")) {
    RemoteConfigItem* slot = new RemoteConfigItem;
    const char* name = item->Attribute("name");
    const char* url = item->Attribute("url");
    slot->m_strName = name ? name : "";
    slot->m_strUrl = url ? url : "";
    m_vConfig.push_back(slot);
  }
  while (m_vConfig.size() < kSlotCount) m_vConfig.push_back(new RemoteConfigItem);
}

bool CContactRemoteModel::IsRemotePhoneBookConfigured() const {
  for (const RemoteConfigItem* slot : m_vConfig)
    if (!slot->m_strName.empty() || !slot->m_strUrl.empty()) return true;
  return false;
}

bool CContactRemoteModel::IsItemConfigured(int index) const {
  if (index < 0 || index >= static_cast<int>(m_vConfig.size())) return false;
  const RemoteConfigItem* slot = m_vConfig[static_cast<std::size_t>(index)];
  return !slot->m_strName.empty() || !slot->m_strUrl.empty();
}

int CContactRemoteModel::GetTotalConfigurableItemCount() const { return static_cast<int>(m_vConfig.size()); }

std::string CContactRemoteModel::GetConfiguredItemName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_vConfig.size())) return "";
  return m_vConfig[static_cast<std::size_t>(index)]->m_strName;
}

std::string CContactRemoteModel::GetConfiguredItemUrl(int index) const {
  if (index < 0 || index >= static_cast<int>(m_vConfig.size())) return "";
  return m_vConfig[static_cast<std::size_t>(index)]->m_strUrl;
}

// Names are appended to the caller's list. Slots without a name are left out, so a position in the
// list is not a slot number.
bool CContactRemoteModel::GetConfiguredList(std::list<std::string>* names) const {
  if (names == nullptr) return false;
  for (const RemoteConfigItem* slot : m_vConfig)
    if (!slot->m_strName.empty()) names->push_back(slot->m_strName);
  return true;
}

// Frees all slots and pages and builds them again, then starts a new cycle. m_strCurrentUrl is
// kept; if the new list no longer leads to that page, lookups of it find no node.
bool CContactRemoteModel::ReloadConfigure() {
  MyFinal();
  MyInit();
  return true;
}

// ---------------------------------------------------------------- tree

int CContactRemoteModel::MyAddNodeLocked(const std::string& parentUrl, const ItemData& data) {
  // Works on a copy, so the caller's data is not moved from.
  return MyAddNodeLocked(parentUrl, ItemData(data));
}

// On 0 the tree has taken over the item in data. On -1 nothing was filed and the item still
// belongs to the caller, who has to delete it.
int CContactRemoteModel::MyAddNodeLocked(const std::string& parentUrl, ItemData&& data) {
  if (!MyParseIsCurrentLocked()) {
    qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl [%s] belongs to an older cycle, dropped",
             data.m_strUrl.c_str());
    return -1;
  }
  Node* parent = m_tree.Find(parentUrl);
  if (parent == nullptr) {
    qyxTrace(2, "CContactRemoteModel::MyAddNodeByUrl Node [%s] Add [%s] failed.", parentUrl.c_str(),
             data.m_strUrl.c_str());
    return -1;
  }
  return MyAddChildLocked(parent, parentUrl, std::move(data));
}

// A node without a URL can never be downloaded. Left as ready it would keep MyCheckComplete from
// ever seeing the cycle as done, so its status is changed to the empty-URL one.
int CContactRemoteModel::MyAddChildLocked(Node* parent, const std::string& parentUrl, ItemData&& data) {
  if (data.m_strUrl.empty() && data.m_eStatus != FDS_SUCCEED && data.m_eStatus != FDS_EMPTY_URL)
    data.m_eStatus = FDS_EMPTY_URL;
  // Depth below the root: a configured source has level 1, a link on its page 2, a link on that
  // page 3. MyExecDownload uses it for the depth limit and to tell configured addresses from
  // followed links.
  data.m_nLevel = parent->GetData().m_nLevel + 1;
  // The node's key is data's url; a taken key leaves data as it is.
  if (parent->TryAddChild(std::move(data)) == nullptr) {
    // A refused add does not move from data (see above).
    qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl Node[%s] add duplicate child[%s]!", parentUrl.c_str(),
             data.m_strUrl.c_str());  // NOLINT(bugprone-use-after-move)
    return -1;
  }
  return 0;
}

int CContactRemoteModel::MyAddNodeByUrl(const std::string& parentUrl, const ItemData& data) {
  if (parentUrl.empty()) return -1;
  if (data.m_strUrl.empty())
    qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl Node[%s] add empty child[%s]!", parentUrl.c_str(),
             data.m_strUrl.c_str());
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return MyAddNodeLocked(parentUrl, data);
}

// Tells whether the calling thread may still change its page. If a page was requested in
// generation 3 and again in 4, the parse of the first file finds 4 in the node and gets false. A
// cancelled page fails the status test, and a released one is not found or no longer downloading.
bool CContactRemoteModel::MyParseIsCurrentLocked() const {
  const RemoteParseContext* parse = t_pParse;
  if (parse == nullptr) return true;  // not inside a download's parse
  const Node* page = m_tree.Find(parse->pageUrl);
  return page != nullptr && page->GetData().m_nGeneration == parse->generation &&
         page->GetData().m_eStatus == FDS_DOWNLOADING;
}

// Files a copy of the link as a child of the page. The tree owns the copy only if the add
// succeeds; for a taken key, an unknown parent or an outdated parse it is deleted here.
int CContactRemoteModel::MyAddMenuContact(const ContactRemoteMenu& menu, int status,
                                          const std::string& parentUrl) {
  ItemData data;
  data.m_strUrl = menu.m_strURL;
  data.m_eStatus = status;
  ContactRemoteMenu* copy = new ContactRemoteMenu;
  *copy = menu;
  data.m_pItem = copy;
  if (MyAddNodeByUrl(parentUrl, data) == 0) return 0;
  delete copy;
  return -1;
}

int CContactRemoteModel::MyAddUnitContact(const ContactRemoteUnit& unit, const std::string& parentUrl) {
  ContactRemoteUnit copy;
  copy = unit;
  return MyAddUnitContact(std::move(copy), parentUrl);
}

// Files one entry and gives -1 when the limit is reached, the parse is outdated or the page is
// gone. All tests and the add run under a single hold of the lock, so the answers cannot change in
// between.
int CContactRemoteModel::MyAddUnitContact(ContactRemoteUnit&& unit, const std::string& parentUrl) {
  if (parentUrl.empty()) return -1;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  if (m_nUnitCount >= m_nMaxUnit) return -1;
  if (!MyParseIsCurrentLocked()) {
    qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl [%s] entry belongs to an older cycle, dropped",
             parentUrl.c_str());
    return -1;
  }
  Node* parent = m_tree.Find(parentUrl);
  if (parent == nullptr) {
    qyxTrace(2, "CContactRemoteModel::MyAddNodeByUrl Node [%s] Add entry failed.", parentUrl.c_str());
    return -1;
  }
  return MyAddUnitLocked(parent, parentUrl, std::move(unit));
}

// Files all entries of a page in one hold of the lock, with one lookup of the page instead of one
// per entry. Returns how many were filed, which may be fewer than were read.
int CContactRemoteModel::MyAddUnitContacts(const RemoteUnitTexts& units, const std::string& parentUrl) {
  if (units.units.empty() || parentUrl.empty()) return 0;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  if (m_nUnitCount >= m_nMaxUnit) return 0;
  if (!MyParseIsCurrentLocked()) {
    qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl [%s] %d entries belong to an older cycle, dropped",
             parentUrl.c_str(), static_cast<int>(units.units.size()));
    return 0;
  }
  Node* parent = m_tree.Find(parentUrl);
  if (parent == nullptr) {
    qyxTrace(2, "CContactRemoteModel::MyAddNodeByUrl Node [%s] Add %d entries failed.", parentUrl.c_str(),
             static_cast<int>(units.units.size()));
    return 0;
  }
  // Cannot go below zero, as a full phonebook has returned above. With a limit of 100, 95 entries
  // filed and 20 on the page, room is 5: space is reserved for 5 more children and the loop stops
  // after them.
  const std::size_t room = static_cast<std::size_t>(m_nMaxUnit - m_nUnitCount);
  std::vector<Node*>& children = parent->GetChildren();
  children.reserve(children.size() + std::min(room, units.units.size()));
  // Every key of the page starts with the same text: its hash is taken once.
  const std::uint32_t keyHash = Tree::HashOn(Tree::HashOf(parentUrl), "<Index>");
  int added = 0;
  for (std::size_t i = 0; i < units.units.size(); ++i) {
    if (m_nUnitCount >= m_nMaxUnit) break;
    // A refused entry is passed over and the rest of the page is still filed.
    if (MyAddUnitTextLocked(parent, parentUrl, keyHash, units, i) == 0) ++added;
  }
  return added;
}

int CContactRemoteModel::MyAddUnitLocked(Node* parent, const std::string& parentUrl,
                                         ContactRemoteUnit&& unit) {
  if (m_nUnitCount >= m_nMaxUnit) return -1;
  ItemData data;
  // Large enough for the ten digits of the greatest 32-bit counter value; to_chars writes no
  // closing zero, so the length is taken from the returned end.
  char index[16];
  const char* indexEnd = std::to_chars(index, index + sizeof index, g_nUnitIndex++).ptr;
  const std::size_t digits = static_cast<std::size_t>(indexEnd - index);
  // 7 is the length of "<Index>". For page key P and counter 17 the entry's key is P<Index>17, so
  // entries with equal names do not collide.
  data.m_strUrl.reserve(parentUrl.size() + 7 + digits);
  data.m_strUrl.append(parentUrl).append("<Index>").append(index, digits);
  data.m_eStatus = FDS_SUCCEED;
  // Built in a block from the pool, so it must be given back through MyDeleteItemLocked; a plain
  // delete would not fit the way it was obtained.
  ContactRemoteUnit* copy = new (m_unitPool.Take()) ContactRemoteUnit;
  copy->m_strName = std::move(unit.m_strName);
  copy->m_listNumber = std::move(unit.m_listNumber);
  data.m_pItem = copy;
  if (MyAddChildLocked(parent, parentUrl, std::move(data)) == 0) {
    ++m_nUnitCount;
    return 0;
  }
  MyDeleteItemLocked(copy);
  return -1;
}

// Does the work of MyAddUnitLocked straight from the parser's views, copying each text once into
// its final place. The caller passes the hash of the page key plus "<Index>", so only the digits
// remain to be hashed for each entry.
int CContactRemoteModel::MyAddUnitTextLocked(Node* parent, const std::string& parentUrl,
                                             std::uint32_t keyHash, const RemoteUnitTexts& texts,
                                             std::size_t unit) {
  if (m_nUnitCount >= m_nMaxUnit) return -1;
  const RemoteUnitTexts::Unit& text = texts.units[unit];
  ItemData data;
  char index[16];
  const char* indexEnd = std::to_chars(index, index + sizeof index, g_nUnitIndex++).ptr;
  const std::string_view digits(index, static_cast<std::size_t>(indexEnd - index));
  data.m_strUrl.reserve(parentUrl.size() + 7 + digits.size());
  data.m_strUrl.append(parentUrl).append("<Index>").append(digits);
  data.m_eStatus = FDS_SUCCEED;
  // Set here because this path calls the tree directly and does not go through MyAddChildLocked.
  data.m_nLevel = parent->GetData().m_nLevel + 1;

  ContactRemoteUnit* copy = new (m_unitPool.Take()) ContactRemoteUnit;
  data.m_pItem = copy;
  // Copying the texts and adding the node may run out of memory. The unit came from the pool and
  // has no owner yet, so it is given back before the exception goes on.
  try {
    copy->m_strName.assign(text.name.data(), text.name.size());
    copy->m_listNumber.reserve(text.numberCount);
    for (std::uint32_t n = 0; n < text.numberCount; ++n) {
      // The numbers of all entries lie in one array: an entry with firstNumber 4 and numberCount 2
      // owns the elements 4 and 5.
      const std::string_view number = texts.numbers[text.firstNumber + n];
      copy->m_listNumber.emplace_back(number.data(), number.size());
    }
    // The hash must be that of the full key in data, since later lookups hash the whole string. It
    // is obtained by continuing the prefix hash over the digits.
    if (parent->TryAddChildHashed(std::move(data), Tree::HashOn(keyHash, digits)) != nullptr) {
      // Counted only after the node exists; MyReleaseNodeLocked takes one off for each entry it
      // removes, and the limit tests rely on the two matching.
      ++m_nUnitCount;
      return 0;
    }
  } catch (...) {
    MyDeleteItemLocked(copy);
    throw;
  }
  // A refused add leaves data as it was.
  qyxTrace(3, "CContactRemoteModel::MyAddNodeByUrl Node[%s] add duplicate child[%s]!", parentUrl.c_str(),
           data.m_strUrl.c_str());  // NOLINT(bugprone-use-after-move)
  MyDeleteItemLocked(copy);
  return -1;
}

// Entries live in pool blocks, so their destructor is called by hand and the block is returned;
// links and soft keys come from new. A null item takes the second branch, where delete does
// nothing.
void CContactRemoteModel::MyDeleteItemLocked(ContactRemoteItemBase* item) {
  if (ContactRemoteUnit* unit = Base2Unit(item)) {
    unit->~ContactRemoteUnit();
    m_unitPool.Give(unit);
  } else {
    delete item;
  }
}

int CContactRemoteModel::MyAddHotKeyContact(const ContactRemoteHotKey& hotKey, int status,
                                            const std::string& parentUrl) {
  if (parentUrl.empty()) return -1;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  ItemData data;
  // Soft keys are filed under a key of their own that no URL can take.
  data.m_strUrl = parentUrl + "<HotKey>" + std::to_string(g_nHotKeyIndex++);
  data.m_eStatus = status;
  ContactRemoteHotKey* copy = new ContactRemoteHotKey;
  *copy = hotKey;
  data.m_pItem = copy;
  if (MyAddNodeLocked(parentUrl, std::move(data)) == 0) return 0;
  // The add was refused, so the copy has not passed to the tree.
  delete copy;
  return -1;
}

// Finds the smallest number that makes the name unused: 0 if the name itself is free, and 2 if
// both "A" and "A(1)" are taken. The lock ends with the call, so the name found is not reserved.
int CContactRemoteModel::MyFindMixedUrlTimes(const std::string& name) {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  if (m_tree.Find(name) == nullptr) return 0;
  for (int n = 1;; ++n) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "(%d)", n);
    if (m_tree.Find(name + suffix) == nullptr) return n;
  }
}

// Puts the children of a page into display order. Compact keys are built first and sorted in place
// of the nodes, then the node pointers are written back. An outdated parse changes nothing, as the
// page may already belong to a newer download.
void CContactRemoteModel::MySortChildrenByUrl(const std::string& url) {
  if (url.empty()) return;
  qyxTrace(3, "CContactRemoteModel::MySortChildrenByUrl [%s] begin", url.c_str());
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (node != nullptr && MyParseIsCurrentLocked()) {
      std::vector<Node*>& children = node->GetChildren();
      // Names compare as std::string does (bytes taken unsigned); their
      // first sixteen bytes, read big-endian with zeros after the end, decide
      // most comparisons without reaching the strings. Children that compare
      // equal keep their order by their position.
      struct Key {
        std::uint64_t head[2];
        std::uint32_t rank;
        std::uint32_t position;
        // Points into the child's item, which holds good because the lock is kept until the sort
        // is done.
        const std::string* name;
        Node* node;
      };
      std::vector<Key> keys;
      keys.reserve(children.size());
      bool sorted = true;
      for (Node* child : children) {
        const ContactRemoteItemBase* item = child->GetData().m_pItem;
        const std::string& name = SortName(item);
        // Zeroed first, so a short name is padded: "Bob" gives its three letters and thirteen
        // zeros, and sorts before "Bobby".
        unsigned char bytes[16] = {};
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a binary sort key, not a C string
        std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
        Key key{{BigEndian64(bytes), BigEndian64(bytes + 8)},
                static_cast<std::uint32_t>(SortRank(item)),
                static_cast<std::uint32_t>(keys.size()),
                &name,
                child};
        keys.push_back(key);
        // The key just pushed is the last one, so size minus 2 is its predecessor. Comparing
        // neighbours while the keys are built shows whether the page is already in order, and the
        // sort is then left out.
        if (sorted && keys.size() > 1 && SortsBefore(key, keys[keys.size() - 2])) sorted = false;
      }
      if (!sorted) {
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return SortsBefore(a, b); });
        // Only the order of the pointers changes; the nodes, their keys and their parents stay the
        // same, so lookups by URL are not affected.
        for (std::size_t i = 0; i < keys.size(); ++i) children[i] = keys[i].node;
      }
    }
  }
  qyxTrace(3, "CContactRemoteModel::MySortChildrenByUrl [%s] end", url.c_str());
}

// Frees everything below the node, deepest pages first, because the items are owned by the model
// and have to be given back before the nodes go. The node itself and its own item stay, so a link
// remains visible on its parent page.
void CContactRemoteModel::MyReleaseNodeLocked(Node* node) {
  for (Node* child : node->GetChildren()) {
    if (child->GetChildCount() != 0) MyReleaseNodeLocked(child);
    ItemData& data = child->GetData();
    if (Base2Unit(data.m_pItem) != nullptr) --m_nUnitCount;
    MyDeleteItemLocked(data.m_pItem);
    // Cleared so that no node refers to a deleted item while the children are being removed.
    data.m_pItem = nullptr;
  }
  node->RemoveChildren();
}

// Empties a page but keeps its node. The status goes back to ready, the only one from which
// MyExecDownload starts a download.
bool CContactRemoteModel::MyReleaseTree(const std::string& url) {
  if (url.empty()) return false;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(url);
  if (node == nullptr) {
    qyxTrace(3, "CContactRemoteModel::MyReleaseTree Url[%s] not in tree!", url.c_str());
    return false;
  }
  node->GetData().m_eStatus = FDS_READY;
  MyReleaseNodeLocked(node);
  qyxTrace(3, "MyReleaseTree, tree node count[%d]", static_cast<int>(m_tree.Size()));
  return true;
}

// ---------------------------------------------------------------- downloads

int CContactRemoteModel::ReDownload(const std::string& url) {
  // In this method 2 stands for a cycle that is running, be it new or already under way, and 4 for
  // none started.
  if (url.empty()) return 4;
  if (m_nCycleState == 0) {
    qyxTrace(2, "CContactRemoteModel::ReDownload already in downloading.");
    return 2;
  }
  // Set before the pages are emptied, so that GetContactList answers busy instead of showing
  // half-filled pages.
  m_nCycleState = 0;
  int result = 4;
  if (url == RootKey()) {
    RemoteStatus_Remove(kRemotePhonebookFailureStatus);
    {
      QYX_BaseHelper::chScopedLock lock(m_lock);
      // Raised before any new download is started: results still on their way from the last cycle
      // carry the old number and will not match the nodes they arrive for.
      ++m_nGeneration;
      m_nPagesThisCycle = 0;
    }
    for (const RemoteConfigItem* slot : m_vConfig)
      if (!slot->m_strUrl.empty()) MyReleaseTree(slot->m_strUrl);
    result = MyExecDownloadTopChildren() ? 2 : 4;
  } else {
    // A sub-page is not refreshed alone. The loop climbs until the parent is the root, and the
    // whole source is loaded again: for a page two links below a source, that source's URL becomes
    // top. A URL not in the tree stays as it is and ends with result 4.
    std::string top = url;
    {
      QYX_BaseHelper::chScopedLock lock(m_lock);
      Node* node = m_tree.Find(url);
      Node* root = m_tree.GetRoot();
      while (node != nullptr && node->GetParent() != nullptr && node->GetParent() != root)
        node = node->GetParent();
      if (node != nullptr && node != root) top = node->GetKey();
      ++m_nGeneration;
      m_nPagesThisCycle = 0;
    }
    MyReleaseTree(top);
    result = MyExecDownload(top, false) == FDS_DOWNLOADING ? 2 : 4;
  }
  if (result == 2) {
    QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_REMOTE_CYCLE_STARTED, 0, 0);
  } else {
    // No download was started, so no result will arrive to close the cycle. It is closed and
    // announced here, or the state would stay at running.
    m_nCycleState = 1;
    QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_REMOTE_CYCLE_FINISHED, 0, 0);
  }
  return result;
}

// Refreshes the source that the shown page belongs to. With no current page the URL is empty and
// the result is 4.
int CContactRemoteModel::Update() { return ReDownload(m_strCurrentUrl); }

bool CContactRemoteModel::MyExecDownloadTopChildren() {
  std::vector<std::string> urls;
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    Node* root = m_tree.GetRoot();
    if (root == nullptr) {
      qyxTrace(1, "CContactRemoteModel::MyExecDownloadTopChildren No root node!");
      return false;
    }
    for (Node* child : root->GetChildren()) {
      ItemData& data = child->GetData();
      // Set back whatever the last cycle left, since MyExecDownload would turn away a page that is
      // still marked as downloading or failed.
      data.m_eStatus = data.m_strUrl.empty() ? FDS_EMPTY_URL : FDS_READY;
      urls.push_back(data.m_strUrl);
    }
  }
  bool any = false;
  // Started from a copy of the URLs, so this loop does not depend on the child list, which may
  // change once workers run. One accepted download is enough for the cycle to count as started.
  for (const std::string& url : urls)
    if (MyExecDownload(url, false) == FDS_DOWNLOADING) any = true;
  return any;
}

// Starts the download of one page if its node is ready, and returns the status the node has
// afterwards. Depth, pages per cycle and protocol are tested in this order before a file name or
// an action is made; the outcome is stored in the node, so a refused link is not tried again in
// this cycle.
int CContactRemoteModel::MyExecDownload(const std::string& url, bool sync) {
  if (url.empty()) return FDS_EMPTY_URL;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(url);
  if (node == nullptr) return FDS_FAILED;
  ItemData& data = node->GetData();
  // Keeps a page from being fetched twice when it is reached more than once in a cycle.
  if (data.m_eStatus != FDS_READY) {
    qyxTrace(3, "CContactRemoteModel::MyExecDownload [%s] Not in ready[%d].", url.c_str(), data.m_eStatus);
    return data.m_eStatus;
  }
  if (!MyParseIsCurrentLocked()) return data.m_eStatus;
  int status = FDS_FAILED;
  if (data.m_nLevel > m_nMaxLevel) {
    qyxTrace(2, "CContactRemoteModel::MyExecDownload max level [%d] reached!", data.m_nLevel);
    // Kept apart from a failure: MyCheckComplete treats a page over a limit as finished, and it
    // does not raise the failure status.
    status = FDS_UPPER_LIMIT;
  } else if (m_nPagesThisCycle >= m_nMaxPagesPerCycle) {
    qyxTrace(2, "CContactRemoteModel::MyExecDownload [%s] page limit [%d] of this cycle reached!",
             url.c_str(), m_nMaxPagesPerCycle);
    status = FDS_UPPER_LIMIT;
  } else if (data.m_nLevel > 1 && !IsHttpUrl(url)) {
    // Links taken from downloaded pages are followed over http and https only.
    qyxTrace(2, "CContactRemoteModel::MyExecDownload [%s] refused: only http and https links are followed",
             url.c_str());
    status = FDS_FAILED;
  } else {
    char name[48];
    // The counter gives each download a file of its own; the value 7 makes
    // RemoteDirectory.0000000007.xml.
    std::snprintf(name, sizeof name, "RemoteDirectory.%010u.xml", g_nFileIndex++);
    std::string localPath = std::string("/tmp/") + name;
    CContactRemoteAction* action = Directory_CreateContactRemoteAction(localPath.c_str(), url.c_str());
    if (action != nullptr) {
      action->SetRead(true);
      action->SetSync(sync);
      action->SetCallback(this);
      action->SetGeneration(m_nGeneration);
      action->SetMaxSize(m_nMaxPageBytes);
      // The same number goes into the action and the node. Parser and callback compare the two,
      // and a difference means that the page has been requested again since.
      data.m_nGeneration = m_nGeneration;
      ++m_nPagesThisCycle;
      // The node is downloading before a worker can report on it.
      data.m_eStatus = FDS_DOWNLOADING;
      // Takes m_lock a second time on the same thread, as it is already held since the start of
      // the method. This requires a lock that its owner may enter again.
      QYX_BaseHelper::chScopedLock pendingLock(m_lock);
      if (TaskAction_ExecAction(static_cast<NS_TA::CTaskAction*>(action))) {
        status = FDS_DOWNLOADING;  // our reference is dropped with the result
        ++m_nPending;
        // Remembered for the destructor, which drops the references of downloads whose result
        // never came; the callback takes the action out again.
        m_setDownloads.insert(action);
      } else {
        Directory_DestroyContactRemoteAction(action);
        status = FDS_FAILED;
      }
    }
    qyxTrace(2, "CContactRemoteModel::MyExecDownload download [%s] begin(Status[%d]).", url.c_str(), status);
  }
  data.m_eStatus = status;
  return status;
}

// Checks that the file still belongs to the page's current request and then loads it. A generation
// of 0 marks a call without a download behind it; no context is set for it, so its additions are
// not tested for age.
bool CContactRemoteModel::ParseDownloadedFile(const std::string& localPath, const std::string& url,
                                              const std::string& content, std::uint64_t generation) {
  RemoteParseContext context{generation == 0 ? GetGeneration() : generation, url};
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (node != nullptr && node->GetData().m_eStatus == FDS_CANCELED) return false;
    if (generation != 0 && (node == nullptr || node->GetData().m_nGeneration != generation)) {
      qyxTrace(2, "CContactRemoteModel::ParseDownloadedFile [%s] of an older cycle, dropped", url.c_str());
      return false;
    }
  }
  if (generation == 0) return MyLoadDataFromFile(localPath, url, content);
  // The lock was released after the test above, so the page may be released or requested again
  // during the parse. The context lets each later addition repeat the test under its own hold of
  // the lock.
  RemoteParseScope scope(&context);
  return MyLoadDataFromFile(localPath, url, content);
}

bool CContactRemoteModel::OnTimeout(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != TM_THREAD_TIMER || msg.wParam != kRemoteRefreshTimerId) return false;
  qyxTrace(2, "CContactRemoteModel::OnTimeout [wParam=%d]", static_cast<int>(msg.wParam));
  ReDownload(RootKey());
  return true;
}

// Marks the links below the node that are waiting or loading as cancelled. Running transfers are
// not interrupted: their results arrive later and are discarded because of the status. An empty
// URL starts at the root.
bool CContactRemoteModel::CancelDownload(const std::string& url) {
  const std::string key = url.empty() ? RootKey() : url;
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    Node* node = m_tree.Find(key);
    if (node == nullptr) return false;
    // A list of nodes still to visit replaces recursion; the order of the visits does not matter,
    // since each node is judged alone.
    std::vector<Node*> stack(node->GetChildren().begin(), node->GetChildren().end());
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      ItemData& data = n->GetData();
      if (Base2Menu(data.m_pItem) != nullptr &&
          (data.m_eStatus == FDS_READY || data.m_eStatus == FDS_DOWNLOADING))
        data.m_eStatus = FDS_CANCELED;
      stack.insert(stack.end(), n->GetChildren().begin(), n->GetChildren().end());
    }
  }
  // Pages that are complete can be read again from here on, and late results do not announce the
  // end of the cycle a second time.
  m_nCycleState = 1;
  return true;
}

// Goes through the whole tree to learn whether downloads are outstanding and whether one has
// failed. Cancelled pages and pages over a limit count as neither.
void CContactRemoteModel::MyCheckComplete(bool* allDone, bool* anyFailed) {
  *allDone = true;
  *anyFailed = false;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it) {
    const ItemData& data = *it;
    bool busy = data.m_eStatus == FDS_READY || data.m_eStatus == FDS_DOWNLOADING;
    // Sources have no item and links have a menu item; only these two stand for pages. A soft key
    // may be stored with a ready status, which must not hold up the cycle.
    if (busy && (data.m_pItem == nullptr || Base2Menu(data.m_pItem) != nullptr)) {
      if (*allDone && data.m_pItem != nullptr)
        qyxTrace(3, "CContactRemoteModel::MyCheckComplete [%s] [%d]", data.m_strUrl.c_str(), data.m_eStatus);
      *allDone = false;
    }
    if (data.m_eStatus == FDS_FAILED) *anyFailed = true;
    // Both answers are settled at this point, as neither can change back.
    if (!*allDone && *anyFailed) break;
  }
}

void CContactRemoteModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  if (action == nullptr) return;
  if (action->GetRequestType() == NS_TA::TA_REQUEST_REMOTE_CONTACT_SEARCH) {
    // Hand the result to the requester, then drop the reference SearchAsync
    // kept (only searches it handed out carry one).
    if (MySearchCallBack(action)) NS_TA::ReleaseObject(action);
    return;
  }
  if (action->GetRequestType() != NS_TA::TA_REQUEST_NETWORK_FILE) return;
  CContactRemoteAction* page = dynamic_cast<CContactRemoteAction*>(action);
  if (page == nullptr) return;

  qyxTrace(2, "--Remote contact model: begin to deal with the download result.");
  // A page over the size limit is reported as such and not as failed, so the failure status below
  // is not raised for it.
  int status = page->IsOperationSucceed() ? FDS_SUCCEED : page->IsOverSize() ? FDS_UPPER_LIMIT : FDS_FAILED;
  bool stored = false;
  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    // Taken out before the reference is dropped below; otherwise the destructor would release the
    // same action again.
    m_setDownloads.erase(page);
    if (m_nPending > 0) --m_nPending;
    Node* node = m_tree.Find(page->GetFilePathRemote());
    // The result is stored only if the node still exists, was not cancelled and waits for this
    // very download. In all other cases the status stays, but the file and the action are still
    // cleaned up below.
    if (node != nullptr && node->GetData().m_eStatus != FDS_CANCELED &&
        node->GetData().m_nGeneration == page->GetGeneration()) {
      qyxTrace(2, "CContactRemoteModel::OnTaskActionCallback URL[%s] StatusChanged[%d]->[%d]",
               page->GetFilePathRemote().c_str(), node->GetData().m_eStatus, status);
      node->GetData().m_eStatus = status;
      stored = true;
    } else if (node != nullptr && node->GetData().m_nGeneration != page->GetGeneration()) {
      qyxTrace(2, "CContactRemoteModel::OnTaskActionCallback URL[%s] result of an older cycle dropped",
               page->GetFilePathRemote().c_str());
    }
  }
  if (stored && status == FDS_FAILED) RemoteStatus_Add(kRemotePhonebookFailureStatus, "");

  // The file is not needed after the parse, whatever the outcome. The path comes from the action,
  // so this has to happen before its reference is dropped.
  std::remove(qyx::RealPath(page->GetFilePath()).c_str());
  Directory_DestroyContactRemoteAction(page);

  {
    QYX_BaseHelper::chScopedLock lock(m_lock);
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it)
      if (it->GetData().m_eStatus != FDS_SUCCEED)
        qyxTrace(3, "CContactRemoteModel::OnTaskActionCallback [%s] [%s]", it->GetKey().c_str(),
                 StatusText(it->GetData().m_eStatus));
  }
  bool allDone = false, anyFailed = false;
  MyCheckComplete(&allDone, &anyFailed);
  // The state test lets the end be announced once per cycle; after CancelDownload it is already 1
  // and no message is sent.
  if (allDone && m_nCycleState != 1) {
    qyxTrace(2, "CContactRemoteModel::OnTaskActionCallback All finished!");
    m_nCycleState = 1;
    QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_REMOTE_CYCLE_FINISHED, 0, 0);
  }
  // Also run while downloads are outstanding: the warning goes away as soon as no node in the tree
  // is marked as failed.
  if (!anyFailed) RemoteStatus_Remove(kRemotePhonebookFailureStatus);
}

bool CContactRemoteModel::GetFailedMissonList(std::list<std::string>* urls) {
  if (urls == nullptr) return false;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it)
    if (it->GetData().m_eStatus == FDS_FAILED) urls->push_back(it->GetKey());
  return true;
}

// ---------------------------------------------------------------- read-back

int CContactRemoteModel::GetNodeStatus(const std::string& url) {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(url);
  return node ? node->GetData().m_eStatus : -1;
}

// Lists every child, unlike MyCopyItemList: soft keys and the sources below the root are included.
// An empty URL stands for the root here, not for the current page.
bool CContactRemoteModel::GetPageRows(const std::string& url, std::vector<PageRow>* rows) {
  if (rows == nullptr) return false;
  QYX_BaseHelper::chScopedLock lock(m_lock);
  Node* node = m_tree.Find(url.empty() ? RootKey() : url);
  if (node == nullptr) return false;
  for (const Node* child : node->GetChildren()) {
    const ItemData& data = child->GetData();
    PageRow row;
    row.key = child->GetKey();
    row.status = data.m_eStatus;
    if (data.m_pItem != nullptr) row.type = data.m_pItem->GetType();
    if (const ContactRemoteMenu* menu = Base2Menu(data.m_pItem)) {
      row.name = menu->m_strName;
      row.url = menu->m_strURL;
    } else if (const ContactRemoteUnit* unit = Base2Unit(data.m_pItem)) {
      row.name = unit->m_strName;
      row.numbers.assign(unit->m_listNumber.begin(), unit->m_listNumber.end());
    } else if (const ContactRemoteHotKey* key = Base2HotKey(data.m_pItem)) {
      row.name = key->m_strName;
      row.url = key->m_strURL;
    } else {
      // Sources carry no item, so their name and address come from the node itself.
      row.name = data.m_strName;
      row.url = data.m_strUrl;
    }
    rows->push_back(row);
  }
  return true;
}

int CContactRemoteModel::GetUnitCount() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return m_nUnitCount;
}

int CContactRemoteModel::GetNodeCount() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return static_cast<int>(m_tree.Size());
}

int CContactRemoteModel::GetPendingCount() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return m_nPending;
}

std::uint64_t CContactRemoteModel::GetGeneration() {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  return m_nGeneration;
}

// Zero or a negative value leaves that limit as it is, so one limit can be changed alone.
void CContactRemoteModel::SetLimitsForTest(int maxPagesPerCycle, int maxLinksPerPage, int maxPageBytes) {
  QYX_BaseHelper::chScopedLock lock(m_lock);
  if (maxPagesPerCycle > 0) m_nMaxPagesPerCycle = maxPagesPerCycle;
  if (maxLinksPerPage > 0) m_nMaxLinksPerPage = maxLinksPerPage;
  if (maxPageBytes > 0) m_nMaxPageBytes = maxPageBytes;
}

// Worker side: parse under a shared hold of the model's life.
bool RemoteParseOnWorker(const std::string& localPath, const std::string& url, const std::string& content,
                         std::uint64_t generation) {
  // Taken before the model is looked up; in the other order a release could delete the model
  // between the lookup and its use. The hold is shared, so workers do not wait for each other
  // here.
  std::shared_lock<std::shared_mutex> hold(g_modelLife);
  CContactRemoteModel* model = qyx::Singleton<CContactRemoteModel>::Peek();
  if (model == nullptr) return false;
  return model->ParseDownloadedFile(localPath, url, content, generation);
}

// Worker side of the remote searches: fn runs under the same shared hold.
bool RemoteRunWithModel(const std::function<bool(CContactRemoteModel*)>& fn) {
  // Lasts until fn has returned. The pointer given to fn must not be kept beyond that, and fn must
  // not release the model, which would wait for this very hold.
  std::shared_lock<std::shared_mutex> hold(g_modelLife);
  CContactRemoteModel* model = qyx::Singleton<CContactRemoteModel>::Peek();
  if (model == nullptr) return false;
  return fn(model);
}

// ---------------------------------------------------------------- controller

CContactRemoteController* CContactRemoteController::GetInstance() {
  return qyx::Singleton<CContactRemoteController>::Get();
}

void CContactRemoteController::ReleaseInstance() { qyx::Singleton<CContactRemoteController>::Release(); }

void CContactRemoteController::MyInit() {
  QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &CContactRemoteController::OnMessage);
}

void CContactRemoteController::MyFinal() {
  QyxMsgHandler_UnregisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &CContactRemoteController::OnMessage);
}

int CContactRemoteController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  // Other modules' timers are theirs to answer.
  if (msg.message != TM_THREAD_TIMER || msg.wParam != kRemoteRefreshTimerId) return 0;
  // No refresh is started while a talk session exists. The message is answered with 0 and nothing
  // is queued for later; the next refresh comes with a later timer message or a manual update.
  if (talkLogic_SessionExist(false)) {
    qyxTrace(2, "CContactRemoteController::OnMessage Quit to update as talk exists.");
    return 0;
  }
  return CContactRemoteModel::GetInstance()->OnTimeout(msg) ? 1 : 0;
}

bool CContactRemoteController::CancelDownload() {
  return CContactRemoteModel::GetInstance()->CancelDownload("");
}
bool CContactRemoteController::IsRemotePhoneBookConfigured() {
  return CContactRemoteModel::GetInstance()->IsRemotePhoneBookConfigured();
}
bool CContactRemoteController::IsItemConfigured(int index) {
  return CContactRemoteModel::GetInstance()->IsItemConfigured(index);
}
int CContactRemoteController::GetTotalConfigurableItemCount() {
  return CContactRemoteModel::GetInstance()->GetTotalConfigurableItemCount();
}
std::string CContactRemoteController::GetConfiguredItemName(int index) {
  return CContactRemoteModel::GetInstance()->GetConfiguredItemName(index);
}
std::string CContactRemoteController::GetConfiguredItemUrl(int index) {
  return CContactRemoteModel::GetInstance()->GetConfiguredItemUrl(index);
}
bool CContactRemoteController::GetConfiguredList(std::list<std::string>* names) {
  return CContactRemoteModel::GetInstance()->GetConfiguredList(names);
}
std::string CContactRemoteController::GetDisplayName() {
  return CContactRemoteModel::GetInstance()->GetDisplayName();
}
bool CContactRemoteController::ReloadConfigure() {
  CContactRemoteModel::GetInstance()->ReloadConfigure();
  return true;
}
bool CContactRemoteController::ParseDownloadedFile(const std::string& localPath, const std::string& url,
                                                   const std::string& content) {
  // Goes through the worker's entry to get the same hold on the model's life. Unlike the other
  // forwarding methods it does not create a model, and gives false when there is none; 0 says that
  // no download belongs to the file.
  return RemoteParseOnWorker(localPath, url, content, 0);
}
bool CContactRemoteController::OnTimeout(QYX_MsgQueueHelper::msgObject& msg) {
  return CContactRemoteModel::GetInstance()->OnTimeout(msg);
}
int CContactRemoteController::Update() { return CContactRemoteModel::GetInstance()->Update(); }
bool CContactRemoteController::GetFailedMissonList(std::list<std::string>* urls) {
  return CContactRemoteModel::GetInstance()->GetFailedMissonList(urls);
}

}  // namespace NS_DIRECTORY
