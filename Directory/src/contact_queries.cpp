// The read-only side of the local address book: group and contact pages,
// favourites, lookups by name, position and number, and the export.
// None of them changes the book or records an error id.
#include <iterator>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include "Directory/contact_general_model.h"
#include "Sorvel/mediafile.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "qyx/xmlwrite.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

namespace {
// GetContactListById puts this picture into the rows it returns in place of the contact's own
// photo; GetFavorateList leaves the row as MyID2CGID filled it.
const char kContactIcon[] = "/phone/resource/theme/default/image/general/general_contact.png";
// Target of ExportContactAndGroup when its caller passes an empty path.
const char kExportPath[] = "/config/data/contact_xported.xml";

// Group 0 stands for the whole book without the blacklist, so it takes contacts of any group but
// 1. A contact with m_nGroupId 5 is a member of both 0 and 5, while one with m_nGroupId 1 is a
// member of 1 alone.
bool IsMember(const CContactGeneralModel::ItemData& c, int groupId) {
  return groupId == 0 ? c.m_nGroupId != 1 : c.m_nGroupId == groupId;
}
}  // namespace

// ---- Groups ------------------------------------------------------------------

namespace {

// One page of the groups shown (the blacklist only when its display switch is
// on): the rows of the window go into the caller's list through makeRow, the
// total counts every group shown.
template <class List, class MakeRow>
bool GroupPage(const CContactGeneralModel::GroupList& groups, List* list, MakeRow makeRow) {
  const int size = static_cast<int>(groups.size());
  int from = 0, to = 0;
  // A refused window ends the call before the list is touched, so its total keeps the value the
  // caller had there.
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, size)) return false;
  const bool showBlack = kolbrin_GetConfigInt("HistoryBlackListShowSwitch") == 1;
  // Two counters run side by side: n is the place inside the window and stops at its end, shown
  // goes on to the last group. With from 1, to 3 and five groups shown, makeRow gets the second
  // and third group, n stops at 3 and the total becomes 5.
  int n = 0;
  int shown = 0;
  for (const auto& g : groups) {
    // Skipped before both counters, so a hidden blacklist neither takes a place on the page nor
    // adds to the total.
    if (g->m_nGroupId == 1 && !showBlack) continue;
    ++shown;
    if (n >= to) continue;  // still counted for the total
    if (n >= from) makeRow(*g);
    ++n;
  }
  list->m_nTotalCount = shown;
  return true;
}

}  // namespace

// Rows are added behind whatever the caller's list already holds. A group that MyGD2CGD refuses
// still uses up its place, so the page can be shorter than its window while the total counts that
// group. The unnamed flag has no effect.
bool CContactGeneralModel::GetGroupList(ContactGroupListData* list, bool) const {
  if (list == nullptr) return false;
  CReadGuard guard(*this);
  return GroupPage(m_listGroup, list, [&](const GroupData& g) {
    ContactGroupData row;
    if (MyGD2CGD(&row, g)) list->m_listData.push_back(row);
  });
}

// Copies only name and id, without the conversion GetGroupList uses, so each group in the window
// gives a row.
bool CContactGeneralModel::GetGroupSimpleList(ContactGroupSimpleListData* list) const {
  if (list == nullptr) return false;
  CReadGuard guard(*this);
  return GroupPage(m_listGroup, list, [&](const GroupData& g) {
    ContactGroupSimpleData row;
    row.m_strDisplayName = g.m_strDisplayName;
    row.m_nGroupId = g.m_nGroupId;
    list->m_listData.push_back(row);
  });
}

bool CContactGeneralModel::IsGroupExist(const std::string& displayName) const {
  return MyFindGroupByName(displayName) != nullptr;
}

int CContactGeneralModel::GetGroupIdByGroupName(const std::string& displayName) const {
  return MyGName2Id(displayName);
}

int CContactGeneralModel::GetGIdByGName(const std::string& displayName) const {
  return MyGName2Id(displayName);
}

// A negative id is refused before the lookup, because -1 is what a reset record carries when it
// has no group.
bool CContactGeneralModel::GetGroupDataById(ContactGroupData* out, int groupId) const {
  if (out == nullptr || groupId < 0) return false;
  const GroupData* g = MyFindGroup(groupId);
  return g != nullptr && MyGD2CGD(out, *g);
}

// The index is the place in m_listGroup, counted from 0, not a group id. An index outside the list
// gives an empty name. std::list has no random access, so the entry is reached by walking from the
// front.
std::string CContactGeneralModel::GetGroupNameByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(m_listGroup.size())) return std::string();
  auto it = m_listGroup.begin();
  std::advance(it, index);
  return (*it)->m_strDisplayName;
}

// Goes by place, not by id: the blacklist is expected at the end of m_listGroup, where LoadGroup
// puts it. With five groups, index 4 is the one that answers true. Code that reorders the groups
// must keep it last.
bool CContactGeneralModel::IsBlacklistIndex(int index) const {
  return index + 1 == static_cast<int>(m_listGroup.size());
}

// ---- Contact pages ---------------------------------------------------------------

bool CContactGeneralModel::GetContactList(ContactGeneralItemListData* list,
                                          const std::string& groupName) const {
  if (list == nullptr || groupName.empty()) return false;
  // Only the name is resolved here; a negative id means no such group, and GetContactListById
  // takes the read guard and does the paging.
  const int id = MyGName2Id(groupName);
  if (id < 0) return false;
  return GetContactListById(list, id);
}

bool CContactGeneralModel::GetContactListById(ContactGeneralItemListData* list, int groupId) const {
  // The group has to exist even when it has no contacts: an unknown id is a failure, not an empty
  // page.
  if (list == nullptr || groupId < 0 || MyFindGroup(groupId) == nullptr) return false;
  CReadGuard guard(*this);
  int from = 0, to = 0;
  // The number of members is not known yet, so the window is worked out against the size of the
  // whole book.
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet,
                                static_cast<int>(m_listContact.size())))
    return false;
  int n = 0;
  for (const auto& c : m_listContact) {
    if (!IsMember(*c, groupId)) continue;
    // The loop does not stop at the end of the window, because n must end as the number of members
    // for the total. A member that MyID2CGID refuses gives no row but still advances n, which
    // keeps page borders the same from call to call.
    if (n >= from && n < to) {
      ContactGeneralItemData row;
      if (MyID2CGID(&row, *c)) {
        row.m_strPhoto = kContactIcon;
        list->m_listData.push_back(row);
      }
    }
    ++n;
  }
  list->m_nTotalCount = n;
  return true;
}

bool CContactGeneralModel::GetFavorateList(ContactGeneralItemListData* list) const {
  if (list == nullptr) return false;
  CReadGuard guard(*this);
  int from = 0, to = 0;
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet,
                                static_cast<int>(m_listContact.size())))
    return false;
  int n = 0;
  for (const auto& c : m_listContact) {
    if (!c->m_bFavorate) continue;
    // Stopping early is possible here, unlike in GetContactListById, since the total is taken from
    // m_nFavorateCount and not from n. That count therefore has to be kept in step with the
    // m_bFavorate flags by whatever changes them.
    if (n >= to) break;
    if (n >= from) {
      ContactGeneralItemData row;
      if (MyID2CGID(&row, *c)) list->m_listData.push_back(row);
    }
    ++n;
  }
  list->m_nTotalCount = m_nFavorateCount;
  return true;
}

// ---- Single contacts --------------------------------------------------------------

const CContactGeneralModel::ItemData* CContactGeneralModel::MyFindContactByName(
    const std::string& name) const {
  // Names are compared exactly, letter case included, and the first match in book order is
  // returned. An empty name matches nobody. The record stays owned by the book, so the pointer
  // must not be kept once the entry may be removed.
  if (name.empty()) return nullptr;
  for (const auto& c : m_listContact)
    if (c->m_strDisplayName == name) return c.get();
  return nullptr;
}

bool CContactGeneralModel::GetContactData(ContactGeneralItemData* out, const std::string& displayName) const {
  const ItemData* c = MyFindContactByName(displayName);
  return c != nullptr && MyID2CGID(out, *c);
}

bool CContactGeneralModel::IsContactExist(const std::string& displayName) const {
  return MyFindContactByName(displayName) != nullptr;
}

int CContactGeneralModel::GetContactGroupId(const std::string& displayName) const {
  const ItemData* c = MyFindContactByName(displayName);
  // -1 for an unknown name is the same value ItemData::Reset gives a contact without a group.
  return c ? c->m_nGroupId : -1;
}

std::string CContactGeneralModel::GetGroupRingByContact(const std::string& displayName) const {
  const ItemData* c = MyFindContactByName(displayName);
  if (c == nullptr) return std::string();
  const GroupData* g = MyFindGroup(c->m_nGroupId);
  return g ? g->m_strDisplayName : std::string();
}

// ---- By number ------------------------------------------------------------------

const CContactGeneralModel::ItemData* CContactGeneralModel::MyFindContactByNumber(const char* number) const {
  // Null or empty text finds nobody, which also keeps contacts with a blank number field from
  // matching. The rest is a full comparison without any normalising: "555-0100" does not find a
  // stored "5550100". If contacts share a number, the first in book order answers for all the
  // lookups below.
  if (number == nullptr || *number == '\0') return nullptr;
  for (const auto& c : m_listContact)
    if (c->m_strMobileNumber == number || c->m_strOfficeNumber == number || c->m_strOtherNumber == number)
      return c.get();
  return nullptr;
}

bool CContactGeneralModel::GetContactDataByNumber(ContactGeneralItemData* out, const char* number) const {
  if (out == nullptr) return false;
  const ItemData* c = MyFindContactByNumber(number);
  return c != nullptr && MyID2CGID(out, *c);
}

std::string CContactGeneralModel::GetContactNameByPhoneNumber(const char* number) const {
  const ItemData* c = MyFindContactByNumber(number);
  return c ? c->m_strDisplayName : std::string();
}

// Gives the photo path stored in the contact, not the general icon of the list pages. The second
// parameter is not used.
std::string CContactGeneralModel::GetContactImageByNumber(const char* number, const char*) const {
  const ItemData* c = MyFindContactByNumber(number);
  return c ? c->m_strPhoto : std::string();
}

std::string CContactGeneralModel::GetContactRingByNumber(const char* number, const char*) const {
  const ItemData* c = MyFindContactByNumber(number);
  if (c == nullptr) return std::string();
  std::string ring;
  // The contact's own ring counts only while its file exists at the real path. If it is unset or
  // the file has gone, the ring of the contact's group is returned as stored, with no such test;
  // without a group the result is empty.
  if (!c->m_strRing.empty() && QYX_MiscHelper::pathFileExist(qyx::RealPath(c->m_strRing))) {
    ring = c->m_strRing;
    qyxTrace(3, "The ring path in contact is: %s", ring.c_str());
  } else if (const GroupData* g = MyFindGroup(c->m_nGroupId)) {
    ring = g->m_strRing;
    qyxTrace(3, "The ring path in group is: %s", ring.c_str());
  }
  qyxTrace(3, "After locate ring, the path is: %s", ring.c_str());
  return ring;
}

// An unknown number is not blacklisted; group 1 is the blacklist.
bool CContactGeneralModel::IsBlackContactNumber(const char* number) const {
  const ItemData* c = MyFindContactByNumber(number);
  return c != nullptr && c->m_nGroupId == 1;
}

// ---- Export ---------------------------------------------------------------------

bool CContactGeneralModel::ExportContactAndGroup(std::string path) const {
  if (path.empty()) path = kExportPath;
  // Nodes come from the document's own pool and go with it, so nothing is freed by hand on any way
  // out.
  rapidxml::xml_document<> doc;
  // Written as the import reads it back: up to a NUL, as valid UTF-8.
  auto attr = [&doc](rapidxml::xml_node<>* n, const char* name, const std::string& value) {
    // Without a NUL, find gives npos and substr keeps the whole value.
    std::string v = value.substr(0, value.find('\0'));
    qyx::RepairUtf8(&v);
    qyx::AppendXmlAttribute(doc, n, name, v);
  };
  // The whole declaration is passed as the node's name, which rapidxml prints between the question
  // marks.
  doc.append_node(doc.allocate_node(rapidxml::node_pi, "xml version='1.0' encoding='utf-8'"));
  // Groups and contacts are two top-level elements of one document, which rapidxml accepts both
  // when printing and when parsing.
  rapidxml::xml_node<>* groups = doc.allocate_node(rapidxml::node_element, "root_group");
  doc.append_node(groups);
  rapidxml::xml_node<>* contacts = doc.allocate_node(rapidxml::node_element, "root_contact");
  doc.append_node(contacts);
  for (const auto& g : m_listGroup) {
    rapidxml::xml_node<>* n = doc.allocate_node(rapidxml::node_element, "group");
    attr(n, "display_name", g->m_strDisplayName);
    attr(n, "ring", g->m_strRing);
    groups->append_node(n);
  }
  for (const auto& c : m_listContact) {
    const GroupData* g = MyFindGroup(c->m_nGroupId);
    rapidxml::xml_node<>* n = doc.allocate_node(rapidxml::node_element, "contact");
    attr(n, "display_name", c->m_strDisplayName);
    attr(n, "office_number", c->m_strOfficeNumber);
    attr(n, "mobile_number", c->m_strMobileNumber);
    attr(n, "other_number", c->m_strOtherNumber);
    attr(n, "ring", c->m_strRing);
    // The group goes out by name, not by number: a contact in group 5 called "Family" gets
    // group_id_name "Family". This differs from the contact file LoadItem reads, where the same
    // attribute holds the numeric id. A contact whose group is not found gets an empty value.
    attr(n, "group_id_name", g ? g->m_strDisplayName : std::string());
    attr(n, "default_photo", c->m_strPhoto);
    attr(n, "is_favorate", c->m_bFavorate ? "1" : "0");
    contacts->append_node(n);
  }
  std::string printed;
  rapidxml::print(std::back_inserter(printed), doc, 0);
  // A CR can only come from a value: kept as a character reference.
  std::string text;
  text.reserve(printed.size());
  // An XML reader turns a raw CR into a line feed, so the character would be lost on the way back
  // in.
  for (char ch : printed) {
    if (ch == '\r')
      text += "&#13;";
    else
      text += ch;
  }
  if (!qyx::WriteFileAtomic(path, text.data(), text.size())) {
    qyxWarningMessage(0, __FILE__, __LINE__,
                      "CContactGeneralModel::ExportContactAndGroup cannot write the file");
    return false;
  }
  return true;
}

}  // namespace NS_DIRECTORY
