#pragma once
// Action URLs: for each phone event the administrator configures a URL
// template; when the event is reported the template's variables are
// replaced and the URL is fetched by a network-file task action. The answer
// is ignored: an action URL is a notification.
//
// Events (id: configuration key): 1 "AUSetupCompleted", 2 "AULogOn",
// 3 "AULogOff", 4 "AURegisterFailed", 5 "AUOffHook", 6 "AUOnHook",
// 7 "AUIncomingCall", 8 "AURejectIncomingCall", 9 "AUForwardIncomingCall",
// 10 "AUCallRemoteCanceled", 11 "AUAnswerNewInCall", 12 "AURejectNewInCall",
// 13 "AUCallOut", 14 "AUCancelCallOut", 15 "AURemoteBusy", 16 "AUEstablished",
// 17 "AUTerminated", 18 "AUOpenDnd", 19 "AUCloseDnd", 20 "AUOpenAlwaysForward",
// 21 "AUCloseAlwaysForward", 22 "AUOpenBusyForward", 23 "AUCloseBusyForward",
// 24 "AUOpenNoAnswerForward", 25 "AUCloseNoAnswerForward", 26 "AUTransferCall",
// 27 "AUBlindTransfer", 28 "AUAttendedTransfer", 29 "AUTransferFinished",
// 30 "AUTransferFailed", 31 "AUHold", 32 "AUUnHold", 33 "AUMute",
// 34 "AUUnMute", 35 "AUMissedCall", 36 "AUBusyToIdle", 37 "AUIdleToBusy",
// 38 "AUIpChanged".
//
// Variables: "$ip", "$mac", "$model", "$firmware" (the phone) and the
// fields of ActionUrlData ("$active_url" ... "$callNumber"). Each value is
// inserted percent-encoded as a URL component, in one pass over the
// template: a value never adds URL syntax and is never expanded again.
//
// Everything runs on the reporting (GUI) thread; only the fetch runs on a
// task-action worker, and its result comes back to the thread that created
// the service.
#include <map>
#include <string>

#include "ActionUR/actionurl_api.h"
#include "ActionUR/actionurl_data.h"
#include "TaskAction/taskaction_callback.h"
#include "qyx/singleton.h"

namespace NS_AU {

// Sends one request: the complete URL. True when it was started. Replaces
// the network-file action (tests); see CActionUrl::SetRequestSender.
using ActionUrlRequestSender = bool (*)(const std::string& url);

class CActionUrl : public NS_TA::CTaskActionCallbackBase {
 public:
  // Creates the service on first use; its start reports event 1.
  static CActionUrl* GetInstance();
  static void ReleaseInstance();

  bool Send(int event);
  bool Send(int event, const ActionUrlData& data);

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // The URL that event and data give now; empty when the event is unknown or
  // has no template.
  std::string MakeUrl(int event, const ActionUrlData& data) const;

  // Replace the sending of requests (null: the network-file action).
  static void SetRequestSender(ActionUrlRequestSender sender);

 private:
  friend class qyx::Singleton<CActionUrl>;
  CActionUrl();
  ~CActionUrl() override;

  // Right after creation / before destruction (qyx::Singleton).
  bool MyInit();
  bool MyFinal();
  bool MySend(int event, const ActionUrlData& data);
  std::string MyReplaceVar(const std::string& text, const ActionUrlData& data) const;
  bool MySendActionURL(const std::string& url);

  static ActionUrlRequestSender m_pSender;

  std::map<int, std::string> m_mapEvent;
  // Private download file of each request under way.
  std::map<NS_TA::CTaskAction*, std::string> m_mapTempFile;
};

}  // namespace NS_AU
