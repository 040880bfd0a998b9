/*
 * Turns a reported phone event into a URL request. Both C functions and both Send forms lead to
 * MySend, where MakeUrl finds the event's configuration key in m_mapEvent, reads the template and
 * fills it in, and MySendActionURL starts the request. Without a replacement sender, that request
 * is a network-file action with a temporary file of its own. m_mapTempFile ties the action to its
 * file until OnTaskActionCallback removes both. MyInit must fill the event table before an event
 * can be sent.
 */
#include "ActionUR/actionurl.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ActionUR/actionurl_compose.h"
#include "Setting/status.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace NS_AU {

namespace {

struct EventKey {
  int event;
  const char* key;
};

const EventKey kEventTable[] = {
    {1, "AUSetupCompleted"},
    {2, "AULogOn"},
    {3, "AULogOff"},
    {4, "AURegisterFailed"},
    {5, "AUOffHook"},
    {6, "AUOnHook"},
    {7, "AUIncomingCall"},
    {8, "AURejectIncomingCall"},
    {9, "AUForwardIncomingCall"},
    {10, "AUCallRemoteCanceled"},
    {11, "AUAnswerNewInCall"},
    {12, "AURejectNewInCall"},
    {13, "AUCallOut"},
    {14, "AUCancelCallOut"},
    {15, "AURemoteBusy"},
    {16, "AUEstablished"},
    {17, "AUTerminated"},
    {18, "AUOpenDnd"},
    {19, "AUCloseDnd"},
    {20, "AUOpenAlwaysForward"},
    {21, "AUCloseAlwaysForward"},
    {22, "AUOpenBusyForward"},
    {23, "AUCloseBusyForward"},
    {24, "AUOpenNoAnswerForward"},
    {25, "AUCloseNoAnswerForward"},
    {26, "AUTransferCall"},
    {27, "AUBlindTransfer"},
    {28, "AUAttendedTransfer"},
    {29, "AUTransferFinished"},
    {30, "AUTransferFailed"},
    {31, "AUHold"},
    {32, "AUUnHold"},
    {33, "AUMute"},
    {34, "AUUnMute"},
    {35, "AUMissedCall"},
    {36, "AUBusyToIdle"},
    {37, "AUIdleToBusy"},
    {38, "AUIpChanged"},
};

// Downloads go to a private file of their own in the temporary folder:
// created with mode 0600 under an unpredictable name, never a fixed one.
const char kTempFolder[] = "/tmp";
const char kTempPrefix[] = "action_url_";

// A new private download file; its logical path, empty when none could be
// created.
std::string MyCreateTempFile() {
  // mkstemp needs the six X characters at the very end and overwrites them in place, hence the
  // writable, null-terminated copy below. It works on the real path, while callers get the logical
  // one.
  std::string pattern = qyx::RealPath(kTempFolder) + "/" + kTempPrefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return std::string();
  // Only the reserved name is needed from here on; the empty file stays on disk, and leaving the
  // descriptor open would leak one per request.
  close(fd);
  return qyx::LogicalPath(name.data());
}

void MyRemoveTempFile(const std::string& logical) {
  if (!logical.empty()) std::remove(qyx::RealPath(logical).c_str());
}

}  // namespace

// Static, so a replacement can be installed before the service exists and already receives the
// start event sent by MyInit.
ActionUrlRequestSender CActionUrl::m_pSender = nullptr;

CActionUrl::CActionUrl() = default;

CActionUrl::~CActionUrl() {
  // Requests still under way keep their files until they come back; a
  // service that goes first removes them.
  for (const auto& entry : m_mapTempFile) MyRemoveTempFile(entry.second);
}

CActionUrl* CActionUrl::GetInstance() { return qyx::Singleton<CActionUrl>::Get(); }

void CActionUrl::ReleaseInstance() { qyx::Singleton<CActionUrl>::Release(); }

void CActionUrl::SetRequestSender(ActionUrlRequestSender sender) { m_pSender = sender; }

// The map is filled first because Send looks the event up in it. The result of Send is ignored: a
// phone without a template for event 1 still gets its service.
bool CActionUrl::MyInit() {
  m_mapEvent.clear();
  for (const EventKey& entry : kEventTable) m_mapEvent[entry.event] = entry.key;
  Send(ACTION_URL_SETUP_COMPLETED);
  return true;
}

bool CActionUrl::MyFinal() { return true; }

bool CActionUrl::Send(int event) { return Send(event, ActionUrlData()); }

bool CActionUrl::Send(int event, const ActionUrlData& data) { return MySend(event, data); }

// The template is read from the configuration on each call, so a changed setting applies to the
// next event. An unset template gives an empty text, which ComposeActionUrl returns as an empty
// URL.
std::string CActionUrl::MakeUrl(int event, const ActionUrlData& data) const {
  auto found = m_mapEvent.find(event);
  if (found == m_mapEvent.end()) return std::string();
  std::string text = kolbrin_GetConfigString(found->second);
  return MyReplaceVar(text, data);
}

bool CActionUrl::MySend(int event, const ActionUrlData& data) {
  std::string url = MakeUrl(event, data);
  // An empty URL means there is nothing to notify, so no file or action is created.
  if (url.empty()) return false;
  return MySendActionURL(url);
}

// Collects the phone's identity afresh for each URL. Without network information or a status
// controller the values stay empty, and their variables are replaced by nothing instead of
// remaining in the URL.
std::string CActionUrl::MyReplaceVar(const std::string& text, const ActionUrlData& data) const {
  std::string ip;
  if (const NetworkInfo* info = netGetNetworkInfo()) {
    const char* dotted = addr2String(info->ipAddress);
    if (dotted) ip = dotted;
  }
  PhoneStatusData status;
  if (NS_SETTING::CStatusController* controller = NS_SETTING::CStatusController::GetInstance()) {
    controller->GetPhoneStatusData(&status);
  }
  const std::vector<UrlVariable> variables = {
      {"$ip", ip},
      {"$mac", status.mac},
      {"$model", status.model},
      {"$firmware", status.firmware},
      {"$active_url", data.active_url},
      {"$active_user", data.active_user},
      {"$active_host", data.active_host},
      {"$local", data.local},
      {"$remote", data.remote},
      {"$display_local", data.display_local},
      {"$display_remote", data.display_remote},
      {"$call_id", data.call_id},
      {"$duration", data.duration},
      {"$callDirection", data.callDirection},
      {"$callNumber", data.callNumber},
  };
  return ComposeActionUrl(text, variables);
}

// True means that the request was handed over, not that the server answered. On an early failure
// nothing is left behind: the temporary file is removed if no action could be created for it.
bool CActionUrl::MySendActionURL(const std::string& url) {
  if (m_pSender) return m_pSender(url);
  std::string localPath = MyCreateTempFile();
  if (localPath.empty()) {
    qyxTrace(1, "CActionUrl: no download file in %s", kTempFolder);
    return false;
  }
  NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(localPath.c_str(), url.c_str());
  if (!action) {
    MyRemoveTempFile(localPath);
    return false;
  }
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(this);
  // Recorded before the action is executed, because the callback finds the file by the action's
  // pointer.
  m_mapTempFile[action] = localPath;
  TaskAction_ExecAction(action);
  return true;
}

// Ends a request: removes its file, then destroys the action. How the fetch went is not looked at.
void CActionUrl::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  qyxTrace(2, "CActionUrl::OnTaskActionCallback begin");
  if (!action) return;
  auto file = m_mapTempFile.find(action);
  if (file != m_mapTempFile.end()) {
    MyRemoveTempFile(file->second);
    // The entry has to go before the action is destroyed: a later action could be allocated at the
    // same address and would then meet a stale entry.
    m_mapTempFile.erase(file);
  }
  if (action->GetRequestType() == NS_TA::TA_REQUEST_NETWORK_FILE) TaskAction_DestroyNetworkFileAction(action);
}

}  // namespace NS_AU

bool ActionUR_SendUrl(int event) {
  NS_AU::CActionUrl* service = NS_AU::CActionUrl::GetInstance();
  if (!service) return false;
  return service->Send(event);
}

bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data) {
  NS_AU::CActionUrl* service = NS_AU::CActionUrl::GetInstance();
  if (!service) return false;
  return service->Send(event, data);
}
