// The N/A, line and speed-dial keys and the two banks, against the real
// accounts (account files in the test's root), the talk-logic, key-UI,
// UI-manager and page-layer stand-ins and the real configuration.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_line_keys.h"
#include "DssKey/dsskey_modules.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "prelvin/prelvin_test.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

// Drives Line, speed-dial and N/A keys through a line bank and a memory bank, and checks what they
// show and what a press does. The usual path is to write a small key file, load it into a bank,
// fetch a key by index, then read its display record or press it. Results are seen in return
// values and in the calls recorded by the talk, key-UI, UI-manager and page layers. Accounts sit
// in one shared manager, so their files must be written and loaded before a state is set or a key
// that shows them is read.
std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Fallback labels carry the translation mark, so the expected text is this marked word, a space
// and a number.
const std::string kLine = AddTranslateFlag("Line");

class LineKeysTest : public testkit::BusTest {
 protected:
  // The bus base goes first because the other steps work inside the environment it sets up. The
  // account manager outlives a test, so loading from a root without account files drops the
  // accounts of the test before.
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    prelvin_test::Reset();
    Accounts().LoadAllLineAccount();  // none yet
  }
  // Runs in the reverse order of SetUp. The two banks are fixture members, so they and their keys
  // are still alive here and are destroyed after TearDown returns.
  void TearDown() override {
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  static CAccountManager& Accounts() { return CAccountManager::GetInstance(); }
  // An ordinary account with its label, enabled or not.
  static void WriteAccount(int id, const std::string& label, int enable = 1, int blaType = 0) {
    // ASSERT_TRUE inside the lambda leaves the lambda alone, so a refused value fails the test but
    // the remaining settings are still written. The id is zero-based and goes into the values: id
    // 1 gives user "u1" and shared-line number "71".
    auto set = [&](const char* key, const std::string& value) {
      ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value)))
          << key;
    };
    set("AccountEnable", std::to_string(enable));
    set("AccountUserName", "u" + std::to_string(id));
    set("AccountSIPServerHost", "sip.test");
    set("AccountLabel", label);
    set("AccountBLAType", std::to_string(blaType));
    set("AccountBLANumber", "7" + std::to_string(id));
  }
  // The account is dereferenced without a check, so the id must have been written and loaded
  // before this call.
  static void State(int id, LINE_STATE state) {
    Accounts().GetAccountByAccountId(id)->SetAccountState(state);
  }

  // A key of the line bank read from one item.
  CDssKey* Load(const std::string& item, int bank = DMT_LINEKEY_MODULE) {
    // Replaces the whole file of the bank, so the item becomes key 0. The bank owns the returned
    // key; callers use it before they load the same bank again.
    testkit::WriteFile(DssKey_GetKeyFilePath(bank), "<dsskey>" + item + "</dsskey>");
    // One branch is cast to the base because the two bank classes are different types and the
    // conditional operator needs a common one to yield a reference.
    CBaseModule& m = bank == DMT_LINEKEY_MODULE ? static_cast<CBaseModule&>(line_) : mem_;
    EXPECT_NE(DSSKEY_LOAD_NO_FILE, m.LoadFromFile());
    return m.GetDSSKey(0);
  }
  // With defaults set, a key may fill an empty label itself, as the speed-dial key does with its
  // number. Without it the record shows just what is configured.
  static DssKeyLogicData Record(CDssKey* key, bool defaults = true) {
    DssKeyLogicData d;
    key->SetDataForUI(&d, defaults);
    return d;
  }
  // Google Test builds a new fixture for each test, so both banks start without keys from earlier
  // cases.
  CLineKeyModule line_;
  CMemKeyModule mem_;
};

TEST(LineKeyStates, MapLineState) {
  // Pairs of account state and shown status. For example, 2 (registered) stays 2, while 3 (failed)
  // and 4 (registering) both become 0, and 0 (disabled) becomes 4. The rows 8 and -7 show that a
  // value outside the known states ends as 0, whereas -1 stays -1.
  const int table[][2] = {{-1, -1}, {0, 4},  {1, 1}, {2, 2}, {3, 0}, {4, 0},
                          {5, 2},   {6, -1}, {7, 1}, {8, 0}, {-7, 0}};
  for (const auto& row : table) EXPECT_EQ(row[1], CDssKeyLine::MapLineState(row[0])) << row[0];
}

TEST_F(LineKeysTest, ConfiguredLineUsesItsAccountAndAnEmptyLineFollowsTheFirstUsableOne) {
  WriteAccount(0, "Ann");
  WriteAccount(1, "Bob");
  Accounts().LoadAllLineAccount();
  // State 4 is still registering and so not usable, while state 2 is. That leaves account 1 as the
  // first usable one for the key without a line.
  State(0, 4);
  State(1, 2);
  testkit::WriteFile(kDssKeyLineKeyFile,
                     "<dsskey><item type=\"15\"><itemdata line=\"1\"/></item>"
                     "<item type=\"15\"><itemdata/></item></dsskey>");
  ASSERT_EQ(DSSKEY_LOAD_DONE, line_.LoadFromFile());
  auto* configured = dynamic_cast<CDssKeyLine*>(line_.GetDSSKey(0));
  auto* floating = dynamic_cast<CDssKeyLine*>(line_.GetDSSKey(1));
  ASSERT_TRUE(configured && floating);
  EXPECT_EQ(0, configured->GetRealBindAccount());
  EXPECT_EQ(0, configured->GetRealAccount());
  EXPECT_EQ("Ann", Record(configured).m_strLabel);
  EXPECT_EQ(0, Record(configured).m_iStatus);  // registering
  // The floating key keeps two answers apart: the account it is using now (1) and the account it
  // was configured with (-1, none). The label and status come from the first, m_iAccount from the
  // second.
  EXPECT_EQ(1, floating->GetRealBindAccount());
  EXPECT_EQ(-1, floating->GetRealAccount());
  EXPECT_EQ(-1, Record(floating).m_iAccount);
  EXPECT_EQ("Bob", Record(floating).m_strLabel);
  EXPECT_EQ(2, Record(floating).m_iStatus);

  // Account 1 fails, account 0 registers: the floating key moves to 0 and
  // both are redrawn through the key UI with bank 0.
  State(1, 3);
  State(0, 2);
  // Cleared after the state changes, so that just the redraws made by OnLineStateChange are
  // counted below.
  velmora_test::ClearCalls();
  QYX_MsgQueueHelper::msgObject msg;
  msg.message = 0x849;
  msg.wParam = 0;
  msg.lParam = 4;
  EXPECT_TRUE(line_.OnLineStateChange(msg));
  EXPECT_EQ(0, floating->GetRealBindAccount());
  // The status follows the account's present state 2, although the message carries 4 in lParam.
  EXPECT_EQ(2, Record(configured).m_iStatus);
  const auto shown = velmora_test::CallsOf("dsskeyUI_RefreshDsskey");
  ASSERT_EQ(2u, shown.size());
  EXPECT_EQ("0", shown[0].args.at(1));
  // The memory bank only redraws line keys of the changed account.
  testkit::WriteFile(kDssKeyMemKeyFile, "<dsskey><item type=\"15\"><itemdata line=\"2\"/></item></dsskey>");
  ASSERT_EQ(DSSKEY_LOAD_DONE, mem_.LoadFromFile());
  velmora_test::ClearCalls();
  msg.wParam = 1;
  EXPECT_TRUE(mem_.OnLineStateChange(msg));
  ASSERT_EQ(1u, velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
  EXPECT_EQ("1", velmora_test::CallsOf("dsskeyUI_RefreshDsskey")[0].args.at(1));
}

TEST_F(LineKeysTest, LabelsAndStatusesOfDisabledMissingAndBoundAccounts) {
  WriteAccount(0, "Ann");
  WriteAccount(2, "Cid", 0);
  Accounts().LoadAllLineAccount();
  State(0, 3);
  CDssKey* disabled = Load("<item type=\"15\"><itemdata line=\"3\"/></item>");
  EXPECT_EQ(kLine + " 3", Record(disabled).m_strLabel);
  EXPECT_EQ(4, Record(disabled).m_iStatus);

  CDssKey* missing = Load("<item type=\"15\"><itemdata line=\"9\"/></item>");
  EXPECT_EQ(8, dynamic_cast<CDssKeyLine*>(missing)->GetRealBindAccount());
  EXPECT_EQ(kLine + " 1", Record(missing).m_strLabel);
  EXPECT_EQ(-1, Record(missing).m_iStatus);

  CDssKey* bound = Load("<item type=\"15\"><itemdata line=\"1\"/></item>");
  EXPECT_EQ(0, Record(bound).m_iStatus);  // registration failed
  // A bound session takes precedence over the account: the status goes from 0 to 3 while the
  // account is still in its failed state.
  talklogic_test::Bind(dynamic_cast<CDssKeyBindSession*>(bound),
                       talklogic_test::AddSingleSession(talklogic_test::kTalk));
  EXPECT_EQ(3, Record(bound).m_iStatus);
  CAccount* ann = Accounts().GetAccountByAccountId(0);
  EXPECT_EQ(nullptr, line_.GetUnboundLineDsskey(ann));  // its only line key is bound
  // The session just added holds the focus, so this removes the one bound to the key. The key is
  // then free for the account again and its status falls back to the account's.
  talklogic_test::RemoveSession(GetSessionManagerInstance()->GetFocusedSession());
  EXPECT_EQ(bound, line_.GetUnboundLineDsskey(ann));
  EXPECT_EQ(0, Record(bound).m_iStatus);
  EXPECT_EQ(nullptr, line_.GetUnboundLineDsskey(nullptr));
}

TEST_F(LineKeysTest, LinePressBySharedLineTypeAndSession) {
  WriteAccount(0, "Ann", 1, 1);
  WriteAccount(1, "Bob", 1, 2);
  WriteAccount(2, "Cid");
  Accounts().LoadAllLineAccount();
  // Account 0 has shared-line type 1, for which the press is refused. Type 2 below accepts it and
  // offers the shared-line number, without opening the dial screen or returning to idle.
  EXPECT_FALSE(Load("<item type=\"15\"><itemdata line=\"1\"/></item>")->OnKeyPress());
  CDssKey* type2 = Load("<item type=\"15\"><itemdata line=\"2\"/></item>");
  EXPECT_TRUE(type2->OnKeyPress());
  EXPECT_EQ("71", dynamic_cast<CDssKeyLine*>(type2)->GetCallOutNumber());
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_EnterDialUI(key)"));
  EXPECT_EQ(0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));

  // No session: the dial screen opens, handled whatever it answers.
  CDssKey* plain = Load("<item type=\"15\"><itemdata line=\"3\"/></item>");
  EXPECT_EQ("", dynamic_cast<CDssKeyLine*>(plain)->GetCallOutNumber());
  velmora_test::SetResult("talkLogic_EnterDialUI(key)", 0);
  EXPECT_TRUE(plain->OnKeyPress());
  ASSERT_EQ(1u, velmora_test::CountOf("talkLogic_EnterDialUI(key)"));
  // The recorded argument is text, so the pointer is printed the same way. It must be the CDssKey
  // address, since a cast to another base of the key could give a different one.
  EXPECT_EQ(Ptr(static_cast<void*>(plain)),
            velmora_test::CallsOf("talkLogic_EnterDialUI(key)")[0].args.at(0));
  EXPECT_EQ(1u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
  EXPECT_EQ(1u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));

  // A focused session: unbound keys go to it; a cleared redraw still
  // returns to idle but leaves the talk window.
  CSingleSession* session = talklogic_test::AddSingleSession(talklogic_test::kTalk);
  talklogic_test::SetFocusedSession(session);
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", true);
  ondrel_test::Reset();
  // ClearCalls empties the record but keeps the session and the settings made above; the press
  // below depends on both.
  velmora_test::ClearCalls();
  EXPECT_TRUE(plain->OnKeyPress());
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));
  EXPECT_EQ(1u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
  EXPECT_EQ(0u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", false);
  // When the session does not take the key, its answer is passed on as false and the return to
  // idle is skipped too.
  velmora_test::SetResult("CBaseSession::ProcessUnboundDsskey", 0);
  ondrel_test::Reset();
  EXPECT_FALSE(plain->OnKeyPress());
  EXPECT_EQ(0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
}

TEST_F(LineKeysTest, SpeedDialDialsItsValueAndShowsItAsDefaultLabel) {
  // An empty number is refused before any call is tried, even though the key has a line.
  CDssKey* empty = Load("<item type=\"13\"><itemdata line=\"1\" value=\"\"/></item>");
  EXPECT_FALSE(empty->OnKeyPress());
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  CDssKey* key = Load("<item type=\"13\"><itemdata line=\"2\" value=\"100\"/></item>");
  auto* dial = dynamic_cast<CDssKeySpeedDial*>(key);
  ASSERT_NE(nullptr, dial);
  EXPECT_EQ("100", dial->GetCallOutNumber());
  EXPECT_EQ(1, dial->GetRealAccount());
  EXPECT_EQ("100", Record(key, true).m_strLabel);
  // Without defaults the label stays empty, yet the number is still in m_strValue, so the two
  // fields are filled independently.
  EXPECT_EQ("", Record(key, false).m_strLabel);
  EXPECT_EQ("100", Record(key, false).m_strValue);
  EXPECT_EQ(1, Record(key).m_iAccount);
  EXPECT_TRUE(key->OnKeyPress());
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  CDssKey* noLine = Load("<item type=\"13\"><itemdata value=\"5\" label=\"Five\"/></item>");
  // No line attribute gives account -1. The configured label wins over the number as default.
  EXPECT_EQ(-1, dynamic_cast<CDssKeySpeedDial*>(noLine)->GetRealAccount());
  EXPECT_EQ("Five", Record(noLine).m_strLabel);
}

TEST_F(LineKeysTest, NAKeyOpensTheKeyPageOfItsBankOutsideCalls) {
  // Five items without a type come first to put the N/A key at index 5, which the page must
  // receive as its parameter. Six items are enough for a bank of 18 keys to load without repair.
  testkit::WriteFile(kDssKeyMemKeyFile,
                     "<dsskey><item/><item/><item/><item/><item/><item type=\"0\"/></dsskey>");
  ASSERT_EQ(DSSKEY_LOAD_DONE, mem_.LoadFromFile());
  CDssKey* na = mem_.GetDSSKey(5);
  ASSERT_NE(nullptr, dynamic_cast<CDssKeyNA*>(na));
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  EXPECT_FALSE(na->OnKeyPress());
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  EXPECT_TRUE(prelvin_test::Pages().empty());
  velmora_test::SetResult("talkLogic_SessionExist", 0);
  EXPECT_TRUE(na->OnKeyPress());
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  ASSERT_EQ(1u, prelvin_test::Pages().size());
  EXPECT_EQ("OpenPage(memory_key_list.xml)", prelvin_test::Pages()[0].m_strClickAction);
  EXPECT_EQ(5, prelvin_test::Pages()[0].m_nParam);

  // Loaded into the other bank, so the pointer to the memory key is not affected. The same class
  // now opens the line list, because the page is chosen by the bank that holds the key.
  CDssKey* lineNA = Load("<item type=\"0\"/>");
  EXPECT_TRUE(lineNA->OnKeyPress());
  EXPECT_EQ("OpenPage(line_key_list.xml)", prelvin_test::Pages().back().m_strClickAction);
  EXPECT_EQ(0, prelvin_test::Pages().back().m_nParam);
  DssKeyLogicData d = Record(lineNA);
  EXPECT_EQ(0, d.m_iType);
  EXPECT_EQ(-1, d.m_iStatus);
  EXPECT_EQ("", d.m_strLabel);
}

TEST_F(LineKeysTest, BanksDefaultKeysOffsetsAndTheirDisplay) {
  WriteAccount(2, "Cid");
  Accounts().LoadAllLineAccount();
  // The line bank's default for an index is a Line key configured with the account of that index,
  // while the memory bank's is an N/A key. Neither is put into the bank, so the test deletes both.
  CDssKey* lineDefault = line_.CreateDefaultDsskey(2);
  auto* asLine = dynamic_cast<CDssKeyLine*>(lineDefault);
  ASSERT_NE(nullptr, asLine);
  EXPECT_EQ(2, asLine->GetRealBindAccount());
  EXPECT_EQ(2, asLine->GetRealAccount());
  EXPECT_EQ(2, lineDefault->GetDsskeyIndex());
  EXPECT_EQ(&line_, lineDefault->GetModule());
  delete lineDefault;
  CDssKey* memDefault = mem_.CreateDefaultDsskey(4);
  EXPECT_NE(nullptr, dynamic_cast<CDssKeyNA*>(memDefault));
  EXPECT_EQ(4, memDefault->GetDsskeyIndex());
  delete memDefault;
  // Both banks share one index range with the 18 memory keys first, so line key 3 is 18 + 3 = 21.
  EXPECT_EQ(21, line_.GetOffsetKeyIndex(3));
  EXPECT_EQ(3, mem_.GetOffsetKeyIndex(3));
  EXPECT_EQ(kDssKeyLineKeyFile, line_.GetFullPath());
  EXPECT_EQ(4, line_.GetKeyNum());
  EXPECT_EQ(18, mem_.GetKeyNum());

  // A repaired line file makes real Line keys on the account of their
  // index; every key is shown with bank 0; the display list has one record
  // per key, in key order.
  testkit::WriteFile(kDssKeyLineKeyFile,
                     "<dsskey><item type=\"13\"><itemdata value=\"9\"/></item><item type=\"0\"/>"
                     "<item type=\"26\"><itemdata/></item><item type=\"13\"/></dsskey>");
  velmora_test::ClearCalls();
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, line_.LoadFromFile());
  ASSERT_EQ(4, line_.KeyCount());
  // The item of type 26 at index 2 has become a Line key on account 2, which is why the list below
  // shows "Cid" for it.
  EXPECT_EQ(2, dynamic_cast<CDssKeyLine*>(line_.GetDSSKey(2))->GetRealBindAccount());
  const auto shown = velmora_test::CallsOf("dsskeyUI_RefreshDsskey");
  // A lower bound, since loading with repair may redraw a key more than once.
  ASSERT_GE(shown.size(), 4u);
  for (const auto& c : shown) EXPECT_EQ("0", c.args.at(1));
  std::list<DssKeyLogicData> list;
  line_.SetDataListToUI(list);
  ASSERT_EQ(4u, list.size());
  auto it = list.begin();
  EXPECT_EQ(13, it->m_iType);
  EXPECT_EQ("9", it->m_strLabel);  // the number as default label
  EXPECT_EQ(0, (++it)->m_iType);
  EXPECT_EQ("Cid", (++it)->m_strLabel);
  EXPECT_EQ(0, it->m_iStatus);  // account 2 still registering
  EXPECT_EQ(3, (++it)->m_iIndex);
  EXPECT_FALSE(line_.OnTimer(12345));  // no key owns it
}

TEST_F(LineKeysTest, FactoryMakesTheClassOfEachBuiltCode) {
  // Keys made here belong to the caller and are in no bank. The type is already known at this
  // point, the index is not.
  CDssKey* na = mem_.CreateDsskey(DT_NA);
  CDssKey* line = mem_.CreateDsskey(DT_LINE);
  CDssKey* dial = mem_.CreateDsskey(DT_SPEEDDIAL);
  EXPECT_NE(nullptr, dynamic_cast<CDssKeyNA*>(na));
  EXPECT_NE(nullptr, dynamic_cast<CDssKeyLine*>(line));
  EXPECT_NE(nullptr, dynamic_cast<CDssKeySpeedDial*>(dial));
  EXPECT_EQ(DT_SPEEDDIAL, dial->GetDsskeyType());
  EXPECT_EQ(-1, dial->GetDsskeyIndex());  // nothing set before InitDssKey
  delete na;
  delete line;
  delete dial;
}

}  // namespace
