#pragma once
// Backlight: the screen brightness follows backlight events. Callers raise
// and drop events (a call in progress, an account problem, a network problem,
// a user action); the library keeps the raised events, applies the level of
// the strongest one and dims or brightens the screen after the event's time.
//
// Everything runs on the GUI thread (the thread that calls backlight_Init);
// the functions are not locked.

// Backlight event types, passed as plain integers.
typedef int BACK_LIGHT_TYPE;
enum {
  BACK_LIGHT_NONE = 0,     // no type (an unknown event name)
  BACK_LIGHT_RESET = 1,    // the idle event, always active
  BACK_LIGHT_ACCOUNT = 2,  // no usable account
  BACK_LIGHT_TALK = 3,     // a call in progress
  BACK_LIGHT_NETWORK = 4,  // network problem
  BACK_LIGHT_LIGHTEN = 5,  // a user action that lights the screen
  BACK_LIGHT_TYPE_MAX = 5
};

// Configuration class of the backlight keys (wParam of the broadcast 0x10007).
enum { BACKLIGHT_CONFIG_CLASS = 43 };

namespace QYX_MsgQueueHelper {
class msgObject;
}

extern "C" {

// Creates the manager (reads backLight.xml, applies the reset event) and
// registers OnBacklightMessage for message 0x10007.
void backlight_Init();
// Deletes the manager and unregisters the handler.
void backlight_UnInit();
// on: raise the event; off: drop it. Types outside 1..5 and dropping the
// reset event are refused with a warning.
void backlight_RegisterEvent(BACK_LIGHT_TYPE type, bool on);
// Raises the reset event: while it is on top, restarts the idle time.
void backlight_Reset();
// Applies the top event again.
void backlight_RefreshEvent();
// Sets the level (0..10, device value 10 x level, clamped to 0..100)
// directly; only while the events are closed, otherwise nothing.
void backlight_SetBacklightLevel(int level);
// Opens (events drive the level) or closes the events.
void backlight_OpenBacklightEvent(bool open);

}  // extern "C"

// Handler of message 0x10007: wParam 43 applies the top event again. Always
// returns 0 (the message is not consumed).
int OnBacklightMessage(QYX_MsgQueueHelper::msgObject& msg);
