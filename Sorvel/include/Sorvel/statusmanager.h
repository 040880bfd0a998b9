#pragma once
// Phone status indications: the statuses shown as status-bar icons and
// idle-screen popups (DND, forward, missed calls, network problems ...).
// Subsystems raise and clear a status by its id; the GUI reads the newest
// ones with GetTopStateList and is told by PHONESTATE_TOP_LIST_CHANGED (609)
// that the list changed, while the manager is switched on. The manager also
// follows the network messages 0x2001..0x2005 itself.
//
// GUI thread only (the network handler runs there too); no locks.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Sorvel/sorvel_msg.h"
#include "qyx/singleton.h"

// Notification to the GUI: the status list changed (wParam 0, lParam 0).
enum { PHONESTATE_TOP_LIST_CHANGED = 609 };

// Status ids with a row in the status table.
enum {
  PS_STATE_DND = 2,
  PS_STATE_AUTO_ANSWER = 3,
  PS_STATE_FORWARD = 4,
  PS_STATE_RING_MUTE = 7,
  PS_STATE_VPN = 8,
  PS_STATE_NETWORK_UNAVAILABLE = 10,
  PS_STATE_NETWORK_OK = 11,  // no row: never stored
  PS_STATE_MISSED_CALL = 12,
  PS_STATE_VOICE_MAIL = 13,
  PS_STATE_TEXT_MESSAGE = 14,
  PS_STATE_FORWARDED_CALL = 15,
  PS_STATE_HEADSET = 17,
  PS_STATE_REMOTE_PHONEBOOK_FAILED = 18,
};

// Popup state of a raised status.
enum {
  PS_POPUP_NO_ITEM = 0,  // GetPopupStatus of an id that is not raised
  PS_POPUP_PENDING = 1,
  PS_POPUP_SHOWN = 2,
  PS_POPUP_NONE = 3,
};

// One status as the GUI reads it.
struct PhoneStateData {
  int m_nId;
  std::string m_strName;  // left empty by the status manager
  std::string m_strText;  // the status text
  int m_nPopupStatus;

  PhoneStateData() { Reset(); }
  void Reset() {
    m_nId = 0;
    m_strName.clear();
    m_strText.clear();
    m_nPopupStatus = 0;
  }
};

// Caller-owned list of the newest statuses. m_nCount is an input: the most
// entries wanted (0 or less: 5; more than 20: 20). GetTopStateList fills
// entries from index 0 and writes neither the count nor later entries.
struct TopPhoneStateList {
  enum { kMaxEntries = 20, kDefaultEntries = 5 };
  PhoneStateData m_data[kMaxEntries];
  int m_nCount;

  TopPhoneStateList() { Reset(); }
  void Reset() {
    for (PhoneStateData& d : m_data) d.Reset();
    m_nCount = 0;
  }
};

namespace NS_CU {

// Opens the GUI popups of the statuses.
class CStatusManagerHelper {
 public:
  void ClickStatus(int id);
  void PopupStatus(int id);
};

class CStatusManager {
 public:
  // A row of the status table without its id.
  struct StatusConfigItem {
    int m_nGroup;
    int m_nSlot;
    int m_nInitPopup;
    StatusConfigItem() { Reset(); }
    StatusConfigItem(int group, int slot, int popup) : m_nGroup(group), m_nSlot(slot), m_nInitPopup(popup) {}
    void Reset() { m_nGroup = m_nSlot = m_nInitPopup = 0; }
  };
  // One raised status.
  struct StatusItem {
    int m_nId;
    std::string m_strText;
    int m_nPopupStatus;
    StatusItem() { Reset(); }
    StatusItem(int id, const std::string& text, int popup)
        : m_nId(id), m_strText(text), m_nPopupStatus(popup) {}
    void Reset() {
      m_nId = 0;
      m_strText.clear();
      m_nPopupStatus = 0;
    }
  };

  // Created on first use: registers the network handler (0x2001..0x2005 and
  // 0x2008) and checks the network once. Switched off at first.
  static CStatusManager* GetInstance();
  // The manager when it exists, without creating it.
  static CStatusManager* PeekInstance() { return qyx::Singleton<CStatusManager>::Peek(); }
  static void ReleaseInstance();

  // On: announces the list once with 609; off: silent.
  void TurnOn();
  void TurnOff();
  bool IsTurnedOn() const { return m_bOn; }

  // Raise a status: an item of the same group is replaced and the new item
  // goes first with the table's initial popup state. Ids without a row are
  // ignored.
  void AddStatus(int id, const std::string& text);
  // Clear the newest item of the id's group; 609 while on, even when nothing
  // was removed.
  void RemoveStatus(int id);
  // Fill the caller's list; false for a null list.
  bool GetTopStateList(TopPhoneStateList* list) const;

  void ClickStatus(int id);
  // Marks the item shown and opens the id's popup.
  void PopupStatus(int id);
  // States outside 1..3 are ignored.
  void SetPopupStatus(int id, int state);
  void ClearPopupFlag(int id);
  // The item's popup state, 0 when the id is not raised.
  int GetPopupStatus(int id) const;

 private:
  CStatusManager();
  ~CStatusManager();
  CStatusManager(const CStatusManager&) = delete;
  CStatusManager& operator=(const CStatusManager&) = delete;

  void MyInit();
  void MyFinal();
  void MyNotify() const;
  bool MyRemoveStatus(int id);
  int MySId2GId(int id) const;
  const StatusConfigItem* MyFindCfg(int id) const;
  StatusItem* MyFindItem(int id);
  const StatusItem* MyFindItem(int id) const;
  StatusItem* MyFindItem(int id, const std::string& text);

  static CStatusManager* m_pManager;
  friend class qyx::Singleton<CStatusManager>;
  static constexpr auto kSingletonMirror = &m_pManager;

  std::map<int, StatusConfigItem> m_mapConfig;
  std::vector<StatusItem> m_vecSlot;
  std::list<StatusItem> m_listItem;  // newest first
  bool m_bOn;
  CStatusManagerHelper* m_pHelper;
};

}  // namespace NS_CU

// The module's status functions; each creates the status manager when it
// does not exist yet.
void Sorvel_TurnOnStatusMgr();
void Sorvel_TurnOffStatusMgr();
void Sorvel_AddStatus(int id, const std::string& text);
void Sorvel_RemoveStatus(int id);
// A null list answers false without creating anything.
bool Sorvel_GetTopStateList(TopPhoneStateList* list);
void Sorvel_ClickStatus(int id);
void Sorvel_PopupStatus(int id);
void Sorvel_ClearPopupFlag(int id);
void Sorvel_SetPopupStatus(int id, int state);
int Sorvel_GetPopupStatus(int id);
