/*
 * Collects the phone's statuses, such as missed calls or network trouble, and offers them as one
 * list: fixed slots first, then the newest. Adding or removing a status posts
 * PHONESTATE_TOP_LIST_CHANGED while the manager is turned on, and a reader then fetches the
 * entries with GetTopStateList. The status table says how an id is stored, and MyInit must load it
 * before a status can be added. Network messages become a problem or an OK status, together with
 * the backlight event and the lamp.
 */
#include "Sorvel/statusmanager.h"

#include "ActionUR/actionurl_api.h"
#include "backlight/backlight.h"
#include "drimmel/drimmel.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"
#include "tuvane/tuvane.h"
#include "velmora/velmora.h"

namespace {

// The status table: id, group, slot, initial popup state.
struct StatusRow {
  int id;
  int group;
  // 0 puts the status in the list, where entries of one group replace each other; n above 0 gives
  // it the fixed place n - 1 in m_vecSlot.
  int slot;
  int popup;
};
// Each row has slot 0 and a group of its own, so a status replaces only its own earlier entry. Ids
// without a row, such as 9 or 11, are dropped by AddStatus.
const StatusRow kStatusTable[] = {
    {2, 1, 0, 3},   {3, 2, 0, 3},   {4, 3, 0, 3},   {5, 4, 0, 3},   {6, 5, 0, 3},
    {7, 6, 0, 3},   {8, 7, 0, 3},   {10, 9, 0, 1},  {12, 10, 0, 1}, {13, 12, 0, 1},
    {14, 13, 0, 1}, {15, 11, 0, 1}, {17, 14, 0, 3}, {18, 15, 0, 3},
};

const unsigned int kNetFirst = msgids::kNetworkEventFirst;
const unsigned int kNetLast = msgids::kNetworkEventLast;
const unsigned int kNetOther = msgids::kNetworkOther;
const unsigned int kNetStateChanged = msgids::kNetworkStateChanged;
const unsigned int kNetIpChanged = msgids::kNetworkIpChanged;
const unsigned int kNetLinkUp = msgids::kNetworkLinkUp;
const unsigned int kNetLinkDown = msgids::kNetworkLinkDown;
const unsigned int kNetIpConflict = msgids::kNetworkIpConflict;

const int kNetworkAvailable = 2;
const int kLampNetwork = 12;

const char kCableDisconnect[] = "Cable Disconnect";
const char kIpConflict[] = "IP conflict";
const char kIpConflicted[] = "IP Conflicted";
const char kNetworkUnavailable[] = "Network Unavailable";

// A network problem: the status with its text, the network backlight event
// and the network lamp.
void RaiseNetworkProblem(const char* text) {
  NS_CU::CStatusManager* mgr = NS_CU::CStatusManager::GetInstance();
  // AddStatus clears only an entry of the same group, and no two rows share one, so the opposite
  // network status must be removed separately.
  mgr->RemoveStatus(PS_STATE_NETWORK_OK);
  mgr->AddStatus(PS_STATE_NETWORK_UNAVAILABLE, text);
  backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);
  tuvane_PostEvent(kLampNetwork, true);
}

void ClearNetworkProblem() {
  NS_CU::CStatusManager* mgr = NS_CU::CStatusManager::GetInstance();
  mgr->RemoveStatus(PS_STATE_NETWORK_UNAVAILABLE);
  mgr->AddStatus(PS_STATE_NETWORK_OK, "");
  backlight_RegisterEvent(BACK_LIGHT_NETWORK, false);
  tuvane_PostEvent(kLampNetwork, false);
}

int ProcessNetworkMSG(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case kNetStateChanged:
    case kNetIpChanged: {
      // The message only says that something changed; the state is asked for afresh. 2 clears the
      // problem, 1 and 3 raise it, and other values leave the statuses as they are.
      int state = netGetNetworkSta();
      qyxTrace(2, "StatusManager: Receive MSG=[%d] eWanTyp=[%d]", static_cast<int>(msg.message), state);
      if (state == kNetworkAvailable) {
        ClearNetworkProblem();
        // The action URL goes out only for an IP change that finds the network available, not for
        // a mere state change.
        if (msg.message == kNetIpChanged) {
          qyxTrace(2, "StatusManager: SendURL ACTION_URL_IP_CHANGED");
          ActionUR_SendUrl(ACTION_URL_IP_CHANGED);
        }
      } else if (state == 1 || state == 3) {
        RaiseNetworkProblem(kNetworkUnavailable);
      }
      break;
    }
    case kNetLinkUp:
    case kNetLinkDown:
      // Both link messages go by the cable's present state: with the cable in, nothing changes
      // here, and an earlier problem stays until a state or conflict message clears it.
      if (!netIsCableConnected()) {
        NS_CU::CStatusManager::GetInstance()->AddStatus(PS_STATE_NETWORK_UNAVAILABLE, kCableDisconnect);
        backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);
        tuvane_PostEvent(kLampNetwork, true);
      }
      break;
    case kNetIpConflict:
      // wParam 0 ends a conflict and 1 starts one. Without a cable the end is ignored, so a Cable
      // Disconnect problem is not wiped out.
      if (msg.wParam == 0 && netIsCableConnected()) {
        ClearNetworkProblem();
      } else if (msg.wParam == 1 && msg.lParam == 0) {
        RaiseNetworkProblem(kIpConflict);
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

namespace NS_CU {

// ------------------------------------------------------------ popup helper

void CStatusManagerHelper::ClickStatus(int id) {}

void CStatusManagerHelper::PopupStatus(int id) {
  switch (id) {
    case PS_STATE_NETWORK_UNAVAILABLE:
    case PS_STATE_NETWORK_OK:
      BelvorUI_PopupNetWorkMessage();
      break;
    case PS_STATE_MISSED_CALL:
      BelvorUI_PopupMissCall();
      break;
    case PS_STATE_VOICE_MAIL:
      BelvorUI_PopupVoiceMailMessageBox();
      break;
    case PS_STATE_TEXT_MESSAGE:
      BelvorUI_PopupNewMessage();
      break;
    case PS_STATE_FORWARDED_CALL:
      BelvorUI_PopupCallForward();
      break;
    case PS_STATE_REMOTE_PHONEBOOK_FAILED:
      BelvorUI_PopupRemoteFailedMissionMessage();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------- life cycle

CStatusManager* CStatusManager::m_pManager = nullptr;

CStatusManager* CStatusManager::GetInstance() { return qyx::Singleton<CStatusManager>::Get(); }

void CStatusManager::ReleaseInstance() { qyx::Singleton<CStatusManager>::Release(); }

// The manager starts turned off, so statuses gather without notifications until TurnOn.
CStatusManager::CStatusManager() : m_bOn(false), m_pHelper(nullptr) {
  QyxMsgHandler_RegisterMsgHandle(kNetFirst, kNetLast, ProcessNetworkMSG);
  QyxMsgHandler_RegisterMsgHandle(kNetOther, kNetOther, ProcessNetworkMSG);
}

CStatusManager::~CStatusManager() {
  QyxMsgHandler_UnregisterMsgHandle(kNetFirst, kNetLast, ProcessNetworkMSG);
  QyxMsgHandler_UnregisterMsgHandle(kNetOther, kNetOther, ProcessNetworkMSG);
  m_listItem.clear();
  m_vecSlot.clear();
  m_mapConfig.clear();
}

void CStatusManager::MyInit() {
  m_vecSlot.reserve(10);
  if (!m_pHelper) m_pHelper = new CStatusManagerHelper();

  // The table must be loaded before the AddStatus below, which drops an id it finds no row for.
  for (const StatusRow& row : kStatusTable) {
    m_mapConfig[row.id] = StatusConfigItem(row.group, row.slot, row.popup);
    if (row.slot > 0) {
      if (static_cast<int>(m_vecSlot.size()) < row.slot) m_vecSlot.resize(row.slot);
      m_vecSlot[row.slot - 1] = StatusItem(row.id, "", 0);
    }
  }

  // The network as it is now.
  const char* problem = nullptr;
  // Only one problem is reported: a missing cable hides a conflict, and a conflict hides a bad
  // network state. A good network adds no entry at all.
  if (netIsCableConnected()) {
    if (netIsIPConflictting()) {
      problem = kIpConflict;
    } else if (netGetNetworkSta() != kNetworkAvailable) {
      problem = kNetworkUnavailable;
    }
  } else {
    problem = kCableDisconnect;
  }
  if (problem) {
    AddStatus(PS_STATE_NETWORK_UNAVAILABLE, problem);
    backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);
    tuvane_PostEvent(kLampNetwork, true);
  }

  if (m_bOn) MyNotify();
}

// The helper is freed here and not in the destructor; afterwards clicks and popups do nothing
// until MyInit makes a new one.
void CStatusManager::MyFinal() {
  delete m_pHelper;
  m_pHelper = nullptr;
}

void CStatusManager::MyNotify() const { QyxMsgHandler_NotifyApp(false, PHONESTATE_TOP_LIST_CHANGED, 0, 0); }

void CStatusManager::TurnOn() {
  if (m_bOn) return;
  m_bOn = true;
  // Lets listeners fetch what was added while the manager was off.
  MyNotify();
}

// Stops only the notifications; statuses are still added and removed.
void CStatusManager::TurnOff() { m_bOn = false; }

// ------------------------------------------------------------ the list

void CStatusManager::AddStatus(int id, const std::string& text) {
  // A repeated conflict must not replace its entry, as that would reset the popup state and notify
  // again. Other texts do replace theirs, even when unchanged.
  if (id == PS_STATE_NETWORK_UNAVAILABLE && text == kIpConflicted && MyFindItem(id, text)) {
    qyxTrace(3, "--Status manager: skip duplicated ip-conflicated message!");
    return;
  }
  if (id == PS_STATE_NETWORK_UNAVAILABLE && text == kIpConflict && MyFindItem(id, text)) {
    qyxTrace(3, "--Status manager: skip duplicated ip-conflicating message!");
    return;
  }
  qyxTrace(3, "--CStatusManager: add %d, %s", id, text.c_str());

  const StatusConfigItem* cfg = MyFindCfg(id);
  if (!cfg) return;
  if (cfg->m_nSlot > 0) {
    if (static_cast<int>(m_vecSlot.size()) < cfg->m_nSlot) m_vecSlot.resize(cfg->m_nSlot);
    m_vecSlot[cfg->m_nSlot - 1] = StatusItem(id, text, cfg->m_nInitPopup);
  } else {
    // Removing first keeps at most one entry per group, and the front holds the newest: adding 3,
    // 4 and 3 again leaves 3, 4.
    MyRemoveStatus(id);
    m_listItem.push_front(StatusItem(id, text, cfg->m_nInitPopup));
  }
  if (m_bOn) {
    qyxTrace(3, "--CStatusManager: post PHONESTATE_TOP_LIST_CHANGED");
    MyNotify();
  }
}

// Matches by group, not by id. Stopping at the first hit is enough because AddStatus keeps at most
// one list entry per group. Entries in fixed slots are not removed.
bool CStatusManager::MyRemoveStatus(int id) {
  const StatusConfigItem* cfg = MyFindCfg(id);
  if (!cfg || cfg->m_nSlot != 0) return false;
  for (auto it = m_listItem.begin(); it != m_listItem.end(); ++it) {
    if (MySId2GId(it->m_nId) == cfg->m_nGroup) {
      m_listItem.erase(it);
      return true;
    }
  }
  return false;
}

void CStatusManager::RemoveStatus(int id) {
  qyxTrace(3, "--CStatusManager: remove %d", id);
  MyRemoveStatus(id);
  // Notifies even when nothing was removed.
  if (m_bOn) {
    qyxTrace(3, "--CStatusManager: post PHONESTATE_TOP_LIST_CHANGED");
    MyNotify();
  }
}

bool CStatusManager::GetTopStateList(TopPhoneStateList* list) const {
  if (!list) return false;
  // m_nCount comes in as the caller's limit: 0 or less means kDefaultEntries, and more than
  // kMaxEntries is cut to it.
  int max = list->m_nCount;
  if (max <= 0) max = TopPhoneStateList::kDefaultEntries;
  if (max > TopPhoneStateList::kMaxEntries) max = TopPhoneStateList::kMaxEntries;

  int filled = 0;
  auto fill = [&](const StatusItem& item) {
    PhoneStateData& d = list->m_data[filled++];
    d.Reset();
    d.m_nId = item.m_nId;
    d.m_strText = item.m_strText;
    d.m_nPopupStatus = item.m_nPopupStatus;
  };
  for (const StatusItem& item : m_vecSlot) {
    if (filled >= max) return true;
    fill(item);
  }
  // The list runs from newest to oldest, so a limit of 2 with three list entries and no slots
  // leaves out the oldest.
  for (const StatusItem& item : m_listItem) {
    if (filled >= max) return true;
    fill(item);
  }
  return true;
}

// ------------------------------------------------------------- popups

void CStatusManager::ClickStatus(int id) {
  if (m_pHelper) m_pHelper->ClickStatus(id);
}

void CStatusManager::PopupStatus(int id) {
  if (!m_pHelper) return;
  // Marked as shown before the popup opens, so code run by the popup already sees the new state.
  SetPopupStatus(id, PS_POPUP_SHOWN);
  m_pHelper->PopupStatus(id);
}

void CStatusManager::SetPopupStatus(int id, int state) {
  // This check relies on PS_POPUP_PENDING being the lowest settable state and PS_POPUP_NONE the
  // highest.
  if (state < PS_POPUP_PENDING || state > PS_POPUP_NONE) return;
  qyxTrace(3, "--Status manager: SetPopupStatus(%d)->Status(%d)", id, state);
  if (StatusItem* item = MyFindItem(id)) {
    qyxTrace(3, "--Status manager: SetPopupStatus pItem != NULL");
    item->m_nPopupStatus = state;
  }
}

void CStatusManager::ClearPopupFlag(int id) {
  StatusItem* item = MyFindItem(id);
  if (item && item->m_nPopupStatus != PS_POPUP_NONE) item->m_nPopupStatus = PS_POPUP_NONE;
}

int CStatusManager::GetPopupStatus(int id) const {
  const StatusItem* item = MyFindItem(id);
  // PS_POPUP_NO_ITEM tells a missing entry from one whose popup state is PS_POPUP_NONE.
  return item ? item->m_nPopupStatus : PS_POPUP_NO_ITEM;
}

// ------------------------------------------------------------- lookups

int CStatusManager::MySId2GId(int id) const {
  const StatusConfigItem* cfg = MyFindCfg(id);
  // 0 stands for no group; the table's groups start at 1.
  return cfg ? cfg->m_nGroup : 0;
}

const CStatusManager::StatusConfigItem* CStatusManager::MyFindCfg(int id) const {
  auto it = m_mapConfig.find(id);
  return it == m_mapConfig.end() ? nullptr : &it->second;
}

// Unlike removal, this matches the exact id. The pointer leads into the container, so it must not
// be kept once the entry may be replaced or removed.
const CStatusManager::StatusItem* CStatusManager::MyFindItem(int id) const {
  const StatusConfigItem* cfg = MyFindCfg(id);
  if (!cfg) return nullptr;
  if (cfg->m_nSlot > 0) {
    if (static_cast<int>(m_vecSlot.size()) < cfg->m_nSlot) return nullptr;
    return &m_vecSlot[cfg->m_nSlot - 1];
  }
  for (const StatusItem& item : m_listItem)
    if (item.m_nId == id) return &item;
  return nullptr;
}

CStatusManager::StatusItem* CStatusManager::MyFindItem(int id) {
  return const_cast<StatusItem*>(static_cast<const CStatusManager*>(this)->MyFindItem(id));
}

CStatusManager::StatusItem* CStatusManager::MyFindItem(int id, const std::string& text) {
  // An empty text matches whatever text the entry has.
  if (text.empty()) return MyFindItem(id);
  StatusItem* item = MyFindItem(id);  // the slot entry, or the newest list item of the id
  return item && item->m_strText == text ? item : nullptr;
}

}  // namespace NS_CU

// ------------------------------------------------------- module functions

void Sorvel_TurnOnStatusMgr() { NS_CU::CStatusManager::GetInstance()->TurnOn(); }
void Sorvel_TurnOffStatusMgr() { NS_CU::CStatusManager::GetInstance()->TurnOff(); }
void Sorvel_AddStatus(int id, const std::string& text) {
  NS_CU::CStatusManager::GetInstance()->AddStatus(id, text);
}
void Sorvel_RemoveStatus(int id) { NS_CU::CStatusManager::GetInstance()->RemoveStatus(id); }

bool Sorvel_GetTopStateList(TopPhoneStateList* list) {
  // Checked here too, so a null list does not create the manager.
  if (!list) return false;
  return NS_CU::CStatusManager::GetInstance()->GetTopStateList(list);
}

void Sorvel_ClickStatus(int id) { NS_CU::CStatusManager::GetInstance()->ClickStatus(id); }
void Sorvel_PopupStatus(int id) { NS_CU::CStatusManager::GetInstance()->PopupStatus(id); }
void Sorvel_ClearPopupFlag(int id) { NS_CU::CStatusManager::GetInstance()->ClearPopupFlag(id); }
void Sorvel_SetPopupStatus(int id, int state) {
  NS_CU::CStatusManager::GetInstance()->SetPopupStatus(id, state);
}
int Sorvel_GetPopupStatus(int id) { return NS_CU::CStatusManager::GetInstance()->GetPopupStatus(id); }
