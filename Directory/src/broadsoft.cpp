// BroadSoft phonebook: source list, URLs, downloads, parse, pages and copies
// into the local book.
#include "Directory/broadsoft.h"

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <rapidxml/rapidxml.hpp>
#include <utility>

#include "Directory/contact_controller.h"
#include "Directory/contact_records.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "remote_parser.h"
#include "ressic/ressic.h"
#include "velmora/velmora.h"

namespace NS_DIRECTORY {

namespace {

const char* const kConfigDir = "/config/data/";
const char* const kConfigName = "broadsoft_phonebook_list.xml";
// MyPreLoadConfigure takes a list whose root has any other name as invalid and writes an empty one
// over it, so changing this name would discard the sources already configured on a phone.
const char* const kRootName = "root_broadsoft_phonebook";
const char* const kTempDir = "/tmp/";
const char* const kTempBase = "BroadSoftDirectory";
// The source list holds passwords: readable by its owner only.
const int kConfigMode = 0600;

// States of one downloaded list. MyMakeReadyForDownload puts a new, failed or cancelled list to
// READY, MyExecDownload starts only a READY one, and OnTaskActionCallback ends it as SUCCEED or
// FAILED. GetListStatus hands the numbers out, so they must keep their values.
enum { FDS_READY = 1, FDS_DOWNLOADING = 2, FDS_SUCCEED = 3, FDS_FAILED = 4, FDS_CANCELED = 5 };

std::string ConfigPath() { return std::string(kConfigDir) + kConfigName; }

std::string Attr(const TiXmlElement* e, const char* name) {
  // TinyXML returns null for an absent attribute, and a std::string must not be built from null;
  // an absent attribute therefore reads like an empty one.
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// The attribute names must stay the ones MyInit reads back, otherwise a saved value is lost at the
// next load.
void SetItemAttributes(TiXmlElement* e, const BroadSoftConfigItem& item) {
  e->SetAttribute("name", item.m_strName.c_str());
  e->SetAttribute("server", item.m_strServer.c_str());
  e->SetAttribute("port", item.m_strPort.c_str());
  e->SetAttribute("user_name", item.m_strUserName.c_str());
  e->SetAttribute("password", item.m_strPassword.c_str());
}

// Writes the list (declaration, root, one item per slot) with owner-only access.
bool WriteSourceList(const std::string& path, const std::string& displayName,
                     const std::vector<BroadSoftConfigItem>& items) {
  TiXmlDocument doc;
  // LinkEndChild passes ownership to the parent, so the document frees the declaration, the root
  // and the items; nothing is deleted here.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement(kRootName);
  root->SetAttribute("display_name", displayName.c_str());
  doc.LinkEndChild(root);
  for (const BroadSoftConfigItem& item : items) {
    TiXmlElement* e = new TiXmlElement("item");
    SetItemAttributes(e, item);
    root->LinkEndChild(e);
  }
  // Printed to memory first because the write takes the whole text together with the file mode,
  // which TinyXML's own SaveFile cannot set.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string text = printer.Str();
  return qyx::WriteFileAtomic(path, text.data(), text.size(), kConfigMode);
}

typedef rapidxml::xml_node<char> XNode;

// One text read from an answer, still in the file's buffer: a field of the
// current entry, or (text null) the start of a new entry.
struct FieldText {
  // Points into the buffer MyLoadDataFromFile read the answer into. MakeEntries has to copy the
  // text before that buffer is released.
  const char* text;
  std::uint32_t size;
  int field;  // a kGroupFields index, kPersonalName/Number, or kStartGroup/kStartPersonal
};

// The start marks are negative, so they never equal an index into kGroupFields. The two personal
// fields do share 0 and 1 with the first two group fields; MakeEntries tells them apart by the
// kind of entry that is open.
enum { kStartGroup = -1, kStartPersonal = -2, kPersonalName = 0, kPersonalNumber = 1 };

// GroupFieldIndex finds an element's row here and MakeEntries writes through that row's member
// pointer, so a new field needs just one more row for parsing. It also needs a line in
// ContactBroadSoftGroup::operator=, on which Reset depends. The order is free, as an index lives
// only during one parse.
const std::pair<const char*, std::string ContactBroadSoftGroup::*> kGroupFields[] = {
    {"lastName", &ContactBroadSoftGroup::m_strLastName},
    {"firstName", &ContactBroadSoftGroup::m_strFirstName},
    {"userId", &ContactBroadSoftGroup::m_strUserId},
    {"groupId", &ContactBroadSoftGroup::m_strGroupId},
    {"number", &ContactBroadSoftGroup::m_strNumber},
    {"extension", &ContactBroadSoftGroup::m_strExtension},
    {"mobile", &ContactBroadSoftGroup::m_strMobile},
    {"yahooId", &ContactBroadSoftGroup::m_strYahooId},
    {"paper", &ContactBroadSoftGroup::m_strPaper},
    {"emailAddress", &ContactBroadSoftGroup::m_strEmailAddress},
    {"title", &ContactBroadSoftGroup::m_strTitle},
    {"location", &ContactBroadSoftGroup::m_strLocation},
    {"addressLine1", &ContactBroadSoftGroup::m_strAddressLine1},
    {"addressLine2", &ContactBroadSoftGroup::m_strAddressLine2},
    {"city", &ContactBroadSoftGroup::m_strCity},
    {"state", &ContactBroadSoftGroup::m_strState},
    {"zip", &ContactBroadSoftGroup::m_strZip},
    {"country", &ContactBroadSoftGroup::m_strCountry},
    {"department", &ContactBroadSoftGroup::m_strDepartment},
};

// RapidXml gives a name with its length, so the lengths are compared first; that also keeps memcmp
// within both texts. The match is exact and case-sensitive: "names" is not "name".
bool NameIs(const XNode* node, const char* name) {
  const std::size_t n = std::strlen(name);
  return node->name_size() == n && std::memcmp(node->name(), name, n) == 0;
}

// True when the answer holds no comment, CDATA section, DOCTYPE or
// processing instruction after its first element: then an element's text
// is never split into parts, and the parse can do without the separate
// text nodes (the element's value is its one text). Otherwise the text
// nodes are kept, so an element whose text is split reads as before.
bool TextNeverSplit(const std::vector<char>& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  // Turns true at the first tag that is neither a declaration nor markup starting with an
  // exclamation mark. An XML declaration ahead of the root is thus accepted, while the same kind
  // of tag after the root has opened gives false.
  bool inElements = false;
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
    if (++p >= end) break;
    // Gives false even ahead of the root, where no element text could be split. That costs only
    // the extra text nodes of the fuller parse, not a different result.
    if (*p == '!') return false;
    if (*p == '?') {
      if (inElements) return false;
    } else {
      inElements = true;
    }
  }
  return true;
}

// The text of an element whose only child is one text (or CDATA) node;
// empty otherwise. Without text nodes: its value when it has no child.
bool ContentText(const XNode* node, bool textNodes, const char** text, std::size_t* size) {
  // Both modes must agree. The plain text Ann gives "Ann" with size 3 in either one, and Ann
  // followed by a child element gives false in either one. An empty element is false too, so it
  // never replaces a text read earlier for the same field and never adds a text of size 0.
  const XNode* child = node->first_node();
  if (!textNodes) {
    if (child != nullptr) return false;
    *text = node->value();
    *size = node->value_size();
    return *size != 0;
  }
  // Exactly one child is required. RapidXml leaves a comment out of the tree by default, so a text
  // with a comment in its middle arrives as two data nodes and counts as empty.
  if (child == nullptr || child->next_sibling() != nullptr) return false;
  if (child->type() != rapidxml::node_data && child->type() != rapidxml::node_cdata) return false;
  *text = child->value();
  *size = child->value_size();
  return *size != 0;
}

int GroupFieldIndex(const XNode* field) {
  for (std::size_t i = 0; i < sizeof kGroupFields / sizeof kGroupFields[0]; ++i)
    if (NameIs(field, kGroupFields[i].first)) return static_cast<int>(i);
  // An element without a row in the table; ReadGroupFields leaves it out.
  return -1;
}

void AddField(std::vector<FieldText>* out, const char* text, std::size_t size, int field) {
  out->push_back(FieldText{text, static_cast<std::uint32_t>(size), field});
}

// The fields of one group entry: its text children, and unless nested those
// of an "additionalDetails" child (where servers put mobile, e-mail and the
// like).
void ReadGroupFields(const XNode* entry, bool nested, bool textNodes, std::vector<FieldText>* out) {
  // The flag decides whether an "additionalDetails" child is opened. The recursive call passes
  // true, so the recursion is at most one level deep whatever the answer holds.
  for (const XNode* field = entry->first_node(); field; field = field->next_sibling()) {
    if (field->type() != rapidxml::node_element) continue;
    if (!nested && NameIs(field, "additionalDetails")) {
      // The details are read at the point where they stand, so when a field occurs both inside and
      // outside of them, the one later in the document wins in MakeEntries.
      ReadGroupFields(field, true, textNodes, out);
      continue;
    }
    const char* text = nullptr;
    std::size_t size = 0;
    if (!ContentText(field, textNodes, &text, &size)) continue;
    const int index = GroupFieldIndex(field);
    if (index >= 0) AddField(out, text, size, index);
  }
}

// Entries of one directory node in document order. A group directory's
// entries are its "entry" children and, as real servers answer, the
// "directoryDetails" children of its "groupDirectory" children.
void ReadEntries(const XNode* dir, bool group, bool textNodes, std::vector<FieldText>* out) {
  for (const XNode* entry = dir->first_node(); entry; entry = entry->next_sibling()) {
    if (entry->type() != rapidxml::node_element) continue;
    if (group && NameIs(entry, "groupDirectory")) {
      for (const XNode* d = entry->first_node("directoryDetails"); d;
           d = d->next_sibling("directoryDetails")) {
        if (d->type() != rapidxml::node_element) continue;
        // The mark goes out before any field is looked at, so an entry with no known field still
        // becomes an entry, with all texts empty and the sort key ",".
        AddField(out, nullptr, 0, kStartGroup);
        ReadGroupFields(d, false, textNodes, out);
      }
      continue;
    }
    if (!NameIs(entry, "entry")) continue;
    if (group) {
      AddField(out, nullptr, 0, kStartGroup);
      // Passing true keeps "additionalDetails" closed for this form of entry; only the
      // "directoryDetails" form above has it opened.
      ReadGroupFields(entry, true, textNodes, out);  // only its own text children
      continue;
    }
    AddField(out, nullptr, 0, kStartPersonal);
    for (const XNode* field = entry->first_node(); field; field = field->next_sibling()) {
      if (field->type() != rapidxml::node_element) continue;
      const char* text = nullptr;
      std::size_t size = 0;
      if (!ContentText(field, textNodes, &text, &size)) continue;
      if (NameIs(field, "name")) {
        AddField(out, text, size, kPersonalName);
      } else if (NameIs(field, "number")) {
        AddField(out, text, size, kPersonalNumber);
      }
    }
  }
}

// The entries the texts describe, in document order; a field read twice
// keeps its later text.
void MakeEntries(const std::vector<FieldText>& fields, std::vector<ContactBroadSoftItemBase*>* out) {
  // At most one of the two pointers is set at a time: each start mark clears both and then opens
  // one, and the fields that follow belong to that entry until the next mark. The new objects
  // belong to whoever holds the output vector, which does not free them by itself.
  ContactBroadSoftGroup* group = nullptr;
  ContactBroadSoftPersonal* personal = nullptr;
  for (const FieldText& f : fields) {
    if (f.text == nullptr) {
      group = nullptr;
      personal = nullptr;
      if (f.field == kStartGroup) {
        group = new ContactBroadSoftGroup;
        out->push_back(group);
      } else {
        personal = new ContactBroadSoftPersonal;
        out->push_back(personal);
      }
    } else if (group != nullptr) {
      (group->*(kGroupFields[f.field].second)).assign(f.text, f.size);
    } else if (personal != nullptr) {
      (f.field == kPersonalName ? personal->m_strName : personal->m_strNumber).assign(f.text, f.size);
    }
  }
}

}  // namespace

// ---- items -----------------------------------------------------------------

std::string ContactBroadSoftItemBase::GetSortKey() const {
  // The casts rely on the type value matching the real class. A group's key is last name, comma,
  // first name, the same text MyCopyList shows: "Smith" and "Ann" give "Smith,Ann". The comma
  // stays when a part is empty, so a group without a last name sorts under ",".
  if (m_nType == TYPE_GROUP) {
    const auto* g = static_cast<const ContactBroadSoftGroup*>(this);
    return g->m_strLastName + "," + g->m_strFirstName;
  }
  if (m_nType == TYPE_PERSONAL) return static_cast<const ContactBroadSoftPersonal*>(this)->m_strName;
  return "";
}

// Copies the texts one by one and leaves the base's type alone, as both sides are groups already.
// A new member has to be added here by hand.
ContactBroadSoftGroup& ContactBroadSoftGroup::operator=(const ContactBroadSoftGroup& o) {
  m_strLastName = o.m_strLastName;
  m_strFirstName = o.m_strFirstName;
  m_strUserId = o.m_strUserId;
  m_strGroupId = o.m_strGroupId;
  m_strExtension = o.m_strExtension;
  m_strNumber = o.m_strNumber;
  m_strMobile = o.m_strMobile;
  m_strYahooId = o.m_strYahooId;
  m_strPaper = o.m_strPaper;
  m_strEmailAddress = o.m_strEmailAddress;
  m_strTitle = o.m_strTitle;
  m_strLocation = o.m_strLocation;
  m_strAddressLine1 = o.m_strAddressLine1;
  m_strAddressLine2 = o.m_strAddressLine2;
  m_strCity = o.m_strCity;
  m_strState = o.m_strState;
  m_strZip = o.m_strZip;
  m_strCountry = o.m_strCountry;
  m_strDepartment = o.m_strDepartment;
  return *this;
}

// Assigns a fresh object, so it clears exactly the fields the assignment operator copies.
void ContactBroadSoftGroup::Reset() { *this = ContactBroadSoftGroup(); }

// Null or an entry of another type gives null, so callers can try one conversion after the other
// without asking for the type first.
ContactBroadSoftGroup* Base2Group(ContactBroadSoftItemBase* item) {
  return item && item->GetType() == ContactBroadSoftItemBase::TYPE_GROUP
             ? static_cast<ContactBroadSoftGroup*>(item)
             : nullptr;
}

ContactBroadSoftPersonal* Base2Personal(ContactBroadSoftItemBase* item) {
  return item && item->GetType() == ContactBroadSoftItemBase::TYPE_PERSONAL
             ? static_cast<ContactBroadSoftPersonal*>(item)
             : nullptr;
}

// Keeps letters, digits and the four marks - . _ ~ and writes each other byte as % and two
// upper-case hex digits: "a b" becomes "a%20b". It works on bytes, so a character that takes two
// bytes in UTF-8 becomes two such groups.
std::string BroadSoftEncodeQueryValue(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The byte must be unsigned: where char is signed, 0xC3 would be negative and the shift below
  // would index outside the digit table. As unsigned it gives 12 and 3, so "%C3".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The list owns its entries, so deleting a list ends the life of each pointer
// GetBroadSoftContactByIndex gave out for it.
CContactBroadSoftModel::ListItemData::~ListItemData() {
  for (ContactBroadSoftItemBase* item : m_listItem) delete item;
}

// ---- model: source list ----------------------------------------------------

CContactBroadSoftModel::CContactBroadSoftModel() { MyInit(); }

CContactBroadSoftModel::~CContactBroadSoftModel() {
  // Leaves the pending downloads alone, since ReloadConfigure uses it too while downloads may be
  // running. The creator's reference of each one is therefore dropped separately here.
  MyFinal();
  // Results still on their way are dropped by the bus with this receiver.
  for (auto& p : m_mapPending) TaskAction_DestroyNetworkFileAction(p.first);
  m_mapPending.clear();
}

void CContactBroadSoftModel::MyInit() {
  m_vConfig.reserve(kSlotCount);
  const std::string path = ConfigPath();
  // On failure the slot vector stays empty, and every slot number is then out of range for the
  // getters below.
  if (!MyPreLoadConfigure(path)) return;
  TiXmlDocument doc;
  if (!qyx::LoadTinyXmlFile(&doc, path) || doc.RootElement() == nullptr) return;
  const TiXmlElement* root = doc.RootElement();
  m_strDisplayName = Attr(root, "display_name");
  // A slot is the item's position in the file, so an unnamed item still takes one. Items beyond
  // kSlotCount are ignored, and missing ones are filled up with empty slots after the loop.
  for (const TiXmlElement* e = root->FirstChildElement("item"); e && m_vConfig.size() < kSlotCount;
       e = e->NextSiblingElement("item")) {
    BroadSoftConfigItem* item = new BroadSoftConfigItem;
    item->m_strName = Attr(e, "name");
    item->m_strServer = Attr(e, "server");
    item->m_strPort = Attr(e, "port");
    item->m_strUserName = Attr(e, "user_name");
    item->m_strPassword = Attr(e, "password");
    m_vConfig.push_back(item);
  }
  while (m_vConfig.size() < kSlotCount) m_vConfig.push_back(new BroadSoftConfigItem);
}

// Frees slots and lists and forgets an unsaved change, but keeps m_mapPending: a result that
// arrives later finds no list with its action and is only cleaned up.
void CContactBroadSoftModel::MyFinal() {
  for (BroadSoftConfigItem* item : m_vConfig) delete item;
  m_vConfig.clear();
  MyClearLists();
  m_strDisplayName.clear();
  m_bDirty = false;
}

void CContactBroadSoftModel::MyClearLists() {
  // May run while downloads are on their way. The callback looks the list up again by key and
  // compares the action, so it never touches a deleted list.
  for (auto& entry : m_mapList) delete entry.second;
  m_mapList.clear();
}

bool CContactBroadSoftModel::MyPreLoadConfigure(const std::string& path) {
  TiXmlDocument doc;
  // Only the root's name decides. A file that is missing, cannot be parsed or has another root is
  // replaced by an empty list; one that passes is parsed a second time by MyInit.
  if (qyx::LoadTinyXmlFile(&doc, path) && doc.RootElement() &&
      std::string(doc.RootElement()->Value()) == kRootName)
    return true;
  qyxTrace(3, "The broadsoft config invalid, so we recreate it!");
  if (!MyCreateConfigure(path)) {
    const std::string text = "Fail to Preload broadsoft config file " + path + "!";
    qyxWarningMessage(0, "ContactBroadSoftModel", 503, text.c_str());
    return false;
  }
  return true;
}

bool CContactBroadSoftModel::MyCreateConfigure(const std::string& path) {
  return WriteSourceList(path, "", std::vector<BroadSoftConfigItem>(kSlotCount));
}

bool CContactBroadSoftModel::MySaveConfigure() {
  // Saves copies of all slots, unnamed ones included, so that each source keeps its slot number at
  // the next load.
  std::vector<BroadSoftConfigItem> items;
  for (const BroadSoftConfigItem* item : m_vConfig) items.push_back(*item);
  while (items.size() < kSlotCount) items.emplace_back();
  return WriteSourceList(ConfigPath(), m_strDisplayName, items);
}

bool CContactBroadSoftModel::SetConfigDataByIndex(int slot, const BroadSoftConfigItem& item) {
  if (slot >= 0 && slot < static_cast<int>(m_vConfig.size())) {
    *m_vConfig[static_cast<std::size_t>(slot)] = item;
    m_bDirty = true;
  }
  // The flag, not the slot, decides about the write. An out-of-range slot changes nothing and
  // normally ends here with false, but after a failed save such a call still writes the earlier
  // change.
  if (!m_bDirty) return false;
  if (!MySaveConfigure()) {
    qyxTrace(1, "CContactBroadSoftModel::SetConfigDataByIndex saving the source list failed");
    return false;  // stays dirty: the next change writes it again
  }
  m_bDirty = false;
  return true;
}

bool CContactBroadSoftModel::ReloadConfigure() {
  MyFinal();
  // The key named a list that is now gone. Until a page is opened again, CancelDownload and
  // GetBroadSoftContactByIndex find no list for it.
  m_strCurrentUrl.clear();
  MyInit();
  return true;
}

// Needs both the switch set to 1 and at least one slot with a name. The name alone makes a slot
// count as configured; a named slot without a server is refused only when it is opened, with
// result 6.
bool CContactBroadSoftModel::IsBroadSoftPhoneBookConfigured() const {
  if (kolbrin_GetConfigInt("BDDirectoryShowSwitch") != 1) return false;
  for (const BroadSoftConfigItem* item : m_vConfig)
    if (!item->m_strName.empty()) {
      qyxTrace(3, "--BroadSoft, has configred!");
      return true;
    }
  return false;
}

bool CContactBroadSoftModel::IsItemConfigured(int slot) const {
  return slot >= 0 && slot < static_cast<int>(m_vConfig.size()) &&
         !m_vConfig[static_cast<std::size_t>(slot)]->m_strName.empty();
}

std::string CContactBroadSoftModel::GetConfiguredItemName(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(m_vConfig.size())) return "";
  return m_vConfig[static_cast<std::size_t>(slot)]->m_strName;
}

std::string CContactBroadSoftModel::GetConfiguredItemNameInConfigured(int n) const {
  // Counts named slots only: the test for a name comes first in the condition below, so n is not
  // lowered for an empty slot. With the slots "A", "", "B", n = 1 drops to 0 at "A", skips the
  // empty slot and returns "B". So n is a position among the names, not a slot number.
  if (n < 0) return "";
  for (const BroadSoftConfigItem* item : m_vConfig)
    if (!item->m_strName.empty() && n-- == 0) return item->m_strName;
  return "";
}

bool CContactBroadSoftModel::GetConfiguredList(std::list<std::string>* names) const {
  if (names == nullptr) return false;
  // Names are appended without clearing the caller's list. Their order is the one
  // GetConfiguredItemNameInConfigured counts in, not the slot numbers.
  for (const BroadSoftConfigItem* item : m_vConfig)
    if (!item->m_strName.empty()) names->push_back(item->m_strName);
  return true;
}

// The slot stays the model's. The pointer is valid until a reload or the model's end, and
// SetConfigDataByIndex changes the data behind it in place.
const BroadSoftConfigItem* CContactBroadSoftModel::GetConfigDataByIndex(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(m_vConfig.size())) return nullptr;
  return m_vConfig[static_cast<std::size_t>(slot)];
}

// ---- model: URLs -------------------------------------------------------------

std::string BroadSoftJoinUrl(const BroadSoftConfigItem& item, const std::string& userInfo) {
  // Puts the user part before the host and the port after it, ahead of any path: server
  // "host/dir", port "8080" and user part "ann@" give "ann@host:8080/dir" behind the scheme, which
  // is http unless the server text names one.
  const std::string& s = item.m_strServer;
  // An empty result means that there is nothing to download; GetContactListByClickAction answers
  // it with 6.
  if (s.empty()) return "";
  std::string scheme = "http://";
  std::string rest = s;
  const std::size_t sep = s.find("://");
  if (sep != std::string::npos) {
    scheme = s.substr(0, sep + 3);
    rest = s.substr(sep + 3);
  }
  // Searched only after the scheme has been cut off, as its own slashes would be found first
  // otherwise. Without a path the result is npos, and the substr below takes the whole rest as the
  // host.
  const std::size_t slash = rest.find('/');
  std::string url = scheme + userInfo + rest.substr(0, slash);
  if (!item.m_strPort.empty()) url += ":" + item.m_strPort;
  if (slash != std::string::npos) url += rest.substr(slash);
  return url;
}

// The address actually requested. It carries no user part, because MyExecDownload gives the name
// and the password to the action separately.
std::string CContactBroadSoftModel::MyGenFullUrl(int slot) const {
  const BroadSoftConfigItem* item = GetConfigDataByIndex(slot);
  return item ? BroadSoftJoinUrl(*item, "") : "";
}

// The list's name in m_mapList. Two slots on the same server with different users get different
// keys and so separate lists. The user name is encoded, so an @ inside it becomes %40 and cannot
// pass for the separator.
std::string CContactBroadSoftModel::MyGenListKey(int slot) const {
  const BroadSoftConfigItem* item = GetConfigDataByIndex(slot);
  if (item == nullptr) return "";
  const std::string user =
      item->m_strUserName.empty() ? "" : BroadSoftEncodeQueryValue(item->m_strUserName) + "@";
  return BroadSoftJoinUrl(*item, user);
}

// Appended to the key as well as to the requested address, so each search has a list of its own
// beside the full one. "Ann Lee" gives "?name=Ann%20Lee"; an empty text adds nothing and asks for
// the full list.
std::string CContactBroadSoftModel::MyGenSearchKey(const std::string& searchText) {
  return searchText.empty() ? "" : "?name=" + BroadSoftEncodeQueryValue(searchText);
}

// ---- model: lists ------------------------------------------------------------

int CContactBroadSoftModel::GetListStatus(const std::string& key) const {
  auto it = m_mapList.find(key);
  // -1 tells a list that was never asked for, or was dropped, from every state a list can have.
  return it == m_mapList.end() ? -1 : it->second->m_eStatus;
}

int CContactBroadSoftModel::GetContactListByClickAction(ContactBroadSoftListData* list,
                                                        const std::string& action,
                                                        const std::string& searchText, bool refresh) {
  // Results: 0 list copied, 1 download running, 2 download could not be started, 6 no such slot or
  // no server, 7 no network, 10 bad argument or a window that MyCopyList rejects. After a 1 the
  // caller waits for the notification and calls again, which then finds the list downloaded.
  if (list == nullptr || action.empty()) return 10;
  // Drops the lists of all sources and searches, not just the one about to be opened, and does so
  // before the action is checked.
  if (refresh) MyClearLists();
  const int slot = Ressic_ParseIdByClickAction(action, "broadsoft_phonebook_x");
  if (slot < 0 || slot >= static_cast<int>(m_vConfig.size())) return 6;
  const std::string url = MyGenFullUrl(slot);
  if (url.empty()) return 6;
  const std::string search = MyGenSearchKey(searchText);
  const std::string key = MyGenListKey(slot) + search;
  // Set before the network check, so even after a 7 this page is the one CancelDownload and
  // GetBroadSoftContactByIndex refer to.
  m_strCurrentUrl = key;
  if (!IsNetworkConnected()) return 7;
  switch (MyMakeReadyForDownload(key)) {
    case FDS_DOWNLOADING:
      return 1;
    case FDS_SUCCEED:
      return MyCopyList(list, m_mapList[key]) ? 0 : 10;
    case FDS_READY: {
      const BroadSoftConfigItem* item = m_vConfig[static_cast<std::size_t>(slot)];
      // The key names the list and holds the user, while the address goes out without it; the
      // search text is part of both.
      return MyExecDownload(key, url + search, item->m_strUserName, item->m_strPassword, false) ==
                     FDS_DOWNLOADING
                 ? 1
                 : 2;
    }
    default:
      return 10;
  }
}

// Returns the state the caller acts on: a running or finished list is left as it is, so a second
// click starts no second download, and a failed or cancelled one becomes READY and is fetched
// again.
int CContactBroadSoftModel::MyMakeReadyForDownload(const std::string& key) {
  auto it = m_mapList.find(key);
  if (it == m_mapList.end()) {
    ListItemData* data = new ListItemData;
    data->m_eStatus = FDS_READY;
    m_mapList[key] = data;
    return FDS_READY;
  }
  ListItemData* data = it->second;
  if (data->m_eStatus != FDS_DOWNLOADING && data->m_eStatus != FDS_SUCCEED) {
    data->m_eStatus = FDS_READY;
    // Unlinks the earlier download. If its result still arrives, the callback sees another action,
    // or none, and discards it instead of filling the new list.
    data->m_pAction = nullptr;
  }
  return data->m_eStatus;
}

std::string CContactBroadSoftModel::MyNextLocalPath() {
  // Process id and counter give each download its own file, so a late result of an older download
  // cannot overwrite a newer one. In process 812 with the counter at 2, the name ends in
  // ".812.3.xml".
  return std::string(kTempDir) + kTempBase + "." + std::to_string(::getpid()) + "." +
         std::to_string(++m_nDownloadSeq) + ".xml";
}

int CContactBroadSoftModel::MyExecDownload(const std::string& key, const std::string& url,
                                           const std::string& userName, const std::string& password,
                                           bool sync) {
  auto it = m_mapList.find(key);
  // The list must exist and be READY, so MyMakeReadyForDownload has to be called first with the
  // same key.
  if (it == m_mapList.end() || it->second->m_eStatus != FDS_READY) return FDS_FAILED;
  ListItemData* data = it->second;
  const std::string localPath = MyNextLocalPath();
  NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(localPath.c_str(), url.c_str());
  if (action == nullptr) return FDS_FAILED;
  // State, action and pending entry are all in place before the action is handed over, because the
  // callback checks each of them and drops a result that does not fit.
  data->m_eStatus = FDS_DOWNLOADING;
  data->m_pAction = action;
  action->SetRead(true);
  action->SetSync(sync);
  action->SetUsername(userName);
  action->SetPassword(password);
  action->SetCallback(this);
  m_mapPending[action] = Pending{key, url};
  // On success the creator's reference stays with m_mapPending until the callback or the
  // destructor drops it.
  if (TaskAction_ExecAction(action)) return FDS_DOWNLOADING;
  qyxTrace(1, "CContactBroadSoftModel::MyExecDownload could not start [%s]", url.c_str());
  // The pending entry goes before the reference is dropped, otherwise the destructor would release
  // the same action a second time.
  m_mapPending.erase(action);
  data->m_eStatus = FDS_FAILED;
  data->m_pAction = nullptr;
  TaskAction_DestroyNetworkFileAction(action);
  return FDS_FAILED;
}

void CContactBroadSoftModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  qyxTrace(3, "CContactBroadSoftModel::OnTaskActionCallback begin");
  // The type is checked before the cast to a file action further down.
  if (action == nullptr || action->GetRequestType() != 2) return;
  auto pending = m_mapPending.find(action);
  if (pending == m_mapPending.end()) return;  // not one of ours
  // A copy, because the map entry it comes from is erased on the next line.
  const Pending job = pending->second;
  m_mapPending.erase(pending);
  auto* file = static_cast<NS_TA::CNetworkFileAction*>(action);
  const std::string localPath = file->GetFilePath();
  // From here on each way out runs this exactly once, removing the temporary file and dropping the
  // creator's reference. The action must not be used after it.
  auto finish = [&] {
    std::remove(qyx::RealPath(localPath).c_str());
    TaskAction_DestroyNetworkFileAction(action);
  };
  auto it = m_mapList.find(job.key);
  // Dropped meanwhile, or a later download of the same list has taken over.
  if (it == m_mapList.end() || it->second->m_pAction != action) return finish();
  ListItemData* data = it->second;
  data->m_pAction = nullptr;
  // A cancelled download ends without a notification, even if it failed. The list keeps its
  // cancelled state until the page is opened again.
  if (data->m_eStatus == FDS_CANCELED) return finish();
  if (!action->IsOperationSucceed()) {
    data->m_eStatus = FDS_FAILED;
  } else if (data->m_eStatus == FDS_DOWNLOADING) {
    // Parsed into a separate list, so a bad answer leaves the entries of the real one untouched.
    // After the swap this object holds the old entries and frees them at the end of the block.
    ListItemData parsed;
    if (MyLoadDataFromFile(localPath, &parsed)) {
      data->m_listItem.swap(parsed.m_listItem);
      data->m_eStatus = FDS_SUCCEED;
    } else {
      data->m_eStatus = FDS_FAILED;
    }
  } else {
    return finish();
  }
  // The extra data is the list's key, the URL the GUI opened (user part
  // included, never the password), so the GUI can match it to its page.
  QyxMsgHandler_NotifyAppEx(false, DIRECTORY_MSG_BROADSOFT_DOWNLOADED, 0,
                            data->m_eStatus == FDS_SUCCEED ? 0 : 1, static_cast<int>(job.key.size() + 1),
                            job.key.c_str());
  finish();
}

bool CContactBroadSoftModel::MyLoadDataFromFile(const std::string& localPath, ListItemData* list) {
  if (list == nullptr || localPath.empty()) return false;
  if (!QYX_MiscHelper::pathFileExist(localPath)) return false;
  std::vector<char> text;
  if (!qyx::ReadWholeFile(qyx::RealPath(localPath), &text)) return false;
  // RapidXml recurses per level: nesting is bounded before it parses.
  if (qyx::CheckXmlMarkup(text.data(), text.size()) != qyx::XML_MARKUP_OK) {
    qyxTrace(1, "CContactBroadSoftModel::MyLoadDataFromFile [%s] refused: nesting or markup",
             localPath.c_str());
    return false;
  }
  // The parser's nodes are dropped as soon as the texts are picked out, and
  // the file's bytes once the entries are made: the answer, the parser's
  // nodes and the entries are never all held at once.
  std::vector<FieldText> fields;
  {
    // Must run before the parse, which rewrites the buffer in place: a decoded entity could put a
    // new opening bracket into a text and mislead the scan.
    const bool textNodes = !TextNeverSplit(text);
    // The inner block ends the document's life early. The collected fields outlive it because they
    // point into the file's buffer, not into the nodes.
    rapidxml::xml_document<char> doc;
    try {
      if (textNodes)
        doc.parse<0>(text.data());
      else
        doc.parse<rapidxml::parse_no_data_nodes>(text.data());
    } catch (const rapidxml::parse_error&) {
      qyxTrace(2, "CContactBroadSoftModel::MyLoadDataFromFile %s is not well-formed", localPath.c_str());
      return false;
    }
    const XNode* group = nullptr;
    const XNode* personal = nullptr;
    // Both directories are looked for at the top level, where RapidXml accepts more than one
    // element, so an answer may hold either or both. The first of each name counts.
    for (const XNode* node = doc.first_node(); node; node = node->next_sibling()) {
      if (node->type() != rapidxml::node_element) continue;
      if (group == nullptr && NameIs(node, "Group")) group = node;
      if (personal == nullptr && NameIs(node, "Personal")) personal = node;
    }
    // Without either directory the load fails, but a directory with no entries is a success with
    // an empty list.
    if (group == nullptr && personal == nullptr) return false;
    // Group entries are always read before personal ones, wherever they stand in the answer; this
    // order decides between equal sort keys below.
    if (group) ReadEntries(group, true, textNodes, &fields);
    if (personal) ReadEntries(personal, false, textNodes, &fields);
  }
  std::vector<ContactBroadSoftItemBase*> read;
  MakeEntries(fields, &read);
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity. Both
  // buffers can go now, as MakeEntries has copied the texts into the entries.
  std::vector<FieldText>().swap(fields);
  std::vector<char>().swap(text);
  // Ascending byte-wise key; an entry read later goes before the ones with
  // the same key read earlier. One sort instead of one search per entry.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) keys.emplace_back(read[i]->GetSortKey(), i);
  // The read position settles equal keys, so no two elements compare equal and a plain sort gives
  // one fixed order. Read as "Ann", "Bob", "Ann", the positions 0, 1, 2 come out as 2, 0, 1.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first);
    return c != 0 ? c < 0 : a.second > b.second;
  });
  for (ContactBroadSoftItemBase* item : list->m_listItem) delete item;
  list->m_listItem.clear();
  list->m_listItem.reserve(read.size());
  // Each position occurs once in the keys, so each entry passes to the list exactly once and the
  // list becomes its only owner.
  for (const auto& k : keys) list->m_listItem.push_back(read[k.second]);
  return true;
}

bool CContactBroadSoftModel::MyCopyList(ContactBroadSoftListData* list, const ListItemData* listItem) const {
  if (list == nullptr || listItem == nullptr || listItem->m_eStatus != FDS_SUCCEED) return false;
  const int total = static_cast<int>(listItem->m_listItem.size());
  int from = 0, to = 0;
  // A rejected window leaves the caller's record unchanged. The range is half open: "from" is
  // copied, "to" is not.
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, total)) return false;
  for (int i = from; i < to; ++i) {
    ContactBroadSoftItemBase* item = listItem->m_listItem[static_cast<std::size_t>(i)];
    ContactBroadSoftItemData row;
    row.m_nType = item->GetType();
    if (ContactBroadSoftPersonal* p = Base2Personal(item)) {
      row.m_strName = p->m_strName;
      row.m_strNumber = p->m_strNumber;
    } else if (ContactBroadSoftGroup* g = Base2Group(item)) {
      row.m_strName = g->m_strLastName + "," + g->m_strFirstName;
      row.m_strNumber = g->m_strNumber;
      row.m_strMobile = g->m_strMobile;
    }
    // Rows are copies, so they stay valid after the model drops the list. They are appended; what
    // the record already holds stays in front.
    list->m_listData.push_back(row);
  }
  // The size of the whole list, not of the copied window, so the caller can tell how much there is
  // to page through.
  list->m_nTotalCount = total;
  return true;
}

bool CContactBroadSoftModel::CancelDownload() {
  auto it = m_mapList.find(m_strCurrentUrl);
  if (it == m_mapList.end()) return false;
  // Only marks the list; the transfer itself is not stopped here, and its result is discarded when
  // it arrives. A finished list is marked as well and is downloaded again when next opened.
  it->second->m_eStatus = FDS_CANCELED;
  return true;
}

// The index counts in the whole sorted list of the current page, not in the window last copied.
// The entry stays the list's and is gone after a refresh or a reload.
ContactBroadSoftItemBase* CContactBroadSoftModel::GetBroadSoftContactByIndex(int index) {
  auto it = m_mapList.find(m_strCurrentUrl);
  if (it == m_mapList.end() || index < 0 || index >= static_cast<int>(it->second->m_listItem.size()))
    return nullptr;
  return it->second->m_listItem[static_cast<std::size_t>(index)];
}

// ---- controller ----------------------------------------------------------------

CContactBroadSoftController* CContactBroadSoftController::GetInstance() {
  return qyx::Singleton<CContactBroadSoftController>::Get();
}

void CContactBroadSoftController::ReleaseInstance() {
  qyx::Singleton<CContactBroadSoftController>::Release();
}

bool CContactBroadSoftController::HasInstance() {
  return qyx::Singleton<CContactBroadSoftController>::Peek() != nullptr;
}

// The model lives from here to MyFinal. Outside that time the methods below do without it and
// return their failure value: false, null, an empty text, -1, or 2 for opening a page.
void CContactBroadSoftController::MyInit() { m_pModel = new CContactBroadSoftModel; }

void CContactBroadSoftController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

int CContactBroadSoftController::GetContactListByClickAction(ContactBroadSoftListData* list,
                                                             const std::string& action,
                                                             const std::string& searchText, bool refresh) {
  return m_pModel ? m_pModel->GetContactListByClickAction(list, action, searchText, refresh) : 2;
}
bool CContactBroadSoftController::CancelDownload() { return m_pModel && m_pModel->CancelDownload(); }
ContactBroadSoftItemBase* CContactBroadSoftController::GetBroadSoftContactByIndex(int index) {
  return m_pModel ? m_pModel->GetBroadSoftContactByIndex(index) : nullptr;
}
bool CContactBroadSoftController::IsBroadSoftPhoneBookConfigured() const {
  return m_pModel && m_pModel->IsBroadSoftPhoneBookConfigured();
}
bool CContactBroadSoftController::IsItemConfigured(int slot) const {
  return m_pModel && m_pModel->IsItemConfigured(slot);
}
int CContactBroadSoftController::GetTotalConfigurableItemCount() const {
  return m_pModel ? m_pModel->GetTotalConfigurableItemCount() : -1;
}
std::string CContactBroadSoftController::GetConfiguredItemName(int slot) const {
  return m_pModel ? m_pModel->GetConfiguredItemName(slot) : "";
}
std::string CContactBroadSoftController::GetConfiguredItemNameInConfigured(int n) const {
  return m_pModel ? m_pModel->GetConfiguredItemNameInConfigured(n) : "";
}
bool CContactBroadSoftController::GetConfiguredList(std::list<std::string>* names) const {
  return m_pModel && m_pModel->GetConfiguredList(names);
}
const BroadSoftConfigItem* CContactBroadSoftController::GetConfigDataByIndex(int slot) const {
  return m_pModel ? m_pModel->GetConfigDataByIndex(slot) : nullptr;
}
void CContactBroadSoftController::SetConfigDataByIndex(int slot, const BroadSoftConfigItem& item) {
  // The outcome of saving is not passed on; after a failed write the model keeps the change and
  // writes it with the next call.
  if (m_pModel) m_pModel->SetConfigDataByIndex(slot, item);
}
bool CContactBroadSoftController::ReloadConfigure() { return m_pModel && m_pModel->ReloadConfigure(); }
std::string CContactBroadSoftController::GetDisplayName() const {
  return m_pModel ? m_pModel->GetDisplayName() : "";
}
int CContactBroadSoftController::CallOut(const std::string& number, const std::string& name) {
  // Through the local controller, which binds the talk logic weakly.
  return CContactGeneralController::GetInstance()->CallOut(number, name);
}

// Fills a local record from an entry of the current page. The flag matters for personal entries
// only: their single number goes to the office field for the black list and to the mobile field
// otherwise.
bool CContactBroadSoftController::MyMakeLocalItem(int index, bool black, ::ContactGeneralItemData* out) {
  ContactBroadSoftItemBase* item = GetBroadSoftContactByIndex(index);
  if (item == nullptr) return false;
  // Clears the record first, so fields that no branch sets do not keep earlier values.
  out->Reset();
  if (ContactBroadSoftGroup* g = Base2Group(item)) {
    out->m_strDisplayName = g->m_strLastName + "," + g->m_strFirstName;
    out->m_strOfficeNumber = g->m_strMobile;
    out->m_strMobileNumber = g->m_strNumber;
  } else if (ContactBroadSoftPersonal* p = Base2Personal(item)) {
    out->m_strDisplayName = p->m_strName;
    (black ? out->m_strOfficeNumber : out->m_strMobileNumber) = p->m_strNumber;
  } else {
    return false;
  }
  return true;
}

// The index is a position in the current page's list. -1 means no model, no such entry or no local
// controller; otherwise the local book's own answer is passed on.
int CContactBroadSoftController::BroadSoft2Local(int index) {
  if (m_pModel == nullptr) return -1;
  ::ContactGeneralItemData data;
  if (!MyMakeLocalItem(index, false, &data)) return -1;
  CContactGeneralController* local = CContactGeneralController::GetInstance();
  return local ? local->AddLocalContact(data) : -1;
}

int CContactBroadSoftController::BroadSoft2Black(int index) {
  if (m_pModel == nullptr) return -1;
  ::ContactGeneralItemData data;
  // Differs from BroadSoft2Local in the flag, which moves a personal number to the office field,
  // and in the list the record is added to.
  if (!MyMakeLocalItem(index, true, &data)) return -1;
  CContactGeneralController* local = CContactGeneralController::GetInstance();
  return local ? local->AddBlackContact(data) : -1;
}

}  // namespace NS_DIRECTORY
