// Recording stand-in of the main program's talk logic (tests only).
#include <velmora/talklogic.h>
#include <velmora/talklogic_test.h>
#include <velmora/velmora_test.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "velmora_internal.h"

namespace {

standin::Recorder& Rec() { return velmora_internal::Recorder(); }

// The recorder's answer is a number and any nonzero value counts as true. The fallback goes in as
// 1 or 0 and holds until a test sets a result under exactly this name: with fallback true and a
// set result of 0, this returns false.
bool Answer(const char* function, bool fallback) { return Rec().Answer(function, fallback ? 1 : 0) != 0; }

}  // namespace

// The stand-in's state; a friend of the session and routine classes.
class CTalkLogicStandIn {
 public:
  // Never destroyed: keys that outlive main still drop their bindings here.
  static CTalkLogicStandIn& Get() {
    static auto* s = new CTalkLogicStandIn();
    return *s;
  }

  // Guards the four members below. It is not recursive, so a method that holds it must not call
  // another that takes it; AddSingle and AddBase therefore build their session first and let Keep
  // do the locking.
  std::mutex mutex;
  // Owns the sessions. The raw pointers handed to tests stay valid until Remove or Reset destroys
  // the session.
  std::vector<std::unique_ptr<CBaseSession>> sessions;
  // Not owning. Remove and Reset clear it, so it does not dangle when the focused session goes
  // away.
  CBaseSession* focused = nullptr;
  // Keys are compared by address and not dereferenced here. A key has at most one session, while
  // several keys may share one.
  std::map<CDssKeyBindSession*, CBaseSession*> bindings;
  // Names of the operations that set the caller's redraw flag to false, spelled as the session
  // methods record them, e.g. "CBaseSession::ProcessUnboundDsskey".
  std::set<std::string> clearsRedraw;

  // The caller owns the new routine. Any value without a case of its own, such as kNoRoutine,
  // gives null, and the session then has no routine.
  static CBaseRoutine* MakeRoutine(talklogic_test::Routine routine) {
    switch (routine) {
      case talklogic_test::kTalk:
        return new CTalkRoutine;
      case talklogic_test::kRinging:
        return new CRingingRoutine;
      case talklogic_test::kConnecting:
        return new CConnectingRoutine;
      default:
        return nullptr;
    }
  }
  // The call info is copied into both the session and its routine, because
  // CSingleSession::GetCallInfo asks the routine when there is one and falls back to the session's
  // copy otherwise.
  CSingleSession* AddSingle(talklogic_test::Routine routine, const CallInfo& info) {
    std::unique_ptr<CSingleSession> s(new CSingleSession);
    s->m_callInfo = info;
    s->m_pRoutine = MakeRoutine(routine);
    if (s->m_pRoutine) s->m_pRoutine->m_callInfo = info;
    // The static downcast is sound because Keep returns the very pointer it was given, here a
    // CSingleSession.
    return static_cast<CSingleSession*>(Keep(std::move(s)));
  }
  CBaseSession* AddBase(const CallInfo& info) {
    std::unique_ptr<CBaseSession> s(new CBaseSession);
    s->m_callInfo = info;
    return Keep(std::move(s));
  }
  // Takes ownership and returns the raw pointer, which has to be read before the move empties s.
  // The session gets the focus if nobody has it: the first one made does, and so does the next one
  // added after the focused session was removed.
  CBaseSession* Keep(std::unique_ptr<CBaseSession> s) {
    std::lock_guard<std::mutex> lock(mutex);
    CBaseSession* p = s.get();
    sessions.push_back(std::move(s));
    if (focused == nullptr) focused = p;
    return p;
  }
  // Bindings and focus that refer to the session go first, then the session itself. The unique_ptr
  // is declared outside the locked block, so the destructor runs after the mutex is released and
  // could call back in without a deadlock.
  void Remove(CBaseSession* session) {
    std::unique_ptr<CBaseSession> gone;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Erasing invalidates the iterator of the erased entry, so the loop continues from the one
      // erase returns and steps forward itself only past entries it keeps.
      for (auto it = bindings.begin(); it != bindings.end();)
        it = it->second == session ? bindings.erase(it) : std::next(it);
      if (focused == session) focused = nullptr;
      auto it =
          std::find_if(sessions.begin(), sessions.end(),
                       [session](const std::unique_ptr<CBaseSession>& s) { return s.get() == session; });
      // A pointer that is not in the list is not deleted; by now its bindings and focus have been
      // dropped all the same.
      if (it == sessions.end()) return;
      gone = std::move(*it);
      sessions.erase(it);
    }
  }
  void Reset() {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released before the sessions are destroyed.
    std::vector<std::unique_ptr<CBaseSession>> gone;
    std::lock_guard<std::mutex> lock(mutex);
    gone.swap(sessions);
    focused = nullptr;
    bindings.clear();
    clearsRedraw.clear();
  }
  bool Clears(const std::string& operation) {
    std::lock_guard<std::mutex> lock(mutex);
    return clearsRedraw.count(operation) != 0;
  }
  // Does nothing for a null session or one without a routine, as made with kNoRoutine.
  static void SetState(CSingleSession* session, int state) {
    if (session && session->m_pRoutine) session->m_pRoutine->m_nRoutineState = state;
  }
  // Tells the routine's kind by its class at run time. A null pointer fails each cast and gives 0,
  // as does a routine of any other class.
  static int KindOf(const CBaseRoutine* r) {
    if (dynamic_cast<const CTalkRoutine*>(r)) return TALK_ROUTINE_TALK;
    if (dynamic_cast<const CRingingRoutine*>(r)) return TALK_ROUTINE_RINGING;
    if (dynamic_cast<const CConnectingRoutine*>(r)) return TALK_ROUTINE_CONNECTING;
    return 0;
  }
};

namespace velmora_internal {
// Lets velmora_test::Reset clear this state without knowing the class, which is local to this
// source.
void ResetTalkLogic() { CTalkLogicStandIn::Get().Reset(); }
}  // namespace velmora_internal

// ---- routines ----------------------------------------------------------------

CBaseRoutine::~CBaseRoutine() = default;
CTalkRoutine::~CTalkRoutine() = default;
CConnectingRoutine::~CConnectingRoutine() = default;
CRingingRoutine::~CRingingRoutine() = default;

// The key is recorded and not looked into, so a test may pass null.
bool CRingingRoutine::ProcessBLF(CDssKeyBLFBase* key) {
  Rec().Record("CRingingRoutine::ProcessBLF", this, key);
  return Answer("CRingingRoutine::ProcessBLF", true);
}

bool CRingingRoutine::ForwardIncomingCall(const char* number) {
  Rec().Record("CRingingRoutine::ForwardIncomingCall", this, number);
  return Answer("CRingingRoutine::ForwardIncomingCall", true);
}

// ---- sessions ----------------------------------------------------------------

namespace {
// Shared body of the three key operations. One name serves as record entry, redraw script and
// answer, so the three can be set apart for each operation. The flag is recorded with its incoming
// value, before it may be cleared; it is never set to true here, so a caller that reuses the
// variable must raise it again.
bool SessionKeyOperation(const char* name, CBaseSession* self, CDssKeyBindSession* key, bool& redraw) {
  Rec().Record(name, self, key, redraw);
  if (CTalkLogicStandIn::Get().Clears(name)) redraw = false;
  return Answer(name, true);
}
}  // namespace

CBaseSession::~CBaseSession() = default;

bool CBaseSession::ProcessUnboundDsskey(CDssKeyBindSession* key, bool& redraw) {
  return SessionKeyOperation("CBaseSession::ProcessUnboundDsskey", this, key, redraw);
}
bool CBaseSession::ProcessBoundDsskey(CDssKeyBindSession* key, bool& redraw) {
  return SessionKeyOperation("CBaseSession::ProcessBoundDsskey", this, key, redraw);
}
bool CBaseSession::SwitchToBoundDsskey(CDssKeyBindSession* key, bool& redraw) {
  return SessionKeyOperation("CBaseSession::SwitchToBoundDsskey", this, key, redraw);
}
// Ending a session is merely noted: the object, its bindings and the focus stay until
// RemoveSession or a reset.
void CBaseSession::ExitSession(bool a, bool b) { Rec().Record("CBaseSession::ExitSession", this, a, b); }
CallInfo* CBaseSession::GetCallInfo() { return &m_callInfo; }

// The session owns its routine, so a routine pointer taken from it dies with it. Deleting null is
// harmless for a session without one.
CSingleSession::~CSingleSession() { delete m_pRoutine; }
CallInfo* CSingleSession::GetCallInfo() { return m_pRoutine ? m_pRoutine->GetCallInfo() : &m_callInfo; }

// ---- managers ----------------------------------------------------------------

CBaseSession* CSessionManager::GetFocusedSession() {
  // The lookup is not recorded, so reading the focus adds nothing to the calls a test compares.
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focused;
}

bool CSessionManager::IsAllowCreateNewCall() {
  Rec().Record("CSessionManager::IsAllowCreateNewCall");
  return Answer("CSessionManager::IsAllowCreateNewCall", true);
}

void CSessionManager::ProcessBeforeSwitchSession() {
  Rec().Record("CSessionManager::ProcessBeforeSwitchSession");
}

// Recorded under the name IsSessionExist, which is the one to count in tests. The answer is worked
// out from the sessions present, so a set result does not change it. The skipHosted flag is
// recorded but plays no part in the search.
bool CSessionManager::IsRoutineSessionExist(int kind, CBaseSession* except, bool skipHosted) {
  Rec().Record("CSessionManager::IsSessionExist", kind, except, skipHosted);
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& session : s.sessions) {
    // A null exception skips nothing, since the list holds no null sessions.
    if (session.get() == except) continue;
    const CSingleSession* single = dynamic_cast<const CSingleSession*>(session.get());
    // Sessions that are not single ones, and single ones without a routine, cannot match.
    if (single && single->GetRoutine() && CTalkLogicStandIn::KindOf(single->GetRoutine()) == kind)
      return true;
  }
  return false;
}

CBaseSession* CDsskeyBindManager::GetSessionByDsskey(CDssKeyBindSession* key) {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Uses find instead of the index operator, which would insert an empty entry for an unknown key
  // and raise BindingCount.
  auto it = s.bindings.find(key);
  return it == s.bindings.end() ? nullptr : it->second;
}

// The call is recorded even when the key has no binding; the erase then changes nothing.
void CDsskeyBindManager::DeleteBindByDsskey(CDssKeyBindSession* key) {
  Rec().Record("CDsskeyBindManager::DeleteBindByDsskey", key);
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.bindings.erase(key);
}

bool CTalklogicManager::ProcessDsskeyAction(CBaseSession* session, int action, int wParam, int lParam,
                                            void* data) {
  Rec().Record("CTalklogicManager::ProcessDsskeyAction", session, action, wParam, lParam, data);
  return Answer("CTalklogicManager::ProcessDsskeyAction", true);
}

// Defaults to false, unlike the other scripted answers in this source: without a set result there
// is no dial routine.
bool CTalklogicManager::BeDialRoutine() {
  Rec().Record("CTalklogicManager::BeDialRoutine");
  return Answer("CTalklogicManager::BeDialRoutine", false);
}

bool CTalklogicManager::EnterDialUI(CDssKeyBLA* key) {
  Rec().Record("CTalklogicManager::EnterDialUI", key);
  return Answer("CTalklogicManager::EnterDialUI", true);
}

void CTalklogicManager::UpdateWnd(int reason) { Rec().Record("CTalklogicManager::UpdateWnd", reason); }

CSessionManager* GetSessionManagerInstance() {
  static auto* m = new CSessionManager();
  return m;
}
CDsskeyBindManager* GetBindManagerInstance() {
  static auto* m = new CDsskeyBindManager();
  return m;
}
CTalklogicManager* GetLogicManagerInstance() {
  static auto* m = new CTalklogicManager();
  return m;
}

// ---- test control ------------------------------------------------------------

namespace talklogic_test {

CSingleSession* AddSingleSession(Routine routine, const CallInfo& info) {
  return CTalkLogicStandIn::Get().AddSingle(routine, info);
}
CBaseSession* AddBaseSession(const CallInfo& info) { return CTalkLogicStandIn::Get().AddBase(info); }
void RemoveSession(CBaseSession* session) { CTalkLogicStandIn::Get().Remove(session); }
// The pointer is stored as given, without a check that the session is in the list. Null leaves no
// focus, and the next session added then takes it.
void SetFocusedSession(CBaseSession* session) {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.focused = session;
}
void SetRoutineState(CSingleSession* session, int state) { CTalkLogicStandIn::SetState(session, state); }
// Binding a key again replaces its earlier session, so the count does not grow.
void Bind(CDssKeyBindSession* key, CBaseSession* session) {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.bindings[key] = session;
}
int BindingCount() {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.bindings.size());
}
// The name must match the recorded one exactly. Setting or clearing twice has the same effect as
// once, because the names form a set.
void SetClearsRedraw(const std::string& operation, bool clears) {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (clears)
    s.clearsRedraw.insert(operation);
  else
    s.clearsRedraw.erase(operation);
}
int SessionCount() {
  CTalkLogicStandIn& s = CTalkLogicStandIn::Get();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.sessions.size());
}

}  // namespace talklogic_test
