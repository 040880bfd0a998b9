// The idle screen's model and controller over the real configuration store,
// accounts, status library, voice channel and settings library, with the menu
// double and a provisioning-process peer.
#include "Belvor/belvor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "Setting/display.h"
#include "Setting/voicemail.h"
#include "Sorvel/autopcode.h"
#include "Sorvel/dnd.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "menu_double/menu_double.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace {

using NS_BELVOR::CBelvorController;

// Both bounds are inclusive and the order of sending is kept, so a test can compare a whole
// sequence; notifications with other ids are dropped.
std::vector<std::pair<unsigned, long>> Notes(unsigned first, unsigned last) {
  std::vector<std::pair<unsigned, long>> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id >= first && n.id <= last) out.emplace_back(n.id, static_cast<long>(n.lParam));
  return out;
}

// The count is set to the full capacity before the call. A failed fetch counts as not raised, so a
// false answer alone does not prove that the list could be read.
bool StatusRaised(int id) {
  TopPhoneStateList list;
  list.m_nCount = TopPhoneStateList::kMaxEntries;
  if (!Sorvel_GetTopStateList(&list)) return false;
  for (const PhoneStateData& d : list.m_data)
    if (d.m_nId == id) return true;
  return false;
}

class BelvorTest : public testkit::BusTest {
 protected:
  // The store is emptied before the accounts are loaded, so the load finds none. Notifications are
  // cleared last, so that those caused by the preparation do not show up in a test's counts.
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    qyx::TraceClear();
    menu_double::Reset();
    CAccountManager::GetInstance().LoadAllLineAccount();  // no accounts
    qyxmsghandler::NotificationClear();
  }
  // These objects outlive a single test, so each is released here; otherwise a flag, status or DND
  // state would leak into the next test.
  void TearDown() override {
    CBelvorController::ReleaseInstance();
    NS_CU::CDND::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    NS_CU::CWallpaperManager::ReleaseInstance();
    NS_SETTING::CDisplayController::ReleaseInstance();
    // Release forgets the matched record but keeps the flag for a configured code, so matching the
    // built-in code afterwards is needed to reset that flag.
    GetParserInstance().Release();
    GetParserInstance().MatchAutopEnterCode("**274**");  // the code flag cleared
    CAccountManager::GetInstance().LoadAllLineAccount();
    menu_double::Reset();
    NS_AU::CActionUrl::ReleaseInstance();
    backlight_UnInit();
    testkit::BusTest::TearDown();
  }

  // Accounts 0..count-1 configured; those in usable registered.
  static void Accounts(int count, const std::vector<int>& usable) {
    // The keys have to be in the store before LoadAllLineAccount, which builds the accounts from
    // them.
    for (int id = 0; id < count; ++id) {
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", id), "1");
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", id), "u" + std::to_string(id));
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", id),
                           "s" + std::to_string(id));
    }
    CAccountManager& m = CAccountManager::GetInstance();
    m.LoadAllLineAccount();
    // Registration is set after the load, on the accounts the load produced. Each id must be below
    // count, because the returned pointer is used without a check.
    for (int id : usable) m.GetAccountByAccountId(id)->SetAccountState(LINE_STATE_REGISTERED);
  }
  // Answers -1 for no default, which cannot be confused with the account ids, as these start at 0
  // here.
  static int DefaultId() {
    CAccount* a = CAccountManager::GetInstance().GetDefaultAccount();
    return a ? a->GetAccountId() : -1;
  }
};

// ------------------------------------------------------------------ model

TEST_F(BelvorTest, ModelReadsItsKeysAtCreation) {
  kolbrin_TestSetValue("VpnSwitch", "1");
  // A value of 2 checks that anything other than 0 turns a flag on, not just 1.
  kolbrin_TestSetValue("BeHaveBWDir", "2");
  kolbrin_TestSetValue("BeHaveCallLog", "0");
  kolbrin_TestSetValue("BWCallLogandDir", "1");
  CBelvorController* c = CBelvorController::GetInstance();
  EXPECT_TRUE(c->IsVpnOn());
  EXPECT_TRUE(c->IsBroadSoftContactUsed());
  EXPECT_FALSE(c->IsCallLogUsed());
  EXPECT_TRUE(c->IsContactAndCallLogOpen());
  // No key is read for hot desking, so it starts off whatever the store holds.
  EXPECT_FALSE(c->IsHotDeskingOpen());
  EXPECT_EQ(c->GetCurrentLine(), -1);
  // Flags equal to what was read send nothing.
  c->SetVpn(true);
  c->SetBroadSoftContactUsed(true);
  c->SetCallLogUsed(false);
  c->SetContactAndCallLog(true);
  c->SetHotDesking(false);
  EXPECT_TRUE(Notes(608, 614).empty());
}

TEST_F(BelvorTest, EachChangeIsAnnouncedOnceWithItsId) {
  CBelvorController* c = CBelvorController::GetInstance();
  // Cleared after the controller is made, so that the comparison sees only what the setters send;
  // the status manager's list notification shares id 609 and could otherwise be mistaken for a
  // line change.
  qyxmsghandler::NotificationClear();
  c->SetCurrentLine(-1);  // the initial value: nothing
  c->SetCurrentLine(0);
  c->SetCurrentLine(0);
  c->SetVpn(true);
  c->SetBroadSoftContactUsed(true);
  c->SetCallLogUsed(true);
  c->SetContactAndCallLog(true);
  c->SetHotDesking(true);
  c->SetHotDesking(false);
  c->SetCurrentLine(3);
  const std::vector<std::pair<unsigned, long>> expected = {{609, 0}, {608, 1}, {610, 1}, {611, 1},
                                                           {612, 1}, {613, 1}, {613, 0}, {609, 3}};
  EXPECT_EQ(Notes(608, 614), expected);
  EXPECT_EQ(c->GetCurrentLine(), 3);
}

// The model is built directly because the controller offers no method that sets the account id.
TEST_F(BelvorTest, ModelAccountIdAnnouncedOnChange) {
  NS_BELVOR::CBelvorModel model;
  qyxmsghandler::NotificationClear();
  model.SetCurrentAccoutId(-1);
  model.SetCurrentAccoutId(2);
  model.SetCurrentAccoutId(2);
  EXPECT_EQ(Notes(608, 614), (std::vector<std::pair<unsigned, long>>{{614, 2}}));
  EXPECT_EQ(model.GetCurrentAccountId(), 2);
}

TEST_F(BelvorTest, RingVolumeZeroRaisesTheRingOffStatus) {
  const struct {
    const char* volume;
    bool raised;
  } cases[] = {{"0", true}, {"5", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.volume);
    // Both objects must go before each case: the model reads the volume only when it is made, and
    // a status raised by the first case would still be found in the second.
    CBelvorController::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    kolbrin_TestSetValue("VolumeRing", k.volume);
    CBelvorController::GetInstance();
    EXPECT_EQ(StatusRaised(PS_STATE_RING_MUTE), k.raised);
  }
}

// ------------------------------------------------------------ controller

TEST_F(BelvorTest, MainMenuThroughTheMenuController) {
  EXPECT_TRUE(CBelvorController::GetInstance()->EnterMainMenu());
  EXPECT_EQ(menu_double::Actions(), std::vector<std::string>{"OpenMenu(menu_list.xml)"});
  menu_double::SetAbsent(true);
  EXPECT_FALSE(CBelvorController::GetInstance()->EnterMainMenu());
  // The count stays at 1, which shows that the second attempt, without a menu controller, ran no
  // action.
  EXPECT_EQ(menu_double::Actions().size(), 1u);
}

TEST_F(BelvorTest, WallpaperFallsBackToTheDefault) {
  const std::string fallback = Sorvel_GetDefaultWallpaper();
  // With an empty default the case with an empty stored path would pass even if no fallback took
  // place.
  ASSERT_FALSE(fallback.empty());
  CBelvorController* c = CBelvorController::GetInstance();
  const struct {
    const char* stored;
    bool exists;
  } cases[] = {{"/tmp/gone.jpg", false}, {"", false}, {"/tmp/here.jpg", true}};
  // One controller serves all the cases, which also shows that the path is read again on each
  // call.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stored);
    if (k.exists) testkit::WriteFile(k.stored, "w");
    kolbrin_TestSetValue("CurrentWallpaper", k.stored);
    EXPECT_EQ(c->GetCurrentWallpaper(), k.exists ? std::string(k.stored) : fallback);
  }
}

TEST_F(BelvorTest, VoiceMailListFromTheSettings) {
  CBelvorController* c = CBelvorController::GetInstance();
  EXPECT_FALSE(c->GetVoiceMailList(nullptr));
  NS_SETTING::VoiceMailInfoListData list;
  EXPECT_TRUE(c->GetVoiceMailList(&list));
  // No account is configured in this test, so the list has its fixed number of entries regardless
  // of the accounts.
  EXPECT_EQ(list.m_listInfo.size(), static_cast<size_t>(NS_SETTING::kVoiceMailAccounts));
}

TEST_F(BelvorTest, StatusCallsReachTheStatusManager) {
  // Has to be stored before the controller is made, since the ring status that the rest of the
  // test works on is raised at creation.
  kolbrin_TestSetValue("VolumeRing", "0");
  CBelvorController* c = CBelvorController::GetInstance();
  EXPECT_FALSE(c->GetTopStateList(nullptr));
  TopPhoneStateList list;
  ASSERT_TRUE(c->GetTopStateList(&list));
  EXPECT_EQ(list.m_data[0].m_nId, PS_STATE_RING_MUTE);
  c->PopupStatus(PS_STATE_RING_MUTE);
  EXPECT_EQ(NS_CU::CStatusManager::GetInstance()->GetPopupStatus(PS_STATE_RING_MUTE), PS_POPUP_SHOWN);
  c->ClearPopupFlag(PS_STATE_RING_MUTE);
  // Checks only that the popup no longer counts as shown, not which value the flag takes.
  EXPECT_NE(NS_CU::CStatusManager::GetInstance()->GetPopupStatus(PS_STATE_RING_MUTE), PS_POPUP_SHOWN);
}

TEST_F(BelvorTest, ShortcutFourTogglesDndFiveDoesNothing) {
  kolbrin_TestSetValue("DndAllowance", "1");
  CBelvorController* c = CBelvorController::GetInstance();
  c->ProcessShortcutKey(4, 0);  // no DND instance yet: nothing
  EXPECT_EQ(kolbrin_GetConfigInt("DndStauts"), 0);
  NS_CU::CDND* dnd = NS_CU::CDND::GetInstance();
  // The second argument is 99 to show that it has no influence on the toggle.
  c->ProcessShortcutKey(4, 99);
  EXPECT_TRUE(dnd->IsOn());
  // Both records are emptied after DND was switched on, so anything found after key 5 could only
  // come from that key.
  kolbrin_TestClearWriteLog();
  qyxmsghandler::NotificationClear();
  c->ProcessShortcutKey(5, 1);
  EXPECT_TRUE(dnd->IsOn());
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  EXPECT_TRUE(qyxmsghandler::NotificationSnapshot().empty());
  c->ProcessShortcutKey(4, 0);
  EXPECT_FALSE(dnd->IsOn());
}

TEST_F(BelvorTest, AccountShortcutsWalkTheUsableAccounts) {
  Accounts(3, {0, 2});
  CBelvorController* c = CBelvorController::GetInstance();
  ASSERT_TRUE(CAccountManager::GetInstance().SetDefaultAccount(0));
  // Setting the starting default is itself a change of default, so the record is cleared before
  // the steps are counted.
  qyxmsghandler::NotificationClear();
  const struct {
    int type;
    int defaultAfter;
  } steps[] = {{7, 2}, {15, 0}, {16, 2}, {16, 0}, {5, 0}, {4, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.type);
    c->ProcessShortcutKey(s.type, 0);
    EXPECT_EQ(DefaultId(), s.defaultAfter);
  }
  // Four of the six keys move the default, and each move is announced once.
  EXPECT_EQ(qyxmsghandler::NotificationCount(ACCOUNT_DEFAULT_CHANGED), 4u);
  // The list the idle screen shows holds every account other than direct IP
  // and PSTN, usable or not.
  std::list<CAccount> list;
  EXPECT_TRUE(c->GetAccountList(list));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(c->GetDefaultAccount()->GetAccountId(), 0);
}

TEST_F(BelvorTest, AccountSwitchWithoutDefaultStepZeroOrNoStatusManager) {
  Accounts(3, {1, 2});
  CBelvorController* c = CBelvorController::GetInstance();
  // Registered accounts alone do not produce a default here; the steps below depend on starting
  // without one.
  ASSERT_EQ(DefaultId(), -1);
  c->SwitchCurrentAccount(0);
  EXPECT_EQ(DefaultId(), -1);
  c->SwitchCurrentAccount(1);  // no default: the first usable one
  EXPECT_EQ(DefaultId(), 1);
  c->SetDefaultAccount(0);  // not usable: the default is cleared
  EXPECT_EQ(DefaultId(), -1);
  c->SwitchCurrentAccount(-1);  // no default: the last usable one
  EXPECT_EQ(DefaultId(), 2);
  // The controller stays alive while the status manager is gone. The step would otherwise wrap
  // from 2 to 1, so an unchanged 2 shows that it was refused.
  NS_CU::CStatusManager::ReleaseInstance();
  c->SwitchCurrentAccount(1);
  EXPECT_EQ(DefaultId(), 2);
}

TEST_F(BelvorTest, AccountSwitchWithOneOrNoUsableAccount) {
  Accounts(2, {});
  CBelvorController* c = CBelvorController::GetInstance();
  // With no usable account the list of ids is empty and the move ends before any default is set.
  c->SwitchCurrentAccount(1);
  EXPECT_EQ(DefaultId(), -1);
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(LINE_STATE_REGISTERED);
  // With one id and no default the start position is 1, the step -1 % 1 is 0, and 1 % 1 gives
  // index 0, which is account 1.
  c->SwitchCurrentAccount(-1);
  EXPECT_EQ(DefaultId(), 1);
  c->SwitchCurrentAccount(1);  // wraps onto itself
  EXPECT_EQ(DefaultId(), 1);
}

// ----------------------------------------------------------- provisioning

TEST_F(BelvorTest, BuiltInCodeStartsProvisioningFromTheConfiguredServer) {
  // The peer has to exist before the launch, because the receiving thread is looked up by name at
  // that moment.
  testkit::Peer pentrow("Pentrow");
  ASSERT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("**274**"));
  CBelvorController::GetInstance()->LaunchAutoProvision();
  ASSERT_TRUE(pentrow.WaitForCount(0xB0001, 1));
  const auto m = pentrow.Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].wParam, 0);
  EXPECT_EQ(m[0].lParam, 0);
  EXPECT_TRUE(m[0].extra.empty());
  EXPECT_TRUE(qyx::TraceContains("----------------auto provision not by code"));
}

TEST_F(BelvorTest, ConfiguredCodeSendsItsWholeRecordAndTracesOnlyTheAddress) {
  testkit::WriteFile("/config/system/autop_code.cfg",
                     "[autoprovision1]\ncode=123\nserver_address=http://prov.test/x\nuser=admin7\n"
                     "password=Pw-s3cret-91\nName=entry\nAES=aeskey\nMAC_AES=mackey\n");
  // Init comes after the file is written, so that the parser can load the entry that the match
  // below needs.
  GetParserInstance().Init();
  ASSERT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("123"));
  ASSERT_TRUE(GetParserInstance().IsEnterByCfgCode());
  testkit::Peer pentrow("Pentrow");
  // Drops whatever the loading and matching traced, so the checks at the end concern the launch
  // alone.
  qyx::TraceClear();
  CBelvorController::GetInstance()->LaunchAutoProvision();
  ASSERT_TRUE(pentrow.WaitForCount(0xB0001, 1));
  const auto m = pentrow.Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].wParam, 2);
  EXPECT_EQ(m[0].lParam, 0);
  ASSERT_EQ(m[0].extra.size(), 620u);
  const char* raw = m[0].extra.data();
  // The offsets fix the layout of the record: fields start at 0, 100, 200, 456, 556 and 588, and
  // the last one ends at 620, the full message size. A field moved or resized in the struct fails
  // here.
  EXPECT_STREQ(raw, "admin7");
  EXPECT_STREQ(raw + 100, "Pw-s3cret-91");
  EXPECT_STREQ(raw + 200, "http://prov.test/x");
  EXPECT_STREQ(raw + 456, "entry");
  EXPECT_STREQ(raw + 556, "aeskey");
  EXPECT_STREQ(raw + 588, "mackey");
  EXPECT_TRUE(qyx::TraceContains("----------------auto provision by code, address = http://prov.test/x"));
  // Every value of the record that must stay out of the trace is looked for separately; the stream
  // output names the one that was found.
  for (const char* secret : {"admin7", "Pw-s3cret-91", "aeskey", "mackey"})
    EXPECT_FALSE(qyx::TraceContains(secret)) << secret;
}

TEST_F(BelvorTest, ConfiguredCodeWithoutItsRecordPostsNothing) {
  testkit::WriteFile("/config/system/autop_code.cfg",
                     "[autoprovision1]\ncode=123\nserver_address=http://p/\n");
  GetParserInstance().Init();
  ASSERT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("123"));
  GetParserInstance().Release();  // the match forgotten, the code flag kept
  ASSERT_TRUE(GetParserInstance().IsEnterByCfgCode());
  // The peer is present before the launch, so a missing start message cannot be explained by a
  // missing receiver.
  testkit::Peer pentrow("Pentrow");
  CBelvorController::GetInstance()->LaunchAutoProvision();
  // A later post overtakes nothing: the first message the peer sees is ours.
  pentrow.PostFrom(pentrow.Handle(), 0x7777, 0, 0);
  ASSERT_TRUE(pentrow.WaitForCount(0x7777, 1));
  EXPECT_EQ(pentrow.Count(0xB0001), 0u);
}

TEST_F(BelvorTest, WithoutTheProvisioningThreadNothingHappens) {
  ASSERT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("**274**"));
  CBelvorController::GetInstance()->LaunchAutoProvision();
  // Made only after the launch: a message for a thread that did not exist is not kept and
  // delivered to one that appears later under the same name.
  testkit::Peer pentrow("Pentrow");
  testkit::Pump();
  EXPECT_EQ(pentrow.Count(0xB0001), 0u);
}

TEST_F(BelvorTest, ReleaseAndMakeAgain) {
  CBelvorController* c = CBelvorController::GetInstance();
  c->SetCurrentLine(2);
  CBelvorController::ReleaseInstance();
  CBelvorController::ReleaseInstance();  // twice: nothing
  // The line set to 2 is gone because a new model was built, and that one starts at -1.
  EXPECT_EQ(CBelvorController::GetInstance()->GetCurrentLine(), -1);
}

}  // namespace
