#pragma once
// The hosted-service source pages: the sources of the hosted directory (held
// by the contacts directory) and of the hosted call log (held by the call
// history), each edited through a click action naming its slot
// ("item_<n>", n counted from 1), and the per-index source keys
// ("Account<i>..." and "CallLog<i>...", i from 0 to 5) with their models.
// The settings library keeps no copy of the sources. Passwords go to the page
// that edits them (records, notifications) and are never traced. GUI thread
// only.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// One source as the pages edit it, field for field the directory's and the
// call history's source record.
struct BroadSoftDirectoryData {
  std::string m_strDisplayName;
  std::string m_strServer;
  std::string m_strPort;
  std::string m_strUserName;
  std::string m_strPassword;
};

// Indexes of the per-index keys.
constexpr int kBroadSoftIndexCount = 6;

// The keys "Account<i>DisplayName", "...Server", "...Port", "...UserName" and
// "...Password"; a change of each is announced with 1214 .. 1218.
class CBroadSoftDirectoryModel {
 public:
  // False for a null record or an index outside 0 to 5.
  bool GetBroadSoftDataByIndex(BroadSoftDirectoryData* data, int index) const;
  // The five field setters in field order.
  void SetBroadSoftDataByIndex(int index, const BroadSoftDirectoryData& data);
  // Each writes its key of the index and notifies the GUI (lParam the index,
  // the value with its NUL as extra data) on every call; an index outside 0
  // to 5 writes and sends nothing.
  void SetDisplayNameByIndex(int index, const std::string& value);
  void SetServerByIndex(int index, const std::string& value);
  void SetPortByIndex(int index, const std::string& value);
  void SetUserNameByIndex(int index, const std::string& value);
  void SetPasswordByIndex(int index, const std::string& value);
};

// The same over "CallLog<i>..." with 1233 .. 1237.
class CBroadSoftCallLogModel {
 public:
  bool GetBroadSoftDataById(BroadSoftDirectoryData* data, int index) const;
  void SetBroadSoftDataById(int index, const BroadSoftDirectoryData& data);
  void SetDisplayNameById(int index, const std::string& value);
  void SetServerById(int index, const std::string& value);
  void SetPortById(int index, const std::string& value);
  void SetUserNameById(int index, const std::string& value);
  void SetPasswordById(int index, const std::string& value);
};

class CBroadSoftDirectoryController {
 public:
  static CBroadSoftDirectoryController* GetInstance() {
    return qyx::Singleton<CBroadSoftDirectoryController>::Get();
  }
  static void ReleaseInstance() { qyx::Singleton<CBroadSoftDirectoryController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // The directory's source of the action's slot; false for a null record,
  // an empty action, no slot, or a slot the directory does not have.
  bool GetBroadSoftDataByClickAction(BroadSoftDirectoryData* data, const std::string& action) const;
  // Hands the record to the directory for the action's slot (the directory
  // ignores a slot it does not have and rewrites its source file only when
  // something changed). Nothing for an empty action or no slot.
  void SetBroadSoftDataByClickAction(const std::string& action, const BroadSoftDirectoryData& data);
  // The per-index keys through the model.
  bool GetBroadSoftDataByAccountId(BroadSoftDirectoryData* data, int index) const;
  void SetBroadSoftDataByAccountId(int index, const BroadSoftDirectoryData& data);

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CBroadSoftDirectoryController>;
  CBroadSoftDirectoryController() = default;
  ~CBroadSoftDirectoryController() = default;

  CBroadSoftDirectoryModel* m_pModel = nullptr;
};

class CBroadSoftCallLogController {
 public:
  static CBroadSoftCallLogController* GetInstance() {
    return qyx::Singleton<CBroadSoftCallLogController>::Get();
  }
  static void ReleaseInstance() { qyx::Singleton<CBroadSoftCallLogController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // The call history's source of the action's slot; false for a null record,
  // an empty action or no slot, and as GetCallLogById.
  bool GetCallLogByClickAction(BroadSoftDirectoryData* data, const std::string& action) const;
  void SetCallLogByClickAction(const BroadSoftDirectoryData& data, const std::string& action);
  // False for a null record, without the model, or a slot the call history
  // does not have.
  bool GetCallLogById(BroadSoftDirectoryData* data, int slot) const;
  // Hands the record to the call history for the slot (ignored for a slot it
  // does not have; its source file is rewritten only when something changed).
  void SetCallLogById(const BroadSoftDirectoryData& data, int slot);

  // The per-index "CallLog<i>..." keys (no page uses them).
  CBroadSoftCallLogModel* GetModel() const { return m_pModel; }

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CBroadSoftCallLogController>;
  CBroadSoftCallLogController() = default;
  ~CBroadSoftCallLogController() = default;

  CBroadSoftCallLogModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
