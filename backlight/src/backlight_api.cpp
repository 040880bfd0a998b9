// Exported functions of the backlight library.
#include "backlight/backlight.h"
#include "backlight/backlight_manager.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace {

const unsigned int kConfigChangedMessage = msgids::kConfigChanged;

// The handler is registered once however often backlight_Init runs (GUI
// thread only, like every function here).
bool g_bHandlerRegistered = false;

}  // namespace

// The manager is obtained before the flag is tested, so it exists before the handler can run, and
// a repeated call still ensures it.
void backlight_Init() {
  BackLightManager::GetInstance();
  if (g_bHandlerRegistered) return;
  QyxMsgHandler_RegisterMsgHandle(kConfigChangedMessage, kConfigChangedMessage, OnBacklightMessage);
  g_bHandlerRegistered = true;
}

// Unregisters before the release, so no configuration message is routed here while the manager
// goes away.
void backlight_UnInit() {
  if (g_bHandlerRegistered) {
    QyxMsgHandler_UnregisterMsgHandle(kConfigChangedMessage, kConfigChangedMessage, OnBacklightMessage);
    g_bHandlerRegistered = false;
  }
  BackLightManager::ReleaseInstance();
}

// GetInstance creates a missing manager, so even dropping an event can bring one into being.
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

// Events start open, so call backlight_OpenBacklightEvent(false) first. Level 7 then sets device
// value 70, and level 12 is clamped to 100.
void backlight_SetBacklightLevel(int level) {
  BackLightManager* manager = BackLightManager::GetInstance();
  if (!manager->IsOpenBackLight()) manager->SetBacklightLevel(level);
}

void backlight_OpenBacklightEvent(bool open) { BackLightManager::GetInstance()->OpenBackLightEvent(open); }

int OnBacklightMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message == kConfigChangedMessage && msg.wParam == BACKLIGHT_CONFIG_CLASS) {
    // Peek keeps a configuration message from creating a manager when none exists.
    if (BackLightManager* manager = BackLightManager::PeekInstance()) manager->RefreshEvent();
  }
  return 0;
}
