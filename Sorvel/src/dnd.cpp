/*
 * Switches do-not-disturb on and off and carries changes to the status list, the action URLs, the
 * feature-code server and the hosted service. The configuration holds the real state, while
 * m_cache holds the state and codes last acted on. TurnOn and TurnOff update the state in both;
 * changes made elsewhere arrive through OnConfigChange, which compares the two to find what is
 * new.
 */
#include "Sorvel/dnd.h"

#include "ActionUR/actionurl_api.h"
#include "Sorvel/featurecode.h"
#include "Sorvel/statusmanager.h"
#include "Sorvel/syncserver.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "shared/msgids.h"

namespace {

const char kAllowanceKey[] = "DndAllowance";
const char kStatusKey[] = "DndStauts";
const char kOnCodeKey[] = "DndOnCode";
const char kOffCodeKey[] = "DndOffCode";
const char kDndText[] = "Dnd is on";

const unsigned int kClassAllowance = 0x3E;
const unsigned int kClassDnd = 0x3F;

}  // namespace

namespace NS_CU {

CDND* CDND::m_pInst = nullptr;

CDND* CDND::GetInstance() { return qyx::Singleton<CDND>::Get(); }

void CDND::ReleaseInstance() { qyx::Singleton<CDND>::Release(); }

CDND::CDND() : m_nRestoreState(RESTORE_OFF) {}

void CDND::MyInit() {
  if (!IsAllowed()) return;
  m_cache.m_bOn = IsOn();
  m_cache.m_strOnCode = GetOnCode();
  m_cache.m_strOffCode = GetOffCode();
  if (m_cache.m_bOn) {
    MySyncDndOpen();
  } else {
    MySyncDndClose();
  }
}

bool CDND::IsAllowed() const { return kolbrin_GetConfigInt(kAllowanceKey) == 1; }

void CDND::SetAllowed(bool allowed) { kolbrin_SetConfigInt(kAllowanceKey, allowed ? 1 : 0); }

bool CDND::IsOn() const { return kolbrin_GetConfigInt(kStatusKey) == 1; }

bool CDND::TurnOn(bool rememberState, bool syncToServer) {
  if (!IsAllowed() || m_cache.m_bOn) return false;
  qyxTrace(2, "Turn On DND!");
  // Must read the state before the next line overwrites it, or Restore would return to the new
  // state instead of the old one.
  if (rememberState) m_nRestoreState = IsOn() ? RESTORE_ON : RESTORE_OFF;
  kolbrin_SetConfigInt(kStatusKey, 1);
  // With the cache in step, a later class 0x3F message sees no change of state and does not repeat
  // the status and URL.
  m_cache.m_bOn = true;
  // MySyncDndOpen sends this code too. MySendCode drops that repeat if this send succeeded;
  // otherwise it is a second try.
  MySendOnCodeToServer(-1);
  MySyncDndOpen();
  if (syncToServer) SyncToServer(SORVEL_SYNC_DND);
  return true;
}

bool CDND::TurnOff(bool rememberState, bool syncToServer) {
  // Unlike TurnOn this does not ask for the allowance, because OnConfigChange calls it after the
  // allowance is withdrawn.
  if (!m_cache.m_bOn) return false;
  qyxTrace(2, "Turn Off DND!");
  if (rememberState) m_nRestoreState = IsOn() ? RESTORE_ON : RESTORE_OFF;
  kolbrin_SetConfigInt(kStatusKey, 0);
  m_cache.m_bOn = false;
  MySendOffCodeToServer(-1);
  MySyncDndClose();
  if (syncToServer) SyncToServer(SORVEL_SYNC_DND);
  return true;
}

// Passes false so that the remembered state is kept. With nothing remembered, the initial
// RESTORE_OFF turns DND off.
void CDND::Restore() {
  if (m_nRestoreState == RESTORE_ON) {
    TurnOn(false, true);
  } else {
    TurnOff(false, true);
  }
}

// The result tells whether the state was changed, not whether DND is now on.
bool CDND::Switch() {
  if (!IsAllowed()) return false;
  return IsOn() ? TurnOff(false, true) : TurnOn(false, true);
}

std::string CDND::GetOnCode() const { return kolbrin_GetConfigString(kOnCodeKey); }

std::string CDND::GetOffCode() const { return kolbrin_GetConfigString(kOffCodeKey); }

void CDND::SetOnCode(const std::string& code) {
  if (code == GetOnCode()) return;
  kolbrin_SetConfigString(kOnCodeKey, code);
  if (IsOn()) MySendOnCodeToServer(-1);
}

void CDND::SetOffCode(const std::string& code) {
  if (code == GetOffCode()) return;
  kolbrin_SetConfigString(kOffCodeKey, code);
  if (!IsOn()) MySendOffCodeToServer(-1);
}

bool CDND::SendCodeToServer(int lineId) {
  return IsOn() ? MySendOnCodeToServer(lineId) : MySendOffCodeToServer(lineId);
}

void CDND::MySyncDndOpen() {
  MySendOnCodeToServer(-1);
  CStatusManager::GetInstance()->AddStatus(PS_STATE_DND, kDndText);
  ActionUR_SendUrl(ACTION_URL_OPEN_DND);
}

void CDND::MySyncDndClose() {
  CStatusManager::GetInstance()->RemoveStatus(PS_STATE_DND);
  ActionUR_SendUrl(ACTION_URL_CLOSE_DND);
}

bool CDND::MySendOnCodeToServer(int lineId) { return MySendCode(lineId, kOnCodeKey); }

bool CDND::MySendOffCodeToServer(int lineId) { return MySendCode(lineId, kOffCodeKey); }

bool CDND::MySendCode(int lineId, const char* key) {
  if (!IsAllowed()) return false;
  std::string code = kolbrin_GetConfigString(key);
  // m_strLastCode is shared by both codes: with "*78" for on and "*79" for off, a repeated "*78"
  // is dropped, but it goes out again after "*79". A failed code is not remembered, so it can be
  // retried.
  if (code.empty() || code == m_strLastCode) return false;
  if (!CFeatureCode::GetInstance()->SendCodeToServer(lineId, code)) return false;
  m_strLastCode = code;
  return true;
}

int CDND::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kConfigChanged) return 0;
  if (msg.wParam == kClassAllowance) {
    if (!IsAllowed()) TurnOff(false, true);
  } else if (msg.wParam == kClassDnd) {
    MyHandleConfigureMessage(msg);
  }
  return 0;
}

void CDND::MyHandleConfigureMessage(QYX_MsgQueueHelper::msgObject& msg) {
  bool on = IsOn();
  std::string onCode = GetOnCode();
  std::string offCode = GetOffCode();
  if (on && onCode != m_cache.m_strOnCode) MySendOnCodeToServer(-1);
  if (!on && offCode != m_cache.m_strOffCode) MySendOffCodeToServer(-1);
  if (on != m_cache.m_bOn) {
    if (on) {
      MySyncDndOpen();
    } else {
      MySyncDndClose();
    }
  }
  // Updated last, since the comparisons above need the old values.
  m_cache.m_bOn = on;
  m_cache.m_strOnCode = onCode;
  m_cache.m_strOffCode = offCode;
}

}  // namespace NS_CU
