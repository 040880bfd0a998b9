#pragma once
// The programmable-key configuration page: a line or memory key of the key
// library shown in the page's own vocabulary (a page type, and for the
// key-event page type a sub type), and an edited key written back into its
// bank's key file (/config/data/linekey.xml or memkey.xml), into the INI
// mirror of the keys and announced, so that the key library reloads it.
//
// The controller keeps no state: every read goes to the key library
// (dsskey_GetDsskeyDataByIndex), every write to the key file and the INI
// mirror. The key file is saved first, in one atomic write; only then are the
// INI mirror written and the change announced, so a failed save leaves the
// old file, the mirror and the key library as they were. GUI thread only.
//
// Page types: 0 N/A, 1 key event (sub types below), 2 SpeedDial, 3 Intercom,
// 4 Line, 5 BLF, 6 BLFList, 7 URL, 8 ShareLine, 9 URLRecord, 10 ACD.
// Sub types: 0 Conference, 1 Forward, 2 Transfer, 3 Hold, 4 DND, 5 Redial,
// 6 CallReturn, 7 SMS, 8 PickUp, 9 CallPark, 10 DTMF, 11 VoiceMail,
// 12 GroupListen, 13 Olvane, 14 Prefix, 15 PublicHold, 16 PrivateHold,
// 17 XMLGroup, 18 GroupPickUp, 19 Paging, 20 Record, 21 LDAP, 22 LocalGroup,
// 23 BroadSoftGroup, 24 Favorites, 25 XMLBrowser. A key of any other type
// (HotDesking among them) reads as page type 1 with sub type -1.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace QYX_FileHelper {
class xmlElement;
}

namespace NS_SETTING {

// The page's record of one key.
struct DssKeyData {
  int m_iType;           // page type
  int m_iLine;           // account the key uses, from 0; -1 none
  int m_iSelectedIndex;  // selected entry of a group key; -1 none
  int m_iSubType;        // key-event sub type for page type 1, else 0
  std::string m_strValue;
  std::string m_strExtension;
  std::string m_strLabel;

  DssKeyData() { Reset(); }
  void Reset();
};

class CDssKeyController {
 public:
  // The one controller (no model, nothing loaded).
  static CDssKeyController* GetInstance() { return qyx::Singleton<CDssKeyController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CDssKeyController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // The key from the key library, mapped to the page's types; false only
  // for a null record.
  bool GetDssKeyDataById(DssKeyData* out, int keyIndex, bool lineBank) const;
  // Writes the record into the bank's key file (items appended up to the
  // key when missing), then the INI mirror, then announces it: 0x10007
  // (2, 0) with the array index as text to "app_Velmora" and the broadcast
  // (10, array index). No comparison with the stored key. False, with
  // nothing written or announced, for a key index outside its bank, a key
  // file that does not load or a save that fails; true otherwise (also when
  // the record names no key type and the item stays as it is).
  bool SetDssKeyDataById(const DssKeyData& data, int keyIndex, bool lineBank);
  // "memory_key_item_x" (memory bank) or "line_key_item_x" (line bank), x
  // counted from 1; false when the action names no key.
  bool GetDssKeyDataByClickAction(DssKeyData* out, const std::string& action) const;
  // Writes only when the record differs from the stored key; false when the
  // action names no key or the write failed.
  bool SetDssKeyDataByClickAction(const DssKeyData& data, const std::string& action);

  // The name of a sub type (subType true) or page type; "" outside the
  // tables and for page type 1.
  static std::string GetDssKeyNameByType(int type, bool subType);
  // Key-type code to page type: false with out = the page type for the codes
  // of the page types; true with out = the sub type for the key-event codes;
  // true with out = -1 for every other code.
  bool MapDssKeyTypeToUI(int code, int& out) const;
  // The key-type code of a name (first exact match), 0 when none.
  static int GetDssKeyType(const std::string& name);
  // False for BLF, ShareLine, BLFList and ACD (their "line" is the account
  // itself); the other types store the account plus 1.
  static bool IsLineAdd(int code);
  // True when every field is equal (traced either way).
  static bool BeSameDsskeyData(const DssKeyData& a, const DssKeyData& b);
  // One item's section of the INI mirror; false for a null item, a type of
  // 100 or more, or when the mirror cannot be written.
  static bool SaveConfigToINI(int keyIndex, bool lineBank, const QYX_FileHelper::xmlElement* item);
  // Every item of a loaded key file into the INI mirror; nothing for null.
  static bool CopyXMLConfigToINI(const QYX_FileHelper::xmlElement* root, bool lineBank);
  // Accounts that are not special.
  int GetAccountNum() const;
  // The usable default account, else the first usable one; -1 none.
  int GetUsableAccountId() const;

 private:
  friend class qyx::Singleton<CDssKeyController>;
  CDssKeyController() = default;
  ~CDssKeyController() = default;
};

}  // namespace NS_SETTING
