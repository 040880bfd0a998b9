#pragma once
// Exported functions of the zero-touch flow (library Olvane). Each forwards
// to the process-wide controller (GetZeroController(), Olvane/zero_controller.h).
//
// Callers:
//   - the setup program's main: zero_SetLanuchByZeroMain(true), then zero_Enter();
//   - the main phone program's menu controller (page type 111 and the click
//     action "OpenPage(olvane)"): zero_Enter() alone;
//   - the zero-touch page library, for a soft key on one of its pages:
//     zero_EnterNextStage(page, action); on the credentials page
//     "zero_redirector_config": zero_SetRedirectData(user, password); when it
//     closes the flow: zero_Exit().
// Everything runs on the GUI thread of the hosting process.
#include <string>

namespace QYX_MsgQueueHelper {
class msgObject;
}

// Starts the flow: redirect step (setup program only), provisioning after a
// reboot, or the page "zero_main".
void zero_Enter();
// Ends the flow: asks the provisioning process "Pentrow" to quit when this
// flow started it, and clears the launched-by-setup flag.
void zero_Exit();
// A soft key `action` ("next", "back", "status" ...) on page `page` (a page
// name of zero_pages.h).
void zero_EnterNextStage(const std::string& page, const std::string& action);
// Marks the flow as launched by the setup program (redirect service and the
// "ZeroActive" switch are consulted only then).
void zero_SetLanuchByZeroMain(bool byZeroMain);
// The credentials the user entered on "zero_redirector_config"; the next
// redirect attempt uses them. The password is never traced.
void zero_SetRedirectData(std::string user, std::string password);
// Message handler of the provisioning result 0x10201 (registered by the
// controller); 1 when handled.
int zero_ReceiveMSG(QYX_MsgQueueHelper::msgObject& msg);
