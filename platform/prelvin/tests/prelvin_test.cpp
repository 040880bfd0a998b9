#include <gtest/gtest.h>
#include <prelvin/prelvin_test.h>

namespace {

TEST(Prelvin, RecordsPageRequestsAndAnswersAsSet) {
  prelvin_test::Reset();
  SubMenuData data("OpenPage(call_forward_list.xml)", 2);
  data.m_bFlag = true;
  data.m_ePageMode = PAGE_MODE_SETUP;
  EXPECT_TRUE(Prelvin_CreatePage(data));
  prelvin_test::SetResult("Prelvin_CreatePage", false);
  EXPECT_FALSE(Prelvin_CreatePage(SubMenuData("OpenPage(memory_key_list.xml)", 4)));
  ASSERT_EQ(prelvin_test::Pages().size(), 2u);
  EXPECT_EQ(prelvin_test::Pages()[0].m_nParam, 2);
  EXPECT_TRUE(prelvin_test::Pages()[0].m_bFlag);
  const std::vector<standin::Call> calls = prelvin_test::CallsOf("Prelvin_CreatePage");
  ASSERT_EQ(calls.size(), 2u);
  // Param 2, the flag and the page mode arrive as the texts "2", "1" and "1"; reserved was left at
  // "0".
  EXPECT_EQ(calls[0],
            (standin::Call{"Prelvin_CreatePage", {"OpenPage(call_forward_list.xml)", "2", "1", "0", "1"}}));
  EXPECT_EQ(calls[1],
            (standin::Call{"Prelvin_CreatePage", {"OpenPage(memory_key_list.xml)", "4", "0", "0", "0"}}));

  // The false answer was set for Prelvin_CreatePage alone, so the other openers still answer true.
  EXPECT_TRUE(Prelvin_CreateMenu("", false));
  EXPECT_TRUE(Prelvin_CreateSubPage("OpenSubPage(x)"));
  Prelvin_ExitMenu();
  EXPECT_EQ(prelvin_test::CountOf("Prelvin_ExitMenu"), 1u);
  prelvin_test::Reset();
  EXPECT_TRUE(prelvin_test::Pages().empty());
  EXPECT_TRUE(prelvin_test::Calls().empty());
}

}  // namespace
