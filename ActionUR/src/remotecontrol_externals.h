#pragma once
// Functions and classes of other deliverables that the remote control calls
// and does not link: the status library's DND object, the directory's name
// lookup, the programmable keys and the settings' message key. The
// definitions come from the host process; they are declared weak, so a
// process without one of them still loads, and the remote control then
// answers that the service is not available.
#include <string>

namespace NS_CU {

// The DND object of the status library, as far as the remote control uses it.
class CDND {
 public:
  static CDND* GetInstance() __attribute__((weak));
  bool TurnOn(bool rememberState, bool syncToServer) __attribute__((weak));
  bool TurnOff(bool rememberState, bool syncToServer) __attribute__((weak));
};

}  // namespace NS_CU

std::string Directory_GetContactNameByNumber(const char* number) __attribute__((weak));
bool dsskey_OnLinekeyClick(int index) __attribute__((weak));
bool dsskey_OnMemkeyClick(int index) __attribute__((weak));
bool Setting_OnMsgKeyPress() __attribute__((weak));
