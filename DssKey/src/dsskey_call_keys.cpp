/*
 * Implements keys that act on the call in focus or start a phone function such as forwarding,
 * do-not-disturb, redial or the message page. Their creators register during static
 * initialisation; a created key then takes its label and value from its file item and copies them
 * into the display record on request. A press reaches a call in one of two ways:
 * DssKey_RunTalkAction gives the call logic an action code, while OfferTo gives the session the
 * key object itself.
 */
#include "DssKey/dsskey_call_keys.h"

#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_module.h"
#include "Setting/setting_api.h"
#include "Sorvel/callforward.h"
#include "Sorvel/dnd.h"
#include "hespar/hespar.h"
#include "ondrel/ondrel.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "velmora/talklogic.h"
#include "velmora/velmora.h"

namespace {

constexpr int kTextMessagePage = 109;

template <class T>
CDssKey* Make() {
  return new T();
}

// The && chain stops at the first registration that answers false, so the types after it would
// then have no creator from here.
const bool kRegistered = DssKey_RegisterCreator(DT_CONF, &Make<CDssKeyConf>) &&
                         DssKey_RegisterCreator(DT_FWD, &Make<CDssKeyForward>) &&
                         DssKey_RegisterCreator(DT_TRAN, &Make<CDssKeyTransfer>) &&
                         DssKey_RegisterCreator(DT_HOLD, &Make<CDssKeyHold>) &&
                         DssKey_RegisterCreator(DT_DND, &Make<CDssKeyDND>) &&
                         DssKey_RegisterCreator(DT_REDIAL, &Make<CDssKeyRedial>) &&
                         DssKey_RegisterCreator(DT_CALLRETURN, &Make<CDssKeyCallReturn>) &&
                         DssKey_RegisterCreator(DT_SMS, &Make<CDssKeySMS>) &&
                         DssKey_RegisterCreator(DT_GROUPLISTEN, &Make<CDssKeyGroupListen>) &&
                         DssKey_RegisterCreator(DT_PUBLICHOLD, &Make<CDssKeyPublicHold>) &&
                         DssKey_RegisterCreator(DT_PRIVATEHOLD, &Make<CDssKeyPrivateHold>) &&
                         DssKey_RegisterCreator(DT_PAGING, &Make<CDssKeyPaging>) &&
                         DssKey_RegisterCreator(DT_RECORD, &Make<CDssKeyRecord>) &&
                         DssKey_RegisterCreator(DT_URLRECORD, &Make<CDssKeyURLRecord>);

CBaseSession* FocusedSession() {
  CSessionManager* sessions = GetSessionManagerInstance();
  return sessions ? sessions->GetFocusedSession() : nullptr;
}

// Only the built-in default gets the translation marker; a label from the key file is shown as it
// was written.
std::string Label(const std::string& label, const char* defaultLabel, bool useDefaultLabel) {
  return label.empty() && useDefaultLabel ? AddTranslateFlag(defaultLabel) : label;
}

}  // namespace

// The screen returns to idle only after the call logic accepted the action. No session, no focus
// and a refusal all answer false and leave the screen alone.
bool DssKey_RunTalkAction(int action) {
  if (!talkLogic_SessionExist(false)) return false;
  CBaseSession* focused = FocusedSession();
  if (focused == nullptr) return false;
  CTalklogicManager* logic = GetLogicManagerInstance();
  if (logic == nullptr || !logic->ProcessDsskeyAction(focused, action, 0, 0, nullptr)) return false;
  Ondrel_ReturnToIdle();
  return true;
}

// ---- Common parts -----------------------------------------------------------------------

void CDssKeyLabelled::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(static_cast<DssKey_Type>(m_iType), itemdata);
  m_strLabel = d.label;
  // Without m_bHasValue a value in the file is ignored here and left out of the record too.
  if (m_bHasValue) m_strValue = d.value;
}

void CDssKeyLabelled::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  if (m_bHasValue) record->m_strValue = m_strValue;
  record->m_strLabel = Label(m_strLabel, m_pDefaultLabel, useDefaultLabel);
}

void CDssKeyOffered::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(static_cast<DssKey_Type>(m_iType), itemdata);
  m_strLabel = d.label;
  m_strValue = d.value;
}

void CDssKeyOffered::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_strValue = m_strValue;
  record->m_strLabel = Label(m_strLabel, m_pDefaultLabel, useDefaultLabel);
}

// True only when the session took the key and also left redraw set. False therefore does not prove
// that the session ignored the key, and a caller that goes on with its own action acts in both
// cases.
bool CDssKeyOffered::OfferTo(CBaseSession* session) {
  bool redraw = true;
  if (session == nullptr || !session->ProcessUnboundDsskey(this, redraw) || !redraw) return false;
  Ondrel_ReturnToIdle();
  if (CTalklogicManager* logic = GetLogicManagerInstance()) logic->UpdateWnd(0);
  return true;
}

// ---- Presses ----------------------------------------------------------------------------

bool CDssKeyTransfer::OnKeyPress() {
  if (!talkLogic_SessionExist(false)) return false;
  // A key with a value is offered to the session first; an empty one goes straight to the talk
  // action.
  CBaseSession* focused = FocusedSession();
  if (focused == nullptr) return false;
  // A session that took the key but cleared the redraw flag still gets the
  // transfer.
  if (!m_strValue.empty() && OfferTo(focused)) return true;
  return DssKey_RunTalkAction(kAction);
}

bool CDssKeyForward::OnKeyPress() {
  // The focused call has the first claim on the key. Without a focus OfferTo gets null and answers
  // false, so the press goes on to the forwarding shortcut.
  if (OfferTo(FocusedSession())) return true;
  NS_CU::CForward* forward = NS_CU::CForward::GetInstance();
  if (forward == nullptr) return false;
  // The result of the shortcut decides only whether the key dialog closes; the press counts as
  // handled either way.
  if (forward->ProcessShortcut()) dsskeyUI_DestroyDsskeyDlg();
  return true;
}

bool CDssKeyDND::OnKeyPress() {
  NS_CU::CDND* dnd = NS_CU::CDND::GetInstance();
  return dnd != nullptr && dnd->Switch();
}

bool CDssKeyRedial::OnKeyPress() {
  // The dialog is closed before the simulated redial key is sent, not after it.
  dsskeyUI_DestroyDsskeyDlg();
  inputHook_SendKey(kRedialKey, true);
  return true;
}

bool CDssKeyCallReturn::OnKeyPress() {
  talkLogic_CallReturn();
  return true;
}

bool CDssKeySMS::OnKeyPress() {
  if (talkLogic_SessionExist(false)) return false;
  qyxTrace(2, "-----UnReadMessage %d", Setting_GetTotalUnReadMessage());
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  // The dialog is closed only once the page was entered, so a refused entry leaves it open.
  if (menu == nullptr || !menu->EnterPageByType(kTextMessagePage, 1)) return false;
  dsskeyUI_DestroyDsskeyDlg();
  return true;
}
