/*
 * Brings the setup program up in a fixed order, runs its event loop and takes it down again. The
 * style is set before the application object exists, and zero_Enter starts the flow once dialog
 * classes, settings, main window and menus are in place. The application object registers the GUI
 * thread with the message queue and works through that queue on a timer; OnMessageProcess is the
 * registered handler for network and time-zone messages. A reboot request is kept in a flag that
 * ends the loop or stops it from starting.
 */
#include "setupwizard/setup_main.h"

#include <QFont>
#include <QTimerEvent>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "Glavin/mystyle.h"
#include "Olvane/zero_api.h"
#include "Setting/datetime.h"
#include "Setting/language.h"
#include "Setting/network.h"
#include "Setting/setting_api.h"
#include "Sorvel/sorvel.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "drimmel/drimmel.h"
#include "drimmel/drimmel_test.h"
#include "hespar/hespar.h"
#include "kolbrin/kolbrin.h"
#include "olvaneui/olvaneui.h"
#include "ondrel/ondrel.h"
#include "prelvin/prelvin.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "setupwizard/dialogfactory.h"
#include "setupwizard/setupdialogs.h"
#include "shared/menu/menu_controller.h"
#include "shared/msgids.h"
#include "tuvane/tuvane.h"
#include "zintor/zintor.h"

namespace setupwizard {

namespace {

constexpr const char* kThemeDir = "/phone/resource/theme/default/image/";

// A function-local static exists from its first use, whatever the order in which other statics are
// initialised.
std::vector<std::string>& StepsRun() {
  static std::vector<std::string> steps;
  return steps;
}

void Step(int number) {
  // Steps count from 1, so step 20 reads index 19; at() throws for a number outside the table.
  const std::string& name = StartupStepNames().at(static_cast<std::size_t>(number - 1));
  StepsRun().push_back(name);
  qyxTrace(3, "setupwizard start-up step %d: %s", number, name.c_str());
}

// Made in SetupStartServices and deleted in SetupShutdown. QApplication::setFont copies the font,
// so the application does not depend on this object.
QFont* g_pFont = nullptr;
// Set by the listener of EndOnReboot and not reset, so it also remembers a request made before the
// event loop runs.
bool g_bRebootRequested = false;

// The style's pixmap paths (index = key - 1); keys 2, 3, 18 and 19 stay
// empty.
void FillPixmapPaths() {
  const struct {
    int key;
    const char* path;
  } paths[] = {
      {1, "/phone/resource/theme/default/image/widget/combox/combox_down_arrow_n.png"},
      {4, "/phone/resource/theme/default/image/widget/radiobox/radiobox_selected.png"},
      {5, "/phone/resource/theme/default/image/widget/radiobox/radiobox_noselected.png"},
      {6, ""},
      {7, ""},
      {8, "/phone/resource/theme/default/image/arrows/arrows_up2.png"},
      {9, "/phone/resource/theme/default/image/arrows/arrows_up1.png"},
      {10, "/phone/resource/theme/default/image/arrows/arrows_down2.png"},
      {11, "/phone/resource/theme/default/image/arrows/arrows_down1.png"},
      {12, "/phone/resource/theme/default/image/arrows/arrows_left2.png"},
      {13, "/phone/resource/theme/default/image/arrows/arrows_left1.png"},
      {14, "/phone/resource/theme/default/image/arrows/arrows_right2.png"},
      {15, "/phone/resource/theme/default/image/arrows/arrows_right1.png"},
      {16, ""},
      {17, ""},
  };
  // Key 8 goes to index 7, for example; a key missing from the table leaves its slot as it was.
  for (const auto& p : paths) myPxCache::m_fp[p.key - 1] = p.path;
}

}  // namespace

const std::vector<std::string>& StartupStepNames() {
  static const std::vector<std::string> names = {
      "style",
      "application object",
      "application font",
      "Sorvel_TurnOffStatusMgr",
      "backlight_Init",
      "tuvane_Init",
      "language",
      "theme",
      "kolbrin_Init",
      "inputHook_EnableHook",
      "dialog classes",
      "Sorvel_Init",
      "settings",
      "stop boot animation",
      "main window",
      "menus",
      "Sorvel_TurnOnStatusMgr",
      "zero-touch pages",
      "zero_Enter",
      "event loop",
  };
  return names;
}

const std::vector<std::string>& StartupStepsRun() { return StepsRun(); }

void SetupInstallStyle() {
  auto* style = new qMyStyle;
  FillPixmapPaths();
  // QApplication owns the style from here on, so the shutdown must not delete it.
  QApplication::setStyle(style);
  Step(1);
}

QTAVOApplication* SetupApplication(int& argc, char** argv) {
  // Built on the first call; later calls return the same object and ignore their arguments.
  static QTAVOApplication app(argc, argv);
  static bool counted = false;
  // A repeated call must not record step 2 a second time.
  if (!counted) {
    counted = true;
    Step(2);
  }
  return &app;
}

void SetupStartServices() {
  g_pFont = new QFont();
  g_pFont->setPointSize(getFontSize(18));
  g_pFont->setWeight(75);
  g_pFont->setWeight(75);
  QApplication::setFont(*g_pFont);
  Step(3);

  // The counterpart is Sorvel_TurnOnStatusMgr in step 17, after the main window and the menus.
  Sorvel_TurnOffStatusMgr();
  Step(4);
  backlight_Init();
  Step(5);
  tuvane::tuvane_Init();
  Step(6);
  const std::string language = NS_SETTING::CLanguageController::GetInstance()->GetCurrentLanguage();
  // The language comes before any page is made, because pages translate their labels while they
  // are being built.
  GetLanguageHelper()->InitializeLangHelper(language.c_str());
  Step(7);
  GetThemeManager()->LoadTheme(kThemeDir);
  Step(8);
  kolbrin_Init();
  Step(9);
  inputHook_EnableHook(0);
  Step(10);
  // Both calls fill the dialog registry. They have to precede zero_Enter, since a page asked for
  // under an unregistered name is not created.
  Prelvin_RegisterDlgClass();
  SettingUI_RegisterDlgClass();
  Step(11);
  Sorvel_Init();
  Step(12);
  // The handlers are registered before the network controller is fetched; the shutdown undoes the
  // two in reverse order.
  Setting_RegisterMessage();
  Setting_Init();
  Step(13);
  // The boot animation is another process: the device layer takes the
  // command (its stand-in records it and runs nothing).
  sysRunCommand("killall Sivrel.exx");
  Step(14);
  Ondrel_Init();
  Ondrel_ShowMainWnd();
  Step(15);
  NS_MENU::CMenuController::GetInstance()->GetTitleByClickAction("");
  Step(16);
  Sorvel_TurnOnStatusMgr();
  Step(17);
  Olvane_RegisterDlgClass();
  Step(18);
  zero_SetLanuchByZeroMain(true);
  zero_Enter();
  qyxTrace(3, "Enter Zero");
  Step(19);
}

int SetupRunEventLoop() {
  Step(20);
  // QCoreApplication::exit does nothing while no loop is running, so a request made during
  // start-up has to be caught here.
  if (g_bRebootRequested) return kExitRebooted;
  const int result = QApplication::exec();
  // The flag outranks the loop's own result: a loop that ended with 0 after a reboot request still
  // gives kExitRebooted.
  return g_bRebootRequested ? kExitRebooted : result;
}

void SetupShutdown() {
  // The network controller is released while its message handler is still registered and the
  // libraries closed below are still up.
  Setting_Final();
  Setting_UnRegisterMessage();
  Sorvel_Final();
  kolbrin_Uninit();
  backlight_UnInit();
  delete g_pFont;
  // Cleared so that a second shutdown deletes nothing.
  g_pFont = nullptr;
}

void EndOnReboot() {
  drimmel_test::SetListener([](const standin::Call& call) {
    if (call.function != "sysreboot") return;
    qyxTrace(1, "setupwizard: the device was asked to reboot; the program ends (status %d)", kExitRebooted);
    // The flag is set before the exit call, so it is already true when exec() returns.
    g_bRebootRequested = true;
    QCoreApplication::exit(kExitRebooted);
  });
}

bool RebootRequested() { return g_bRebootRequested; }

}  // namespace setupwizard

// ---- The application object -----------------------------------------------------

QTAVOApplication::QTAVOApplication(int& argc, char** argv) : QApplication(argc, argv) {
  QApplication::setOverrideCursor(Qt::BlankCursor);
  QYX_MsgQueueHelper::chThreadLocal* gui = GetQYXMSGInstance();
  // The thread is named before it is registered, and the timer starts last, when the queue is
  // ready to be processed.
  gui->SetThreadName(setupwizard::kGuiThreadName);
  uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*gui);
  gui->AfterThreadLaunched();
  m_nPumpTimerId = startTimer(20);
}

QTAVOApplication::~QTAVOApplication() {
  // Mirrors the constructor: BeforeThreadShutdown answers AfterThreadLaunched, and
  // DestroyLocalThread answers CreateLocalThread. The QApplication base is still alive here, as
  // killTimer requires.
  QYX_MsgQueueHelper::chThreadLocal* gui = GetQYXMSGInstance();
  gui->BeforeThreadShutdown();
  uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(*gui);
  killTimer(m_nPumpTimerId);
}

void QTAVOApplication::timerEvent(QTimerEvent* e) {
  if (e->timerId() == m_nPumpTimerId) {
    // This runs on the GUI thread, so a message handler that blocks also stops painting and key
    // input.
    GetQYXMSGInstance()->ProcessThreadMessageOnce();
    return;
  }
  QObject::timerEvent(e);
}

// ---- The settings library's entry points in this process -------------------------

void SettingUI_RegisterDlgClass() {
  const std::vector<const char*>& names = SetupDialogClassNames();
  // Index i picks the name and the creator from the same table row, so the two cannot get out of
  // step.
  for (std::size_t i = 0; i < names.size(); ++i)
    CDialogFactory::RegisterDialog(names[i], SetupDialogCreator(i));
}

// For a time-zone message 1 means that the reload succeeded. A 0 can mean a failed reload as well
// as an id that is not handled.
int OnMessageProcess(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case msgids::kTimeZoneChanged:
      qyxTrace(2, "Receive Msg: ***** MSG_UPDATE_TIMEZONE ******");
      return NS_SETTING::CDateAndTimeController::GetInstance()->ReloadTimeZoneList() ? 1 : 0;
    case msgids::kConfigChanged:
      return NS_SETTING::CNetworkController::OnConfigureMessage(msg);
    default:
      return 0;
  }
}

void Setting_RegisterMessage() {
  QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, OnMessageProcess);
  QyxMsgHandler_RegisterMsgHandle(msgids::kTimeZoneChanged, msgids::kTimeZoneChanged, OnMessageProcess);
}

// Has to name the same ids and handler as Setting_RegisterMessage; a message added there needs its
// match here.
void Setting_UnRegisterMessage() {
  QyxMsgHandler_UnregisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, OnMessageProcess);
  QyxMsgHandler_UnregisterMsgHandle(msgids::kTimeZoneChanged, msgids::kTimeZoneChanged, OnMessageProcess);
}

// The returned pointer is dropped because only the instance is wanted; Setting_Final releases it.
void Setting_Init() { NS_SETTING::CNetworkController::GetInstance(); }

void Setting_Final() { NS_SETTING::CNetworkController::ReleaseInstance(); }
