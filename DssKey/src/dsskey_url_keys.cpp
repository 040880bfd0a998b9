/*
 * Implements the URL, ACD and hot-desking keys and the one that opens a menu page. Most of the
 * work is in the URL key: a press starts an asynchronous request and keeps the action in
 * m_pending, the callback shows the outcome as a temporary label and releases the action, and a
 * timer then puts the normal label back. Each request reference must be released exactly once, by
 * the callback, by a failed start or by the destructor.
 */
#include "DssKey/dsskey_url_keys.h"

#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_module.h"
#include "TaskAction/download_helper.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_controller.h"
#include "velmora/velmora.h"

namespace {

constexpr int kZeroTouchPage = 111;

template <class T>
CDssKey* Make() {
  return new T();
}

// The creators are tied together by &&, so one that is refused keeps those after it from being
// registered.
const bool kRegistered = DssKey_RegisterCreator(DT_URL, &Make<CDssKeyURL>) &&
                         DssKey_RegisterCreator(DT_ZERO, &Make<CDssKeyZero>) &&
                         DssKey_RegisterCreator(DT_ACD, &Make<CDssKeyACD>) &&
                         DssKey_RegisterCreator(DT_HOTDESKING, &Make<CDssKeyHotDesking>);

std::string Label(const std::string& label, const char* defaultLabel, bool useDefaultLabel) {
  // The default text is used only if the label is empty and the caller asks for it; a label set by
  // the user goes out without the translate flag.
  return label.empty() && useDefaultLabel ? AddTranslateFlag(defaultLabel) : label;
}

void FillBase(const CDssKey& key, const std::string& label, const char* defaultLabel, bool useDefaultLabel,
              DssKeyLogicData* record) {
  record->m_iType = key.GetDsskeyType();
  record->m_iIndex = key.GetDsskeyIndex();
  record->m_strLabel = Label(label, defaultLabel, useDefaultLabel);
}

}  // namespace

// ---- URL ------------------------------------------------------------------------------

CDssKeyURL::~CDssKeyURL() {
  // The timer id is made from the address of a member, so the timer must not outlive the object.
  timerKillThreadTimer(timerIdOf(&m_iStatePeriod));
  // Requests still running: the key's references go; the results are
  // dropped undelivered by the task actions.
  for (NS_TA::CTaskAction* action : m_pending) TaskAction_DestroyNetworkFileAction(action);
}

void CDssKeyURL::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  (void)kRegistered;
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_URL, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
}

std::string CDssKeyURL::RequestUrl(const std::string& value) {
  if (Ressic_StringBeginsWith(value, "http://") || Ressic_StringBeginsWith(value, "https://")) return value;
  return "http://" + value;
}

bool CDssKeyURL::OnKeyPress() {
  if (m_strValue.empty()) return false;
  const std::string url = RequestUrl(m_strValue);
  // The limit applies to the encoded form, which can be longer than the text in the key file.
  if (NS_TA::EncodeHttp(url).size() > kMaxRequestUrl) {
    qyxTrace(2, "[DSSKEY] URL key %d: request URL of %zu characters refused (at most %zu)", m_iIndex,
             url.size(), kMaxRequestUrl);
    return false;
  }
  NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(kRequestFile, url.c_str());
  if (action == nullptr) return false;
  action->SetCheckUrl(true);
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(this);
  if (!TaskAction_ExecAction(action)) {
    // An action that did not start is not in m_pending, so neither the callback nor the destructor
    // would release it.
    TaskAction_DestroyNetworkFileAction(action);
    return false;
  }
  m_pending.insert(action);
  return true;
}

void CDssKeyURL::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  qyxTrace(3, "CDssKeyURL::OnTaskActionCallback begin");
  if (action == nullptr) return;
  // Three different failures share one text. Other error types leave the display and the timer as
  // they are, but the action is still released below.
  switch (action->GetTaskActionErrorType()) {
    case NS_TA::TA_NO_ERROR:
      SetURLState("Net available");
      break;
    case NS_TA::TA_URL_ANSWER_NOK:
      SetURLState("Net unavailable");
      break;
    case NS_TA::TA_URL_NO_ANSWER:
    case NS_TA::TA_URL_ANSWER_OTHER:
    case NS_TA::TA_URL_TIMEOUT:
      SetURLState("Net unknow");
      break;
    default:
      break;
  }
  // The key's reference, taken at the press, goes once.
  if (m_pending.erase(action) != 0) TaskAction_DestroyNetworkFileAction(action);
}

// Only the record gets the text; m_strLabel stays unchanged, which lets OnTimer restore the normal
// display from it.
void CDssKeyURL::SetURLState(const char* text) {
  DssKeyLogicData record;
  SetDataForUI(&record, true);
  record.m_strLabel = text != nullptr ? text : "";
  if (m_pModule != nullptr) m_pModule->ShowDsskey(&record);
  // The member serves twice: its address gives the timer id and its value the period.
  timerSetThreadTimer(timerIdOf(&m_iStatePeriod), m_iStatePeriod);
}

// False means the timer belongs to someone else. For its own id the key redraws itself and kills
// the timer, so each status text is taken down once.
bool CDssKeyURL::OnTimer(unsigned timerId) {
  // The module hands the ids on as unsigned; compare in that width.
  if (timerId != static_cast<unsigned>(timerIdOf(&m_iStatePeriod))) return false;
  DssKeyLogicData record;
  SetDataForUI(&record, true);
  if (m_pModule != nullptr) m_pModule->ShowDsskey(&record);
  timerKillThreadTimer(timerIdOf(&m_iStatePeriod));
  return true;
}

void CDssKeyURL::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillBase(*this, m_strLabel, "URL", useDefaultLabel, record);
  record->m_strValue = m_strValue;
}

// ---- Zero-touch, ACD, hot desking -----------------------------------------------------------

void CDssKeyZero::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  m_strLabel = DssKey_ReadItemData(DT_ZERO, itemdata).label;
}

bool CDssKeyZero::OnKeyPress() {
  // The page is not opened while a session exists, and the press is reported as not handled.
  if (talkLogic_SessionExist(false)) return false;
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  return menu != nullptr && menu->EnterPageByType(kZeroTouchPage, 0);
}

void CDssKeyZero::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillBase(*this, m_strLabel, "Olvane", useDefaultLabel, record);
}

void CDssKeyACD::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_ACD, itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strLabel = d.label;
}

void CDssKeyACD::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillBase(*this, m_strLabel, "ACD", useDefaultLabel, record);
  // FillBase sets just type, index and label, so the account has to be added here.
  record->m_iAccount = m_iAccount;
}

void CDssKeyHotDesking::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_HOTDESKING, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
}

void CDssKeyHotDesking::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillBase(*this, m_strLabel, "Hot Desking", useDefaultLabel, record);
}
