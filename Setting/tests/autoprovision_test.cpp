// Auto provisioning on the real configuration store and the message bus.
#include "Setting/autoprovision.h"

#include <string>
#include <utility>
#include <vector>

#include "Setting/calibration.h"
#include "setting_test_support.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace {

using NS_SETTING::CAutoProvisionController;
using Log = std::vector<std::pair<std::string, std::string>>;

// Checks that auto provisioning sends its start message to the provisioning thread, stores its
// record as three keys, and finds its menu page; the calibration page helpers are checked
// alongside. A Peer named Pentrow stands in for the provisioning thread, and it must exist before
// the start call or the call answers false. The record tests compare the configuration write log,
// and the page test compares lists with those of the menu controller. Controllers are singletons,
// so the fixture releases them around each test.
class AutoProvisionTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    // Store and trace start empty, so later checks on the write log and the trace see just what
    // the test itself caused.
    kolbrin_TestReset();
    qyx::TraceClear();
    NS_MENU::CMenuController::ReleaseInstance();
    CAutoProvisionController::ReleaseInstance();
  }
  void TearDown() override {
    CAutoProvisionController::ReleaseInstance();
    NS_MENU::CMenuController::ReleaseInstance();
    // The page test sets a title in this singleton, which would otherwise still be there for the
    // next test.
    NS_MENU::CMenuTitleManager::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
};

TEST_F(AutoProvisionTest, StartMessageReachesTheProvisioningThread) {
  testkit::Peer pentrow("Pentrow");
  EXPECT_TRUE(CAutoProvisionController::GetInstance()->BeginAutoProvision());
  // The message is delivered to another thread, so the test waits for it before reading the log.
  // The size check that follows rules out a second message.
  ASSERT_TRUE(pentrow.WaitForCount(0xB0001, 1));
  const auto messages = pentrow.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 0xB0001u);
  EXPECT_EQ(messages[0].wParam, 0);
  EXPECT_EQ(messages[0].lParam, 0);
  // The start message is a bare signal: both parameters are zero, no data is attached, and the
  // sender does not wait for a reply.
  EXPECT_TRUE(messages[0].extra.empty());
  EXPECT_FALSE(messages[0].sync);
}

TEST_F(AutoProvisionTest, WithoutTheProvisioningThreadTheAnswerIsFalse) {
  EXPECT_FALSE(CAutoProvisionController::GetInstance()->BeginAutoProvision());
  // A thread that comes later gets nothing that was sent before it.
  testkit::Peer pentrow("Pentrow");
  // Pumping gives a wrongly kept message the chance to arrive; without it the zero count would
  // prove little.
  testkit::Pump();
  EXPECT_EQ(pentrow.Count(0xB0001), 0u);
}

TEST_F(AutoProvisionTest, RecordIsWrittenWholeEveryTimeAndThePasswordNeverTraced) {
  CAutoProvisionController* c = CAutoProvisionController::GetInstance();
  NS_SETTING::AutoProvisionData data;
  data.strUrl = "https://prov.example/cfg";
  data.strUserName = "admin7";
  data.strPassword = "prov-Secret-93";
  kolbrin_TestClearWriteLog();
  c->SetAutoProvisionData(data);
  c->SetAutoProvisionData(data);  // unchanged: still three writes
  const Log once = {{"AutoProvisionServerURL", "https://prov.example/cfg"},
                    {"AutoProvisionUser", "admin7"},
                    {"AutoProvisionPassword", "prov-Secret-93"}};
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  // Two saves give six entries, the same three keys in the same order twice. A controller that
  // skipped unchanged values would leave three.
  EXPECT_EQ(kolbrin_TestWriteLog(), twice);
  NS_SETTING::AutoProvisionData back;
  ASSERT_TRUE(c->GetAutoProvisionData(&back));
  EXPECT_EQ(back.strUrl, data.strUrl);
  EXPECT_EQ(back.strUserName, data.strUserName);
  EXPECT_EQ(back.strPassword, data.strPassword);
  EXPECT_FALSE(c->GetAutoProvisionData(nullptr));
  // Checked last, after two saves and a load have all handled the password.
  EXPECT_FALSE(qyx::TraceContains("prov-Secret-93"));
}

TEST_F(AutoProvisionTest, PageHelpersOfBothPages) {
  // The menu files are written before the controllers are asked for the pages, since the lists are
  // read from them.
  testkit::WriteFile("/config/menu/auto_provision_list.xml",
                     "<root_menu><item id_name=\"a\" display_name=\"Server\" click_action=\"OpenPage(a)\"/>"
                     "</root_menu>");
  testkit::WriteFile("/config/menu/calibration_list.xml",
                     "<root_menu><item id_name=\"c\" display_name=\"Start\" click_action=\"OpenPage(c)\"/>"
                     "</root_menu>");
  NS_MENU::CMenuController* menus = NS_MENU::CMenuController::GetInstance();
  // The title is stored under the complete action text, which is the same text used for the lookup
  // below.
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenPage(calibration_list.xml)", "Calibration");
  MenuItemListData list;
  EXPECT_TRUE(CAutoProvisionController::GetInstance()->GetPageMenuListByClickAction(
      &list, "OpenPage(auto_provision_list.xml)"));
  ASSERT_NE(list.m_pItemList, nullptr);
  // Pointers are compared, not contents: the helper must hand out the menu controller's own item
  // list rather than a copy.
  EXPECT_EQ(list.m_pItemList,
            menus->GetMenuListByClickAction("OpenPage(auto_provision_list.xml)").m_pItemList);
  EXPECT_EQ(list.m_pItemList->front()->m_strDisplayName, "Server");
  NS_SETTING::CCalibrationController* calibration = NS_SETTING::CCalibrationController::GetInstance();
  EXPECT_TRUE(calibration->GetPageMenuListByClickAction(&list, "OpenPage(calibration_list.xml)"));
  ASSERT_NE(list.m_pItemList, nullptr);
  // The list variable is reused and was already non-null, so this comparison is what shows that
  // the calibration page replaced the earlier pointer.
  EXPECT_EQ(list.m_pItemList, menus->GetMenuListByClickAction("OpenPage(calibration_list.xml)").m_pItemList);
  EXPECT_EQ(calibration->GetTitleByClickAction("OpenPage(calibration_list.xml)"), "Calibration");
  EXPECT_FALSE(calibration->GetPageMenuListByClickAction(&list, ""));
  // The fixture does not release this controller, so the test does it.
  NS_SETTING::CCalibrationController::ReleaseInstance();
}

}  // namespace
