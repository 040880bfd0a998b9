// What the full menu build and the setup program's reduced build (Pavrik)
// share, compiled into a test program for each: the controller's page-layer
// openers, the page types both handle alike, and the lists, titles, levels
// and indexes read from the menu files. What differs is tested in each
// build's own tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Menu/menu_generator.h"
#include "menu_fixture.h"
#include "prelvin/prelvin_test.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

using NS_MENU::CMenuController;
using NS_MENU::CMenuGenerator;
using NS_MENU::CMenuTitleManager;
using standin::Call;

namespace {

using menutest::kPageTypeError;

using MenuCommonTest = menutest::MenuFixture;

}  // namespace

TEST_F(MenuCommonTest, PageLayerActionsAndRefusedActions) {
  struct Case {
    const char* action;
    bool result;
    std::vector<Call> calls;
  };
  const std::vector<Case> cases = {
      {"OpenMenu(menu_list.xml)", true, {{"Prelvin_CreateMenu", {"OpenMenu(menu_list.xml)", "0"}}}},
      {"OpenPage(network_list.xml)",
       true,
       {{"Prelvin_CreatePage", {"OpenPage(network_list.xml)", "0", "0", "0", "0"}}}},
      {"OpenSubPage(call_log_2)", true, {{"Prelvin_CreateSubPage", {"OpenSubPage(call_log_2)"}}}},
      {"OpenDynamic(other)", false, {}},
      {"Unknown(x)", false, {}},
      {"no brackets", false, {}},
      {"", false, {}},
  };
  CMenuController* controller = CMenuController::GetInstance();
  for (const Case& c : cases) {
    prelvin_test::Reset();
    EXPECT_EQ(c.result, controller->DoAction(c.action)) << c.action;
    EXPECT_EQ(c.calls, prelvin_test::Calls()) << c.action;
  }
  // The page opener's answer is the action's.
  prelvin_test::SetResult("Prelvin_CreatePage", false);
  EXPECT_FALSE(controller->DoAction("OpenPage(network_list.xml)"));
  EXPECT_TRUE(controller->DoLongAction("OpenPage(network_list.xml)"));
}

TEST_F(MenuCommonTest, SharedPageTypes) {
  struct Case {
    int type;
    bool result;
  };
  // Out of range: the warning and false; unknown in range: the warning and
  // true; nothing opened either way.
  const std::vector<Case> cases = {{0, false},  {117, false}, {-5, false}, {2, true},
                                   {104, true}, {112, true},  {116, true}};
  CMenuController* controller = CMenuController::GetInstance();
  for (const Case& c : cases) {
    prelvin_test::Reset();
    qyx::TraceClear();
    EXPECT_EQ(c.result, controller->EnterPageByType(c.type, 0)) << c.type;
    EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Warning, kPageTypeError)) << c.type;
    EXPECT_TRUE(prelvin_test::Calls().empty()) << c.type;
  }
  prelvin_test::Reset();
  qyx::TraceClear();
  EXPECT_TRUE(controller->EnterPageByType(1, 0));
  EXPECT_EQ((std::vector<Call>{{"Prelvin_CreateMenu", {"", "0"}}}), prelvin_test::Calls());
  // The call-forward page: the parameter, the flag set, page mode 0.
  prelvin_test::Reset();
  EXPECT_TRUE(controller->EnterPageByType(108, 2));
  ASSERT_EQ(1u, prelvin_test::Pages().size());
  const SubMenuData page = prelvin_test::Pages()[0];
  EXPECT_EQ("OpenPage(call_forward_list.xml)", page.m_strClickAction);
  EXPECT_EQ(2, page.m_nParam);
  EXPECT_TRUE(page.m_bFlag);
  EXPECT_EQ(PAGE_MODE_DEFAULT, page.m_ePageMode);
  EXPECT_EQ(0, page.m_nReserved);
  EXPECT_EQ(0u, qyx::TraceCount(qyx::TraceKind::Warning, kPageTypeError));
}

TEST_F(MenuCommonTest, ListsTitlesLevelsAndIndexesComeFromTheMenuFiles) {
  testkit::WriteFile("/config/menu/call_log_list.xml",
                     "<root_menu>"
                     "<item id_name=\"a\" display_name=\"All\" click_action=\"OpenSubPage(call_log_1)\"/>"
                     "<item id_name=\"b\" display_name=\"Missed\" click_action=\"OpenSubPage(call_log_2)\"/>"
                     "<item id_name=\"c\" display_name=\"Placed\" click_action=\"OpenSubPage(call_log_3)\""
                     " user_level=\"admin\"/>"
                     "</root_menu>");
  CMenuController* controller = CMenuController::GetInstance();
  EXPECT_EQ(controller, CMenuController::GetInstance());
  const MenuItemListData list = controller->GetMenuListByClickAction("OpenMenu(call_log_list.xml)");
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(list.m_strClickAction, "OpenMenu(call_log_list.xml)");
  EXPECT_EQ(list.m_pItemList->size(), 3u);
  EXPECT_EQ(controller->GetMenuListByClickAction("OpenPage(call_log_list.xml)").m_pItemList,
            list.m_pItemList);
  const MenuItemListData missing = controller->GetMenuListByClickAction("OpenMenu(missing.xml)");
  EXPECT_EQ(missing.m_strClickAction, "OpenMenu(missing.xml)");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_TRUE(controller->GetMenuListByClickAction("").m_strClickAction.empty());
  EXPECT_TRUE(controller->GetMenuListByClickAction("no brackets").m_strClickAction.empty());

  EXPECT_EQ(controller->GetTitleByClickAction("OpenSubPage(call_log_2)"), "Missed");
  EXPECT_EQ(controller->GetPriviledgeByClickAction("OpenSubPage(call_log_3)"), "admin");
  EXPECT_EQ(controller->GetIndexByPageEnum(114), 2);
  EXPECT_EQ(controller->GetIndexByPageEnum(111), -1);
  // Release frees the model; a new controller loads the files again.
  CMenuController::ReleaseInstance();
  CMenuController::ReleaseInstance();
  EXPECT_EQ(CMenuController::GetInstance()->GetIndexByPageEnum(112), 0);
}
