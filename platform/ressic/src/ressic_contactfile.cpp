// Checks of contact files to import: which of the three formats a file is,
// and whether its groups and contacts fit into the local address book.
#include <cstring>
#include <rapidxml/rapidxml.hpp>
#include <set>
#include <string>
#include <vector>

#include "qyx/file.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "ressic/ressic.h"

namespace {

typedef rapidxml::xml_node<> Node;

// A parsed file; the document points into the buffer, so both live together.
struct ParsedFile {
  // Declared before doc, so it is destroyed after it. Resizing the buffer after a parse would
  // leave the nodes' names and values dangling.
  std::vector<char> buffer;
  rapidxml::xml_document<> doc;
};

// Reads, checks and parses the file into `file`; false for each failure, so callers need no
// separate case for a missing, empty or malformed file. The markup check has to precede the parse
// because rapidxml descends recursively, and deep nesting would use up the stack.
bool ParseFile(const std::string& path, ParsedFile* file) {
  if (path.empty()) return false;
  const std::string text = QYX_FileHelper::qyxDumpTextFileA(path);
  if (text.empty()) return false;
  // The type is told from a parse: its nesting is bounded first.
  if (qyx::CheckXmlMarkup(text.data(), text.size()) != qyx::XML_MARKUP_OK) {
    qyxTrace(2, "Ressic contact file [%s] refused: nesting or markup", path.c_str());
    return false;
  }
  file->buffer.assign(text.begin(), text.end());
  // rapidxml needs a null-terminated text that it may modify, as it parses in place; hence the
  // copy from the const string.
  file->buffer.push_back('\0');
  try {
    // Without this flag rapidxml does not compare the names of closing tags, and "<group></grp>"
    // would be accepted.
    file->doc.parse<rapidxml::parse_validate_closing_tags>(file->buffer.data());
  } catch (const rapidxml::parse_error& e) {
    qyxTrace(2, "Ressic contact file [%s] not well-formed: %s", path.c_str(), e.what());
    return false;
  }
  // A file with only a declaration or comments parses without error but has no node, since those
  // are not kept by default.
  return file->doc.first_node() != nullptr;
}

// Accepts a null parent, so lookups can be chained and a loop over a missing element simply runs
// zero times.
const Node* Child(const Node* parent, const char* name) {
  return parent ? parent->first_node(name) : nullptr;
}

const Node* Next(const Node* node, const char* name) { return node->next_sibling(name); }

bool HasAttr(const Node* node, const char* name) { return node->first_attribute(name) != nullptr; }

// A missing attribute and an empty one both give an empty text, which the tally ignores as
// nameless. Use HasAttr where mere presence matters.
std::string Attr(const Node* node, const char* name) {
  const rapidxml::xml_attribute<>* a = node->first_attribute(name);
  return a ? std::string(a->value(), a->value_size()) : std::string();
}

// The two parts of the current format, at the top or inside the wrapper.
void RuvikParts(const rapidxml::xml_document<>& doc, const Node** groups, const Node** contacts) {
  *groups = doc.first_node("root_group");
  *contacts = doc.first_node("root_contact");
  // Each part is looked up on its own, the top level first, and may remain null; the callers'
  // loops accept that.
  const Node* wrapper = doc.first_node("omrik_contact");
  if (*groups == nullptr) *groups = Child(wrapper, "root_group");
  if (*contacts == nullptr) *contacts = Child(wrapper, "root_contact");
}

int TypeOf(const rapidxml::xml_document<>& doc) {
  // rapidxml allows several top-level elements, so an export with root_group and root_contact side
  // by side is found here. Any one of the three names decides, whatever else the file holds.
  if (doc.first_node("root_group") || doc.first_node("root_contact") || doc.first_node("omrik_contact"))
    return RESSIC_CONTACT_FILE_RUVIK;
  const Node* data = doc.first_node("contactData");
  if (data == nullptr) return RESSIC_CONTACT_FILE_UNKNOWN;
  bool older = Child(data, "groupinfo") != nullptr;
  bool newer = false;
  // Walks all groups and contacts without stopping at the first mark, because a later one may
  // belong to the other format and make the file unknown.
  for (const Node* g = Child(data, "group"); g; g = Next(g, "group")) {
    if (HasAttr(g, "sGroupName")) newer = true;
    for (const Node* c = Child(g, "contact"); c; c = Next(c, "contact")) {
      if (HasAttr(c, "sLocalRename")) newer = true;
      if (HasAttr(c, "sDisplayName")) older = true;
    }
  }
  if (newer && !older) return RESSIC_CONTACT_FILE_QUESSA;
  if (newer && older) return RESSIC_CONTACT_FILE_UNKNOWN;  // marks of both: neither format
  // Reached with older marks alone or with no marks, as for "<contactData/>".
  return RESSIC_CONTACT_FILE_PRAGLE;
}

// What an import into an emptied book would create.
struct Tally {
  std::set<std::string> groups;    // new groups (not the two fixed ones)
  std::set<std::string> contacts;  // every contact name met
  // Together, black and others equal the size of contacts: a name raises one of them, once.
  int black = 0;
  int others = 0;

  void Group(const std::string& name) {
    // The two fixed groups are left out here and added as the constant 2 in the final check.
    if (name.empty() || name == "All Contacts" || name == "Blacklist") return;
    groups.insert(name);
  }
  void Contact(const std::string& name, bool blacklisted) {
    // The first entry of a name decides where it counts; a later one in another group changes
    // neither counter.
    if (name.empty() || !contacts.insert(name).second) return;
    if (blacklisted)
      ++black;
    else
      ++others;
  }
};

void TallyPragle(const Node* data, Tally* t) {
  // The groups come from groupinfo, while contacts name theirs in an attribute. A group named only
  // by a contact is added below, and the set absorbs repeats.
  for (const Node* g = Child(Child(data, "groupinfo"), "group"); g; g = Next(g, "group"))
    t->Group(Attr(g, "name"));
  // Child gives the first "group" element and the loop stays inside it; contacts in later groups
  // are not counted.
  for (const Node* c = Child(Child(data, "group"), "contact"); c; c = Next(c, "contact")) {
    const std::string group = Attr(c, "group");
    t->Group(group);
    t->Contact(Attr(c, "sDisplayName"), group == "Blacklist");
  }
}

void TallyQuessa(const Node* data, Tally* t) {
  for (const Node* g = Child(data, "group"); g; g = Next(g, "group")) {
    const std::string name = Attr(g, "sGroupName");
    const bool black = name == "Black List";
    // This format spells the name "Black List", which Tally would take for a new group, so it is
    // held back here. Contacts under "Anonymous" still count among the others.
    if (!black && name != "Anonymous") t->Group(name);
    for (const Node* c = Child(g, "contact"); c; c = Next(c, "contact"))
      t->Contact(Attr(c, "sLocalRename"), black);
  }
}

void TallyRuvik(const rapidxml::xml_document<>& doc, Tally* t) {
  const Node* groups = nullptr;
  const Node* contacts = nullptr;
  RuvikParts(doc, &groups, &contacts);
  for (const Node* g = Child(groups, "group"); g; g = Next(g, "group")) t->Group(Attr(g, "display_name"));
  for (const Node* c = Child(contacts, "contact"); c; c = Next(c, "contact")) {
    const std::string group = Attr(c, "group_id_name");
    // A contact without group_id_name passes an empty text, which adds no group, and counts among
    // the others.
    t->Group(group);
    t->Contact(Attr(c, "display_name"), group == "Blacklist");
  }
}

}  // namespace

int Ressic_ParseContactFileType(const std::string& path) {
  ParsedFile file;
  if (!ParseFile(path, &file)) return RESSIC_CONTACT_FILE_UNKNOWN;
  return TypeOf(file.doc);
}

int Ressic_CanContactFileImported(const std::string& path, int maxGroups, int maxContacts, int maxBlacklist) {
  if (maxGroups < 0 || maxContacts < 0 || maxBlacklist < 0) return RESSIC_CONTACT_FILE_INVALID;
  ParsedFile file;
  if (!ParseFile(path, &file)) return RESSIC_CONTACT_FILE_INVALID;
  Tally t;
  switch (TypeOf(file.doc)) {
    case RESSIC_CONTACT_FILE_PRAGLE:
      // Cannot be null: TypeOf gives this type only after finding contactData.
      TallyPragle(file.doc.first_node("contactData"), &t);
      break;
    case RESSIC_CONTACT_FILE_QUESSA:
      TallyQuessa(file.doc.first_node("contactData"), &t);
      break;
    case RESSIC_CONTACT_FILE_RUVIK:
      TallyRuvik(file.doc, &t);
      break;
    default:
      return RESSIC_CONTACT_FILE_INVALID;
  }
  // Plus the two fixed groups: a file with groups A and B gives 4. A maxGroups below 2 therefore
  // refuses even a file without groups.
  const int groups = static_cast<int>(t.groups.size()) + 2;
  qyxTrace(3, "Ressic_CanContactFileImported [%s] groups %d/%d contacts %d/%d blacklist %d/%d", path.c_str(),
           groups, maxGroups, t.others, maxContacts, t.black, maxBlacklist);
  // The first exceeded limit is reported, groups before contacts before blacklist, so a file over
  // several limits returns a single code.
  if (groups > maxGroups) return RESSIC_CONTACT_FILE_TOO_MANY_GROUPS;
  if (t.others > maxContacts) return RESSIC_CONTACT_FILE_TOO_MANY_CONTACTS;
  if (t.black > maxBlacklist) return RESSIC_CONTACT_FILE_TOO_MANY_BLACKLIST;
  return RESSIC_CONTACT_FILE_FITS;
}
