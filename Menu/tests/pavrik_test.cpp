// The reduced menu build of the setup program (Pavrik) over real menu files
// and the page-layer stand-in: where it differs from the full build (what it
// opens, what it refuses, its page types, the fixed titles of the setup
// pages); the shared behaviour is in menu_common_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "prelvin/prelvin_test.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/temp_root.h"

using NS_MENU::CMenuController;
using NS_MENU::CMenuTitleManager;
using standin::Call;

namespace {

using menutest::kPageTypeError;

class PavrikTest : public ::testing::Test {
 protected:
  // The file gives two setup pages names that differ from their fixed titles, "Net settings" for
  // "Network" and "State" for "Status", so a title check shows which source was used. It is
  // written before a test asks for the controller.
  void SetUp() override {
    // The menu file names the setup pages in its own words.
    testkit::WriteFile(
        "/config/menu/menu.xml",
        "<root_menu>\n"
        "  <item id_name=\"net\" display_name=\"Net settings\" "
        "click_action=\"OpenPage(zero_network_list.xml)\"/>\n"
        "  <item id_name=\"st\" display_name=\"State\" click_action=\"OpenPage(zero_status_list.xml)\"/>\n"
        "  <item id_name=\"ap\" display_name=\"Auto Provision\" "
        "click_action=\"OpenPage(auto_provision_list.xml)\"/>\n"
        "</root_menu>\n");
    prelvin_test::Reset();
    qyx::TraceClear();
  }
  // The controller and the title manager live on between tests unless released. Both go, so the
  // next test starts with neither old menus nor old titles.
  void TearDown() override {
    CMenuController::ReleaseInstance();
    CMenuTitleManager::ReleaseInstance();
  }
  // The count runs on from the clearing in SetUp, so a test compares it with a value taken before
  // the step.
  static std::size_t Warnings() { return qyx::TraceCount(qyx::TraceKind::Warning, kPageTypeError); }
};

}  // namespace

// A true result does not mean that a page opened: OpenDirectoryPage, OpenCallLogPage and EnterDial
// succeed without a call to the page layer, so each case checks the result and the recorded calls.
// OpenPage(help_list.xml) is not in the menu file and still opens, so an action need not belong to
// a menu item.
TEST_F(PavrikTest, DoActionOpensOnlyThroughThePageLayer) {
  struct Case {
    const char* action;
    bool result;
    std::vector<Call> calls;
  };
  const std::vector<Case> cases = {
      {"OpenDynamic(directory)", false, {}},
      {"OpenDynamic(calllog)", false, {}},
      {"OpenPage(zero_network_list.xml)",
       true,
       {{"Prelvin_CreatePage", {"OpenPage(zero_network_list.xml)", "0", "0", "0", "0"}}}},
      {"OpenPage(calibration)", false, {}},
      {"OpenPage(help_list.xml)",
       true,
       {{"Prelvin_CreatePage", {"OpenPage(help_list.xml)", "0", "0", "0", "0"}}}},
      {"OpenDirectoryPage(local_contact_list.xml)", true, {}},
      {"OpenCallLogPage(local_call_log_list.xml)", true, {}},
      {"EnterDial(123)", true, {}},
      {"EnterFavorites(x)", false, {}},
  };
  CMenuController* controller = CMenuController::GetInstance();
  for (const Case& c : cases) {
    // Clears the record per action, so that the calls of one case do not count for the next.
    prelvin_test::Reset();
    EXPECT_EQ(c.result, controller->DoAction(c.action)) << c.action;
    EXPECT_EQ(c.calls, prelvin_test::Calls()) << c.action;
  }
}

TEST_F(PavrikTest, TheMainProgramsPageTypesOpenNothing) {
  CMenuController* controller = CMenuController::GetInstance();
  struct Case {
    int type;
    bool result;
    bool warns;
  };
  const std::vector<Case> cases = {
      {111, true, true}, {100, true, false}, {106, true, false}, {110, true, false}};
  for (const Case& c : cases) {
    prelvin_test::Reset();
    // The baseline is taken anew per type: 111 must raise it by one, the other three must leave it
    // as it is.
    const std::size_t before = Warnings();
    EXPECT_EQ(c.result, controller->EnterPageByType(c.type, 0)) << c.type;
    EXPECT_EQ(c.warns ? before + 1 : before, Warnings()) << c.type;
    EXPECT_TRUE(prelvin_test::Calls().empty()) << c.type;
  }
  // Only the zero-touch page type is valid here, without a warning.
  const std::size_t before = Warnings();
  EXPECT_TRUE(controller->IsPageValid(111));
  for (int type : {1, 108, 0, 117}) EXPECT_FALSE(controller->IsPageValid(type)) << type;
  // One baseline spans all five validity checks, so neither the accepted 111 nor the refused types
  // may log. Entering 111 above does warn, so a valid type is not one that enters quietly.
  EXPECT_EQ(before, Warnings());
}

TEST_F(PavrikTest, SetupPagesHaveFixedTitlesAndTheMenuFilesTheRest) {
  CMenuController* controller = CMenuController::GetInstance();
  EXPECT_EQ("Network", controller->GetTitleByClickAction("OpenPage(zero_network_list.xml)"));
  EXPECT_EQ("Status", controller->GetTitleByClickAction("OpenPage(zero_status_list.xml)"));
  EXPECT_EQ("Auto Provision", controller->GetTitleByClickAction("OpenPage(auto_provision_list.xml)"));
  MenuItemListData list = controller->GetMenuListByClickAction("OpenMenu(menu.xml)");
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(3u, list.m_pItemList->size());
  // No directory for the key editors' select mode.
  EXPECT_FALSE(controller->EnterDirFormDsskey(reinterpret_cast<CMenuCallback*>(this)));
  EXPECT_FALSE(controller->ExitDirFormDsskey());
  // The record was not reset since SetUp, so this covers the whole test: reading titles and lists
  // opens no page either.
  EXPECT_TRUE(prelvin_test::Calls().empty());
}

TEST_F(PavrikTest, TheReducedGeneratorBuildsOnlyTheLocalItems) {
  CMenuController* controller = CMenuController::GetInstance();
  // A title does not promise a list: the remote phone book has a title here, yet its list is
  // invalid below.
  EXPECT_EQ("Remote PhoneBook",
            controller->GetTitleByClickAction("OpenDirectoryPage(remote_contact_list.xml)"));
  EXPECT_EQ("Local Contacts", controller->GetTitleByClickAction("OpenDirectoryPage(local_contact_list.xml)"));
  EXPECT_EQ("Local CallLog", controller->GetTitleByClickAction("OpenCallLogPage(local_call_log_list.xml)"));
  // The directory and call-log menus: their local item only.
  struct Menu {
    const char* action;
    const char* id;
  };
  for (const Menu& m : {Menu{"OpenMenu(directory_list.xml)", "local_contacts"},
                        Menu{"OpenMenu(calllog_list.xml)", "local_calllog"}}) {
    MenuItemListData list = controller->GetMenuListByClickAction(m.action);
    // These two checks stop the test on failure, because the list and its front item are read
    // next.
    ASSERT_TRUE(list.IsValid()) << m.action;
    ASSERT_EQ(1u, list.m_pItemList->size()) << m.action;
    EXPECT_EQ(m.id, list.m_pItemList->front()->m_strIdName) << m.action;
  }
  // The contact, remote, hosted and LDAP lists and the call-feature menu:
  // nothing.
  for (const char* action :
       {"OpenDirectoryPage(local_contact_list.xml)", "OpenDirectoryPage(remote_contact_list.xml)",
        "OpenDirectoryPage(broadsoft_contact_list.xml)", "OpenDirectoryPage(ldpa_contact_list.xml)",
        "OpenCallLogPage(broadsoft_calllog_list.xml)", "OpenMenu(call_feature_list.xml)"})
    EXPECT_FALSE(controller->GetMenuListByClickAction(action).IsValid()) << action;
  // "directory" and "calllog" resolve to nothing and title nothing.
  EXPECT_FALSE(controller->DoAction("OpenDynamic(calllog)"));
  // Lists and titles are separate lookups: the same action gave a valid one-item list above and
  // has no title.
  EXPECT_EQ("", controller->GetTitleByClickAction("OpenMenu(directory_list.xml)"));
  EXPECT_EQ("", controller->GetTitleByClickAction("OpenMenu(calllog_list.xml)"));
}
