// Text messages and voice mail over the real accounts, status library,
// configuration, directory and voice channel (the media server and the SIP
// client threads are recording peers), with the manual clock for the save
// timer.
#include "Setting/textmessage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "Account/accountmanager.h"
#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Mondrel/voice_host.h"
#include "Mondrel/vpm_msg_handler.h"
#include "Setting/setting_api.h"
#include "Setting/voicemail.h"
#include "Sorvel/statusmanager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "setting_bus_test.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

namespace {

using NS_SETTING::CTextMessageController;
using NS_SETTING::CTextMessageModel;
using NS_SETTING::CVoiceMailController;
using QYX_MsgQueueHelper::msgObject;

const char kInbox[] = "OpenSubPage(text_message_inbox)";
// Marks the end of the media traffic in MediaMessages. It has to be an id that nothing else posts
// to the media server, since its arrival is waited for and then taken off the count.
constexpr unsigned kSentinel = 0x7FFFF;

// An empty display name is not written, so one stored earlier for the same id stays. Results of
// the writes are not checked here.
void WriteAccount(int id, const std::string& user, const std::string& server,
                  const std::string& display = "") {
  auto set = [id](const char* key, const std::string& value) {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value);
  };
  set("AccountEnable", "1");
  set("AccountUserName", user);
  set("AccountSIPServerHost", server);
  if (!display.empty()) set("AccountDisplayName", display);
}

// A received message: text, then the 600-byte sender block.
std::string Received(const std::string& text, const std::string& name, const std::string& user,
                     const std::string& server) {
  // Zero-filled fields of 100 bytes: name at 0, user at 100, server at 200. The fill ends shorter
  // texts with a NUL. The lengths are not checked, so a text over 100 bytes would run into the
  // next field.
  std::string block(600, '\0');
  std::memcpy(&block[0], name.data(), name.size());
  std::memcpy(&block[100], user.data(), user.size());
  std::memcpy(&block[200], server.data(), server.size());
  return text + block;
}

// Two accounts on real libraries, with a recording peer in the media server's place. TearDown
// releases the controllers and the status manager while the bus and the peer still exist, and the
// bus goes last.
class TextMessageTest : public SettingBusTest {
 protected:
  void SetUp() override {
    SettingBusTest::SetUp();
    mondrel::TestResetVoice();
    media_ = std::make_unique<testkit::Peer>(kMediaServerThread);
    WriteAccount(0, "1001", "pbx", "Alice");
    WriteAccount(1, "1002", "pbx2");
    // Loads the accounts from the keys just written, so it must follow them.
    CAccountManager::GetInstance().LoadAllLineAccount();
    // The clock stands still unless a test moves it, so messages received in a row carry the same
    // time.
    drimmel_test::SetLocalTime(1700000000);
  }
  void TearDown() override {
    CTextMessageController::ReleaseInstance();
    CVoiceMailController::ReleaseInstance();
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    // Turned off here as well, because a test that stops early would otherwise leave saving broken
    // for the next ones.
    qyx::SetAtomicWriteInterruptForTest(false);
    mondrel::TestResetVoice();
    media_.reset();
    testkit::BusTest::TearDown();
  }

  CTextMessageController& Ctl() { return *CTextMessageController::GetInstance(); }
  CTextMessageModel& Model() { return *Ctl().Model(); }

  // Passes one message straight to the handler. lParam tells where the text ends and the sender
  // block starts; left at its default it is the text's length. A negative value cannot be sent
  // through this helper, so tests of one build the message themselves.
  int Receive(int account, const std::string& text, const std::string& user = "2000", long lParam = -1) {
    // Makes the controller exist before the static handler is called.
    Ctl();
    const std::string data = Received(text, "Bob", user, "far");
    msgObject msg(0xA0010, account, lParam < 0 ? static_cast<long>(text.size()) : lParam,
                  static_cast<int>(data.size()), data.data());
    return CTextMessageController::OnMessage(msg);
  }

  // Messages the media server received since the last call.
  std::size_t MediaMessages() {
    // Posted after the traffic of interest; once it has arrived, the earlier messages are in the
    // record too. It is then subtracted, and the record is cleared so that the next call does not
    // take this marker for its own.
    EXPECT_TRUE(CVPMMSGHandlerVP::PostAVThreadMsg(kSentinel, 0, 0));
    EXPECT_TRUE(media_->WaitForCount(kSentinel, 1));
    std::size_t n = media_->Messages().size() - 1;
    media_->Clear();
    return n;
  }

  std::unique_ptr<testkit::Peer> media_;
};

TEST_F(TextMessageTest, FiftyFirstInboxMessageDropsTheOldestAndItsUnreadCount) {
  for (int i = 0; i < 50; ++i) {
    // One second apart, so the newest-first order is fixed and m0 is the oldest.
    drimmel_test::SetLocalTime(1700000000 + i);
    ASSERT_EQ(Receive(0, "m" + std::to_string(i)), 1);
  }
  EXPECT_EQ(Ctl().GetAccountUnRead(0), 50);
  drimmel_test::SetLocalTime(1700000100);
  ASSERT_EQ(Receive(0, "newest"), 1);
  EXPECT_EQ(Model().CountGroup(NS_SETTING::kTextMsgInbox), 50);
  // 50 unread plus the new one, less the dropped m0, which was unread itself. Without lowering the
  // count for a dropped message this would be 51.
  EXPECT_EQ(Ctl().GetAccountUnRead(0), 50);
  EXPECT_EQ(Setting_GetTotalUnReadMessage(), 50);
  EXPECT_EQ(Model().FindItem(1, 0)->m_strText, "newest");
  // Index 0 is the newest and 49 the last of 50, so m1 is now the oldest one kept.
  EXPECT_EQ(Model().FindItem(1, 49)->m_strText, "m1");  // m0 dropped
}

// Both messages carry the fixture's fixed time. Sorting by time must leave such equals as they
// were stored, or the index a list shows could open another message.
TEST_F(TextMessageTest, EqualTimesKeepStoredOrder) {
  ASSERT_EQ(Receive(0, "first"), 1);
  ASSERT_EQ(Receive(0, "second"), 1);
  EXPECT_EQ(Model().FindItem(1, 0)->m_strText, "first");
  EXPECT_EQ(Model().FindItem(1, 1)->m_strText, "second");
}

TEST_F(TextMessageTest, UnknownActionIsGroupZero) {
  ASSERT_EQ(Receive(0, "x"), 1);
  // Saving clears the dirty mark, so the mark seen after RemoveAllMessage comes from that call.
  ASSERT_TRUE(Model().SaveNow());
  NS_SETTING::TextMsgSimpListData list;
  NS_SETTING::TextMsgItemDetailData detail;
  EXPECT_FALSE(Ctl().GetMessageList(&list, "OpenSubPage(text_message_trash)"));
  EXPECT_FALSE(Ctl().GetMessageDetail(&detail, "OpenSubPage(text_message_trash)", 0));
  EXPECT_FALSE(Model().IsDirty());
  // The unknown action stands for group 0, which holds no message: the call succeeds and marks the
  // store dirty, but the inbox message stays.
  EXPECT_TRUE(Ctl().RemoveAllMessage("OpenSubPage(text_message_trash)"));
  EXPECT_TRUE(Model().IsDirty());
  EXPECT_EQ(Model().CountAll(), 1);
}

struct SendCase {
  int account;
  const char* to;
  const char* uri;
};

TEST_F(TextMessageTest, SendBuildsTheUriAndResultsMoveOnlyTheSentMessage) {
  // Each account has a thread of its own to receive its sends: this one for account 0, the other
  // below for account 1.
  testkit::Peer sip0("app_Malvek0");
  // A bare number gets the scheme and the account's server, a full URI is left alone, and one
  // without a host gets just the server. The last row takes pbx2 from account 1.
  const SendCase cases[] = {{0, "200", "sip:200@pbx"},
                            {0, "sip:a@b", "sip:a@b"},
                            {0, "sip:a", "sip:a@pbx"},
                            {1, "300", "sip:300@pbx2"}};
  testkit::Peer sip1("app_Malvek1");
  int expected0 = 0;
  for (const SendCase& c : cases) {
    NS_SETTING::TextMsgSendItemData d;
    d.m_nAccountId = c.account;
    d.m_strTo = c.to;
    d.m_strText = "hello";
    d.m_nTime = 100;
    ASSERT_EQ(Ctl().SendTheMessage(d), 1) << c.to;
    testkit::Peer& peer = c.account == 0 ? sip0 : sip1;
    // The peers keep what they received, so the wait is for the running total: 1, 2 and 3 on
    // account 0, and 1 on account 1.
    const int n = c.account == 0 ? ++expected0 : 1;
    ASSERT_TRUE(peer.WaitForCount(0x4000B, n));
    const std::string extra = peer.MessagesWithId(0x4000B).back().extra;
    // The URI is read from byte 5 of the extra data up to its NUL; 5 is also the length of the
    // text sent above.
    EXPECT_EQ(std::string(extra.c_str() + 5), c.uri) << c.to;
  }
  EXPECT_EQ(Model().CountGroup(3), 4);
  // lParam 1 reports a failed send. The answer is 0 and the four messages stay in group 3.
  msgObject failed(0xA0013, 0, 1);
  EXPECT_EQ(CTextMessageController::OnMessage(failed), 0);
  EXPECT_EQ(Model().CountGroup(3), 4);

  // A failed send (no such account), then a sent one, then success.
  NS_SETTING::TextMsgSendItemData lost;
  // Account 7 does not exist, so the send fails, but the message is kept in group 3. Its time 300
  // is later than the 200 of the good send, so a success that simply took the newest message would
  // move the wrong one.
  lost.m_nAccountId = 7;
  lost.m_strTo = "999";
  lost.m_nTime = 300;
  EXPECT_EQ(Ctl().SendTheMessage(lost), 0);
  NS_SETTING::TextMsgSendItemData ok;
  ok.m_nAccountId = 0;
  ok.m_strTo = "201";
  ok.m_strText = "ok";
  ok.m_nTime = 200;
  ASSERT_EQ(Ctl().SendTheMessage(ok), 1);
  msgObject success(0xA0013, 0, 0);
  EXPECT_EQ(CTextMessageController::OnMessage(success), 1);
  EXPECT_EQ(Model().CountGroup(4), 1);
  EXPECT_EQ(Model().FindItem(4, 0)->m_strToUserName, "201");
  // Four from the loop, the failed one and the good one make 6; moving the good one to group 4
  // leaves 5.
  EXPECT_EQ(Model().CountGroup(3), 5);
  EXPECT_EQ(Model().FindItem(3, 0)->m_strToUserName, "999");  // stays for good
  // The same success again moves nothing, although five messages are still in group 3: one result
  // settles one send.
  EXPECT_EQ(CTextMessageController::OnMessage(success), 0);
}

TEST_F(TextMessageTest, OpeningTheLastUnreadMessage) {
  ASSERT_EQ(Receive(0, "hi"), 1);
  EXPECT_TRUE(StatusRaised(14));
  EXPECT_TRUE(tuvane_test::EventOn(8));
  EXPECT_GT(MediaMessages(), 0u);  // arrival tone
  // The arrival made the store dirty; saving it first lets the later check tell that opening the
  // message changed something.
  ASSERT_TRUE(Model().SaveNow());
  // Voice mail unread too: the lamp stays on after the text is read.
  CVoiceMailController::GetInstance();
  // wParam carries the indication: 1 for voice mail waiting, 0 for none.
  msgObject vm(0x84A, 1, 0);
  ASSERT_EQ(CVoiceMailController::OnMessage(vm), 1);

  NS_SETTING::TextMsgItemDetailData detail;
  ASSERT_TRUE(Ctl().GetMessageDetail(&detail, kInbox, 0));
  EXPECT_EQ(detail.m_strText, "hi");
  EXPECT_EQ(detail.m_strToName, "Alice");
  EXPECT_EQ(detail.m_strFromUserName, "2000");
  // The icon shows the message as it was when opened, so it is the unread one although the call
  // also marks the message read.
  EXPECT_NE(detail.m_strIconPath.find("general_in_message_unread.png"), std::string::npos);
  EXPECT_EQ(Setting_GetTotalUnReadMessage(), 0);
  EXPECT_TRUE(Model().IsDirty());
  EXPECT_FALSE(StatusRaised(14));
  // Text and voice mail share this lamp. The text status goes out with the last unread text, but
  // the lamp waits until voice mail is clear too.
  EXPECT_TRUE(tuvane_test::EventOn(8));
  msgObject vm0(0x84A, 0, 0);
  ASSERT_EQ(CVoiceMailController::OnMessage(vm0), 1);
  EXPECT_FALSE(tuvane_test::EventOn(8));

  ASSERT_TRUE(Model().SaveNow());
  ASSERT_TRUE(Ctl().GetMessageDetail(&detail, kInbox, 0));  // read now: nothing changes
  EXPECT_FALSE(Model().IsDirty());
}

TEST_F(TextMessageTest, FirstUnreadIndexAndWindows) {
  // An empty inbox has no index to give, hence -1.
  EXPECT_EQ(Ctl().GetFirstUnReadInMessageIndex(), -1);
  NS_SETTING::TextMsgSimpListData empty;
  EXPECT_TRUE(Ctl().GetMessageList(&empty, kInbox));
  EXPECT_EQ(empty.m_nTotalCount, 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Receive(0, "m"), 1);
  NS_SETTING::TextMsgItemDetailData detail;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Ctl().GetMessageDetail(&detail, kInbox, i));
  // With nothing unread left it answers the last index, 3 - 1 = 2, and not -1, so the result alone
  // does not prove that an unread message exists.
  EXPECT_EQ(Ctl().GetFirstUnReadInMessageIndex(), 2);
  NS_SETTING::TextMsgSendItemData d;
  d.m_strTo = "5";
  // Three drafts raise the whole store to 6 messages while the inbox stays at 3; the two windows
  // below depend on that difference.
  for (int i = 0; i < 3; ++i) ASSERT_GE(Ctl().AddDraftMessage(d), 0);
  // Inbox of 3 within 6 messages: a window from 4 is empty, still true.
  NS_SETTING::TextMsgSimpListData list;
  list.m_nIndexFrom = 4;
  list.m_nCountToGet = 2;
  EXPECT_TRUE(Ctl().GetMessageList(&list, kInbox));
  EXPECT_TRUE(list.m_listMessage.empty());
  EXPECT_EQ(list.m_nTotalCount, 3);
  // The start is measured against the whole store: 4 is below 6 and passes with nothing to show, 6
  // is not and is refused.
  list.m_nIndexFrom = 6;
  EXPECT_FALSE(Ctl().GetMessageList(&list, kInbox));
}

TEST_F(TextMessageTest, HostileReceivedMessagesAreReadInsideTheirData) {
  // lParam past the extra data: the text is cut, the sender fields empty.
  Ctl();
  const std::string text = "short";
  // The extra data is just the 5 bytes of text, so a split at 1000 lies beyond it and there is no
  // sender block to read.
  msgObject past(0xA0010, 0, 1000, static_cast<int>(text.size()), text.data());
  ASSERT_EQ(CTextMessageController::OnMessage(past), 1);
  EXPECT_EQ(Model().FindItem(1, 0)->m_strText, "short");
  EXPECT_EQ(Model().FindItem(1, 0)->m_strFromUserName, "");
  // Sender fields without NUL: each bounded to 100 bytes.
  std::string noNul = "t" + std::string(600, 'A');
  msgObject full(0xA0010, 0, 1, static_cast<int>(noNul.size()), noNul.data());
  ASSERT_EQ(CTextMessageController::OnMessage(full), 1);
  // Index 1 because both messages have the same time and keep their stored order.
  EXPECT_EQ(Model().FindItem(1, 1)->m_strFromName.size(), 100u);
  EXPECT_EQ(Model().FindItem(1, 1)->m_strFromServer.size(), 100u);
  // lParam 0 and negative: ignored.
  msgObject zero(0xA0010, 0, 0, static_cast<int>(noNul.size()), noNul.data());
  EXPECT_EQ(CTextMessageController::OnMessage(zero), 0);
  msgObject negative(0xA0010, 0, -5, static_cast<int>(noNul.size()), noNul.data());
  EXPECT_EQ(CTextMessageController::OnMessage(negative), 0);
  // Control characters and a NUL in the text: the store stays readable.
  const std::string secret = std::string("pin\x01\x02 4711\x00x<&\"", 15) + "\xff";
  ASSERT_EQ(Receive(1, secret, "3000"), 1);
  ASSERT_TRUE(Model().SaveNow());
  // The message text must not show up in the traces, neither from receiving nor from saving.
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot())
    EXPECT_EQ(r.text.find("4711"), std::string::npos) << r.text;
  // The next Ctl() makes a new controller, which has to read the three messages back from the
  // saved file.
  CTextMessageController::ReleaseInstance();
  EXPECT_EQ(Ctl().Model()->CountAll(), 3);
  EXPECT_EQ(Setting_GetAccountUnRead(1), 1);
  EXPECT_EQ(Ctl().GetAccountUnRead(0), 2);
  // Index 2 is the last of three with equal times; the digits and the markup characters must both
  // survive the file.
  const std::string stored = Ctl().Model()->FindItem(1, 2)->m_strText;
  EXPECT_NE(stored.find("4711"), std::string::npos);
  EXPECT_NE(stored.find("<&\""), std::string::npos);
}

TEST_F(TextMessageTest, SaveTimerWritesAtomicallyAndRetriesAfterAFailure) {
  // Set up before the message arrives, so that the save timer it starts runs on this clock.
  testkit::ManualClock clock;
  ASSERT_EQ(Receive(0, "a"), 1);
  EXPECT_TRUE(timerIsThreadTimerSet(NS_SETTING::kTextMsgSaveTimerId));
  qyx::SetAtomicWriteInterruptForTest(true);
  // The interrupted save leaves no file and keeps the store dirty, so the next 5000 can try again;
  // clearing the mark on failure would lose the message at a restart.
  clock.AdvanceAndPump(5000);
  EXPECT_TRUE(Model().IsDirty());
  EXPECT_FALSE(QYX_MiscHelper::pathFileExist(NS_SETTING::TextMessageFilePath()));
  qyx::SetAtomicWriteInterruptForTest(false);
  clock.AdvanceAndPump(5000);
  EXPECT_FALSE(Model().IsDirty());
  EXPECT_TRUE(QYX_MiscHelper::pathFileExist(NS_SETTING::TextMessageFilePath()));
  // With nothing left to save the timer is gone until another change starts it.
  EXPECT_FALSE(timerIsThreadTimerSet(NS_SETTING::kTextMsgSaveTimerId));
  // Restart: status and lamp from the stored unread message.
  CTextMessageController::ReleaseInstance();
  NS_CU::CStatusManager::ReleaseInstance();
  // The lamp and the status manager are emptied with the controller, so what is seen below can
  // come only from the stored file.
  tuvane_test::Reset();
  // This call also makes the controller again, which raises the status and the lamp; it has to
  // come before the two checks.
  EXPECT_EQ(Setting_GetTotalUnReadMessage(), 1);
  EXPECT_TRUE(StatusRaised(14));
  EXPECT_TRUE(tuvane_test::EventOn(8));
}

TEST_F(TextMessageTest, RegisteredHandlersReceiveFromTheBus) {
  // The handlers are registered when the controller is made, so it must exist before the peer
  // posts.
  Ctl();
  testkit::Peer sip("app_Malvek0");
  const std::string data = Received("bus", "B", "77", "s");
  // The 3 is the length of the text bus. The message takes the queue here and not a direct handler
  // call, so the test must pump until it has been handled.
  sip.PostFrom(testkit::AppThreadHandle(), 0xA0010, 0, 3, data);
  ASSERT_TRUE(testkit::PumpUntil([&] { return Setting_GetTotalUnReadMessage() == 1; }));
  NS_SETTING::AccountTextMsgListData accounts;
  ASSERT_TRUE(Ctl().GetAccountMsgList(&accounts));
  // Four rows although two accounts exist: the list goes by account slot, and a slot without an
  // account has an empty name.
  ASSERT_EQ(accounts.m_listData.size(), 4u);
  EXPECT_EQ(accounts.m_listData.front().m_strName, "Alice");
  EXPECT_EQ(accounts.m_listData.front().m_nUnReadCount, 1);
  EXPECT_EQ(accounts.m_listData.back().m_strName, "");
}

// ---- Voice mail ---------------------------------------------------------------

TEST_F(TextMessageTest, VoiceMailListsAndCalls) {
  WriteAccount(1, "", "");
  // Must follow WriteAccount, which writes the enable key as 1.
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 1), "0");
  WriteAccount(2, "1003", "pbx");
  // Slot 3 gets a mail number but no account, which separates the two lists below.
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountVoiceMailNumber", 3), "*97");
  CAccountManager::GetInstance().LoadAllLineAccount();
  CVoiceMailController* vm = CVoiceMailController::GetInstance();
  NS_SETTING::VoiceMailConfigListData cfg;
  ASSERT_TRUE(vm->GetConfigList(&cfg));
  ASSERT_EQ(cfg.m_listCfg.size(), 4u);
  // The configuration list shows the stored number of slot 3 even though no account uses it.
  EXPECT_EQ(cfg.m_listCfg.back().m_strMailNumber, "*97");
  NS_SETTING::VoiceMailInfoListData info;
  ASSERT_EQ(Setting_GetVoiceMailList(&info), 1);
  ASSERT_EQ(info.m_listInfo.size(), 4u);
  int id = 0;
  for (const auto& e : info.m_listInfo) {
    const bool exists = CAccountManager::GetInstance().GetAccountByAccountId(id) != nullptr;
    // The information list hides what the configuration list shows: for a slot without an account
    // the number is empty and the line state -1, so *97 does not appear here.
    if (!exists) {
      EXPECT_EQ(e.m_nLineState, -1) << id;
      EXPECT_EQ(e.m_strMailNumber, "") << id;
    }
    // Rows are matched to accounts by position, so the list must keep a row for a missing account
    // too.
    ++id;
  }
  EXPECT_EQ(Setting_GetVoiceMailList(nullptr), 0);
}

TEST_F(TextMessageTest, VoiceMailKeyAndIndication) {
  CVoiceMailController* vm = CVoiceMailController::GetInstance();
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountVoiceMailNumber", 1), "*98");
  // In state 4 the click places no call; after the change to state 2 the same click does, and the
  // count goes from 0 to 1.
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(4);
  vm->ClickInfoByIndex(1);
  EXPECT_EQ(velmora_test::CountOf("talkLogic_CallOut"), 0u);
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(2);
  vm->ClickInfoByIndex(1);
  EXPECT_EQ(velmora_test::CountOf("talkLogic_CallOut"), 1u);

  // Account 0 is in state 2 but was given no mail number here, while account 1 has *98. The key
  // passes over the first and hands account 1 to the UI.
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(5);
  EXPECT_TRUE(Setting_OnMsgKeyPress());
  ASSERT_EQ(velmora_test::CountOf("SettingUI_VoiceMailCallOut"), 1u);
  EXPECT_EQ(velmora_test::CallsOf("SettingUI_VoiceMailCallOut").back().args, std::vector<std::string>{"1"});

  velmora_test::SetResult("talkLogic_SessionExist", 1);
  // Drops the media traffic so far, so the zero below speaks for the voice mail indication alone.
  MediaMessages();
  msgObject on(0x84A, 1, 0);
  ASSERT_EQ(CVoiceMailController::OnMessage(on), 1);
  EXPECT_TRUE(StatusRaised(13));
  EXPECT_TRUE(tuvane_test::EventOn(8));
  EXPECT_EQ(MediaMessages(), 0u);  // no tone during a call
  velmora_test::SetResult("talkLogic_SessionExist", 0);
  // An unread text is added before voice mail is cleared, so the shared lamp has a second reason
  // to stay on when the voice mail status goes out.
  ASSERT_EQ(Receive(0, "t"), 1);  // a text unread
  msgObject off(0x84A, 0, 0);
  ASSERT_EQ(CVoiceMailController::OnMessage(off), 1);
  EXPECT_FALSE(StatusRaised(13));
  EXPECT_TRUE(tuvane_test::EventOn(8));
  // A neighbouring id is not handled and gives 0.
  msgObject other(0x84B, 0, 0);
  EXPECT_EQ(CVoiceMailController::OnMessage(other), 0);
}

}  // namespace
