// The directory and browser keys through the real manager and key files:
// labels from the real directory (local groups, remote phonebook slots and
// hosted sources from files in the test's root), the LDAP switch from the
// real LDAP library, pages through the menu double, the browser through its
// double, the call state from the talk-logic stand-in. Also the modules'
// hiding of group keys and the manager's reactions to the two switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "Directory/broadsoft.h"
#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Directory/directory_api.h"
#include "Directory/remote_model.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_dir_keys.h"
#include "DssKey/dsskey_line_keys.h"
#include "DssKey/dsskey_manager.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldap/ldap_controller.h"
#include "menu_double/menu_double.h"
#include "ondrel/ondrel_test.h"
#include "prelvin/prelvin_test.h"
#include "qyx/file.h"
#include "qyx/trace.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

using menu_double::Page;

constexpr char kUrl[] = "http://127.0.0.1:9/menu.xml?a=1&b=%20";

// The real browser: each load it starts shows its loading tip (1 for
// 30000 ms); the URL goes to the network-file action, which traces it.
std::size_t BrowserLoads() {
  std::size_t n = 0;
  for (const standin::Call& c : velmora_test::CallsOf("XmlBrowserUI_ShowMessage"))
    if (c.args == std::vector<std::string>{"1", "30000"}) ++n;
  return n;
}
bool BrowserFetched(const std::string& url) {
  return testkit::WaitUntil([&] { return qyx::TraceContains("remotePath[" + url + "]"); });
}
// A fresh browser: what an earlier press started is dropped with it.
void ResetBrowser() { ReleaseXMLBrowserManagerInstance(); }
// One text menu on the browser's stack (a press with clear drops it).
void ShowOneMenu() {
  const std::string name = GetXMLBrowserManagerInstance()->GetTempFileName();
  const std::string doc = "<MyTextMenu Beep=\"no\"><MenuItem><Prompt>a</Prompt></MenuItem></MyTextMenu>";
  QYX_FileHelper::qyxWriteBinFile(name, doc.data(), static_cast<int>(doc.size()));
  GetXMLBrowserManagerInstance()->ParseFile(name.c_str());
  testkit::PumpUntil([] { return GetElementManagerInstance()->GetStackSize() == 1; });
}

// Memory keys of the fixture, by position.
enum {
  kLocalCompany = 0,  // selectedindex 1: "Company"
  kLocalMissing = 1,  // selectedindex 7: no group
  kLocalLabelled = 2,
  kRemoteFirst = 3,   // slot 0: "R1"
  kRemoteEmpty = 4,   // slot 1: a slot without a name
  kHostedSecond = 5,  // 1: the second named source "BS-B"
  kHostedNegative = 6,
  kLdap = 7,
  kFavorites = 8,
  kBrowser = 9,
  kBrowserEmpty = 10,
  kLocalNoAttribute = 11,
  kLocalNoItemdata = 12,
  kRemoteText = 13,
  kRemoteNegative = 14,
  kLocalBlacklist = 15,  // selectedindex 2: the blacklist
};

std::string MemoryFile() {
  const char* items[] = {
      "<item type=\"45\"><itemdata selectedindex=\"1\" label=\"\"/></item>",
      "<item type=\"45\"><itemdata selectedindex=\"7\"/></item>",
      "<item type=\"45\"><itemdata selectedindex=\"1\" label=\"Mine\"/></item>",
      "<item type=\"22\"><itemdata selectedindex=\"0\"/></item>",
      "<item type=\"22\"><itemdata selectedindex=\"1\"/></item>",
      "<item type=\"46\"><itemdata selectedindex=\"1\"/></item>",
      "<item type=\"46\"><itemdata selectedindex=\"-2\"/></item>",
      "<item type=\"38\"><itemdata/></item>",
      "<item type=\"90\"><itemdata/></item>",
      "<item type=\"27\"><itemdata value=\"http://127.0.0.1:9/menu.xml?a=1&amp;b=%20\"/></item>",
      "<item type=\"27\"><itemdata value=\"\" label=\"Web\"/></item>",
      "<item type=\"45\"><itemdata label=\"\"/></item>",
      "<item type=\"45\"/>",
      "<item type=\"22\"><itemdata selectedindex=\"abc\"/></item>",
      "<item type=\"22\"><itemdata selectedindex=\"-2\"/></item>",
      "<item type=\"45\"><itemdata selectedindex=\"2\"/></item>",
      "<item type=\"0\"/>",
      "<item type=\"0\"/>",
  };
  std::string text = "<dsskey>";
  for (const char* item : items) text += item;
  return text + "</dsskey>";
}

// Line keys: hosted group, local group on the blacklist, local group, hosted.
const char kLineFile[] =
    "<dsskey><item type=\"46\"><itemdata selectedindex=\"0\"/></item>"
    "<item type=\"45\"><itemdata selectedindex=\"2\"/></item>"
    "<item type=\"45\"><itemdata selectedindex=\"1\"/></item>"
    "<item type=\"46\"><itemdata selectedindex=\"1\"/></item></dsskey>";

CDssKeyManager& Manager() { return *GetDsskeyManagerInstance(); }
CDssKey* Mem(int i) { return Manager().GetDsskeyByArrayIndex(i); }
CDssKey* LineKey(int i) { return Manager().GetDsskeyByArrayIndex(18 + i); }

DssKeyLogicData Record(CDssKey* key, bool useDefaultLabel) {
  DssKeyLogicData record;
  if (key != nullptr) key->SetDataForUI(&record, useDefaultLabel);
  return record;
}

int Config(long wParam) {
  QYX_MsgQueueHelper::msgObject msg(msgids::kConfigChanged, wParam, 0, 0, nullptr);
  return dsskey_ManagerMSG(msg) ? 1 : 0;
}

void SetConfig(const char* key, const char* value) {
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(key, value))) << key;
}

void ReleaseDirectory() {
  NS_DIRECTORY::CContactBroadSoftController::ReleaseInstance();
  NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
  NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
  CContactGeneralController::ReleaseInstance();
  CContactGroupController::ReleaseInstance();
  NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
}

class DirectoryKeysTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    prelvin_test::Reset();
    menu_double::Reset();
    ResetBrowser();
    drimmel_test::Reset();
    drimmel_test::SetNetworkState(0);  // no phonebook downloads
    CAccountManager::GetInstance().LoadAllLineAccount();
    testkit::WriteFile("/config/data/contact_group_list.xml",
                       "<root_group><group id_name=\"0\" display_name=\"All Contacts\" read_only=\"1\"/>"
                       "<group id_name=\"1\" display_name=\"Blacklist\" read_only=\"1\"/>"
                       "<group id_name=\"2\" display_name=\"Company\" read_only=\"0\"/></root_group>");
    testkit::WriteFile("/config/data/remote_phonebook_list.xml",
                       "<root_remote_phonebook display_name=\"\"><item name=\"R1\" url=\"\"/>"
                       "<item name=\"\" url=\"\"/></root_remote_phonebook>");
    testkit::WriteFile("/config/data/broadsoft_phonebook_list.xml",
                       "<root_broadsoft_phonebook display_name=\"\">"
                       "<item name=\"\" server=\"\" port=\"\" user_name=\"\" password=\"\"/>"
                       "<item name=\"BS-A\" server=\"\" port=\"\" user_name=\"\" password=\"\"/>"
                       "<item name=\"BS-B\" server=\"\" port=\"\" user_name=\"\" password=\"\"/>"
                       "</root_broadsoft_phonebook>");
    SetConfig("BDDirectoryShowSwitch", "1");
    SetConfig("HistoryBlackListShowSwitch", "1");
    SetConfig("LdapSwitch", "1");
    ASSERT_TRUE(Directory_IsBlacklistIndex(2));
    testkit::WriteFile(kDssKeyMemKeyFile, MemoryFile());
    testkit::WriteFile(kDssKeyLineKeyFile, kLineFile);
    Manager().Init();
  }
  void TearDown() override {
    velmora_test::SetListener(nullptr);
    velmora_test::Reset();
    ResetBrowser();
    ReleaseDirectory();
    NS_LDAP::CLdapController::ReleaseInstance();
    NS_MENU::CMenuController::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
  // The call state of the talk-logic stand-in.
  static void SetCall(bool session, bool dialScreen) {
    velmora_test::SetResult("talkLogic_SessionExist", session ? 1 : 0);
    velmora_test::SetResult("CTalklogicManager::BeDialRoutine", dialScreen ? 1 : 0);
  }
};

TEST_F(DirectoryKeysTest, SelectedIndexAndLabelsComeFromTheFileAndTheDirectory) {
  const struct {
    int key;
    int type;
    int selected;
    const char* label;
  } cases[] = {
      {kLocalCompany, DT_LOCALGROUP, 1, "Company"},
      {kLocalMissing, DT_LOCALGROUP, 7, "?`11Local Group"},
      {kLocalLabelled, DT_LOCALGROUP, 1, "Mine"},
      {kRemoteFirst, DT_XMLGROUP, 0, "R1"},
      {kRemoteEmpty, DT_XMLGROUP, 1, "?`09XML Group"},
      {kHostedSecond, DT_BSGROUP, 1, "BS-B"},
      {kHostedNegative, DT_BSGROUP, -2, "?`15BroadSoft Group"},
      {kLdap, DT_LDAP, -1, "?`04LDAP"},
      {kFavorites, DT_FAVORITES, -1, "?`09Favorites"},
      {kBrowser, DT_XMLBROWSER, -1, "?`11XML Browser"},
      {kBrowserEmpty, DT_XMLBROWSER, -1, "Web"},
      {kLocalNoAttribute, DT_LOCALGROUP, 0, "All Contacts"},
      {kLocalNoItemdata, DT_LOCALGROUP, -1, "?`11Local Group"},
      {kRemoteText, DT_XMLGROUP, 0, "R1"},
      {kRemoteNegative, DT_XMLGROUP, 0, "R1"},
      {kLocalBlacklist, DT_LOCALGROUP, 2, "Blacklist"},
  };
  // What the key UI was shown at start-up is what the manager lists.
  const std::list<DssKeyLogicData> list = dsskey_GetMemkeyDataList();
  const std::vector<DssKeyLogicData> shown(list.begin(), list.end());
  ASSERT_EQ(18u, shown.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const DssKeyLogicData& r = shown[static_cast<std::size_t>(c.key)];
    EXPECT_EQ(c.type, r.m_iType);
    EXPECT_EQ(c.key, r.m_iIndex);
    EXPECT_EQ(c.selected, r.m_iSelectedIndex);
    EXPECT_EQ(c.label, r.m_strLabel);
    EXPECT_EQ(-1, r.m_iStatus);
    EXPECT_EQ(-1, r.m_iAccount);
  }
  EXPECT_EQ(kUrl, shown[kBrowser].m_strValue);  // as stored
  EXPECT_EQ(7, dynamic_cast<CDssKeyLocalGroup*>(Mem(kLocalMissing))->GetSelectedIndex());

  // A renamed group shows at the next refresh.
  ContactGroupData renamed;
  renamed.m_strDisplayName = "Sales";
  ASSERT_LE(0, CContactGroupController::GetInstance()->UpdateGroupData("Company", renamed));
  EXPECT_EQ("Sales", Record(Mem(kLocalCompany), true).m_strLabel);

  // Without the default-label flag the configured label is passed as it is
  // and the directory is not asked.
  ReleaseDirectory();
  for (int key : {kLocalCompany, kRemoteFirst, kHostedSecond, kLdap, kFavorites, kBrowser}) {
    SCOPED_TRACE(key);
    qyx::TraceClear();
    const DssKeyLogicData r = Record(Mem(key), false);
    EXPECT_EQ("", r.m_strLabel);
    EXPECT_EQ(key, r.m_iIndex);
  }
  EXPECT_FALSE(NS_DIRECTORY::CContactBroadSoftController::HasInstance());
  EXPECT_FALSE(NS_DIRECTORY::CContactRemoteModel::HasInstance());
  EXPECT_EQ("BS-B", Record(Mem(kHostedSecond), true).m_strLabel);
  EXPECT_TRUE(NS_DIRECTORY::CContactBroadSoftController::HasInstance());

  // The remote group key traces its slot at each fill.
  qyx::TraceClear();
  Record(Mem(kRemoteEmpty), false);
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "*****************m_iSelectedIndex(1)"));
}

TEST_F(DirectoryKeysTest, PressesByCallState) {
  testkit::WriteFile("/config/user/user.ini", "[PushXML]\nBlockInCalling = 1\n");
  const struct {
    int key;
    Page page;  // type 0: the browser
  } keys[] = {
      {kLocalCompany, {100, 1}}, {kRemoteFirst, {101, 0}}, {kHostedSecond, {102, 1}},
      {kLdap, {103, 0}},         {kFavorites, {105, 0}},   {kBrowser, {0, 0}},
  };
  const struct {
    const char* what;
    bool session;
    bool dialScreen;
  } states[] = {{"no call", false, false}, {"dial screen", true, true}, {"connected call", true, false}};
  for (const auto& s : states) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(s.what) + " key " + std::to_string(k.key));
      velmora_test::Reset();
      menu_double::Reset();
      ResetBrowser();
      qyx::TraceClear();
      if (k.page.type == 0) {
        SetCall(false, false);
        ShowOneMenu();
        velmora_test::Reset();
      }
      SetCall(s.session, s.dialScreen);
      const bool gated = k.page.type >= 100 && k.page.type <= 103;
      const bool refused = gated && s.session && !s.dialScreen;
      EXPECT_EQ(!refused, dsskey_OnMemkeyClick(k.key));
      if (k.page.type == 0) {
        // The browser declines during a call (BlockInCalling 1); the key
        // answers true all the same and leaves the key dialog open. Without
        // a call it drops what it showed (clear) and loads the stored URL.
        EXPECT_EQ(s.session ? 0u : 1u, BrowserLoads());
        EXPECT_EQ(s.session ? 1u : 0u, GetElementManagerInstance()->GetStackSize());
        if (!s.session) {
          EXPECT_TRUE(BrowserFetched(kUrl));
        }
        EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
        continue;
      }
      EXPECT_EQ(refused ? std::vector<Page>{} : std::vector<Page>{k.page}, menu_double::Pages());
      EXPECT_EQ(refused ? 0u : 1u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
      EXPECT_EQ(0u, BrowserLoads());
    }
  }
}

TEST_F(DirectoryKeysTest, LdapSwitchOffAndEmptyBrowserUrlRefuse) {
  for (bool session : {false, true}) {
    SCOPED_TRACE(session);
    SetConfig("LdapSwitch", "0");
    velmora_test::ClearCalls();
    SetCall(session, true);
    EXPECT_FALSE(dsskey_OnMemkeyClick(kLdap));
    EXPECT_TRUE(menu_double::Pages().empty());
    EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
    // The browser is never called: it stays hidden and loads nothing.
    xmlbrowser_HideXmlBrowser(true);
    EXPECT_FALSE(dsskey_OnMemkeyClick(kBrowserEmpty));
    EXPECT_TRUE(GetXMLBrowserManagerInstance()->IsHidden());
    EXPECT_EQ(0u, BrowserLoads());
  }
  SetConfig("LdapSwitch", "1");
  EXPECT_TRUE(dsskey_OnMemkeyClick(kLdap));
  EXPECT_EQ((std::vector<Page>{{103, 0}}), menu_double::Pages());
}

TEST_F(DirectoryKeysTest, ARefusedPageKeepsOrClosesTheKeyDialogByKey) {
  // Whether the page was asked for when the key dialog closed.
  int pagesAtClose = -1;
  velmora_test::SetListener([&](const standin::Call& call) {
    if (call.function == "dsskeyUI_DestroyDsskeyDlg")
      pagesAtClose = static_cast<int>(menu_double::Pages().size());
  });
  const struct {
    int key;
    int page;
    int pagesAtClose;  // -1: the dialog stays open
  } cases[] = {
      {kLocalCompany, 100, -1}, {kRemoteFirst, 101, 1}, {kHostedSecond, 102, 0},
      {kLdap, 103, -1},         {kFavorites, 105, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    menu_double::Reset();
    menu_double::SetPageRefused(c.page, true);
    pagesAtClose = -1;
    EXPECT_FALSE(dsskey_OnMemkeyClick(c.key));
    EXPECT_EQ(1u, menu_double::Pages().size());
    EXPECT_EQ(c.pagesAtClose, pagesAtClose);
  }
}

TEST_F(DirectoryKeysTest, SwitchesHideGroupKeysButLeaveTheFiles) {
  const std::string memText = testkit::ReadFile(kDssKeyMemKeyFile);
  const std::string lineText = testkit::ReadFile(kDssKeyLineKeyFile);
  auto types = [](int first, int count) {
    std::string s;
    for (int i = first; i < first + count; ++i)
      s += std::to_string(Manager().GetDsskeyByArrayIndex(i)->GetDsskeyType()) + " ";
    return s;
  };
  ASSERT_EQ("46 45 45 46 ", types(18, 4));

  // Blacklist switch off: only the local group key on the blacklist goes.
  SetConfig("HistoryBlackListShowSwitch", "0");
  EXPECT_EQ(0, Config(66));
  EXPECT_EQ("46 15 45 46 ", types(18, 4));
  EXPECT_EQ(DT_NA, Mem(kLocalBlacklist)->GetDsskeyType());
  EXPECT_EQ(DT_LOCALGROUP, Mem(kLocalCompany)->GetDsskeyType());
  EXPECT_EQ(DT_LOCALGROUP, Mem(kLocalNoItemdata)->GetDsskeyType());
  auto* line1 = dynamic_cast<CDssKeyLine*>(LineKey(1));
  ASSERT_NE(nullptr, line1);
  EXPECT_EQ(1, line1->GetRealBindAccount());
  EXPECT_EQ(1, line1->GetDsskeyIndex());
  // Switched on again: answers false, nothing comes back until a reload.
  SetConfig("HistoryBlackListShowSwitch", "1");
  EXPECT_EQ(0, Config(66));
  EXPECT_EQ(DT_NA, Mem(kLocalBlacklist)->GetDsskeyType());

  // Hosted switch on: 28 answers true and changes nothing; off: every
  // hosted group key goes (N/A in memory, Line on its index's account).
  EXPECT_EQ(1, Config(28));
  EXPECT_EQ(DT_BSGROUP, Mem(kHostedSecond)->GetDsskeyType());
  SetConfig("BDDirectoryShowSwitch", "0");
  EXPECT_EQ(1, Config(28));
  EXPECT_EQ("15 15 45 15 ", types(18, 4));
  EXPECT_EQ(DT_NA, Mem(kHostedSecond)->GetDsskeyType());
  EXPECT_EQ(DT_NA, Mem(kHostedNegative)->GetDsskeyType());
  auto* line3 = dynamic_cast<CDssKeyLine*>(LineKey(3));
  ASSERT_NE(nullptr, line3);
  EXPECT_EQ(3, line3->GetRealBindAccount());
  EXPECT_EQ(DT_XMLGROUP, Mem(kRemoteFirst)->GetDsskeyType());

  // The key files keep every item.
  EXPECT_EQ(memText, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_EQ(lineText, testkit::ReadFile(kDssKeyLineKeyFile));

  // The module alone: a code other than 45 and 46 hides nothing.
  Manager().GetMemKeyModule()->HideDsskey(DT_XMLGROUP);
  EXPECT_EQ(DT_XMLGROUP, Mem(kRemoteFirst)->GetDsskeyType());
  Manager().GetMemKeyModule()->DsskeyInstead(99);  // no such position
  EXPECT_EQ(18, Manager().GetMemKeyModule()->KeyCount());
}

}  // namespace
