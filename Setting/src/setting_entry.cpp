// The library's entry points: its own message handler and the controllers
// that listen from start-up.
#include "Setting/anonymous.h"
#include "Setting/datetime.h"
#include "Setting/network.h"
#include "Setting/setting_api.h"
#include "Setting/setting_msg.h"
#include "Setting/textmessage.h"
#include "Setting/voicemail.h"
#include "qyxmsghandler/qyxmsghandler.h"

namespace NS_SETTING {

// Setting_RegisterMessage hands both library message ids to this one function, which picks the
// handler by id and passes its result back. An id without a case gets 0, so a newly registered id
// also needs a case here.
int OnSettingLibraryMessage(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case settingmsg::kConfigChanged:
      return CNetworkController::OnConfigureMessage(msg);
    case settingmsg::kUpdateTimeZone:
      return OnUpdateTimeZoneMessage(msg);
    default:
      return 0;
  }
}

}  // namespace NS_SETTING

void Setting_RegisterMessage() {
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kConfigChanged, settingmsg::kConfigChanged,
                                  &NS_SETTING::OnSettingLibraryMessage);
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kUpdateTimeZone, settingmsg::kUpdateTimeZone,
                                  &NS_SETTING::OnSettingLibraryMessage);
}

// Mirrors Setting_RegisterMessage id for id, with the same function pointer. A registration added
// there needs its counterpart here.
void Setting_UnRegisterMessage() {
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kConfigChanged, settingmsg::kConfigChanged,
                                    &NS_SETTING::OnSettingLibraryMessage);
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kUpdateTimeZone, settingmsg::kUpdateTimeZone,
                                    &NS_SETTING::OnSettingLibraryMessage);
}

// The returned instances are dropped; the calls only bring the controllers up.
// CTextMessageController::OnMessage, for one, answers 0 while no instance exists.
void Setting_Init() {
  NS_SETTING::CVoiceMailController::GetInstance();
  NS_SETTING::CTextMessageController::GetInstance();
  NS_SETTING::CAutoAnswerController::GetInstance();
  NS_SETTING::CAnonymousCallController::GetInstance();
  NS_SETTING::CNetworkController::GetInstance();
}

// Every controller started in Setting_Init has its release here. The text message model writes
// unsaved changes when it is destroyed.
void Setting_Final() {
  NS_SETTING::CTextMessageController::ReleaseInstance();
  NS_SETTING::CVoiceMailController::ReleaseInstance();
  NS_SETTING::CAutoAnswerController::ReleaseInstance();
  NS_SETTING::CAnonymousCallController::ReleaseInstance();
  NS_SETTING::CNetworkController::ReleaseInstance();
}
