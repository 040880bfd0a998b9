#pragma once
// Test control of the talk-logic stand-in (velmora/talklogic.h): the calls
// a test sets up and what the talk logic answers. Tests only.
//
// Every operation is recorded in the main-program stand-in's record
// (velmora_test::Calls) under its class and name, "CBaseSession::
// ProcessUnboundDsskey" and so on, with the session, key or number as
// arguments. Answers are set with velmora_test::SetResult under the same
// names. Defaults: the three session key operations, ProcessBLF,
// ForwardIncomingCall, ProcessDsskeyAction, EnterDialUI and
// IsAllowCreateNewCall answer true; BeDialRoutine answers false.
// velmora_test::Reset also drops every session and binding.
#include <velmora/talklogic.h>

#include <string>

namespace talklogic_test {

// The routine a single session is made with.
enum Routine { kNoRoutine = 0, kTalk = 1, kRinging = 2, kConnecting = 3 };

// A new single session with that routine and call information; the first
// session made gets the focus. Owned by the stand-in.
CSingleSession* AddSingleSession(Routine routine, const CallInfo& info = CallInfo());
// A new session that is not a single session (no routine).
CBaseSession* AddBaseSession(const CallInfo& info = CallInfo());
// Drops the session with its bindings (the focus too when it had it).
void RemoveSession(CBaseSession* session);
void SetFocusedSession(CBaseSession* session);
// The routine's state (GetRoutineState).
void SetRoutineState(CSingleSession* session, int state);
// Binds a key to a session (a later bind of the key replaces it).
void Bind(CDssKeyBindSession* key, CBaseSession* session);
// Number of bindings.
int BindingCount();
// From now on the named session operation (e.g.
// "CBaseSession::ProcessUnboundDsskey") clears the redraw flag (true) or
// leaves it (false, the default).
void SetClearsRedraw(const std::string& operation, bool clears);
// Number of sessions.
int SessionCount();

}  // namespace talklogic_test
