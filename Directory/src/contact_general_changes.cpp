// Changes of the local address book: groups, contacts, moves, favourites.
#include <algorithm>
#include <mutex>

#include "Directory/contact_general_model.h"
#include "Sorvel/charmap.h"
#include "Sorvel/rerror.h"
#include "contact_key_index.h"
#include "model_internal.h"
#include "qyx/trace.h"
#include "shared/errorids.h"

namespace NS_DIRECTORY {

namespace {
// Every change is refused while the background reload runs.
bool RefusedWhileReloading(bool reloading) {
  if (!reloading) return false;
  // The error id is set here, so callers just return their own failure value (-1 or false).
  Sorvel_SetErrorId(DIR_ERR_SYNCING);
  return true;
}
}  // namespace

// ---- Groups ------------------------------------------------------------------

int CContactGeneralModel::AddGroup(const ContactGroupData& group) {
  // The reload test sits in the public entry; MyAddGroup leaves it out because UpdateGroupData,
  // its other caller here, has already made it.
  if (RefusedWhileReloading(m_bReloading)) return -1;
  return MyAddGroup(group, -1);
}

// With groupId -1 a new id is generated; any other value is used as the group's id, which is how
// UpdateGroupData puts a renamed group back under its old id. Name, count and id are all tested
// before a record is built, so a refusal leaves the list untouched.
int CContactGeneralModel::MyAddGroup(const ContactGroupData& g, int groupId) {
  if (MyFindGroupByName(g.m_strDisplayName) != nullptr) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NAME_EXISTS);
    return -1;
  }
  if (GetCurrentGroupCount() >= m_nMaxGroupCount) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_LIST_FULL);
    return -1;
  }
  int id = groupId;
  if (id == -1) {
    // A missing generator is treated like one that fails: both end in a negative id. Refusing
    // negative ids also keeps -1 free as the "no id given" and "not found" mark.
    id = m_pIdGenerator ? m_pIdGenerator->GenId() : -1;
    if (id < 0) {
      Sorvel_SetErrorId(DIR_ERR_INVALID_GROUP_ID);
      return -1;
    }
  } else if (MyFindGroup(id) != nullptr) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NAME_EXISTS);
    return -1;
  }
  GroupData record;
  if (!MyCGD2GD(&record, id, g)) return -1;
  return MyInsertGroup(record, true);
}

// Moves every contact of one group to another and saves once at the end. When no contact was in
// the group, nothing is written and the result is true.
bool CContactGeneralModel::MyUpdateAllContactGroupId(int from, int to) {
  bool moved = false;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (auto& c : m_listContact) {
      if (c->m_nGroupId != from) continue;
      // The blacklist count follows each contact: three contacts going from group 1 to group 0
      // lower it by 3, while a move between two other groups leaves it alone.
      if (from == 1) --m_nBlackCount;
      if (to == 1) ++m_nBlackCount;
      c->m_nGroupId = to;
      m_pKeyIndex->Invalidate();  // it keeps every contact's group
      moved = true;
    }
    // One rebuild serves the whole loop, and it is done before the lock is released. If nothing
    // moved, the index was not invalidated here and a valid one is kept.
    if (!m_pKeyIndex->IsValid()) m_pKeyIndex->Rebuild(m_listContact);
  }
  return moved ? MySetContactDirty(true) : true;
}

// The group's contacts are kept: they go to group 0 before the group is erased, so none is left
// with the id of a group that is gone.
bool CContactGeneralModel::RemoveGroup(const std::string& displayName) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  auto it = std::find_if(m_listGroup.begin(), m_listGroup.end(), [&](const std::unique_ptr<GroupData>& g) {
    return g->m_strDisplayName == displayName;
  });
  if (it == m_listGroup.end()) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NOT_FOUND);
    return false;
  }
  const int id = (*it)->m_nGroupId;
  // Groups 0 and 1 must stay: removed groups hand their contacts to 0, and the blacklist count is
  // tied to id 1.
  if (id == 0 || id == 1) {
    Sorvel_SetErrorId(DIR_ERR_FIXED_GROUP);
    return false;
  }
  // This takes m_guard itself, so it runs before the scope below. Its result is kept rather than
  // returned at once, so a failed contact save does not stop the group's removal.
  const bool contactsSaved = MyUpdateAllContactGroupId(id, 0);
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    m_listGroup.erase(it);
  }
  const bool groupsSaved = MySetGroupDirty(true);
  // False here means that one of the two saves failed; the group has left the list in memory
  // either way.
  return contactsSaved && groupsSaved;
}

// With an unchanged name the ring is updated in place and the result is the group's position,
// counted from 0. With a new name the record is taken out and added again through MyAddGroup,
// whose result is returned.
int CContactGeneralModel::UpdateGroupData(const std::string& oldName, const ContactGroupData& g) {
  if (RefusedWhileReloading(m_bReloading)) return -1;
  if (oldName.empty()) return -1;
  int pos = 0;
  auto it = m_listGroup.begin();
  for (; it != m_listGroup.end(); ++it, ++pos)
    if ((*it)->m_strDisplayName == oldName) break;
  if (it == m_listGroup.end()) return -1;

  if (g.m_strDisplayName == oldName) {
    if ((*it)->m_strRing != g.m_strRing) {
      {
        std::unique_lock<CContactBookGuard> lock(m_guard);
        (*it)->m_strRing = g.m_strRing;
      }
      if (!MySetGroupDirty(true)) return -1;
    }
    return pos;
  }
  // Tested before the old record is taken out, so a name in use leaves the list as it is.
  if (MyFindGroupByName(g.m_strDisplayName) != nullptr) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NAME_EXISTS);
    return -1;
  }
  if (g.m_strDisplayName.empty()) return -1;
  std::unique_ptr<GroupData> old;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    // The record is moved out of the list node before the erase destroys that node; it is needed
    // below for its id and for putting the group back.
    old = std::move(*it);
    m_listGroup.erase(it);
  }
  const int oldId = old->m_nGroupId;
  // Contacts refer to their group by id, so adding the group under the old id keeps its members
  // without touching any contact. The old record must already be out of the list, or MyAddGroup
  // would find the id in use.
  const int result = MyAddGroup(g, oldId);
  // A negative result alone does not show that the group is absent, so the id is looked up too;
  // without that test the old record could be added beside the new one.
  if (result < 0 && MyFindGroup(oldId) == nullptr) {
    // Not re-added (allocation): the group stays as it was.
    MyInsertGroup(*old, false);
  }
  return result;
}

// ---- Adding and changing contacts ----------------------------------------------

int CContactGeneralModel::AddContact(const std::string& groupName, const ContactGeneralItemData& data) {
  if (RefusedWhileReloading(m_bReloading)) return -1;
  // MyGName2Id gives -1 for an unknown name; AddContactById then works with the id alone.
  const int id = MyGName2Id(groupName);
  if (id == -1) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NOT_FOUND);
    return -1;
  }
  return AddContactById(id, data);
}

int CContactGeneralModel::AddContactById(int groupId, const ContactGeneralItemData& data) {
  if (RefusedWhileReloading(m_bReloading)) return -1;
  if (MyFindGroup(groupId) == nullptr) {
    Sorvel_SetErrorId(DIR_ERR_INVALID_GROUP_ID);
    return -1;
  }
  // The blacklist and the other groups have separate limits. With a blacklist maximum of 50 and 50
  // contacts in group 1, a new blacklist entry is refused however much room the other groups have.
  if (groupId == 1) {
    if (m_nBlackCount >= m_nMaxBlackCount) {
      Sorvel_SetErrorId(DIR_ERR_BLACKLIST_FULL);
      return -1;
    }
  } else {
    qyxTrace(3, "--Local contact: current contact count: %d", GetCurrentContactCount());
    if (GetCurrentContactCount() >= m_nMaxContactCount) {
      Sorvel_SetErrorId(DIR_ERR_CONTACT_LIST_FULL);
      return -1;
    }
  }
  ItemData record;
  if (!MyCGID2ID(&record, groupId, data, false)) return -1;
  // The name key is derived from the display name, so it has to be set again wherever a record
  // gets a new name, as the rename in UpdateContactData does.
  record.m_strNameKey = Sorvel_ToKeyString(record.m_strDisplayName);
  return MyInsertContactNoCheckGroup(record, true);
}

// Contact, target group and new name are checked before anything changes. An unchanged name is
// then updated in place; a new name replaces the record by erasing it and inserting another.
int CContactGeneralModel::UpdateContactData(const std::string& oldName, const ContactGeneralItemData& data) {
  if (RefusedWhileReloading(m_bReloading)) return -1;
  if (oldName.empty() || data.m_strDisplayName.empty()) {
    Sorvel_SetErrorId(DIR_ERR_ARGS);
    return -1;
  }
  auto cit = MyFindContact(oldName);
  if (cit == m_listContact.end()) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_NOT_FOUND);
    return -1;
  }
  const int target = MyGName2Id(data.m_strGroupName);
  if (target == -1) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NOT_FOUND);
    return -1;
  }
  const bool rename = data.m_strDisplayName != oldName;
  // Tested for a rename alone, since with the same name the search would find the contact being
  // changed.
  if (rename && MyFindContact(data.m_strDisplayName) != m_listContact.end()) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_NAME_EXISTS);
    return -1;
  }
  // The result for an unchanged name is a place counted from 1 among the target group's contacts;
  // target 0 counts every contact. For a contact in group 2 that stays there, a list with groups
  // 2, 5, 2 ending at that contact gives 2.
  int n = 0;
  for (const auto& c : m_listContact) {
    if (c->m_nGroupId == target || target == 0) ++n;
    if (c->m_strDisplayName == oldName) break;
  }
  ItemData& cur = **cit;

  if (!rename) {
    // The change to the blacklist count is decided and its limit tested before the lock, then
    // applied with the other changes. A move that does not cross the blacklist's border leaves it
    // 0 and needs no limit test.
    int blackDelta = 0;
    if (cur.m_nGroupId != 1 && target == 1) {
      if (m_nBlackCount >= m_nMaxBlackCount) {
        Sorvel_SetErrorId(DIR_ERR_BLACKLIST_FULL);
        return -1;
      }
      blackDelta = 1;
    } else if (cur.m_nGroupId == 1 && target != 1) {
      // A contact leaving the blacklist starts to count against the ordinary limit.
      if (GetCurrentContactCount() >= m_nMaxContactCount) {
        Sorvel_SetErrorId(DIR_ERR_CONTACT_LIST_FULL);
        return -1;
      }
      blackDelta = -1;
    }
    std::vector<CallLogUpdateData> logs;
    bool changed = false;
    {
      std::unique_lock<CContactBookGuard> lock(m_guard);
      m_nBlackCount += blackDelta;
      // The two arrays are walked with the same index, so their order must match: office, mobile,
      // other.
      std::string ItemData::*numbers[] = {&ItemData::m_strOfficeNumber, &ItemData::m_strMobileNumber,
                                          &ItemData::m_strOtherNumber};
      const std::string* wanted[] = {&data.m_strOfficeNumber, &data.m_strMobileNumber,
                                     &data.m_strOtherNumber};
      for (int i = 0; i < 3; ++i) {
        std::string& number = cur.*numbers[i];
        if (number == *wanted[i]) continue;
        m_pKeyIndex->Invalidate();  // its entries point at the numbers
        // The old number is logged with an empty name before the assignment, because number refers
        // to the field itself. A change from 100 to 200 gives an entry for 100 without a name,
        // then one for 200 with the contact's name.
        logs.push_back(MakeUpdate(number, "", "", ""));
        number = *wanted[i];
        logs.push_back(MakeUpdate(number, "", "", cur.m_strDisplayName));
        changed = true;
      }
      if (cur.m_strRing != data.m_strRing) cur.m_strRing = data.m_strRing, changed = true;
      if (cur.m_strPhoto != data.m_strPhoto) cur.m_strPhoto = data.m_strPhoto, changed = true;
      if (cur.m_nLine != data.m_nLine) cur.m_nLine = data.m_nLine, changed = true;
      if (cur.m_nSelectedPhoto != data.m_nSelectedPhoto)
        cur.m_nSelectedPhoto = data.m_nSelectedPhoto, changed = true;
      if (cur.m_nGroupId != target) cur.m_nGroupId = target, changed = true, m_pKeyIndex->Invalidate();
      if (!m_pKeyIndex->IsValid()) m_pKeyIndex->Rebuild(m_listContact);
    }
    // The entries were collected under the lock and are handed on after it is released.
    FlushCallLog(logs);
    // Identical data causes no save. A failed save returns -1 while the new values remain in
    // memory.
    if (changed && !MySetContactDirty(true)) return -1;
    return n;
  }

  // A rename: the limits are tested as if the old record were gone.
  ItemData record;
  // The favourite flag is carried over from the old record; AddContactById passes false for a new
  // contact.
  if (!MyCGID2ID(&record, target, data, cur.m_bFavorate)) return -1;
  record.m_strNameKey = Sorvel_ToKeyString(record.m_strDisplayName);
  if (target == 1) {
    // With a maximum of 50 and 50 blacklisted, renaming one of them gives 49 and passes, while a
    // contact coming from another group gives 50 and is refused.
    if (m_nBlackCount - (cur.m_nGroupId == 1 ? 1 : 0) >= m_nMaxBlackCount) {
      Sorvel_SetErrorId(DIR_ERR_BLACKLIST_FULL);
      return -1;
    }
  } else if (GetCurrentContactCount() - (cur.m_nGroupId != 1 ? 1 : 0) >= m_nMaxContactCount) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_LIST_FULL);
    return -1;
  }
  // A full copy is taken first, because cur refers to the record that is about to be erased.
  const ItemData old(cur);
  std::vector<CallLogUpdateData> logs;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    MyEraseContactLocked(cit, &logs);
  }
  FlushCallLog(logs);
  const int result = MyInsertContactNoCheckGroup(record, true);
  // A negative result can also come with the new record already in the list, so the old one goes
  // back only when the new name is not found.
  if (result < 0 && MyFindContact(record.m_strDisplayName) == m_listContact.end()) {
    // The new record could not be made: the contact stays as it was.
    MyInsertContactNoCheckGroup(old, true);
  }
  return result;
}

// ---- Removing contacts ---------------------------------------------------------

bool CContactGeneralModel::RemoveContact(const std::string& displayName) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  auto it = MyFindContact(displayName);
  if (it == m_listContact.end()) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_NOT_FOUND);
    return false;
  }
  std::vector<CallLogUpdateData> logs;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    MyEraseContactLocked(it, &logs);
  }
  FlushCallLog(logs);
  return MySetContactDirty(true);
}

bool CContactGeneralModel::RemoveContactList(const std::list<std::string>& displayNames) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  qyxTrace(3, "--Local contact: remove from memory!");
  // A working copy, from which each name is struck off when its contact is found; the walk over
  // the book stops early once it is empty. Names without a contact stay in it and cause no error.
  std::list<std::string> left(displayNames);
  std::vector<CallLogUpdateData> logs;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    if (left.size() > 1) m_pKeyIndex->Invalidate();  // built again once, not per contact
    for (auto it = m_listContact.begin(); it != m_listContact.end() && !left.empty();) {
      auto name = std::find(left.begin(), left.end(), (*it)->m_strDisplayName);
      if (name == left.end()) {
        ++it;
        continue;
      }
      left.erase(name);
      // The following position is taken before the erase, which makes it unusable as a list
      // iterator.
      auto next = std::next(it);
      MyEraseContactLocked(it, &logs);
      it = next;
    }
    if (!m_pKeyIndex->IsValid()) m_pKeyIndex->Rebuild(m_listContact);
  }
  FlushCallLog(logs);
  bool saved = true;
  qyxTrace(3, "--Local contact: save to XML begin!");
  // When no name matched, nothing was logged, so the file is not written again and the result is
  // true.
  if (!logs.empty()) saved = MySetContactDirty(true);
  qyxTrace(3, "--Local contact: save to XML end!");
  return saved;
}

bool CContactGeneralModel::RemoveAllContacts(int groupId) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  std::vector<CallLogUpdateData> logs;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    m_pKeyIndex->Invalidate();  // built again once, not per contact
    for (auto it = m_listContact.begin(); it != m_listContact.end();) {
      auto next = std::next(it);
      // Group 0 stands for the whole book here, blacklisted contacts included. An id that no
      // contact has removes nothing.
      if (groupId == 0 || (*it)->m_nGroupId == groupId) MyEraseContactLocked(it, &logs);
      it = next;
    }
    m_pKeyIndex->Rebuild(m_listContact);
  }
  FlushCallLog(logs);
  return logs.empty() ? true : MySetContactDirty(true);
}

// ---- Moving contacts -----------------------------------------------------------

int CContactGeneralModel::IsListCanMove(const std::list<std::string>& displayNames,
                                        const std::string& groupName) {
  // Changes nothing: the answer is 0 when the list fits, -4 for an unknown group, -8 when the
  // blacklist lacks room, -7 when the ordinary groups do, and -1 during a reload.
  if (RefusedWhileReloading(m_bReloading)) return -1;
  const int target = MyGName2Id(groupName);
  if (target == -1) return -4;
  const int room =
      target == 1 ? m_nMaxBlackCount - m_nBlackCount : m_nMaxContactCount - GetCurrentContactCount();
  int need = 0;
  for (const std::string& name : displayNames) {
    auto it = MyFindContact(name);
    if (it == m_listContact.end()) continue;
    const bool inBlack = (*it)->m_nGroupId == 1;
    // A contact needs room only when it crosses the blacklist's border. Of three contacts going to
    // group 1 with two already there, one counts, so a room of 1 is enough.
    if (target == 1 ? !inBlack : inBlack) ++need;
  }
  if (need > room) return target == 1 ? -8 : -7;
  return 0;
}

int CContactGeneralModel::MoveListToGroup(const std::list<std::string>& displayNames,
                                          const std::string& groupName) {
  if (RefusedWhileReloading(m_bReloading)) return -1;
  // The whole list is checked before the first move, so a list that does not fit moves no contact
  // at all. The code serves both as the error id and as the result.
  const int check = IsListCanMove(displayNames, groupName);
  if (check != 0) {
    Sorvel_SetErrorId(check);
    return check;
  }
  const int target = MyGName2Id(groupName);
  qyxTrace(3, "--Local contact: change contact group from memory!");
  bool moved = false;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (const std::string& name : displayNames) {
      auto it = MyFindContact(name);
      // Contacts already in the target are passed over, which also keeps a name listed twice from
      // changing the blacklist count twice.
      if (it == m_listContact.end() || (*it)->m_nGroupId == target) continue;
      if ((*it)->m_nGroupId == 1) --m_nBlackCount;
      if (target == 1) ++m_nBlackCount;
      (*it)->m_nGroupId = target;
      m_pKeyIndex->Invalidate();  // it keeps every contact's group
      moved = true;
    }
    if (!m_pKeyIndex->IsValid()) m_pKeyIndex->Rebuild(m_listContact);
  }
  bool saved = true;
  qyxTrace(3, "--Local contact: save XML begin!");
  if (moved) saved = MySetContactDirty(true);
  qyxTrace(3, "--Local contact: save XML end!");
  return saved ? 0 : -1;
}

bool CContactGeneralModel::SetContactGroupId(const std::string& displayName, int groupId) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  auto it = MyFindContact(displayName);
  if (it == m_listContact.end()) {
    Sorvel_SetErrorId(DIR_ERR_CONTACT_NOT_FOUND);
    return false;
  }
  if (MyFindGroup(groupId) == nullptr) {
    Sorvel_SetErrorId(DIR_ERR_GROUP_NOT_FOUND);
    return false;
  }
  // Already in that group: success without a save, and the blacklist count stays as it is.
  if ((*it)->m_nGroupId == groupId) return true;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    // Must read the old group before it is overwritten below.
    if ((*it)->m_nGroupId == 1) --m_nBlackCount;
    if (groupId == 1) ++m_nBlackCount;
    (*it)->m_nGroupId = groupId;
    m_pKeyIndex->Invalidate();  // it keeps every contact's group
    m_pKeyIndex->Rebuild(m_listContact);
  }
  return MySetContactDirty(true);
}

// ---- Favourites ----------------------------------------------------------------

bool CContactGeneralModel::ToFavorateList(const std::list<std::string>& displayNames) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  qyxTrace(3, "--Local contact: change contact favorate from memory!");
  bool changed = false;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (const std::string& name : displayNames) {
      auto it = MyFindContact(name);
      // Skipping contacts already marked keeps m_nFavorateCount in step with the flags, even when
      // a name is listed twice.
      if (it == m_listContact.end() || (*it)->m_bFavorate) continue;
      (*it)->m_bFavorate = true;
      ++m_nFavorateCount;
      changed = true;
    }
  }
  bool saved = true;
  qyxTrace(3, "--Local contact: save XML begin!");
  if (changed) saved = MySetContactDirty(true);
  qyxTrace(3, "--Local contact: save XML end!");
  return saved;
}

bool CContactGeneralModel::RemoveFavorateList(const std::list<std::string>& displayNames) {
  if (RefusedWhileReloading(m_bReloading)) return false;
  qyxTrace(3, "--Local contact: remove favorate list from memory!");
  bool changed = false;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (const std::string& name : displayNames) {
      auto it = MyFindContact(name);
      // The mirror of ToFavorateList: an unmarked contact must not lower the count.
      if (it == m_listContact.end() || !(*it)->m_bFavorate) continue;
      (*it)->m_bFavorate = false;
      --m_nFavorateCount;
      changed = true;
    }
  }
  bool saved = true;
  qyxTrace(3, "--Local contact: save XML begin!");
  if (changed) saved = MySetContactDirty(true);
  qyxTrace(3, "--Local contact: save XML end!");
  return saved;
}

bool CContactGeneralModel::RemoveAllFavorates() {
  if (RefusedWhileReloading(m_bReloading)) return false;
  bool changed = false;
  {
    std::unique_lock<CContactBookGuard> lock(m_guard);
    for (auto& c : m_listContact) {
      if (!c->m_bFavorate) continue;
      c->m_bFavorate = false;
      changed = true;
    }
    // Every flag has just been cleared, so the count is set outright instead of being lowered per
    // contact.
    m_nFavorateCount = 0;
  }
  return changed ? MySetContactDirty(true) : true;
}

}  // namespace NS_DIRECTORY
