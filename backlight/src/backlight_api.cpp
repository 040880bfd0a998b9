// Exported functions of the backlight library.
#include "backlight/backlight.h"
#include "backlight/backlight_manager.h"
#include "qyxmsghandler/qyxmsghandler.h"

namespace {

const unsigned int kConfigChangedMessage = 0x10007;

}  // namespace

void backlight_Init() {
  BackLightManager::GetInstance();
  QyxMsgHandler_RegisterMsgHandle(kConfigChangedMessage, kConfigChangedMessage, OnBacklightMessage);
}

void backlight_UnInit() {
  QyxMsgHandler_UnregisterMsgHandle(kConfigChangedMessage, kConfigChangedMessage, OnBacklightMessage);
  BackLightManager::ReleaseInstance();
}

void backlight_RegisterEvent(BACK_LIGHT_TYPE type, bool on) {
  BackLightManager* manager = BackLightManager::GetInstance();
  if (on) {
    manager->AddEvent(type);
  } else {
    manager->EarseEvent(type);
  }
}

void backlight_Reset() { BackLightManager::GetInstance()->Reset(); }

void backlight_RefreshEvent() { BackLightManager::GetInstance()->RefreshEvent(); }

void backlight_SetBacklightLevel(int level) {
  BackLightManager* manager = BackLightManager::GetInstance();
  if (!manager->IsOpenBackLight()) manager->SetBacklightLevel(level);
}

void backlight_OpenBacklightEvent(bool open) { BackLightManager::GetInstance()->OpenBackLightEvent(open); }

int OnBacklightMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message == kConfigChangedMessage && msg.wParam == BACKLIGHT_CONFIG_CLASS) {
    if (BackLightManager* manager = BackLightManager::PeekInstance()) manager->RefreshEvent();
  }
  return 0;
}
