// Anonymous call, auto answer, reset and reboot, lock, password and the
// library's entry points over the real accounts (SIP client threads are
// recording peers), status library, configuration and password file, with
// the manual clock for the reboot wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "Setting/anonymous.h"
#include "Setting/datetime.h"
#include "Setting/network.h"
#include "Setting/reset.h"
#include "Setting/setting_api.h"
#include "Sorvel/featurecode.h"
#include "Sorvel/sorvel.h"
#include "Sorvel/statusmanager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "passwd/filepassword.h"
#include "qyx/clock.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "setting_bus_test.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

namespace {

using namespace NS_SETTING;
using QYX_MsgQueueHelper::msgObject;

// A list with a single zone, enough for the time zone test to tell a kept list from an emptied
// one.
const char kZones[] =
    "<DSTData><DST szTime=\"+1\" szZone=\"Here\" iType=\"0\" szStart=\"\" szEnd=\"\" "
    "szOffset=\"0\"/></DSTData>";

class EntryTest : public SettingBusTest {
 protected:
  void SetUp() override { SettingBusTest::SetUp(); }
  void TearDown() override {
    // Runs after tests that never called Setting_Init, and a second time after the one that calls
    // Setting_Final itself, so both library calls must cope with having nothing to do.
    Setting_Final();
    Setting_UnRegisterMessage();
    CAutoAnswerController::ReleaseInstance();
    CResetAndRebootController::ReleaseInstance();
    CPhoneLockController::ReleaseInstance();
    CDateAndTimeController::ReleaseInstance();
    NS_CU::CFeatureCode::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    // The peers are threads on the message bus and have to be gone before the base class takes the
    // bus down.
    lines_.clear();
    testkit::BusTest::TearDown();
  }
  void UseAccounts(int count) {
    for (int id = 0; id < count; ++id) {
      auto set = [id](const char* key, const std::string& value) {
        kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value);
      };
      set("AccountEnable", "1");
      set("AccountUserName", "user" + std::to_string(id));
      set("AccountSIPServerHost", "pbx" + std::to_string(id));
      // The peer takes the place of the SIP client thread of this account and records what is sent
      // to that name. It has to exist before a state change makes a controller dial.
      lines_[id] = std::make_unique<testkit::Peer>("app_Malvek" + std::to_string(id));
    }
    // Reads the configuration written in the loop, so it must come last.
    CAccountManager::GetInstance().LoadAllLineAccount();
  }
  std::vector<std::string> Invites(int id) {
    testkit::Peer& line = *lines_.at(id);
    // The empty job serves as a barrier: once it has run on the peer's thread, messages posted
    // earlier are in its record. The record is cleared at the end, so each call returns just the
    // dials since the previous one.
    line.RunOnPeer([] {});
    std::vector<std::string> out;
    // Going through c_str cuts the payload at its first NUL and drops any padding behind the
    // address.
    for (const auto& m : line.MessagesWithId(0x40003)) out.push_back(m.extra.c_str());
    line.Clear();
    return out;
  }
  // Each feature has an on code and an off code, and its switch picks the one that is dialled.
  // With anon true and rej false these are on and roff.
  void SetCodes(int line, const char* on, const char* off, const char* ron, const char* roff, bool anon,
                bool rej) {
    auto set = [line](const char* key, const std::string& value) {
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, line), value);
    };
    set("AccountAnonymousCallOnCode", on);
    set("AccountAnonymousCallOffCode", off);
    set("AccountRejectAnonymousRejectOnCode", ron);
    set("AccountRejectAnonymousRejectOffCode", roff);
    set("AccountAnonymousCallSwitch", anon ? "1" : "0");
    set("AccountRejectAnonymousCallSwitch", rej ? "1" : "0");
  }
  std::map<int, std::unique_ptr<testkit::Peer>> lines_;
};

TEST_F(EntryTest, AnonymousCodesWhenALineBecomesUsable) {
  UseAccounts(2);
  // The reject feature is off, so its empty on code is not needed and *78 is dialled.
  SetCodes(1, "*67", "*68", "", "*78", true, false);
  CAnonymousCallController::GetInstance();  // accounts not usable yet: nothing
  EXPECT_TRUE(Invites(1).empty());
  CAccount* a = CAccountManager::GetInstance().GetAccountByAccountId(1);
  // State 4 comes first so that the change to state 2, which triggers the dialling, reports 4 as
  // the previous state.
  a->SetAccountState(4);
  a->SetAccountState(2);  // announces 0x849 (1, previous 4)
  testkit::Pump();
  // Anonymous call comes before the reject code, each as "sip:", the code, "@" and the account's
  // own server.
  EXPECT_EQ(Invites(1), (std::vector<std::string>{"sip:*67@pbx1", "sip:*78@pbx1"}));
  // Leaving state 2 must not dial anything.
  a->SetAccountState(5);
  testkit::Pump();
  EXPECT_TRUE(Invites(1).empty());
  qyx::TraceClear();
  // Accounts 0 and 1 exist, 7 does not. The handler has to log this and return instead of using a
  // missing account.
  msgObject missing(0x849, 7, 4);
  CAnonymousCallController::OnMessage(missing);
  EXPECT_TRUE(qyx::TraceContains("anoymous config sync, but account(7) is error!"));
}

TEST_F(EntryTest, SavingDialsAgainAndBroadcasts) {
  UseAccounts(1);
  // The on code is 120 characters long to test the fixed buffer, from which 99 come back. It is
  // not dialled, as the anonymous switch is off: the dials are *68 and *77.
  SetCodes(0, std::string(120, '1').c_str(), "*68", "*77", "*78", false, true);
  CAnonymousCallController* c = CAnonymousCallController::GetInstance();
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  testkit::Pump();  // the state reports dial the codes
  ASSERT_TRUE(lines_.at(0)->WaitForCount(0x40003, 2));
  // Drops the dials caused by the state change, so the next two can come from the save alone.
  Invites(0);
  AnonymousCallData d;
  ASSERT_TRUE(c->GetAnonymousCallDataByLineId(&d, 0));
  EXPECT_EQ(std::string(d.m_anonymousCode.m_szOnCode), std::string(99, '1'));
  testkit::Peer other("app_Other");
  qyxmsghandler::NotificationClear();
  // line_1 is account 0. The data is saved as it was read, and the codes are dialled all the same:
  // this save does not skip an unchanged record.
  c->SetAnonymousCallDataByClickAction("OpenSubPage(line_1)", d);
  ASSERT_TRUE(lines_.at(0)->WaitForCount(0x40003, 2));
  EXPECT_EQ(Invites(0), (std::vector<std::string>{"sip:*68@pbx0", "sip:*77@pbx0"}));
  ASSERT_TRUE(other.WaitForCount(0x10007, 1));
  EXPECT_EQ(other.MessagesWithId(0x10007)[0].wParam, 3);
  EXPECT_EQ(other.MessagesWithId(0x10007)[0].lParam, 0);
  EXPECT_EQ(qyxmsghandler::NotificationCount(0x10007), 1u);
}

TEST_F(EntryTest, AutoAnswerFollowsTheDefaultAccount) {
  UseAccounts(2);
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(2);
  CAccountManager::GetInstance().SetDefaultAccount(0);
  CAutoAnswerController* c = CAutoAnswerController::GetInstance();
  ASSERT_NE(CAccountManager::GetInstance().GetDefaultAccount(), nullptr);
  ASSERT_EQ(CAccountManager::GetInstance().GetDefaultAccount()->GetAccountId(), 0);
  AutoAnswerData d;
  // The line in the data counts from 0 and the one in the click action from 1, so both name
  // account 1 here.
  d.m_nCurrentLine = 1;
  d.m_bState[1] = true;
  c->SetAutoAnswerDataByClickAction("OpenSubPage(line_2)", d);
  EXPECT_EQ(kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountAutoAnswerSwitch", 1)), 1);
  // Account 1 has auto answer on but account 0 is the default, and the status follows the default
  // account.
  EXPECT_FALSE(StatusRaised(3));
  CAccountManager::GetInstance().SetDefaultAccount(1);
  testkit::Pump();
  testkit::Peer accounts("app_Accounts");
  // The 0x848 message tells the controller of the new default account. It comes from a peer
  // thread, so the app thread must be pumped until the status appears.
  accounts.PostFrom(testkit::AppThreadHandle(), 0x848, 1, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return StatusRaised(3); }));
  d.m_nCurrentLine = 4;
  kolbrin_TestClearWriteLog();
  c->SetAutoAnswerDataByClickAction("OpenSubPage(line_1)", d);
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  // The return value says whether the controller took the message: 14 in wParam is its own, 3 is
  // not.
  msgObject other(0x10007, 3, 0);
  EXPECT_FALSE(c->OnMyMessage(other));
  msgObject fourteen(0x10007, 14, 0);
  EXPECT_TRUE(c->OnMyMessage(fourteen));
}

TEST_F(EntryTest, ResetRunsTheScriptWithItsOption) {
  CResetAndRebootController* c = CResetAndRebootController::GetInstance();
  // The script is looked for first, so without it no command is started.
  EXPECT_FALSE(c->ResetNow(1));  // no script
  EXPECT_TRUE(drimmel_test::Commands().empty());
  testkit::WriteFile("/phone/scripts/factory.sh", "#!/bin/sh\n");
  const std::string script = qyx::RealPath("/phone/scripts/factory.sh");
  // Types 1 and 2 add an option; the other two types tried, 0 and 3, run the bare script.
  const struct {
    int type;
    std::string command;
  } cases[] = {{1, script + " -resetconfig"}, {2, script + " -resetuserdata"}, {0, script}, {3, script}};
  for (const auto& k : cases) {
    drimmel_test::Reset();
    EXPECT_TRUE(c->ResetNow(k.type));
    EXPECT_EQ(drimmel_test::Commands(), std::vector<std::string>{k.command});
  }
  // A script that ends with a non-zero result makes the reset report failure.
  drimmel_test::SetCommandResult(1);
  EXPECT_FALSE(c->ResetNow(1));
}

TEST_F(EntryTest, RebootWaitsAfterTheBroadcast) {
  // Waiting moves this clock instead of real time, so the 2000 case costs nothing and the
  // difference can be compared exactly.
  testkit::ManualClock clock;
  CResetAndRebootController* c = CResetAndRebootController::GetInstance();
  testkit::Peer sip("app_Malvek0");
  // The order matters: the first row needs the INI file to be absent, and the later rows leave one
  // behind. Without a setting the wait is 3. A value of 0 drops both the broadcast and the wait.
  const struct {
    const char* ini;
    std::uint64_t waited;
    std::size_t broadcasts;
  } cases[] = {{nullptr, 3, 1},
               {"[KorvastOptions]\nUnregisterOnReboot=0\n", 0, 0},
               {"[KorvastOptions]\nUnregisterOnReboot=2000\n", 2000, 1}};
  for (const auto& k : cases) {
    if (k.ini) testkit::WriteFile("/config/system/system.ini", k.ini);
    sip.Clear();
    drimmel_test::Reset();
    const std::uint64_t before = clock.Now();
    EXPECT_TRUE(c->RebootNow());
    EXPECT_EQ(clock.Now() - before, k.waited);
    EXPECT_EQ(drimmel_test::RebootCount(), 1);
    // Lets the peer finish its queue before the broadcasts are counted, which also makes the
    // expected zero meaningful.
    sip.RunOnPeer([] {});
    EXPECT_EQ(sip.Count(0x1000A), k.broadcasts);
  }
}

TEST_F(EntryTest, LockAndPassword) {
  kolbrin_TestSetValue("Lock", "7");
  CPhoneLockController* lock = CPhoneLockController::GetInstance();
  PhoneLockData l;
  ASSERT_TRUE(lock->GetPhoneLockData(&l));
  // The stored 7 is read as type 0, while the save below stores and announces the 7 it is given.
  EXPECT_EQ(l.m_eType, 0);
  lock->SetPhoneLockData({7});
  EXPECT_EQ(kolbrin_GetConfigInt("Lock"), 7);
  ASSERT_EQ(qyxmsghandler::NotificationCount(1517), 1u);
  EXPECT_EQ(qyxmsghandler::NotificationSnapshot().back().lParam, 7);

  qyxpasswd::filePassword seed(kPasswordFile);
  ASSERT_EQ(seed.SetUserPassword("admin", "old-secret"), 0);
  ASSERT_EQ(seed.SaveToFile(kPasswordFile), 0);
  const std::string before = testkit::ReadFile(kPasswordFile);
  const CSetPasswordController* p = CSetPasswordController::GetInstance();
  EXPECT_FALSE(p->SetPassword({"wrong", "new-secret"}));
  EXPECT_FALSE(p->SetPassword({"old-secret", ""}));
  // The explicit length keeps the NUL inside the new password. As a C string it would shrink to
  // "a", so such a password is refused.
  EXPECT_FALSE(p->SetPassword({"old-secret", std::string("a\0b", 3)}));
  // Compared byte for byte: none of the three refusals may rewrite the file.
  EXPECT_EQ(testkit::ReadFile(kPasswordFile), before);
  EXPECT_TRUE(p->SetPassword({"old-secret", "new-secret"}));
  const std::string after = testkit::ReadFile(kPasswordFile);
  EXPECT_EQ(after.find("new-secret"), std::string::npos);
  EXPECT_TRUE(Sorvel_IsPasswordMatched("admin", "new-secret"));
  struct stat st {};
  ASSERT_EQ(::stat(qyx::RealPath(kPasswordFile).c_str(), &st), 0);
  // The mask drops the file type bits. The password file must be readable and writable by its
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Old and new password both contain "secret", so one search shows that neither reached the
  // trace.
  for (const auto& r : qyx::TraceSnapshot()) EXPECT_EQ(r.text.find("secret"), std::string::npos) << r.text;
}

TEST_F(EntryTest, InitFinalAndTheLibraryHandler) {
  UseAccounts(1);
  Setting_RegisterMessage();
  Setting_Init();
  // Peek returns the instance without creating one, which is why it can show both that
  // Setting_Init built the controllers and that Setting_Final removed them.
  EXPECT_NE(CTextMessageController::Peek(), nullptr);
  EXPECT_NE(CVoiceMailController::Peek(), nullptr);
  EXPECT_NE(CAutoAnswerController::Peek(), nullptr);
  EXPECT_NE(CAnonymousCallController::Peek(), nullptr);
  // 0x10007 (9) reaches the library's handler: one reboot; (14) the auto answer.
  testkit::Peer sender("app_Other");
  sender.PostFrom(testkit::AppThreadHandle(), 0x10007, 9, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return drimmel_test::RebootCount() == 1; }));
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  CAccountManager::GetInstance().SetDefaultAccount(0);
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountAutoAnswerSwitch", 0), "1");
  sender.PostFrom(testkit::AppThreadHandle(), 0x10007, 14, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return StatusRaised(3); }));
  // Still one reboot: message 14 reached the auto answer controller without being taken for
  // message 9.
  EXPECT_EQ(drimmel_test::RebootCount(), 1);

  // 0x2011 with neither zone file: the list stays, the answer 0.
  testkit::WriteFile("/config/data/AutoDST.xml", kZones);
  // The new instance created by the next GetInstance loads the zone file written just above.
  CDateAndTimeController::ReleaseInstance();
  TimeZoneListData zones;
  ASSERT_TRUE(CDateAndTimeController::GetInstance()->GetTimeZoneList(&zones));
  ASSERT_FALSE(zones.listZone.empty());
  // The list is in memory by now. Removing its file leaves the update with no source to load from.
  std::remove(qyx::RealPath("/config/data/AutoDST.xml").c_str());
  qyx::TraceClear();
  sender.PostFrom(testkit::AppThreadHandle(), 0x2011, 0, 0);
  ASSERT_TRUE(
      testkit::PumpUntil([] { return qyx::TraceContains("Can't load timezone from factory config"); }));
  msgObject tz(0x2011, 0, 0);
  // A posted message gives no result back, so the handler is called directly to see its 0.
  EXPECT_EQ(OnUpdateTimeZoneMessage(tz), 0);
  TimeZoneListData after;
  ASSERT_TRUE(CDateAndTimeController::GetInstance()->GetTimeZoneList(&after));
  EXPECT_EQ(after.listZone, zones.listZone);

  // Unread count after the final release counts from the reloaded store.
  const std::string data = std::string("hi") + std::string(600, '\0');
  msgObject sms(0xA0010, 0, 2, static_cast<int>(data.size()), data.data());
  ASSERT_EQ(CTextMessageController::OnMessage(sms), 1);
  Setting_Final();
  EXPECT_EQ(CTextMessageController::Peek(), nullptr);
  EXPECT_EQ(CAnonymousCallController::Peek(), nullptr);
  // The controller is gone, yet the unread message is still counted, so the count must come from
  // what was stored and not from the released object.
  EXPECT_EQ(Setting_GetTotalUnReadMessage(), 1);
}

}  // namespace
