// The Configuration object.
#include "XmlBrowser/element_config.h"

#include <tinyxml.h>

#include <cstring>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_types.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "element_read.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "shared/msgids.h"

namespace {

// Links a config name in a document to a key file. The search in GetFilePath stops at the first
// empty name, so a row added after the end row would never be found.
struct ConfigPathRow {
  const char* name;
  const char* path;
};
// The only files a document may choose, ended by the empty row.
const ConfigPathRow kConfigPath[] = {
    {"MemKey", kDssKeyMemKeyFile}, {"LineKey", kDssKeyLineKeyFile}, {"", ""}};

// Links a key-type name to the number stored in the key file. The code in the end row is never
// returned, because the search stops before reading it.
struct KeyTypeRow {
  const char* name;
  int code;
};
// Key-type names of a document, ended by the empty row.
const KeyTypeRow kDssKeyTypeName[] = {{"N/A", 0},
                                      {"Line", 15},
                                      {"SpeedDial", 13},
                                      {"BLF", 16},
                                      {"BLFList", 39},
                                      {"VoiceMail", 12},
                                      {"PickUp", 9},
                                      {"GroupPickUp", 23},
                                      {"CallPark", 10},
                                      {"Intercom", 14},
                                      {"DTMF", 11},
                                      {"Prefix", 40},
                                      {"LocalGroup", 45},
                                      {"XMLGroup", 22},
                                      {"XMLBrowser", 27},
                                      {"LDAP", 38},
                                      {"BroadSoftGroup", 46},
                                      {"Conference", 1},
                                      {"Forward", 2},
                                      {"Transfer", 3},
                                      {"Hold", 4},
                                      {"DND", 5},
                                      {"Redial", 6},
                                      {"CallReturn", 7},
                                      {"SMS", 8},
                                      {"Record", 25},
                                      {"URLRecord", 35},
                                      {"Paging", 24},
                                      {"GroupListen", 18},
                                      {"PublicHold", 19},
                                      {"PrivateHold", 20},
                                      {"ShareLine", 21},
                                      {"ACD", 42},
                                      {"Olvane", 41},
                                      {"URL", 17},
                                      {"HotDesking", 34},
                                      {"Favorites", 90},
                                      {"", 100}};

// The decimal value of the leading digits (none: 0), kept inside the int
// range.
int LeadingNumber(const std::string& text) {
  // The sum is wider than int, so the limit can be tested after each digit without overflow.
  // "12ab" gives 12, "-3" gives 0, and "99999999999" stops at 0x7fffffff.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 0x7fffffffLL) return 0x7fffffff;
  }
  return static_cast<int>(value);
}

// compare shortens the range to the text's own length, so a text shorter than the prefix just
// fails to match.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The item's "itemdata" child, appended when missing.
TiXmlElement* ItemData(TiXmlElement* item) {
  TiXmlElement* data = item->FirstChildElement("itemdata");
  // The document tree owns the new element once it is linked, so nobody else may delete it.
  // LinkEndChild returns a plain node, hence the conversion back to an element.
  if (data == nullptr) data = item->LinkEndChild(new TiXmlElement("itemdata"))->ToElement();
  return data;
}

}  // namespace

CElementConfig::CElementConfig() { m_eType = XMT_CONFIGURATION; }

CElementConfig::~CElementConfig() { Clear(); }

// Each PathItem owns its ConfigItems and the list owns the PathItems, so the items must be deleted
// before the path that holds them.
void CElementConfig::Clear() {
  for (PathItem* path : m_listPaths) {
    for (ConfigItem* item : path->listItems) delete item;
    delete path;
  }
  m_listPaths.clear();
}

// The match is exact, including case. An unknown name gives an empty path, and DetectAndSave then
// skips that Path element, so a document cannot name a file of its own.
std::string CElementConfig::GetFilePath(const std::string& name) {
  for (const ConfigPathRow* row = kConfigPath; row->name[0] != '\0'; ++row)
    if (name == row->name) return row->path;
  return std::string();
}

// A name outside the table gives 0, the same code as "N/A", so a caller cannot tell the two apart.
int CElementConfig::TransformDsskeyType(const std::string& name) {
  for (const KeyTypeRow* row = kDssKeyTypeName; row->name[0] != '\0'; ++row)
    if (name == row->name) return row->code;
  return 0;
}

// Strips blanks only; tabs and line breaks stay. For " a b " the first kept position is 1 and the
// last is 3, so three characters, "a b", are returned. Text made only of blanks gives an empty
// string.
std::string CElementConfig::TrimString(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits one item text into its three parts: "linekey3.Label = Office" gives section "linekey3",
// parameter "Label" and value "Office", the blanks being trimmed at the end.
void CElementConfig::ScanConfig(const std::string& text, ConfigItem& item) {
  const std::size_t dot = text.find('.');
  const std::size_t equals = text.find('=');
  // Section: before the first "."; parameter: after it, up to a "=" that
  // follows it; value: after the first "=" (the whole text without one).
  std::string section = dot == std::string::npos ? text : text.substr(0, dot);
  const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
  // A "=" in front of the dot must not end the parameter, since the length would then be computed
  // backwards. "a=b.c" therefore gives section "a=b", parameter "c" and value "b.c".
  const bool equalsAfterDot = dot != std::string::npos && equals != std::string::npos && equals > dot;
  std::string parameter = equalsAfterDot ? text.substr(start, equals - start) : text.substr(start);
  std::string value = equals == std::string::npos ? text : text.substr(equals + 1);
  // The number after the six letters of the prefix is lowered by one and the section renamed:
  // "expkey5" becomes "Key4".
  if (StartsWith(section, "expkey")) section = "Key" + Myitoa(LeadingNumber(section.substr(6)) - 1);
  item.strSection = TrimString(section);
  item.strParameter = TrimString(parameter);
  item.strValue = TrimString(value);
}

void CElementConfig::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  m_attr = ConfigAttr();
  m_attr.bBeep = xmlelement_read::ReadNotNo(root, "Beep");
}

// Two Path elements that choose the same file share one entry, so ModifyConfig loads and writes
// that file once, with all edits in document order. The list keeps ownership of the returned item.
PathItem* CElementConfig::GetPathItemByPath(const std::string& path) {
  for (PathItem* item : m_listPaths)
    if (item->strPath == path) return item;
  PathItem* item = new PathItem();
  item->strPath = path;
  m_listPaths.push_back(item);
  return item;
}

std::size_t CElementConfig::SumOfConfigItem() const {
  std::size_t sum = 0;
  for (const PathItem* path : m_listPaths) sum += path->listItems.size();
  return sum;
}

// Collects the edits without touching a file; ModifyConfig applies them later. Elements that are
// not a usable Path are skipped silently, so true can also mean that nothing was collected.
bool CElementConfig::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  using xmlelement_read::IsNamed;
  Clear();
  if (root == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  std::size_t count = 0;
  for (QYX_FileHelper::xmlElement* element = root->GetFirstChildElement(); element != nullptr;
       element = element->GetNextSiblingElement()) {
    if (!IsNamed(element, "Path")) continue;
    std::string name;
    if (!DetectAttr(element, "config", name)) continue;
    const std::string path = GetFilePath(name);
    // Only an existing key file is edited; none is created.
    if (path.empty() || !QYX_MiscHelper::pathFileExist(path)) continue;
    PathItem* pathItem = GetPathItemByPath(path);
    for (QYX_FileHelper::xmlElement* node = element->FindChildElement("Item"); node != nullptr;
         node = node->GetNextSiblingElement()) {
      const std::string text = static_cast<const char*>(node->GetValue());
      if (text.empty()) continue;
      // The count runs over all Path elements together, not per file, and exactly kMaxItems items
      // are still accepted. Clear also frees the entry behind pathItem, so the method must return
      // at once.
      if (++count > kMaxItems) {
        // One more than the limit decides: nothing is written.
        Clear();
        tip = XB_TIP_NO_CONTENT;
        return false;
      }
      ConfigItem* item = new ConfigItem();
      ScanConfig(text, *item);
      pathItem->listItems.push_back(item);
    }
  }
  return true;
}

// Applies one edit to the tree in memory. The section chooses the item by number and the parameter
// chooses the attribute. Unknown sections and numbers outside 1 to the phone's key count return
// before anything changes, which also limits how many items the walk below can append.
void CElementConfig::ModifyDsskeyItem(TiXmlElement* root, const std::string& section,
                                      const std::string& parameter, const std::string& value) {
  if (root == nullptr) return;
  int number = 0;
  if (StartsWith(section, "linekey")) {
    // Skips the seven letters of "linekey". Without digits the number is 0, which the range check
    // refuses.
    number = LeadingNumber(section.substr(7));
    if (number < 1 || number > GetLineKeyNum()) return;
  } else if (StartsWith(section, "memory")) {
    number = LeadingNumber(section.substr(6));
    if (number < 1 || number > GetMemKeyNum()) return;
  } else {
    return;
  }
  TiXmlElement* item = root->FirstChildElement("item");
  // An item's position among its siblings is its key number, so gaps must be filled. For number 3
  // in a file with one item, position 0 finds it, positions 1 and 2 append new ones, and the loop
  // stops at position 2.
  for (int position = 0;; ++position) {
    if (item == nullptr) {
      item = root->LinkEndChild(new TiXmlElement("item"))->ToElement();
      item->LinkEndChild(new TiXmlElement("itemdata"));
    }
    if (position == number - 1) break;
    item = item->NextSiblingElement("item");
  }
  const char* attribute = nullptr;
  // The type belongs to the item element itself, while the other parameters go to its itemdata
  // child; this case therefore ends here.
  if (StartsWith(parameter, "DKtype")) {
    const int code = TransformDsskeyType(value);
    item->SetAttribute("type", code);
    qyxTrace(2, "[XmlBrowser] config %s: type = %d", section.c_str(), code);
    return;
  }
  // Names are matched by their beginning, so "Label1" counts as "Label". No prefix in this chain
  // begins another, so "PickupValue" does not land in the "Value" branch.
  if (StartsWith(parameter, "Label")) {
    attribute = "label";
  } else if (StartsWith(parameter, "Line")) {
    attribute = "line";
  } else if (StartsWith(parameter, "Value")) {
    attribute = "value";
  } else if (StartsWith(parameter, "PickupValue")) {
    attribute = "extension";
  } else if (StartsWith(parameter, "SelectedIndex")) {
    attribute = "selectedindex";
  } else {
    return;
  }
  ItemData(item)->SetAttribute(attribute, value.c_str());
  qyxTrace(2, "[XmlBrowser] config %s: %s = %s", section.c_str(), attribute, value.c_str());
}

// True when at least one file was written. A file that cannot be loaded ends the whole loop, while
// one with a wrong root or a failed read-back is only skipped. Files written before such a stop
// stay written and are still announced.
bool CElementConfig::ModifyConfig() {
  bool saved = false;
  for (const PathItem* path : m_listPaths) {
    TiXmlDocument document;
    // The base library's bounded reading: size, nesting and UTF-8 checked
    // before TinyXML sees the text.
    if (!qyx::LoadTinyXmlFile(&document, path->strPath)) {
      qyxTrace(1, "[XmlBrowser] config: %s cannot be loaded; the edit stops", path->strPath.c_str());
      break;
    }
    TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "dsskey") != 0) {
      // A second top-level element would not be well-formed: the file is
      // left as it is.
      qyxTrace(1, "[XmlBrowser] config: %s has no dsskey root; left unchanged", path->strPath.c_str());
      continue;
    }
    for (const ConfigItem* item : path->listItems) {
      qyxTrace(2, "[XmlBrowser] config item [%s].[%s] = [%s]", item->strSection.c_str(),
               item->strParameter.c_str(), item->strValue.c_str());
      ModifyDsskeyItem(root, item->strSection, item->strParameter, item->strValue);
    }
    // The result is printed to memory first, so the file on disk stays untouched until the check
    // below has passed.
    TiXmlPrinter printer;
    document.Accept(&printer);
    // Never a key file that does not read back as written: names and texts
    // kept from a damaged file may print into other markup. Such a file is
    // left as it is.
    TiXmlDocument check;
    TiXmlPrinter again;
    // The printed text is parsed and printed a second time; only when both prints are identical
    // does the file get replaced.
    if (!qyx::ParseTinyXml(&check, printer.Str(), path->strPath.c_str()) || !check.Accept(&again) ||
        again.Str() != printer.Str()) {
      qyxTrace(1, "[XmlBrowser] config: %s would not read back as written; left unchanged",
               path->strPath.c_str());
      continue;
    }
    const bool ok = qyx::WriteFileAtomic(path->strPath, printer.CStr(), printer.Size());
    qyxTrace(2, "[XmlBrowser] config: save %s %s", path->strPath.c_str(), ok ? "done" : "failed");
    // One successful write is enough: a later failure does not reset the flag.
    saved = saved || ok;
  }
  if (!saved) return false;
  // The INI copy is made before the broadcasts, so it comes ahead of whatever the receiving
  // threads do with the message. With nothing saved, neither happens.
  dsskey_CopyXMLConfigToINI();
  msgBroadpostThreadMsg(msgids::kConfigChanged, msgids::kConfigClassDsskey, msgids::kConfigAll);
  msgBroadpostThreadMsg(msgids::kConfigChanged, msgids::kConfigClassDsskeyOne, 0);
  return true;
}

// Does its work once and then deletes the element, which is never added to the element manager. It
// must therefore have been created with new, and the caller may not use the pointer afterwards.
// The beep and the message follow even when no file was changed.
int CElementConfig::AfterCreate() {
  ModifyConfig();
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  manager->DestroyErrorMsg();
  if (IsNeedPlayBeep()) manager->PlayBeep();
  msgSendMsgToThread(msgGetThreadByName("app_Velmora"), xmlbrowsermsg::kElementShown, GetType(), 0);
  delete this;
  return 1;
}
