// The title manager: last registration wins, removal empties the title
// (run on the full and the reduced build).
#include "shared/menu/menu_title_manager.h"

#include <gtest/gtest.h>

using NS_MENU::CMenuTitleManager;

class TitleManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { CMenuTitleManager::ReleaseInstance(); }
};

TEST_F(TitleManagerTest, LastRegistrationWinsAndRemovalKeepsAnEmptyTitle) {
  CMenuTitleManager* titles = CMenuTitleManager::GetInstance();
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(titles, CMenuTitleManager::GetInstance());
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(a.xml)"), "");

  titles->SetTitle("OpenMenu(a.xml)", "First");
  titles->SetTitle("OpenMenu(a.xml)", "Second");
  // An empty action is a key like any other here, stored and found without special treatment.
  titles->SetTitle("", "Empty key");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(a.xml)"), "Second");
  EXPECT_EQ(titles->GetTitleByClickAction(""), "Empty key");

  titles->RemoveTitle("OpenMenu(a.xml)");
  // Removing an unknown action does nothing. An empty string is the answer both for a removed
  // title and for one never set, so callers cannot tell the two apart.
  titles->RemoveTitle("OpenMenu(never.xml)");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(a.xml)"), "");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(never.xml)"), "");
}

TEST_F(TitleManagerTest, ReleaseStartsAnEmptyTable) {
  CMenuTitleManager::GetInstance()->SetTitle("OpenPage(x.xml)", "X");
  // Fetch the manager anew after this call, as done below: the next GetInstance gives a new, empty
  // table.
  CMenuTitleManager::ReleaseInstance();
  CMenuTitleManager::ReleaseInstance();  // nothing when there is none
  EXPECT_EQ(CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenPage(x.xml)"), "");
}
