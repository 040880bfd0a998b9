// The hosted-service source pages and the per-index source keys.
#include "Setting/broadsoftsetting.h"

#include "CallLog/bs_calllog.h"
#include "Directory/broadsoft.h"
#include "Setting/setting_frame.h"
#include "kolbrin/kolbrin.h"

namespace NS_SETTING {

namespace {

// Moves five-field account records between the setting pages and two kinds of storage. Page
// actions are turned into a slot number, and the record is then copied to or from an item of the
// directory or call-log controller. The per-index models instead use config strings, one key per
// field, and announce each field they write. Both models share the same helpers and differ only in
// the IndexKeys they pass, while the controllers create their model in MyInit and drop it in
// MyFinal.
const char kSlotPattern[] = "item_x";

// The five fields in order, with their key names.
enum Field { kDisplayName, kServer, kPort, kUserName, kPassword, kFieldCount };
// Indexed by Field, as is the pointer array in FieldOf. The enum, both arrays and the notification
// ids must keep one order, or a value ends up under another field's key.
const char* const kFieldNames[kFieldCount] = {"DisplayName", "Server", "Port", "UserName", "Password"};

// Maps a field number to the record's member so that loops can treat the five alike. The reference
// points into d, and f must be from 0 to kFieldCount - 1.
std::string& FieldOf(BroadSoftDirectoryData& d, int f) {
  std::string* const fields[kFieldCount] = {&d.m_strDisplayName, &d.m_strServer, &d.m_strPort,
                                            &d.m_strUserName, &d.m_strPassword};
  return *fields[f];
}
const std::string& FieldOf(const BroadSoftDirectoryData& d, int f) {
  // The cast only lets the const version reuse the table above; the result is const again, so the
  // record cannot be changed through it.
  return FieldOf(const_cast<BroadSoftDirectoryData&>(d), f);
}

// One set of per-index keys: "<prefix><index><field>", a notification id per
// field.
struct IndexKeys {
  const char* prefix;
  // Field f is announced as notifyFirst + f, so one set takes five consecutive ids.
  unsigned int notifyFirst;  // display name; the others follow in field order
};
// The two id ranges, 1214 to 1218 here and 1233 to 1237 for the call log, must not overlap, or a
// listener could not tell which set changed.
const IndexKeys kDirectoryKeys = {"Account", 1214};
const IndexKeys kCallLogKeys = {"CallLog", 1233};

bool IndexValid(int index) { return index >= 0 && index < kBroadSoftIndexCount; }

// Index 0 with field kPort gives "Account0Port" for the directory and "CallLog0Port" for the call
// log. Stored settings are found by this spelling, so a changed prefix or field name would no
// longer reach them.
std::string KeyOf(const IndexKeys& keys, int index, int f) {
  return std::string(keys.prefix) + std::to_string(index) + kFieldNames[f];
}

// Refuses a null record or an index outside 0 to kBroadSoftIndexCount - 1 before touching
// anything, so on false the caller's record is unchanged.
bool ReadIndex(const IndexKeys& keys, BroadSoftDirectoryData* data, int index) {
  if (data == nullptr || !IndexValid(index)) return false;
  for (int f = 0; f < kFieldCount; ++f) FieldOf(*data, f) = kolbrin_GetConfigString(KeyOf(keys, index, f));
  return true;
}

// Written and announced on every call: the page saves whole records.
void WriteField(const IndexKeys& keys, int index, int f, const std::string& value) {
  // A bad index is dropped silently, so WriteIndex with one stores and announces nothing.
  if (!IndexValid(index)) return;
  kolbrin_SetConfigString(KeyOf(keys, index, f), value);
  // Sent after the value is stored, with the index to tell records apart: the directory's
  // kPassword gives 1214 + 4 = 1218.
  NotifyText(keys.notifyFirst + static_cast<unsigned int>(f), value, index);
}

// Fields are stored and announced one by one in enum order, so the first notification goes out
// before the later fields are written.
void WriteIndex(const IndexKeys& keys, int index, const BroadSoftDirectoryData& data) {
  for (int f = 0; f < kFieldCount; ++f) WriteField(keys, index, f, FieldOf(data, f));
}

// Copies the values, so the record does not depend on the item afterwards. ItemOf is the reverse,
// and a new field has to be added to both.
void CopyToRecord(const BroadSoftConfigItem& item, BroadSoftDirectoryData* data) {
  data->m_strDisplayName = item.m_strName;
  data->m_strServer = item.m_strServer;
  data->m_strPort = item.m_strPort;
  data->m_strUserName = item.m_strUserName;
  data->m_strPassword = item.m_strPassword;
}

BroadSoftConfigItem ItemOf(const BroadSoftDirectoryData& data) {
  BroadSoftConfigItem item;
  item.m_strName = data.m_strDisplayName;
  item.m_strServer = data.m_strServer;
  item.m_strPort = data.m_strPort;
  item.m_strUserName = data.m_strUserName;
  item.m_strPassword = data.m_strPassword;
  return item;
}

// Gives -1 for an empty action without calling the parser; callers take any negative result as no
// slot.
int SlotOf(const std::string& action) {
  return action.empty() ? -1 : GetIdByClickAction(action, kSlotPattern);
}

}  // namespace

// ---- Per-index models ------------------------------------------------------

bool CBroadSoftDirectoryModel::GetBroadSoftDataByIndex(BroadSoftDirectoryData* data, int index) const {
  return ReadIndex(kDirectoryKeys, data, index);
}
void CBroadSoftDirectoryModel::SetBroadSoftDataByIndex(int index, const BroadSoftDirectoryData& data) {
  WriteIndex(kDirectoryKeys, index, data);
}
void CBroadSoftDirectoryModel::SetDisplayNameByIndex(int index, const std::string& value) {
  WriteField(kDirectoryKeys, index, kDisplayName, value);
}
void CBroadSoftDirectoryModel::SetServerByIndex(int index, const std::string& value) {
  WriteField(kDirectoryKeys, index, kServer, value);
}
void CBroadSoftDirectoryModel::SetPortByIndex(int index, const std::string& value) {
  WriteField(kDirectoryKeys, index, kPort, value);
}
void CBroadSoftDirectoryModel::SetUserNameByIndex(int index, const std::string& value) {
  WriteField(kDirectoryKeys, index, kUserName, value);
}
void CBroadSoftDirectoryModel::SetPasswordByIndex(int index, const std::string& value) {
  WriteField(kDirectoryKeys, index, kPassword, value);
}

bool CBroadSoftCallLogModel::GetBroadSoftDataById(BroadSoftDirectoryData* data, int index) const {
  return ReadIndex(kCallLogKeys, data, index);
}
void CBroadSoftCallLogModel::SetBroadSoftDataById(int index, const BroadSoftDirectoryData& data) {
  WriteIndex(kCallLogKeys, index, data);
}
void CBroadSoftCallLogModel::SetDisplayNameById(int index, const std::string& value) {
  WriteField(kCallLogKeys, index, kDisplayName, value);
}
void CBroadSoftCallLogModel::SetServerById(int index, const std::string& value) {
  WriteField(kCallLogKeys, index, kServer, value);
}
void CBroadSoftCallLogModel::SetPortById(int index, const std::string& value) {
  WriteField(kCallLogKeys, index, kPort, value);
}
void CBroadSoftCallLogModel::SetUserNameById(int index, const std::string& value) {
  WriteField(kCallLogKeys, index, kUserName, value);
}
void CBroadSoftCallLogModel::SetPasswordById(int index, const std::string& value) {
  WriteField(kCallLogKeys, index, kPassword, value);
}

// ---- Hosted directory ------------------------------------------------------

bool CBroadSoftDirectoryController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CBroadSoftDirectoryModel();
  return true;
}
void CBroadSoftDirectoryController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CBroadSoftDirectoryController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                                 const std::string& action) const {
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}
std::string CBroadSoftDirectoryController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

// Reads the item from the directory controller, not from m_pModel, so it does not depend on
// MyInit. The record is filled only when slot, controller and item are all present, and is left
// alone on false.
bool CBroadSoftDirectoryController::GetBroadSoftDataByClickAction(BroadSoftDirectoryData* data,
                                                                  const std::string& action) const {
  if (data == nullptr) return false;
  const int slot = SlotOf(action);
  if (slot < 0) return false;
  NS_DIRECTORY::CContactBroadSoftController* directory =
      NS_DIRECTORY::CContactBroadSoftController::GetInstance();
  if (directory == nullptr) return false;
  const BroadSoftConfigItem* item = directory->GetConfigDataByIndex(slot);
  if (item == nullptr) return false;
  CopyToRecord(*item, data);
  return true;
}

void CBroadSoftDirectoryController::SetBroadSoftDataByClickAction(const std::string& action,
                                                                  const BroadSoftDirectoryData& data) {
  const int slot = SlotOf(action);
  if (slot < 0) return;
  NS_DIRECTORY::CContactBroadSoftController* directory =
      NS_DIRECTORY::CContactBroadSoftController::GetInstance();
  if (directory == nullptr) return;
  // ItemOf builds a whole new item, so a caller changing one field must pass the other four as
  // well.
  directory->SetConfigDataByIndex(slot, ItemOf(data));
}

// Here index selects a set of config keys, unlike the slot taken from a page action, which selects
// an item in the directory controller.
bool CBroadSoftDirectoryController::GetBroadSoftDataByAccountId(BroadSoftDirectoryData* data,
                                                                int index) const {
  return data != nullptr && m_pModel != nullptr && m_pModel->GetBroadSoftDataByIndex(data, index);
}

void CBroadSoftDirectoryController::SetBroadSoftDataByAccountId(int index,
                                                                const BroadSoftDirectoryData& data) {
  if (m_pModel) m_pModel->SetBroadSoftDataByIndex(index, data);
}

// ---- Hosted call log ---------------------------------------------------------

bool CBroadSoftCallLogController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CBroadSoftCallLogModel();
  return true;
}
void CBroadSoftCallLogController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CBroadSoftCallLogController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                               const std::string& action) const {
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}
std::string CBroadSoftCallLogController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

bool CBroadSoftCallLogController::GetCallLogByClickAction(BroadSoftDirectoryData* data,
                                                          const std::string& action) const {
  if (data == nullptr) return false;
  const int slot = SlotOf(action);
  return slot >= 0 && GetCallLogById(data, slot);
}

void CBroadSoftCallLogController::SetCallLogByClickAction(const BroadSoftDirectoryData& data,
                                                          const std::string& action) {
  const int slot = SlotOf(action);
  if (slot >= 0) SetCallLogById(data, slot);
}

// Fails until MyInit has made the model, although the record itself comes from the call-log
// controller's item.
bool CBroadSoftCallLogController::GetCallLogById(BroadSoftDirectoryData* data, int slot) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  NS_CALLLOG::CBSCallLogController* calllog = NS_CALLLOG::CBSCallLogController::GetInstance();
  const BroadSoftConfigItem* item = calllog ? calllog->GetConfigDataByIndex(slot) : nullptr;
  if (item == nullptr) return false;
  CopyToRecord(*item, data);
  return true;
}

// Unlike the read, this needs no model; with no call-log controller the save is dropped silently.
void CBroadSoftCallLogController::SetCallLogById(const BroadSoftDirectoryData& data, int slot) {
  NS_CALLLOG::CBSCallLogController* calllog = NS_CALLLOG::CBSCallLogController::GetInstance();
  if (calllog) calllog->SetConfigDataByIndex(slot, ItemOf(data));
}

}  // namespace NS_SETTING
