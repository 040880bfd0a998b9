// The local address book: life cycle, loading, insertion, conversions,
// saving and reloading. The changes live in contact_general_changes.cpp.
#include "Directory/contact_general_model.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

#include "Sorvel/charmap.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/rerror.h"
#include "contact_files.h"
#include "contact_key_index.h"
#include "contact_reload.h"
#include "contact_reloader.h"
#include "model_internal.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "shared/errorids.h"

namespace NS_DIRECTORY {

CContactGeneralModel* CContactGeneralModel::m_pInst = nullptr;

namespace {
std::string DataPath(const char* name) { return std::string(kContactDataDir) + name; }
}  // namespace

// The length given is that of name, so an entry that only continues name counts as equal: "Anna"
// is not before "Ann", but "An" is. A new name therefore goes in front of its longer relatives.
bool NameSortsBefore(const std::string& entry, const std::string& name) {
  return Ressic_StringCompare(entry, name, 0, static_cast<int>(name.size()), false) < 0;
}

int CompareNames(const std::string& a, const std::string& b) {
  // Ressic_StringCompare(a, b, 0, length of b, false) < 0 exactly when a
  // sorts before b in the byte order of ASCII-folded names: a prefix of b
  // sorts before it, b as a prefix of a compares equal there (not before).
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes: where char is signed, the bytes of a non-ASCII UTF-8 letter
    // would be negative and sort in front of the ASCII letters.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  // Reached when the shorter name is a prefix of the other. "Ann" against "Anna" gives -1, while
  // "ANN" against "ann" gives 0 although the strings differ, so a result of 0 does not mean the
  // same contact.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Takes updates in the form in which MyEraseContactLocked collects them, so that the call log can
// be told in one go afterwards. Without a log service the updates are dropped.
void FlushCallLog(const std::vector<CallLogUpdateData>& updates) {
  ICallLogService* log = GetCallLogService();
  if (log == nullptr) return;
  for (const CallLogUpdateData& u : updates) log->UpdateLog(u);
}

CallLogUpdateData MakeUpdate(const std::string& n1, const std::string& n2, const std::string& n3,
                             const std::string& name) {
  CallLogUpdateData d;
  d.m_strNumber1 = n1;
  d.m_strNumber2 = n2;
  d.m_strNumber3 = n3;
  d.m_strDisplayName = name;
  return d;
}

// ---- Life cycle ------------------------------------------------------------

CContactGeneralModel::CContactGeneralModel() : m_pKeyIndex(new CContactKeyIndex()) {}
CContactGeneralModel::~CContactGeneralModel() = default;

CContactGeneralModel* CContactGeneralModel::GetInstance() {
  return qyx::Singleton<CContactGeneralModel>::Get();
}

void CContactGeneralModel::ReleaseInstance() { qyx::Singleton<CContactGeneralModel>::Release(); }

bool CContactGeneralModel::MyInit() {
  // Must exist before the groups are loaded, because MyLoadGroupFromXmlFile hands it the highest
  // id without testing for null.
  if (!m_pIdGenerator) m_pIdGenerator.reset(new CRIdGenerator());
  m_pSearchProvider = GetSearchCacheProvider();
  if (m_pSearchProvider != nullptr) {
    if (m_pSearchAction == nullptr) m_pSearchAction = m_pSearchProvider->CreateSearchAction();
    if (m_pSearchHelper == nullptr) m_pSearchHelper = m_pSearchProvider->CreateSearchHelper();
  }
  // The limits are set before loading because the insertions test them; entries of the files
  // beyond a limit are left out.
  m_nMaxGroupCount = 50;
  m_nMaxContactCount = 1000;
  m_nMaxBlackCount = 30;
  // Groups come before contacts: a contact whose group is not in the list at that moment is moved
  // to group 0. Both loads run even if the first fails, since each result is stored before they
  // are combined.
  const bool groups = MyLoadGroupFromXmlFile(kGroupFileName);
  const bool contacts = MyLoadContactFromXmlFile(kContactFileName);
  return groups && contacts;
}

bool CContactGeneralModel::MyFinal() {
  m_pIdGenerator.reset();
  m_pOwnReloader.reset();  // a result still on its way is dropped with it
  ISearchCache* helper = nullptr;
  ISearchCache* action = nullptr;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    helper = m_pSearchHelper;
    action = m_pSearchAction;
    // With the members null under the guard, MyResetSearchCachesLocked skips the caches from here
    // on and cannot touch one that is being destroyed below.
    m_pSearchHelper = nullptr;
    m_pSearchAction = nullptr;
  }
  // Destroyed outside the guard: a cache may wait there for a search that
  // is itself waiting for the guard.
  if (m_pSearchProvider != nullptr) {
    if (helper != nullptr) m_pSearchProvider->DestroySearchHelper(helper);
    if (action != nullptr) m_pSearchProvider->DestroySearchAction(action);
  }
  IDirectoryPlatform* platform = GetDirectoryPlatform();
  if (platform != nullptr) platform->KillTimer(kContactSaveTimerId);
  m_bRetryTimerOn = false;
  // With false the call log keeps the names it shows; only the book in memory is emptied.
  const bool contacts = MyClearContactList(false);
  const bool groups = MyClearGroupList();
  return contacts && groups;
}

// The swap leaves the new limit in the member and the old one in n, so the caller gets the
// previous value: with 50 in place, passing 80 returns 50. Groups already in the list stay, as the
// limit is tested on insertion.
int CContactGeneralModel::SetMaxGroupCount(int n) {
  std::swap(n, m_nMaxGroupCount);
  return n;
}
int CContactGeneralModel::SetMaxContactCount(int n) {
  std::swap(n, m_nMaxContactCount);
  return n;
}
int CContactGeneralModel::SetMaxBlackCount(int n) {
  std::swap(n, m_nMaxBlackCount);
  return n;
}

// ---- Lookups -----------------------------------------------------------------

CContactGeneralModel::GroupData* CContactGeneralModel::MyFindGroup(int groupId) const {
  for (const auto& g : m_listGroup)
    if (g->m_nGroupId == groupId) return g.get();
  return nullptr;
}

CContactGeneralModel::GroupData* CContactGeneralModel::MyFindGroupByName(const std::string& name) const {
  for (const auto& g : m_listGroup)
    if (g->m_strDisplayName == name) return g.get();
  return nullptr;
}

// Ids below 0 are not valid for a group, so -1 can stand for an unknown name; MyCGID2ID refuses
// exactly this value.
int CContactGeneralModel::MyGName2Id(const std::string& displayName) const {
  const GroupData* g = MyFindGroupByName(displayName);
  return g ? g->m_nGroupId : -1;
}

// The match is exact and respects case, unlike the sort order, so "Ann" and "ANN" can both be in
// the book. An empty name finds nothing.
CContactGeneralModel::ContactList::iterator CContactGeneralModel::MyFindContact(const std::string& name) {
  if (name.empty()) return m_listContact.end();
  return std::find_if(m_listContact.begin(), m_listContact.end(),
                      [&](const std::unique_ptr<ItemData>& c) { return c->m_strDisplayName == name; });
}

// ---- Conversions -------------------------------------------------------------

bool CContactGeneralModel::MyID2CGID(ContactGeneralItemData* out, const ItemData& c) const {
  if (out == nullptr) return false;
  const GroupData* g = MyFindGroup(c.m_nGroupId);
  // A contact whose group is missing cannot be converted, since the result carries the group by
  // name. out has not been touched at this point.
  if (g == nullptr) return false;
  out->m_strDisplayName = c.m_strDisplayName;
  out->m_strGroupName = g->m_strDisplayName;
  out->m_strOfficeNumber = c.m_strOfficeNumber;
  out->m_strMobileNumber = c.m_strMobileNumber;
  out->m_strOtherNumber = c.m_strOtherNumber;
  // A ring or photo that is no longer there is replaced in the copy only. The book keeps the
  // stored name, so it is used again once the file is back.
  out->m_strRing = !c.m_strRing.empty() && Sorvel_IsRingExist(c.m_strRing) ? c.m_strRing : std::string();
  out->m_strPhoto = Sorvel_IsContactImageExist(c.m_strPhoto) ? c.m_strPhoto : Sorvel_GetDefaultContactImage();
  out->m_nLine = c.m_nLine;
  out->m_nSelectedPhoto = c.m_nSelectedPhoto;
  return true;
}

bool CContactGeneralModel::MyCGID2ID(ItemData* out, int groupId, const ContactGeneralItemData& in,
                                     bool favourite) const {
  // groupId is usually the answer of a name lookup, where -1 means that no such group was found.
  // Other ids are taken as they are, without a look at the group list.
  if (out == nullptr || groupId == -1) {
    Sorvel_SetErrorId(DIR_ERR_ARGS);
    return false;
  }
  out->m_strDisplayName = in.m_strDisplayName;
  out->m_strOfficeNumber = in.m_strOfficeNumber;
  out->m_strMobileNumber = in.m_strMobileNumber;
  out->m_strOtherNumber = in.m_strOtherNumber;
  out->m_strRing = in.m_strRing;
  out->m_strPhoto = in.m_strPhoto;
  out->m_nLine = in.m_nLine;
  out->m_nSelectedPhoto = in.m_nSelectedPhoto;
  out->m_nGroupId = groupId;
  out->m_bFavorate = favourite;
  return true;
}

bool CContactGeneralModel::MyGD2CGD(ContactGroupData* out, const GroupData& g) const {
  if (out == nullptr) return false;
  out->m_strDisplayName = g.m_strDisplayName;
  out->m_strRing = Sorvel_IsRingExist(g.m_strRing) ? g.m_strRing : std::string();
  return true;
}

bool CContactGeneralModel::MyCGD2GD(GroupData* out, int groupId, const ContactGroupData& in) const {
  if (out == nullptr) {
    Sorvel_SetErrorId(DIR_ERR_ARGS);
    return false;
  }
  if (groupId < 0) {
    Sorvel_SetErrorId(DIR_ERR_INVALID_GROUP_ID);
    return false;
  }
  out->m_nGroupId = groupId;
  out->m_strDisplayName = in.m_strDisplayName;
  out->m_strRing = in.m_strRing;
  // Read-only follows from the id alone; the incoming data has no say in it.
  out->m_bReadOnly = MyIsGroupReadOnly(groupId);
  return true;
}

// ---- Insertion ---------------------------------------------------------------

int CContactGeneralModel::MyInsertGroup(const GroupData& group, bool markDirty) {
  if (group.m_strDisplayName.empty() || GetCurrentGroupCount() >= m_nMaxGroupCount) return -1;
  if (MyFindGroupByName(group.m_strDisplayName) != nullptr) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NAME_EXISTS);
    return -1;
  }
  int pos = 0;
  auto it = m_listGroup.begin();
  // Group 0 is stepped over and group 1 ends the search, whatever their names. With 0, Friends,
  // Work, 1 in the list, Home passes 0 and Friends and stops at Work, so it goes in at place 2.
  for (; it != m_listGroup.end(); ++it, ++pos) {
    if ((*it)->m_nGroupId == 0) continue;
    if ((*it)->m_nGroupId == 1) break;
    if (!NameSortsBefore((*it)->m_strDisplayName, group.m_strDisplayName)) break;
  }
  if (group.m_nGroupId == 0) {
    it = m_listGroup.begin();
    pos = 0;
  } else if (group.m_nGroupId == 1) {
    it = m_listGroup.end();
    pos = GetCurrentGroupCount();
  }
  // Allocated before the guard is taken and without exceptions, so running out of memory ends in
  // an error id with the list unchanged.
  std::unique_ptr<GroupData> copy(new (std::nothrow) GroupData(group));
  if (!copy) {
    Sorvel_SetErrorId(DIR_ERR_NO_MEMORY);
    return -1;
  }
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    m_listGroup.insert(it, std::move(copy));
  }
  // Here -1 means that saving failed. The group is in the list all the same and its dirty flag
  // stays set for a later attempt.
  if (markDirty && !MySetGroupDirty(true)) return -1;
  return pos;
}

int CContactGeneralModel::MyInsertContact(ItemData& contact, bool markDirty) {
  // A contact of an unknown group falls back to group 0. The caller's own object is changed too,
  // so it shows the group really used.
  if (MyFindGroup(contact.m_nGroupId) == nullptr) contact.m_nGroupId = 0;
  return MyInsertContactNoCheckGroup(contact, markDirty);
}

// Expects a group id that is already known to exist. The tests run in the order limit, empty name,
// duplicate; MyLoadContactsIntoEmptyBook repeats this order and has to follow any change to it.
int CContactGeneralModel::MyInsertContactNoCheckGroup(const ItemData& c, bool markDirty) {
  // The blacklist, group 1, has a limit and a counter of its own, so a full address book does not
  // stop a number from being blocked, nor the other way round.
  if (c.m_nGroupId == 1 ? m_nBlackCount >= m_nMaxBlackCount
                        : GetCurrentContactCount() >= m_nMaxContactCount) {
    Sorvel_SetErrorId(c.m_nGroupId == 1 ? DIR_ERR_BLACKLIST_FULL : DIR_ERR_CONTACT_LIST_FULL);
    return -1;
  }
  // A contact without a name could never be reached again by name.
  if (c.m_strDisplayName.empty()) {
    Sorvel_SetErrorId(DIR_ERR_ARGS);
    return -1;
  }
  if (MyFindContact(c.m_strDisplayName) != m_listContact.end()) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_NAME_EXISTS);
    return -1;
  }
  int n = 0;
  // The place in the whole list, across all groups. The key index needs it to stay in step with
  // the list.
  size_t pos = 0;
  auto it = m_listContact.begin();
  for (; it != m_listContact.end(); ++it, ++pos) {
    if ((*it)->m_nGroupId == c.m_nGroupId || c.m_nGroupId == 0) ++n;
    if (!NameSortsBefore((*it)->m_strDisplayName, c.m_strDisplayName)) break;
  }
  std::unique_ptr<ItemData> copy(new (std::nothrow) ItemData(c));
  if (!copy) {
    Sorvel_SetErrorId(DIR_ERR_NO_MEMORY);
    return -1;
  }
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    // The index takes the plain pointer, so this has to come before the move below, which leaves
    // copy empty. List, index and counters change under one hold of the guard, so nobody holding
    // it sees them disagree.
    m_pKeyIndex->Insert(pos, copy.get());
    m_listContact.insert(it, std::move(copy));
    if (c.m_bFavorate) ++m_nFavorateCount;
    if (c.m_nGroupId == 1) ++m_nBlackCount;
  }
  // Told after the guard is released, so the call log service does not run while the book is
  // locked.
  MyUpdateLog(c.m_strOfficeNumber, c.m_strMobileNumber, c.m_strOtherNumber, c.m_strDisplayName);
  if (markDirty && !MySetContactDirty(true)) return -1;
  return n;
}

// The caller holds m_guard and passes an iterator to an existing contact, not end(). The call log
// is not called here: its updates are collected in logs, which may be null if nobody wants them.
void CContactGeneralModel::MyEraseContactLocked(ContactList::iterator it,
                                                std::vector<CallLogUpdateData>* logs) {
  const ItemData& c = **it;
  if (c.m_nGroupId == 1) --m_nBlackCount;
  if (c.m_bFavorate) --m_nFavorateCount;
  // The empty name goes with the numbers of the erased contact, so that the log no longer shows
  // its name for them.
  if (logs) logs->push_back(MakeUpdate(c.m_strMobileNumber, c.m_strOfficeNumber, c.m_strOtherNumber, ""));
  MyResetSearchCachesLocked();
  // The index looks the contact up by its address, and c refers to the same object. Both are gone
  // after the list's erase, which therefore comes last.
  m_pKeyIndex->Erase(it->get());
  m_listContact.erase(it);
}

// The caller holds m_guard, which also protects the two pointers. They are null without a search
// provider and after MyFinal.
void CContactGeneralModel::MyResetSearchCachesLocked() {
  if (m_pSearchHelper != nullptr) m_pSearchHelper->ResetKey();
  if (m_pSearchAction != nullptr) m_pSearchAction->ResetKey();
}

void CContactGeneralModel::MyUpdateLog(const std::string& n1, const std::string& n2, const std::string& n3,
                                       const std::string& name) {
  ICallLogService* log = GetCallLogService();
  if (log != nullptr) log->UpdateLog(MakeUpdate(n1, n2, n3, name));
}

void CContactGeneralModel::MyNotify(unsigned msg, unsigned wParam, unsigned lParam) {
  IDirectoryPlatform* platform = GetDirectoryPlatform();
  if (platform != nullptr)
    platform->NotifyApp(false, msg, wParam, lParam);
  else
    qyxTrace(3, "[DIRECTORY] notify %u (%u, %u)", msg, wParam, lParam);
}

// ---- Clearing ----------------------------------------------------------------

bool CContactGeneralModel::MyClearGroupList() {
  std::unique_lock<CContactBookGuard> lock(m_guard);
  m_listGroup.clear();
  return m_listGroup.empty();
}

bool CContactGeneralModel::MyClearContactList(bool tellCallLog) {
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    // Caches, list, index and counters are emptied under one hold of the guard, so the index is
    // not left pointing to freed contacts when the next search gets in.
    MyResetSearchCachesLocked();
    m_listContact.clear();
    m_pKeyIndex->Clear();
    m_nBlackCount = 0;
    m_nFavorateCount = 0;
  }
  ICallLogService* log = tellCallLog ? GetCallLogService() : nullptr;
  if (log != nullptr) log->ResetLogContactName();
  return m_listContact.empty();
}

bool CContactGeneralModel::MyCreateDefaultGroup() {
  GroupData all;
  all.m_nGroupId = 0;
  all.m_strDisplayName = kAllContacts;
  all.m_bReadOnly = true;
  // Inserted without marking the list dirty, so building the fixed groups does not write a file by
  // itself.
  MyInsertGroup(all, false);
  GroupData black;
  black.m_nGroupId = 1;
  black.m_strDisplayName = kBlacklist;
  black.m_bReadOnly = true;
  MyInsertGroup(black, false);
  if (m_pIdGenerator) m_pIdGenerator->SetBegin(1);
  return true;
}

// ---- Loading -----------------------------------------------------------------

bool CContactGeneralModel::MyLoadGroupFromXmlFile(const std::string& name) {
  const std::string path = std::string(kContactDataDir) + name;
  // On a first start the seed file is written and then read like any other, so there is only one
  // way for groups to get into the list.
  if (!QYX_MiscHelper::pathFileExist(qyx::RealPath(path)) && !WriteSeedGroupFile(path)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "CContactGeneralModel: cannot write the seed group file");
    return false;
  }
  std::list<GroupData> groups;
  const ContactFileStatus status = ReadGroupFile(path, &groups);
  if (status == CONTACT_FILE_DAMAGED) {
    // Kept aside so that the next save cannot overwrite it. The fixed groups
    // are there at once, so that contacts can be added before a restart.
    m_bGroupFileDamaged = MoveFileAside(path).empty();
    MyCreateDefaultGroup();
    return false;
  }
  if (status != CONTACT_FILE_OK) return false;
  bool ok = true;
  bool repaired = false;
  int highest = -1;
  // The fixed groups go in first, those of the file and then any it lacks,
  // so that they always have their names (FixedGroupsFirst).
  const auto others = FixedGroupsFirst(&groups, &repaired);
  auto insertRead = [&](const GroupData& g) {
    // Counted before the insertion, so the id of a group that is left out is covered as well and
    // is not given to a new group while contacts may still carry it.
    highest = std::max(highest, g.m_nGroupId);
    if (MyInsertGroup(g, false) < 0) {
      qyxTrace(1, "[DIRECTORY] group %d [%s] of [%s] left out", g.m_nGroupId, g.m_strDisplayName.c_str(),
               path.c_str());
      ok = false;
    }
  };
  std::for_each(groups.begin(), others, insertRead);
  // Fixed groups the file lacks go in before its other groups, so that a group which has taken one
  // of the fixed names is refused by the duplicate test, and not the fixed group.
  for (int id = 0; id <= 1; ++id) {
    if (MyFindGroup(id) != nullptr) continue;
    GroupData g;
    g.m_nGroupId = id;
    g.m_strDisplayName = id == 0 ? kAllContacts : kBlacklist;
    g.m_bReadOnly = true;
    MyInsertGroup(g, false);
    repaired = true;
  }
  std::for_each(others, groups.end(), insertRead);
  // Never below 1, as ids 0 and 1 belong to the fixed groups: a file with nothing else gives 1,
  // one with a group 7 gives 7.
  m_pIdGenerator->SetBegin(std::max(highest, 1));
  // The repaired list is saved at once. A failed save does not spoil the load, since the flag
  // stays set and the save is tried again.
  if (repaired) MySetGroupDirty(true);
  return ok;
}

bool CContactGeneralModel::MyLoadContactFromXmlFile(const std::string& name) {
  const std::string path = std::string(kContactDataDir) + name;
  std::list<ItemData> contacts;
  const ContactFileStatus status = ReadContactFile(path, &contacts);
  if (status == CONTACT_FILE_DAMAGED) {
    m_bContactFileDamaged = MoveFileAside(path).empty();
    return false;
  }
  if (status != CONTACT_FILE_OK) return false;
  // The fast path counts from zero and appends to the list, so it is right only for an empty book.
  // Otherwise the contacts are inserted singly and those already there win over equal names.
  if (m_listContact.empty()) return MyLoadContactsIntoEmptyBook(&contacts);
  bool ok = true;
  for (ItemData& c : contacts) {
    if (MyInsertContact(c, false) < 0) ok = false;
  }
  return ok;
}

// Inserting one contact after the other walks the list twice per contact
// (name test, sorted place): quadratic in the book's size. Into an empty
// book the same result comes from one pass in file order, which applies the
// limits, the empty-name and the duplicate tests exactly as the insertion
// does, and one sort: a contact goes before every contact already placed
// whose name compares equal, so equal names end up in reverse file order.
bool CContactGeneralModel::MyLoadContactsIntoEmptyBook(std::list<ItemData>* contacts) {
  // it points to the contact as read, placed to its copy in the book. placed stays null if the
  // copy could not be allocated.
  struct Accepted {
    std::list<ItemData>::iterator it;
    const ItemData* placed;
  };
  std::vector<Accepted> accepted;
  accepted.reserve(contacts->size());
  // The views point into the strings of the contacts list. Its nodes do not move, so they stay
  // valid until the contacts are moved into the book; the set is cleared before that.
  std::unordered_set<std::string_view> names;
  names.reserve(contacts->size());
  std::vector<int> groupIds;
  for (const auto& g : m_listGroup) groupIds.push_back(g->m_nGroupId);
  bool ok = true;
  int black = 0;
  for (auto it = contacts->begin(); it != contacts->end(); ++it) {
    ItemData& c = *it;
    if (std::find(groupIds.begin(), groupIds.end(), c.m_nGroupId) == groupIds.end()) c.m_nGroupId = 0;
    // Accepted contacts outside the blacklist: with 12 accepted, 2 of them blacklisted, 10 count
    // against the contact limit.
    const int current = static_cast<int>(accepted.size()) - black;
    if (c.m_nGroupId == 1 ? black >= m_nMaxBlackCount : current >= m_nMaxContactCount) {
      Sorvel_SetErrorId(c.m_nGroupId == 1 ? DIR_ERR_BLACKLIST_FULL : DIR_ERR_CONTACT_LIST_FULL);
      ok = false;
      continue;
    }
    if (c.m_strDisplayName.empty()) {
      Sorvel_SetErrorId(DIR_ERR_ARGS);
      ok = false;
      continue;
    }
    // Only contacts that passed the tests above get into the set, so one refused for a full list
    // does not block a later one of the same name.
    if (!names.insert(c.m_strDisplayName).second) {
      Sorvel_SetErrorId(DIR_ERR_CONTACT_NAME_EXISTS);
      ok = false;
      continue;
    }
    if (c.m_nGroupId == 1) ++black;
    accepted.push_back({it, nullptr});
  }
  names.clear();
  std::vector<size_t> order(accepted.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices and leaves accepted in file order for the call log. Bob, ann, ANN have the
  // indices 0, 1, 2 and come out as 2, 1, 0: ANN and ann compare equal, so the later one goes
  // first.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int cmp = CompareNames(accepted[a].it->m_strDisplayName, accepted[b].it->m_strDisplayName);
    if (cmp != 0) return cmp < 0;
    return a > b;  // the later one was inserted in front
  });
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (size_t i : order) {
      std::unique_ptr<ItemData> copy(new (std::nothrow) ItemData(std::move(*accepted[i].it)));
      // Erasing a node of a std::list leaves the iterators to the others valid, so the remaining
      // entries of accepted can still be used.
      contacts->erase(accepted[i].it);  // its strings are in the book now
      if (!copy) {
        Sorvel_SetErrorId(DIR_ERR_NO_MEMORY);
        ok = false;
        continue;
      }
      if (copy->m_bFavorate) ++m_nFavorateCount;
      if (copy->m_nGroupId == 1) ++m_nBlackCount;
      accepted[i].placed = copy.get();
      m_listContact.push_back(std::move(copy));
    }
    // One rebuild replaces an index insertion per contact. It stays under the same hold of the
    // guard, so no search meets the new list with the old index.
    m_pKeyIndex->Rebuild(m_listContact);
  }
  // The call history hears of the contacts in file order, as when each was
  // inserted on its own.
  for (const Accepted& a : accepted)
    if (a.placed != nullptr)
      MyUpdateLog(a.placed->m_strOfficeNumber, a.placed->m_strMobileNumber, a.placed->m_strOtherNumber,
                  a.placed->m_strDisplayName);
  return ok;
}

// ---- Dirty flags and saving --------------------------------------------------

bool CContactGeneralModel::MySetGroupDirty(bool dirty) {
  if (!dirty) {
    m_bGroupDirty = false;
    return true;
  }
  // Always written, also when an earlier failed save left the flag set.
  m_bGroupDirty = true;
  const bool ok = SaveGroupToXml();
  // Contacts still waiting after a failed save get another chance here. The notice goes out even
  // if saving failed, because the groups in memory have changed.
  if (m_bContactDirty) SaveContactToXml();
  MyNotify(kMsgLocalContactChanged, 0, 0);
  return ok;
}

bool CContactGeneralModel::MySetContactDirty(bool dirty) {
  if (dirty) {
    // The caches go before saving, so that a search no longer answers from the state before the
    // change. The guard is released again before the file is written.
    std::unique_lock<CContactBookGuard> lock(m_guard);
    MyResetSearchCachesLocked();
    // Every change of the contacts ends here: one the index did not follow
    // on its own is caught up before the book is searched again.
    if (!m_pKeyIndex->IsValid()) m_pKeyIndex->Rebuild(m_listContact);
  }
  if (!dirty) {
    m_bContactDirty = false;
    return true;
  }
  m_bContactDirty = true;
  const bool ok = SaveContactToXml();
  if (m_bGroupDirty) SaveGroupToXml();
  MyNotify(kMsgLocalContactChanged, 0, 0);
  return ok;
}

// Always returns false, so that a save can end with it in one statement. The dirty flag is left
// set by the caller, which is what makes the retry write.
bool CContactGeneralModel::MySaveFailed(const char* what) {
  qyxWarningMessage(0, __FILE__, __LINE__, what);
  IDirectoryPlatform* platform = GetDirectoryPlatform();
  // Both files share one timer. A further failure while it is on does not start it again; without
  // a platform the flag stays off, so the next failure tries anew.
  if (!m_bRetryTimerOn && platform != nullptr) {
    platform->SetTimer(kContactSaveTimerId, kContactSaveRetryMs);
    m_bRetryTimerOn = true;
  }
  return false;
}

void CContactGeneralModel::MyStopRetryTimer() {
  if (!m_bRetryTimerOn) return;
  IDirectoryPlatform* platform = GetDirectoryPlatform();
  if (platform != nullptr) platform->KillTimer(kContactSaveTimerId);
  m_bRetryTimerOn = false;
}

bool CContactGeneralModel::SaveGroupToXml() {
  qyxTrace(3, "CContactGeneralModel::SaveGroupToXml begin");
  if (!m_bGroupDirty) {
    qyxTrace(3, "CContactGeneralModel::SaveGroupToXml end not dirty");
    return true;
  }
  const std::string path = DataPath(kGroupFileName);
  // The damaged file has to be out of the way before anything is written to its path. If it is no
  // longer there, nothing needs moving; if the move fails, the save is put off and the flag stays.
  if (m_bGroupFileDamaged) {
    if (QYX_MiscHelper::pathFileExist(qyx::RealPath(path)) && MoveFileAside(path).empty())
      return MySaveFailed("CContactGeneralModel::SaveGroupToXml damaged file not moved aside, not saved");
    m_bGroupFileDamaged = false;
  }
  if (!WriteGroupFile(path, m_listGroup))
    return MySaveFailed("CContactGeneralModel::SaveGroupToXml failed, kept in memory and retried");
  m_bGroupDirty = false;
  // The timer also serves the contact file, so it stops only when that one has nothing left to
  // save.
  if (!m_bContactDirty) MyStopRetryTimer();
  qyxTrace(3, "CContactGeneralModel::SaveGroupToXml end");
  return true;
}

bool CContactGeneralModel::SaveContactToXml() {
  qyxTrace(3, "CContactGeneralModel::SaveContactToXml begin");
  if (!m_bContactDirty) {
    qyxTrace(3, "CContactGeneralModel::SaveContactToXml end not dirty");
    return true;
  }
  const std::string path = DataPath(kContactFileName);
  // Same rule as for the group file: no write to this path until the damaged file has been moved
  // aside or is gone.
  if (m_bContactFileDamaged) {
    if (QYX_MiscHelper::pathFileExist(qyx::RealPath(path)) && MoveFileAside(path).empty())
      return MySaveFailed("CContactGeneralModel::SaveContactToXml damaged file not moved aside, not saved");
    m_bContactFileDamaged = false;
  }
  if (!WriteContactFile(path, m_listContact))
    return MySaveFailed("CContactGeneralModel::SaveContactToXml failed, kept in memory and retried");
  m_bContactDirty = false;
  if (!m_bGroupDirty) MyStopRetryTimer();
  qyxTrace(3, "CContactGeneralModel::SaveContactToXml end");
  return true;
}

// Another timer's id gives false without a save. With nothing dirty, SaveGroupToXml returns true
// and does not touch the file.
bool CContactGeneralModel::OnTimeoutSaveGroup(unsigned timerId) {
  return timerId == kContactSaveTimerId ? SaveGroupToXml() : false;
}

bool CContactGeneralModel::OnTimeoutSaveContact(unsigned timerId) {
  return timerId == kContactSaveTimerId ? SaveContactToXml() : false;
}

// ---- Reloading ---------------------------------------------------------------

bool CContactGeneralModel::ReloadGroupXml() {
  const bool cleared = MyClearGroupList();
  const bool loaded = MyLoadGroupFromXmlFile(kGroupFileName);
  return cleared && loaded;
}

bool CContactGeneralModel::ReloadContactXml() {
  // Clearing first also makes the load take the one-pass way into an empty book.
  const bool cleared = MyClearContactList();
  const bool loaded = MyLoadContactFromXmlFile(kContactFileName);
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    // The load into an empty book does not reset the caches, so whatever a search stored since the
    // clearing is dropped here.
    MyResetSearchCachesLocked();
  }
  return cleared && loaded;
}

bool CContactGeneralModel::ReloadGroupAndItemByHttp() {
  ILocalReloader* reloader = GetLocalReloader();
  if (reloader == nullptr) {
    // Made on first need and kept for later reloads, until MyFinal drops it. A reloader supplied
    // from outside takes precedence.
    if (!m_pOwnReloader) m_pOwnReloader.reset(new CContactLocalReloader());
    reloader = m_pOwnReloader.get();
  }
  if (!reloader->StartReload(this, DataPath(kGroupFileName), DataPath(kContactFileName))) return false;
  // A request while one runs joins it: the GUI already knows a reload runs.
  const bool wasReloading = m_bReloading.exchange(true);
  if (!wasReloading) MyNotify(kMsgLocalContactReload, 0, 1);
  return true;
}

// Takes the groups over in the order given, without the sorting, limit and duplicate tests of
// MyInsertGroup, so the list has to come in well ordered. The fixed groups get their fixed names
// whatever the file says.
void CContactGeneralModel::MyLoadGroupFromTaskAction(const std::list<GroupData>& groups) {
  MyClearGroupList();
  int highest = -1;
  std::unique_lock<CContactBookGuard> lock(m_guard);
  for (const GroupData& g : groups) {
    std::unique_ptr<GroupData> copy(new GroupData(g));
    if (copy->m_nGroupId == 0) copy->m_strDisplayName = kAllContacts;
    if (copy->m_nGroupId == 1) copy->m_strDisplayName = kBlacklist;
    highest = std::max(highest, copy->m_nGroupId);
    m_listGroup.push_back(std::move(copy));
  }
  for (int id = 0; id <= 1; ++id) {
    if (MyFindGroup(id) != nullptr) continue;
    std::unique_ptr<GroupData> g(new GroupData());
    g->m_nGroupId = id;
    g->m_strDisplayName = id == 0 ? kAllContacts : kBlacklist;
    g->m_bReadOnly = true;
    // Keeps the order MyInsertGroup relies on: group 0 in front, group 1 at the end.
    if (id == 0)
      m_listGroup.push_front(std::move(g));
    else
      m_listGroup.push_back(std::move(g));
  }
  if (m_pIdGenerator) m_pIdGenerator->SetBegin(std::max(highest, 1));
}

// Replaces the whole book with the list in the order given. Clearing sets the counters to zero, so
// the loop can count favourites and blacklisted contacts afresh.
void CContactGeneralModel::MyLoadContactFromTaskAction(const std::list<ItemData>& items) {
  MyClearContactList();
  std::list<SuperSearchItemData> pairs;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (const ItemData& c : items) {
      m_listContact.push_back(std::unique_ptr<ItemData>(new ItemData(c)));
      if (c.m_bFavorate) ++m_nFavorateCount;
      if (c.m_nGroupId == 1) ++m_nBlackCount;
      // One pair for each number that is filled in: a contact with a mobile and an office number
      // gives two, one without numbers none.
      for (const std::string* number : {&c.m_strMobileNumber, &c.m_strOfficeNumber, &c.m_strOtherNumber}) {
        if (number->empty()) continue;
        SuperSearchItemData pair;
        pair.m_strDisplayName = c.m_strDisplayName;
        pair.m_strNumber = *number;
        pairs.push_back(pair);
      }
    }
    m_pKeyIndex->Rebuild(m_listContact);
    MyResetSearchCachesLocked();
  }
  qyxTrace(3, "CContactGeneralModel::MyLoadContactFromTaskAction UpdateDispName begin");
  ICallLogService* log = GetCallLogService();
  // The call log gets all pairs in a single call after the guard is released, instead of one
  // update per contact.
  if (log != nullptr) log->UpdateDispName(pairs);
  qyxTrace(3, "CContactGeneralModel::MyLoadContactFromTaskAction UpdateDispName end");
}

void CContactGeneralModel::OnLocalReloadResult(const LocalReloadResult& result) {
  qyxTrace(3, "CContactGeneralModel::OnTaskActionCallback begin");
  if (result.m_bSucceeded && result.m_bRead) {
    // Each list is replaced only if its file was loaded, so a reload of one leaves the other as it
    // is. If the reload failed, the book stays untouched.
    if (result.m_bGroupLoaded) MyLoadGroupFromTaskAction(result.m_listGroup);
    if (result.m_bItemLoaded) MyLoadContactFromTaskAction(result.m_listItem);
    qyxTrace(3, "CContactGeneralModel::OnTaskActionCallback notify UI to reload");
    MyNotify(kMsgLocalContactChanged, 0, 0);
  }
  // Cleared before the end notice, so that a reload requested in answer to it counts as a new one
  // and sends its own start notice. Both steps also run after a failure, or the GUI would wait on.
  m_bReloading = false;
  MyNotify(kMsgLocalContactReload, 0, 2);
}

}  // namespace NS_DIRECTORY
