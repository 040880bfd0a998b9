#pragma once
// Call forwarding: three forward types (bits 1 always, 2 busy, 4 no answer),
// each with a switch, a target, an on code and an off code in configuration,
// plus the no-answer delay. The class keeps status 4 in step with whether a
// type is on, sends an action URL per changed type, sends the forward
// feature codes, pushes changed types to the hosted service and serves the
// forward key.
//
// GUI thread only; no locks.
#include <string>

#include "Sorvel/sorvel_msg.h"
#include "qyx/singleton.h"

// Forward types (bits).
enum ForwardType {
  FORWARD_TYPE_ALWAYS = 1,
  FORWARD_TYPE_BUSY = 2,
  FORWARD_TYPE_NO_ANSWER = 4,
};
// Every forward type at once.
enum { FORWARD_TYPE_ALL = FORWARD_TYPE_ALWAYS | FORWARD_TYPE_BUSY | FORWARD_TYPE_NO_ANSWER };

// One forward type as the settings pages edit it.
struct ForwardData {
  bool m_bOn;
  std::string m_strTarget;
  std::string m_strOnCode;
  std::string m_strOffCode;
  int m_nDelayTime;  // no-answer delay; -1 leaves the stored one

  ForwardData() { Reset(); }
  void Reset() {
    m_bOn = false;
    m_strTarget.clear();
    m_strOnCode.clear();
    m_strOffCode.clear();
    m_nDelayTime = -1;
  }
  bool operator==(const ForwardData& o) const {
    return m_bOn == o.m_bOn && m_strTarget == o.m_strTarget && m_strOnCode == o.m_strOnCode &&
           m_strOffCode == o.m_strOffCode && m_nDelayTime == o.m_nDelayTime;
  }
  bool operator!=(const ForwardData& o) const { return !(*this == o); }
};

namespace NS_CU {

class CForward {
 public:
  enum { CALL_FORWARD_PAGE = 108 };

  // Created on first use; creating it announces the stored state.
  static CForward* GetInstance();
  static CForward* PeekInstance() { return qyx::Singleton<CForward>::Peek(); }
  static void ReleaseInstance();

  bool IsAllowed() const;  // "ForwardAllowance" is 1
  void SetAllowed(bool allowed);
  bool IsTypeOn(unsigned type) const;  // false for types other than 1, 2, 4
  bool IsOn() const;

  std::string GetForwardTargetByType(unsigned type) const;
  std::string GetForwardOnCodeByType(unsigned type) const;
  std::string GetForwardOffCodeByType(unsigned type) const;
  void SetForwardTargetByType(unsigned type, const std::string& target);
  void SetForwardOnCodeByType(unsigned type, const std::string& code);
  void SetForwardOffCodeByType(unsigned type, const std::string& code);
  int GetNoAnswerForwardDelayTime() const;
  // Writes unless -1 or unchanged.
  void SetNoAnswerForwardDelayTime(int delay);

  // The settings pages' update of one type; the result of sending the codes.
  bool SetForwardDataByType(const ForwardData& data, int type);

  // Switch the given types on / off; always true. Neither sends codes.
  bool TurnOn(unsigned types, bool unused, bool syncToServer);
  bool TurnOff(unsigned types, bool unused, bool syncToServer);

  // Sends each type's code that changed since it was last sent, on account
  // lineId (-1 the default). False while forwarding is not allowed.
  bool SendCodeToServer(int lineId);
  // Pushes every type that differs from the saved snapshot.
  void SendSyncToServer();
  void SaveCurrentFwdStatus();
  // Status 4 follows whether a type is on.
  void OnTypeChanged();
  void SetFwdFromCurrentConfig();
  // Switches the last saved types with a target back on (false); true when
  // none has a target, with firstType the first saved type.
  bool RestoreTypeToLastSavedType(int& firstType);
  // The forward key; true when the call-forward page was opened.
  bool ProcessShortcut();

  // Configuration change 0x10007: wParam 1 forward settings, 62 allowance.
  // Always 0.
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);

 private:
  CForward();
  ~CForward() = default;
  CForward(const CForward&) = delete;
  CForward& operator=(const CForward&) = delete;

  void MyInit();
  void MyFinal() {}
  unsigned MyGetType() const;
  bool MySetType(unsigned oldTypes, unsigned newTypes, bool syncToServer);
  void MySendActionURL(unsigned oldTypes, unsigned newTypes);

  static CForward* m_pForward;
  friend class qyx::Singleton<CForward>;
  static constexpr auto kSingletonMirror = &m_pForward;

  std::string m_strLastCode[3];  // always, busy, no answer
  std::string m_strSavedTarget[3];
  unsigned m_nSavedType;
  int m_nSavedDelay;
};

}  // namespace NS_CU
