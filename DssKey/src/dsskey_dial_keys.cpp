/*
 * Implements the keys that dial or send something: pick-up, voice mail, prefix, DTMF and call
 * park. Pick-up and park presses go out through CallOutByDsskey, with the key index in
 * m_callOutParam set beforehand. A DTMF press only notes the state of the call and starts a timer;
 * each tick then sends one character until the text ends or that state changes. The park key works
 * in both directions, parking the focused call when it can and otherwise calling its number to
 * fetch a parked one, with the remote status deciding whether that call is a pickup.
 */
#include "DssKey/dsskey_dial_keys.h"

#include "Account/accountmanager.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_module.h"
#include "hespar/hespar.h"
#include "kolbrin/kolbrin.h"
#include "ondrel/ondrel.h"
#include "qyx/ini.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "velmora/talklogic.h"
#include "velmora/velmora.h"

namespace {

constexpr char kUserIni[] = "/config/user/user.ini";

CDssKey* MakePickUp() { return new CDssKeyPickUp(); }
CDssKey* MakeGroupPickUp() { return new CDssKeyGroupPickUp(); }
CDssKey* MakeVoiceMail() { return new CDssKeyVoiceMail(); }
CDssKey* MakePrefix() { return new CDssKeyPrefix(); }

const bool kRegistered = DssKey_RegisterCreator(DT_PICKUP, &MakePickUp) &&
                         DssKey_RegisterCreator(DT_GROUPPICKUP, &MakeGroupPickUp) &&
                         DssKey_RegisterCreator(DT_VOICEMAIL, &MakeVoiceMail) &&
                         DssKey_RegisterCreator(DT_PREFIX, &MakePrefix);

}  // namespace

void CDssKeyPickUp::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(static_cast<DssKey_Type>(m_iType), itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strLabel = d.label;
}

bool CDssKeyPickUp::OnKeyPress() {
  m_callOutParam.m_iKeyIndex = -1;
  if (m_strValue.empty()) return false;
  return CallOutByDsskey();
}

void CDssKeyPickUp::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_iAccount = GetRealAccount();
  record->m_strValue = m_strValue;
  record->m_strLabel = m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag(m_pDefaultLabel) : m_strLabel;
}

// The key's own value comes first. Without one, a key on account 2 reads the entry VoiceNumber2 in
// the section Message; the default for a missing entry is the empty string.
std::string CDssKeyVoiceMail::GetCallOutNumber() {
  if (!m_strValue.empty()) return m_strValue;
  // One entry per account: the line must name one.
  if (m_iAccount < 0 || m_iAccount >= CAccountManager::GetInstance().GetAccountNum(true)) return "";
  const std::string key = "VoiceNumber" + std::to_string(m_iAccount);
  char buffer[548];
  qyxGetRegistryString(kUserIni, "Message", key.c_str(), buffer, "");
  return buffer;
}

void CDssKeyPrefix::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_PREFIX, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
}

bool CDssKeyPrefix::OnKeyPress() {
  if (m_strValue.empty()) return false;
  // Both flags start true and only a focused session can change them, so opening the dial screen,
  // or finding no session in focus, counts as handled.
  bool handled = true;
  bool redraw = true;
  if (!talkLogic_SessionExist(false)) {
    talkLogic_EnterDialUI(m_strValue, -1, true);
  } else {
    CSessionManager* sessions = GetSessionManagerInstance();
    CBaseSession* focused = sessions ? sessions->GetFocusedSession() : nullptr;
    if (focused != nullptr) handled = focused->ProcessUnboundDsskey(this, redraw);
  }
  // A session may take the key and clear redraw: the screen then stays as it is and the press
  // still answers true.
  if (handled && redraw) {
    Ondrel_ReturnToIdle();
    if (CTalklogicManager* logic = GetLogicManagerInstance()) logic->UpdateWnd(0);
  }
  return handled;
}

void CDssKeyPrefix::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_strValue = m_strValue;
  // Only the word "Prefix:" gets the translation marker; the value is appended afterwards and
  // stays out of the translated text.
  record->m_strLabel =
      m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag("Prefix:") + m_strValue : m_strLabel;
}

// ---- DTMF ----------------------------------------------------------------------------

namespace {

CDssKey* MakeCustom() { return new CDssKeyCustom(); }
const bool kCustomRegistered = DssKey_RegisterCreator(DT_CUSTOM, &MakeCustom);

// Lower-case letters are not accepted: "a" to "d" in a value are skipped, not converted.
bool IsDtmfChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#'; }

}  // namespace

// The timer id is the address of m_iPeriod. A timer left running would outlive the key, and its id
// could match a later key created at the same address.
CDssKeyCustom::~CDssKeyCustom() { timerKillThreadTimer(timerIdOf(&m_iPeriod)); }

void CDssKeyCustom::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kCustomRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_CUSTOM, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
}

// Condenses the focused call into one number, where 0 means that no characters may be sent. Call
// state 7 with hold state 0, 1 or 2 gives 2, 7 or 8; with another hold state it falls through to
// the flag test at the end, as other call states do apart from 9 and 11.
int CDssKeyCustom::GetCustomStatus() const {
  CSessionManager* sessions = GetSessionManagerInstance();
  CBaseSession* focused = sessions ? sessions->GetFocusedSession() : nullptr;
  const CallInfo* info = focused ? focused->GetCallInfo() : nullptr;
  if (info == nullptr) return 0;
  if (info->m_nCallState == 7 && info->m_nHoldState >= 0 && info->m_nHoldState <= 2) {
    static const int kByHold[] = {2, 7, 8};
    return kByHold[info->m_nHoldState];
  }
  if (info->m_nCallState == 9) return 5;
  if (info->m_nCallState == 11) return 6;
  return info->m_cFlag != 0 ? 1 : 0;
}

bool CDssKeyCustom::OnKeyPress() {
  if (!talkLogic_SessionExist(false) || m_strValue.empty()) return false;
  // This snapshot ties the sending to the present state of the call, since OnTimer compares each
  // tick with it.
  m_iCallStatus = GetCustomStatus();
  if (m_iCallStatus == 0) return false;
  dsskeyUI_DestroyDsskeyDlg();
  // Nothing is sent during the press itself; the first character follows one period later.
  timerSetThreadTimer(timerIdOf(&m_iPeriod), m_iPeriod);
  return true;
}

// Back to -1, the position before the first character, so that the next press starts from the
// beginning.
void CDssKeyCustom::Stop() {
  m_iPosition = -1;
  timerKillThreadTimer(timerIdOf(&m_iPeriod));
}

bool CDssKeyCustom::OnTimer(unsigned timerId) {
  // The module hands the ids on as unsigned; compare in that width.
  if (timerId != static_cast<unsigned>(timerIdOf(&m_iPeriod))) return false;
  CSessionManager* sessions = GetSessionManagerInstance();
  // A call put on hold while sending changes its status, for example from 2 to 7, and the rest of
  // the text is dropped. The same happens when the focus is lost.
  if (GetCustomStatus() != m_iCallStatus || sessions == nullptr || sessions->GetFocusedSession() == nullptr) {
    Stop();
    return true;
  }
  // Position -1 wraps around to index 0 here. For "1,2#" the ticks send "1", then "2" with the
  // comma skipped at no cost in time, then "#"; a fourth tick finds nothing more and stops.
  for (std::size_t i = static_cast<std::size_t>(m_iPosition) + 1; i < m_strValue.size(); ++i) {
    if (!IsDtmfChar(m_strValue[i])) continue;
    inputHook_SendKey(static_cast<unsigned char>(m_strValue[i]), true);
    m_iPosition = static_cast<int>(i);
    timerSetThreadTimer(timerIdOf(&m_iPeriod), m_iPeriod);
    return true;
  }
  Stop();
  return true;
}

void CDssKeyCustom::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_strValue = m_strValue;
  record->m_strLabel = m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag("DTMF") : m_strLabel;
}

// ---- Call park ------------------------------------------------------------------------

namespace {

CDssKey* MakeCallPark() { return new CDssKeyCallPark(); }
const bool kParkRegistered = DssKey_RegisterCreator(DT_CALLPARK, &MakeCallPark);

constexpr int kMsgBlindTransfer = 0x4000A;  // to the call's SIP client: wParam call id, extra the target

// Null both without a focused session and for one that is not a CSingleSession, so callers need a
// single test.
CSingleSession* FocusedSingle() {
  CSessionManager* sessions = GetSessionManagerInstance();
  return dynamic_cast<CSingleSession*>(sessions ? sessions->GetFocusedSession() : nullptr);
}

// The talk routine of a session whose call can be parked: call information
// with an account, not held.
CTalkRoutine* ParkableTalk(CSingleSession* session) {
  auto* talk = dynamic_cast<CTalkRoutine*>(session ? session->GetRoutine() : nullptr);
  if (talk == nullptr) return nullptr;
  const CallInfo* info = talk->GetCallInfo();
  if (info == nullptr || info->m_pAccount == nullptr || info->m_nHoldState != 0) return nullptr;
  return talk;
}

}  // namespace

void CDssKeyCallPark::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kParkRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_CALLPARK, itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strLabel = d.label;
}

void CDssKeyCallPark::UpdateRemoteStatus(char status) {
  // Compared as unsigned: where char is signed, a byte with the pickup bit such as 0x82 would be
  // -126 and never equal the stored 130.
  const unsigned char byte = static_cast<unsigned char>(status);
  qyxTrace(2, "------------UpdateRemoteStatus new status = %d, %d", byte, m_ucRemoteStatus);
  if (byte == m_ucRemoteStatus) return;
  // A key without a number does not take the status over.
  if (!m_strValue.empty()) m_ucRemoteStatus = byte;
}

// A call can be parked while it is talking and not held, or while it still rings. With a held call
// this is false, and the press goes on to CanFetchPark.
bool CDssKeyCallPark::IsCallParkUsable() {
  if (m_strValue.empty()) return false;
  CSingleSession* single = FocusedSingle();
  if (single == nullptr) return false;
  return ParkableTalk(single) != nullptr || dynamic_cast<CRingingRoutine*>(single->GetRoutine()) != nullptr;
}

// Without any call session a number is enough. During a call the remote status must lie in 0 to 3,
// so a value like 19 is refused, and a focused single session must have its routine in state 7.
bool CDssKeyCallPark::CanFetchPark() {
  if (m_strValue.empty()) return false;
  if (!talkLogic_SessionExist(false)) return true;
  const int state = GetRemoteStatus();
  if (state < 0 || state > 3) return false;
  CSessionManager* sessions = GetSessionManagerInstance();
  auto* single = dynamic_cast<CSingleSession*>(sessions ? sessions->GetFocusedSession() : nullptr);
  if (single == nullptr) return true;
  const CBaseRoutine* routine = single->GetRoutine();
  return routine != nullptr && routine->GetRoutineState() == 7;
}

bool CDssKeyCallPark::OnKeyPress() {
  // The pickup index is only ever carried by the fetch that picks up.
  m_callOutParam.m_iKeyIndex = -1;
  // The order decides what a press means. HavingParkCall comes first and only calls the number;
  // next a focused call that can be parked is parked; only when neither applies is a fetch
  // considered.
  if (HavingParkCall()) return !m_strValue.empty() && CallOutByDsskey();
  if (IsCallParkUsable()) return SetCallPark();
  if (!CanFetchPark()) return false;
  const int state = GetRemoteStatus();
  // Three conditions make the fetch a pickup: a ringing or talking state, the pickup mark of the
  // remote side and the account's setting at 1. If one is missing, the number is called with index
  // -1.
  if ((state == CN_BLF_STATUS_RINGING || state == CN_BLF_STATUS_TALKING) && GetPickupStatus() != 0 &&
      kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountDialogPickup", m_iAccount)) == 1) {
    const int bank = m_pModule != nullptr ? m_pModule->GetModuleType() : DMT_MEMKEY_MODULE;
    // The index sent is the phone-wide one: line key 2 gives 18 + 2 = 20, memory key 5 stays 5. A
    // key without a module counts as a memory key.
    m_callOutParam.m_iKeyIndex = DssKey_ToArrayIndex(bank, m_iIndex);
  }
  const bool result = CallOutByDsskey();
  m_callOutParam.m_iKeyIndex = -1;
  return result;
}

// A talking call is parked by a blind transfer to the key's number, a ringing one by forwarding it
// there. The forward reports no result here, so it counts as done, whereas the transfer can fail
// and then leaves the screen untouched.
bool CDssKeyCallPark::SetCallPark() {
  CSingleSession* single = FocusedSingle();
  if (single == nullptr) {
    qyxTrace(2, "[DSSKEY][Warning] m_pFocusCallSession is NULL in SetCallPark()");
    return false;
  }
  if (m_strValue.empty()) return false;
  bool parked = false;
  if (ParkableTalk(single) != nullptr) {
    parked = BlindTransferForCallpark(single, m_strValue);
  } else if (auto* ringing = dynamic_cast<CRingingRoutine*>(single->GetRoutine())) {
    ringing->ForwardIncomingCall(m_strValue.c_str());
    parked = true;
  } else {
    return false;
  }
  if (!parked) return false;
  Ondrel_ReturnToIdle();
  if (CTalklogicManager* logic = GetLogicManagerInstance()) logic->UpdateWnd(0);
  return true;
}

// number is taken by value because RemoveInvalidChar edits it in place; the key's stored value
// must stay as it is.
bool CDssKeyCallPark::BlindTransferForCallpark(CSingleSession* session, std::string number) {
  CTalkRoutine* talk = ParkableTalk(session);
  if (talk == nullptr) return false;
  const CallInfo* info = talk->GetCallInfo();
  RemoveInvalidChar(number);
  const std::string target = "sip:" + number + "@" + info->m_pAccount->GetServerName();
  if (!info->m_pAccount->PostMalvekThreadMsgEx(kMsgBlindTransfer, static_cast<unsigned>(info->m_nCallId), -1,
                                               static_cast<int>(target.size()) + 1, target.c_str())) {
    // Nothing reached the SIP client: the call stays up.
    qyxTrace(1, "[DSSKEY] call park: the transfer of call %d to %s could not be posted, call kept",
             info->m_nCallId, target.c_str());
    return false;
  }
  // Comes last, as the call id and the account used above are read from this session's call.
  session->ExitSession(false, true);
  return true;
}

void CDssKeyCallPark::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_iAccount = GetRealAccount();
  record->m_strValue = m_strValue;
  record->m_strLabel = m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag("Call Park") : m_strLabel;
}
