// The idle screen's model and controller.
#include "Belvor/belvor.h"

#include <cstring>
#include <vector>

#include "Account/accountmanager.h"
#include "Mondrel/voice.h"
#include "Setting/setting_api.h"
#include "Sorvel/autopcode.h"
#include "Sorvel/dnd.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/statusmanager.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/menu/menu_controller.h"
#include "shared/msgids.h"

namespace NS_BELVOR {

namespace {

// Status icons the idle screen looks after at start.
constexpr int kStatusRemovedAtStart = 1;
constexpr int kStatusRingVolumeOff = 7;
constexpr char kMainMenuAction[] = "OpenMenu(menu_list.xml)";

// Wire values of the provisioning start (wParam): the configured server, or
// the server record of a dialled code.
constexpr int kProvisionConfigured = 0;
constexpr int kProvisionByCode = 2;

void Notify(unsigned int id, long value) { QyxMsgHandler_NotifyApp(false, id, 0, value); }

// Stores the value before notifying, so a receiver that reads the model back already finds the new
// value. T is deduced from both member and value, so the two must have exactly the same type. A
// bool travels as 1 or 0: SetVpn(true) on a closed flag sends 608 with lParam 1, and a second
// SetVpn(true) returns at the comparison.
template <typename T>
void Change(T& member, T value, unsigned int id) {
  if (member == value) return;
  member = value;
  Notify(id, static_cast<long>(value));
}

}  // namespace

// ------------------------------------------------------------------ model

CBelvorModel::CBelvorModel()
    : m_bVpnOpen(false),
      m_nCurrentLine(-1),
      m_bBroadSoftContactUsed(false),
      m_bCallLogUsed(false),
      m_bContactAndCallLogOpen(false),
      m_bHotDeskingOpen(false),
      m_nCurrentAccountId(-1) {
  MyInit();
}

CBelvorModel::~CBelvorModel() { MyFinal(); }

void CBelvorModel::MyInit() {
  // The members are assigned directly and not through the setters, so reading the configuration at
  // creation sends none of the 608 to 614 change notifications. Hot desking, the line and the
  // account id have no key here and keep their constructor values.
  m_bBroadSoftContactUsed = kolbrin_GetConfigInt("BeHaveBWDir") != 0;
  m_bCallLogUsed = kolbrin_GetConfigInt("BeHaveCallLog") != 0;
  m_bContactAndCallLogOpen = kolbrin_GetConfigInt("BWCallLogandDir") != 0;
  m_bVpnOpen = kolbrin_GetConfigInt("VpnSwitch") != 0;
  NS_CU::CStatusManager::GetInstance()->RemoveStatus(kStatusRemovedAtStart);
  // The volume is looked at once, at creation; the model does not follow later volume changes.
  if (voice_GetVolume(VT_RING) == 0) Sorvel_AddStatus(kStatusRingVolumeOff, std::string());
}

void CBelvorModel::MyFinal() {}

void CBelvorModel::SetVpn(bool open) { Change(m_bVpnOpen, open, BELVOR_MSG_VPN_CHANGED); }
void CBelvorModel::SetCurrentLine(int line) { Change(m_nCurrentLine, line, BELVOR_MSG_CURRENT_LINE_CHANGED); }
void CBelvorModel::SetBroadSoftContactUsed(bool used) {
  Change(m_bBroadSoftContactUsed, used, BELVOR_MSG_BROADSOFT_CONTACT_CHANGED);
}
void CBelvorModel::SetCallLogUsed(bool used) { Change(m_bCallLogUsed, used, BELVOR_MSG_CALLLOG_CHANGED); }
void CBelvorModel::SetContactAndCallLog(bool open) {
  Change(m_bContactAndCallLogOpen, open, BELVOR_MSG_CONTACT_AND_CALLLOG_CHANGED);
}
void CBelvorModel::SetHotDesking(bool open) {
  Change(m_bHotDeskingOpen, open, BELVOR_MSG_HOT_DESKING_CHANGED);
}
void CBelvorModel::SetCurrentAccoutId(int id) {
  Change(m_nCurrentAccountId, id, BELVOR_MSG_CURRENT_ACCOUNT_CHANGED);
}

// ------------------------------------------------------------- controller

CBelvorController* CBelvorController::m_pController = nullptr;

CBelvorController* CBelvorController::GetInstance() { return qyx::Singleton<CBelvorController>::Get(); }

void CBelvorController::MyInit() { m_pModel = new CBelvorModel(); }

void CBelvorController::ReleaseInstance() { qyx::Singleton<CBelvorController>::Release(); }

// The pointer is cleared after the delete because the destructor deletes it again; deleting null
// does nothing, while a stale pointer would be freed twice. It also puts the forwarding methods
// back into their no-model behaviour.
void CBelvorController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

CBelvorController::CBelvorController() : m_pModel(nullptr) {}

CBelvorController::~CBelvorController() { delete m_pModel; }

bool CBelvorController::EnterMainMenu() const {
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  return menu != nullptr && menu->DoAction(kMainMenuAction);
}

bool CBelvorController::GetTopStateList(TopPhoneStateList* list) const {
  return Sorvel_GetTopStateList(list);
}
void CBelvorController::ClickStatus(int id) { Sorvel_ClickStatus(id); }
void CBelvorController::PopupStatus(int id) { Sorvel_PopupStatus(id); }
void CBelvorController::ClearPopupFlag(int id) { Sorvel_ClearPopupFlag(id); }

// The file is looked up on each call and nothing is cached, so a wallpaper removed while the phone
// runs is replaced by the default at the next call.
std::string CBelvorController::GetCurrentWallpaper() const {
  std::string path = Setting_GetCurrentWallpaper();
  if (!path.empty() && QYX_MiscHelper::pathFileExist(path)) return path;
  return Sorvel_GetDefaultWallpaper();
}

// The null test must stay first: it keeps a null list from reaching the settings library, whose
// non-zero answer is turned into true.
bool CBelvorController::GetVoiceMailList(NS_SETTING::VoiceMailInfoListData* list) const {
  return list != nullptr && Setting_GetVoiceMailList(list) != 0;
}

bool CBelvorController::IsVpnOn() const { return m_pModel != nullptr && m_pModel->IsVpnOpen(); }
void CBelvorController::SetVpn(bool open) {
  if (m_pModel) m_pModel->SetVpn(open);
}
// Without a model the answer is 0, whereas a new model answers -1 until a line is set.
int CBelvorController::GetCurrentLine() const { return m_pModel ? m_pModel->GetCurrentLine() : 0; }
void CBelvorController::SetCurrentLine(int line) {
  if (m_pModel) m_pModel->SetCurrentLine(line);
}
bool CBelvorController::IsBroadSoftContactUsed() const {
  return m_pModel != nullptr && m_pModel->IsBroadSoftContactUsed();
}
void CBelvorController::SetBroadSoftContactUsed(bool used) {
  if (m_pModel) m_pModel->SetBroadSoftContactUsed(used);
}
bool CBelvorController::IsCallLogUsed() const { return m_pModel != nullptr && m_pModel->IsCallLogUsed(); }
void CBelvorController::SetCallLogUsed(bool used) {
  if (m_pModel) m_pModel->SetCallLogUsed(used);
}
bool CBelvorController::IsContactAndCallLogOpen() const {
  return m_pModel != nullptr && m_pModel->IsContactAndCallLogOpen();
}
void CBelvorController::SetContactAndCallLog(bool open) {
  if (m_pModel) m_pModel->SetContactAndCallLog(open);
}
bool CBelvorController::IsHotDeskingOpen() const {
  return m_pModel != nullptr && m_pModel->IsHotDeskingOpen();
}
void CBelvorController::SetHotDesking(bool open) {
  if (m_pModel) m_pModel->SetHotDesking(open);
}

CAccount* CBelvorController::GetDefaultAccount() const {
  return CAccountManager::GetInstance().GetDefaultAccount();
}

void CBelvorController::SetDefaultAccount(int id) { CAccountManager::GetInstance().SetDefaultAccount(id); }

// The same account manager call as in UsableNormalAccountIds, but without its filter: an account
// that is not usable is listed here although the account shortcuts skip it.
bool CBelvorController::GetAccountList(std::list<CAccount>& list) const {
  CAccountManager::GetInstance().GetAccountList(list, true);
  return true;
}

void CBelvorController::ProcessShortcutKey(ShortcutKeyType type, int /*unused*/) {
  switch (type) {
    case SHORTCUT_DND:
      // PeekInstance is used so that a key press does not create the DND object; until something
      // else has made it, the key has no effect.
      if (NS_CU::CDND* dnd = NS_CU::CDND::PeekInstance()) dnd->Switch();
      break;
    case SHORTCUT_NEXT_ACCOUNT:
    case SHORTCUT_ACCOUNT_UP:
      SwitchCurrentAccount(1);
      break;
    case SHORTCUT_ACCOUNT_DOWN:
      SwitchCurrentAccount(-1);
      break;
    default:
      break;
  }
}

// Both helpers take a positive count. A step of -1 reaches MySwitchToLastAccount as 1, which
// negates it again, so MoveDefault receives the signed step.
void CBelvorController::SwitchCurrentAccount(int step) {
  if (step == 0 || NS_CU::CStatusManager::PeekInstance() == nullptr) return;
  if (step > 0)
    MySwitchToNextAccount(step);
  else
    MySwitchToLastAccount(-step);
}

namespace {

// The ids of the usable accounts other than direct IP and PSTN, ascending.
std::vector<int> UsableNormalAccountIds() {
  // Nothing is sorted here: the ascending order is the order in which the account manager lists
  // the accounts, and MoveDefault relies on it for what next and previous mean.
  std::list<CAccount> accounts;
  CAccountManager::GetInstance().GetAccountList(accounts, true);
  std::vector<int> ids;
  for (const CAccount& account : accounts)
    if (account.IsAccountUsable()) ids.push_back(account.GetAccountId());
  return ids;
}

// Moves the default |step| places forward (positive) or back (negative)
// among the usable accounts, wrapping around.
void MoveDefault(long step) {
  // The ids are collected anew for each move, so an account that has become usable or unusable
  // since the last key press is taken into account.
  const std::vector<int> ids = UsableNormalAccountIds();
  // Also protects the remainder operations below, which would divide by zero with no ids.
  if (ids.empty()) return;
  const long n = static_cast<long>(ids.size());
  CAccountManager& manager = CAccountManager::GetInstance();
  const CAccount* current = manager.GetDefaultAccount();
  // Without a usable default, start just before the first (forward) or just
  // after the last (back).
  long position = step > 0 ? -1 : n;
  if (current != nullptr) {
    // A default that is not among the usable ids matches nothing, so position keeps its start
    // value, just as when there is no default.
    for (long i = 0; i < n; ++i)
      if (ids[static_cast<size_t>(i)] == current->GetAccountId()) position = i;
  }
  // With ids {0, 2} and default 2, position is 1 and step 1 gives (1 + 1) % 2 = 0, which is id 0.
  // Without a default, step 1 gives (-1 + 1) % 2 = 0, the first id, and step -1 gives (2 - 1) % 2
  // = 1, the last.
  long target = (position + step % n) % n;
  // In C++ the remainder takes the sign of the dividend: from position 0 with step -1 and two ids
  // the result is -1, and adding 2 makes it 1, the last id. Without this the index would be
  // negative.
  if (target < 0) target += n;
  manager.SetDefaultAccount(ids[static_cast<size_t>(target)]);
}

}  // namespace

void CBelvorController::MySwitchToNextAccount(int step) { MoveDefault(step); }

void CBelvorController::MySwitchToLastAccount(int step) { MoveDefault(-static_cast<long>(step)); }

int CBelvorController::OnConfigChange(QYX_MsgQueueHelper::msgObject& /*msg*/) { return 0; }

void CBelvorController::LaunchAutoProvision() {
  // The parser's state from the last code match decides what is sent, so the dialled code must
  // have been matched before this call.
  CAutoPCodePaser& parser = GetParserInstance();
  const QYX_MsgQueueHelper::msgThread provision = msgGetThreadByName(msgthreads::kProvision);
  if (!parser.IsEnterByCfgCode()) {
    qyxTrace(2, "----------------auto provision not by code");
    msgPostMsgToThread(provision, msgids::kProvisionStart, kProvisionConfigured, 0);
    return;
  }
  const autop_info* record = parser.GetMatchedAutopData();
  if (record == nullptr) return;
  // Only the server address is traced, never the credentials or keys.
  const int length = static_cast<int>(strnlen(record->server_address, sizeof(record->server_address)));
  // The precision limits the output to the length strnlen found, so an address that fills its
  // whole field without a terminating zero is not read beyond the field.
  qyxTrace(2, "----------------auto provision by code, address = %.*s", length, record->server_address);
  // The record is sent as raw bytes, so the size and field order of autop_info are part of the
  // message format; changing the struct changes what the receiving process must expect.
  msgPostMsgToThreadEx(provision, msgids::kProvisionStart, kProvisionByCode, 0,
                       static_cast<int>(sizeof(*record)), record);
}

}  // namespace NS_BELVOR
