/*
 * Owns the key banks, loads them, passes presses to their keys and keeps the remote states
 * current. Init creates the banks, so lookups find no key before it has run. State reports go into
 * one array and are applied when one of two timers fires, while BLF list bodies are parsed in a
 * task whose callback fills the list keys. Account, network and configuration messages reset,
 * query or replace keys. The state array and the key loops share one numbering: memory keys first,
 * then line keys.
 */
#include "DssKey/dsskey_manager.h"

#include <cstdio>
#include <cstring>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_blflist.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_modules.h"
#include "TaskAction/taskaction_api.h"
#include "qyx/ini.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "shared/msgids.h"
#include "velmora/velmora.h"

namespace {

// Upper bound of the loops over both banks. GetDsskeyByArrayIndex returns null past the last key,
// so fewer keys do no harm, but the loops also index m_remoteStates, so this must not exceed
// kDssKeyRemoteStatusCount.
constexpr int kArrayKeys = 22;

// XML browser objects that cover the key dialog.
bool BrowserObjectClosesDialog(long type) {
  switch (type) {
    case 1:   // TextMenu
    case 2:   // TextScreen
    case 3:   // InputScreen
    case 4:   // Directory
    case 5:   // Execute
    case 9:   // ImageScreen
    case 10:  // FormattedTextScreen
      return true;
    default:
      return false;
  }
}

}  // namespace

CDssKeyManager::CDssKeyManager() : m_switches(DssKeyDisplaySwitches::ReadFromConfig()) {
  std::memset(m_remoteStates, kDssKeyRemoteStatusInitial, sizeof(m_remoteStates));
}

// Timer ids are derived from the addresses of the two flags, so the timers must be stopped while
// this object still exists. The manager owns its modules and deletes them here.
CDssKeyManager::~CDssKeyManager() {
  timerKillThreadTimer(timerIdOf(&m_bSettleTimerRunning));
  timerKillThreadTimer(timerIdOf(&m_bCapTimerRunning));
  for (CBaseModule* module : m_modules) delete module;
  m_modules.clear();
}

// Built on the first call and shared by later callers, who must not delete it.
CDssKeyManager* GetDsskeyManagerInstance() {
  static CDssKeyManager manager;
  return &manager;
}

// ---- start-up -------------------------------------------------------------------------

void CDssKeyManager::InitModuleList() {
  // Banks are created once, so a repeated Init keeps the existing ones. The order below is a rule:
  // GetLineKeyModule takes the first entry and GetMemKeyModule the second.
  if (!m_modules.empty()) return;
  m_modules.push_back(new CLineKeyModule);
  m_modules.push_back(new CMemKeyModule);
  PushSwitches();
}

void CDssKeyManager::InitModuleKeys() {
  for (CBaseModule* module : m_modules) module->LoadFromFile();
}

// Can run again on a live manager. States and switches are reset before the keys load, and the SIP
// stack is asked for states only afterwards, when there are keys to receive the answer.
void CDssKeyManager::Init() {
  // Start from the initial states with no status timer armed.
  timerKillThreadTimer(timerIdOf(&m_bSettleTimerRunning));
  timerKillThreadTimer(timerIdOf(&m_bCapTimerRunning));
  m_bSettleTimerRunning = false;
  m_bCapTimerRunning = false;
  m_bBLFQuery = true;
  std::memset(m_remoteStates, kDssKeyRemoteStatusInitial, sizeof(m_remoteStates));
  m_switches = DssKeyDisplaySwitches::ReadFromConfig();
  InitModuleList();
  // InitModuleList pushes the switches only when it creates the banks. On a later Init this call
  // is what hands the freshly read values to the existing ones.
  PushSwitches();
  InitModuleKeys();
  QueryBLFStatus();
  CopyXMLConfigToINI(kDssKeyLineKeyFile, true);
  CopyXMLConfigToINI(kDssKeyMemKeyFile, false);
  msgBroadpostThreadMsg(msgids::kConfigChanged, dsskeymsg::kConfigDsskey, 0);
  msgBroadpostThreadMsg(msgids::kConfigChanged, dsskeymsg::kConfigDsskeyAnnounce, 0);
}

void CDssKeyManager::PushSwitches() {
  for (CBaseModule* module : m_modules) module->SetDisplaySwitches(m_switches);
}

// ---- messages -------------------------------------------------------------------------

void CDssKeyManager::PostToSipStack(unsigned int id) {
  const QYX_MsgQueueHelper::msgThread stack = msgGetThreadByName(msgthreads::kSipStack);
  if (stack != 0) msgPostMsgToThread(stack, id, 0, 0);
}

void CDssKeyManager::QueryBLFStatus() { PostToSipStack(dsskeymsg::kQueryBlfStatus); }

// Reports each message as taken, including ids without a case.
bool CDssKeyManager::OnSIPMSG(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case dsskeymsg::kRemoteStatus:
      OnRemoteStatusReport(msg);
      break;
    case dsskeymsg::kSipAskRestart:
      PostToSipStack(dsskeymsg::kSipRestartAck);
      break;
    case dsskeymsg::kBlfListBody:
      OnBlfListBody(msg);
      break;
    default:
      break;
  }
  return true;
}

// Stores a report and delays its effect, so a burst of reports leads to one update of the keys.
// Each report sets the settle timer again, while the cap timer is set only by the first of a
// burst. The cap thus limits how long a steady stream of reports can put off the update.
void CDssKeyManager::OnRemoteStatusReport(QYX_MsgQueueHelper::msgObject& msg) {
  const int size = msg.GetExtraSize();
  if (size <= 0 || msg.GetExtraData() == nullptr) {
    qyxTrace(2, "[DSSKEY] remote status report without data ignored");
    return;
  }
  // Only the bytes the report carries, and never more than the array holds.
  const int n = size < kDssKeyRemoteStatusCount ? size : kDssKeyRemoteStatusCount;
  // A short report replaces only the leading entries: one of 10 bytes changes states 0 to 9, and
  // the later ones keep their earlier values.
  std::memcpy(m_remoteStates, msg.GetExtraData(), static_cast<std::size_t>(n));
  m_bSettleTimerRunning = true;
  timerSetThreadTimer(timerIdOf(&m_bSettleTimerRunning), dsskeymsg::kSettleMs);
  if (!m_bCapTimerRunning) {
    m_bCapTimerRunning = true;
    timerSetThreadTimer(timerIdOf(&m_bCapTimerRunning), dsskeymsg::kCapMs);
  }
}

// Handles the manager's own two timers first and offers other ids to the banks. Whichever of the
// two fires first applies the stored states and cancels the other.
bool CDssKeyManager::OnTimer(std::intptr_t timerId) {
  bool* mine = nullptr;
  bool* other = nullptr;
  if (timerId == timerIdOf(&m_bSettleTimerRunning)) {
    mine = &m_bSettleTimerRunning;
    other = &m_bCapTimerRunning;
  } else if (timerId == timerIdOf(&m_bCapTimerRunning)) {
    mine = &m_bCapTimerRunning;
    other = &m_bSettleTimerRunning;
  }
  if (mine != nullptr) {
    *mine = false;
    timerKillThreadTimer(timerIdOf(mine));
    UpdateRemoteStatus();
    // The update just made covers what the other timer was waiting for; left armed, it would apply
    // the same states a second time.
    if (*other) {
      *other = false;
      timerKillThreadTimer(timerIdOf(other));
    }
    return true;
  }
  bool taken = false;
  // There is no early exit: each bank sees the tick even when an earlier one has taken it.
  for (CBaseModule* module : m_modules) {
    if (module->OnTimer(static_cast<unsigned>(timerId))) taken = true;
  }
  return taken;
}

// The result tells the caller whether the message was taken here.
bool CDssKeyManager::ProcessMessage(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case dsskeymsg::kAccountState:
      return OnLineStateChange(msg);
    case msgids::kNetworkLinkUp:
      m_bBLFQuery = true;
      QueryBLFStatus();
      return true;
    case msgids::kNetworkLinkDown:
      // While the link is down, account changes send no BLF query, and the states known so far are
      // dropped. Link-up lifts the block and asks again.
      m_bBLFQuery = false;
      ReSetRemoteStatus(true);
      return true;
    case msgids::kConfigChanged: {
      qyxTrace(2, "~~~~~OnConfigChange");
      const bool result = OnConfigChange(msg);
      qyxTrace(2, "~~~~~OnConfigChange end");
      return result;
    }
    case dsskeymsg::kBrowserObject:
      if (BrowserObjectClosesDialog(static_cast<long>(msg.wParam))) {
        qyxTrace(2, "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$Dsskey");
        dsskeyUI_DestroyDsskeyDlg();
      }
      return true;
    default:
      // 0xA0024 reaches this handler too; the SIP handler takes it.
      return false;
  }
}

// For a key change, lParam separates a reload of all banks from a partial update whose changed
// keys are listed in the extra data. The two switch cases each pass on one display switch and hide
// the keys it governs.
bool CDssKeyManager::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(2, "[DSSKEY][******] CDssKeyManager::OnConfigChange msg.wParam=%d lParam=%d",
           static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
  switch (static_cast<int>(msg.wParam)) {
    case dsskeymsg::kConfigDsskey:
      if (static_cast<int>(msg.lParam) == msgids::kConfigAll) {
        InitModuleKeys();
        UpdateLamp();
        return true;
      }
      // A partial update without a list has nothing to apply.
      if (msg.GetExtraSize() <= 0) return false;
      UpdateKeysInfo(-1, msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize()), false);
      UpdateLamp();
      return true;
    case dsskeymsg::kConfigBroadsoftSwitch:
      // Only this field is taken from the configuration; the blacklist switch waits for its own
      // message.
      m_switches.broadsoftActive = DssKeyDisplaySwitches::ReadFromConfig().broadsoftActive;
      PushSwitches();
      // Hiding replaces the keys with N/A keys. Turning the switch on again only pushes the flag
      // and restores no key here.
      if (!m_switches.broadsoftActive) {
        HideDsskey(DT_BSGROUP);
        UpdateLamp();
      }
      return true;
    case dsskeymsg::kConfigBlackListSwitch:
      m_switches.blackListShow = DssKeyDisplaySwitches::ReadFromConfig().blackListShow;
      PushSwitches();
      if (!m_switches.blackListShow) {
        HideDsskey(DT_LOCALGROUP);
        UpdateLamp();
      }
      return false;
    default:
      return false;
  }
}

// An account that is no longer usable first loses the data of its BLF list and BLA keys. Only then
// are new states requested and the banks told, so they see the keys already cleared.
bool CDssKeyManager::OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(2, "[DSSKEY][******] CDssKeyManager::OnLineStateChange msg.wParam=%d msg.lParam=%d",
           static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
  const int id = static_cast<int>(msg.wParam);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(id);
  if (account == nullptr) return false;
  if (!account->IsAccountUsable()) {
    ResetBLFListDsskeyByLineId(id);
    ResetRemoteStatusByAccount(id);
  }
  // m_bBLFQuery is false between link-down and link-up, which holds the query back.
  if (m_bBLFQuery) QueryBLFStatus();
  for (CBaseModule* module : m_modules) module->OnLineStateChange(msg);
  return true;
}

void CDssKeyManager::OnBlfListBody(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(2, "[DSSKEY]: PHONE_MSG_BLF_LIST_UPDATE");
  std::string body;
  if (!DssKey_GetBLFListBody(static_cast<long>(msg.lParam), msg.GetExtraData(), msg.GetExtraSize(), &body))
    return;
  // The parse runs as an asynchronous task that reports to OnTaskActionCallback. The reference
  // taken here is released exactly once: in that callback if the task was queued, or below if it
  // was not.
  auto* action = NS_TA::CreateObject<CLocalFileOperation>(body, true);  // our one reference
  // The account id travels with the task, because the callback receives only the action and needs
  // to know whose keys to update.
  action->SetBLFListLine(static_cast<int>(msg.wParam));
  action->SetRead(true);
  action->SetSync(false);
  action->SetCallback(this);
  if (!TaskAction_ExecAction(action)) {
    qyxTrace(1, "[DSSKEY] the BLF list parse could not be queued");
    action->Release();
  }
}

// Completes what OnBlfListBody started. The keys are updated before the summaries are written,
// since the summaries are built from the values in the keys.
void CDssKeyManager::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  qyxTrace(3, "CDssKeyManager::OnTaskActionCallback begin");
  auto* parse = dynamic_cast<CLocalFileOperation*>(action);
  if (parse == nullptr) return;
  // A body without the list part changes no key.
  if (parse->ParsedList()) {
    UpDateBlfListRemoteStatus(parse->GetBLfListLine(), parse->GetBLFListParse());
    WriteBlfListValuesToTmp(DMT_LINEKEY_MODULE, 0);
    WriteBlfListValuesToTmp(DMT_MEMKEY_MODULE, 0);
    // WriteBlfListValuesToTmp returns at once for this bank, as it accepts only line and memory
    // keys.
    WriteBlfListValuesToTmp(DMT_EXPKEY_MODULE, 0);
  }
  // Our reference, taken when the parse was handed over.
  parse->Release();
  // Counts finished parses, including those whose body held no list.
  ++m_nBlfListResults;
}

// ---- banks and keys -------------------------------------------------------------------

CBaseModule* CDssKeyManager::GetDssKeyModule(int moduleType) const {
  for (CBaseModule* module : m_modules) {
    if (module->GetModuleType() == moduleType) return module;
  }
  return nullptr;
}

// Relies on InitModuleList adding the line key bank first.
CBaseModule* CDssKeyManager::GetLineKeyModule() const {
  return m_modules.empty() ? nullptr : m_modules.front();
}

// Relies on the memory key bank being the second one added.
CBaseModule* CDssKeyManager::GetMemKeyModule() const {
  if (m_modules.size() < 2) return nullptr;
  return *std::next(m_modules.begin());
}

CDssKey* CDssKeyManager::GetDsskeyInfo(int moduleType, int index) const {
  CBaseModule* module = GetDssKeyModule(moduleType);
  return module == nullptr ? nullptr : module->GetDSSKey(index);
}

// Maps the common numbering to a bank and an index within it. With 10 memory keys, i = 9 is the
// last memory key and i = 12 is line key 2. Remote states use the same numbering, so a change here
// would give keys the wrong state.
CDssKey* CDssKeyManager::GetDsskeyByArrayIndex(int i) const {
  if (i < 0 || i >= GetAllDsskeyNum()) return nullptr;
  if (i < GetMemKeyNum()) return GetDsskeyInfo(DMT_MEMKEY_MODULE, i);
  return GetDsskeyInfo(DMT_LINEKEY_MODULE, i - GetMemKeyNum());
}

// Same mapping as GetDsskeyByArrayIndex, but with a fixed limit of 30 instead of the real number
// of keys. An index past the end of the line keys still gives null, through the range check in
// GetDSSKey.
CDssKey* CDssKeyManager::GetDsskeyInfoByKeyIndex(int i) const {
  if (i < 0 || i >= 30) return nullptr;
  if (i < GetMemKeyNum()) return GetDsskeyInfo(DMT_MEMKEY_MODULE, i);
  return GetDsskeyInfo(DMT_LINEKEY_MODULE, i - GetMemKeyNum());
}

// Bank types other than line and memory keys yield an empty list, as does a bank that has not been
// created.
std::list<DssKeyLogicData> CDssKeyManager::GetDsskeyDataList(int moduleType) const {
  std::list<DssKeyLogicData> list;
  if (moduleType != DMT_LINEKEY_MODULE && moduleType != DMT_MEMKEY_MODULE) return list;
  CBaseModule* module = GetDssKeyModule(moduleType);
  if (module != nullptr) module->SetDataListToUI(list);
  return list;
}

// Presses on expansion keys are refused here. For the other banks the result is the key's own
// answer, so false can also mean that the key declined the press.
bool CDssKeyManager::OnDsskeyClick(int index, int moduleType) {
  if (index < 0 || moduleType == DMT_EXPKEY_MODULE) return false;
  CBaseModule* module = GetDssKeyModule(moduleType);
  if (module == nullptr) return false;
  CDssKey* key = module->GetDSSKey(index);
  if (key == nullptr) return false;
  qyxTrace(2, "[Dsskey]::OnKeyPress===Module[%d]===Type[%d]===Index[%d]", moduleType, key->GetDsskeyType(),
           key->GetDsskeyIndex());
  return key->OnKeyPress();
}

// Banks are asked in list order, so a free line key is preferred to a memory key set up for the
// same account.
CDssKey* CDssKeyManager::GetUnboundLineDsskey(CAccount* account) const {
  if (account == nullptr) return nullptr;
  for (CBaseModule* module : m_modules) {
    if (CDssKey* key = module->GetUnboundLineDsskey(account)) return key;
  }
  return nullptr;
}

void CDssKeyManager::HideDsskey(DssKey_Type code) {
  for (CBaseModule* module : m_modules) module->HideDsskey(code);
}

void CDssKeyManager::ResetBLFListDsskeyByLineId(int accountId) {
  for (CBaseModule* module : m_modules) module->ResetBLFListDsskeyByLineId(accountId);
}

// The first argument is not used. A result of 0 from the update still counts as success; only a
// negative one fails.
bool CDssKeyManager::UpdateKeysInfo(int, const char* list, std::size_t size, bool skip) {
  if (skip) return false;
  return DssKey_UpdateKeysInfo(list, size, GetLineKeyModule(), GetMemKeyModule()) >= 0;
}

void CDssKeyManager::CopyXMLConfigToINI(const std::string& path, bool isLineKeys) {
  DssKey_CopyXMLConfigToINI(path, isLineKeys);
}

void CDssKeyManager::SaveConfigToINI(int index, bool isLineKeys, const QYX_FileHelper::xmlElement* item) {
  DssKey_SaveConfigToINI(index, isLineKeys, item);
}

// ---- remote states --------------------------------------------------------------------

int CDssKeyManager::GetRemoteState(int i) const {
  if (i < 0 || i >= kDssKeyRemoteStatusCount) return -1;
  return m_remoteStates[i];
}

// Hands each key the state stored under its array number, then sets the key icon from the result.
// Called when the settle or cap timer fires.
void CDssKeyManager::UpdateRemoteStatus() {
  ++m_nApplyCount;
  qyxTrace(2, "[DSSKEY]RemoteStatus Begin:");
  for (int i = 0; i < kArrayKeys; ++i) {
    std::printf("%d ", m_remoteStates[i]);
    if ((i + 1) % 10 == 0) std::printf("\n");
  }
  std::printf("\n");
  std::fflush(stdout);
  qyxTrace(2, "[DSSKEY]RemoteStatus end");
  for (int i = 0; i < kArrayKeys; ++i) {
    auto* key = dynamic_cast<CDssKeyBindSession*>(GetDsskeyByArrayIndex(i));
    // Empty positions and keys that cannot bind a session fail the cast. BLF list keys are left
    // out because their state comes from the parsed list in UpDateBlfListRemoteStatus.
    if (key == nullptr || key->GetDsskeyType() == DT_BLFLIST) continue;
    if (key->GetDsskeyType() == DT_BLA) {
      CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(key->GetRealAccount());
      // A BLA key whose account is missing or unusable keeps its present state, so a stored report
      // cannot undo the reset made by ResetRemoteStatusByAccount.
      if (account == nullptr || !account->IsAccountUsable()) {
        qyxTrace(2, "[DSSKEY] [***Warning***] UpdateRemoteStatus: account is unregistered!");
        continue;
      }
    }
    key->UpdateRemoteStatus(static_cast<char>(m_remoteStates[i]));
  }
  const bool light = BeLightDsskeyIcon();
  qyxTrace(2, "=======CDssKeyManager::UpdateRemoteStatus BeLightDsskeyIcon =[%d]", light ? 1 : 0);
  LightDsskeyIcon(light);
}

void CDssKeyManager::ResetRemoteStatusByAccount(int accountId) {
  if (accountId < 0 || accountId >= CAccountManager::GetInstance().GetAccountNum(true)) return;
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKeyBLA* key = BlaAt(i, accountId);
    if (key == nullptr) continue;
    // The array is changed along with the key; otherwise the next UpdateRemoteStatus could bring
    // the old state back.
    m_remoteStates[i] = CN_BLA_STATUS_UNKOWN;
    key->UpdateRemoteStatus(static_cast<char>(CN_BLA_STATUS_UNKOWN));
  }
}

// Puts the array and the remotely controlled keys back to the initial state. BLF list keys are
// reset through ResetDsskeyInfo instead of being given a status. The argument has no effect.
void CDssKeyManager::ReSetRemoteStatus(bool) {
  std::memset(m_remoteStates, kDssKeyRemoteStatusInitial, sizeof(m_remoteStates));
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKey* key = GetDsskeyByArrayIndex(i);
    if (key == nullptr || !key->IsStatusCtrlByRemote()) continue;
    if (auto* list = dynamic_cast<CDssKeyBLFList*>(key)) {
      list->ResetDsskeyInfo();
    } else {
      key->UpdateRemoteStatus(static_cast<char>(kDssKeyRemoteStatusInitial));
    }
  }
}

// One key is enough to light the icon: a BLA key in any state but idle, or a BLF key whose state
// is not 0.
bool CDssKeyManager::BeLightDsskeyIcon() const {
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKey* key = GetDsskeyByArrayIndex(i);
    if (auto* bla = dynamic_cast<CDssKeyBLA*>(key)) {
      if (bla->GetRemoteStatus() != CN_BLA_STATUS_IDLE) return true;
    } else if (auto* blf = dynamic_cast<CDssKeyBLFBase*>(key)) {
      if (blf->GetRemoteStatus() != 0) return true;
    }
  }
  return false;
}

void CDssKeyManager::LightDsskeyIcon(bool on) { dsskeyUI_OnDsskeyBtnStatusChange(on); }

// ---- shared-line appearances ----------------------------------------------------------

CDssKeyBLA* CDssKeyManager::BlaAt(int i, int accountId) const {
  auto* key = dynamic_cast<CDssKeyBLA*>(GetDsskeyByArrayIndex(i));
  return key != nullptr && key->GetLineID() == accountId ? key : nullptr;
}

CDssKeyBLA* CDssKeyManager::GetFreeBLAKey(CAccount* account, int& count) const {
  // With a null account, count is left as the caller set it.
  if (account == nullptr) return nullptr;
  return GetFreeBLAKey(account->GetAccountId(), count);
}

// On success, count is the key's place among the account's BLA keys, starting at 1; otherwise it
// is their total. With three keys of which the second is idle, it returns that key and 2; with
// none idle, null and 3.
CDssKeyBLA* CDssKeyManager::GetFreeBLAKey(int accountId, int& count) const {
  count = 0;
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKeyBLA* key = BlaAt(i, accountId);
    if (key == nullptr) continue;
    ++count;
    if (key->GetRemoteStatus() == CN_BLA_STATUS_IDLE) return key;
  }
  return nullptr;
}

// n starts at 1, as in GetBLAIndex, so 0 or a number above the account's BLA key count gives null.
CDssKeyBLA* CDssKeyManager::GetBLAKeyByIndex(int accountId, int n) const {
  int seen = 0;
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKeyBLA* key = BlaAt(i, accountId);
    if (key != nullptr && ++seen == n) return key;
  }
  return nullptr;
}

// Changes the key alone. m_remoteStates keeps the last report, which the next UpdateRemoteStatus
// applies again.
void CDssKeyManager::SetFreeBLAKey(int accountId, int n) {
  CDssKeyBLA* key = GetBLAKeyByIndex(accountId, n);
  if (key == nullptr) return;
  qyxTrace(2, "~~~~~~~~~~~~~~~UpdateRemoteStatus~~~~~~~~~~~~~~~~~");
  key->UpdateRemoteStatus(static_cast<char>(CN_BLA_STATUS_IDLE));
}

// Inverse of GetBLAKeyByIndex. Places start at 1, which leaves 0 to mean that the key is null or
// not among the array keys.
int CDssKeyManager::GetBLAIndex(CDssKeyBLA* key) const {
  if (key == nullptr) return 0;
  int seen = 0;
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKeyBLA* other = BlaAt(i, key->GetLineID());
    if (other == nullptr) continue;
    ++seen;
    if (other == key) return seen;
  }
  return 0;
}

// ---- BLF list -------------------------------------------------------------------------

void CDssKeyManager::UpDateBlfListRemoteStatus(int accountId, const CBLFListParse* parser) {
  qyxTrace(2, "------------UpDateBlfListRemoteStatus, line id = %d", accountId);
  if (parser == nullptr) return;
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
  if (account != nullptr && !account->IsAccountUsable()) {
    qyxTrace(2, "-------------account is not usable");
    return;
  }
  int n = 0;
  for (int i = 0; i < kArrayKeys; ++i) {
    CDssKey* key = GetDsskeyByArrayIndex(i);
    if (key == nullptr || key->GetDsskeyType() != DT_BLFLIST) continue;
    auto* list = dynamic_cast<CDssKeyBLFList*>(key);
    if (list == nullptr) continue;
    qyxTrace(2, "--------BLF List index = %d", list->GetDsskeyIndex());
    if (list->GetLineID() != accountId) continue;
    const BLF_DATE* entry = parser->GetInfo(n);
    if (entry == nullptr) {
      // A full list of two entries on three keys fills the first two and clears the third. A
      // partial list says nothing about further keys, so they stay as they are.
      if (parser->IfFullList()) list->ResetDsskeyInfo();
      continue;
    }
    // n does not advance here, so the entry waits for a later key. With keys A, B, C and a partial
    // list holding only B, A is passed over, B is updated and C is left alone.
    if (!parser->IfFullList() && entry->value != list->GetValue()) continue;
    qyxTrace(2, "--------BLF List: label = %s, value = %s, extension = %s", entry->label.c_str(),
             entry->value.c_str(), entry->extension.c_str());
    list->SetLabel(entry->label);
    list->SetValue(entry->value);
    list->SetExt(entry->extension);
    list->UpdateRemoteStatus(entry->status);
    ++n;
  }
  const bool light = BeLightDsskeyIcon();
  qyxTrace(2, "=======CDssKeyManager::UpDateBlfListRemoteStatus BeLightDsskeyIcon =[%d]", light ? 1 : 0);
  LightDsskeyIcon(light);
}

// Writes one line of text for the bank, joining its non-empty list values. Key numbers start at 1,
// so value 2001 on the key at index 2 becomes 3=2001$.
void CDssKeyManager::WriteBlfListValuesToTmp(int bank, int) {
  if (bank != DMT_LINEKEY_MODULE && bank != DMT_MEMKEY_MODULE) return;
  CBaseModule* module = GetDssKeyModule(bank);
  if (module == nullptr) return;
  std::string text;
  for (int i = 0; i < module->KeyCount(); ++i) {
    auto* list = dynamic_cast<CDssKeyBLFList*>(module->GetDSSKey(i));
    if (list == nullptr || list->GetValue().empty()) continue;
    std::string entry = std::to_string(i + 1) + "=" + list->GetValue() + "$";
    // The limit of 44 characters covers the whole entry, with key number and separators, not just
    // the value.
    if (entry.size() > 44) entry.resize(44);
    text += entry;
  }
  if (!qyxSetProfileString(kDssKeyBlfListValuesFile, "BLFListValue",
                           bank == DMT_LINEKEY_MODULE ? "LineKey" : "MemKey", text.c_str())) {
    qyxTrace(1, "[DSSKEY] the BLF-list summary was not written");
  }
}
