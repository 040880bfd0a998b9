/*
 * Holds the table of key types and the arithmetic between key positions and one flat array of
 * keys. Look-ups walk kTypeTable from the top and stop at the DT_LAST row, so that row must stay
 * last. In the flat array the 18 memory keys come first, at 0 to 17, and the 4 line keys follow at
 * 18 to 21; the two conversion functions are each other's inverse and must change together.
 */
#include "DssKey/dsskey_types.h"

namespace {

// The order of the rows is fixed: name look-up returns the first match.
const DssKeyTypeInfo kTypeTable[] = {
    {"N/A", DT_NA, "CDssKeyNA", DSSKEY_BASE_KEY},
    {"Line", DT_LINE, "CDssKeyLine", DSSKEY_BASE_BIND_SESSION},
    {"SpeedDial", DT_SPEEDDIAL, "CDssKeySpeedDial", DSSKEY_BASE_BIND_SESSION},
    {"BLF", DT_BLF, "CDssKeyBLF", DSSKEY_BASE_BLF},
    {"BLFList", DT_BLFLIST, "CDssKeyBLFList", DSSKEY_BASE_BLF},
    {"VoiceMail", DT_VOICEMAIL, "CDssKeyVoiceMail", DSSKEY_BASE_BIND_SESSION},
    {"PickUp", DT_PICKUP, "CDssKeyPickUp", DSSKEY_BASE_BIND_SESSION},
    {"GroupPickUp", DT_GROUPPICKUP, "CDssKeyGroupPickUp", DSSKEY_BASE_BIND_SESSION},
    {"CallPark", DT_CALLPARK, "CDssKeyCallPark", DSSKEY_BASE_BIND_SESSION},
    {"Intercom", DT_INTERCOM, "CDssKeyIntercom", DSSKEY_BASE_BLF},
    {"DTMF", DT_CUSTOM, "CDssKeyCustom", DSSKEY_BASE_KEY},
    {"Prefix", DT_PREFIX, "CDssKeyPrefix", DSSKEY_BASE_KEY},
    {"LocalGroup", DT_LOCALGROUP, "CDssKeyLocalGroup", DSSKEY_BASE_KEY},
    {"XMLGroup", DT_XMLGROUP, "CDssKeyXMLGroup", DSSKEY_BASE_KEY},
    {"XMLBrowser", DT_XMLBROWSER, "CDssKeyXMLBrowser", DSSKEY_BASE_KEY},
    {"LDAP", DT_LDAP, "CDssKeyLDAP", DSSKEY_BASE_KEY},
    {"BroadSoftGroup", DT_BSGROUP, "CDssKeyBSGroup", DSSKEY_BASE_KEY},
    {"Conference", DT_CONF, "CDssKeyConf", DSSKEY_BASE_KEY},
    {"Forward", DT_FWD, "CDssKeyForward", DSSKEY_BASE_KEY},
    {"Transfer", DT_TRAN, "CDssKeyTransfer", DSSKEY_BASE_KEY},
    {"Hold", DT_HOLD, "CDssKeyHold", DSSKEY_BASE_KEY},
    {"DND", DT_DND, "CDssKeyDND", DSSKEY_BASE_KEY},
    {"Redial", DT_REDIAL, "CDssKeyRedial", DSSKEY_BASE_KEY},
    {"CallReturn", DT_CALLRETURN, "CDssKeyCallReturn", DSSKEY_BASE_KEY},
    {"SMS", DT_SMS, "CDssKeySMS", DSSKEY_BASE_KEY},
    {"Record", DT_RECORD, "CDssKeyRecord", DSSKEY_BASE_KEY},
    {"URLRecord", DT_URLRECORD, "CDssKeyURLRecord", DSSKEY_BASE_KEY},
    {"Paging", DT_PAGING, "CDssKeyPaging", DSSKEY_BASE_BIND_SESSION},
    {"GroupListen", DT_GROUPLISTEN, "CDssKeyGroupListen", DSSKEY_BASE_KEY},
    {"PublicHold", DT_PUBLICHOLD, "CDssKeyPublicHold", DSSKEY_BASE_KEY},
    {"PrivateHold", DT_PRIVATEHOLD, "CDssKeyPrivateHold", DSSKEY_BASE_KEY},
    {"ShareLine", DT_BLA, "CDssKeyBLA", DSSKEY_BASE_BIND_SESSION},
    {"ACD", DT_ACD, "CDssKeyACD", DSSKEY_BASE_KEY},
    {"Olvane", DT_ZERO, "CDssKeyZero", DSSKEY_BASE_KEY},
    {"URL", DT_URL, "CDssKeyURL", DSSKEY_BASE_KEY},
    {"HotDesking", DT_HOTDESKING, "CDssKeyHotDesking", DSSKEY_BASE_KEY},
    {"Favorites", DT_FAVORITES, "CDssKeyFavorites", DSSKEY_BASE_KEY},
    {"", DT_LAST, "", DSSKEY_BASE_NONE},
};

// The end row is not counted: 38 rows give 37. A new type must also raise the number in the
// assertion below, or the build stops.
constexpr int kTypeCount = static_cast<int>(sizeof(kTypeTable) / sizeof(kTypeTable[0])) - 1;
static_assert(kTypeCount == 37, "37 key types and the end row");

constexpr int kLineKeyNum = 4;
constexpr int kMemKeyNum = 18;

}  // namespace

const DssKeyTypeInfo* DssKey_TypeTable() { return kTypeTable; }
int DssKey_TypeCount() { return kTypeCount; }

// The comparison is exact, including case. A name that is not found gives DT_NA, the same result
// as N/A itself, so callers can't tell the two apart.
int DssKey_GetTypeByName(const std::string& name) {
  for (const DssKeyTypeInfo* row = kTypeTable; row->code != DT_LAST; ++row)
    if (name == row->name) return row->code;
  return DT_NA;
}

// The loop ends before it compares the end row, so DT_LAST gives null and DssKey_IsValidType
// rejects it.
const DssKeyTypeInfo* DssKey_FindType(DssKey_Type code) {
  for (const DssKeyTypeInfo* row = kTypeTable; row->code != DT_LAST; ++row)
    if (row->code == code) return row;
  return nullptr;
}

bool DssKey_IsValidType(DssKey_Type code) { return DssKey_FindType(code) != nullptr; }

bool DssKey_IsStatusCtrlByRemote(DssKey_Type code) {
  return code == DT_BLFLIST || code == DT_BLF || code == DT_BLA || code == DT_CALLPARK || code == DT_INTERCOM;
}

int GetLineKeyNum() { return kLineKeyNum; }
int GetMemKeyNum() { return kMemKeyNum; }

int DssKey_GetBankKeyNum(int bank) {
  if (bank == DMT_LINEKEY_MODULE) return GetLineKeyNum();
  if (bank == DMT_MEMKEY_MODULE) return GetMemKeyNum();
  return 0;
}

int DssKey_ToArrayIndex(int bank, int keyIndex) {
  // An unknown bank has 0 keys, so each index in it fails this test and gives -1.
  if (keyIndex < 0 || keyIndex >= DssKey_GetBankKeyNum(bank)) return -1;
  return bank == DMT_LINEKEY_MODULE ? GetMemKeyNum() + keyIndex : keyIndex;
}

bool DssKey_FromArrayIndex(int arrayIndex, int* bank, int* keyIndex) {
  // Valid positions are 0 to 21. On false the outputs are left untouched, and either pointer may
  // be null if the caller doesn't need it. Position 17 is memory key 17, 18 is line key 0 and 20
  // is line key 2.
  if (arrayIndex < 0 || arrayIndex >= GetMemKeyNum() + GetLineKeyNum()) return false;
  const bool line = arrayIndex >= GetMemKeyNum();
  if (bank) *bank = line ? DMT_LINEKEY_MODULE : DMT_MEMKEY_MODULE;
  if (keyIndex) *keyIndex = line ? arrayIndex - GetMemKeyNum() : arrayIndex;
  return true;
}

int DssKey_KeyCodeToArrayIndex(int code) {
  if (code < 30) return code;
  const int offset = code - 30;
  // Codes from 30 up carry the key in the low six bits of the offset and the module in the four
  // bits above. Code 100 has offset 70, so module 1 and key 6, which gives 30 + 40 + 6 = 76. Lower
  // codes are returned unchanged.
  const int module = (offset >> 6) & 15;
  const int key = offset & 63;
  return 30 + 40 * module + key;
}
