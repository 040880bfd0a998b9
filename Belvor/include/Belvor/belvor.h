#pragma once
// The idle screen's logic: a model of a few display flags that tells the GUI
// when one of them changes, and the controller through which the idle screen
// reads and sets them and reaches the status icons, the wallpaper and
// voice-mail lists, the accounts, DND, the main menu and the start of auto
// provisioning with a dialled code.
//
// GUI thread only; no locks.
#include <list>
#include <string>

#include "Account/account.h"
#include "qyx/singleton.h"

struct TopPhoneStateList;

namespace QYX_MsgQueueHelper {
class msgObject;
}

namespace NS_SETTING {
struct VoiceMailInfoListData;
}

namespace NS_BELVOR {

// Notifications to the GUI (QyxMsgHandler_NotifyApp, wParam 0, lParam the
// new value: 1 or 0 for a flag, the line or the account id). 609 has the
// number of the status manager's status-list notification; the GUI receives
// both under that id.
enum {
  BELVOR_MSG_VPN_CHANGED = 608,
  BELVOR_MSG_CURRENT_LINE_CHANGED = 609,
  BELVOR_MSG_BROADSOFT_CONTACT_CHANGED = 610,
  BELVOR_MSG_CALLLOG_CHANGED = 611,
  BELVOR_MSG_CONTACT_AND_CALLLOG_CHANGED = 612,
  BELVOR_MSG_HOT_DESKING_CHANGED = 613,
  BELVOR_MSG_CURRENT_ACCOUNT_CHANGED = 614,
};

// The idle shortcut keys ProcessShortcutKey acts on; every other value is
// ignored.
typedef int ShortcutKeyType;
enum {
  SHORTCUT_DND = 4,            // toggles DND
  SHORTCUT_NEXT_ACCOUNT = 7,   // the next usable account becomes the default
  SHORTCUT_ACCOUNT_UP = 15,    // the same
  SHORTCUT_ACCOUNT_DOWN = 16,  // the previous usable account becomes the default
};

class CBelvorModel {
 public:
  // Reads "VpnSwitch", "BeHaveBWDir", "BeHaveCallLog" and "BWCallLogandDir"
  // (not 0 is on), removes status 1 and, when the ring volume is 0, raises
  // status 7 (ring volume off).
  CBelvorModel();
  ~CBelvorModel();
  CBelvorModel(const CBelvorModel&) = delete;
  CBelvorModel& operator=(const CBelvorModel&) = delete;

  bool IsVpnOpen() const { return m_bVpnOpen; }
  int GetCurrentLine() const { return m_nCurrentLine; }
  bool IsBroadSoftContactUsed() const { return m_bBroadSoftContactUsed; }
  bool IsCallLogUsed() const { return m_bCallLogUsed; }
  bool IsContactAndCallLogOpen() const { return m_bContactAndCallLogOpen; }
  bool IsHotDeskingOpen() const { return m_bHotDeskingOpen; }
  int GetCurrentAccountId() const { return m_nCurrentAccountId; }

  // Each setter stores a changed value and notifies the GUI (608 .. 614);
  // an unchanged value sends nothing.
  void SetVpn(bool open);
  void SetCurrentLine(int line);
  void SetBroadSoftContactUsed(bool used);
  void SetCallLogUsed(bool used);
  void SetContactAndCallLog(bool open);
  void SetHotDesking(bool open);
  void SetCurrentAccoutId(int id);

 private:
  void MyInit();
  void MyFinal();

  bool m_bVpnOpen;
  int m_nCurrentLine;
  bool m_bBroadSoftContactUsed;
  bool m_bCallLogUsed;
  bool m_bContactAndCallLogOpen;
  bool m_bHotDeskingOpen;
  int m_nCurrentAccountId;
};

class CBelvorController {
 public:
  // The controller, made (and its model with it) on the first call.
  static CBelvorController* GetInstance();
  // Deletes the model and the controller; the next GetInstance makes both
  // again.
  static void ReleaseInstance();

  // Opens the main menu ("OpenMenu(menu_list.xml)" through the menu
  // controller); false without a menu controller or when it did not open.
  bool EnterMainMenu() const;

  // The status library's idle-screen icons.
  bool GetTopStateList(TopPhoneStateList* list) const;
  void ClickStatus(int id);
  void PopupStatus(int id);
  void ClearPopupFlag(int id);

  // The configured wallpaper, or the default one when none is configured or
  // the configured file does not exist.
  std::string GetCurrentWallpaper() const;
  // The settings library's voice-mail list; false for a null list.
  bool GetVoiceMailList(NS_SETTING::VoiceMailInfoListData* list) const;

  // The model's flags; without a model the getters answer false or 0 and
  // the setters do nothing.
  bool IsVpnOn() const;
  void SetVpn(bool open);
  int GetCurrentLine() const;
  void SetCurrentLine(int line);
  bool IsBroadSoftContactUsed() const;
  void SetBroadSoftContactUsed(bool used);
  bool IsCallLogUsed() const;
  void SetCallLogUsed(bool used);
  bool IsContactAndCallLogOpen() const;
  void SetContactAndCallLog(bool open);
  bool IsHotDeskingOpen() const;
  void SetHotDesking(bool open);

  // The account manager's default account (null when none) and setter.
  CAccount* GetDefaultAccount() const;
  void SetDefaultAccount(int id);
  // Appends the accounts other than direct IP and PSTN; true.
  bool GetAccountList(std::list<CAccount>& list) const;

  // SHORTCUT_DND toggles DND (when DND exists); SHORTCUT_NEXT_ACCOUNT and
  // SHORTCUT_ACCOUNT_UP switch to the next account, SHORTCUT_ACCOUNT_DOWN
  // to the previous one. Other types and the second argument are ignored.
  void ProcessShortcutKey(ShortcutKeyType type, int unused);
  // Makes the next (step 1) or previous (step -1) usable account other than
  // direct IP and PSTN the default, in account-id order, wrapping around.
  // Nothing happens for step 0, while the status manager does not exist, or
  // without a usable account. With no default the step starts before the
  // first account (1) or after the last (-1).
  void SwitchCurrentAccount(int step);

  // Does nothing (the controller registers no handler); 0.
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);

  // Starts auto provisioning after an auto-provision code was dialled:
  // message 0xB0001 to "Pentrow", wParam 0 for the built-in code, wParam 2
  // with the matched 620-byte server record for a configured one (nothing
  // is posted when a configured code left no record).
  void LaunchAutoProvision();

 private:
  CBelvorController();
  ~CBelvorController();
  CBelvorController(const CBelvorController&) = delete;
  CBelvorController& operator=(const CBelvorController&) = delete;

  // The model is made right after the controller and deleted before it.
  void MyInit();
  void MyFinal();
  void MySwitchToNextAccount(int step);
  void MySwitchToLastAccount(int step);

  CBelvorModel* m_pModel;
  static CBelvorController* m_pController;
  friend class qyx::Singleton<CBelvorController>;
  static constexpr auto kSingletonMirror = &m_pController;
};

}  // namespace NS_BELVOR
