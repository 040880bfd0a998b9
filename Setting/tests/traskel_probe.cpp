// A program of the setup program's make: the reduced settings library, the
// setup program's host functions and its own four Setting_* functions. Run
// by the reduced-build test as a second process:
//
//   traskel_probe <root>
//
// tells which host functions it runs on, prints the current language and the
// zone list, "READY", waits for a line on standard input (the test changes
// the zone file meanwhile), has 0x2011 and 0x10007 (class 9) dispatched
// through its registered handler and prints what came of them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Setting/datetime.h"
#include "Setting/language.h"
#include "Setting/network.h"
#include "drimmel/drimmel_test.h"
#include "qyx/msgqueue.h"
#include "qyx/root.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace {

int OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case msgids::kConfigChanged:
      return NS_SETTING::CNetworkController::OnConfigureMessage(msg);
    case msgids::kTimeZoneChanged:
      return NS_SETTING::OnUpdateTimeZoneMessage(msg);
    default:
      return 0;
  }
}

void PrintZones() {
  NS_SETTING::TimeZoneListData zones;
  NS_SETTING::CDateAndTimeController::GetInstance()->GetTimeZoneList(&zones);
  std::string line = "ZONES";
  for (const std::string& zone : zones.listZone) line += "|" + zone;
  std::cout << line << std::endl;
}

}  // namespace

// The setup program's own entry points of the settings library (the two
// registration functions under their bare names, as the library's own).
extern "C" void Setting_RegisterMessage();
extern "C" void Setting_UnRegisterMessage();

void Setting_RegisterMessage() {
  QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, OnMessage);
  QyxMsgHandler_RegisterMsgHandle(msgids::kTimeZoneChanged, msgids::kTimeZoneChanged, OnMessage);
}

void Setting_UnRegisterMessage() {
  QyxMsgHandler_UnregisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, OnMessage);
  QyxMsgHandler_UnregisterMsgHandle(msgids::kTimeZoneChanged, msgids::kTimeZoneChanged, OnMessage);
}

void Setting_Init() { NS_SETTING::CNetworkController::GetInstance(); }

void Setting_Final() {
  NS_SETTING::CNetworkController::ReleaseInstance();
  NS_SETTING::CDateAndTimeController::ReleaseInstance();
  NS_SETTING::CLanguageController::ReleaseInstance();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: traskel_probe <root>" << std::endl;
    return 2;
  }
  qyx::SetRoot(argv[1]);
  QYX_MsgQueueHelper::chThreadLocal* app = GetQYXMSGInstance();
  if (uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*app) != 1) return 3;
  app->AfterThreadLaunched();

  // Never the main program's stand-ins or the action-URL library in this
  // process: the setup program's host functions stand for them.
  std::ifstream maps("/proc/self/maps");
  std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  const bool foreign =
      mapped.find("libvelmora") != std::string::npos || mapped.find("libactionurl") != std::string::npos;
  std::cout << "HOST " << (foreign ? "main-program" : "setup-program") << std::endl;

  Setting_RegisterMessage();
  Setting_Init();
  std::cout << "LANGUAGE " << NS_SETTING::CLanguageController::GetInstance()->GetCurrentLanguage()
            << std::endl;
  PrintZones();
  std::cout << "READY" << std::endl;
  std::string go;
  if (!std::getline(std::cin, go)) return 4;

  const QYX_MsgQueueHelper::msgThread self = msgGetCurrentThread();
  std::cout << "RELOAD " << msgSendMsgToThread(self, msgids::kTimeZoneChanged, 0, 0) << std::endl;
  PrintZones();
  std::cout << "CONFIG " << msgSendMsgToThread(self, msgids::kConfigChanged, msgids::kConfigClassNetwork, -1)
            << std::endl;
  std::cout << "REBOOTS " << drimmel_test::RebootCount() << std::endl;

  Setting_Final();
  Setting_UnRegisterMessage();
  app->BeforeThreadShutdown();
  uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(*app);
  std::cout << "DONE" << std::endl;
  return 0;
}
