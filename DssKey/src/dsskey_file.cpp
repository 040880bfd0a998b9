/*
 * Moves key settings between the XML key files, the key banks and an INI copy. DssKey_LoadBank is
 * the full path: it parses a bank's file, lets the bank validate and repair the items that fit its
 * size, hands them to AddKey and, if a repair was reported, saves the XML and then exports it to
 * the INI file. DssKey_UpdateKeysInfo is the partial path and replaces just the listed keys. Both
 * identify a key by its item's position under the root, so skipped items still count.
 * DssKey_ItemAttributes decides which attributes a key type reads.
 */
#include "DssKey/dsskey_file.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Directory/directory_api.h"
#include "dsskey_parse.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"

using QYX_FileHelper::xmlElement;
using QYX_FileHelper::xmlFile;

namespace {

const char kRootName[] = "dsskey";
const char kItemName[] = "item";
const char kItemDataName[] = "itemdata";

std::string Attribute(const xmlElement* e, const char* name) {
  return e ? std::string(e->GetAttributeValue(name).c_str()) : std::string();
}

// The document's root element when it is `dsskey`, else null.
xmlElement* KeyRoot(const xmlFile& doc) {
  xmlElement* root = doc.GetFirstChildElement();
  if (root == nullptr || std::strcmp(root->GetName(), kRootName) != 0) return nullptr;
  return root;
}

bool IsLineBank(int bank) { return bank == DMT_LINEKEY_MODULE; }

}  // namespace

// ---- Seam and switches -----------------------------------------------------------

IDssKeyBank::~IDssKeyBank() = default;

bool IDssKeyBank::ValidateDsskeyFile(xmlElement* item, DssKey_Type& code, int index) {
  return DssKey_ValidateItem(GetBankType(), item, code, index, GetDisplaySwitches());
}

DssKeyDisplaySwitches DssKeyDisplaySwitches::ReadFromConfig() {
  DssKeyDisplaySwitches s;
  s.broadsoftActive = kolbrin_GetConfigInt("BDDirectoryShowSwitch") != 0;
  s.blackListShow = kolbrin_GetConfigInt("HistoryBlackListShowSwitch") != 0;
  return s;
}

const char* DssKey_GetKeyFilePath(int bank) {
  if (bank == DMT_LINEKEY_MODULE) return kDssKeyLineKeyFile;
  if (bank == DMT_MEMKEY_MODULE) return kDssKeyMemKeyFile;
  return nullptr;
}

// ---- Reading items ---------------------------------------------------------------

int DssKey_ReadIntAttribute(const xmlElement* element, const char* name) {
  if (element == nullptr || name == nullptr) return 0;
  const QYX_FileHelper::xmlString text = element->GetAttributeValue(name);
  // Text that does not start with a number reads as 0, and trailing text is ignored: "3x" gives 3.
  return dsskey_parse::LeadingInt(text.c_str(), static_cast<std::size_t>(text.GetLength()));
}

DssKey_Type DssKey_ReadItemType(const xmlElement* item) { return DssKey_ReadIntAttribute(item, "type"); }

// The bit mask ties a type to its attributes: one that is in the file but not in the mask is not
// read by DssKey_ReadItemData. A type not listed here loads with default data.
unsigned DssKey_ItemAttributes(DssKey_Type code, bool intercomLedEnable) {
  switch (code) {
    case DT_LINE:
      return DSSKEY_ATTR_LINE;
    case DT_SPEEDDIAL:
    case DT_VOICEMAIL:
    case DT_PICKUP:
    case DT_GROUPPICKUP:
    case DT_CALLPARK:
    case DT_PAGING:
    case DT_BLA:
    case DT_ACD:
      return DSSKEY_ATTR_LINE | DSSKEY_ATTR_VALUE | DSSKEY_ATTR_LABEL;
    case DT_BLF:
      return DSSKEY_ATTR_LINE | DSSKEY_ATTR_VALUE | DSSKEY_ATTR_EXTENSION | DSSKEY_ATTR_LABEL;
    case DT_INTERCOM:
      return DSSKEY_ATTR_LINE | DSSKEY_ATTR_VALUE | DSSKEY_ATTR_LABEL |
             (intercomLedEnable ? static_cast<unsigned>(DSSKEY_ATTR_EXTENSION) : 0u);
    case DT_BLFLIST:
      return DSSKEY_ATTR_LINE | DSSKEY_ATTR_EXTENSION;
    case DT_CUSTOM:
    case DT_PREFIX:
    case DT_XMLBROWSER:
    case DT_FWD:
    case DT_TRAN:
    case DT_URLRECORD:
    case DT_URL:
    case DT_HOTDESKING:
      return DSSKEY_ATTR_VALUE | DSSKEY_ATTR_LABEL;
    case DT_LOCALGROUP:
    case DT_XMLGROUP:
    case DT_BSGROUP:
      return DSSKEY_ATTR_SELECTEDINDEX | DSSKEY_ATTR_LABEL;
    case DT_LDAP:
    case DT_CONF:
    case DT_HOLD:
    case DT_DND:
    case DT_REDIAL:
    case DT_CALLRETURN:
    case DT_SMS:
    case DT_RECORD:
    case DT_GROUPLISTEN:
    case DT_PUBLICHOLD:
    case DT_PRIVATEHOLD:
    case DT_ZERO:
    case DT_FAVORITES:
      return DSSKEY_ATTR_LABEL;
    default:
      return 0;  // N/A and invalid codes read nothing
  }
}

// For these types the line attribute already is an account id that may be 0; for the others it is
// a line number counted from 1.
bool DssKey_LineIsAccountId(DssKey_Type code) {
  return code == DT_BLF || code == DT_BLFLIST || code == DT_BLA || code == DT_ACD;
}

int DssKey_LineToAccount(DssKey_Type code, const std::string& line) {
  // "2" gives account 2 for DT_BLF and 1 for DT_SPEEDDIAL, while "0" gives 0 and -1. Text without
  // a number parses as 0 and so follows the "0" case; -1 means no account.
  const int n = dsskey_parse::LeadingInt(line.c_str(), line.size());
  if (DssKey_LineIsAccountId(code)) return n < 0 ? -1 : n;
  return n <= 0 ? -1 : n - 1;
}

DssKeyItemData DssKey_ReadItemData(DssKey_Type code, const xmlElement* itemdata) {
  DssKeyItemData d;
  if (itemdata == nullptr) return d;
  // The && keeps the setting from being queried for types other than intercom, and only a value of
  // exactly 1 enables the extension.
  const unsigned attrs =
      DssKey_ItemAttributes(code, code == DT_INTERCOM && kolbrin_GetConfigInt("IntercomLedEnable") == 1);
  if (attrs & DSSKEY_ATTR_LINE) d.account = DssKey_LineToAccount(code, Attribute(itemdata, "line"));
  if (attrs & DSSKEY_ATTR_VALUE) d.value = Attribute(itemdata, "value");
  if (attrs & DSSKEY_ATTR_LABEL) d.label = Attribute(itemdata, "label");
  if (attrs & DSSKEY_ATTR_EXTENSION) d.extension = Attribute(itemdata, "extension");
  if (attrs & DSSKEY_ATTR_SELECTEDINDEX) d.selectedIndex = DssKey_ReadIntAttribute(itemdata, "selectedindex");
  return d;
}

// ---- Validation and repair ------------------------------------------------------------

bool DssKey_IsBlackListShow(const xmlElement* item, bool blackListShow) {
  // False means the item must be hidden: that takes the switch off and a selectedindex that the
  // directory reports as the blacklist. Without itemdata there is no index to test, so the item
  // counts as shown.
  if (blackListShow) return true;
  const xmlElement* itemdata = item ? item->FindChildElement(kItemDataName) : nullptr;
  if (itemdata == nullptr) return true;
  return !Directory_IsBlacklistIndex(DssKey_ReadIntAttribute(itemdata, "selectedindex"));
}

// A true result asks the caller to save the document; code is changed in place so that the key is
// then built with the repaired type.
bool DssKey_ValidateItem(int bank, xmlElement* item, DssKey_Type& code, int index,
                         const DssKeyDisplaySwitches& switches) {
  if (item == nullptr || index < 0 || index >= DssKey_GetBankKeyNum(bank)) return false;
  const bool hidden = (code == DT_BSGROUP && !switches.broadsoftActive) ||
                      (code == DT_LOCALGROUP && !DssKey_IsBlackListShow(item, switches.blackListShow));
  if (!hidden && DssKey_IsValidType(code)) return false;
  qyxTrace(2, "[DSSKEY] key file item %d of bank %d: type %d %s, repaired", index, bank, code,
           hidden ? "is hidden by the directory settings" : "is not a key type");
  if (IsLineBank(bank)) {
    item->SetAttribute("type", "15");
    code = DT_LINE;
    xmlElement* itemdata = item->FindChildElement(kItemDataName);
    if (itemdata == nullptr) return false;  // a Line key without account; the file stays
    char line[16];
    // The repaired key gets the line of its own position: index 2 writes "3", which
    // DssKey_LineToAccount reads back as account 2.
    std::snprintf(line, sizeof(line), "%d", index + 1);
    itemdata->SetAttribute("line", line);
    return true;
  }
  // Outside the line bank a bad item becomes an empty slot instead of being removed, since removal
  // would shift the index of every later key.
  item->SetAttribute("type", "0");
  code = DT_NA;
  return true;
}

// ---- Full load -----------------------------------------------------------------------------

DssKeyLoadResult DssKey_LoadBank(IDssKeyBank& bank) {
  const int type = bank.GetBankType();
  const char* path = DssKey_GetKeyFilePath(type);
  if (path == nullptr) {
    qyxTrace(2, "[DSSKEY] bank %d has no key file", type);
    return DSSKEY_LOAD_BAD_BANK;
  }
  if (!QYX_MiscHelper::pathFileExist(path)) {
    qyxTrace(2, "[DSSKEY] no key file %s, the keys stay as they are", path);
    return DSSKEY_LOAD_NO_FILE;
  }
  xmlFile doc;
  if (!doc.LoadFromFile(path)) {
    qyxTrace(2, "[DSSKEY] key file %s does not load, the keys stay as they are", path);
    return DSSKEY_LOAD_NOT_PARSED;
  }
  // Clearing waits until the file has parsed, so the failures above keep the current keys. From
  // here on the bank is emptied even when the root is wrong.
  bank.ClearBank();
  xmlElement* root = KeyRoot(doc);
  if (root == nullptr) {
    qyxTrace(2, "[DSSKEY] key file %s has no dsskey root, the bank is empty", path);
    return DSSKEY_LOAD_NO_ROOT;
  }
  const int size = DssKey_GetBankKeyNum(type);
  bool repaired = false;
  int index = 0;
  for (xmlElement* item = root->FindChildElement(kItemName); item != nullptr && index < size;
       item = item->GetNextSiblingElement(), ++index) {
    DssKey_Type code = DssKey_ReadItemType(item);
    if (bank.ValidateDsskeyFile(item, code, index)) repaired = true;
    bank.AddKey(index, code, item->FindChildElement(kItemDataName));
  }
  if (!repaired) return DSSKEY_LOAD_DONE;
  // The bank has already been given the repaired keys here, so a failed save affects the file and
  // not the running keys.
  if (!doc.SaveToFile(path)) {
    qyxTrace(2, "[DSSKEY] repaired key file %s could not be written, the old file is kept", path);
    return DSSKEY_LOAD_REPAIR_UNSAVED;
  }
  // The export rereads the file, so it has to follow the save. Its result is ignored: the load
  // still counts as repaired.
  DssKey_CopyXMLConfigToINI(path, IsLineBank(type));
  return DSSKEY_LOAD_REPAIRED;
}

// ---- Partial reload ---------------------------------------------------------------------------

namespace {

// Re-reads a bank's file and replaces the keys whose index is next in
// indexes (ascending key indexes of that bank).
int ReloadKeys(IDssKeyBank& bank, const std::vector<int>& indexes) {
  const char* path = DssKey_GetKeyFilePath(bank.GetBankType());
  if (path == nullptr || indexes.empty() || !QYX_MiscHelper::pathFileExist(path)) return 0;
  xmlFile doc;
  if (!doc.LoadFromFile(path)) {
    qyxTrace(2, "---------load file %s fail", path);
    return 0;
  }
  xmlElement* root = KeyRoot(doc);
  if (root == nullptr) return 0;
  const int size = DssKey_GetBankKeyNum(bank.GetBankType());
  int replaced = 0;
  std::size_t next = 0;
  int index = 0;
  // One walk serves both sequences. With indexes {1, 4}, items 0, 2 and 3 are passed over, 1 and 4
  // are updated and the result is 2. A repeated or smaller index ends the walk, so {4, 1} updates
  // 4 alone.
  for (xmlElement* item = root->FindChildElement(kItemName);
       item != nullptr && next < indexes.size() && index < size;
       item = item->GetNextSiblingElement(), ++index) {
    if (indexes[next] < index) break;  // not ascending: the walk has passed it
    if (indexes[next] != index) continue;
    bank.UpdateKeyInfo(item, index);
    ++replaced;
    ++next;
  }
  return replaced;
}

}  // namespace

int DssKey_UpdateKeysInfo(const char* list, std::size_t size, IDssKeyBank* lineBank, IDssKeyBank* memBank) {
  std::vector<int> numbers;
  // The whole list is parsed before a key changes, so a bad list returns -1 with nothing replaced;
  // 0 means a good list that replaced no key.
  if (!DssKey_ParseKeyList(list, size, &numbers)) return -1;
  std::vector<int> lineKeys, memKeys;
  for (int n : numbers) {
    int bank = 0, index = 0;
    // A number that maps to no key is dropped while the rest go on. Each bank's indexes keep the
    // order of the list, and ReloadKeys needs that order to be ascending.
    if (!DssKey_FromArrayIndex(n, &bank, &index)) {
      qyxTrace(3, "[DSSKEY] key list: %d names no key", n);
      continue;
    }
    (IsLineBank(bank) ? lineKeys : memKeys).push_back(index);
  }
  int replaced = 0;
  if (lineBank) replaced += ReloadKeys(*lineBank, lineKeys);
  if (memBank) replaced += ReloadKeys(*memBank, memKeys);
  return replaced;
}

// ---- INI mirror -----------------------------------------------------------------------------------

namespace {

// The three mirrored values of one item ("DKtype", "Value", "Line" of its
// "memory%d" section) are added to out; false for an item that is not
// mirrored or a value that cannot be.
bool CollectIniValues(int index, bool isLineKeys, const xmlElement* item, std::vector<qyxIniValue>& out) {
  // The upper bound keeps index + 19 within an int.
  if (item == nullptr || index < 0 || index > INT_MAX - 19) return false;
  const DssKey_Type type = DssKey_ReadItemType(item);
  if (type >= DT_LAST) return false;  // not mirrored
  char section[32];
  // Line keys start at section 19 and memory keys at 1: line index 0 is "memory19", memory index 0
  // is "memory1". Memory index 18 would also give "memory19", which is why the full export limits
  // the memory items.
  std::snprintf(section, sizeof(section), "memory%d", isLineKeys ? index + 19 : index + 1);
  const xmlElement* itemdata = item->FindChildElement(kItemDataName);
  out.push_back({section, "DKtype", std::to_string(static_cast<int>(type))});
  bool complete = true;
  for (const char* name : {"value", "line"}) {
    // A missing itemdata yields empty texts, which are still added to the batch.
    std::string text = Attribute(itemdata, name);
    if (text.find_first_of("\r\n") != std::string::npos) {
      // A line break would split the INI line: this value is left out, the
      // others are still mirrored.
      qyxTrace(2, "[DSSKEY] section %s: a value holds a line break and is not mirrored", section);
      complete = false;
      continue;
    }
    out.push_back({section, std::strcmp(name, "value") == 0 ? "Value" : "Line", std::move(text)});
  }
  return complete;
}

}  // namespace

bool DssKey_SaveConfigToINI(int index, bool isLineKeys, const xmlElement* item) {
  std::vector<qyxIniValue> values;
  const bool complete = CollectIniValues(index, isLineKeys, item, values);
  // An empty batch means the item is not mirrored, so nothing is written. Further down, false can
  // also follow a successful write, when a value was left out.
  if (values.empty()) return false;
  if (!qyxSetProfileValues(kDssKeyIniFile, values)) {
    qyxTrace(2, "--------------create section failed");
    return false;
  }
  return complete;
}

bool DssKey_CopyXMLConfigToINI(const std::string& path, bool isLineKeys) {
  xmlFile doc;
  if (!doc.LoadFromFile(path.c_str())) {
    qyxTrace(2, "------------load dsskey file fail!");
    return false;
  }
  const xmlElement* root = KeyRoot(doc);
  if (root == nullptr) {
    qyxTrace(2, "[DSSKEY] %s has no dsskey root, nothing exported", path.c_str());
    return false;
  }
  return DssKey_CopyItemsToINI(root, isLineKeys);
}

bool DssKey_CopyItemsToINI(const xmlElement* root, bool isLineKeys) {
  if (root == nullptr) return false;
  // The whole export is one atomic write of the INI file. The number of
  // items is bounded, and memory items never reach the line keys' sections.
  const int limit = isLineKeys ? kDssKeyMaxExportItems : GetMemKeyNum();
  int count = 0;
  std::vector<qyxIniValue> values;
  // The count advances for skipped items too, so each section number still matches the item's
  // position. What CollectIniValues returns is not used: an unmirrored item does not fail the
  // export.
  const xmlElement* item = root->FindChildElement(kItemName);
  for (; item != nullptr && count < limit; item = item->GetNextSiblingElement(), ++count)
    CollectIniValues(count, isLineKeys, item, values);
  const char* bank = isLineKeys ? "line keys" : "memory keys";
  if (item != nullptr) qyxTrace(2, "[DSSKEY] %s: items after the first %d are not exported", bank, limit);
  if (!qyxSetProfileValues(kDssKeyIniFile, values)) {
    qyxTrace(2, "[DSSKEY] %s: the key mirror could not be written", bank);
    return false;
  }
  return true;
}
