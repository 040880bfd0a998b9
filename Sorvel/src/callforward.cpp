/*
 * Runs call forwarding for three independent types: always, busy and no answer. Switches, targets
 * and codes live in the configuration and are read afresh; the object keeps only the last saved
 * state and the last code sent per type. TurnOn and TurnOff go through MySetType, which writes
 * switches, sends action URLs, pushes to the hosted service and then saves the new state. Changes
 * written by others come in through OnConfigChange and are compared with that saved state. Feature
 * codes are a separate step, so callers of TurnOn and TurnOff call SendCodeToServer themselves.
 */
#include "Sorvel/callforward.h"

#include "ActionUR/actionurl_api.h"
#include "Sorvel/featurecode.h"
#include "Sorvel/statusmanager.h"
#include "Sorvel/syncserver.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "shared/msgids.h"

namespace {

struct TypeRow {
  unsigned type;
  const char* switchKey;
  const char* targetKey;
  const char* onCodeKey;
  const char* offCodeKey;
  int syncType;
  int urlOn;
  int urlOff;
};

// The row order is also the index into m_strLastCode and m_strSavedTarget, and the page index in
// ProcessShortcut, so rows must not be reordered alone.
const TypeRow kTypes[3] = {
    {FORWARD_TYPE_ALWAYS, "AlwaysForwardSwitch", "AlwaysForwardTarget", "AlwaysForwardOnCode",
     "AlwaysForwardOffCode", SORVEL_SYNC_FORWARD_ALWAYS, ACTION_URL_OPEN_ALWAYS_FORWARD,
     ACTION_URL_CLOSE_ALWAYS_FORWARD},
    {FORWARD_TYPE_BUSY, "BusyForwardSwitch", "BusyForwardTarget", "BusyForwardOnCode", "BusyForwardOffCode",
     SORVEL_SYNC_FORWARD_BUSY, ACTION_URL_OPEN_BUSY_FORWARD, ACTION_URL_CLOSE_BUSY_FORWARD},
    {FORWARD_TYPE_NO_ANSWER, "NoAnswerForwardSwitch", "NoAnswerForwardTarget", "NoAnswerForwardOnCode",
     "NoAnswerForwardOffCode", SORVEL_SYNC_FORWARD_NO_ANSWER, ACTION_URL_OPEN_NO_ANSWER_FORWARD,
     ACTION_URL_CLOSE_NO_ANSWER_FORWARD},
};

const char kDelayKey[] = "NoAnswerForwardDelayTime";
const char kAllowanceKey[] = "ForwardAllowance";
const char kLastSavedKey[] = "ForwardTypeLastSaved";

const unsigned int kClassForward = 1;
const unsigned int kClassAllowance = 0x3E;

// Matches one type exactly; a combination such as always plus busy finds no row.
const TypeRow* Row(unsigned type) {
  for (const TypeRow& r : kTypes)
    if (r.type == type) return &r;
  return nullptr;
}

std::string GetString(const char* key) { return key ? kolbrin_GetConfigString(key) : std::string(); }

}  // namespace

namespace NS_CU {

CForward* CForward::m_pForward = nullptr;

CForward* CForward::GetInstance() { return qyx::Singleton<CForward>::Get(); }

void CForward::ReleaseInstance() { qyx::Singleton<CForward>::Release(); }

CForward::CForward() : m_nSavedType(0), m_nSavedDelay(0) {}

void CForward::MyInit() {
  if (IsAllowed()) {
    qyxTrace(2, "--Forward, initializing.");
    OnTypeChanged();
    SendCodeToServer(-1);
    // The constructor left the saved state at zero and empty, so this first comparison pushes each
    // type that is on or has a target, and no answer also for a non-zero delay.
    SendSyncToServer();
    SaveCurrentFwdStatus();
  } else {
    OnTypeChanged();
    SendCodeToServer(-1);
    TurnOff(FORWARD_TYPE_ALL, false, true);
    CStatusManager::GetInstance()->RemoveStatus(PS_STATE_FORWARD);
  }
}

// ------------------------------------------------------------- properties

bool CForward::IsAllowed() const { return kolbrin_GetConfigInt(kAllowanceKey) == 1; }

void CForward::SetAllowed(bool allowed) { kolbrin_SetConfigInt(kAllowanceKey, allowed ? 1 : 0); }

bool CForward::IsTypeOn(unsigned type) const {
  const TypeRow* r = Row(type);
  return r && kolbrin_GetConfigInt(r->switchKey) == 1;
}

bool CForward::IsOn() const { return MyGetType() != 0; }

unsigned CForward::MyGetType() const {
  unsigned types = 0;
  for (const TypeRow& r : kTypes)
    if (IsTypeOn(r.type)) types |= r.type;
  return types;
}

std::string CForward::GetForwardTargetByType(unsigned type) const {
  const TypeRow* r = Row(type);
  return r ? GetString(r->targetKey) : std::string();
}

std::string CForward::GetForwardOnCodeByType(unsigned type) const {
  const TypeRow* r = Row(type);
  return r ? GetString(r->onCodeKey) : std::string();
}

std::string CForward::GetForwardOffCodeByType(unsigned type) const {
  const TypeRow* r = Row(type);
  return r ? GetString(r->offCodeKey) : std::string();
}

void CForward::SetForwardTargetByType(unsigned type, const std::string& target) {
  const TypeRow* r = Row(type);
  if (!r || GetString(r->targetKey) == target) return;
  kolbrin_SetConfigString(r->targetKey, target);
}

void CForward::SetForwardOnCodeByType(unsigned type, const std::string& code) {
  const TypeRow* r = Row(type);
  if (!r) {
    qyxTrace(1, "--Forward: no on code for type %u", type);
    return;
  }
  kolbrin_SetConfigString(r->onCodeKey, code);
}

void CForward::SetForwardOffCodeByType(unsigned type, const std::string& code) {
  const TypeRow* r = Row(type);
  if (!r) {
    qyxTrace(1, "--Forward: no off code for type %u", type);
    return;
  }
  kolbrin_SetConfigString(r->offCodeKey, code);
}

int CForward::GetNoAnswerForwardDelayTime() const { return kolbrin_GetConfigInt(kDelayKey); }

void CForward::SetNoAnswerForwardDelayTime(int delay) {
  if (delay == -1 || delay == GetNoAnswerForwardDelayTime()) return;
  kolbrin_SetConfigInt(kDelayKey, delay);
}

// Codes, target and delay are stored before the switch, because the hosted push and
// SendCodeToServer work from the stored values. The result is false only when forwarding is not
// allowed.
bool CForward::SetForwardDataByType(const ForwardData& data, int type) {
  unsigned t = static_cast<unsigned>(type);
  SetForwardOnCodeByType(t, data.m_strOnCode);
  SetForwardOffCodeByType(t, data.m_strOffCode);
  SetForwardTargetByType(t, data.m_strTarget);
  SetNoAnswerForwardDelayTime(data.m_nDelayTime);
  if (data.m_bOn) {
    TurnOn(t, false, true);
  } else {
    TurnOff(t, false, true);
  }
  qyxTrace(3, "Begin to send code to server!");
  return SendCodeToServer(-1);
}

// -------------------------------------------------------------- switching

bool CForward::MySetType(unsigned oldTypes, unsigned newTypes, bool syncToServer) {
  for (const TypeRow& r : kTypes) {
    bool on = (newTypes & r.type) != 0;
    if (on != IsTypeOn(r.type)) kolbrin_SetConfigInt(r.switchKey, on ? 1 : 0);
  }
  MySendActionURL(oldTypes, newTypes);
  // The push has to come before SaveCurrentFwdStatus, which would otherwise erase the differences
  // it looks for.
  if (syncToServer) SendSyncToServer();
  SaveCurrentFwdStatus();
  return oldTypes != newTypes;
}

void CForward::MySendActionURL(unsigned oldTypes, unsigned newTypes) {
  if (oldTypes == newTypes) return;
  // Going from always to always plus busy sends just the busy open URL; going from always to busy
  // sends the always close URL and then the busy open URL.
  for (const TypeRow& r : kTypes) {
    bool was = (oldTypes & r.type) != 0;
    bool now = (newTypes & r.type) != 0;
    if (was != now) ActionUR_SendUrl(now ? r.urlOn : r.urlOff);
  }
}

bool CForward::TurnOn(unsigned types, bool unused, bool syncToServer) {
  bool allowed = IsAllowed();
  unsigned current = MyGetType();
  // Adds to the types already on: busy requested while always is on gives both. Unknown bits are
  // masked out.
  unsigned wanted = current | (types & FORWARD_TYPE_ALL);
  MySetType(current, wanted, syncToServer && allowed);
  if (allowed) {
    OnTypeChanged();
    kolbrin_SetConfigInt(kLastSavedKey, static_cast<int>(wanted));
  }
  return true;
}

// The last-saved types are left alone, so that the forward key can bring them back later.
bool CForward::TurnOff(unsigned types, bool unused, bool syncToServer) {
  unsigned current = MyGetType();
  unsigned wanted = current & ~(types & FORWARD_TYPE_ALL);
  MySetType(current, wanted, syncToServer);
  OnTypeChanged();
  return true;
}

// One status stands for all three types, so it is removed only when the last of them is off.
void CForward::OnTypeChanged() {
  if (IsOn()) {
    CStatusManager::GetInstance()->AddStatus(PS_STATE_FORWARD, "");
  } else {
    CStatusManager::GetInstance()->RemoveStatus(PS_STATE_FORWARD);
  }
}

// ---------------------------------------------------- codes and hosted sync

bool CForward::SendCodeToServer(int lineId) {
  if (!IsAllowed()) {
    qyxTrace(2, "Code send is forbidden!");
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    const TypeRow& r = kTypes[i];
    bool on = IsTypeOn(r.type);
    std::string code;
    if (on) {
      std::string onCode = GetString(r.onCodeKey);
      std::string target = GetString(r.targetKey);
      // An on code needs its target: "*72" with target "100" is sent as "*72100". With either part
      // empty this type is skipped.
      if (onCode.empty() || target.empty()) continue;
      code = onCode + target;
    } else {
      code = GetString(r.offCodeKey);
    }
    // Drops a repeat of the last code sent for this type. m_strLastCode changes only after a
    // successful send, so a failed one is tried again on the next call.
    if (code.empty() || code == m_strLastCode[i]) continue;
    if (CFeatureCode::GetInstance()->SendCodeToServer(lineId, code)) {
      qyxTrace(2, on ? "--Forward, send on code is %s" : "--Forward, send off code is %s", code.c_str());
      m_strLastCode[i] = code;
    }
  }
  return true;
}

void CForward::SendSyncToServer() {
  for (int i = 0; i < 3; ++i) {
    const TypeRow& r = kTypes[i];
    // The delay counts for no answer alone: changing it from 10 to 20 pushes only that type.
    bool changed = IsTypeOn(r.type) != ((m_nSavedType & r.type) != 0) ||
                   GetString(r.targetKey) != m_strSavedTarget[i] ||
                   (r.type == FORWARD_TYPE_NO_ANSWER && GetNoAnswerForwardDelayTime() != m_nSavedDelay);
    if (!changed) continue;
    qyxTrace(2, "--Forward: begin to sync %d to server.", r.syncType);
    SyncToServer(r.syncType);
  }
}

void CForward::SaveCurrentFwdStatus() {
  m_nSavedType = MyGetType();
  m_nSavedDelay = GetNoAnswerForwardDelayTime();
  for (int i = 0; i < 3; ++i) m_strSavedTarget[i] = GetString(kTypes[i].targetKey);
}

// For settings already written to the configuration. m_nSavedType supplies the old types, so the
// save must stay last.
void CForward::SetFwdFromCurrentConfig() {
  OnTypeChanged();
  MySendActionURL(m_nSavedType, MyGetType());
  SendCodeToServer(-1);
  SendSyncToServer();
  SaveCurrentFwdStatus();
}

// ------------------------------------------------------------ forward key

bool CForward::RestoreTypeToLastSavedType(int& firstType) {
  int saved = kolbrin_GetConfigInt(kLastSavedKey);
  if (saved == 0) saved = FORWARD_TYPE_ALWAYS;
  firstType = 0;
  unsigned restorable = 0;
  for (const TypeRow& r : kTypes) {
    if ((static_cast<unsigned>(saved) & r.type) == 0) continue;
    if (firstType == 0) firstType = static_cast<int>(r.type);
    if (!GetString(r.targetKey).empty()) restorable |= r.type;
  }
  if (restorable != 0) {
    // 0 is right as the old types, since ProcessShortcut calls this only while all types are off.
    MySetType(0, restorable, true);
    OnTypeChanged();
    SendCodeToServer(-1);
    return false;
  }
  return firstType != 0;
}

bool CForward::ProcessShortcut() {
  if (!IsAllowed()) return false;
  if (IsOn()) {
    TurnOff(FORWARD_TYPE_ALL, false, true);
    SendCodeToServer(-1);
    return false;
  }
  int first = 0;
  if (!RestoreTypeToLastSavedType(first)) return false;
  int index = 0;
  if (first == FORWARD_TYPE_BUSY) index = 1;
  if (first == FORWARD_TYPE_NO_ANSWER) index = 2;
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  if (menu) menu->EnterPageByType(CALL_FORWARD_PAGE, index);
  return true;
}

// ------------------------------------------------------ configuration

int CForward::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kConfigChanged) return 0;
  if (msg.wParam == kClassForward) {
    if (IsAllowed()) {
      // Recorded only while something is on; otherwise switching everything off would erase the
      // types to restore.
      if (IsOn()) kolbrin_SetConfigInt(kLastSavedKey, static_cast<int>(MyGetType()));
      SetFwdFromCurrentConfig();
      // Codes sent a moment ago are dropped as repeats, so this only retries the ones that failed.
      SendCodeToServer(-1);
    }
  } else if (msg.wParam == kClassAllowance) {
    if (IsAllowed()) {
      SetFwdFromCurrentConfig();
    } else {
      TurnOff(FORWARD_TYPE_ALL, false, true);
    }
  }
  return 0;
}

}  // namespace NS_CU
