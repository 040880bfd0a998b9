// The call history's controller, its message handlers and the exported
// plain functions.
#include "CallLog/calllog_controller.h"

#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_api.h"
#include "Directory/directory_api.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_title_manager.h"
#include "shared/msgids.h"
#include "velmora/velmora.h"

namespace NS_CALLLOG {

namespace {
// Connects the local call history with the screens, other modules and the message queue. Click
// actions are first turned into a list type, then the request goes to the one CCallLogModel the
// controller owns; without a model the forwarding methods return a neutral value. Timer messages
// are passed on to the model, while configuration messages reload the hosted source list or clear
// the history. The extern "C" functions form the entry for other modules, and
// CallLog_RegisterMessage has to run before configuration changes are noticed.
const char kRedialAction[] = "OpenSubPage(call_log_2)";
const char kBSCallLogAction[] = "OpenCallLogPage(broadsoft_calllog_list.xml)";
const char kBSCallLogTitle[] = "Broadsoft CallLog";
}  // namespace

// ---- life cycle ----------------------------------------------------------------

CCallLogController* CCallLogController::GetInstance() { return qyx::Singleton<CCallLogController>::Get(); }
CCallLogController* CCallLogController::PeekInstance() { return qyx::Singleton<CCallLogController>::Peek(); }
void CCallLogController::ReleaseInstance() { qyx::Singleton<CCallLogController>::Release(); }

void CCallLogController::MyInit() {
  if (m_pModel.load() == nullptr) {
    CCallLogModel* model = new CCallLogModel();
    model->Init();
    // Published only after Init has finished, so another thread reading the atomic pointer sees
    // either no model or one that is ready.
    m_pModel.store(model);
  }
  // Registered last, so the model is already in place when the first timer message arrives.
  QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &CCallLogController::OnMessage);
}

void CCallLogController::MyFinal() {
  // The exchange empties the pointer before the delete begins. A timer message handled before the
  // handler is unregistered then finds no model and returns 0.
  delete m_pModel.exchange(nullptr);
  QyxMsgHandler_UnregisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &CCallLogController::OnMessage);
}

// A plain callback without an object, so it looks the controller up itself. It peeks and accepts
// null, which lets a late timer message pass without effect.
int CCallLogController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != TM_THREAD_TIMER) return 0;
  CCallLogController* self = PeekInstance();
  CCallLogModel* model = self ? self->GetModel() : nullptr;
  return model ? model->HandleTimeoutMessage(msg) : 0;
}

// The number in the place of x selects the list, as in "OpenSubPage(call_log_2)". Callers take a
// negative result as an action that names no list and answer 0.
int CCallLogController::ParseType(const std::string& action) {
  return Ressic_ParseIdByClickAction(action, "call_log_x");
}

// ---- operations ----------------------------------------------------------------

int CCallLogController::GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action) {
  const int type = ParseType(action);
  return GetModel() && type >= 0 ? GetModel()->GetLogListByType(list, type) : 0;
}

int CCallLogController::GetLogDetailByClickAction(CallLogDetailData* detail, const std::string& action,
                                                  int index) {
  const int type = ParseType(action);
  return GetModel() && type >= 0 ? GetModel()->GetLogDetailByIndex(detail, type, index) : 0;
}

std::string CCallLogController::GetLastNewInCall() const {
  return GetModel() ? GetModel()->GetLastNewInCall() : "";
}
std::string CCallLogController::GetLastOutCall() const {
  return GetModel() ? GetModel()->GetLastOutCall() : "";
}

// Asks the directory directly and needs no model.
int CCallLogController::GetContactDataByNumber(ContactGeneralItemData* item,
                                               const std::string& number) const {
  return Directory_GetContactDataByNumber(item, number.c_str()) ? 1 : 0;
}

int CCallLogController::Search(CallLogSearchListData* list, const std::string& key) {
  // The pointer is read once into a local, so the null check and the call use the same value even
  // if the atomic member changes in between.
  CCallLogModel* model = GetModel();
  return model ? model->Search(list, key) : 0;
}
int CCallLogController::SearchRecentOutCall(CallLogSearchListData* list) {
  CCallLogModel* model = GetModel();
  return model ? model->SearchRecentOutCall(list) : 0;
}
int CCallLogController::SearchRecentOutCall(SuperSearchListData* list) {
  CCallLogModel* model = GetModel();
  return model ? model->SearchRecentOutCall(list) : 0;
}
std::string CCallLogController::GetImagePathByType(int type) const {
  return GetModel() ? GetModel()->GetImagePathByType(type) : "";
}
// -1 is the failure answer here, unlike the 0 of the other operations that change the history.
int CCallLogController::AddLog(const CallLogAddItemData& data) {
  return GetModel() ? GetModel()->AddLog(data) : -1;
}

// The index refers to a position in the list the action names, so the same index with another
// action means another entry.
int CCallLogController::RemoveLog(const std::string& action, int index) {
  const int type = ParseType(action);
  return GetModel() && type >= 0 ? GetModel()->RemoveLog(type, index) : 0;
}
int CCallLogController::RemoveLogList(const std::string& action, const std::list<int>& indexes) {
  const int type = ParseType(action);
  return GetModel() && type >= 0 ? GetModel()->RemoveLogList(type, indexes) : 0;
}
int CCallLogController::RemoveAllLogsByClickAction(const std::string& action) {
  const int type = ParseType(action);
  return GetModel() && type >= 0 ? GetModel()->RemoveAllLogs(type) : 0;
}
int CCallLogController::UpdateLog(const CallLogUpdateData& data) {
  return GetModel() ? GetModel()->UpdateLog(data) : 0;
}
int CCallLogController::ResetLogContactName() { return GetModel() ? GetModel()->ResetLogContactName() : 0; }
int CCallLogController::SaveToFile() { return GetModel() ? GetModel()->SaveToFile() : 0; }

int CCallLogController::CallOut(const std::string& number, const std::string& name) {
  return talkLogic_CallOut(number, name, -1);
}

bool CCallLogController::EnterTalkUI(const std::string& number) {
  return talkLogic_EnterDialUI(number, -1, true);
}

// Reacts to the one exact action text and does nothing when there is no outgoing call. The name is
// looked up in the directory at this moment, with the number as fallback, and the call goes out on
// the account of the last outgoing call.
void CCallLogController::RedialNumberByClickAction(const std::string& action) {
  if (action != kRedialAction) return;
  const std::string number = GetLastOutCall();
  if (number.empty()) return;
  std::string name = Directory_GetContactNameByNumber(number.c_str());
  if (name.empty()) name = number;
  const int account = GetModel() ? GetModel()->GetLastOutCallAccounId() : -1;
  talkLogic_CallOut(number, name, account);
}

int CCallLogController::GetMissedNotifyList(MissedNotifyListData* list) {
  return GetModel() ? GetModel()->GetMissedNotifyList(list) : 0;
}
int CCallLogController::GetForwardedNotifyList(ForwardedNotifyList* list) {
  return GetModel() ? GetModel()->GetForwardedNotifyList(list) : 0;
}
void CCallLogController::UpdateDispName(const std::list<SuperSearchItemData>& pairs) {
  if (GetModel()) GetModel()->UpdateDispName(pairs);
}
void CCallLogController::RemoveMissedDirtyByNumber(const std::string& number) {
  if (GetModel()) GetModel()->RemoveMissedDirtyByNumber(number);
}
void CCallLogController::RemoveForwardDirtyByNumber(const std::string& number) {
  if (GetModel()) GetModel()->RemoveForwardDirtyByNumber(number);
}

// ---- configuration changes -----------------------------------------------------

int OnCallLogMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kConfigChanged) return 0;
  if (msg.wParam == CALLLOG_CONFIG_BSCALLLOG) {
    qyxTrace(2, "CallLog: Receive MSG [ST_BS_CALLLOG]");
    // The reload comes first because the title below is read from the new configuration, and the
    // message to the application comes last so that receivers find both updated.
    CBSCallLogController::GetInstance()->ReloadBSCallLogConfig();
    NS_MENU::CMenuTitleManager* titles = NS_MENU::CMenuTitleManager::GetInstance();
    if (titles != nullptr) {
      std::string title = CallLog_GetBSCallLogDisplayName();
      // A list without a display name would otherwise leave the menu entry blank.
      if (title.empty()) title = kBSCallLogTitle;
      titles->SetTitle(kBSCallLogAction, title);
    }
    QyxMsgHandler_NotifyApp(false, CALLLOG_MSG_BSCALLLOG_RELOADED, 0, 0);
    // Only the reload is answered with a reply; the clear branch sends none. The handler returns 0
    // in each case.
    msg.ReplyMessage(1);
  } else if (msg.wParam == CALLLOG_CONFIG_CLEAR) {
    qyxTrace(3, "CCallLogController::OnMessage [BROAD_MSG_CONFIG_CHANGE] wParam[0x%x]",
             static_cast<unsigned>(msg.wParam));
    // Uses the same click action path as the screens, so the list type comes from the text, here
    // the list of call_log_1.
    CCallLogController::GetInstance()->RemoveAllLogsByClickAction("OpenSubPage(call_log_1)");
  }
  return 0;
}

}  // namespace NS_CALLLOG

// ---- exported functions ----------------------------------------------------------

using NS_CALLLOG::CCallLogController;

extern "C" {

int CallLog_RegisterMessage() {
  // Registering again replaces the earlier registration.
  QyxMsgHandler_UnregisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged,
                                    &NS_CALLLOG::OnCallLogMessage);
  QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged,
                                  &NS_CALLLOG::OnCallLogMessage);
  // Fetches the controller right away, since the search functions below merely peek and answer 0
  // when there is none.
  CCallLogController::GetInstance();
  return 1;
}

int CallLog_Search(CallLogSearchListData* list, const std::string& key) {
  CCallLogController* c = CCallLogController::PeekInstance();
  return c ? c->Search(list, key) : 0;
}

int CallLog_SearchRecentOutCall(CallLogSearchListData* list) {
  return CCallLogController::GetInstance()->SearchRecentOutCall(list);
}

// Peeks like CallLog_Search, so a search does not itself bring up the controller; without one the
// list stays as it was.
int CallLog_SuperSearchRecentOutCall(SuperSearchListData* list) {
  CCallLogController* c = CCallLogController::PeekInstance();
  return c ? c->SearchRecentOutCall(list) : 0;
}

// Null data gives the same -1 as an absent model, so callers have one failure value to test.
int CallLog_AddLog(const CallLogAddItemData* data) {
  return data ? CCallLogController::GetInstance()->AddLog(*data) : -1;
}

int CallLog_UpdateLog(const CallLogUpdateData* data) {
  return data ? CCallLogController::GetInstance()->UpdateLog(*data) : 0;
}

int CallLog_ResetLogContactName() { return CCallLogController::GetInstance()->ResetLogContactName(); }

std::string CallLog_GetLastNewInCall() { return CCallLogController::GetInstance()->GetLastNewInCall(); }

std::string CallLog_GetLastOutCall() { return CCallLogController::GetInstance()->GetLastOutCall(); }

bool CallLog_IsBroadSoftCallLogConfigured() {
  return NS_CALLLOG::CBSCallLogController::GetInstance()->IsBroadSoftCallLogConfigured();
}

// The hosted call log is the only other source considered, so both questions have the same answer.
bool CallLog_IsOtherLocalCallLogConfigured() { return CallLog_IsBroadSoftCallLogConfigured(); }

std::string CallLog_GetBSCallLogDisplayName() {
  return NS_CALLLOG::CBSCallLogController::GetInstance()->GetBSCallLogDisplayName();
}

void RemoveMissedDirtyByNumber(const char* number) {
  // The check has to come before the call: the parameter is a std::string, and building one from
  // null is undefined.
  if (number != nullptr) CCallLogController::GetInstance()->RemoveMissedDirtyByNumber(number);
}

void RemoveForwardDirtyByNumber(const char* number) {
  if (number != nullptr) CCallLogController::GetInstance()->RemoveForwardDirtyByNumber(number);
}

}  // extern "C"
