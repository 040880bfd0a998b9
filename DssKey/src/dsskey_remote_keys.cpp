/*
 * Runs the keys that show a remote state: BLF, BLF list, intercom and shared line. A status byte
 * enters through UpdateRemoteStatus, is kept in m_ucRemoteStatus, changes the shown status and
 * sets the lamp through the key manager, while SetDataForUI fills a display record from the same
 * fields. Except for intercom, a press first looks for a session that can take it and may
 * otherwise place a call. For BLF and BLF-list keys, GetCallOutNumber picks the number by the
 * remote status. The key index in m_callOutParam is set back to -1 before each use, so an earlier
 * pickup's index does not carry over.
 */
#include "DssKey/dsskey_remote_keys.h"

#include "Account/accountmanager.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "DssKey/dsskey_module.h"
#include "kolbrin/kolbrin.h"
#include "ondrel/ondrel.h"
#include "qyx/trace.h"
#include "velmora/talklogic.h"

namespace {

CAccount* AccountById(int id) { return CAccountManager::GetInstance().GetAccountByAccountId(id); }

CBaseSession* BoundSession(CDssKeyBindSession* key) {
  CDsskeyBindManager* binds = GetBindManagerInstance();
  return binds ? binds->GetSessionByDsskey(key) : nullptr;
}

CBaseSession* FocusedSession() {
  CSessionManager* sessions = GetSessionManagerInstance();
  return sessions ? sessions->GetFocusedSession() : nullptr;
}

// Going back to idle comes before the redraw, so UpdateWnd draws the state after the return.
// Without a logic manager the redraw is skipped.
void PressFinish(bool redraw) {
  Ondrel_ReturnToIdle();
  if (!redraw) return;
  CTalklogicManager* logic = GetLogicManagerInstance();
  if (logic != nullptr) logic->UpdateWnd(0);
}

// A null result marks a code without a name; UpdateRemoteStatus relies on it to leave the shown
// status alone and turn the lamp off.
const char* BlfStateName(int state) {
  switch (state) {
    case CN_BLF_STATUS_IDLE:
      return "CN_BLF_STATUS_IDLE";
    case CN_BLF_STATUS_RINGING:
      return "CN_BLF_STATUS_RINGING";
    case CN_BLF_STATUS_TALKING:
      return "CN_BLF_STATUS_TALKING";
    case CN_BLF_STATUS_UNKOWN:
      return "CN_BLF_STATUS_UNKOWN";
    case CN_BLF_STATUS_HOLD:
      return "CN_BLF_STATUS_HOLD";
    default:
      return nullptr;
  }
}

const char* BlaStateName(int state) {
  static const char* const kNames[] = {"CN_BLA_STATUS_IDLE",         "CN_BLA_STATUS_SEIZED",
                                       "CN_BLA_STATUS_PROGRESSING",  "CN_BLA_STATUS_ALERTING",
                                       "CN_BLA_STATUS_ACTIVE",       "CN_BLA_STATUS_HELD",
                                       "CN_BLA_STATUS_HELD_PRIVATE", "CN_BLA_STATUS_BRIDGE_ACITVE",
                                       "CN_BLA_STATUS_BRIDGE_HELD",  "CN_BLA_STATUS_UNKOWN"};
  // The name is found by position, so the array must keep the order of the enum, without gaps. The
  // range test comes first because any byte can arrive as a status.
  if (state < CN_BLA_STATUS_IDLE || state > CN_BLA_STATUS_UNKOWN) return nullptr;
  return kNames[state - CN_BLA_STATUS_IDLE];
}

void Light(bool on) {
  qyxTrace(2, "LightDsskeyIcon %d", on ? 1 : 0);
  GetDsskeyManagerInstance()->LightDsskeyIcon(on);
}

CDssKey* MakeBLF() { return new CDssKeyBLF(); }
CDssKey* MakeBLFList() { return new CDssKeyBLFList(); }
CDssKey* MakeIntercom() { return new CDssKeyIntercom(); }
CDssKey* MakeBLA() { return new CDssKeyBLA(); }

// Registration happens while static objects are set up, before any key is asked for from this
// code. The && chain stops at the first creator that is refused, so the ones after it would not be
// registered either.
const bool kRegistered =
    DssKey_RegisterCreator(DT_BLF, &MakeBLF) && DssKey_RegisterCreator(DT_BLFLIST, &MakeBLFList) &&
    DssKey_RegisterCreator(DT_INTERCOM, &MakeIntercom) && DssKey_RegisterCreator(DT_BLA, &MakeBLA);

}  // namespace

// ---- BLF family -----------------------------------------------------------------------

int CDssKeyBLFBase::MapStatusToUI(int state) {
  // Four states pass through unchanged, hold becomes 4, and a code that is not listed becomes 3.
  switch (state) {
    case CN_BLF_STATUS_IDLE:
    case CN_BLF_STATUS_RINGING:
    case CN_BLF_STATUS_TALKING:
    case CN_BLF_STATUS_UNKOWN:
      return state;
    case CN_BLF_STATUS_HOLD:
      return 4;
    default:
      return 3;
  }
}

void CDssKeyBLFBase::UpdateRemoteStatus(char status) {
  // The cast to unsigned keeps bytes of 128 and above from turning negative: a char of -1 is
  // compared and stored as 255.
  const unsigned char byte = static_cast<unsigned char>(status);
  qyxTrace(2, "-------------------old STATUS = %d, new status = %d", m_ucRemoteStatus, byte);
  // An unchanged byte ends here, except on a BLF-list key, which is shown again even with the same
  // status.
  if (byte == m_ucRemoteStatus && m_iType != DT_BLFLIST) return;
  // Without a value the new byte is not stored, so the same status sent again after a value is set
  // still counts as a change.
  if (m_strValue.empty()) return;
  m_ucRemoteStatus = byte;
  const int state = GetRemoteStatusNoMode();
  const char* name = BlfStateName(state);
  bool lamp = false;
  if (name != nullptr) {
    qyxTrace(2, "[DSSKEY]CDsskeyBLFBase: Key[%d] RemoteStatus: %s", m_iIndex, name);
    int shown = MapStatusToUI(state);
    if (m_iType == DT_INTERCOM && kolbrin_GetConfigInt("SubscribeIntercom") == 0) {
      // Not subscribed: the key always shows 0, on redraws too.
      m_ucRemoteStatus = 0;
      shown = 0;
    }
    // Idle does not simply switch the lamp off: the manager decides, since another key may share
    // the lamp. The other named states light it, also for an intercom key that is shown as 0.
    lamp = state == CN_BLF_STATUS_IDLE ? GetDsskeyManagerInstance()->BeLightDsskeyIcon() : true;
    UpdateStatus(shown);
  }
  Light(lamp);
}

bool CDssKeyBLFBase::OnKeyPress() {
  // A cast of a null pointer gives null, so a missing focused session and one of another kind
  // leave by the same return. False tells the derived key that the press is still free for a
  // call-out.
  auto* single = dynamic_cast<CSingleSession*>(FocusedSession());
  if (single == nullptr) return false;
  auto* ringing = dynamic_cast<CRingingRoutine*>(single->GetRoutine());
  if (ringing == nullptr || !ringing->ProcessBLF(this)) return false;
  PressFinish(true);
  return true;
}

// BLF ---------------------------------------------------------------------------------

void CDssKeyBLF::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_BLF, itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strExtension = d.extension;
  m_strLabel = d.label;
  UpdateStatus(3);
}

bool CDssKeyBLF::OnKeyPress() {
  m_callOutParam.m_iKeyIndex = -1;
  // The call-out is tried only when no ringing session took the press. The result is true in
  // either case, even if the key has no value and nothing was dialled.
  if (!CDssKeyBLFBase::OnKeyPress() && !m_strValue.empty()) CallOutByDsskey();
  return true;
}

std::string CDssKeyBLF::GetCallOutNumber() {
  // The pickup index is only ever carried by the call-out that picks up.
  m_callOutParam.m_iKeyIndex = -1;
  if (GetRemoteStatus() != CN_BLF_STATUS_RINGING) return m_strValue;
  // While the remote side rings, the number is the extension. In dialog pickup mode an empty
  // extension is replaced by the value, and the key's array index is added: memory key 5 gives 5,
  // line key 2 gives 18 + 2 = 20.
  std::string number = m_strExtension;
  if (GetPickupStatus() != 0 &&
      kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountDialogPickup", m_iAccount)) == 1) {
    if (number.empty()) number = m_strValue;
    // A key without a module is counted as a memory key.
    const int bank = m_pModule != nullptr ? m_pModule->GetModuleType() : DMT_MEMKEY_MODULE;
    m_callOutParam.m_iKeyIndex = DssKey_ToArrayIndex(bank, m_iIndex);
  }
  return number;
}

void CDssKeyBLF::SetDataForUI(DssKeyLogicData* record, bool) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_iAccount = GetRealAccount();
  record->m_strValue = m_strValue;
  record->m_strExtension = m_strExtension;
  record->m_iStatus = MapStatusToUI(GetRemoteStatusNoMode());
  record->m_strLabel = m_strLabel;
}

// BLF list ----------------------------------------------------------------------------

void CDssKeyBLFList::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_BLFLIST, itemdata);
  // The value and label of a list key come from the remote list, not from the key file, so they
  // are dropped only when the account changes. Reloading with the same account keeps what the list
  // has filled in and takes over just the extension.
  if (d.account != m_iAccount) {
    m_iAccount = d.account;
    UpdateStatus(13);
    m_ucRemoteStatus = CN_BLF_STATUS_UNKOWN;
    m_strLabel = "BLF List";
    m_strValue.clear();
  }
  m_strExtension = d.extension;
}

// Unlike a BLF key, this reports false when the key has no value, and otherwise passes on the
// result of the call-out.
bool CDssKeyBLFList::OnKeyPress() {
  m_callOutParam.m_iKeyIndex = -1;
  if (CDssKeyBLFBase::OnKeyPress()) return true;
  if (m_strValue.empty()) return false;
  return CallOutByDsskey();
}

std::string CDssKeyBLFList::GetCallOutNumber() {
  m_callOutParam.m_iKeyIndex = -1;
  std::string number = m_strValue;
  const int state = GetRemoteStatus();
  // Ringing and talking put a feature code before the extension, or before the value if there is
  // no extension. Without an account the code is *97 in both states: extension 205 gives *97205,
  // and with no extension value 2002 gives *972002.
  if (state == CN_BLF_STATUS_RINGING || state == CN_BLF_STATUS_TALKING) {
    CAccount* account = AccountById(m_iAccount);
    if (account == nullptr) {
      number = "*97";
    } else {
      number = state == CN_BLF_STATUS_RINGING ? account->GetBLFListCode() : account->GetBLFListBargeInCode();
    }
    number += m_strExtension.empty() ? m_strValue : m_strExtension;
    qyxTrace(2, "-----------------blf list call out number = %s", number.c_str());
  }
  return number;
}

void CDssKeyBLFList::SetDataForUI(DssKeyLogicData* record, bool) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_strLabel = m_strLabel;
  record->m_iAccount = GetRealAccount();
  record->m_iStatus = MapStatusToUI(m_ucRemoteStatus);
  record->m_strValue = GetValue();
}

void CDssKeyBLFList::ResetDsskeyInfo() {
  m_strLabel = "BLF List";
  // The status must be updated before the value is cleared, because UpdateRemoteStatus returns
  // early on an empty value and the key would keep its old status.
  UpdateRemoteStatus(static_cast<char>(CN_BLF_STATUS_UNKOWN));
  m_strValue.clear();
  m_strExtension.clear();
}

// Intercom ----------------------------------------------------------------------------

void CDssKeyIntercom::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const bool led = kolbrin_GetConfigInt("IntercomLedEnable") == 1;
  const DssKeyItemData d = DssKey_ReadItemData(DT_INTERCOM, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
  m_iAccount = d.account;
  // With the LED setting off the extension is not read; GetCallOutNumber leaves it out in that
  // case too.
  if (led) {
    m_strExtension = d.extension;
    UpdateStatus(13);
  }
  m_ucRemoteStatus = CN_BLF_STATUS_UNKOWN;
}

bool CDssKeyIntercom::OnKeyPress() {
  m_callOutParam.m_iKeyIndex = -1;
  m_callOutParam.m_bIntercom = true;
  // The number is checked first so that a key without a number reports false instead of starting a
  // call.
  if (GetCallOutNumber().empty()) return false;
  return CallOutByDsskey();
}

std::string CDssKeyIntercom::GetCallOutNumber() {
  m_callOutParam.m_iKeyIndex = -1;
  // The extension acts as a prefix: 77 and 2001 give 772001. It is left out when the value is
  // empty, otherwise the prefix alone would pass the empty test in OnKeyPress.
  if (!m_strValue.empty() && kolbrin_GetConfigInt("IntercomLedEnable") == 1)
    return m_strExtension + m_strValue;
  return m_strValue;
}

void CDssKeyIntercom::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_iAccount = GetRealAccount();
  record->m_strValue = m_strValue;
  if (kolbrin_GetConfigInt("SubscribeIntercom") != 0) {
    record->m_iStatus = MapStatusToUI(GetRemoteStatusNoMode());
  } else {
    // Filling the record also changes the key: without subscription the stored status is set to 0,
    // just as UpdateRemoteStatus does.
    m_ucRemoteStatus = 0;
    record->m_iStatus = MapStatusToUI(0);
  }
  record->m_strLabel = m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag("Intercom") : m_strLabel;
}

// ---- shared line ----------------------------------------------------------------------

void CDssKeyBLA::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_BLA, itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strLabel = d.label;
  UpdateStatus(13);
}

void CDssKeyBLA::UpdateRemoteStatus(char status) {
  const unsigned char byte = static_cast<unsigned char>(status);
  if (byte == m_ucRemoteStatus) return;
  m_ucRemoteStatus = byte;
  bool lamp = true;
  // A byte without a name is shown as CN_BLA_STATUS_UNKOWN but stored as it came, so a later press
  // on the key takes the default branch and not the unknown one.
  const char* name = BlaStateName(byte);
  if (byte == CN_BLA_STATUS_IDLE) {
    qyxTrace(2, "[DSSKEY]CDssKeyBLA: Key[%d] RemoteStatus: CN_BLA_STATUS_IDLE", m_iIndex);
    lamp = GetDsskeyManagerInstance()->BeLightDsskeyIcon();
    UpdateStatus(CN_BLA_STATUS_IDLE);
  } else if (name != nullptr) {
    qyxTrace(2, "[DSSKEY]CDssKeyBLA: Key[%d] RemoteStatus: %s", m_iIndex, name);
    UpdateStatus(byte);
  } else {
    qyxTrace(2, "[DSSKEY]CDssKeyBLA: Key[%d] RemoteStatus: default=%d", m_iIndex, byte);
    UpdateStatus(CN_BLA_STATUS_UNKOWN);
  }
  Light(lamp);
}

void CDssKeyBLA::SetDataForUI(DssKeyLogicData* record, bool) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_iAccount = GetRealAccount();
  record->m_strValue = m_strValue;
  record->m_iStatus = MapStatusToUI(m_ucRemoteStatus);
  record->m_strLabel = m_strLabel;
}

bool CDssKeyBLA::OnKeyPress() {
  bool redraw = true;
  if (m_strValue.empty()) return false;
  CAccount* account = AccountById(m_iAccount);
  if (account == nullptr) return false;
  qyxTrace(2, "----------------GetBLAType = %d", account->GetBLAType());
  // Only accounts of BLA type 1 handle the press here; for others it is reported as not handled.
  if (account->GetBLAType() != 1) return false;
  CSessionManager* sessions = GetSessionManagerInstance();
  CBaseSession* focused = FocusedSession();
  CBaseSession* bound = BoundSession(this);
  // The key's own session is in the background, so the press switches to it whatever the remote
  // status is. Past this block, bound is either null or the focused session.
  if (bound != nullptr && bound != focused) {
    if (sessions != nullptr) sessions->ProcessBeforeSwitchSession();
    const bool handled = bound->SwitchToBoundDsskey(this, redraw);
    if (handled && redraw) {
      Ondrel_ReturnToIdle();
      if (CTalklogicManager* logic = GetLogicManagerInstance()) logic->UpdateWnd(0);
    }
    return handled;
  }
  switch (m_ucRemoteStatus) {
    case CN_BLA_STATUS_IDLE: {
      if (bound != nullptr) return false;
      // An idle line opens the dial screen only if no session is connecting; otherwise the press
      // is refused before the display is touched.
      if (sessions != nullptr && sessions->IsSessionExist<CConnectingRoutine>(nullptr, false)) return false;
      Ondrel_ReturnToIdle();
      CTalklogicManager* logic = GetLogicManagerInstance();
      if (logic != nullptr) {
        logic->EnterDialUI(this);
        logic->UpdateWnd(0);
      }
      return true;
    }
    case CN_BLA_STATUS_SEIZED:
    case CN_BLA_STATUS_PROGRESSING:
    case CN_BLA_STATUS_UNKOWN:
      // The press ends the key's own session if there is one; without one it just returns to idle.
      if (bound != nullptr) {
        bound->ExitSession(true, true);
        Ondrel_ReturnToIdle();
        if (CTalklogicManager* logic = GetLogicManagerInstance()) logic->UpdateWnd(0);
      } else {
        PressFinish(redraw);
      }
      return true;
    case CN_BLA_STATUS_ALERTING: {
      // With no focused session there is nothing to take the ringing line, yet the press still
      // counts as handled.
      if (focused == nullptr) {
        PressFinish(redraw);
        return true;
      }
      const bool handled = focused->ProcessBoundDsskey(this, redraw);
      if (handled) PressFinish(redraw);
      return handled;
    }
    case CN_BLA_STATUS_ACTIVE:
    case CN_BLA_STATUS_HELD:
    case CN_BLA_STATUS_HELD_PRIVATE:
    case CN_BLA_STATUS_BRIDGE_ACITVE:
    case CN_BLA_STATUS_BRIDGE_HELD: {
      // The line is in use but not by a session of this key, so the press places a call; with a
      // bound session, that session decides.
      if (bound == nullptr) return CallOutByDsskey();
      const bool handled = bound->ProcessBoundDsskey(this, redraw);
      if (handled) PressFinish(redraw);
      return handled;
    }
    default:
      PressFinish(redraw);
      return true;
  }
}
