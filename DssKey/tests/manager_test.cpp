// The key manager and the key interface on the real message bus: the SIP
// stack is a peer thread "app_Korvast", key files, INI mirror, accounts and
// configuration are real files in the test's root, timers run on the manual
// clock. The remote-state keys are the real BLF, BLF-list and shared-line
// keys, the group keys the real directory keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_line_keys.h"
#include "DssKey/dsskey_manager.h"
#include "DssKey/dsskey_remote_keys.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "prelvin/prelvin_test.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

// Runs the key manager through its message handlers, its timers and the functions the GUI calls,
// with real key files behind it. A test writes key and account files, starts the manager, then
// either dispatches a message directly or lets the SIP peer post one and pumps this thread until
// it has been handled. Remote states go into a byte array on arrival and reach the keys later,
// when a timer on the manual clock runs out. The manager and its handlers live on from test to
// test, so the files must be in place before Start and counters are compared with a value taken
// beforehand.
std::string Item(int type, const std::string& attrs = "") {
  return "<item type=\"" + std::to_string(type) + "\"><itemdata " + attrs + "/></item>";
}

// Position in the vector becomes the key's index in its bank.
std::string Items(const std::vector<std::string>& items) {
  std::string out = "<dsskey>";
  for (const auto& i : items) out += i;
  return out + "</dsskey>";
}

std::vector<std::string> NaItems(int n) { return std::vector<std::string>(n, Item(0)); }

CDssKeyManager& Manager() { return *GetDsskeyManagerInstance(); }

// Calls the manager's handler on this thread without going through the queue, so the result is
// known at once. An empty extra is sent as a null pointer with size 0, which is how the tests send
// a message without extra data.
int Dispatch(unsigned int id, long w, long l, const std::string& extra = std::string()) {
  QYX_MsgQueueHelper::msgObject msg(id, w, l, static_cast<int>(extra.size()),
                                    extra.empty() ? nullptr : extra.data());
  return dsskey_ManagerMSG(msg) ? 1 : 0;
}

class ManagerTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    prelvin_test::Reset();
    CAccountManager::GetInstance().LoadAllLineAccount();
    // Both banks get full files of N/A keys, 4 and 18, so a test has to replace only the file it
    // cares about, before Start or before a reload.
    testkit::WriteFile(kDssKeyLineKeyFile, Items(NaItems(4)));
    testkit::WriteFile(kDssKeyMemKeyFile, Items(NaItems(18)));
  }
  void TearDown() override {
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  // The first test of the program starts the library; later ones start the
  // manager again (the handlers stay registered, as in the GUI program).
  static void Start() {
    // The flag lasts for the whole process, so whichever test runs first registers the handlers,
    // also when a filter picks a single test. Calling dsskey_Init each time would register them
    // again.
    static bool started = false;
    if (!started) {
      started = true;
      const std::size_t before = qyxmsghandler::HandlerCount();
      dsskey_Init();
      EXPECT_EQ(before + 8, qyxmsghandler::HandlerCount());
    } else {
      Manager().Init();
    }
  }
  // The report only enters this thread's queue here; nothing is copied until the test pumps.
  static void Report(testkit::Peer& sip, const std::string& states) {
    sip.PostFrom(testkit::AppThreadHandle(), dsskeymsg::kRemoteStatus, 0, 0, states);
  }
  // One byte per key, by combined index. The default of 270 is the full size of the manager's
  // array.
  static std::string States(unsigned char fill, std::size_t n = 270) {
    return std::string(n, static_cast<char>(fill));
  }
  // Every account made here has shared-line type 1. The files take effect once LoadAllLineAccount
  // is called again.
  static void WriteAccount(int id) {
    auto set = [&](const char* key, const std::string& value) {
      ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value)))
          << key;
    };
    set("AccountEnable", "1");
    set("AccountUserName", "u" + std::to_string(id));
    set("AccountSIPServerHost", "sip.test");
    set("AccountBLAType", "1");
  }
};

TEST_F(ManagerTest, InitLoadsQueriesExportsAndAnnouncesInOrder) {
  // The peer exists before Start because the manager posts its first query to that thread while it
  // starts.
  testkit::Peer sip(msgthreads::kSipStack);
  std::vector<std::string> mem = NaItems(18);
  mem[3] = Item(-1);  // needs repair
  mem[4] = Item(13, "value=\"500\" label=\"Boss\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  testkit::WriteFile(kDssKeyLineKeyFile, Items({Item(15, "line=\"1\""), Item(0)}));
  Start();
  ASSERT_NE(nullptr, Manager().GetLineKeyModule());
  EXPECT_EQ(DMT_LINEKEY_MODULE, Manager().GetLineKeyModule()->GetModuleType());
  EXPECT_EQ(DMT_MEMKEY_MODULE, Manager().GetMemKeyModule()->GetModuleType());
  EXPECT_EQ(DT_SPEEDDIAL, Manager().GetDsskeyInfo(DMT_MEMKEY_MODULE, 4)->GetDsskeyType());
  EXPECT_EQ(DT_LINE, Manager().GetDsskeyInfo(DMT_LINEKEY_MODULE, 0)->GetDsskeyType());
  // The repaired key is written back to the file as well as replaced in memory.
  EXPECT_EQ(std::string::npos, testkit::ReadFile(kDssKeyMemKeyFile).find("type=\"-1\""));

  // The two configuration broadcasts are sent last, so once both have arrived the query is there
  // too and the exact order can be checked.
  ASSERT_TRUE(sip.WaitForCount(msgids::kConfigChanged, 2));
  std::vector<testkit::PeerMessage> seen = sip.Messages();
  ASSERT_EQ(3u, seen.size());
  EXPECT_EQ(dsskeymsg::kQueryBlfStatus, seen[0].id);
  EXPECT_EQ(0, seen[0].wParam);
  EXPECT_EQ(msgids::kConfigChanged, seen[1].id);
  EXPECT_EQ(2, seen[1].wParam);
  EXPECT_EQ(0, seen[1].lParam);
  EXPECT_EQ(msgids::kConfigChanged, seen[2].id);
  EXPECT_EQ(10, seen[2].wParam);

  // Both files in the INI mirror: line keys from section memory19.
  const std::string ini = testkit::ReadFile(kDssKeyIniFile);
  // Sections count from 1 over both banks: memory key 4 is memory5, and line key 0 is 18 + 0 + 1 =
  // memory19.
  EXPECT_NE(std::string::npos, ini.find("[memory5]"));
  EXPECT_NE(std::string::npos, ini.find("500"));
  EXPECT_NE(std::string::npos, ini.find("[memory19]"));
  // The broadcast (2, 0) carries no list: the manager's handler does nothing.
  testkit::Pump();
  EXPECT_EQ(DT_SPEEDDIAL, Manager().GetDsskeyInfo(DMT_MEMKEY_MODULE, 4)->GetDsskeyType());

  // Drops the query sent at start, so the zero count at the end speaks for the restart request
  // alone.
  sip.Clear();
  sip.PostFrom(testkit::AppThreadHandle(), dsskeymsg::kSipAskRestart, 0, 0);
  // The handler runs when this thread pumps, so waiting on the peer without pumping would never
  // see the acknowledgement.
  ASSERT_TRUE(testkit::PumpUntil([&] { return sip.Count(dsskeymsg::kSipRestartAck) == 1; }));
  EXPECT_EQ(0u, sip.Count(dsskeymsg::kQueryBlfStatus));
}

TEST_F(ManagerTest, RemoteStatesSettleAfterABurstAndAtTheLatestAfterTheCap) {
  testkit::Peer sip(msgthreads::kSipStack);
  std::vector<std::string> mem = NaItems(18);
  mem[0] = Item(16, "value=\"2001\" line=\"0\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  // Created before Start so that the manager's timers run on it and time moves only by the calls
  // below.
  testkit::ManualClock clock;
  Start();
  auto* blf = dynamic_cast<CDssKeyBLF*>(Manager().GetDsskeyByArrayIndex(0));
  ASSERT_NE(nullptr, blf);
  // The manager keeps its count across tests, so the checks are relative to this value.
  const int applied = Manager().ApplyCount();
  velmora_test::ClearCalls();

  // Three reports 100 ms apart: applied once, 300 ms after the third.
  for (int i = 0; i < 3; ++i) {
    Report(sip, States(static_cast<unsigned char>(i)));
    ASSERT_TRUE(testkit::PumpUntil([&] { return Manager().GetRemoteState(0) == i; }));
    if (i < 2) clock.AdvanceAndPump(100);
  }
  clock.AdvanceAndPump(299);
  EXPECT_EQ(applied, Manager().ApplyCount());
  // The array already holds 2 here, but the key still shows 3 until the states are applied.
  EXPECT_EQ(3, blf->GetRemoteStatus());
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
  clock.AdvanceAndPump(1);
  EXPECT_EQ(applied + 1, Manager().ApplyCount());
  EXPECT_EQ(2, blf->GetRemoteStatus());
  // One redraw for 22 keys: the N/A keys take no remote state and are left alone.
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_RefreshDsskey"));
  // The 1000 ms cap started by the first report would have run out by now, so it must have been
  // dropped when the states were applied.
  clock.AdvanceAndPump(3000);
  EXPECT_EQ(applied + 1, Manager().ApplyCount());

  // A report every 200 ms: applied every 1000 ms.
  for (int t = 0; t < 10; ++t) {
    Report(sip, States(1));
    // From the second round on the byte is already 1, so the value alone says nothing. The Pump
    // that returns 0 makes sure the queue is empty before the clock moves.
    ASSERT_TRUE(testkit::PumpUntil([&] { return testkit::Pump() == 0 && Manager().GetRemoteState(0) == 1; }));
    clock.AdvanceAndPump(200);
  }
  EXPECT_EQ(applied + 3, Manager().ApplyCount());

  // Without extra data: nothing copied, nothing armed.
  clock.AdvanceAndPump(3000);
  const int settled = Manager().ApplyCount();
  QYX_MsgQueueHelper::msgObject empty(dsskeymsg::kRemoteStatus, 0, 0);
  EXPECT_TRUE(dsskey_ProcessSIPMSG(empty));
  clock.AdvanceAndPump(3000);
  EXPECT_EQ(settled, Manager().ApplyCount());

  // 400 bytes: the first 270 are copied, the rest is cut.
  std::string big = States(7, 400);
  // Marks the last byte that fits and the first that does not. Index 269 then reads 9, while 270
  // lies outside the array and reads -1, not 11.
  big[269] = 9;
  big[270] = 11;
  QYX_MsgQueueHelper::msgObject large(dsskeymsg::kRemoteStatus, 0, 0, static_cast<int>(big.size()),
                                      big.data());
  EXPECT_TRUE(dsskey_ProcessSIPMSG(large));
  EXPECT_EQ(9, Manager().GetRemoteState(269));
  EXPECT_EQ(7, Manager().GetRemoteState(100));
  EXPECT_EQ(-1, Manager().GetRemoteState(270));
  // A short report copies only what it carries.
  QYX_MsgQueueHelper::msgObject shortReport(dsskeymsg::kRemoteStatus, 0, 0, 2, "\x01\x02");
  EXPECT_TRUE(dsskey_ProcessSIPMSG(shortReport));
  // Byte 1 is new, byte 2 keeps the 7 of the report before, so a short report does not clear the
  // rest.
  EXPECT_EQ(2, Manager().GetRemoteState(1));
  EXPECT_EQ(7, Manager().GetRemoteState(2));
  clock.AdvanceAndPump(300);
  // The long and the short report came without a pause between them and count as one burst, hence
  // a single application.
  EXPECT_EQ(settled + 1, Manager().ApplyCount());
  // Other SIP ids are taken and do nothing.
  QYX_MsgQueueHelper::msgObject other(0xA0001, 0, 0);
  EXPECT_TRUE(dsskey_ProcessSIPMSG(other));
}

TEST_F(ManagerTest, ConfigurationChangesReloadKeysAndFollowTheSwitches) {
  // Hosted-directory group keys load only with their switch on.
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("BDDirectoryShowSwitch", "1")));
  Start();
  // These files are written after Start, so the running manager still has its N/A keys and takes
  // over just what each message below names.
  std::vector<std::string> mem = NaItems(18);
  mem[2] = Item(-1);
  mem[5] = Item(13, "value=\"55\"");
  mem[7] = Item(DT_BSGROUP);
  mem[8] = Item(DT_LOCALGROUP, "selectedindex=\"0\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  testkit::WriteFile(kDssKeyLineKeyFile, Items({Item(13, "value=\"18\""), Item(0), Item(0), Item(0)}));
  // Kept to show that a reload of one key leaves the objects of the others in place.
  CDssKey* mem4 = Manager().GetDsskeyByArrayIndex(4);

  // (2, 0) with "5": memory key 5 only; "18": line key 0.
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 2, 0, "5"));
  EXPECT_EQ(DT_SPEEDDIAL, Manager().GetDsskeyByArrayIndex(5)->GetDsskeyType());
  EXPECT_EQ(mem4, Manager().GetDsskeyByArrayIndex(4));
  EXPECT_EQ(DT_NA, Manager().GetDsskeyByArrayIndex(18)->GetDsskeyType());
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 2, 0, "18"));
  EXPECT_EQ(DT_SPEEDDIAL, Manager().GetDsskeyByArrayIndex(18)->GetDsskeyType());
  // The file already has a group key at index 7, but no message has named it yet.
  EXPECT_EQ(DT_NA, Manager().GetDsskeyByArrayIndex(7)->GetDsskeyType());
  // Without extra data: false, nothing.
  EXPECT_EQ(0, Dispatch(msgids::kConfigChanged, 2, 0));
  // A list naming no key, or a malformed one, changes nothing.
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 2, 0, "25"));
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 2, 0, "5,x"));
  EXPECT_EQ(DT_NA, Manager().GetDsskeyByArrayIndex(7)->GetDsskeyType());

  // (2, -1): both files in full, with repair.
  velmora_test::ClearCalls();
  // Here lParam -1 stands for everything and needs no extra data, unlike 0, which is refused
  // without it.
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 2, -1));
  EXPECT_EQ(DT_BSGROUP, Manager().GetDsskeyByArrayIndex(7)->GetDsskeyType());
  EXPECT_EQ(std::string::npos, testkit::ReadFile(kDssKeyMemKeyFile).find("type=\"-1\""));
  // The key UI is told once for the whole reload, not once per key.
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_OnDsskeyBtnStatusChange"));

  // (28) with the switch on changes nothing; off hides the group key.
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("BDDirectoryShowSwitch", "1")));
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 28, 0));
  EXPECT_EQ(DT_BSGROUP, Manager().GetDsskeyByArrayIndex(7)->GetDsskeyType());
  EXPECT_TRUE(Manager().IsBroadsoftActive());
  EXPECT_TRUE(Manager().GetMemKeyModule()->IsBroadsoftActive());
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("BDDirectoryShowSwitch", "0")));
  // The key at index 7 turns into an N/A key at once, without a reload message, and the memory
  // bank's own copy of the switch follows the manager's.
  EXPECT_EQ(1, Dispatch(msgids::kConfigChanged, 28, 0));
  EXPECT_EQ(DT_NA, Manager().GetDsskeyByArrayIndex(7)->GetDsskeyType());
  EXPECT_FALSE(Manager().GetMemKeyModule()->IsBroadsoftActive());

  // (66) answers false either way; the modules follow the switch.
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("HistoryBlackListShowSwitch", "1")));
  EXPECT_EQ(0, Dispatch(msgids::kConfigChanged, 66, 0));
  EXPECT_TRUE(Manager().GetLineKeyModule()->BlackListSwitch());
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("HistoryBlackListShowSwitch", "0")));
  EXPECT_EQ(0, Dispatch(msgids::kConfigChanged, 66, 0));
  EXPECT_FALSE(Manager().GetLineKeyModule()->BlackListSwitch());
  // An id the handler does not know also gives false.
  EXPECT_EQ(0, Dispatch(msgids::kConfigChanged, 77, 0));

  // The browser: 7 keeps the key dialog, 9 closes it.
  velmora_test::ClearCalls();
  EXPECT_EQ(1, Dispatch(dsskeymsg::kBrowserObject, 7, 0));
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  EXPECT_EQ(1, Dispatch(dsskeymsg::kBrowserObject, 9, 0));
  EXPECT_EQ(1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  // The BLF-list id reaches this handler too and is not its own.
  EXPECT_EQ(0, Dispatch(dsskeymsg::kBlfListBody, 0, 0));
}

TEST_F(ManagerTest, NetworkDownResetsRemoteStatesUpQueriesAgainUnknownAccountRefused) {
  WriteAccount(0);
  CAccountManager::GetInstance().LoadAllLineAccount();
  // The remote keys take their states only while their account is usable, which state 2 makes it.
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  std::vector<std::string> mem = NaItems(18);
  mem[0] = Item(DT_BLF, "value=\"2001\" line=\"0\"");
  // BLF-list and shared-line keys count the line from 0, so this is account 0. Line keys count
  // from 1.
  mem[1] = Item(DT_BLFLIST, "line=\"0\"");
  mem[2] = Item(DT_BLA, "line=\"0\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  testkit::Peer sip(msgthreads::kSipStack);
  testkit::ManualClock clock;
  Start();
  // Waits for the query sent at start, so that it cannot arrive after the Clear further down and
  // spoil the count.
  ASSERT_TRUE(sip.WaitForCount(dsskeymsg::kQueryBlfStatus, 1));
  Report(sip, States(8));
  ASSERT_TRUE(testkit::PumpUntil([&] { return Manager().GetRemoteState(0) == 8; }));
  clock.AdvanceAndPump(300);
  auto* bla = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyByArrayIndex(2));
  auto* list = dynamic_cast<CDssKeyBLFList*>(Manager().GetDsskeyByArrayIndex(1));
  ASSERT_TRUE(bla && list);
  EXPECT_EQ(8, bla->GetRemoteStatus());
  EXPECT_TRUE(Manager().BeLightDsskeyIcon());
  EXPECT_EQ(3, list->GetRemoteStatus());  // the list keys take no array byte
  // Gives the list key contents of its own, so that the reset can be seen.
  list->SetLabel("Ann");
  list->SetValue("2001");

  sip.PostFrom(testkit::AppThreadHandle(), msgids::kNetworkLinkDown, 0, 0);
  ASSERT_TRUE(testkit::PumpUntil([&] { return !Manager().IsBLFQueryOn(); }));
  // Samples from the start, the last line key, the unused part and the end of the array show that
  // the whole of it is reset to 3.
  for (int i : {0, 21, 100, 269}) EXPECT_EQ(3, Manager().GetRemoteState(i)) << i;
  EXPECT_EQ("BLF List", list->GetLabel());
  EXPECT_TRUE(list->GetValue().empty());
  // The keys change together with the link, although the clock has not moved: a reset does not
  // wait for the burst timer as a report does. The same key objects stay in use.
  EXPECT_EQ(3, bla->GetRemoteStatus());
  auto* blf = dynamic_cast<CDssKeyBLF*>(Manager().GetDsskeyByArrayIndex(0));
  ASSERT_NE(nullptr, blf);
  EXPECT_EQ(3, blf->GetRemoteStatus());
  // Account changes while the query is off ask nothing.
  sip.Clear();
  EXPECT_EQ(1, Dispatch(dsskeymsg::kAccountState, 0, 2));
  sip.PostFrom(testkit::AppThreadHandle(), msgids::kNetworkLinkUp, 0, 0);
  // Exactly one query is expected after the link is up; had the account change above asked as
  // well, there would be two.
  ASSERT_TRUE(testkit::PumpUntil([&] { return sip.Count(dsskeymsg::kQueryBlfStatus) == 1; }));
  EXPECT_TRUE(Manager().IsBLFQueryOn());

  // An account that becomes unusable: its BLF-list and shared-line keys reset.
  list->SetValue("2002");
  // Sent again with the same numbers, but the account itself is now in state 3, and that is what
  // decides.
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(3);
  EXPECT_EQ(1, Dispatch(dsskeymsg::kAccountState, 0, 2));
  EXPECT_TRUE(list->GetValue().empty());
  // A lost account gives 13 for its shared-line keys, in the key and in the array, where a lost
  // network gives 3.
  EXPECT_EQ(13, bla->GetRemoteStatus());
  EXPECT_EQ(13, Manager().GetRemoteState(2));
  // (The accounts library announces the change too, which asks again.)
  ASSERT_TRUE(testkit::PumpUntil([&] { return sip.Count(dsskeymsg::kQueryBlfStatus) >= 2; }));
  // A report now leaves the shared-line key of the unusable account as it is.
  Report(sip, States(5));
  // The array takes the byte for key 2 all the same; the account is checked later, when the states
  // are handed to the keys. The BLF key on the same line has no such check and takes 5.
  ASSERT_TRUE(testkit::PumpUntil([&] { return Manager().GetRemoteState(2) == 5; }));
  clock.AdvanceAndPump(300);
  EXPECT_EQ(13, bla->GetRemoteStatus());
  EXPECT_EQ(5, blf->GetRemoteStatus());

  // No account 9 is loaded, so the message is refused.
  EXPECT_EQ(0, Dispatch(dsskeymsg::kAccountState, 9, 2));
}

TEST_F(ManagerTest, PressesLongPressesAndLookups) {
  Start();
  // One past the end of each bank, a negative index and a bank the manager does not have are all
  // refused, and no page opens.
  EXPECT_FALSE(dsskey_OnLinekeyClick(4));
  EXPECT_FALSE(dsskey_OnMemkeyClick(18));
  EXPECT_FALSE(dsskey_OnMemkeyClick(-1));
  EXPECT_FALSE(Manager().OnDsskeyClick(0, DMT_EXPKEY_MODULE));
  EXPECT_TRUE(prelvin_test::Pages().empty());
  // An N/A key press opens its list page.
  EXPECT_TRUE(dsskey_OnMemkeyClick(3));
  ASSERT_EQ(1u, prelvin_test::Pages().size());
  EXPECT_EQ(3, prelvin_test::Pages()[0].m_nParam);
  prelvin_test::Reset();

  // During a call a long press does nothing for either bank. The checks after the result is set
  // back to 0 show the same press closing the key dialog and opening the list page with the key's
  // index.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  velmora_test::ClearCalls();
  dsskey_OnLinekeyLongClick(2);
  dsskey_OnMemkeyLongClick(2);
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  EXPECT_TRUE(prelvin_test::Pages().empty());
  velmora_test::SetResult("talkLogic_SessionExist", 0);
  dsskey_OnLinekeyLongClick(2);
  dsskey_OnMemkeyLongClick(11);
  EXPECT_EQ(2u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  ASSERT_EQ(2u, prelvin_test::Pages().size());
  EXPECT_EQ("OpenPage(line_key_list.xml)", prelvin_test::Pages()[0].m_strClickAction);
  EXPECT_EQ(2, prelvin_test::Pages()[0].m_nParam);
  EXPECT_EQ("OpenPage(memory_key_list.xml)", prelvin_test::Pages()[1].m_strClickAction);
  EXPECT_EQ(11, prelvin_test::Pages()[1].m_nParam);

  // Combined indexes 0 to 17 are memory keys and 18 to 21 line keys, 22 in all. Values outside
  // give a null pointer.
  EXPECT_EQ(Manager().GetDsskeyInfo(DMT_LINEKEY_MODULE, 0), dsskey_GetDsskeyByArrayIndex(18));
  EXPECT_EQ(Manager().GetDsskeyInfo(DMT_MEMKEY_MODULE, 17), dsskey_GetDsskeyByArrayIndex(17));
  EXPECT_EQ(nullptr, dsskey_GetDsskeyByArrayIndex(22));
  EXPECT_EQ(nullptr, dsskey_GetDsskeyByArrayIndex(-1));
  EXPECT_EQ(nullptr, Manager().GetDsskeyInfoByKeyIndex(22));
  EXPECT_EQ(dsskey_GetDsskeyByArrayIndex(21), Manager().GetDsskeyInfoByKeyIndex(21));
  EXPECT_EQ(nullptr, Manager().GetDsskeyInfoByKeyIndex(30));
  EXPECT_EQ(22, Manager().GetAllDsskeyNum());
  EXPECT_TRUE(Manager().GetDsskeyDataList(DMT_EXPKEY_MODULE).empty());

  // True asks the line bank, which has no key 7, so a fresh record with -1 in type and index comes
  // back instead of an error. False asks the memory bank.
  const DssKeyLogicData fresh = dsskey_GetDsskeyDataByIndex(7, true);
  EXPECT_EQ(-1, fresh.m_iType);
  EXPECT_EQ(-1, fresh.m_iIndex);
  EXPECT_TRUE(fresh.m_strLabel.empty());
  const DssKeyLogicData mem2 = dsskey_GetDsskeyDataByIndex(2, false);
  EXPECT_EQ(DT_NA, mem2.m_iType);
  EXPECT_EQ(2, mem2.m_iIndex);
  EXPECT_EQ(4u, dsskey_GetLinekeyDataList().size());
  EXPECT_EQ(18u, dsskey_GetMemkeyDataList().size());
  // An N/A key answers 0.
  EXPECT_EQ(0, dsskey_GetLinekeyAttr(1));
  EXPECT_EQ(0, dsskey_GetMemkeyAttr(1));
}

TEST_F(ManagerTest, SharedLineSearchesAndTheLamp) {
  WriteAccount(0);
  WriteAccount(1);
  CAccountManager::GetInstance().LoadAllLineAccount();
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  std::vector<std::string> mem = NaItems(18);
  // Three appearances belong to account 0 (memory keys 2 and 5, line key 1) and one to account 1
  // (memory key 3).
  mem[2] = Item(DT_BLA, "line=\"0\"");
  mem[3] = Item(DT_BLA, "line=\"1\"");
  mem[5] = Item(DT_BLA, "line=\"0\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  testkit::WriteFile(kDssKeyLineKeyFile, Items({Item(0), Item(DT_BLA, "line=\"0\""), Item(0), Item(0)}));
  Start();
  auto* line1 = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyInfo(DMT_LINEKEY_MODULE, 1));
  auto* mem5 = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyInfo(DMT_MEMKEY_MODULE, 5));
  auto* mem2 = dynamic_cast<CDssKeyBLA*>(Manager().GetDsskeyInfo(DMT_MEMKEY_MODULE, 2));
  ASSERT_TRUE(line1 && mem5 && mem2);
  // Appearances are numbered from 1 within their account, memory bank first: memory key 2 is 1,
  // memory key 5 is 2, line key 1 is 3. Memory key 3 is on another account and is not counted.
  // Here 0 means no key.
  EXPECT_EQ(3, Manager().GetBLAIndex(line1));
  EXPECT_EQ(1, Manager().GetBLAIndex(mem2));
  EXPECT_EQ(0, Manager().GetBLAIndex(nullptr));
  EXPECT_EQ(mem5, Manager().GetBLAKeyByIndex(0, 2));
  EXPECT_EQ(nullptr, Manager().GetBLAKeyByIndex(0, 4));
  EXPECT_EQ(nullptr, Manager().GetBLAKeyByIndex(0, 0));

  // A value the search cannot produce, so it is visible whether count was written. With no free
  // appearance the result is null but count still becomes 3.
  int count = -5;
  EXPECT_EQ(nullptr, Manager().GetFreeBLAKey(0, count));
  EXPECT_EQ(3, count);
  EXPECT_TRUE(Manager().BeLightDsskeyIcon());  // every appearance shows 13
  Manager().SetFreeBLAKey(0, 2);
  EXPECT_EQ(mem5, Manager().GetFreeBLAKey(0, count));
  EXPECT_EQ(2, count);
  count = -5;
  // The cast selects the overload that takes an account. With a null account count is left
  // untouched.
  EXPECT_EQ(nullptr, Manager().GetFreeBLAKey(static_cast<CAccount*>(nullptr), count));
  EXPECT_EQ(-5, count);
  Manager().SetFreeBLAKey(0, 9);  // no such key: nothing
  Manager().SetFreeBLAKey(0, 1);
  Manager().SetFreeBLAKey(0, 3);
  // Account 1's key is the last one not free. The lamp looks at all accounts and goes out only
  // after this call.
  Manager().SetFreeBLAKey(1, 1);
  EXPECT_FALSE(Manager().BeLightDsskeyIcon());
  // Reset of one account: its appearances go back to 13; out of range nothing.
  Manager().ResetRemoteStatusByAccount(5);
  EXPECT_FALSE(Manager().BeLightDsskeyIcon());
  Manager().ResetRemoteStatusByAccount(0);
  EXPECT_EQ(13, mem5->GetRemoteStatus());
  // Line key 1 has its byte at 18 + 1 = 19, so the reset reaches the array for line keys as well.
  EXPECT_EQ(13, Manager().GetRemoteState(19));
  EXPECT_TRUE(Manager().BeLightDsskeyIcon());
}

TEST_F(ManagerTest, BlfListKeysOfOneAccountAreReset) {
  std::vector<std::string> mem = NaItems(18);
  mem[0] = Item(DT_BLFLIST, "line=\"0\"");
  mem[1] = Item(DT_BLFLIST, "line=\"1\"");
  mem[4] = Item(DT_BLFLIST, "line=\"0\"");
  testkit::WriteFile(kDssKeyMemKeyFile, Items(mem));
  Start();
  std::vector<CDssKeyBLFList*> keys;
  // The vector holds keys 0, 1 and 4, so keys[2] is memory key 4 with value "2004".
  for (int i : {0, 1, 4}) {
    keys.push_back(dynamic_cast<CDssKeyBLFList*>(Manager().GetDsskeyByArrayIndex(i)));
    ASSERT_NE(nullptr, keys.back());
    keys.back()->SetValue("200" + std::to_string(i));
    keys.back()->SetLabel("Entry");
  }
  Manager().ResetBLFListDsskeyByLineId(0);
  EXPECT_TRUE(keys[0]->GetValue().empty());
  EXPECT_EQ("BLF List", keys[0]->GetLabel());
  EXPECT_EQ("2001", keys[1]->GetValue());
  EXPECT_EQ("Entry", keys[1]->GetLabel());
  EXPECT_TRUE(keys[2]->GetValue().empty());
}

}  // namespace
