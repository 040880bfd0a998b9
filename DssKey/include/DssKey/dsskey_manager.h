#pragma once
// The key manager: the one owner of the programmable keys in the GUI
// process. It creates and loads the line and memory banks, exports the key
// files to the INI mirror and announces the keys at start-up, keeps the 270
// remote-status bytes the SIP stack reports and applies them to the keys
// once the reports settle (300 ms after the last of a burst, at the latest
// 1000 ms after its first), follows configuration, account, network and
// browser messages, routes presses to the keys, answers the talk logic's
// shared-line questions and drives the key-bar lamp.
//
// GUI thread only: every handler, timer and query runs there; task-action
// results come back to the thread that first used the manager.
#include <cstdint>
#include <list>
#include <string>

#include "DssKey/dsskey_module.h"
#include "DssKey/dsskey_remote_keys.h"
#include "TaskAction/taskaction_callback.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "qyx/msgqueue.h"
#include "shared/msgids.h"

class CAccount;
class CBLFListParse;

// The summary of the BLF-list keys (section "BLFListValue", keys "LineKey"
// and "MemKey").
constexpr const char kDssKeyBlfListValuesFile[] = "/tmp/tmpBLFListValues";

// Messages of the programmable keys with the SIP stack and the browser.
namespace dsskeymsg {
constexpr unsigned int kSipFirst = 0xA0000;
constexpr unsigned int kSipLast = 0xA0029;
constexpr unsigned int kRemoteStatus = 0xA0012;    // extra: the remote-status array
constexpr unsigned int kSipAskRestart = 0xA001B;   // answered with kSipRestartAck
constexpr unsigned int kBlfListBody = 0xA0024;     // presence list of an account
constexpr unsigned int kQueryBlfStatus = 0x4000E;  // to the SIP stack
constexpr unsigned int kSipRestartAck = 0x40015;   // to the SIP stack
constexpr unsigned int kAccountState = 0x849;      // wParam account id, lParam old state
// The browser showed an XML object (wParam its type).
constexpr unsigned int kBrowserObject = xmlbrowsermsg::kElementShown;
// Configuration classes 2 (sent by the key page) and 10.
constexpr int kConfigDsskey = msgids::kConfigClassDsskey;
constexpr int kConfigDsskeyAnnounce = msgids::kConfigClassDsskeyOne;
constexpr int kConfigBroadsoftSwitch = 28;
constexpr int kConfigBlackListSwitch = 66;
constexpr int kSettleMs = 300;
constexpr int kCapMs = 1000;
}  // namespace dsskeymsg

class CDssKeyManager : public NS_TA::CTaskActionCallbackBase {
 public:
  CDssKeyManager();
  ~CDssKeyManager() override;

  void Init();
  bool OnSIPMSG(QYX_MsgQueueHelper::msgObject& msg);
  bool ProcessMessage(QYX_MsgQueueHelper::msgObject& msg);
  // Thread-timer expiry; ids are pointer-sized (the field addresses).
  bool OnTimer(std::intptr_t timerId);
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  CBaseModule* GetDssKeyModule(int moduleType) const;
  CBaseModule* GetLineKeyModule() const;
  CBaseModule* GetMemKeyModule() const;
  CDssKey* GetDsskeyInfo(int moduleType, int index) const;
  int GetAllDsskeyNum() const { return GetLineKeyNum() + GetMemKeyNum(); }
  CDssKey* GetDsskeyByArrayIndex(int i) const;
  CDssKey* GetDsskeyInfoByKeyIndex(int i) const;
  int KeyCodeToArrayIndex(int code) const { return DssKey_KeyCodeToArrayIndex(code); }
  std::list<DssKeyLogicData> GetDsskeyDataList(int moduleType) const;
  bool OnDsskeyClick(int index, int moduleType);

  CDssKey* GetUnboundLineDsskey(CAccount* account) const;
  CDssKeyBLA* GetFreeBLAKey(CAccount* account, int& count) const;
  CDssKeyBLA* GetFreeBLAKey(int accountId, int& count) const;
  void SetFreeBLAKey(int accountId, int n);
  int GetBLAIndex(CDssKeyBLA* key) const;
  CDssKeyBLA* GetBLAKeyByIndex(int accountId, int n) const;

  void HideDsskey(DssKey_Type code);
  void ResetBLFListDsskeyByLineId(int accountId);
  void ResetRemoteStatusByAccount(int accountId);
  void ReSetRemoteStatus(bool unused);
  void UpdateRemoteStatus();
  void QueryBLFStatus();
  bool BeLightDsskeyIcon() const;
  void LightDsskeyIcon(bool on);
  void CopyXMLConfigToINI(const std::string& path, bool isLineKeys);
  void SaveConfigToINI(int index, bool isLineKeys, const QYX_FileHelper::xmlElement* item);
  bool IsBroadsoftActive() const { return m_switches.broadsoftActive; }
  bool BlackListSwitch() const { return m_switches.blackListShow; }
  void InitModuleList();
  void InitModuleKeys();
  // Partial reload from a key list of size bytes; true when it was applied.
  bool UpdateKeysInfo(int unused, const char* list, std::size_t size, bool skip);

  // Fills the account's BLF-list keys from a parsed list: a full list fills
  // them in array order and resets those beyond it; a partial one updates
  // the next key monitoring the same value. Nothing for an unusable account.
  void UpDateBlfListRemoteStatus(int accountId, const CBLFListParse* parser);
  // Writes "%d=%s$" (key index + 1, value; each at most 44 characters) of
  // the bank's BLF-list keys with a value; bank 2 writes nothing.
  void WriteBlfListValuesToTmp(int bank, int unused);

  // The stored remote state of an array index (0 to 269); -1 outside.
  int GetRemoteState(int i) const;
  bool IsBLFQueryOn() const { return m_bBLFQuery; }
  // Test and benchmark read-outs: state applications since construction.
  int ApplyCount() const { return m_nApplyCount; }
  int BlfListResultCount() const { return m_nBlfListResults; }

 private:
  CDssKeyManager(const CDssKeyManager&) = delete;
  CDssKeyManager& operator=(const CDssKeyManager&) = delete;

  bool OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);
  bool OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg);
  void OnRemoteStatusReport(QYX_MsgQueueHelper::msgObject& msg);
  void OnBlfListBody(QYX_MsgQueueHelper::msgObject& msg);
  void PostToSipStack(unsigned int id);
  void UpdateLamp() { LightDsskeyIcon(BeLightDsskeyIcon()); }
  void PushSwitches();
  // The key of an array index as a shared-line key of the account, or null.
  CDssKeyBLA* BlaAt(int i, int accountId) const;

  unsigned char m_remoteStates[kDssKeyRemoteStatusCount];
  std::list<CBaseModule*> m_modules;
  bool m_bCapTimerRunning = false;
  bool m_bSettleTimerRunning = false;
  bool m_bBLFQuery = true;
  DssKeyDisplaySwitches m_switches;
  int m_nApplyCount = 0;
  int m_nBlfListResults = 0;
};

// The one manager, made on first use (use it first on the GUI thread).
CDssKeyManager* GetDsskeyManagerInstance();
