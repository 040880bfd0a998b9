// The account record: loading, configuration properties, the byte layout of
// the line messages and the line-state reports.
#include <gtest/gtest.h>

#include <string>

#include "Account/account.h"
#include "account_testkit.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"

using account_testkit::AccountTest;
using account_testkit::Url;
using account_testkit::WriteAccount;

namespace {

// Changes one value of an account after it was written, to test what a loaded record reads anew. A
// refused value fails the test.
void SetKey(const char* key, int id, const std::string& value) {
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value)));
}

std::string AccountPath(int id) { return "/config/user/voip/sipAccount" + std::to_string(id) + ".cfg"; }

// The -1 leaves the id to be taken from the file name. EXPECT_TRUE is used because the ASSERT
// macros cannot stand in a function that returns a value.
CAccount LoadSip(int id) {
  CAccount account;
  EXPECT_TRUE(account.LoadAccountFromConfig(AccountPath(id).c_str(), -1));
  return account;
}

// The one message the peer received after the call.
testkit::PeerMessage Only(testkit::Peer& peer, unsigned id) {
  // Waits first, since the peer receives on its own side, then requires exactly one message.
  // Clearing the peer lets the next call start from none, so the calls must follow each send in
  // turn.
  EXPECT_TRUE(peer.WaitForCount(id, 1));
  std::vector<testkit::PeerMessage> got = peer.MessagesWithId(id);
  EXPECT_EQ(1u, got.size());
  peer.Clear();
  // With no message an empty one is returned, because front() on an empty vector is undefined.
  return got.empty() ? testkit::PeerMessage() : got.front();
}

}  // namespace

class AccountRecord : public AccountTest {};

TEST_F(AccountRecord, LoadsIdStateAndThreadFromTheFile) {
  WriteAccount({3, "alice", "pbx.test", 1, 0});
  WriteAccount({4, "bob", "pbx.test", 0, 0});
  WriteAccount({5, "ip", "", 1, 1});
  testkit::WriteFile("/config/user/voip/sipAccountX.cfg", "AccountEnable=1\n");

  // The initial state depends on the account: 4 for an enabled SIP account, 0 for a disabled one
  // and 2 for direct IP, which needs no registration to be usable.
  CAccount a = LoadSip(3);
  EXPECT_EQ(3, a.GetAccountId());
  EXPECT_EQ(4, a.GetAccountState());
  EXPECT_EQ("app_Malvek3", a.GetLineThreadName());
  EXPECT_EQ(AccountPath(3), a.GetConfigPath());
  EXPECT_EQ(0, LoadSip(4).GetAccountState());
  CAccount ip = LoadSip(5);
  EXPECT_EQ(2, ip.GetAccountState());
  EXPECT_TRUE(ip.IsSpecialAccount());

  // Only the SIP accounts announce their initial state.
  std::vector<qyxmsghandler::Notification> notes = qyxmsghandler::NotificationSnapshot();
  // Three accounts were loaded but only 3 and 4 are announced. The lParam here is the initial
  // state itself, as no earlier one exists.
  ASSERT_EQ(2u, notes.size());
  EXPECT_EQ(0x849u, notes[0].id);
  EXPECT_EQ(3, notes[0].wParam);
  EXPECT_EQ(4, notes[0].lParam);
  EXPECT_EQ(4, notes[1].wParam);
  EXPECT_EQ(0, notes[1].lParam);

  // A file name without a number, a missing file and a null path are all refused, and the id stays
  // -1.
  CAccount bad;
  EXPECT_FALSE(bad.LoadAccountFromConfig("/config/user/voip/sipAccountX.cfg", -1));
  EXPECT_FALSE(bad.LoadAccountFromConfig(AccountPath(9).c_str(), -1));
  EXPECT_FALSE(bad.LoadAccountFromConfig(nullptr, -1));
  EXPECT_EQ(-1, bad.GetAccountId());

  CAccount pstn;
  // The PSTN account has no file, so its id alone selects it and the path may be null.
  EXPECT_TRUE(pstn.LoadAccountFromConfig(nullptr, PSTN_ACCOUNT_ID));
  EXPECT_TRUE(pstn.IsPSTNAccount());
  EXPECT_TRUE(pstn.IsAccountUsable());
  EXPECT_EQ("app_Gennet", pstn.GetLineThreadName());
  EXPECT_EQ("PSTN", pstn.GetDisplayName());
  EXPECT_EQ(3, pstn.GetDefaultCallMode());
  EXPECT_EQ(2, pstn.GetDTMFType());
}

TEST_F(AccountRecord, PropertiesFollowTheConfigurationOnEveryCall) {
  WriteAccount({1, "alice", "pbx.test", 1, 0});
  CAccount a = LoadSip(1);
  // The names fall back in steps: the label to the display name, and the display name to the user
  // name. The same record is used throughout, so each new value shows that it is read at the call.
  EXPECT_EQ("alice", a.GetDisplayName());
  EXPECT_EQ("alice", a.GetLabel());
  SetKey("AccountDisplayName", 1, "Alice A");
  EXPECT_EQ("Alice A", a.GetDisplayName());
  EXPECT_EQ("Alice A", a.GetLabel());
  SetKey("AccountLabel", 1, "Desk");
  EXPECT_EQ("Desk", a.GetLabel());
  // An empty user name empties the display name even though "Alice A" is still configured.
  SetKey("AccountUserName", 1, "");
  EXPECT_EQ("", a.GetDisplayName());

  // The timeout is in seconds and the result in milliseconds: 3 gives 3000. Zero seconds still
  // gives 100 while the switch is on, because 0 means no automatic answer.
  struct Case {
    const char* on;
    const char* timeout;
    int ms;
  } cases[] = {{"1", "0", 100}, {"1", "3", 3000}, {"0", "3", 0}};
  for (const Case& c : cases) {
    SetKey("AccountAutoAnswerSwitch", 1, c.on);
    SetKey("AccountAutoAnswerTimeout", 1, c.timeout);
    EXPECT_EQ(c.ms, a.GetAutoAnswerTime()) << c.on << "/" << c.timeout;
  }
  // A configured -1 stands for no choice and gives mode 1.
  SetKey("AccountCallMode", 1, "-1");
  EXPECT_EQ(1, a.GetDefaultCallMode());
  SetKey("AccountTransport", 1, "2");
  EXPECT_TRUE(a.IsTLSEncrypt());
  EXPECT_TRUE(a.IsSaveMissCallLog());
}

TEST_F(AccountRecord, LineMessagesHaveTheirLayout) {
  WriteAccount({3, "alice", "pbx.test", 1, 0});
  testkit::Peer line("app_Malvek3");
  CAccount a = LoadSip(3);

  ASSERT_TRUE(a.SendTextMessage("1234567", "hi"));
  testkit::PeerMessage m = Only(line, 0x4000B);
  EXPECT_EQ(2, m.wParam);
  EXPECT_EQ(7, m.lParam);
  // The text and the number follow each other with no separator, so the receiver needs the two
  // lengths in wParam and lParam to split them: 2 + 7 characters and a closing zero byte make 10.
  // The explicit length keeps that zero in the expected string.
  EXPECT_EQ(std::string("hi1234567\0", 10), m.extra);
  EXPECT_FALSE(a.SendTextMessage(nullptr, "hi"));
  EXPECT_FALSE(a.SendTextMessage("123", nullptr));

  struct Dtmf {
    int key;
    int code;
  } dtmf[] = {{'0', 0}, {'9', 9}, {'*', 10}, {'#', 11}, {'A', 12}, {'D', 15}, {20, 20}, {'E', 'E'}};
  // Digits become 0 to 9, '*' 10, '#' 11 and 'A' to 'D' 12 to 15. Other keys pass unchanged, as 20
  // and 'E' show.
  for (const Dtmf& d : dtmf) {
    ASSERT_TRUE(a.SendDTMF(4, d.key));
    m = Only(line, 0x40005);
    EXPECT_EQ(4, m.wParam);
    EXPECT_EQ(d.code, m.lParam) << "key " << d.key;
    EXPECT_EQ("", m.extra);
  }

  SetKey("AccountCallMode", 3, "-1");
  // With -1 both as the argument and in the configuration, the line receives 0.
  ASSERT_TRUE(a.AcceptCall(9, -1));
  m = Only(line, 0x40007);
  EXPECT_EQ(9, m.wParam);
  EXPECT_EQ(0, m.lParam);

  ASSERT_TRUE(a.CallInvite(1, 2, 1, "sip:bob@pbx.test"));
  m = Only(line, 0x40003);
  EXPECT_EQ(3, m.lParam);
  // The 16 characters of the address are sent with their closing zero, 17 bytes in all.
  EXPECT_EQ(std::string("sip:bob@pbx.test\0", 17), m.extra);

  ASSERT_TRUE(a.SetHold(5, true, true));
  EXPECT_EQ(3, Only(line, 0x40006).lParam);

  // The request travels as a DTMF message with code 20. Configured IFrameData is attached as it
  // is, without a closing zero; with none configured the extra part is empty.
  ASSERT_TRUE(a.SendIFrameRequest(6));
  m = Only(line, 0x40005);
  EXPECT_EQ(20, m.lParam);
  EXPECT_EQ("", m.extra);
  kolbrin_TestSetValue("IFrameData", "frame");
  ASSERT_TRUE(a.SendIFrameRequest(6));
  m = Only(line, 0x40005);
  EXPECT_EQ(20, m.lParam);
  EXPECT_EQ("frame", m.extra);

  // No thread for the line: nothing is sent.
  WriteAccount({8, "carol", "pbx.test", 1, 0});
  EXPECT_FALSE(LoadSip(8).CallHangUp(1));
}

TEST_F(AccountRecord, PstnDtmfPassesTheKeyUnchanged) {
  testkit::Peer pstnLine("app_Gennet");
  CAccount pstn;
  ASSERT_TRUE(pstn.LoadAccountFromPSTN());
  // On a SIP line '#' would be sent as 11; here the character code 0x23 must arrive.
  ASSERT_TRUE(pstn.SendDTMF(4, '#'));
  testkit::PeerMessage m = Only(pstnLine, 0x40005);
  EXPECT_EQ(4, m.wParam);
  EXPECT_EQ(0x23, m.lParam);
  // The PSTN line never asks for its state.
  EXPECT_FALSE(pstn.RefreshAccountState());
}

TEST_F(AccountRecord, LineStateReportStoresTheFailureAndReportsTheEvent) {
  WriteAccount({2, "alice", "pbx.test", 1, 0});
  CAccount a = LoadSip(2);
  // Both flags are set first, so that the checks below prove the failed registration clears them.
  a.SetSyncSubscribeResult(true);
  a.SetDNDSyncAndOnStatus(true);

  char info[] = "<info failid=\"403\" failreason=\"Forbidden\"/>";
  ASSERT_TRUE(a.LineStateChange(3, info));
  EXPECT_EQ(3, a.GetAccountState());
  EXPECT_EQ(403, a.GetRegisterFailId());
  EXPECT_EQ("Forbidden", a.GetRegisterFailInfo());
  EXPECT_FALSE(a.GetSyncSubscribeResult());
  EXPECT_FALSE(a.GetDNDSyncAndOnStatus());

  // A successful registration wipes the stored failure, even without an info text.
  ASSERT_TRUE(a.LineStateChange(2, nullptr));
  EXPECT_EQ(0, a.GetRegisterFailId());
  EXPECT_EQ("", a.GetRegisterFailInfo());

  // A reason longer than the record keeps is cut, never overflows.
  std::string longInfo = "<info failid=\"500\" failreason=\"" + std::string(400, 'x') + "\"/>";
  ASSERT_TRUE(a.LineStateChange(3, &longInfo[0]));
  EXPECT_EQ(500, a.GetRegisterFailId());
  EXPECT_EQ(std::string(255, 'x'), a.GetRegisterFailInfo());

  // The default account registering again sends no log-on.
  a.SetAccountState(5);
  ASSERT_TRUE(a.LineStateChange(2, nullptr));
  EXPECT_EQ(2, a.GetAccountState());

  std::vector<account_testkit::SentUrl> want = {Url(4, "alice", "pbx.test"), Url(2, "alice", "pbx.test"),
                                                Url(4, "alice", "pbx.test")};
  EXPECT_EQ(want, account_testkit::ActionUrls());
}

TEST_F(AccountRecord, DisabledAccountOnlyReportsLogOff) {
  WriteAccount({1, "bob", "pbx.test", 1, 0});
  CAccount a = LoadSip(1);
  // The account is disabled after loading, so the record still holds state 4. The switch is read
  // when a report arrives: state 0 sends the log-off event 3, state 2 sends nothing, and both
  // return false without changing the state.
  SetKey("AccountEnable", 1, "0");
  EXPECT_FALSE(a.LineStateChange(0, nullptr));
  EXPECT_FALSE(a.LineStateChange(2, nullptr));
  EXPECT_EQ(4, a.GetAccountState());
  std::vector<account_testkit::SentUrl> want = {Url(3, "bob", "pbx.test")};
  EXPECT_EQ(want, account_testkit::ActionUrls());
}
