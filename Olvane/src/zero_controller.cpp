// The zero-touch controller: page flow, network wait, reboot, provisioning
// start and result.
#include "Olvane/zero_controller.h"

#include <spawn.h>
#include <unistd.h>

#include <csignal>

#include "Olvane/zero_api.h"
#include "Olvane/zero_pages.h"
#include "drimmel/drimmel.h"
#include "olvaneui/olvaneui.h"
#include "ondrel/ondrel.h"
#include "prelvin/prelvin.h"
#include "qyx/clock.h"
#include "qyx/root.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/menu/menu_records.h"
#include "shared/msgids.h"

extern char** environ;

namespace {
// How often a result kept while no zero-touch page was on top is offered
// again.
constexpr int kKeptResultCheckMs = 1000;

// Compares whole names, so another name of the form OpenPage(file) would go to the page library,
// not the page layer.
bool IsMenuPage(const std::string& page) {
  return page == zero_pages::kNetworkList || page == zero_pages::kAutoProvisionList ||
         page == zero_pages::kStatusList;
}
}  // namespace

CZeroController* GetZeroController() { return qyx::Singleton<CZeroController>::Get(); }

// m_pModel has to be null before Init, which creates a model only then.
CZeroController::CZeroController() : m_pModel(nullptr), m_redirect(this) { Init(); }

CZeroController::~CZeroController() { UnInit(); }

void CZeroController::Init() {
  if (m_pModel == nullptr) m_pModel = new CZeroModel();
  m_bUpdatingByZero = false;
  QyxMsgHandler_RegisterMsgHandle(msgids::kProvisionResult, msgids::kProvisionResult, zero_ReceiveMSG);
}

// The handler goes first so that no result arrives while the model is torn down, and the timer
// goes because its callback holds this object. The child is collected before the model that stores
// its process id is deleted.
void CZeroController::UnInit() {
  QyxMsgHandler_UnregisterMsgHandle(msgids::kProvisionResult, msgids::kProvisionResult, zero_ReceiveMSG);
  m_keptTimer.reset();
  m_keptResult.reset();
  if (m_pModel != nullptr) m_pModel->ReapPentrow();
  delete m_pModel;
  m_pModel = nullptr;
}

// Forgets any earlier run first, so that an old result cannot appear on the pages of the new one.
// The order of the checks then decides which start wins.
void CZeroController::Enter() {
  m_bUpdatingByZero = false;
  m_keptResult.reset();
  if (m_keptTimer) m_keptTimer->KillTimer();
  // When redirect takes over, the flag for provisioning after a reboot is not read at all.
  if (m_bLanuchByZeroMain && m_redirect.ProcessRedirect() != 0) return;
  if (m_pModel->BeAutoUpgradeAfteBoot()) {
    // Cleared before provisioning starts, so a failed or interrupted run is not repeated at every
    // boot.
    m_pModel->SetAutoUpgradeAfterBoot(false);
    EnterPage(zero_pages::kUpdating);
    LanuchAutoP();
    return;
  }
  // Stands after the reboot branch, so provisioning announced before a reboot runs even if
  // "ZeroActive" is off.
  if (m_bLanuchByZeroMain && !m_pModel->BeZeroEnable()) {
    qyxTrace(1, "------------------zero is forbided");
    Olvane_Destroy();
    return;
  }
  Olvane_OpenDlg(zero_pages::kMain, false);
}

void CZeroController::Exit() {
  // A Pentrow that was already running when the flow needed it is not marked as launched and is
  // left alone.
  if (m_pModel->IsPentrowLanuched()) {
    qyxTrace(2, "[Zero]::PostMsg To Autop TM_QUIT");
    msgPostMsgToThread(msgGetThreadByName(msgthreads::kProvision), msgids::kProvisionQuit, 0, 0);
    m_pModel->SetPentrowLanuched(false);
  }
  // Pentrow may not have ended yet after the quit message; this call does not wait, and
  // LanuchAutoP or UnInit can collect it later.
  m_pModel->ReapPentrow();
  m_bLanuchByZeroMain = false;
}

void CZeroController::EnterNextStage(const std::string& page, const std::string& action) {
  if (DoSpecialCheck(page, action)) return;
  qyxTrace(2, "[Zero]::EnterPage[ current page = %s, softkey action = %s ]", page.c_str(), action.c_str());
  // A pair missing from the table gives an empty name, which EnterPage turns into "zero_main".
  EnterPage(m_pModel->GetNextPage(page, action));
}

void CZeroController::EnterPage(const std::string& page) {
  qyxTrace(2, "[Zero]::EnterPage[ next page is = %s ]", page.c_str());
  if (page.empty()) {
    Olvane_OpenDlg(zero_pages::kMain, false);
  } else if (IsMenuPage(page)) {
    SubMenuData data(page, PAGE_MODE_SETUP);
    Prelvin_CreatePage(data);
  } else if (page == zero_pages::kRebooting || page == zero_pages::kNetworkCheck) {
    Olvane_OpenDlg(page, true);
  } else {
    Olvane_OpenDlg(page, false);
  }
}

// The redirect flow gets the key first, but only in the setup program. Beyond that only "next" on
// the provisioning list is special, as it must check the network before it starts provisioning.
bool CZeroController::DoSpecialCheck(const std::string& page, const std::string& action) {
  if (m_bLanuchByZeroMain && m_redirect.DoSpecialCheck(page, action)) return true;
  if (page != zero_pages::kAutoProvisionList || action != zero_pages::kActionNext) return false;
  qyxTrace(2, "----------special check, current page = %s, softkey action = %s", page.c_str(),
           action.c_str());
  // After a network change provisioning is put off: ProcessReboot sets the flag that Enter reads
  // on the next start.
  if (GetNetworkChangeObjectInstance()->GetNetworkChangeFlag()) {
    qyxTrace(1, "--------------network is changed, need reboot");
    ProcessReboot();
    return true;
  }
  EnterPage(zero_pages::kNetworkCheck);
  if (IsNetworkAvaliable()) {
    EnterPage(zero_pages::kUpdating);
    LanuchAutoP();
  } else {
    EnterPage(zero_pages::kNetworkFail);
  }
  return true;
}

void CZeroController::ProcessReboot() {
  // Must be written before the reboot, as it is what carries the pending provisioning over to the
  // next Enter.
  m_pModel->SetAutoUpgradeAfterBoot(true);
  EnterPage(zero_pages::kRebooting);
  QYX_MiscHelper::qyxSleep(zero::kRebootDelayMs);
  sysreboot(1);
}

bool CZeroController::IsNetworkAvaliable() {
  QYX_BaseHelper::chTimeout timeout(zero::kNetworkWaitMs);
  // State 2 on entry returns without any wait; otherwise the state is read again after each
  // second.
  while (netGetNetworkSta() != 2 && !timeout.IsTimeout()) {
    qyxTrace(2, "[Zero]::Wait network done to upgrade");
    if (QYX_MsgQueueHelper::chThreadLocal* self = msgGetCurrentThreadObject()) self->Dogsleep(1000);
  }
  // Read once more after the loop, so a network that came up during the last wait still counts.
  if (netGetNetworkSta() == 2) {
    std::string ip;
    netGetLocalIP(ip);
    qyxTrace(2, "[Zero]::WAN IP is %s", ip.c_str());
    return true;
  }
  qyxTrace(1, "[Zero]::Network not ready, skip upgrade");
  return false;
}

// True means only that the process was created; its message thread may not exist yet, which is why
// LanuchAutoP waits for it.
bool CZeroController::SpawnPentrow() {
  // Started directly (no shell): the program path is fixed and nothing
  // outside it reaches the command.
  std::string path = qyx::RealPath(zero::kPentrowPath);
  if (access(path.c_str(), X_OK) != 0) {
    qyxTrace(1, "[Zero]::%s cannot be started", zero::kPentrowPath);
    return false;
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // A child inherits the signal mask of the thread that starts it; the empty set gives Pentrow a
  // start with no signal blocked. The mask takes effect only with the flag set below.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so rc is traced rather than errno.
  if (rc != 0) {
    qyxTrace(1, "[Zero]::%s not started (error %d)", zero::kPentrowPath, rc);
    return false;
  }
  qyxTrace(2, "[Zero]::%s started, pid %d", zero::kPentrowPath, static_cast<int>(pid));
  m_pModel->SetPentrowPid(pid);
  return true;
}

// Reuses a running Pentrow or starts one, waits for its thread and posts the start message, with
// the URL when the redirect flow is in use.
void CZeroController::LanuchAutoP() {
  qyxTrace(2, "[Zero]::lanuch Pentrow");
  QYX_MsgQueueHelper::msgThread pentrow = msgGetThreadByName(msgthreads::kProvision);
  if (pentrow == 0) {
    // An earlier child is collected before SpawnPentrow overwrites its process id in the model.
    m_pModel->ReapPentrow();
    if (SpawnPentrow()) {
      int waited = 0;
      for (;;) {
        pentrow = msgGetThreadByName(msgthreads::kProvision);
        // The thread is looked up before each sleep, so the wait ends as soon as it appears. At
        // waited = 10000 one more sleep follows, and the loop gives up at 10100.
        if (pentrow != 0 || waited > zero::kPentrowWaitMs) break;
        QYX_MiscHelper::qyxSleep(100);
        waited += 100;
      }
      // Set even when the thread did not appear in time, so that Exit still tries to make the
      // started process quit.
      m_pModel->SetPentrowLanuched(true);
    }
  }
  int posted = 0;
  if (m_bLanuchByZeroMain && m_redirect.GetRedirectModel()->IsEnable()) {
    std::string url = m_redirect.GetRedirectURL();
    posted = msgPostMsgToThreadEx(pentrow, msgids::kProvisionStartUrl, 0, 0, static_cast<int>(url.size()),
                                  url.data());
  } else {
    posted = msgPostMsgToThread(pentrow, msgids::kProvisionStart, 0, 0);
  }
  qyxTrace(2, "[Zero]::PostMsg2Autop = %d", posted ? 1 : 0);
  // Only after a successful post does ProcessMsg accept a result as belonging to this flow.
  if (posted) m_bUpdatingByZero = true;
}

int CZeroController::ProcessMsg(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kProvisionResult) return 0;
  const QYX_MsgQueueHelper::msgSender& sender = msg.GetSender();
  // A result from another process is accepted only under this process's own user id; messages from
  // inside the process pass without that test.
  if (sender.remote && sender.uid != getuid()) {
    qyxTrace(1, "--------------zero::autop done msg from user %d refused", static_cast<int>(sender.uid));
    return 0;
  }
  long result = static_cast<long>(msg.lParam);
  if (!m_bUpdatingByZero) {
    qyxTrace(2, "--------------zero::receive autop done msg: wparam[%ld], but doesn't update by zero",
             result);
    return 0;
  }
  // Reports the message as handled although nothing is shown yet, because the result is kept for
  // later.
  if (!LogicOndrel_IsTopWndZero()) {
    KeepResult(result);
    return 1;
  }
  return ShowResult(result);
}

int CZeroController::ShowResult(long result) {
  // Redirect pages take precedence in the setup program; a return of 0 means redirect is disabled
  // and the ordinary pages follow.
  if (m_bLanuchByZeroMain && m_redirect.ProcessUpdateResult(static_cast<int>(result)) != 0) return 1;
  qyxTrace(2, "--------------zero::receive autop done msg: wparam[%ld]", result);
  EnterPage(result != 0 ? zero_pages::kUpdateFinish : zero_pages::kUpdateFail);
  return 1;
}

// Holds one result only: a newer one replaces it and sets the same timer again.
void CZeroController::KeepResult(long result) {
  qyxTrace(2, "--------------zero::autop done msg kept until a zero-touch page is on top");
  m_keptResult = result;
  if (!m_keptTimer) m_keptTimer = std::make_unique<QYX_MsgQueueHelper::chThreadTimer>();
  m_keptTimer->SetTimer(kKeptResultCheckMs, [this](QYX_MsgQueueHelper::msgObject&) { CheckKeptResult(); });
}

// Runs on each timer tick and leaves the result in place until a zero-touch page is on top.
void CZeroController::CheckKeptResult() {
  if (!m_keptResult) {
    if (m_keptTimer) m_keptTimer->KillTimer();
    return;
  }
  if (!LogicOndrel_IsTopWndZero()) return;
  // Copied and cleared, and the timer stopped, before the page opens, so the result is shown once.
  // The timer exists here because only KeepResult stores a result.
  long result = *m_keptResult;
  m_keptResult.reset();
  m_keptTimer->KillTimer();
  if (m_bUpdatingByZero) ShowResult(result);
}

// Only fills the model; the credentials reach the configuration after an attempt with them
// succeeds.
void CZeroController::SetRedirectData(const std::string& user, const std::string& password) {
  m_redirect.GetRedirectModel()->SetRedirectUserName(user);
  m_redirect.GetRedirectModel()->SetRedirectPassword(password);
  qyxTrace(2, "[Zero]::redirect user set to %s", user.c_str());
}
