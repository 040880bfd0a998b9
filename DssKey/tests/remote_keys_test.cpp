// The BLF, BLF-list, intercom and shared-line keys: states reach them through
// the real manager from reports of a SIP stack peer on the manual clock;
// accounts, configuration and key files are real; the talk logic, key UI, UI
// manager and page layer are the recording stand-ins. The drawn records are
// read as the key UI receives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_manager.h"
#include "DssKey/dsskey_remote_keys.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "prelvin/prelvin_test.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

struct Drawn {
  int bank;
  int index;
  int type;
  int status;
};
std::vector<Drawn> g_drawn;

std::string Item(int type, const std::string& attrs = "") {
  return "<item type=\"" + std::to_string(type) + "\"><itemdata " + attrs + "/></item>";
}

// Fills 18 places with type 0 items and lets each pair replace the one at its position, so the
// position in the file is the key index. Positions must lie in 0 to 17, since the vector is
// indexed directly; if two pairs share a position, the later one wins.
std::string MemFile(const std::vector<std::pair<int, std::string>>& keys) {
  std::vector<std::string> items(18, Item(0));
  for (const auto& k : keys) items[k.first] = k.second;
  std::string out = "<dsskey>";
  for (const auto& i : items) out += i;
  return out + "</dsskey>";
}

CDssKeyManager& Manager() { return *GetDsskeyManagerInstance(); }

class RemoteKeysTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    prelvin_test::Reset();
    g_drawn.clear();
    velmora_test::SetListener([](const standin::Call& c) {
      if (c.function != "dsskeyUI_RefreshDsskey") return;
      void* p = nullptr;
      if (std::sscanf(c.args.at(0).c_str(), "%p", &p) != 1 || p == nullptr) return;
      const auto* r = static_cast<const DssKeyLogicData*>(p);
      g_drawn.push_back({std::stoi(c.args.at(1)), r->m_iIndex, r->m_iType, r->m_iStatus});
    });
    // Account 0 gets shared-line type 1 and account 1 type 2, which the shared-line press checks
    // rely on. Both must be in the configuration before the account manager loads it.
    WriteAccount(0, 1);
    WriteAccount(1, 2);
    Accounts().LoadAllLineAccount();
    Accounts().GetAccountByAccountId(0)->SetAccountState(2);
    Accounts().GetAccountByAccountId(1)->SetAccountState(2);
    // Four empty line keys, so that a test starts without line keys left by an earlier one. A test
    // that needs line keys overwrites this file before it calls Start.
    testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey>" + Item(0) + Item(0) + Item(0) + Item(0) + "</dsskey>");
  }
  void TearDown() override {
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  static CAccountManager& Accounts() { return CAccountManager::GetInstance(); }
  static void Set(const std::string& key, const std::string& value) {
    // A fatal assertion in a helper leaves just the helper: the test is marked failed but runs on.
    ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(key, value))) << key;
  }
  // The two list codes written here come back as the prefixes expected in the BLF-list test: *65
  // for state 1 and *33 for state 2.
  static void WriteAccount(int id, int blaType) {
    auto set = [&](const char* key, const std::string& value) {
      Set(kolbrin_GetAccountConfigName(key, id), value);
    };
    set("AccountEnable", "1");
    set("AccountUserName", "u" + std::to_string(id));
    set("AccountSIPServerHost", "sip.test");
    set("AccountBLAType", std::to_string(blaType));
    set("AccountBLFListCode", "*65");
    set("AccountBLFListBargeInCode", "*33");
  }
  // Loads the memory file and starts the manager.
  void Start(const std::vector<std::pair<int, std::string>>& keys) {
    testkit::WriteFile(kDssKeyMemKeyFile, MemFile(keys));
    // The first start registers the handlers; they stay, as in the program.
    static bool registered = false;
    if (!registered) {
      registered = true;
      dsskey_Init();
    } else {
      // Later starts, including a second one within the same test, load the key files again
      // without registering the handlers twice.
      Manager().Init();
    }
    testkit::Pump();
  }
  // A report of byte at array index i (others 3), applied after the settle time.
  void Report(testkit::Peer& sip, testkit::ManualClock& clock, int i, unsigned char byte) {
    // A report covers 270 array indexes at once, so the other keys are told 3, the initial value,
    // along with the one under test.
    std::string states(270, 3);
    states[i] = static_cast<char>(byte);
    sip.PostFrom(testkit::AppThreadHandle(), dsskeymsg::kRemoteStatus, 0, 0, states);
    // This shows that the manager has stored the byte, not that the key has taken it. The key
    // follows once the clock has moved past the settle time, hence the advance below.
    ASSERT_TRUE(testkit::PumpUntil([&] { return Manager().GetRemoteState(i) == byte; }));
    clock.AdvanceAndPump(300);
  }
  // Counts draws in the memory bank alone, because a line key can have the same index. The count
  // runs from the last time g_drawn was cleared, so tests compare it before and after a step.
  static int DrawsOf(int index) {
    int n = 0;
    for (const auto& d : g_drawn) n += d.bank == DMT_MEMKEY_MODULE && d.index == index ? 1 : 0;
    return n;
  }
  // Searches the whole record rather than its end, for a state that a later draw may already have
  // replaced.
  static bool EverDrawn(int index, int status) {
    for (const auto& d : g_drawn) {
      if (d.bank == DMT_MEMKEY_MODULE && d.index == index && d.status == status) return true;
    }
    return false;
  }
  // Walks backwards to find the newest draw of the key. The result -100 means it was never drawn
  // and matches no status expected here.
  static int LastDrawnStatus(int index) {
    for (auto it = g_drawn.rbegin(); it != g_drawn.rend(); ++it) {
      if (it->bank == DMT_MEMKEY_MODULE && it->index == index) return it->status;
    }
    return -100;
  }
  // "none" keeps a lamp that was never requested apart from one that was switched off, which reads
  // "0".
  static std::string LastLamp() {
    const auto calls = velmora_test::CallsOf("dsskeyUI_OnDsskeyBtnStatusChange");
    return calls.empty() ? "none" : calls.back().args.at(0);
  }
};

TEST_F(RemoteKeysTest, BlfByteTableAndDialogPickup) {
  Set(kolbrin_GetAccountConfigName("AccountDialogPickup", 0), "1");
  testkit::Peer sip(msgthreads::kSipStack);
  testkit::ManualClock clock;
  Start({{3, Item(DT_BLF, "value=\"2001\" line=\"0\"")}});
  auto* blf = dynamic_cast<CDssKeyBLF*>(Manager().GetDsskeyByArrayIndex(3));
  ASSERT_NE(nullptr, blf);
  EXPECT_EQ(3, LastDrawnStatus(3));  // drawn unknown at load

  // 0x81 is the pickup bit 0x80 plus state 1, ringing. The key draws 1, and the call-out names key
  // index 3 so that it can pick up the ringing call.
  Report(sip, clock, 3, 0x81);
  EXPECT_EQ(1, LastDrawnStatus(3));
  EXPECT_EQ("1", LastLamp());
  EXPECT_EQ("2001", blf->GetCallOutNumber());
  EXPECT_EQ(3, blf->GetCallOutParam().m_iKeyIndex);
  // Idle again: a later call-out carries no pickup.
  Report(sip, clock, 3, 0);
  EXPECT_EQ(0, LastDrawnStatus(3));
  EXPECT_EQ("0", LastLamp());
  EXPECT_EQ("2001", blf->GetCallOutNumber());
  EXPECT_EQ(-1, blf->GetCallOutParam().m_iKeyIndex);

  // 19 is 0x13, the hold encoding, and is drawn as 4. 0x93 is the same byte with the pickup bit
  // 0x80 added, so it must draw the same state.
  const struct {
    unsigned char byte;
    int shown;
    const char* lamp;
  } table[] = {{19, 4, "1"}, {3, 3, "1"}, {2, 2, "1"}, {0x93, 4, "1"}};
  for (const auto& row : table) {
    Report(sip, clock, 3, row.byte);
    EXPECT_EQ(row.shown, LastDrawnStatus(3)) << int(row.byte);
    EXPECT_EQ(row.lamp, LastLamp()) << int(row.byte);
  }
  // 7: stored, not drawn, clears the lamp request.
  const int draws = DrawsOf(3);
  // The direct call skips the report and its settle time. The last table row left the lamp at "1",
  // so the "0" below comes from this byte.
  blf->UpdateRemoteStatus(7);
  EXPECT_EQ(7, blf->GetRemoteStatus());
  EXPECT_EQ(draws, DrawsOf(3));
  EXPECT_EQ("0", LastLamp());

  // Ringing without the pickup bit: the (empty) extension.
  Report(sip, clock, 3, 1);
  EXPECT_EQ("", blf->GetCallOutNumber());
  EXPECT_EQ(-1, blf->GetCallOutParam().m_iKeyIndex);
}

TEST_F(RemoteKeysTest, RepeatedBytesEmptyValuesAndPresses) {
  Start({{0, Item(DT_BLF, "value=\"2001\" line=\"0\"")},
         {1, Item(DT_BLFLIST, "line=\"0\"")},
         {2, Item(DT_BLF, "line=\"0\"")}});
  auto* blf = dynamic_cast<CDssKeyBLF*>(Manager().GetDsskeyByArrayIndex(0));
  auto* list = dynamic_cast<CDssKeyBLFList*>(Manager().GetDsskeyByArrayIndex(1));
  auto* empty = dynamic_cast<CDssKeyBLF*>(Manager().GetDsskeyByArrayIndex(2));
  ASSERT_TRUE(blf && list && empty);
  // The list item in the file has no value, so one is given here before its state is updated.
  list->SetValue("2002");
  // Drops the draws made while loading, so the counts below belong to the four updates.
  g_drawn.clear();
  blf->UpdateRemoteStatus(2);
  blf->UpdateRemoteStatus(2);
  list->UpdateRemoteStatus(2);
  list->UpdateRemoteStatus(2);
  // The two types differ on a repeated byte: the BLF key draws the first and ignores the second,
  // while the list key draws both.
  EXPECT_EQ(1, DrawsOf(0));
  EXPECT_EQ(2, DrawsOf(1));
  // Without a value the key keeps its state, and a press still answers true.
  empty->UpdateRemoteStatus(1);
  EXPECT_EQ(3, empty->GetRemoteStatus());
  EXPECT_EQ(0, DrawsOf(2));
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(2));
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  // A BLF key with a value calls out when no ringing call takes the press.
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  // A ringing call takes it.
  talklogic_test::AddSingleSession(talklogic_test::kRinging);
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("CRingingRoutine::ProcessBLF"));
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut(key)"));
}

TEST_F(RemoteKeysTest, BlfListCallOutNumbersAndLineChanges) {
  Start({{0, Item(DT_BLFLIST, "line=\"0\"")}, {1, Item(DT_BLFLIST, "line=\"7\"")}});
  auto* list = dynamic_cast<CDssKeyBLFList*>(Manager().GetDsskeyByArrayIndex(0));
  auto* gone = dynamic_cast<CDssKeyBLFList*>(Manager().GetDsskeyByArrayIndex(1));
  ASSERT_TRUE(list && gone);
  EXPECT_EQ("BLF List", list->GetLabel());
  EXPECT_TRUE(EverDrawn(0, 13));
  // States 1 and 2 put a code in front of the extension, or of the value if the extension is
  // empty: *65 and 205 give *65205, *65 and 2001 give *652001. The key without an account uses *97
  // in both states. States 0 and 3 dial the bare value even when an extension is set.
  const struct {
    unsigned char state;
    const char* ext;
    const char* number;
    const char* goneNumber;
  } table[] = {{1, "205", "*65205", "*97205"}, {1, "", "*652001", "*972001"}, {2, "205", "*33205", "*97205"},
               {2, "", "*332001", "*972001"},  {0, "205", "2001", "2001"},    {3, "", "2001", "2001"}};
  for (const auto& row : table) {
    for (CDssKeyBLFList* key : {list, gone}) {
      key->SetValue("2001");
      key->SetExt(row.ext);
      key->UpdateRemoteStatus(static_cast<char>(row.state));
    }
    EXPECT_EQ(row.number, list->GetCallOutNumber()) << int(row.state) << row.ext;
    EXPECT_EQ(row.goneNumber, gone->GetCallOutNumber()) << int(row.state) << row.ext;
  }
  // Press: an empty value answers false; with a value it calls out.
  list->SetValue("");
  // Unlike a BLF key, which answers true to a press without a value.
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  list->SetValue("2001");
  list->SetLabel("Ann");
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));

  // Reload with the same line keeps the entry; a changed line resets it.
  QYX_FileHelper::xmlElement item("itemdata");
  // The item carries a line but no value or label, so what survives the first load is what the key
  // already held.
  item.SetAttribute("line", "0");
  list->LoadFromFile(&item);
  EXPECT_EQ("2001", list->GetValue());
  EXPECT_EQ("Ann", list->GetLabel());
  item.SetAttribute("line", "1");
  list->LoadFromFile(&item);
  EXPECT_TRUE(list->GetValue().empty());
  EXPECT_EQ("BLF List", list->GetLabel());
  EXPECT_EQ(1, list->GetLineID());
}

TEST_F(RemoteKeysTest, IntercomLedAndSubscription) {
  const std::string attrs = "value=\"300\" extension=\"*8\" line=\"1\" label=\"\"";
  // The LED setting decides at load time whether the extension is read, so it has to be set before
  // Start.
  Set("IntercomLedEnable", "1");
  Set("SubscribeIntercom", "1");
  Start({{0, Item(DT_INTERCOM, attrs)}});
  auto* intercom = dynamic_cast<CDssKeyIntercom*>(Manager().GetDsskeyByArrayIndex(0));
  ASSERT_NE(nullptr, intercom);
  EXPECT_TRUE(EverDrawn(0, 13));
  EXPECT_EQ(0, intercom->GetLineID());
  // Extension and value are joined: *8 and 300 give *8300.
  EXPECT_EQ("*8300", intercom->GetCallOutNumber());
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_TRUE(intercom->GetCallOutParam().m_bIntercom);
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  intercom->UpdateRemoteStatus(2);
  EXPECT_EQ(2, LastDrawnStatus(0));
  EXPECT_EQ(AddTranslateFlag("Intercom"), dsskey_GetMemkeyDataList().front().m_strLabel);

  // LED off: the extension is never read.
  Set("IntercomLedEnable", "0");
  Start({{0, Item(DT_INTERCOM, attrs)}});
  // The second Start built new keys, so the earlier pointer must not be used any more.
  intercom = dynamic_cast<CDssKeyIntercom*>(Manager().GetDsskeyByArrayIndex(0));
  ASSERT_NE(nullptr, intercom);
  EXPECT_TRUE(intercom->GetExtension().empty());
  // Switching the LED on after loading does not bring the extension back, so the number stays 300
  // without *8.
  Set("IntercomLedEnable", "1");
  EXPECT_EQ("300", intercom->GetCallOutNumber());

  // Not subscribed: always shown 0.
  Set("SubscribeIntercom", "0");
  // The subscription setting acts without a reload: state 1 arrives and is drawn as 0, and the
  // key's display record agrees.
  intercom->UpdateRemoteStatus(1);
  EXPECT_EQ(0, LastDrawnStatus(0));
  EXPECT_EQ(0, dsskey_GetDsskeyDataByIndex(0, false).m_iStatus);
}

TEST_F(RemoteKeysTest, SharedLineStatesAndPresses) {
  testkit::Peer sip(msgthreads::kSipStack);
  testkit::ManualClock clock;
  Start({{0, Item(DT_BLA, "value=\"71\" line=\"0\"")},
         {1, Item(DT_BLA, "value=\"72\" line=\"1\"")},
         {2, Item(DT_BLA, "value=\"73\" line=\"5\"")}});
  auto* bla = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyByArrayIndex(0));
  auto* type2 = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyByArrayIndex(1));
  auto* gone = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyByArrayIndex(2));
  ASSERT_TRUE(bla && type2 && gone);
  EXPECT_EQ(13, LastDrawnStatus(0));

  // The stored and the shown state differ here: byte 0 is kept as 0 but drawn as 13.
  Report(sip, clock, 0, 0);
  EXPECT_EQ(13, LastDrawnStatus(0));
  EXPECT_EQ(0, bla->GetRemoteStatus());
  int draws = DrawsOf(0);
  Report(sip, clock, 0, 0);
  EXPECT_EQ(draws, DrawsOf(0));
  // The account that is gone keeps its shown state.
  EXPECT_EQ(13, gone->GetRemoteStatus());

  // Idle, no other call: the dial screen.
  Report(sip, clock, 0, 4);
  EXPECT_EQ(4, LastDrawnStatus(0));
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("CTalklogicManager::EnterDialUI"));
  // A connecting call elsewhere, or a bound session: false.
  CSingleSession* connecting = talklogic_test::AddSingleSession(talklogic_test::kConnecting);
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  // The connecting call goes before the next check, so that the second refusal is caused by the
  // bound session alone.
  talklogic_test::RemoveSession(connecting);
  CSingleSession* talk = talklogic_test::AddSingleSession(talklogic_test::kTalk);
  talklogic_test::Bind(bla, talk);
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));

  // Seized with a bound session: it ends; without: only back to idle.
  bla->UpdateRemoteStatus(5);
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ExitSession"));
  talklogic_test::RemoveSession(talk);
  velmora_test::ClearCalls();
  // Both call records are cleared, so the counts below belong to the press made after the session
  // was removed.
  ondrel_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(0u, velmora_test::CountOf("CBaseSession::ExitSession"));
  EXPECT_EQ(1u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));

  // Held without a bound session: the appearance calls out.
  bla->UpdateRemoteStatus(9);
  velmora_test::ClearCalls();
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut(key)"));
  EXPECT_EQ("71", bla->GetCallOutNumber());

  // Shared-line type 2, or 0, and a missing account: false.
  EXPECT_FALSE(dsskey_OnMemkeyClick(1));
  Set(kolbrin_GetAccountConfigName("AccountBLAType", 1), "0");
  EXPECT_FALSE(dsskey_OnMemkeyClick(1));
  EXPECT_FALSE(dsskey_OnMemkeyClick(2));

  // A byte outside 4 to 13 is stored and shown as 13.
  bla->UpdateRemoteStatus(static_cast<char>(200));
  EXPECT_EQ(200, bla->GetRemoteStatus());
  EXPECT_EQ(13, LastDrawnStatus(0));
  EXPECT_EQ("1", LastLamp());
}

TEST_F(RemoteKeysTest, AppearanceCountsAndLampAcrossBanks) {
  testkit::WriteFile(kDssKeyLineKeyFile,
                     "<dsskey>" + Item(0) + Item(DT_BLA, "line=\"0\"") + Item(0) + Item(0) + "</dsskey>");
  // Appearances of an account are numbered from 1 in array order, memory keys before line keys.
  // Memory keys 2 and 5 are therefore numbers 1 and 2, and line key 1, at array index 19, is
  // number 3.
  Start({{2, Item(DT_BLA, "line=\"0\"")},
         {5, Item(DT_BLA, "line=\"0\"")},
         {6, Item(DT_BLF, "value=\"1\" line=\"0\"")}});
  auto* line1 = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyInfo(DMT_LINEKEY_MODULE, 1));
  ASSERT_NE(nullptr, line1);
  EXPECT_EQ(3, Manager().GetBLAIndex(line1));
  EXPECT_EQ(Manager().GetDsskeyByArrayIndex(5), Manager().GetBLAKeyByIndex(0, 2));
  int count = 0;
  EXPECT_EQ(nullptr, Manager().GetFreeBLAKey(Accounts().GetAccountByAccountId(0), count));
  // The count tells how far the search went: 3 when none of the three is free, 1 when the first
  // one already is.
  EXPECT_EQ(3, count);
  for (int n = 1; n <= 3; ++n) Manager().SetFreeBLAKey(0, n);
  EXPECT_EQ(Manager().GetDsskeyByArrayIndex(2), Manager().GetFreeBLAKey(0, count));
  EXPECT_EQ(1, count);
  // All appearances idle; the BLF key's unknown state (3) still lights it.
  EXPECT_TRUE(Manager().BeLightDsskeyIcon());
  Manager().GetDsskeyByArrayIndex(6)->UpdateRemoteStatus(0);
  EXPECT_FALSE(Manager().BeLightDsskeyIcon());
  EXPECT_EQ("0", LastLamp());
  // State 8 on a key in the line bank lights the lamp again, so the check does not stop at the
  // memory keys.
  line1->UpdateRemoteStatus(8);
  EXPECT_TRUE(Manager().BeLightDsskeyIcon());
}

}  // namespace
