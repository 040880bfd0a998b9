// Call features, call waiting and intercom, driven by one table.
#include "Setting/callfeature.h"

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Setting/setting_frame.h"
#include "kolbrin/kolbrin.h"

namespace NS_SETTING {

namespace {

// Reads and writes call settings through one table that gives each setting its config key and
// notification id. The free functions index this table by CallFeatureSetting, for switches and for
// numbers; the hotline number is text, so the advanced model handles it itself. Each controller
// copies groups of settings between its model and page records, and needs MyInit first for that.
// Account listing and the default account go to CAccountManager instead and use no model.
const CallFeatureKey kKeys[kCallFeatureCount] = {
    {"TVOutFormat", false, 0},
    {"TVOutMode", false, 0},
    {"TVOutEnable", true, 1121},
    {"KeyAsSendSwitch", false, 0},
    {"HotlineNumber", false, 1115},
    {"HotlineDelay", false, 1116},
    {"AutoRedialSwitch", true, 1117},
    {"AutoRedialInterval", false, 1118},
    {"AutoRedialTimes", false, 1119},
    {"HistorySavedSwitch", true, 1114},
    {"CallCompletionSwitch", true, 1120},
    {"CallWaitingSwitch", true, 911},
    {"CallWaitingToneSwitch", true, 912},
    {"IntercomAllowance", true, 1012},
    {"IntercomMuteSwitch", true, 1013},
    {"IntercomToneSwitch", true, 1014},
    {"IntercomBargeSwitch", true, 1015},
};

// Refuses a null list or an empty action before the shared lookup, on behalf of the three
// controllers below.
bool PageList(MenuItemListData* list, const std::string& action) {
  if (list == nullptr || action.empty()) return false;
  return GetPageMenuListByClickAction(list, action);
}

std::string PageTitle(const std::string& action) {
  return action.empty() ? std::string() : GetTitleByClickAction(action);
}

}  // namespace

// The enum value is the row number, so rows must stay in enum order and setting must be below
// kCallFeatureCount. A row left out would still compile: the later ones would shift up and the
// last would be zeroed, with no key.
const CallFeatureKey& CallFeatureKeyOf(CallFeatureSetting setting) { return kKeys[setting]; }

bool GetCallFeatureSwitch(CallFeatureSetting setting) { return GetSwitchKey(kKeys[setting].key); }

// The id travels with the key, so the CallWaitingSwitch row passes 911 to SetSwitchKey.
void SetCallFeatureSwitch(CallFeatureSetting setting, bool on) {
  SetSwitchKey(kKeys[setting].key, on, kKeys[setting].notifyId);
}

int GetCallFeatureInt(CallFeatureSetting setting) { return kolbrin_GetConfigInt(kKeys[setting].key); }

// Stores and announces only a real change. With HotlineDelay at 3, setting 5 stores it and sends
// 1116 with 5; setting 5 again returns at the comparison.
void SetCallFeatureInt(CallFeatureSetting setting, int value) {
  const CallFeatureKey& k = kKeys[setting];
  if (kolbrin_GetConfigInt(k.key) == value) return;
  kolbrin_SetConfigInt(k.key, value);
  // Id 0 marks a setting that is stored without notice, such as TVOutMode or TVOutFormat. The
  // store comes first so that a listener reading the key finds the new value.
  if (k.notifyId != 0) NotifyValue(k.notifyId, value);
}

std::string CAdvancedCallFeatureModel::GetHotlineNumber() const {
  return kolbrin_GetConfigString(kKeys[kHotlineNumber].key);
}

void CAdvancedCallFeatureModel::SetHotlineNumber(const std::string& number) {
  const CallFeatureKey& k = kKeys[kHotlineNumber];
  // Same rule as for the numbers: an unchanged text is neither written nor announced. No test for
  // id 0 is needed, as this row has 1115.
  if (kolbrin_GetConfigString(k.key) == number) return;
  kolbrin_SetConfigString(k.key, number);
  NotifyText(k.notifyId, number);
}

// ---- Advanced call features ---------------------------------------------------

bool CAdvancedCallFeatureController::MyInit() {
  // A repeated call keeps the model already made; the null set by MyFinal is what lets a later
  // call build a new one.
  if (m_pModel == nullptr) m_pModel = new CAdvancedCallFeatureModel();
  return true;
}
void CAdvancedCallFeatureController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CAdvancedCallFeatureController::GetTVOutData(AdvancedCallFeatureTVOutputData* d) const {
  // Checked before the first assignment, so a false result leaves the record untouched; the other
  // record getters below do the same.
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_nTVOutMode = m_pModel->GetTVOutModel();
  d->m_nTVOutFormat = m_pModel->GetTVOutFormat();
  d->m_bTVOutEnable = m_pModel->IsTVOutEnable();
  return true;
}
void CAdvancedCallFeatureController::SetTVOutData(const AdvancedCallFeatureTVOutputData& d) {
  // Before MyInit there is no model to save through, and the record is dropped.
  if (m_pModel == nullptr) return;
  m_pModel->SetTVOutFormat(d.m_nTVOutFormat);
  m_pModel->SetTVOutModel(d.m_nTVOutMode);
  m_pModel->SetTVOutEnable(d.m_bTVOutEnable);
}
bool CAdvancedCallFeatureController::GetGeneralData(AdvancedCallFeatureGeneralData* d) const {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_nKeyAsSend = m_pModel->GetKeyAsSend();
  d->m_bHistorySaved = m_pModel->IsHistorySaved();
  return true;
}
void CAdvancedCallFeatureController::SetGeneralData(const AdvancedCallFeatureGeneralData& d) {
  if (m_pModel == nullptr) return;
  m_pModel->SetKeyAsSend(d.m_nKeyAsSend);
  m_pModel->SetHistorySaved(d.m_bHistorySaved);
}
bool CAdvancedCallFeatureController::GetHotlineData(AdvancedCallFeatureHotlineData* d) const {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_strHotlineNumber = m_pModel->GetHotlineNumber();
  d->m_nHotlineDelay = m_pModel->GetHotlineDelay();
  return true;
}
void CAdvancedCallFeatureController::SetHotlineData(const AdvancedCallFeatureHotlineData& d) {
  if (m_pModel == nullptr) return;
  // Each value has its own setter, so a save is not one step: a changed number is stored and
  // announced before the delay is passed on.
  m_pModel->SetHotlineNumber(d.m_strHotlineNumber);
  m_pModel->SetHotlineDelay(d.m_nHotlineDelay);
}
bool CAdvancedCallFeatureController::GetAutoRedialData(AdvancedCallFeatureAutoRedialData* d) const {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_bAutoRedial = m_pModel->IsAutoRedialOn();
  d->m_nRedialInterval = m_pModel->GetAutoRedialInterval();
  d->m_nRedialTimes = m_pModel->GetAutoRedialTimes();
  return true;
}
void CAdvancedCallFeatureController::SetAutoRedialData(const AdvancedCallFeatureAutoRedialData& d) {
  if (m_pModel == nullptr) return;
  m_pModel->SetAutoRedial(d.m_bAutoRedial);
  m_pModel->SetAutoRedialInterval(d.m_nRedialInterval);
  m_pModel->SetAutoRedialTimes(d.m_nRedialTimes);
}
bool CAdvancedCallFeatureController::GetCallCompletionData(AdvancedCallFeatureCallCompletionData* d) const {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_bCallCompletion = m_pModel->IsCallCompletionOn();
  return true;
}
void CAdvancedCallFeatureController::SetCallCompletionData(const AdvancedCallFeatureCallCompletionData& d) {
  if (m_pModel) m_pModel->SetCallCompletion(d.m_bCallCompletion);
}

// Offers accounts as text of the form user@server with the account id beside it. Entries are
// appended, so the caller should pass an empty list: entries already there would make the result
// true even with no usable account.
bool CAdvancedCallFeatureController::GetValidAccountList(AccountItemListData* list) const {
  if (list == nullptr) return false;
  std::list<CAccount> accounts;
  if (!CAccountManager::GetInstance().GetValidAccountList(accounts)) return false;
  for (const CAccount& a : accounts) {
    // The manager's list is filtered once more, so the result may be shorter than it, or empty.
    if (!a.IsAccountUsable()) continue;
    AccountData entry;
    entry.m_strText = a.GetUserName() + "@" + a.GetServerName();
    entry.m_nAccountId = a.GetAccountId();
    list->m_listAccount.push_back(entry);
  }
  return !list->m_listAccount.empty();
}

// Gives -1 when the manager returns no default account, so callers must test for it before using
// the id.
int CAdvancedCallFeatureController::GetDefaultAccountID() {
  CAccount* a = CAccountManager::GetInstance().GetDefaultAccount();
  return a ? a->GetAccountId() : -1;
}

void CAdvancedCallFeatureController::SetDefaultAccount(const int& id) {
  CAccountManager::GetInstance().SaveDefaultAccount(id);
}

bool CAdvancedCallFeatureController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                                  const std::string& action) const {
  return PageList(list, action);
}
std::string CAdvancedCallFeatureController::GetTitleByClickAction(const std::string& action) const {
  return PageTitle(action);
}

// ---- Call waiting and intercom ------------------------------------------------

bool CCallWaitingController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CCallWaitingModel();
  return true;
}
void CCallWaitingController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}
bool CCallWaitingController::GetCallWaitingData(CallWaitingData* d) const {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_bOn = m_pModel->IsOn();
  d->m_bPlayTone = m_pModel->IsPlayTone();
  return true;
}
void CCallWaitingController::SetCallWaitingData(const CallWaitingData& d) {
  if (m_pModel == nullptr) return;
  m_pModel->SetStatus(d.m_bOn);
  // The tone choice is passed on whether or not call waiting is on.
  m_pModel->SetPlayTone(d.m_bPlayTone);
}
bool CCallWaitingController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                          const std::string& action) const {
  return PageList(list, action);
}
std::string CCallWaitingController::GetTitleByClickAction(const std::string& action) const {
  return PageTitle(action);
}

bool CIntercomController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CIntercomModel();
  return true;
}
void CIntercomController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}
bool CIntercomController::GetIntercomData(IntercomData* d) {
  if (d == nullptr || m_pModel == nullptr) return false;
  d->m_bAllowed = m_pModel->IsAllowed();
  d->m_bMute = m_pModel->IsMuteOn();
  d->m_bTone = m_pModel->IsToneOn();
  d->m_bBarge = m_pModel->IsBargeOn();
  return true;
}
void CIntercomController::SetIntercomData(const IntercomData& d) {
  if (m_pModel == nullptr) return;
  // All four flags are passed on whatever the allowance is, so a caller changing one must fill in
  // the others first, for example from GetIntercomData.
  m_pModel->SetAllowance(d.m_bAllowed);
  m_pModel->SetMute(d.m_bMute);
  m_pModel->SetTone(d.m_bTone);
  m_pModel->SetBarge(d.m_bBarge);
}
bool CIntercomController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                       const std::string& action) const {
  return PageList(list, action);
}
std::string CIntercomController::GetTitleByClickAction(const std::string& action) const {
  return PageTitle(action);
}

}  // namespace NS_SETTING
