#pragma once
// Message ids and thread names of the message bus that cross libraries: one
// definition each, used by every library (docs/ARCHITECTURE.md has the
// table). Ids a module alone sends to the GUI stay with the module. The
// thread-timer expiry 0x8113 is the base library's TM_THREAD_TIMER
// (qyx/timer.h) and the application thread's name its kAppThreadName
// (qyxmsghandler/qyxmsghandler.h).

namespace msgids {

// A task action travels to a worker and back to its receiver (lParam the
// action).
constexpr unsigned int kTaskAction = 0x8000;
// Configuration changed: broadcast to every message thread; wParam the
// configuration class, lParam the detail (an index, -1 for all).
constexpr unsigned int kConfigChanged = 0x10007;
// Line state of a SIP client thread.
constexpr unsigned int kLineState = 0x10006;
// Network events 0x2001 to 0x2005 (0x2004 also cancels a download).
constexpr unsigned int kNetworkEventFirst = 0x2001;
constexpr unsigned int kNetworkStateChanged = 0x2001;
constexpr unsigned int kNetworkIpChanged = 0x2002;
constexpr unsigned int kNetworkLinkUp = 0x2003;
constexpr unsigned int kNetworkLinkDown = 0x2004;
constexpr unsigned int kNetworkIpConflict = 0x2005;
constexpr unsigned int kNetworkEventLast = 0x2005;
// A further network event the status manager follows.
constexpr unsigned int kNetworkOther = 0x2008;
// Time zones changed.
constexpr unsigned int kTimeZoneChanged = 0x2011;
// To the provisioning process "Pentrow": start provisioning.
constexpr unsigned int kProvisionStart = 0xB0001;
// To "Pentrow": start provisioning from the URL carried as extra data (its
// characters, no terminating NUL).
constexpr unsigned int kProvisionStartUrl = 0xA0002;
// To "Pentrow": quit.
constexpr unsigned int kProvisionQuit = 0x8002;
// From the provisioning process: the result (lParam nonzero success, 0
// failure).
constexpr unsigned int kProvisionResult = 0x10201;

// Configuration classes (wParam of kConfigChanged).
// Programmable keys changed: lParam -1 all, else the extra data is a comma
// list of array indexes (the key library reloads them).
constexpr int kConfigClassDsskey = 2;
constexpr int kConfigClassAccount = 3;
constexpr int kConfigClassNetwork = 9;
constexpr int kConfigClassAutoAnswer = 0xE;
constexpr int kConfigClassLdap = 0x23;
constexpr int kConfigClassFeatureSync = 0x25;
// The hosted call-log sources changed (the call history reloads them).
constexpr int kConfigClassBSCallLog = 0x28;
// Clear the local call history.
constexpr int kConfigClassClearCallLog = 0x47;
// One programmable key changed: lParam its array index (for every other
// message thread; the key library does not act on it).
constexpr int kConfigClassDsskeyOne = 10;
// lParam of kConfigChanged: every item of the class.
constexpr int kConfigAll = -1;

}  // namespace msgids

// Thread names the libraries look up.
namespace msgthreads {
constexpr const char* kProvision = "Pentrow";
constexpr const char* kMediaServer = "app_Dulmeth";
constexpr const char* kSipStack = "app_Korvast";
constexpr const char* kSipClientPrefix = "app_Malvek";  // + account number
constexpr const char* kPstnLine = "app_Gennet";
}  // namespace msgthreads
