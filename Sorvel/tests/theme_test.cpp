// Theme list built from the theme folders of the test root.
#include "Sorvel/theme.h"

#include <gtest/gtest.h>

#include "testkit/temp_root.h"

namespace {

class ThemeList : public ::testing::Test {
 protected:
  // The list is loaded once per instance, so the release before and after a test keeps one test's
  // folders out of the next one's list.
  void SetUp() override { NS_CU::CThemeManager::ReleaseInstance(); }
  void TearDown() override { NS_CU::CThemeManager::ReleaseInstance(); }

  static std::list<std::string> List() {
    ThemeListData data;
    // The marker must still be at the front after the call. It is then popped, so the callers
    // compare only the themes.
    data.m_listPath.push_back("kept");  // appended to, never cleared
    EXPECT_TRUE(Sorvel_GetThemeList(&data));
    EXPECT_EQ(data.m_listPath.front(), "kept");
    data.m_listPath.pop_front();
    return data.m_listPath;
  }
};

TEST_F(ThemeList, DefaultFirstThenTheOthers) {
  for (const char* name : {"red", "default", "blue"})
    testkit::MakeDirs(std::string("/phone/resource/theme/") + name);
  testkit::WriteFile("/phone/resource/theme/notatheme.txt", "x");
  // The folders were made as red, default, blue, so the order comes from the list: default first,
  // then the others by name. The plain text file is left out.
  std::list<std::string> expected = {"/phone/resource/theme/default", "/phone/resource/theme/blue",
                                     "/phone/resource/theme/red"};
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(Sorvel_GetThemePathByIndex(0), "/phone/resource/theme/default");
  EXPECT_EQ(Sorvel_GetThemePathByIndex(2), "/phone/resource/theme/red");
  // Three themes give the indexes 0 to 2. An index past the end or below zero gives an empty path.
  EXPECT_EQ(Sorvel_GetThemePathByIndex(3), "");
  EXPECT_EQ(Sorvel_GetThemePathByIndex(-1), "");
  EXPECT_FALSE(Sorvel_GetThemeList(nullptr));
}

TEST_F(ThemeList, WithoutDefaultFolder) {
  for (const char* name : {"red", "blue"}) testkit::MakeDirs(std::string("/phone/resource/theme/") + name);
  std::list<std::string> expected = {"/phone/resource/theme/blue", "/phone/resource/theme/red"};
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(Sorvel_GetThemePathByIndex(0), "/phone/resource/theme/blue");
  // The default path is the same whether or not its folder exists, while index 0 is simply the
  // first theme found.
  EXPECT_EQ(Sorvel_GetDefThemePath(), "/phone/resource/theme/default");
}

TEST_F(ThemeList, MissingDirectoryGivesEmptyList) {
  // The helper still expects the call to succeed, so a missing directory counts as an empty list
  // and not as a failure.
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(Sorvel_GetDefThemePath(), "/phone/resource/theme/default");
  EXPECT_EQ(Sorvel_GetThemePathByIndex(0), "");
}

TEST_F(ThemeList, LoadedOnce) {
  testkit::MakeDirs("/phone/resource/theme/blue");
  EXPECT_EQ(List().size(), 1u);
  testkit::MakeDirs("/phone/resource/theme/red");
  // The second folder appears after the first load and is not picked up until the instance is
  // released.
  EXPECT_EQ(List().size(), 1u);
}

}  // namespace
