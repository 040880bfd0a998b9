#pragma once
// The main phone program's talk logic as the libraries see it: call
// sessions and their routines, the bindings between sessions and session
// keys, and the talk-logic manager. The programmable keys press through
// these; the host process supplies them (in tests the recording stand-in
// `velmora`, controlled through velmora/talklogic_test.h). GUI thread.
//
// Sessions and routines are told apart by class: a CSingleSession has one
// routine, a CTalkRoutine, CRingingRoutine or CConnectingRoutine; any other
// CBaseSession (a conference, say) has none.
#include <string>

class CAccount;
// Key classes of the programmable-key library.
class CDssKeyBindSession;
class CDssKeyBLFBase;
class CDssKeyBLA;

// The call information a routine (and its session) holds.
struct CallInfo {
  int m_nCallId = -1;
  int m_nCallState = 0;
  CAccount* m_pAccount = nullptr;
  int m_nHoldState = 0;
  unsigned char m_cFlag = 0;
};

class CBaseRoutine {
 public:
  virtual ~CBaseRoutine();
  CallInfo* GetCallInfo() { return &m_callInfo; }
  int GetRoutineState() const { return m_nRoutineState; }

 protected:
  CBaseRoutine() = default;
  CallInfo m_callInfo;
  int m_nRoutineState = 0;
  friend class CTalkLogicStandIn;
};

class CTalkRoutine : public CBaseRoutine {
 public:
  ~CTalkRoutine() override;
};

class CConnectingRoutine : public CBaseRoutine {
 public:
  ~CConnectingRoutine() override;
};

class CRingingRoutine : public CBaseRoutine {
 public:
  ~CRingingRoutine() override;
  // A BLF key pressed while this call rings; true when handled.
  bool ProcessBLF(CDssKeyBLFBase* key);
  // Forwards the ringing incoming call to a number.
  bool ForwardIncomingCall(const char* number);
};

class CBaseSession {
 public:
  virtual ~CBaseSession();
  // A press of a key bound to no session, handled by this (focused)
  // session; of a key bound to this session; of a key bound to this session
  // while another one has the focus. True when handled; the session may
  // clear redraw (true on entry) to suppress the redraw.
  virtual bool ProcessUnboundDsskey(CDssKeyBindSession* key, bool& redraw);
  virtual bool ProcessBoundDsskey(CDssKeyBindSession* key, bool& redraw);
  virtual bool SwitchToBoundDsskey(CDssKeyBindSession* key, bool& redraw);
  virtual void ExitSession(bool a, bool b);
  // The session's call information (a single session: its routine's).
  virtual CallInfo* GetCallInfo();

 protected:
  CBaseSession() = default;
  CallInfo m_callInfo;
  friend class CTalkLogicStandIn;
};

class CSingleSession : public CBaseSession {
 public:
  ~CSingleSession() override;
  // The routine of the call, or null.
  CBaseRoutine* GetRoutine() const { return m_pRoutine; }
  CallInfo* GetCallInfo() override;

 protected:
  CSingleSession() = default;
  CBaseRoutine* m_pRoutine = nullptr;  // owned
  friend class CTalkLogicStandIn;
};

// The routine kinds of CSessionManager::IsRoutineSessionExist.
enum { TALK_ROUTINE_TALK = 1, TALK_ROUTINE_RINGING = 2, TALK_ROUTINE_CONNECTING = 3 };
template <class Routine>
struct TalkRoutineKind;
template <>
struct TalkRoutineKind<CTalkRoutine> {
  static constexpr int value = TALK_ROUTINE_TALK;
};
template <>
struct TalkRoutineKind<CRingingRoutine> {
  static constexpr int value = TALK_ROUTINE_RINGING;
};
template <>
struct TalkRoutineKind<CConnectingRoutine> {
  static constexpr int value = TALK_ROUTINE_CONNECTING;
};

class CSessionManager {
 public:
  // The focused session, or null.
  CBaseSession* GetFocusedSession();
  bool IsAllowCreateNewCall();
  void ProcessBeforeSwitchSession();
  // True when a single session other than except has a routine of class
  // Routine (CTalkRoutine, CRingingRoutine, CConnectingRoutine).
  template <class Routine>
  bool IsSessionExist(CBaseSession* except, bool skipHosted) {
    return IsRoutineSessionExist(TalkRoutineKind<Routine>::value, except, skipHosted);
  }
  bool IsRoutineSessionExist(int kind, CBaseSession* except, bool skipHosted);
};

class CDsskeyBindManager {
 public:
  // The session bound to the key, or null.
  CBaseSession* GetSessionByDsskey(CDssKeyBindSession* key);
  // No session stays bound to the key.
  void DeleteBindByDsskey(CDssKeyBindSession* key);
};

class CTalklogicManager {
 public:
  bool ProcessDsskeyAction(CBaseSession* session, int action, int wParam, int lParam, void* data);
  // True while the dial screen's routine runs.
  bool BeDialRoutine();
  // Opens the dial screen for a shared-line appearance.
  bool EnterDialUI(CDssKeyBLA* key);
  // Redraws the talk window (reason 0).
  void UpdateWnd(int reason);
};

CSessionManager* GetSessionManagerInstance();
CDsskeyBindManager* GetBindManagerInstance();
CTalklogicManager* GetLogicManagerInstance();
