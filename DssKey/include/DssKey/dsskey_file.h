#pragma once
// The key files: /config/data/linekey.xml (line keys) and
// /config/data/memkey.xml (memory keys), and their mirror in the main
// program's INI file /config/user/Velmora.ini.
//
//   <dsskey>
//     <item type="15"><itemdata line="1" value="" label="" extension="" selectedindex=""/></item>
//     ...
//   </dsskey>
//
// The n-th item (from 0) configures key index n of the bank. Three parties
// write these files (the key modules when they repair a file, the key
// settings page, the XML browser); the readers here accept whatever any of
// them wrote and refuse, with a trace, what does not parse. A file that does
// not parse is never rewritten and leaves the bank as it was.
//
// The key objects themselves come from the key modules: a module implements
// IDssKeyBank over its factory, and the load and reload below drive it.
#include <cstddef>
#include <string>
#include <vector>

#include "DssKey/dsskey_types.h"
#include "qyx/xmltree.h"

constexpr const char kDssKeyLineKeyFile[] = "/config/data/linekey.xml";
constexpr const char kDssKeyMemKeyFile[] = "/config/data/memkey.xml";
constexpr const char kDssKeyIniFile[] = "/config/user/Velmora.ini";

// The INI mirror exports at most this many items of the line-key file (the
// phone's 30 key positions); later items are left out. The memory-key file
// exports only the items of its bank: item 18 on would land in the line keys'
// sections (memory19 on).
constexpr int kDssKeyMaxExportItems = 30;
// A key list names at most this many keys.
constexpr int kDssKeyMaxListNumbers = 22;

// The two directory display switches that decide whether hosted-directory
// group keys and local group keys on the blacklist group may be shown.
struct DssKeyDisplaySwitches {
  bool broadsoftActive = false;  // "BDDirectoryShowSwitch" not 0
  bool blackListShow = false;    // "HistoryBlackListShowSwitch" not 0
  // Both switches as the configuration holds them now.
  static DssKeyDisplaySwitches ReadFromConfig();
};

// What the key files need of one bank of key objects (the key modules'
// seam: a module implements it over its factory).
class IDssKeyBank {
 public:
  virtual ~IDssKeyBank();
  // DMT_LINEKEY_MODULE or DMT_MEMKEY_MODULE.
  virtual int GetBankType() const = 0;
  // The display switches as the key manager last read them.
  virtual DssKeyDisplaySwitches GetDisplaySwitches() const = 0;
  // Destroys every key object of the bank.
  virtual void ClearBank() = 0;
  // Full load: creates the key of a valid code through the factory, appends
  // it (it becomes key index `index`), initialises it, lets it read itemdata
  // (null when the item has none) and shows it with its default label.
  virtual void AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) = 0;
  // Partial reload: replaces the key at index from its re-read item (no
  // validation, no repair). Nothing when the bank has no key at index.
  virtual void UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) = 0;
  // The item check of a full load; by default the bank's rule
  // (DssKey_ValidateItem with GetBankType and GetDisplaySwitches).
  virtual bool ValidateDsskeyFile(QYX_FileHelper::xmlElement* item, DssKey_Type& code, int index);
};

// The key file of a bank; null for a bank that does not exist.
const char* DssKey_GetKeyFilePath(int bank);

// ---- Reading items ---------------------------------------------------------

// A decimal integer attribute: the number at the start of the text after
// blanks, with an optional sign; 0 when missing, empty, not a number or
// beyond an int.
int DssKey_ReadIntAttribute(const QYX_FileHelper::xmlElement* element, const char* name);
// An item's `type` (0 when missing or not a number).
DssKey_Type DssKey_ReadItemType(const QYX_FileHelper::xmlElement* item);

// Attributes of `itemdata` a key type reads.
enum DssKeyItemAttribute {
  DSSKEY_ATTR_LINE = 1,
  DSSKEY_ATTR_VALUE = 2,
  DSSKEY_ATTR_LABEL = 4,
  DSSKEY_ATTR_EXTENSION = 8,
  DSSKEY_ATTR_SELECTEDINDEX = 16,
};
// The attributes a type reads (bits of DssKeyItemAttribute); an intercom key
// reads its extension only while "IntercomLedEnable" is 1. 0 for N/A and for
// invalid codes.
unsigned DssKey_ItemAttributes(DssKey_Type code, bool intercomLedEnable);
// True for the types whose `line` is the account id itself (BLF, BLF list,
// shared line, ACD); the other types store the account id plus 1.
bool DssKey_LineIsAccountId(DssKey_Type code);
// The account id of a `line` text for a type: the id itself for the types
// above (empty reads as 0, negative as none); otherwise the text minus 1,
// with empty, 0 and negative texts meaning no account (-1).
int DssKey_LineToAccount(DssKey_Type code, const std::string& line);

// One item's attributes as its type reads them; fields the type does not
// read keep their initial values.
struct DssKeyItemData {
  int account = -1;
  std::string value;
  std::string label;
  std::string extension;
  int selectedIndex = -1;
};
// Reads itemdata for a type ("IntercomLedEnable" from the configuration);
// a null itemdata gives the initial record.
DssKeyItemData DssKey_ReadItemData(DssKey_Type code, const QYX_FileHelper::xmlElement* itemdata);

// ---- Full load, validation and repair -------------------------------------

// Whether a local group item may be shown: always with the blacklist switch
// on; otherwise unless its itemdata's `selectedindex` names the blacklist
// group of the local directory. An item without itemdata may be shown.
bool DssKey_IsBlackListShow(const QYX_FileHelper::xmlElement* item, bool blackListShow);

// Validates one item of a full load and repairs it in the document. Needs
// repair: a hosted-directory group item while that switch is off, a local
// group item on the blacklist group while that switch is off, any invalid
// code. Line bank: the type becomes 15 (a Line key) and, when the item has
// itemdata, its `line` becomes index + 1 (the account whose id is the key
// index); only then does the item count as repaired. Memory bank: the type
// becomes 0 (N/A), counted as repaired. Returns true when the item counts as
// repaired; nothing is checked for an index outside the bank.
bool DssKey_ValidateItem(int bank, QYX_FileHelper::xmlElement* item, DssKey_Type& code, int index,
                         const DssKeyDisplaySwitches& switches);

enum DssKeyLoadResult {
  DSSKEY_LOAD_BAD_BANK = -1,       // the bank has no key file
  DSSKEY_LOAD_NO_FILE = 0,         // no file: the bank keeps its keys
  DSSKEY_LOAD_NOT_PARSED = 1,      // does not parse: the bank keeps its keys
  DSSKEY_LOAD_NO_ROOT = 2,         // no `dsskey` root: the bank is empty
  DSSKEY_LOAD_DONE = 3,            // loaded, nothing repaired
  DSSKEY_LOAD_REPAIRED = 4,        // loaded, repaired file saved and exported
  DSSKEY_LOAD_REPAIR_UNSAVED = 5,  // loaded and repaired, but the file could
                                   // not be written (old file kept)
};

// Full load of a bank from its key file (the module's LoadFromFile): walks
// the items up to the bank size, validates and repairs each, has the bank
// create its keys; when an item was repaired, saves the file atomically and
// re-exports it to the INI mirror.
DssKeyLoadResult DssKey_LoadBank(IDssKeyBank& bank);

// ---- Partial reload ----------------------------------------------------------

// Parses a key list: decimal array indexes separated by commas ("3,5,19"),
// read from at most size bytes (up to a NUL). One trailing comma is allowed.
// Refused (false, out emptied, traced): an empty list, an empty number, a
// sign or any other character, a number beyond an int, more than
// kDssKeyMaxListNumbers numbers.
bool DssKey_ParseKeyList(const char* text, std::size_t size, std::vector<int>* out);

// Partial reload from a key list of array indexes: memory keys (0-17) are
// re-read from the memory-key file, line keys (18-21) from the line-key file;
// numbers that name no key change nothing. Each bank's file is walked once in
// document order, so within a bank the numbers must ascend: one not larger
// than the one before stops the later ones. No validation, no repair, no INI
// export. Returns the number of keys replaced, -1 when the list is refused.
int DssKey_UpdateKeysInfo(const char* list, std::size_t size, IDssKeyBank* lineBank, IDssKeyBank* memBank);

// ---- INI mirror ----------------------------------------------------------------

// Writes one item's section "memory%d" (N = index + 19 for line keys, index
// + 1 for memory keys): "DKtype" = type, "Value" and "Line" = the itemdata's
// texts. False, nothing written, for a type of 100 or more; false when the
// section cannot be written.
bool DssKey_SaveConfigToINI(int index, bool isLineKeys, const QYX_FileHelper::xmlElement* item);

// Exports a key file to the INI mirror: every item from the first one on;
// line keys also beyond the bank size (up to kDssKeyMaxExportItems), memory
// keys up to the bank size. False when the file does not load; a root other
// than `dsskey` exports nothing.
bool DssKey_CopyXMLConfigToINI(const std::string& path, bool isLineKeys);
// The same export from a loaded `dsskey` root (every item from its first
// `item` child on, with the same bounds, in one atomic write); false for a
// null root or when the INI file cannot be written.
bool DssKey_CopyItemsToINI(const QYX_FileHelper::xmlElement* root, bool isLineKeys);
