/*
 * Owns the source model and the search engine behind the exported search functions. MyInit creates
 * both, hands the model's enabled sources to the engine and then registers OnMessage for two
 * message ids; MyFinal removes the handlers before it gives up the objects. A search is written
 * into the single engine object and queued as an asynchronous task, so its rows arrive through the
 * receiver and not as a return value. A configuration message makes the model reread its file and
 * passes the new list on, while a remote message goes straight to the engine.
 */
#include "search/supersearch_controller.h"

#include "Directory/remote_browse.h"
#include "Directory/remote_model.h"
#include "TaskAction/taskaction_api.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "search/supersearch_api.h"
#include "shared/msgids.h"

namespace NS_SS {

namespace {
constexpr unsigned int kRemoteDownloaded = 0x71E;
constexpr unsigned int kConfigClassSuperSearch = 0x43;
}  // namespace

CSuperSearchController* CSuperSearchController::m_pInst = nullptr;

CSuperSearchController* CSuperSearchController::GetInstance() {
  return qyx::Singleton<CSuperSearchController>::Get();
}

CSuperSearchController* CSuperSearchController::PeekInstance() {
  return qyx::Singleton<CSuperSearchController>::Peek();
}

void CSuperSearchController::ReleaseInstance() { qyx::Singleton<CSuperSearchController>::Release(); }

bool CSuperSearchController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CSuperSearchModel();
  if (m_pSearchAction == nullptr) m_pSearchAction = SuperSearch_CreateSearchAction();
  MyHandSources();
  // Registered last, so a message that arrives at once finds the model and the engine in place.
  QyxMsgHandler_RegisterMsgHandle(kRemoteDownloaded, kRemoteDownloaded, &CSuperSearchController::OnMessage);
  QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged,
                                  &CSuperSearchController::OnMessage);
  return true;
}

bool CSuperSearchController::MyFinal() {
  // The handlers go first, so no later message is dispatched here while the objects are being torn
  // down.
  QyxMsgHandler_UnregisterMsgHandle(kRemoteDownloaded, kRemoteDownloaded, &CSuperSearchController::OnMessage);
  QyxMsgHandler_UnregisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged,
                                    &CSuperSearchController::OnMessage);
  if (m_pSearchAction != nullptr) {
    // A search still queued finds the engine stopped and delivers nothing;
    // the worker's reference keeps it alive until then.
    m_pSearchAction->Stop();
    SuperSearch_DestroySearchAction(m_pSearchAction);
    m_pSearchAction = nullptr;
  }
  delete m_pModel;
  m_pModel = nullptr;
  return true;
}

void CSuperSearchController::MyHandSources() {
  if (m_pSearchAction == nullptr) return;
  SuperSearchCfgListData list;
  // Without a model the list stays empty, and the engine is given no sources.
  if (m_pModel != nullptr) m_pModel->GetEnableCfgList(&list);
  m_pSearchAction->SetSourceList(list);
}

bool CSuperSearchController::SearchUnion(const std::string& key, int fromIndex, int count,
                                         NS_TA::CTaskActionCallbackBase* receiver) {
  if (m_pSearchAction == nullptr) return false;
  if (receiver == nullptr) {
    qyxTrace(2, "--Super search: request without a receiver refused");
    return false;
  }
  NS_TA::CTaskAction* task = m_pSearchAction;
  task->SetSync(false);
  task->SetRead(true);
  // The one engine object carries the request, so these values must be in place before it is
  // queued. The next call writes over the same fields.
  m_pSearchAction->SetReceiver(receiver);
  m_pSearchAction->SetFromIndex(fromIndex);
  m_pSearchAction->SetSearchCount(count);
  m_pSearchAction->SetKey(key);
  return TaskAction_ExecAction(task);
}

bool CSuperSearchController::GetEnableCfgList(SuperSearchCfgListData* out) const {
  return m_pModel != nullptr && m_pModel->GetEnableCfgList(out);
}

// Asks for the remote phonebook ahead of the first search, which starts its download. The returned
// list is dropped, and the result is true even without a remote controller.
bool CSuperSearchController::PreInit() {
  if (NS_DIRECTORY::CContactRemoteController* remote =
          NS_DIRECTORY::CContactRemoteController::GetInstance()) {
    ContactRemoteListData list;
    remote->GetContactListByClickAction(&list, "OpenSubPage(remote_phonebook_1)", std::string(), true);
  }
  return true;
}

int CSuperSearchController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  CSuperSearchController* inst = m_pInst;
  if (inst == nullptr) return 0;
  if (msg.message == kRemoteDownloaded) {
    inst->MyOnRemoteMessage(msg);
    return 1;
  }
  // Both the id and the class must match: class 0x23 returns 0 and leaves the sources alone. A
  // failed reload also answers 0.
  if (msg.message == msgids::kConfigChanged && msg.wParam == kConfigClassSuperSearch)
    return inst->MyOnConfigureMessage(msg) ? 1 : 0;
  return 0;
}

bool CSuperSearchController::MyOnRemoteMessage(QYX_MsgQueueHelper::msgObject& msg) {
  return m_pSearchAction != nullptr && m_pSearchAction->OnMessage(msg);
}

bool CSuperSearchController::MyOnConfigureMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (m_pModel == nullptr) return false;
  const bool ok = m_pModel->ReloadConfigure();
  // Runs even after a failed reload. The model has emptied its list by then, so the engine loses
  // its old sources too.
  MyHandSources();
  return ok;
}

}  // namespace NS_SS

using NS_SS::CSuperSearchController;

bool SuperSearch_PreInit() {
  CSuperSearchController* c = CSuperSearchController::GetInstance();
  return c != nullptr && c->PreInit();
}

bool SuperSearch_SearchUnion(const std::string& key, int fromIndex, int count,
                             NS_TA::CTaskActionCallbackBase* receiver) {
  // Tested before GetInstance, so a refused request does not create the controller.
  if (receiver == nullptr) return false;
  return CSuperSearchController::GetInstance()->SearchUnion(key, fromIndex, count, receiver);
}
