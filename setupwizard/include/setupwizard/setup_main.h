#pragma once
// The setup program: its application object, start-up in 20 steps, the
// message pump and the shutdown, and its own definitions of the settings
// library's entry points (reduced: the network controller, the time-zone
// reload) and of the dialog registration.
//
// main() runs SetupInstallStyle, SetupApplication, SetupStartServices,
// SetupRunEventLoop and SetupShutdown in this order; tests run the same
// steps under the offscreen platform without the event loop.
#include <QApplication>
#include <string>
#include <vector>

namespace QYX_MsgQueueHelper {
class msgObject;
}

// The application object: a QApplication whose 20 ms timer pumps the GUI
// thread's base-library message queue. The GUI thread is the process's
// message thread "app_setupwizard".
class QTAVOApplication : public QApplication {
 public:
  QTAVOApplication(int& argc, char** argv);
  ~QTAVOApplication() override;

  int PumpTimerId() const { return m_nPumpTimerId; }

 protected:
  void timerEvent(QTimerEvent* e) override;

 private:
  int m_nPumpTimerId = 0;
};

namespace setupwizard {

// Name of the GUI thread as a message thread.
constexpr const char* kGuiThreadName = "app_setupwizard";
// Exit status of the program after the device recorded a reboot request
// (the demo starts the program again, as the next boot would).
constexpr int kExitRebooted = 3;

// The names of the 20 start-up steps, in order.
const std::vector<std::string>& StartupStepNames();
// The steps run so far in this process, in order.
const std::vector<std::string>& StartupStepsRun();

// Step 1: the style, with the pixmap paths of myPxCache::m_fp.
void SetupInstallStyle();
// Step 2: the application object (one function-local static instance).
QTAVOApplication* SetupApplication(int& argc, char** argv);
// Steps 3 to 19.
void SetupStartServices();
// Step 20: the event loop; its return value (kExitRebooted after a reboot
// request, which also ends a running loop, see EndOnReboot).
int SetupRunEventLoop();
// The shutdown sequence after the event loop.
void SetupShutdown();
// From now on a reboot request recorded by the device ends the event loop
// with kExitRebooted (the program's own host; the device only records).
void EndOnReboot();
bool RebootRequested();

}  // namespace setupwizard

// Registers the ten setup dialogs with the dialog factory.
void SettingUI_RegisterDlgClass();
// The program's handler of 0x10007 (network change: reboot) and 0x2011
// (time zones: reload); 0 for any other id.
int OnMessageProcess(QYX_MsgQueueHelper::msgObject& msg);
