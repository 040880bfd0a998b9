#pragma once
// The zero-touch flow: which setup page follows which, the soft keys of the
// pages, the wait for the network, the reboot after a network change, the
// start of the provisioning process "Pentrow" and the display of its result.
// The pages are drawn by the zero-touch page library (olvaneui/olvaneui.h)
// and, for the three menu pages, by the page layer (prelvin/prelvin.h).
//
// Everything runs on the GUI thread of the hosting process, which the flow
// blocks while it waits for the network (up to 5 s), for Pentrow to appear
// (up to about 10 s) and before a reboot (5 s).
//
// Provisioning-process protocol (ids in shared/msgids.h):
//   0xB0001 to "Pentrow"   start with the configured server (no extra data)
//   0xA0002 to "Pentrow"   start from the URL in the extra data (no NUL)
//   0x8002  to "Pentrow"   quit
//   0x10201 from Pentrow   result in lParam: nonzero success, 0 failure
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Olvane/redirect_controller.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"

namespace zero {

// Persistent state: INI value bAutopNow of section Zero in this file.
constexpr const char* kUserIni = "/config/user/user.ini";
constexpr const char* kZeroSection = "Zero";
constexpr const char* kAutopNowKey = "bAutopNow";
// The provisioning program, started under the root prefix.
constexpr const char* kPentrowPath = "/boot/bin/Pentrow.exx";
// Longest wait for the network and for Pentrow's thread, in ms.
constexpr int kNetworkWaitMs = 5000;
constexpr int kPentrowWaitMs = 10000;
constexpr int kRebootDelayMs = 5000;

}  // namespace zero

class CZeroModel {
 public:
  CZeroModel();
  ~CZeroModel();
  CZeroModel(const CZeroModel&) = delete;
  CZeroModel& operator=(const CZeroModel&) = delete;

  // "ZeroActive" == 1.
  bool BeZeroEnable() const;
  bool IsPentrowLanuched() const { return m_bPentrowLanuched; }
  void SetPentrowLanuched(bool launched) { m_bPentrowLanuched = launched; }
  // bAutopNow == 1, and its writer (1 or 0).
  bool BeAutoUpgradeAfteBoot() const;
  void SetAutoUpgradeAfterBoot(bool now);
  void InitAction();
  void UnitAction();
  // The next page of a soft key on a page; "" when the page or the action is
  // not in the table.
  std::string GetNextPage(const std::string& page, const std::string& action) const;

  // The Pentrow process this flow started (0 when none or already reaped).
  pid_t GetPentrowPid() const { return m_pentrowPid; }
  void SetPentrowPid(pid_t pid) { m_pentrowPid = pid; }
  // Collects the started Pentrow once it has ended (never waits, never
  // signals it); true when no started process is left.
  bool ReapPentrow();

 private:
  bool m_bPentrowLanuched = false;
  std::map<std::string, std::map<std::string, std::string>> m_mapAction;
  pid_t m_pentrowPid = 0;
};

class CZeroController {
 public:
  CZeroController();
  ~CZeroController();
  CZeroController(const CZeroController&) = delete;
  CZeroController& operator=(const CZeroController&) = delete;

  void Init();
  void UnInit();
  void Enter();
  void Exit();
  void EnterNextStage(const std::string& page, const std::string& action);
  void EnterPage(const std::string& page);
  // 1 when handled.
  int ProcessMsg(QYX_MsgQueueHelper::msgObject& msg);
  // True when it handled the soft key itself.
  bool DoSpecialCheck(const std::string& page, const std::string& action);
  // bAutopNow = 1, "zero_rebooting", 5 s, reboot.
  void ProcessReboot();
  // Starts Pentrow when it does not run and posts the provisioning start.
  void LanuchAutoP();
  // Waits up to 5 s for the network (state 2).
  bool IsNetworkAvaliable();
  void SetLanuchByZeroMain(bool byZeroMain) { m_bLanuchByZeroMain = byZeroMain; }
  void SetRedirectData(const std::string& user, const std::string& password);

  bool IsLanuchByZeroMain() const { return m_bLanuchByZeroMain; }
  bool IsUpdatingByZero() const { return m_bUpdatingByZero; }
  CZeroModel* GetModel() { return m_pModel; }
  CRedirectController& GetRedirectController() { return m_redirect; }

 private:
  // The provisioning result: redirect pages or "zero_updatefinish" /
  // "zero_updatefail".
  int ShowResult(long result);
  // A result that came while no zero-touch page was on top: shown once one is.
  void KeepResult(long result);
  void CheckKeptResult();
  bool SpawnPentrow();

  CZeroModel* m_pModel = nullptr;
  bool m_bLanuchByZeroMain = false;
  bool m_bUpdatingByZero = false;
  CRedirectController m_redirect;
  std::optional<long> m_keptResult;
  std::unique_ptr<QYX_MsgQueueHelper::chThreadTimer> m_keptTimer;
};

// The process-wide controller, built on the first call (qyx::Singleton; a
// release through qyx::Singleton<CZeroController>::Release() unregisters its
// handler, and the next call builds a fresh one).
CZeroController* GetZeroController();
