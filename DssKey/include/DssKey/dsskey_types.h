#pragma once
// The vocabulary of the programmable keys: the key-type codes with their
// names and classes, the two key banks and the three ways a key is numbered,
// the display record a key fills for the GUI, and the remote-status byte in
// which the SIP stack reports presence (BLF) and shared-line states.
//
// Key numbering:
//   key index    the key's position in its bank (0-3 line keys, 0-17 memory
//                keys); also the position of its item in the bank's key file;
//   array index  the phone-wide number: memory keys 0-17, line keys 18-21;
//   key code     what the expansion modules use; DssKey_KeyCodeToArrayIndex
//                turns it into an array index.
#include <string>

// A key-type code (see the type table).
typedef int DssKey_Type;

// Key banks. Only the line and memory banks exist on this phone.
enum DSSKEY_MODULE_TYPE {
  DMT_LINEKEY_MODULE = 0,
  DMT_MEMKEY_MODULE = 1,
  DMT_EXPKEY_MODULE = 2,
};

// The codes, by name.
enum {
  DT_NA = 0,
  DT_CONF = 1,
  DT_FWD = 2,
  DT_TRAN = 3,
  DT_HOLD = 4,
  DT_DND = 5,
  DT_REDIAL = 6,
  DT_CALLRETURN = 7,
  DT_SMS = 8,
  DT_PICKUP = 9,
  DT_CALLPARK = 10,
  DT_CUSTOM = 11,  // DTMF
  DT_VOICEMAIL = 12,
  DT_SPEEDDIAL = 13,
  DT_INTERCOM = 14,
  DT_LINE = 15,
  DT_BLF = 16,
  DT_URL = 17,
  DT_GROUPLISTEN = 18,
  DT_PUBLICHOLD = 19,
  DT_PRIVATEHOLD = 20,
  DT_BLA = 21,  // ShareLine
  DT_XMLGROUP = 22,
  DT_GROUPPICKUP = 23,
  DT_PAGING = 24,
  DT_RECORD = 25,
  DT_XMLBROWSER = 27,
  DT_HOTDESKING = 34,
  DT_URLRECORD = 35,
  DT_LDAP = 38,
  DT_BLFLIST = 39,
  DT_PREFIX = 40,
  DT_ZERO = 41,  // zero-touch setup
  DT_ACD = 42,
  DT_LOCALGROUP = 45,
  DT_BSGROUP = 46,  // hosted-directory group
  DT_FAVORITES = 90,
  DT_LAST = 100,  // code of the table's end row; no key type
};

// The base class a key class derives from.
enum DssKeyBaseClass {
  DSSKEY_BASE_NONE = 0,          // end row
  DSSKEY_BASE_KEY = 1,           // CDssKey
  DSSKEY_BASE_BIND_SESSION = 2,  // CDssKeyBindSession
  DSSKEY_BASE_BLF = 3,           // CDssKeyBLFBase
};

// One row of the type table.
struct DssKeyTypeInfo {
  const char* name;  // as stored in the key files and looked up
  DssKey_Type code;
  const char* className;  // the class the factory creates ("" for the end row)
  DssKeyBaseClass base;
};

// The table: 37 key types in their fixed order, then the end row ("", 100).
const DssKeyTypeInfo* DssKey_TypeTable();
// Number of key types (37); the end row follows them.
int DssKey_TypeCount();

// Code of the first row whose name equals name exactly (case counts); 0 (N/A)
// when no row does.
int DssKey_GetTypeByName(const std::string& name);
// True for the 37 valid codes; false for every other one (100 included).
bool DssKey_IsValidType(DssKey_Type code);
// Row of a valid code, null otherwise.
const DssKeyTypeInfo* DssKey_FindType(DssKey_Type code);
// True for the key types whose state comes from the remote-status byte
// (BLF list 39, BLF 16, shared line 21, call park 10, intercom 14).
bool DssKey_IsStatusCtrlByRemote(DssKey_Type code);

// ---- Banks and numbering ----------------------------------------------------

// Bank sizes; every count and bound of the keys is taken from these.
int GetLineKeyNum();  // 4
int GetMemKeyNum();   // 18

// Keys of a bank (0 for a bank that does not exist).
int DssKey_GetBankKeyNum(int bank);
// Array index of key index keyIndex of a bank; -1 when there is no such key.
int DssKey_ToArrayIndex(int bank, int keyIndex);
// Bank and key index of an array index; false (outputs untouched) when the
// array index names no key of this phone (negative, 22 and above).
bool DssKey_FromArrayIndex(int arrayIndex, int* bank, int* keyIndex);
// Key code to array index: codes below 30 unchanged; a code c of 30 or more
// is key k = (c - 30) & 63 of expansion module m = ((c - 30) >> 6) & 15,
// array index 30 + 40 * m + k. Array indexes 22 to 29 name no key here.
int DssKey_KeyCodeToArrayIndex(int code);

// ---- Display record ---------------------------------------------------------

// What a key tells the GUI and the settings pages about itself. A fresh record
// has every int at -1 and every string empty; a key fills only the fields that
// apply to it.
struct DssKeyLogicData {
  int m_iType = -1;            // key-type code
  std::string m_strLabel;      // shown text (may carry the translation marker)
  std::string m_strValue;      // number, URL, code ... per type
  std::string m_strExtension;  // BLF, BLF-list and intercom keys
  int m_iStatus = -1;          // display state of the key's family; -1 none
  int m_iIndex = -1;           // key index within its bank
  int m_iAccount = -1;         // account id of a session key; -1 none
  int m_iSelectedIndex = -1;   // directory group position of a group key

  void Reset() { *this = DssKeyLogicData(); }
};

// ---- Remote-status byte ---------------------------------------------------

// BLF encoding (BLF, BLF-list, intercom and call-park keys): bits 0-4 the
// presence state, bits 5-6 mode bits travelling with it, bit 7 pickup allowed.
enum {
  CN_BLF_STATUS_IDLE = 0,
  CN_BLF_STATUS_RINGING = 1,
  CN_BLF_STATUS_TALKING = 2,
  CN_BLF_STATUS_UNKOWN = 3,
  CN_BLF_STATUS_HOLD = 19,
};
// Shared-line encoding (ShareLine keys): the byte is the state.
enum {
  CN_BLA_STATUS_IDLE = 4,
  CN_BLA_STATUS_SEIZED = 5,
  CN_BLA_STATUS_PROGRESSING = 6,
  CN_BLA_STATUS_ALERTING = 7,
  CN_BLA_STATUS_ACTIVE = 8,
  CN_BLA_STATUS_HELD = 9,
  CN_BLA_STATUS_HELD_PRIVATE = 10,
  CN_BLA_STATUS_BRIDGE_ACITVE = 11,
  CN_BLA_STATUS_BRIDGE_HELD = 12,
  CN_BLA_STATUS_UNKOWN = 13,
};

// The remote-status array the manager keeps: 30 phone positions and 6 x 40
// expansion positions, every byte 3 at start.
constexpr int kDssKeyRemoteStatusCount = 270;
constexpr unsigned char kDssKeyRemoteStatusInitial = CN_BLF_STATUS_UNKOWN;

// BLF: the presence state (byte & 0x1F).
inline int DssKey_BlfState(char status) { return static_cast<unsigned char>(status) & 0x1F; }
// BLF: the remote status, state with mode bits (byte & 0x7F); a key whose
// remote status is not 0 counts as busy for the key-bar lamp.
inline int DssKey_BlfRemoteStatus(char status) { return static_cast<unsigned char>(status) & 0x7F; }
// BLF: the monitored call may be picked up (bit 7).
inline bool DssKey_BlfCanPickup(char status) { return (static_cast<unsigned char>(status) & 0x80) != 0; }
// Shared line: the state shown (4 to 12 as they are, anything else 13); a key
// not in state 4 counts as busy for the lamp.
inline int DssKey_BlaShownState(char status) {
  const int s = static_cast<unsigned char>(status);
  return s >= CN_BLA_STATUS_IDLE && s < CN_BLA_STATUS_UNKOWN ? s : CN_BLA_STATUS_UNKOWN;
}
