#pragma once
// Do not disturb. The switch is the configuration value "DndStauts"; every
// change raises or clears status 2, sends the DND action URL (18 on, 19
// off), sends the configured feature code as a short call on the default
// account and, when asked, pushes the state to the hosted service.
//
// GUI thread only; no locks.
#include <string>

#include "Sorvel/sorvel_msg.h"
#include "qyx/singleton.h"

namespace NS_CU {

class CDND {
 public:
  // The values last taken over from configuration.
  struct CachedData {
    std::string m_strOnCode;
    std::string m_strOffCode;
    bool m_bOn;
    CachedData() { Reset(); }
    void Reset() {
      m_strOnCode.clear();
      m_strOffCode.clear();
      m_bOn = false;
    }
  };

  enum { RESTORE_ON = 1, RESTORE_OFF = 2 };

  // Created on first use; creating it announces the stored state (status,
  // action URL, code) unless DND is forbidden.
  static CDND* GetInstance();
  static CDND* PeekInstance() { return qyx::Singleton<CDND>::Peek(); }
  static void ReleaseInstance();

  bool IsAllowed() const;  // "DndAllowance" is 1
  void SetAllowed(bool allowed);
  bool IsOn() const;  // "DndStauts" is 1

  // True when DND was switched. TurnOn is refused while forbidden or already
  // on; TurnOff only while already off.
  bool TurnOn(bool rememberState, bool syncToServer);
  bool TurnOff(bool rememberState, bool syncToServer);
  void Restore();
  // Toggles; false while forbidden.
  bool Switch();

  std::string GetOnCode() const;
  std::string GetOffCode() const;
  // Stores a changed code and sends it at once when it is the code of the
  // current state.
  void SetOnCode(const std::string& code);
  void SetOffCode(const std::string& code);
  // Sends the code of the current state on account lineId (-1 the default).
  bool SendCodeToServer(int lineId);

  // Configuration change 0x10007: wParam 62 allowance, 63 DND settings.
  // Always 0.
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CDND();
  ~CDND() = default;
  CDND(const CDND&) = delete;
  CDND& operator=(const CDND&) = delete;

  void MyInit();
  void MyFinal() {}
  void MySyncDndOpen();
  void MySyncDndClose();
  bool MySendOnCodeToServer(int lineId);
  bool MySendOffCodeToServer(int lineId);
  bool MySendCode(int lineId, const char* key);
  void MyHandleConfigureMessage(QYX_MsgQueueHelper::msgObject& msg);

  static CDND* m_pInst;
  friend class qyx::Singleton<CDND>;
  static constexpr auto kSingletonMirror = &m_pInst;

  CachedData m_cache;
  int m_nRestoreState;
  std::string m_strLastCode;  // shared by the on and the off code
};

}  // namespace NS_CU
