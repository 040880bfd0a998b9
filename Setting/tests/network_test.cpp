// Network settings on the real configuration store, the device stand-in and
// the real status library.
#include "Setting/network.h"

#include <string>
#include <utility>
#include <vector>

#include "Sorvel/statusmanager.h"
#include "setting_test_support.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "shared/msgids.h"

namespace {

using NS_SETTING::CNetworkController;
using settingtest::Set;
using Log = std::vector<std::pair<std::string, std::string>>;

// Says whether the top status list holds the id. m_nCount goes in as the capacity of the array and
// comes back as the number of entries, so it must be set before the call. A failed call counts as
// not shown.
bool StatusShown(int id) {
  TopPhoneStateList list;
  list.m_nCount = TopPhoneStateList::kMaxEntries;
  if (!Sorvel_GetTopStateList(&list)) return false;
  for (int i = 0; i < list.m_nCount; ++i)
    if (list.m_data[i].m_nId == id) return true;
  return false;
}

// Controllers and the status manager are singletons, so they are released to give each test its
// own start. The status manager is turned on again after its release, before a network controller
// can raise an icon, and notifications are cleared last so that this set-up leaves none behind.
class NetworkTest : public settingtest::SettingTest {
 protected:
  void SetUp() override {
    SettingTest::SetUp();
    NS_MENU::CMenuController::ReleaseInstance();
    CNetworkController::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    Sorvel_TurnOnStatusMgr();
    qyxmsghandler::NotificationClear();
  }
  void TearDown() override {
    CNetworkController::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    NS_MENU::CMenuController::ReleaseInstance();
    NS_MENU::CMenuTitleManager::ReleaseInstance();
    SettingTest::TearDown();
  }
};

TEST_F(NetworkTest, SwitchesReadAsTheirOwnRules) {
  // The value 2 separates the two rules: a switch that is on only for 1 reads it as off, one that
  // is on for anything but 0 reads it as on.
  Set("VlanWanSwitch", "2");
  Set("VlanPcSwitch", "1");
  Set("HttpServerSwitch", "2");
  Set("HttpsServerSwitch", "0");
  Set("VpnSwitch", "2");
  CNetworkController* c = CNetworkController::GetInstance();
  NS_SETTING::NetworkVlanData vlan;
  ASSERT_TRUE(c->GetVlanData(&vlan));
  EXPECT_FALSE(vlan.bWanOn);  // on only for 1
  EXPECT_TRUE(vlan.bPcOn);
  NS_SETTING::NetworkWebServerData web;
  ASSERT_TRUE(c->GetWebServerData(&web));
  EXPECT_TRUE(web.bHttpOn);  // on for anything but 0
  EXPECT_FALSE(web.bHttpsOn);
  // The test stores no port, so this is the value the configuration gives by itself.
  EXPECT_EQ(web.strHttpPort, "80");
  NS_SETTING::NetworkVpnData vpn;
  ASSERT_TRUE(c->GetVpnData(&vpn));
  // The VPN switch follows the VLAN rule: 2 reads off.
  EXPECT_FALSE(vpn.bVpnOn);
}

TEST_F(NetworkTest, SettersWriteEveryKeyInOrderAsGiven) {
  CNetworkController* c = CNetworkController::GetInstance();
  NS_SETTING::NetworkVlanData vlan;
  vlan.bWanOn = true;
  vlan.iWanVid = 5000;  // out of range, stored as given
  vlan.iWanPriority = 3;
  kolbrin_TestClearWriteLog();
  c->SetVlanData(vlan);
  c->SetVlanData(vlan);  // unchanged keys are written again
  const Log once = {{"VlanWanSwitch", "1"}, {"VlanWanVid", "5000"}, {"VlanWanPriority", "3"},
                    {"VlanPcSwitch", "0"},  {"VlanPcVid", "0"},     {"VlanPcPriority", "0"}};
  // Two calls of six keys give twelve entries. A setter that skipped unchanged values would leave
  // only the first six.
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(kolbrin_TestWriteLog(), twice);

  NS_SETTING::NetworkWebServerData web;
  web.bHttpOn = false;
  web.bHttpsOn = true;
  // Ports travel as text and are not checked against the range of a port: 0 and 99999 both reach
  // the store unchanged.
  web.strHttpPort = "0";
  web.strHttpsPort = "99999";
  kolbrin_TestClearWriteLog();
  c->SetWebServerData(web);
  // Each switch is written just before its own port, HTTP before HTTPS.
  EXPECT_EQ(kolbrin_TestWriteLog(), (Log{{"HttpServerSwitch", "0"},
                                         {"HttpServerPort", "0"},
                                         {"HttpsServerSwitch", "1"},
                                         {"HttpsServerPort", "99999"}}));

  NS_SETTING::NetworkWanStaticIpData ip;
  // Three parts with the first above 255 is no IPv4 address, yet it is stored as typed; a caller
  // that wants valid addresses has to check them before this call.
  ip.strIp = "300.1.2";
  ip.strMask = "255.255.0.0";
  ip.strGateway = "";
  ip.strPrimaryDns = "dns";
  ip.strSecondaryDns = "1.1.1.1";
  kolbrin_TestClearWriteLog();
  c->SetWanStaticData(ip);
  // The empty gateway is written as an empty value and not left out, so an older gateway does not
  // survive the call.
  EXPECT_EQ(kolbrin_TestWriteLog(), (Log{{"NetworkWanStaticIp", "300.1.2"},
                                         {"NetworkWanStaticMask", "255.255.0.0"},
                                         {"NetworkWanStaticGateWay", ""},
                                         {"NetworkWanStaticPriDns", "dns"},
                                         {"NetworkWanStaticSecDns", "1.1.1.1"}}));
  NS_SETTING::NetworkWanStaticIpData back;
  ASSERT_TRUE(c->GetWanStaticData(&back));
  EXPECT_EQ(back.strIp, "300.1.2");
  EXPECT_EQ(back.strPrimaryDns, "dns");

  NS_SETTING::NetworkWanTypeData wan;
  // An unusual type comes back as 7, so neither the setter nor the getter maps it to a known one.
  wan.iWanType = 7;
  c->SetWanTypeData(wan);
  NS_SETTING::NetworkWanTypeData wanBack;
  ASSERT_TRUE(c->GetWanTypeData(&wanBack));
  EXPECT_EQ(wanBack.iWanType, 7);
  // The setters above sent no notification; they write keys and leave it at that.
  EXPECT_EQ(qyxmsghandler::NotificationSnapshot().size(), 0u);
}

TEST_F(NetworkTest, PasswordsAreHandedOutAsStoredAndNeverTraced) {
  CNetworkController* c = CNetworkController::GetInstance();
  NS_SETTING::NetworkWanPppoeData pppoe;
  pppoe.strUser = "dsl-user";
  pppoe.strPassword = "pppoe-Secret-71";
  c->SetWanPppoeData(pppoe);
  NS_SETTING::Network802Dot1xData dot1x;
  dot1x.strIdentity = "phone-7";
  dot1x.strPassword = "dot1x-Secret-42";
  dot1x.iMode = 2;
  // Cleared after the PPPoE write, so the comparison sees the three 802.1X keys alone, mode first
  // and password last.
  kolbrin_TestClearWriteLog();
  c->Set802Dot1xData(dot1x);
  EXPECT_EQ(kolbrin_TestWriteLog(),
            (Log{{"802Dot1xMode", "2"}, {"802Dot1xId", "phone-7"}, {"802Dot1xPassword", "dot1x-Secret-42"}}));
  NS_SETTING::NetworkWanPppoeData pppoeBack;
  ASSERT_TRUE(c->GetWanPppoeData(&pppoeBack));
  EXPECT_EQ(pppoeBack.strUser, "dsl-user");
  EXPECT_EQ(pppoeBack.strPassword, "pppoe-Secret-71");
  NS_SETTING::Network802Dot1xData dot1xBack;
  ASSERT_TRUE(c->Get802Dot1xData(&dot1xBack));
  EXPECT_EQ(dot1xBack.strPassword, "dot1x-Secret-42");
  EXPECT_EQ(dot1xBack.iMode, 2);
  // Checked after both the setters and the getters have run, so a trace line written by either
  // would be found.
  EXPECT_FALSE(qyx::TraceContains("pppoe-Secret-71"));
  EXPECT_FALSE(qyx::TraceContains("dot1x-Secret-42"));
}

// The getters fill a record through a pointer and report a null one by returning false, without
// touching anything.
TEST_F(NetworkTest, NullRecordsAreRefused) {
  CNetworkController* c = CNetworkController::GetInstance();
  EXPECT_FALSE(c->GetWanTypeData(nullptr));
  EXPECT_FALSE(c->GetWanStaticData(nullptr));
  EXPECT_FALSE(c->GetWanPppoeData(nullptr));
  EXPECT_FALSE(c->GetVlanData(nullptr));
  EXPECT_FALSE(c->GetWebServerData(nullptr));
  EXPECT_FALSE(c->Get802Dot1xData(nullptr));
  EXPECT_FALSE(c->GetVpnData(nullptr));
}

// Both the message id and wParam 9 must fit. The second row has the right id with wParam 3, the
// third has wParam 9 under another id, and neither may reboot the phone.
TEST_F(NetworkTest, NetworkChangeRebootsAtOnce) {
  const struct {
    unsigned int id;
    int wParam;
    int answer;
    int reboots;
  } cases[] = {{msgids::kConfigChanged, 9, 1, 1}, {msgids::kConfigChanged, 3, 0, 0}, {0x10008, 9, 0, 0}};
  for (const auto& c : cases) {
    // The reboot count adds up within a run, so without this reset the first row's reboot would
    // still be counted in the two rows that expect 0.
    drimmel_test::Reset();
    QYX_MsgQueueHelper::msgObject msg(c.id, c.wParam, 0);
    // The answer goes with the action: 1 when the message led to a reboot, 0 when it was left
    // alone.
    EXPECT_EQ(CNetworkController::OnConfigureMessage(msg), c.answer) << c.id << " " << c.wParam;
    EXPECT_EQ(drimmel_test::RebootCount(), c.reboots);
  }
}

TEST_F(NetworkTest, VpnIconOnlyAtCreation) {
  Set("VpnSwitch", "1");
  CNetworkController::GetInstance();
  EXPECT_TRUE(StatusShown(8));
  CNetworkController::ReleaseInstance();
  EXPECT_TRUE(StatusShown(8));  // releasing leaves it

  // The icon lives in the status manager and outlasts the network controller, so the manager has
  // to be remade to start the second half without it.
  NS_CU::CStatusManager::ReleaseInstance();
  Sorvel_TurnOnStatusMgr();
  Set("VpnSwitch", "0");
  CNetworkController* c = CNetworkController::GetInstance();
  EXPECT_FALSE(StatusShown(8));
  NS_SETTING::NetworkVpnData on;
  on.bVpnOn = true;
  // The setter stores the key and leaves the status bar alone; the icon follows when the next
  // controller reads the key at creation.
  c->SetVpnData(on);
  EXPECT_EQ(kolbrin_GetConfigInt("VpnSwitch"), 1);
  EXPECT_FALSE(StatusShown(8));  // until the controller is made again
  CNetworkController::ReleaseInstance();
  CNetworkController::GetInstance();
  EXPECT_TRUE(StatusShown(8));
}

TEST_F(NetworkTest, VpnConfigFileAndPageHelpers) {
  EXPECT_FALSE(CNetworkController::GetInstance()->IsOpenVPNConfigExist());
  testkit::WriteFile("/config/openvpn/vpn.cnf", "client\n");
  // The same controller answered false before the file was written, so the answer comes from the
  // disk at each call and is not remembered.
  EXPECT_TRUE(CNetworkController::GetInstance()->IsOpenVPNConfigExist());

  // One item, so front() below must be the WAN row, read from the file through the real menu
  // controller.
  testkit::WriteFile("/config/menu/network_list.xml",
                     "<root_menu><item id_name=\"w\" display_name=\"WAN\" click_action=\"OpenPage(w)\"/>"
                     "</root_menu>");
  NS_MENU::CMenuController* menus = NS_MENU::CMenuController::GetInstance();
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenPage(network_list.xml)", "Network");
  MenuItemListData list;
  EXPECT_TRUE(
      CNetworkController::GetInstance()->GetPageMenuListByClickAction(&list, "OpenPage(network_list.xml)"));
  ASSERT_NE(list.m_pItemList, nullptr);
  // The controller hands on the menu's own list, so the pointer is good only while the menu keeps
  // that list.
  EXPECT_EQ(list.m_pItemList, menus->GetMenuListByClickAction("OpenPage(network_list.xml)").m_pItemList);
  EXPECT_EQ(list.m_pItemList->front()->m_strDisplayName, "WAN");
  EXPECT_FALSE(
      CNetworkController::GetInstance()->GetPageMenuListByClickAction(nullptr, "OpenPage(network_list.xml)"));
  EXPECT_EQ(CNetworkController::GetInstance()->GetTitleByClickAction("OpenPage(network_list.xml)"),
            "Network");
  EXPECT_EQ(CNetworkController::GetInstance()->GetTitleByClickAction(""), "");
}

}  // namespace
