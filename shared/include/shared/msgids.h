#pragma once
// General message ids of the message bus, shared by every library. Module
// specific ids stay with their modules.

namespace msgids {

// A task action travels to a worker and back to its receiver (lParam the
// action).
constexpr unsigned int kTaskAction = 0x8000;
// Thread-timer expiry (wParam the timer id).
constexpr unsigned int kThreadTimer = 0x8113;
// Configuration changed: broadcast to every message thread; wParam the
// configuration class, lParam the detail (an index, -1 for all).
constexpr unsigned int kConfigChanged = 0x10007;
// Line state of a SIP client thread.
constexpr unsigned int kLineState = 0x10006;
// Network events 0x2001 to 0x2005 (0x2004 also cancels a download).
constexpr unsigned int kNetworkEventFirst = 0x2001;
constexpr unsigned int kNetworkEventLast = 0x2005;
// Time zones changed.
constexpr unsigned int kTimeZoneChanged = 0x2011;
// To the provisioning process "Pentrow": start provisioning.
constexpr unsigned int kProvisionStart = 0xB0001;
// From the provisioning process: the result.
constexpr unsigned int kProvisionResult = 0x10201;

// Configuration classes (wParam of kConfigChanged).
constexpr int kConfigClassAccount = 3;
constexpr int kConfigClassNetwork = 9;
constexpr int kConfigClassAutoAnswer = 0xE;
constexpr int kConfigClassLdap = 0x23;
constexpr int kConfigClassFeatureSync = 0x25;
// lParam of kConfigChanged: every item of the class.
constexpr int kConfigAll = -1;

}  // namespace msgids

// Thread names the libraries look up.
namespace msgthreads {
constexpr const char* kApp = "app_Velmora";
constexpr const char* kProvision = "Pentrow";
constexpr const char* kMediaServer = "app_Dulmeth";
constexpr const char* kSipStack = "app_Korvast";
constexpr const char* kSipClientPrefix = "app_Malvek";   // + account number
}  // namespace msgthreads
