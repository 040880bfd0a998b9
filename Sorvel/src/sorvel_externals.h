#pragma once
// Functions and classes of other deliverables that the status library calls
// and does not link: the action URL, the menu controller and the hosted
// feature synchronisation. The definitions come from the host process (the
// main program's libraries, or the setup program's own); tests link their
// own (tests/*_double.cpp, the real action-URL library).
extern "C" {
bool ActionUR_SendUrl(int event);
}

namespace NS_MENU {

// The menu controller of the menu library, as far as this library uses it.
class CMenuController {
 public:
  // The process-wide controller, created on first use.
  static CMenuController* GetInstance();
  // Opens a page by its type; 108 is the call-forward page with param 0
  // always, 1 busy, 2 no answer. False for types outside 1..116.
  bool EnterPageByType(int pageType, int param);
};

}  // namespace NS_MENU

// Action-URL events sent by the status library.
enum {
  SORVEL_AU_OPEN_DND = 18,
  SORVEL_AU_CLOSE_DND = 19,
  SORVEL_AU_OPEN_ALWAYS_FORWARD = 20,
  SORVEL_AU_CLOSE_ALWAYS_FORWARD = 21,
  SORVEL_AU_OPEN_BUSY_FORWARD = 22,
  SORVEL_AU_CLOSE_BUSY_FORWARD = 23,
  SORVEL_AU_OPEN_NO_ANSWER_FORWARD = 24,
  SORVEL_AU_CLOSE_NO_ANSWER_FORWARD = 25,
  SORVEL_AU_IP_CHANGED = 38,
};
