// The setup program: start-up, the event loop and the shutdown.
#include <ctime>

#include "drimmel/drimmel_test.h"
#include "setupwizard/setup_main.h"

int main(int argc, char** argv) {
  // The device layer is a stand-in whose clock is a set value: it starts at
  // the machine's time, so that the status bar shows the time of the run.
  drimmel_test::SetLocalTime(std::time(nullptr));
  setupwizard::SetupInstallStyle();
  setupwizard::SetupApplication(argc, argv);
  setupwizard::EndOnReboot();
  setupwizard::SetupStartServices();
  const int status = setupwizard::SetupRunEventLoop();
  setupwizard::SetupShutdown();
  return status == setupwizard::kExitRebooted ? status : 0;
}
