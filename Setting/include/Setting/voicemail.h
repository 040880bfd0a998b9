#pragma once
// Voice mail: the voice-mail numbers of accounts 0 to 3, the list of those
// accounts with their voice-mail counts, calling an account's voice mail,
// the message key, and the message-waiting indication (status 13, the shared
// message lamp, tone 9). GUI thread only.
#include <list>
#include <string>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"

namespace NS_SETTING {

struct VoiceMailConfigData {
  std::string m_strMailNumber;
  void Reset() { m_strMailNumber.clear(); }
};

// Position n stands for account n.
struct VoiceMailConfigListData {
  std::list<VoiceMailConfigData> m_listCfg;
  void Reset() { m_listCfg.clear(); }
};

struct VoiceMailInfoData {
  std::string m_strDisplayName;
  std::string m_strMailNumber;
  int m_nLineState = -1;  // the account's line state; -1 without account
  int m_nUnReadCount = 0;
  int m_nReadedCount = 0;
  void Reset() { *this = VoiceMailInfoData(); }
};

struct VoiceMailInfoListData {
  std::list<VoiceMailInfoData> m_listInfo;
  void Reset() { m_listInfo.clear(); }
};

// Number of accounts the lists cover (ids 0 to 3).
constexpr int kVoiceMailAccounts = 4;
constexpr int kVoiceMailStatusId = 13;
constexpr int kVoiceMailTone = 9;

class CVoiceMailModel {
 public:
  // Numbers of accounts 0 to 3, read whether or not the account exists.
  bool GetConfigList(VoiceMailConfigListData* list) const;
  // Entry n to account n, at most four; nothing announced.
  void SetConfigList(const VoiceMailConfigListData& list);
  // Four entries; a missing account is a reset entry (state -1).
  bool GetInfoList(VoiceMailInfoListData* list) const;
  // False (record untouched) for a null record or no such account.
  bool GetInfoByAccountId(VoiceMailInfoData* info, int id) const;
  bool GetMailNumberByAccountId(VoiceMailConfigData* data, int id) const;
};

class CVoiceMailController {
 public:
  static CVoiceMailController* GetInstance() { return qyx::Singleton<CVoiceMailController>::Get(); }
  static CVoiceMailController* Peek() { return qyx::Singleton<CVoiceMailController>::Peek(); }
  static void ReleaseInstance() { qyx::Singleton<CVoiceMailController>::Release(); }

  bool GetConfigList(VoiceMailConfigListData* list) const;
  void SetConfigList(const VoiceMailConfigListData& list);
  bool GetInfoList(VoiceMailInfoListData* list) const;
  // Calls the account's voice mail when it is registered (state 2 or 5) and
  // has a number.
  void ClickInfoByIndex(int id);
  // The message key: the voice mail of the first account in state 5, through
  // the main program's settings screens. False without model or list.
  bool OnMsgKeyPress();
  // 0x84A: wParam non-zero shows the indication (tone unless in a call),
  // 0 clears it; 1 for 0x84A, 0 for any other id.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CVoiceMailController>;
  CVoiceMailController() = default;
  ~CVoiceMailController() = default;

  CVoiceMailModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
