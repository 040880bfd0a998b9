#pragma once
// Text messages: the store of received, drafted, sending and sent messages
// (/config/data/text_message_list.xml), the unread counts per receiving
// user, the message icon (status 14), the shared message lamp (event 8) and
// the arrival tone, receiving from and sending through the SIP accounts, and
// the message pages. GUI thread only.
//
// Groups: 1 inbox, 2 drafts, 3 outbox (sent, result not known yet), 4 sent
// box; each holds at most 50 messages, newest first. Received texts are never
// traced, only their length and sender.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"

class CAccount;

namespace NS_SETTING {

// A message the GUI drafts or sends.
struct TextMsgSendItemData {
  int m_nAccountId = 0;
  std::string m_strText;
  // A user name, "user@server" or a full "sip:" URI.
  std::string m_strTo;
  int m_nTime = 0;
};

// One row of a group page.
struct TextMsgItemSimpData {
  std::string m_strName;
  std::string m_strIconPath;
  std::string m_strTime;
  int m_nGType = 0;
};

// A group page: the caller sets the window, the model the rows and total.
struct TextMsgSimpListData {
  std::list<TextMsgItemSimpData> m_listMessage;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

// One message opened.
struct TextMsgItemDetailData {
  std::string m_strFromName;
  std::string m_strFromUserName;
  std::string m_strFromServer;
  std::string m_strToName;
  std::string m_strToUserName;
  std::string m_strToServer;
  std::string m_strText;
  std::string m_strIconPath;
  std::string m_strTime;
  int m_nGType = 0;
};

struct AccountTextMsgData {
  std::string m_strName;
  int m_nUnReadCount = 0;
};

struct AccountTextMsgListData {
  std::list<AccountTextMsgData> m_listData;
};

// Group numbers and the largest group.
constexpr int kTextMsgInbox = 1;
constexpr int kTextMsgDraft = 2;
constexpr int kTextMsgOutbox = 3;
constexpr int kTextMsgSent = 4;
constexpr int kTextMsgGroupMax = 50;
// The save timer (thread timer id) and its period.
constexpr std::intptr_t kTextMsgSaveTimerId = 0x11177;
constexpr int kTextMsgSavePeriodMs = 5000;
// The status icon, lamp event and arrival tone.
constexpr int kTextMsgStatusId = 14;
constexpr int kMessageLampEvent = 8;
constexpr int kTextMsgTone = 10;

// The group of a page's click action ("OpenSubPage(text_message_inbox)" 1,
// "..._draftbox)" 2, "..._outbox)" 3, "..._sentbox)" 4); 0 for anything else.
int TextMessageGroupOfAction(const std::string& action);

// The store file's logical path.
const char* TextMessageFilePath();

class CTextMessageModel {
 public:
  enum StatusType { STATUS_UNREAD = 1, STATUS_READ = 2 };

  struct ItemData {
    std::string m_strFromName;
    std::string m_strFromUserName;
    std::string m_strFromServer;
    std::string m_strToName;
    std::string m_strToUserName;
    std::string m_strToServer;
    std::string m_strText;
    int m_nTime = 0;
    int m_nGType = 0;
    int m_nSType = 0;
  };

  // Loads the store and shows the unread state.
  CTextMessageModel();
  // Saves the store when it is dirty.
  ~CTextMessageModel();
  CTextMessageModel(const CTextMessageModel&) = delete;
  CTextMessageModel& operator=(const CTextMessageModel&) = delete;

  // The group's rows in the record's window; an empty group answers true
  // with no rows and a total of 0. False for a null record, a group outside
  // 1 to 4 or a window the paging helper refuses.
  bool GetMessageList(TextMsgSimpListData* list, int group) const;
  // Group index of the first unread inbox message, else of the last inbox
  // message; -1 for an empty inbox.
  int GetFirstUnReadInMessageIndex() const;
  bool GetAccountMsgList(AccountTextMsgListData* list) const;
  // Details; an unread inbox message becomes read (counts, icon, lamp, store).
  bool GetMessageDetail(TextMsgItemDetailData* detail, int group, int index);
  // Stores a send record in group/status; the insertion result or -1.
  int AddMessage(const TextMsgSendItemData& data, int group, int status);
  // Moves the indexed message to another group; false when not found.
  bool UpdateMessageGType(int group, int index, int newGroup);
  bool RemoveMessage(int group, int index);
  bool RemoveMessageList(int group, const std::list<int>& indexes);
  bool RemoveAllMessage(int group);
  // Stores a message (received or loaded from the GUI): icon, tone and lamp
  // for an unread inbox message; the insertion result or -1.
  int AddDetailMessage(const ItemData& item);
  int GetTotalUnRead() const;
  int GetAccountUnRead(int accountId) const;
  // The save timer's expiry: 1 when it was this model's timer.
  int HandleTimeoutMessage(const QYX_MsgQueueHelper::msgObject& msg);

  // Sending: the message last handed to an account moves to the sent box
  // when the send result reports success.
  void SetLastSent(const ItemData* item) { m_pLastSent = item; }
  // The item the last successful insertion stored (valid until removed).
  const ItemData* LastInserted() const { return m_pLastInserted; }
  // The result of the last send (lParam 0 success); true when a message moved.
  bool OnSendResult(bool success);
  // The message of a group index; null when none.
  const ItemData* FindItem(int group, int index) const;

  bool IsDirty() const { return m_bDirty; }
  // Writes the store when dirty; true when written.
  bool SaveNow() { return MySaveConfigFile(); }
  // Number of messages of a group; of all messages.
  int CountGroup(int group) const;
  int CountAll() const { return static_cast<int>(m_listItems.size()); }

 private:
  bool MyLoadConfigFile();
  bool MySaveConfigFile();
  int MyInsertItem(const ItemData& item);
  std::list<ItemData*>::iterator MyFindItem(int group, int index);
  std::list<ItemData*>::const_iterator MyFindItem(int group, int index) const;
  static std::string MyGetIconPath(int group, int status);
  void MyID2TMSD(const ItemData& item, TextMsgItemSimpData* row) const;
  void MyID2TMIDD(const ItemData& item, TextMsgItemDetailData* detail) const;
  bool MyTMDID2ID(const TextMsgSendItemData& data, int group, int status, ItemData* item) const;
  std::string MyGetDisplayName(const std::string& user, const std::string& server) const;
  void MyAddUnReadToAccount(const std::string& user, int change);
  int MyGetAccountUnRead(const std::string& user) const;
  int MyGetTotalUnRead() const;
  void MyCheckUnRead();
  void MyDeleteItem(std::list<ItemData*>::iterator it);
  void MySetDirty();
  bool MyGetDirty() const { return m_bDirty; }

  std::list<ItemData*> m_listItems;
  std::map<std::string, int> m_mapUnRead;
  bool m_bDirty = false;
  const ItemData* m_pLastSent = nullptr;
  const ItemData* m_pLastInserted = nullptr;
};

class CTextMessageController {
 public:
  static CTextMessageController* GetInstance() { return qyx::Singleton<CTextMessageController>::Get(); }
  static CTextMessageController* Peek() { return qyx::Singleton<CTextMessageController>::Peek(); }
  static void ReleaseInstance() { qyx::Singleton<CTextMessageController>::Release(); }

  bool GetMessageList(TextMsgSimpListData* list, const std::string& action) const;
  bool GetMessageDetail(TextMsgItemDetailData* detail, const std::string& action, int index);
  int GetFirstUnReadInMessageIndex() const;
  bool GetAccountMsgList(AccountTextMsgListData* list) const;
  // Copies of every account but the special ones; false for a null list.
  bool GetAccountList(std::list<CAccount>* list) const;
  int AddDraftMessage(const TextMsgSendItemData& data);
  // Stores the message in the outbox and hands it to its account; false
  // when it could not be stored, there is no such account or the account
  // refused it (the message then stays in the outbox).
  int SendTheMessage(const TextMsgSendItemData& data);
  bool RemoveMessage(const std::string& action, int index);
  bool RemoveMessageList(const std::string& action, const std::list<int>& indexes);
  bool RemoveAllMessage(const std::string& action);
  int GetTotalUnRead() const;
  int GetAccountUnRead(int accountId) const;

  // 0xA0010 received, 0xA0013 send result, 0x8113 save timer.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  // The model (tests).
  CTextMessageModel* Model() const { return m_pModel; }

  // Life cycle, called by the singleton only.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CTextMessageController>;
  CTextMessageController() = default;
  ~CTextMessageController() = default;

  int OnReceive(const QYX_MsgQueueHelper::msgObject& msg);

  CTextMessageModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
