#pragma once
// The process-wide facade of the local call history: it owns the model,
// turns the GUI's click actions "OpenSubPage(call_log_N)" into call types
// (N 1 every type, 2 outgoing, 3 missed, 4 received, 5 forwarded), dials
// from the history through the main program's talk logic, and hands the save
// timer's expiries (message 0x8113, timer 90010) to the model.
//
// The controller is created on the GUI thread: by CallLog_RegisterMessage at
// start, or by the first call that needs it there. The two searches the
// unified search runs on its worker (CallLog_Search,
// CallLog_SuperSearchRecentOutCall) never create it: they answer 0 while
// there is none. The model's own lock makes those searches safe beside the
// GUI thread's changes.
#include <atomic>
#include <list>
#include <string>

#include "CallLog/calllog_model.h"
#include "Directory/contact_records.h"
#include "qyx/singleton.h"
#include "shared/calllog_records.h"
#include "shared/msgids.h"

namespace QYX_MsgQueueHelper {
class msgObject;
}

// Notification to the GUI: the hosted call-log configuration was reloaded.
constexpr unsigned int CALLLOG_MSG_BSCALLLOG_RELOADED = 0x914;
// Configuration classes of message 0x10007 the call history acts on.
enum {
  CALLLOG_CONFIG_BSCALLLOG = msgids::kConfigClassBSCallLog,  // 0x28: the hosted sources changed
  CALLLOG_CONFIG_CLEAR = msgids::kConfigClassClearCallLog,   // 0x47: clear the local history
};

namespace NS_CALLLOG {

// The handler of message 0x10007 (registered by CallLog_RegisterMessage);
// always 0.
int OnCallLogMessage(QYX_MsgQueueHelper::msgObject& msg);

class CCallLogController {
 public:
  // Created and initialised on first use (the model loads the file).
  static CCallLogController* GetInstance();
  // The controller when it exists, without creating it.
  static CCallLogController* PeekInstance();
  // Finalises and deletes the controller (the model saves unsaved changes).
  static void ReleaseInstance();

  // Message 0x8113: the model's save timer; 0 for anything else.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  // The call type of a click action (N - 1 of "call_log_N"), -1 when it
  // does not match.
  static int ParseType(const std::string& action);

  int GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action);
  int GetLogDetailByClickAction(CallLogDetailData* detail, const std::string& action, int index);
  std::string GetLastNewInCall() const;
  std::string GetLastOutCall() const;
  int GetContactDataByNumber(ContactGeneralItemData* item, const std::string& number) const;
  int Search(CallLogSearchListData* list, const std::string& key);
  int SearchRecentOutCall(CallLogSearchListData* list);
  int SearchRecentOutCall(SuperSearchListData* list);
  std::string GetImagePathByType(int type) const;
  int AddLog(const CallLogAddItemData& data);
  int RemoveLog(const std::string& action, int index);
  int RemoveLogList(const std::string& action, const std::list<int>& indexes);
  int RemoveAllLogsByClickAction(const std::string& action);
  int UpdateLog(const CallLogUpdateData& data);
  int ResetLogContactName();
  int SaveToFile();
  int CallOut(const std::string& number, const std::string& name);
  bool EnterTalkUI(const std::string& number);
  // Dials the newest outgoing number, only for "OpenSubPage(call_log_2)".
  void RedialNumberByClickAction(const std::string& action);
  int GetMissedNotifyList(MissedNotifyListData* list);
  int GetForwardedNotifyList(ForwardedNotifyList* list);
  void ResetMissedCall() {}
  void ResetForwardedCall() {}
  void UpdateDispName(const std::list<SuperSearchItemData>& pairs);
  void RemoveMissedDirtyByNumber(const std::string& number);
  void RemoveForwardDirtyByNumber(const std::string& number);

  CCallLogModel* GetModel() const { return m_pModel.load(); }

  // Run by the singleton right after construction and before destruction.
  void MyInit();
  void MyFinal();

 private:
  CCallLogController() = default;
  ~CCallLogController() = default;
  CCallLogController(const CCallLogController&) = delete;
  CCallLogController& operator=(const CCallLogController&) = delete;
  template <typename T>
  friend class qyx::Singleton;

  // Atomic: the unified search's worker may find the controller while the
  // GUI thread is still making its model.
  std::atomic<CCallLogModel*> m_pModel{nullptr};
};

}  // namespace NS_CALLLOG
