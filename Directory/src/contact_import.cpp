// Contact import (three formats) and export of the local address book.
#include "contact_import.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <rapidxml/rapidxml.hpp>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Sorvel/charmap.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/pathhider.h"
#include "directory_services.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "ressic/ressic.h"

namespace NS_DIRECTORY {

// Turns a contact file of one of three formats into groups and contacts of the address book, and
// starts the export. The factory picks the reader by file type; the base class then runs the fixed
// order of refusing during a reload, optional capacity check, parse, emptying, reading and marking
// dirty. Parsing comes before emptying, so a bad file leaves the book as it was. The readers share
// the helpers here, which resolve group names, insert records and vet ring and picture paths.
// State lives in the single Model instance, and every step copes with its absence.
typedef rapidxml::xml_node<> XNode;

// The parser works in place: names and values in doc are pointers into buffer. The buffer must
// therefore stay alive and unchanged as long as any node is used, and code that keeps a text has
// to copy it, as Attr does.
struct XPortDocument {
  std::vector<char> buffer;
  rapidxml::xml_document<> doc;
};

namespace {

typedef CContactGeneralModel Model;
typedef Model::GroupData GroupData;
typedef Model::ItemData ItemData;

// Upper limit in bytes, applied separately to the prefix and to the file part of a ring text.
const std::string::size_type kMaxRingPart = 260;

// Copies the value by its length. The fallback stands in only for a missing attribute; one that is
// present but empty gives an empty string. The node must not be null.
std::string Attr(const XNode* n, const char* name, const char* fallback = "") {
  const rapidxml::xml_attribute<>* a = n->first_attribute(name);
  return a ? std::string(a->value(), a->value_size()) : std::string(fallback);
}

// Leading digits are enough: "12abc" gives 12. Text without a number and values outside the int
// range give 0, so a caller cannot tell these from a real 0.
int Number(const std::string& text) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || v < INT_MIN || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

// Passing null through lets lookups be nested, as in Child(Child(data, "group"), "contact"): a
// missing level ends in null and the loop over it simply does not run.
const XNode* Child(const XNode* parent, const char* name) {
  return parent ? parent->first_node(name) : nullptr;
}

// Reads and parses the whole file; false when unreadable or not well-formed.
// Every text of the file goes into the book and from there into its files,
// which are read as UTF-8: a file that declares another encoding is taken
// as ISO-8859-1 and converted, any other file must be valid UTF-8 or is
// refused whole, before the book is touched. Its nesting is bounded.
bool LoadDocument(const char* path, XPortDocument* doc) {
  std::string text = QYX_FileHelper::qyxDumpTextFileA(path);
  if (text.empty()) return false;
  // Cuts the text at the first NUL, because the parser ends there too; the checks below then judge
  // exactly what is parsed. Without a NUL, find gives npos and min keeps the whole size.
  text.resize(std::min(text.size(), text.find('\0')));
  if (!qyx::IsValidUtf8(text)) {
    if (qyx::DetectXmlEncoding(text.data(), text.size()) != qyx::XML_TEXT_OTHER) {
      qyxTrace(1, "[XPORT] [%s] refused: not valid UTF-8", path);
      return false;
    }
    text = qyx::Latin1ToUtf8(text);
  }
  const char* why = nullptr;
  // Has to run before the parse: rapidxml descends into nested elements by recursion, so unbounded
  // depth in a file could exhaust the stack.
  if (qyx::CheckXmlMarkup(text.data(), text.size(), qyx::kMaxXmlNesting, nullptr, &why) !=
      qyx::XML_MARKUP_OK) {
    qyxTrace(1, "[XPORT] [%s] refused: %s", path, why ? why : "markup");
    return false;
  }
  doc->buffer.assign(text.begin(), text.end());
  // rapidxml takes no length and reads up to a terminating zero, which assign did not copy.
  doc->buffer.push_back('\0');
  try {
    // Without this flag rapidxml accepts a closing tag whose name differs from the opening one.
    doc->doc.parse<rapidxml::parse_validate_closing_tags>(doc->buffer.data());
  } catch (const rapidxml::parse_error& e) {
    qyxTrace(2, "[XPORT] [%s] not well-formed: %s", path, e.what());
    return false;
  }
  return true;
}

// The groups and contacts of the current format, at the top or inside the wrapper.
void RuvikParts(const rapidxml::xml_document<>& doc, const XNode** groups, const XNode** contacts) {
  // The two parts are looked up independently, so one may stand at the top and the other inside
  // the wrapper. The top wins when both places have it, and a part found nowhere stays null.
  const XNode* wrapper = doc.first_node("omrik_contact");
  *groups = doc.first_node("root_group");
  if (*groups == nullptr) *groups = Child(wrapper, "root_group");
  *contacts = doc.first_node("root_contact");
  if (*contacts == nullptr) *contacts = Child(wrapper, "root_contact");
}

// "." and ".." resolved in an absolute path; false when ".." leaves the root.
bool Normalise(const std::string& path, std::string* out) {
  // Works on the text alone, without looking at the disk. "/a/./b//../c" collects a and b, drops b
  // at "..", adds c and gives "/a/c". Empty parts from doubled or trailing slashes vanish. "/.."
  // fails, and so does "/", since no part is left.
  std::vector<std::string> parts;
  std::string::size_type pos = 0;
  // The last round may start at pos == size, after a trailing slash; it yields an empty part and
  // moves pos past the end, which stops the loop.
  while (pos <= path.size()) {
    std::string::size_type slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(pos, slash - pos);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = slash + 1;
  }
  out->clear();
  for (const std::string& p : parts) *out += "/" + p;
  return !out->empty();
}

// An empty folder stays empty instead of turning into "/", so an unset folder is never mistaken
// for the root.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A file that exists must stay in its folder once links are followed.
bool StaysInFolder(const std::string& file, const std::string& folder) {
  const std::string realFile = qyx::RealPath(file);
  struct stat st;
  // lstat looks at the link itself, so a link whose target is missing still counts as present and
  // is turned down by realpath below.
  if (lstat(realFile.c_str(), &st) != 0) return true;  // not there (yet): nothing to follow
  char fileBuf[PATH_MAX];
  char dirBuf[PATH_MAX];
  if (realpath(realFile.c_str(), fileBuf) == nullptr) return false;  // a dangling link
  // The folder is resolved as well, since it may itself be reached through a link and would then
  // not match the resolved file.
  if (realpath(qyx::RealPath(folder).c_str(), dirBuf) == nullptr) return false;
  const std::string canonical(fileBuf);
  const std::string dir = WithSlash(dirBuf);
  // With dir "/m/ring/", "/m/ring/a.wav" passes, "/m/ring/sub/a.wav" fails for the further slash,
  // and "/m/ringer/a.wav" fails because the closing slash of dir belongs to the comparison.
  return canonical.size() > dir.size() && canonical.compare(0, dir.size(), dir) == 0 &&
         canonical.find('/', dir.size()) == std::string::npos;
}

// A new group of that name: its id, or -1 when the book refuses it.
int NewGroup(Model* model, const std::string& name, const std::string& ring) {
  // A name the book already has is refused, so an existing group keeps its own ring when a file is
  // appended.
  if (name.empty() || model->MyGName2Id(name) >= 0 ||
      model->GetCurrentGroupCount() >= model->GetMaxGroupCount())
    return -1;
  GroupData g;
  g.m_nGroupId = model->MyGenGroupId();
  if (g.m_nGroupId < 0) return -1;
  g.m_strDisplayName = name;
  g.m_strRing = ring;
  g.m_bReadOnly = false;
  // The result of the insertion only tells success; callers need the generated id to put contacts
  // into the group.
  return model->MyInsertGroup(g, false) >= 0 ? g.m_nGroupId : -1;
}

// The id of a group name, creating the group when unknown; 0 when refused.
int GroupOfName(Model* model, const std::string& name) {
  // A group created here has no ring, because only the contact's mention of it is known. An empty
  // name is refused by NewGroup and a full book refuses any new one; the contact is then still
  // kept, under id 0.
  const int id = model->MyGName2Id(name);
  if (id >= 0) return id;
  const int created = NewGroup(model, name, std::string());
  return created >= 0 ? created : 0;
}

// The common form into which the readers translate a contact before InsertContact. Ring and photo
// must already be checked paths, and group an id that exists, with 0 as the default.
struct NewContact {
  std::string name, office, mobile, other, ring, photo;
  int group = 0;
};

// A contact the book refuses is only traced: the import goes on with the next one and Read still
// reports success.
void InsertContact(Model* model, const NewContact& n) {
  if (n.name.empty()) return;
  ItemData c;
  c.Reset();
  c.m_strDisplayName = n.name;
  c.m_strOfficeNumber = n.office;
  c.m_strMobileNumber = n.mobile;
  c.m_strOtherNumber = n.other;
  c.m_strRing = n.ring;
  c.m_strPhoto = n.photo;
  // The key is derived from the name here and is never taken from the file; the local search
  // matches it in number mode, so it has to agree with the name.
  c.m_strNameKey = Sorvel_ToKeyString(n.name);
  c.m_nLine = 0;
  c.m_nSelectedPhoto = 0;
  c.m_bFavorate = false;
  // The insertion used below is the one named for not checking the group, so the id has to be
  // settled by now: the readers pass 0, 1 or an id obtained from the book.
  c.m_nGroupId = n.group;
  if (model->MyInsertContactNoCheckGroup(c, false) < 0)
    qyxTrace(3, "[XPORT] contact [%s] refused by the book", n.name.c_str());
}

// The first format's ring text: "<prefix>:<file>" names a file in the
// user-upload ("Config") or default ring folder; anything else must be a
// listed ring that exists.
std::string PragleRing(const std::string& text) {
  // "Config:my.wav extra" is cut at the space and becomes "my.wav" in the user-upload folder; any
  // other prefix leads to the default folder. The file part is not examined for slashes or ".."
  // here, so the result has to go through XPortCheckedPath, as Read does.
  if (text.empty()) return std::string();
  const std::string::size_type colon = text.find(':');
  if (colon != std::string::npos) {
    const std::string prefix = text.substr(0, colon);
    std::string file = text.substr(colon + 1);
    const std::string::size_type space = file.find_first_of(" \t\r\n\v\f");
    if (space != std::string::npos) file.erase(space);
    // With an empty prefix or file, as in ":x" or "x:", the text is not split but tried as a
    // listed ring below.
    if (!prefix.empty() && !file.empty()) {
      if (prefix.size() > kMaxRingPart || file.size() > kMaxRingPart) {
        qyxTrace(2, "[XPORT] ring text too long, not kept");
        return std::string();
      }
      std::string folder =
          prefix == "Config" ? Sorvel_GetUserUploadRingFolder() : Sorvel_GetDefaultRingFolder();
      if (folder.empty()) return std::string();
      return WithSlash(folder) + file;
    }
  }
  return Sorvel_IsRingExist(text) ? text : std::string();
}

}  // namespace

// Resolves the text to a real path, tidies it, tests its folder and finally follows links. The
// tidying has to precede the folder test, or "folder/../other/file" would be judged by its
// beginning. The path returned is the tidied one, not the link target.
std::string XPortCheckedPath(const std::string& text, int kind) {
  if (text.empty()) return std::string();
  std::string real(text);
  // Rewrites real in place; text stays as it was for the traces.
  Sorvel_Hide2Real(real, kind);
  std::string path;
  if (real.empty() || real[0] != '/' || !Normalise(real, &path)) {
    qyxTrace(2, "[XPORT] path [%s] not kept", text.c_str());
    return std::string();
  }
  // Keeps the closing slash, "/a/b.wav" giving "/a/", so that it can be compared with the
  // WithSlash form of the known folders.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  std::string hidden(path);
  // A path that hiding changes counts as lying in a folder of this kind. The call gets a copy
  // because path is still needed in its real form.
  bool inFolder = Sorvel_Real2Hide(hidden, kind) != path;
  if (!inFolder && kind == PH_FILE_RING) {
    for (const std::string& f : {Sorvel_GetDefaultRingFolder(), Sorvel_GetUserUploadRingFolder()}) {
      const std::string known = WithSlash(f);
      // The size test skips an unset folder and the bare root, neither of which may admit a path.
      if (known.size() > 1 && known == folder) inFolder = true;
    }
  }
  if (!inFolder || !StaysInFolder(path, folder)) {
    qyxTrace(2, "[XPORT] path [%s] outside the folders of its kind, not kept", text.c_str());
    return std::string();
  }
  return path;
}

// ---- The common frame --------------------------------------------------------------

CXPortBase::~CXPortBase() = default;

// The reload test comes first because a reload would overwrite the result. Without a model the
// limits are 0, the file is still parsed, the steps around Read do nothing and Read returns
// XPORT_NO_MODEL.
int CXPortBase::Import(const char* path, bool keepContacts, bool keepGroups, bool check) {
  const std::string file =
      (path == nullptr || *path == '\0') ? XPortFactory::DefaultPath() : std::string(path);
  Model* model = Model::PeekInstance();
  if (model != nullptr && model->IsReloadGroupAndItemByHttp()) {
    // The reload's result would replace whatever is imported now.
    qyxTrace(2, "[XPORT] import refused while the local files reload");
    return XPORT_RELOADING;
  }
  const int maxGroups = model ? model->GetMaxGroupCount() : 0;
  const int maxContacts = model ? model->GetMaxContactCount() : 0;
  const int maxBlack = model ? model->GetMaxBlackCount() : 0;
  if (check) {
    // A code other than 0 is handed to the caller unchanged, so results beyond the XPORT_ values
    // are possible when check is set.
    const int code = Ressic_CanContactFileImported(file, maxGroups, maxContacts, maxBlack);
    if (code != 0) {
      qyxTrace(2, "[XPORT] [%s] does not fit into the book (%d)", file.c_str(), code);
      return code;
    }
  }
  // The whole file is read before the book is touched.
  XPortDocument doc;
  const int parsed = Parse(file.c_str(), &doc);
  if (parsed != XPORT_OK) return parsed;
  BeforeImport(keepContacts, keepGroups);
  const int result = Read(doc);
  // Runs whatever Read returned, since BeforeImport may already have emptied the lists.
  AfterImport();
  return result;
}

// Adds to the book without the reload test, the capacity check or the default path of the longer
// Import. The document ends with this call, so Read must copy whatever it stores.
int CXPortBase::ParseAndRead(const char* path) {
  XPortDocument doc;
  const int parsed = Parse(path, &doc);
  return parsed != XPORT_OK ? parsed : Read(doc);
}

// A null path is passed on as an empty string; the default path is filled in by
// XPortFactory::ExportToPath, not here.
int CXPortBase::Export(const char* path) {
  const Model* model = Model::PeekInstance();
  if (model == nullptr) return XPORT_INVALID_FILE;
  // A file that could not be written is a failure, not a success.
  return model->ExportContactAndGroup(path ? std::string(path) : std::string()) ? XPORT_OK
                                                                                : XPORT_INVALID_FILE;
}

void CXPortBase::BeforeImport(bool keepContacts, bool keepGroups) {
  Model* model = Model::PeekInstance();
  if (model == nullptr) return;
  if (!keepContacts) model->MyClearContactList();
  if (!keepGroups) {
    model->MyClearGroupList();
    // The fixed groups must be back before Read runs, because the readers put contacts under ids 0
    // and 1 without asking whether these exist.
    model->MyCreateDefaultGroup();
  }
}

// Both lists are marked even if only contacts were replaced, since reading contacts can create
// groups through GroupOfName.
void CXPortBase::AfterImport() {
  Model* model = Model::PeekInstance();
  if (model == nullptr) return;
  model->MySetGroupDirty(true);
  model->MySetContactDirty(true);
}

// ---- First older format --------------------------------------------------------------

int CXPortPragle::Parse(const char* path, XPortDocument* doc) {
  // Tested before anything else because the path goes into the traces as a C string.
  if (path == nullptr || *path == '\0') return XPORT_INVALID_FILE;
  if (!LoadDocument(path, doc)) {
    qyxTrace(1, "CXPortPragle::Import, invalid file (%s)", path);
    return XPORT_INVALID_FILE;
  }
  if (doc->doc.first_node("contactData") == nullptr) {
    qyxTrace(1, "CXPortPragle::Import, invalid file (%s)", path);
    return XPORT_INVALID_FILE;
  }
  return XPORT_OK;
}

// Groups are read before contacts so that each gets its ring. The other way round, GroupOfName
// would create a group without a ring from the first contact naming it, and NewGroup would then
// refuse the real entry as a duplicate.
int CXPortPragle::Read(const XPortDocument& doc) {
  Model* model = Model::PeekInstance();
  if (model == nullptr) return XPORT_NO_MODEL;
  const XNode* data = doc.doc.first_node("contactData");
  for (const XNode* g = Child(Child(data, "groupinfo"), "group"); g; g = g->next_sibling("group"))
    NewGroup(model, Attr(g, "name"), XPortCheckedPath(Attr(g, "Ring"), PH_FILE_RING));
  // All contacts sit in one "group" element here; the group a contact belongs to is told by its
  // own "group" attribute.
  for (const XNode* c = Child(Child(data, "group"), "contact"); c; c = c->next_sibling("contact")) {
    NewContact n;
    n.name = Attr(c, "sDisplayName");
    // Skipping here, before the group is looked up, keeps a nameless contact from creating a group
    // that nobody would be in.
    if (n.name.empty()) continue;
    n.office = Attr(c, "sOfficeNumber");
    n.mobile = Attr(c, "sMobilNumber");
    n.other = Attr(c, "sOtherNumber");
    n.ring = XPortCheckedPath(PragleRing(Attr(c, "sRing")), PH_FILE_RING);
    // The picture is given as an index. A missing or unreadable number counts as 0, and an index
    // without a picture falls back to the default image.
    n.photo = Sorvel_GetImagePathByIndex(Number(Attr(c, "photoSelect", "0")));
    if (n.photo.empty()) n.photo = Sorvel_GetDefaultContactImage();
    const std::string group = Attr(c, "group");
    n.group = group.empty() ? 0 : GroupOfName(model, group);
    InsertContact(model, n);
  }
  return XPORT_OK;
}

// ---- Second older format -------------------------------------------------------------

int CXPortQuessa::Parse(const char* path, XPortDocument* doc) {
  if (path == nullptr || *path == '\0') return XPORT_INVALID_FILE;
  // The top-level element is the same as in the first format, so this test cannot tell the two
  // apart; ImportByPath relies on Ressic_ParseContactFileType for that.
  if (!LoadDocument(path, doc) || doc->doc.first_node("contactData") == nullptr) {
    qyxTrace(1, "CXPortQuessa::Import [%s] invalid!", path);
    return XPORT_INVALID_FILE;
  }
  return XPORT_OK;
}

// Contacts are nested in their group element here, so the id found for a group is carried to every
// contact inside it.
int CXPortQuessa::Read(const XPortDocument& doc) {
  Model* model = Model::PeekInstance();
  if (model == nullptr) return XPORT_NO_MODEL;
  const XNode* data = doc.doc.first_node("contactData");
  for (const XNode* g = Child(data, "group"); g; g = g->next_sibling("group")) {
    const std::string name = Attr(g, "sGroupName");
    int id = 0;
    // These two names stand for the fixed groups 0 and 1 and are mapped directly, so no second
    // group of that name is attempted.
    if (name == "Anonymous") {
      id = 0;
    } else if (name == "Black List") {
      id = 1;
    } else {
      id = NewGroup(model, name, XPortCheckedPath(Attr(g, "sGroupRing"), PH_FILE_RING));
      // The contacts of a refused group are still imported, under id 0.
      if (id < 0) id = 0;
    }
    for (const XNode* c = Child(g, "contact"); c; c = c->next_sibling("contact")) {
      NewContact n;
      n.name = Attr(c, "sLocalRename");
      if (n.name.empty()) continue;
      n.office = Attr(c, "sOfficeNumber");
      n.mobile = Attr(c, "sMobilNumber");
      n.other = Attr(c, "sOtherNumber");
      n.ring = XPortCheckedPath(Attr(c, "sRingFile"), PH_FILE_RING);
      // A path that is not kept leaves the photo empty; this format has no default image to fall
      // back on.
      n.photo = XPortCheckedPath(Attr(c, "sImagePath"), PH_FILE_CONTACT_IMAGE);
      n.group = id;
      InsertContact(model, n);
    }
  }
  return XPORT_OK;
}

// ---- Current format ------------------------------------------------------------------

int CXPortRuvik::Parse(const char* path, XPortDocument* doc) {
  // The longer Import replaces an empty path by the default one, so this code comes up only
  // through the Import that takes just a path.
  if (path == nullptr || *path == '\0') return XPORT_NO_OBJECT;
  if (!LoadDocument(path, doc)) {
    qyxTrace(1, "CXPortRuvik::Import, [%s] invalid!", path);
    return XPORT_INVALID_FILE;
  }
  const XNode* groups = nullptr;
  const XNode* contacts = nullptr;
  RuvikParts(doc->doc, &groups, &contacts);
  // One part is enough: a file with contacts alone is valid, and Read walks the missing part as an
  // empty list.
  if (groups == nullptr && contacts == nullptr) {
    // Neither part: not a contact file of this format (and nothing to replace the book with).
    qyxTrace(1, "CXPortRuvik::Import, [%s] invalid!", path);
    return XPORT_INVALID_FILE;
  }
  return XPORT_OK;
}

int CXPortRuvik::Read(const XPortDocument& doc) {
  Model* model = Model::PeekInstance();
  if (model == nullptr) return XPORT_NO_MODEL;
  const XNode* groups = nullptr;
  const XNode* contacts = nullptr;
  RuvikParts(doc.doc, &groups, &contacts);
  for (const XNode* g = Child(groups, "group"); g; g = g->next_sibling("group"))
    NewGroup(model, Attr(g, "display_name"), XPortCheckedPath(Attr(g, "ring"), PH_FILE_RING));
  for (const XNode* c = Child(contacts, "contact"); c; c = c->next_sibling("contact")) {
    NewContact n;
    n.name = Attr(c, "display_name");
    if (n.name.empty()) continue;
    n.office = Attr(c, "office_number");
    n.mobile = Attr(c, "mobile_number");
    n.other = Attr(c, "other_number");
    n.ring = XPortCheckedPath(Attr(c, "ring"), PH_FILE_RING);
    const std::string photo = Attr(c, "default_photo");
    // A default_photo that is given decides alone: if its path is not kept the photo is empty, and
    // the index is used only when the attribute is missing or empty.
    n.photo = !photo.empty() ? XPortCheckedPath(photo, PH_FILE_CONTACT_IMAGE)
                             : Sorvel_GetImagePathByIndex(Number(Attr(c, "selected_photo", "0")));
    n.group = GroupOfName(model, Attr(c, "group_id_name"));
    InsertContact(model, n);
  }
  return XPORT_OK;
}

// ---- Factory -------------------------------------------------------------------------

const std::string& XPortFactory::DefaultPath() {
  // Built on the first call and kept until the program ends, so the reference and its c_str() stay
  // usable.
  static const std::string path = std::string("/config/data/") + "contact_xported.xml";
  return path;
}

int XPortFactory::ImportByPath(const char* path, bool keepContacts, bool keepGroups, bool check) {
  const std::string file = (path == nullptr || *path == '\0') ? DefaultPath() : std::string(path);
  std::unique_ptr<CXPortBase> xport;
  // The type is read from the file's content or name by the library; the chosen class then checks
  // the top-level element again in Parse.
  switch (Ressic_ParseContactFileType(file)) {
    case RESSIC_CONTACT_FILE_PRAGLE:
      xport.reset(new (std::nothrow) CXPortPragle());
      break;
    case RESSIC_CONTACT_FILE_QUESSA:
      xport.reset(new (std::nothrow) CXPortQuessa());
      break;
    case RESSIC_CONTACT_FILE_RUVIK:
      xport.reset(new (std::nothrow) CXPortRuvik());
      break;
    default:
      qyxTrace(1, "[XPORT] [%s] is no contact file of a known type", file.c_str());
      return XPORT_INVALID_FILE;
  }
  // The nothrow allocations report lack of memory as null, which ends here as a plain failure.
  if (!xport) return XPORT_INVALID_FILE;
  return xport->Import(file.c_str(), keepContacts, keepGroups, check);
}

int XPortFactory::ExportToPath(const char* path) {
  const std::string file = (path == nullptr || *path == '\0') ? DefaultPath() : std::string(path);
  std::unique_ptr<CXPortRuvik> xport(new (std::nothrow) CXPortRuvik());
  if (!xport) return XPORT_NO_OBJECT;
  return xport->Export(file.c_str());
}

int XPortFactory::RunRequest(int operation) {
  qyxTrace(3, "--Local contact: begin to xport contact. (%d)", operation);
  const Model* model = Model::PeekInstance();
  // Needed here for the export, which has no reload test of its own; imports are tested again in
  // Import.
  if (model != nullptr && model->IsReloadGroupAndItemByHttp()) return XPORT_RELOADING;
  int result = XPORT_OK;
  // The operations differ only in the flags: 0 and 3 empty both lists, 2 keeps both, and 4 is 0
  // with the capacity check. An unknown number changes nothing and leaves XPORT_OK.
  switch (operation) {
    case 0:
      result = ImportByPath(nullptr, false, false, false);
      qyxTrace(3, "--Local contact: imported result (%d)", result);
      break;
    case 1:
      result = ExportToPath(nullptr);
      qyxTrace(3, "--Local contact: exported result (%d)", result);
      break;
    case 2:
      result = ImportByPath(nullptr, true, true, false);
      qyxTrace(3, "--Local contact: append csv result (%d)", result);
      break;
    case 3:
      result = ImportByPath(nullptr, false, false, false);
      qyxTrace(3, "--Local contact: insert csv result (%d)", result);
      break;
    case 4:
      result = ImportByPath(nullptr, false, false, true);
      qyxTrace(3, "--Local contact: imported result (%d)", result);
      break;
    default:
      break;
  }
  // Listeners are told only after a result of 0; a refused or failed request sends nothing.
  if (result == XPORT_OK) {
    IDirectoryPlatform* platform = GetDirectoryPlatform();
    if (platform != nullptr) platform->NotifyApp(false, kMsgLocalContactChanged, 0, 0);
  }
  return result;
}

}  // namespace NS_DIRECTORY
