#include "Setting/dsskeysetting.h"

#include <cstring>
#include <string>

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_types.h"
#include "Setting/setting_frame.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

using QYX_FileHelper::xmlElement;
using QYX_FileHelper::xmlFile;

namespace NS_SETTING {

namespace {

constexpr char kItem[] = "item";
constexpr char kItemData[] = "itemdata";
constexpr char kRoot[] = "dsskey";
// The declaration the base library writes for a document without one.
constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Page types and key-event sub types, each by its key-type name.
const char* const kPageTypeNames[] = {"N/A",     "",    "SpeedDial", "Intercom",  "Line", "BLF",
                                      "BLFList", "URL", "ShareLine", "URLRecord", "ACD"};
const char* const kSubTypeNames[] = {
    "Conference", "Forward",    "Transfer",       "Hold",      "DND",         "Redial",      "CallReturn",
    "SMS",        "PickUp",     "CallPark",       "DTMF",      "VoiceMail",   "GroupListen", "Olvane",
    "Prefix",     "PublicHold", "PrivateHold",    "XMLGroup",  "GroupPickUp", "Paging",      "Record",
    "LDAP",       "LocalGroup", "BroadSoftGroup", "Favorites", "XMLBrowser"};
constexpr int kPageTypeCount = static_cast<int>(sizeof(kPageTypeNames) / sizeof(kPageTypeNames[0]));
constexpr int kSubTypeCount = static_cast<int>(sizeof(kSubTypeNames) / sizeof(kSubTypeNames[0]));
constexpr int kKeyEventPage = 1;

// The next sibling element of that name after node, or null.
xmlElement* NextNamed(const xmlElement* node, const char* name) {
  for (xmlElement* e = node->GetNextSiblingElement(); e != nullptr; e = e->GetNextSiblingElement())
    if (std::strcmp(e->GetName(), name) == 0) return e;
  return nullptr;
}

// The page's action names a key: memory keys first, then line keys.
bool KeyOfAction(const std::string& action, int* keyIndex, bool* lineBank) {
  int index = GetIdByClickAction(action, "memory_key_item_x");
  if (index != -1) {
    *keyIndex = index;
    *lineBank = false;
    return true;
  }
  index = GetIdByClickAction(action, "line_key_item_x");
  if (index == -1) return false;
  *keyIndex = index;
  *lineBank = true;
  return true;
}

// The announcements of a written key: the key library in the GUI program
// reloads it (extra data: the array index as text with its NUL), every
// other message thread learns which key changed.
void AnnounceKey(int arrayIndex) {
  const std::string text = std::to_string(arrayIndex);
  const QYX_MsgQueueHelper::msgThread app = msgGetThreadByName(qyxmsghandler::kAppThreadName);
  if (msgPostMsgToThreadEx(app, msgids::kConfigChanged, msgids::kConfigClassDsskey, 0,
                           static_cast<int>(text.size() + 1), text.c_str()) != 1)
    qyxTrace(2, "[DSSKEY] the changed key %d could not be posted to %s", arrayIndex,
             qyxmsghandler::kAppThreadName);
  msgBroadpostThreadMsg(msgids::kConfigChanged, msgids::kConfigClassDsskeyOne, arrayIndex);
}

}  // namespace

void DssKeyData::Reset() {
  m_iType = 0;
  m_iLine = -1;
  m_iSelectedIndex = -1;
  m_iSubType = 0;
  m_strValue.clear();
  m_strExtension.clear();
  m_strLabel.clear();
}

bool CDssKeyController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                     const std::string& action) const {
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CDssKeyController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

std::string CDssKeyController::GetDssKeyNameByType(int type, bool subType) {
  if (subType) return type >= 0 && type < kSubTypeCount ? kSubTypeNames[type] : "";
  return type >= 0 && type < kPageTypeCount ? kPageTypeNames[type] : "";
}

bool CDssKeyController::MapDssKeyTypeToUI(int code, int& out) const {
  for (int i = 0; i < kPageTypeCount; ++i) {
    if (i == kKeyEventPage) continue;
    if (DssKey_GetTypeByName(kPageTypeNames[i]) == code) {
      out = i;
      return false;
    }
  }
  for (int i = 0; i < kSubTypeCount; ++i) {
    if (DssKey_GetTypeByName(kSubTypeNames[i]) == code) {
      out = i;
      return true;
    }
  }
  out = -1;
  return true;
}

int CDssKeyController::GetDssKeyType(const std::string& name) { return DssKey_GetTypeByName(name); }

bool CDssKeyController::IsLineAdd(int code) {
  return code != DT_BLF && code != DT_BLA && code != DT_BLFLIST && code != DT_ACD;
}

bool CDssKeyController::BeSameDsskeyData(const DssKeyData& a, const DssKeyData& b) {
  const bool differ = a.m_iType != b.m_iType || a.m_iSubType != b.m_iSubType ||
                      a.m_iSelectedIndex != b.m_iSelectedIndex || a.m_strExtension != b.m_strExtension ||
                      a.m_strValue != b.m_strValue || a.m_strLabel != b.m_strLabel || a.m_iLine != b.m_iLine;
  qyxTrace(2, differ ? "--------------dsskey data need save" : "--------------dsskey data need not save");
  return !differ;
}

bool CDssKeyController::GetDssKeyDataById(DssKeyData* out, int keyIndex, bool lineBank) const {
  if (out == nullptr) return false;
  const DssKeyLogicData key = dsskey_GetDsskeyDataByIndex(keyIndex, lineBank);
  int mapped = -1;
  if (MapDssKeyTypeToUI(key.m_iType, mapped)) {
    out->m_iType = kKeyEventPage;
    out->m_iSubType = mapped;  // -1 for a code of no table
  } else {
    out->m_iType = mapped;
    out->m_iSubType = 0;
  }
  out->m_iLine = key.m_iAccount;
  out->m_strValue = key.m_strValue;
  out->m_strExtension = key.m_strExtension;
  out->m_strLabel = key.m_strLabel;
  out->m_iSelectedIndex = key.m_iSelectedIndex;
  return true;
}

bool CDssKeyController::SetDssKeyDataById(const DssKeyData& data, int keyIndex, bool lineBank) {
  // Only keys of the bank: an index beyond it would grow the file with items
  // the key library never reads.
  const int bankSize = lineBank ? GetLineKeyNum() : GetMemKeyNum();
  if (keyIndex < 0 || keyIndex >= bankSize) {
    qyxTrace(2, "[DSSKEY] key index %d is not a %s key, nothing written", keyIndex,
             lineBank ? "line" : "memory");
    return false;
  }
  const char* path = lineBank ? kDssKeyLineKeyFile : kDssKeyMemKeyFile;
  xmlFile doc;
  if (!doc.LoadFromFile(path)) {
    qyxTrace(2, "------------load dsskey file fail!");
    return false;
  }
  bool changed = false;
  xmlElement* root = doc.GetFirstChildElement();
  if (root == nullptr || std::strcmp(root->GetName(), kRoot) != 0) {
    // The key library reads the document's first element as the bank: a
    // first element of another name is replaced by the key root, so the key
    // written here is the one it loads.
    if (root != nullptr) doc.DeleteChild(root);
    root = doc.AddFirstChildElement(kRoot);
    changed = true;
  }
  xmlElement* item = root->FindChildElement(kItem);
  for (int i = 0;; ++i) {
    if (item == nullptr) {
      item = root->AddChildElement(kItem);
      item->AddChildElement(kItemData);
      changed = true;
    }
    if (i == keyIndex) break;
    item = NextNamed(item, kItem);
  }

  const std::string name = data.m_iType == kKeyEventPage ? GetDssKeyNameByType(data.m_iSubType, true)
                                                         : GetDssKeyNameByType(data.m_iType, false);
  if (!name.empty()) {
    const int code = GetDssKeyType(name);
    item->SetAttribute("type", std::to_string(code).c_str());
    xmlElement* itemdata = item->FindChildElement(kItemData);
    if (itemdata == nullptr) itemdata = item->AddChildElement(kItemData);
    itemdata->SetAttribute("value", data.m_strValue.c_str());
    itemdata->SetAttribute("extension", data.m_strExtension.c_str());
    itemdata->SetAttribute("label", data.m_strLabel.c_str());
    if (data.m_iSelectedIndex != -1)
      itemdata->SetAttribute("selectedindex", std::to_string(data.m_iSelectedIndex).c_str());
    itemdata->SetAttribute("line", std::to_string(IsLineAdd(code) ? data.m_iLine + 1 : data.m_iLine).c_str());
    changed = true;
  }
  if (!changed) return true;

  // The key file first, in one atomic write: when it fails, the old file,
  // the mirror and the key library stay as they were. It is written with the
  // plain UTF-8 declaration: a declaration read from a damaged file may not
  // survive being written back.
  doc.SetDeclaration("");
  // Never a key file that does not read back as written: names and texts
  // kept from a damaged file may not survive being written out.
  // (Checked as the file will hold it: the UTF-8 declaration, then the tree.)
  QYX_FileHelper::xmlDocument check;
  const std::string text = std::string(doc.ExportToText().c_str());
  const std::string file = std::string(kUtf8Declaration) + "\n" + text;
  if (!check.ParseDocument(file.c_str(), static_cast<int>(file.size())) ||
      std::string(check.ExportToText().c_str()) != text) {
    qyxTrace(2, "-----------save dsskey refused: %s would not read back, left as it was", path);
    return false;
  }
  if (!doc.SaveToFile(path)) {
    qyxTrace(2, "-----------save dsskey failed: %s left as it was, nothing announced", path);
    return false;
  }
  if (QYX_MiscHelper::pathFileExist(kDssKeyIniFile))
    SaveConfigToINI(keyIndex, lineBank, item);
  else
    CopyXMLConfigToINI(root, lineBank);
  qyxTrace(2, "-----------save dsskey successful");
  AnnounceKey(DssKey_ToArrayIndex(lineBank ? DMT_LINEKEY_MODULE : DMT_MEMKEY_MODULE, keyIndex));
  return true;
}

bool CDssKeyController::GetDssKeyDataByClickAction(DssKeyData* out, const std::string& action) const {
  int keyIndex = -1;
  bool lineBank = false;
  if (!KeyOfAction(action, &keyIndex, &lineBank)) return false;
  return GetDssKeyDataById(out, keyIndex, lineBank);
}

bool CDssKeyController::SetDssKeyDataByClickAction(const DssKeyData& data, const std::string& action) {
  int keyIndex = -1;
  bool lineBank = false;
  if (!KeyOfAction(action, &keyIndex, &lineBank)) return false;
  DssKeyData stored;
  GetDssKeyDataById(&stored, keyIndex, lineBank);
  if (BeSameDsskeyData(stored, data)) return true;
  return SetDssKeyDataById(data, keyIndex, lineBank);
}

bool CDssKeyController::SaveConfigToINI(int keyIndex, bool lineBank, const xmlElement* item) {
  if (item == nullptr) return false;
  return DssKey_SaveConfigToINI(keyIndex, lineBank, item);
}

bool CDssKeyController::CopyXMLConfigToINI(const xmlElement* root, bool lineBank) {
  qyxTrace(2, "---------------Copy XML Config to INI");
  if (root == nullptr) return false;
  return DssKey_CopyItemsToINI(root, lineBank);
}

int CDssKeyController::GetAccountNum() const { return CAccountManager::GetInstance().GetAccountNum(true); }

int CDssKeyController::GetUsableAccountId() const {
  CAccount* account = CAccountManager::GetInstance().GetUsableAccount(false);
  return account != nullptr ? account->GetAccountId() : -1;
}

}  // namespace NS_SETTING
