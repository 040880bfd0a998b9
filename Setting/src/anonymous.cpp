// Anonymous call and auto answer.
#include "Setting/anonymous.h"

#include <cstring>

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Setting/setting_frame.h"
#include "Setting/setting_msg.h"
#include "Sorvel/featurecode.h"
#include "Sorvel/statusmanager.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"

namespace NS_SETTING {

namespace {

// Keeps two per-line call features in the configuration, anonymous call (with anonymous rejection)
// and auto answer, each through a model that reads and writes keys and a controller that serves
// pages and messages. For anonymous call, the on or off code matching each switch is sent to the
// server when the model is made, when a page is saved and when an account becomes usable. Auto
// answer sends no codes; it keeps a status icon in step with the default account's switch. Both
// controllers answer with failure or do nothing while they have no model.
std::string Key(const char* key, int line) { return kolbrin_GetAccountConfigName(key, line); }
bool GetSwitch(const char* key, int line) { return kolbrin_GetConfigInt(Key(key, line)) == 1; }
void SetSwitch(const char* key, int line, bool on) { kolbrin_SetConfigInt(Key(key, line), on ? 1 : 0); }
std::string GetText(const char* key, int line) { return kolbrin_GetConfigString(Key(key, line)); }
void SetText(const char* key, int line, const std::string& v) { kolbrin_SetConfigString(Key(key, line), v); }

// Copies at most 99 characters and always ends the field with a NUL, so a code of 120 characters
// loses its last 21. An empty code gives an empty field.
void CopyCode(char (&field)[100], const std::string& code) {
  const std::size_t n = std::min<std::size_t>(code.size(), sizeof field - 1);
  std::memcpy(field, code.data(), n);
  field[n] = '\0';
}

// A fixed field as text (up to its first NUL, at most 99 characters).
std::string FieldText(const char (&field)[100]) {
  // The search is bounded by the field's size, so a field filled without a NUL is not read past
  // its end and yields its first 99 characters.
  const void* nul = std::memchr(field, '\0', sizeof field);
  return std::string(field, nul ? static_cast<const char*>(nul) - field : sizeof field - 1);
}

// The two states in which an account counts as able to take codes; the account state handler tests
// both the old and the new state with it.
bool Usable(int state) { return state == LINE_STATE_REGISTERED || state == LINE_STATE_DEFAULT; }

// Does nothing when there is no sender. An empty code is not filtered out here but passed on like
// any other.
void SendCode(int line, const std::string& code) {
  NS_CU::CFeatureCode* sender = NS_CU::CFeatureCode::GetInstance();
  if (sender != nullptr) sender->SendCodeToServer(line, code);
}

}  // namespace

// With every byte zero, both codes read back as empty text.
void CodeInfo::Reset() {
  std::memset(m_szOnCode, 0, sizeof m_szOnCode);
  std::memset(m_szOffCode, 0, sizeof m_szOffCode);
}

bool CAnonymousCallModel::IsAnonymousOn(int line) const {
  return GetSwitch("AccountAnonymousCallSwitch", line);
}
void CAnonymousCallModel::SetAnonymousStatus(int line, bool on) {
  SetSwitch("AccountAnonymousCallSwitch", line, on);
}
std::string CAnonymousCallModel::GetAnonymousOnCode(int line) const {
  return GetText("AccountAnonymousCallOnCode", line);
}
void CAnonymousCallModel::SetAnonymousOnCode(int line, const std::string& code) {
  SetText("AccountAnonymousCallOnCode", line, code);
}
std::string CAnonymousCallModel::GetAnonymousOffCode(int line) const {
  return GetText("AccountAnonymousCallOffCode", line);
}
void CAnonymousCallModel::SetAnonymousOffCode(int line, const std::string& code) {
  SetText("AccountAnonymousCallOffCode", line, code);
}
bool CAnonymousCallModel::IsRejectionOn(int line) const {
  return GetSwitch("AccountRejectAnonymousCallSwitch", line);
}
void CAnonymousCallModel::SetRejectionStatus(int line, bool on) {
  SetSwitch("AccountRejectAnonymousCallSwitch", line, on);
}
// The rejection code keys contain "AnonymousReject" where the switch key has "AnonymousCall". The
// spelling is part of the stored key, so making them alike would lose the values already saved.
std::string CAnonymousCallModel::GetRejectionOnCode(int line) const {
  return GetText("AccountRejectAnonymousRejectOnCode", line);
}
void CAnonymousCallModel::SetRejectionOnCode(int line, const std::string& code) {
  SetText("AccountRejectAnonymousRejectOnCode", line, code);
}
std::string CAnonymousCallModel::GetRejectionOffCode(int line) const {
  return GetText("AccountRejectAnonymousRejectOffCode", line);
}
void CAnonymousCallModel::SetRejectionOffCode(int line, const std::string& code) {
  SetText("AccountRejectAnonymousRejectOffCode", line, code);
}

// ---- Anonymous-call controller ------------------------------------------------

bool CAnonymousCallController::MyInit() {
  if (m_pModel == nullptr) {
    m_pModel = new CAnonymousCallModel();
    for (int line = 0; line < 4; ++line) {
      AnonymousCallData data;
      if (GetAnonymousCallDataByLineId(&data, line)) MySendCodes(line, data);
    }
  }
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kAccountStateChanged, settingmsg::kAccountStateChanged,
                                  &CAnonymousCallController::OnMessage);
  return m_pModel != nullptr;
}

bool CAnonymousCallController::MyFinal() {
  // The pointer is cleared as well as deleted, so that the getters and setters see there is no
  // model and a later MyInit makes a new one.
  delete m_pModel;
  m_pModel = nullptr;
  // Takes the same id range and function as the registration in MyInit; the two calls must be
  // changed together.
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kAccountStateChanged, settingmsg::kAccountStateChanged,
                                    &CAnonymousCallController::OnMessage);
  return true;
}

// Sends two codes, first for anonymous call and then for rejection. With anonymous call on and
// rejection off, the line gets the anonymous on code and the rejection off code.
void CAnonymousCallController::MySendCodes(int line, const AnonymousCallData& data) const {
  SendCode(line, FieldText(data.m_bAnonymousOn ? data.m_anonymousCode.m_szOnCode
                                               : data.m_anonymousCode.m_szOffCode));
  SendCode(line, FieldText(data.m_bRejectionOn ? data.m_rejectionCode.m_szOnCode
                                               : data.m_rejectionCode.m_szOffCode));
}

// Fills the whole record or, on false, leaves it untouched. The line number is not checked here
// but goes straight into the key names.
bool CAnonymousCallController::GetAnonymousCallDataByLineId(AnonymousCallData* data, int line) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_bAnonymousOn = m_pModel->IsAnonymousOn(line);
  CopyCode(data->m_anonymousCode.m_szOnCode, m_pModel->GetAnonymousOnCode(line));
  CopyCode(data->m_anonymousCode.m_szOffCode, m_pModel->GetAnonymousOffCode(line));
  data->m_bRejectionOn = m_pModel->IsRejectionOn(line);
  CopyCode(data->m_rejectionCode.m_szOnCode, m_pModel->GetRejectionOnCode(line));
  CopyCode(data->m_rejectionCode.m_szOffCode, m_pModel->GetRejectionOffCode(line));
  return true;
}

// Stores and sends each feature in turn, taking the codes from the record rather than reading them
// back. Codes are sent even when the switch did not change and whatever state the account is in.
void CAnonymousCallController::SetAnonymousCallDataByLineId(int line, const AnonymousCallData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetAnonymousStatus(line, data.m_bAnonymousOn);
  m_pModel->SetAnonymousOnCode(line, FieldText(data.m_anonymousCode.m_szOnCode));
  m_pModel->SetAnonymousOffCode(line, FieldText(data.m_anonymousCode.m_szOffCode));
  SendCode(line, FieldText(data.m_bAnonymousOn ? data.m_anonymousCode.m_szOnCode
                                               : data.m_anonymousCode.m_szOffCode));
  m_pModel->SetRejectionStatus(line, data.m_bRejectionOn);
  m_pModel->SetRejectionOnCode(line, FieldText(data.m_rejectionCode.m_szOnCode));
  m_pModel->SetRejectionOffCode(line, FieldText(data.m_rejectionCode.m_szOffCode));
  SendCode(line, FieldText(data.m_bRejectionOn ? data.m_rejectionCode.m_szOnCode
                                               : data.m_rejectionCode.m_szOffCode));
  // Comes after both features are stored, so that threads reading the configuration on this
  // message get the complete new set. The GUI is told the same separately.
  msgBroadpostThreadMsg(settingmsg::kConfigChanged, 3, line);
  QyxMsgHandler_NotifyApp(false, settingmsg::kConfigChanged, 3, line);
}

bool CAnonymousCallController::GetAnonymousCallDataByClickAction(AnonymousCallData* data,
                                                                 const std::string& action) const {
  if (data == nullptr || action.empty()) return false;
  // A result of -1 means the action names no line; the record is then left as it was.
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  if (line == -1) return false;
  return GetAnonymousCallDataByLineId(data, line);
}

void CAnonymousCallController::SetAnonymousCallDataByClickAction(const std::string& action,
                                                                 const AnonymousCallData& data) {
  if (action.empty()) return;
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  if (line == -1) return;
  SetAnonymousCallDataByLineId(line, data);
}

bool CAnonymousCallController::MyHandleAccountStatusMessage(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(3, "CAnonymousCallController::MyHandleAccountStatusMessage");
  if (msg.message != settingmsg::kAccountStateChanged) return false;
  // The message carries the account id and the state before the change. The new state is not in it
  // and is asked from the account below.
  const int id = static_cast<int>(msg.wParam);
  const int previous = static_cast<int>(msg.lParam);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(id);
  if (account == nullptr || account->IsSpecialAccount()) {
    qyxTrace(3, "anoymous config sync, but account(%d) is error!", id);
    return true;
  }
  const int current = account->GetAccountState();
  qyxTrace(3, "Handle Account(%d) Status(%d-->%d) Change anoymous sync", id, previous, current);
  // Lets only a change from unusable to usable through. Going from another state to registered
  // sends the codes, while going from registered to default does not, since the codes were due
  // when the account first became usable.
  if (!Usable(current) || Usable(previous)) return true;
  AnonymousCallData data;
  if (!GetAnonymousCallDataByLineId(&data, id)) {
    qyxTrace(3, "Try to sync account anoymous, but no account found!");
    return false;
  }
  MySendCodes(id, data);
  return true;
}

// Static so that it can be registered as a plain function. It reaches the controller through Peek
// and skips the work when there is none. The handler's result is dropped, and the answer is 0 for
// every message.
int CAnonymousCallController::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  CAnonymousCallController* self = Peek();
  if (msg.message == settingmsg::kAccountStateChanged && self != nullptr)
    self->MyHandleAccountStatusMessage(msg);
  return 0;
}

bool CAnonymousCallController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                            const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CAnonymousCallController::GetTitleByClickAction(const std::string& action) const {
  return action.empty() ? std::string() : NS_SETTING::GetTitleByClickAction(action);
}

// ---- Auto answer --------------------------------------------------------------

bool CAutoAnswerModel::GetStatusByLineId(int line) const {
  return GetSwitch("AccountAutoAnswerSwitch", line);
}

void CAutoAnswerModel::SetStatusByLineId(int line, bool on) {
  CAccount* def = CAccountManager::GetInstance().GetDefaultAccount();
  if (def != nullptr && def->GetAccountId() == line) {
    if (on)
      Sorvel_AddStatus(kAutoAnswerStatusId, "");
    else
      Sorvel_RemoveStatus(kAutoAnswerStatusId);
  }
  SetSwitch("AccountAutoAnswerSwitch", line, on);
}

// Works the icon out afresh from the stored switch, so it can be called at any time. Without a
// default account the icon is removed.
void CAutoAnswerModel::RefreshStatusIcon() const {
  CAccount* def = CAccountManager::GetInstance().GetDefaultAccount();
  if (def != nullptr && GetStatusByLineId(def->GetAccountId()))
    Sorvel_AddStatus(kAutoAnswerStatusId, "");
  else
    Sorvel_RemoveStatus(kAutoAnswerStatusId);
}

namespace {

// Plain function for the registration; gives 1 when the controller took the message and 0
// otherwise, also when there is no controller.
int AutoAnswerHook(QYX_MsgQueueHelper::msgObject& msg) {
  CAutoAnswerController* c = CAutoAnswerController::Peek();
  return c != nullptr && c->OnMyMessage(msg) ? 1 : 0;
}

}  // namespace

// Registration belongs to the object's lifetime and the model to MyInit and MyFinal, so a message
// can arrive while there is no model. OnMyMessage allows for that.
CAutoAnswerController::CAutoAnswerController() {
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kConfigChanged, settingmsg::kConfigChanged, &AutoAnswerHook);
  QyxMsgHandler_RegisterMsgHandle(settingmsg::kDefaultAccountChanged, settingmsg::kDefaultAccountChanged,
                                  &AutoAnswerHook);
}

CAutoAnswerController::~CAutoAnswerController() {
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kConfigChanged, settingmsg::kConfigChanged, &AutoAnswerHook);
  QyxMsgHandler_UnregisterMsgHandle(settingmsg::kDefaultAccountChanged, settingmsg::kDefaultAccountChanged,
                                    &AutoAnswerHook);
}

bool CAutoAnswerController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CAutoAnswerModel();
  return true;
}

void CAutoAnswerController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CAutoAnswerController::OnMyMessage(QYX_MsgQueueHelper::msgObject& msg) {
  // A change of default account always counts, because the icon must then follow another line. A
  // configuration change counts only when its class is auto answer; other classes are left to
  // other handlers.
  const bool ours = msg.message == settingmsg::kDefaultAccountChanged ||
                    (msg.message == settingmsg::kConfigChanged && msg.wParam == kConfigClassAutoAnswer);
  if (!ours) return false;
  // Without a model the icon stays as it is, but the message is still reported as handled.
  if (m_pModel) m_pModel->RefreshStatusIcon();
  return true;
}

bool CAutoAnswerController::GetAutoAnswerDataByClickAction(AutoAnswerData* data, const std::string& action) {
  if (data == nullptr || m_pModel == nullptr) return false;
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  if (line == -1) return false;
  data->m_nCurrentLine = line;
  // Fills the states of all four lines, not just the one named by the action, which is only noted
  // as the current line.
  for (int i = 0; i < 4; ++i) data->m_bState[i] = m_pModel->GetStatusByLineId(i);
  return true;
}

void CAutoAnswerController::SetAutoAnswerDataByClickAction(const std::string& action,
                                                           const AutoAnswerData& data) {
  if (action.empty() || m_pModel == nullptr) return;
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  // The current line is used as an index into the four states, hence the limit of 0 to 3.
  if (line == -1 || data.m_nCurrentLine < 0 || data.m_nCurrentLine > 3) return;
  // The line to write comes from the action, but its value from the record's current line. A
  // caller should therefore keep the current line that the getter filled in for the same action
  // and change only that state.
  m_pModel->SetStatusByLineId(line, data.m_bState[data.m_nCurrentLine]);
}

bool CAutoAnswerController::GetAutoAnswerData(AutoAnswerData* /*data*/) { return true; }
void CAutoAnswerController::SetAutoAnswerData(const AutoAnswerData& /*data*/) {}

bool CAutoAnswerController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                         const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // Must stay qualified, or the call would resolve to this member itself.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CAutoAnswerController::GetTitleByClickAction(const std::string& action) const {
  return action.empty() ? std::string() : NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
