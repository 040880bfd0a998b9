// The menu double answers as the menu controller does for its callers.
#include "menu_double/menu_double.h"

#include <gtest/gtest.h>

#include "prelvin/prelvin_test.h"
#include "qyx/trace.h"

namespace {

// Exercises the menu double through the controller and title manager calls that other libraries
// use, then checks the answers against the double's records. The fixture clears the double, the
// page layer's test record and the trace before each test, because the double's state outlives a
// single test. Lists and titles are set up first and then queried by their action strings.
constexpr const char* kPageWarning = "CMenuController::EnterPageByType page type error!";

class MenuDoubleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_double::Reset();
    prelvin_test::Reset();
    qyx::TraceClear();
  }
};

TEST_F(MenuDoubleTest, PageTypesOutsideTheRangeAreRefusedWithTheWarning) {
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  // Covers values just outside both ends of the range, a negative one, two types that open
  // silently and one in range that opens with a warning.
  const struct {
    int type;
    bool result;
    std::size_t warnings;
  } cases[] = {{0, false, 1}, {117, false, 1}, {-3, false, 1}, {100, true, 0}, {111, true, 0}, {50, true, 1}};
  for (const auto& c : cases) {
    // Clearing per case makes the count below belong to this one call.
    qyx::TraceClear();
    EXPECT_EQ(menu->EnterPageByType(c.type, 4), c.result) << c.type;
    EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, kPageWarning), c.warnings) << c.type;
  }
  // The three out-of-range types leave no record, while 50 is recorded despite its warning.
  EXPECT_EQ(menu_double::Pages(), (std::vector<menu_double::Page>{{100, 4}, {111, 4}, {50, 4}}));
}

TEST_F(MenuDoubleTest, CallForwardPageOpensThroughThePageLayer) {
  ASSERT_TRUE(NS_MENU::CMenuController::GetInstance()->EnterPageByType(108, 2));
  // These pages come from the page layer's record, not from menu_double, so they show that type
  // 108 really went through Prelvin_CreatePage.
  const std::vector<SubMenuData> pages = prelvin_test::Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].m_strClickAction, "OpenPage(call_forward_list.xml)");
  EXPECT_EQ(pages[0].m_nParam, 2);
  EXPECT_TRUE(pages[0].m_bFlag);
  EXPECT_EQ(pages[0].m_ePageMode, PAGE_MODE_SETUP);
}

TEST_F(MenuDoubleTest, ListsTitlesAndAbsence) {
  menu_double::SetMenuFile("a.xml", {MenuItemData(), MenuItemData()});
  menu_double::SetDynamicList("OpenDynamic(x)", {MenuItemData()});
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  MenuItemListData file = menu->GetMenuListByClickAction("OpenPage(a.xml)");
  EXPECT_EQ(file.m_strClickAction, "OpenPage(a.xml)");
  // Compares addresses: the record must refer to the model's own list, not to a copy.
  EXPECT_EQ(file.m_pItemList, menu_double::MenuFileList("a.xml"));
  // No menu file "x" was set, so this list can only come from the lookup by whole action.
  EXPECT_EQ(menu->GetMenuListByClickAction("OpenDynamic(x)").m_pItemList->size(), 1u);
  const MenuItemListData missing = menu->GetMenuListByClickAction("OpenPage(b.xml)");
  EXPECT_EQ(missing.m_strClickAction, "OpenPage(b.xml)");
  EXPECT_EQ(missing.m_pItemList, nullptr);
  // Text without the Verb(argument) form leaves the record in its default state.
  EXPECT_FALSE(menu->GetMenuListByClickAction("not an action").IsValid());
  EXPECT_TRUE(menu->GetMenuListByClickAction("").m_strClickAction.empty());

  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenPage(a.xml)", "A");
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenPage(a.xml)", "A2");
  EXPECT_EQ(menu->GetTitleByClickAction("OpenPage(a.xml)"), "A2");
  NS_MENU::CMenuTitleManager::GetInstance()->RemoveTitle("OpenPage(a.xml)");
  EXPECT_EQ(menu->GetTitleByClickAction("OpenPage(a.xml)"), "");

  menu_double::SetAbsent(true);
  EXPECT_EQ(NS_MENU::CMenuController::GetInstance(), nullptr);
  // Reset also lifts the absence, so the controller is available again without a call to
  // SetAbsent(false).
  menu_double::Reset();
  EXPECT_NE(NS_MENU::CMenuController::GetInstance(), nullptr);
}

}  // namespace
