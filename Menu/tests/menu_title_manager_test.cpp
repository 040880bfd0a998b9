// The title manager: last registration wins, removal empties the title.
#include "shared/menu/menu_title_manager.h"

#include <gtest/gtest.h>

#include "Directory/directory_api.h"
#include "drimmel/drimmel_test.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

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
  titles->SetTitle("", "Empty key");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(a.xml)"), "Second");
  EXPECT_EQ(titles->GetTitleByClickAction(""), "Empty key");

  titles->RemoveTitle("OpenMenu(a.xml)");
  titles->RemoveTitle("OpenMenu(never.xml)");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(a.xml)"), "");
  EXPECT_EQ(titles->GetTitleByClickAction("OpenMenu(never.xml)"), "");
}

TEST_F(TitleManagerTest, ReleaseStartsAnEmptyTable) {
  CMenuTitleManager::GetInstance()->SetTitle("OpenPage(x.xml)", "X");
  CMenuTitleManager::ReleaseInstance();
  CMenuTitleManager::ReleaseInstance();  // nothing when there is none
  EXPECT_EQ(CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenPage(x.xml)"), "");
}

// The shipped directory without an installed title service titles its pages
// in this table.
class TitleManagerWithDirectoryTest : public testkit::BusTest {};

TEST_F(TitleManagerWithDirectoryTest, TheRemoteListIsTitledByItsDisplayNameOnItsConfigurationChange) {
  drimmel_test::Reset();
  drimmel_test::SetNetworkState(0);  // no downloads
  testkit::WriteFile(
      "/config/data/remote_phonebook_list.xml",
      "<root_remote_phonebook display_name=\"Company\"><item name=\"R\" url=\"http://127.0.0.1:9/\"/>"
      "</root_remote_phonebook>");
  ASSERT_EQ(NS_DIRECTORY::GetMenuTitleService(), nullptr);
  QYX_MsgQueueHelper::msgObject msg(msgids::kConfigChanged, 39, 0);
  NS_DIRECTORY::OnDirectoryMessage(msg);
  EXPECT_EQ(
      CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenDirectoryPage(remote_contact_list.xml)"),
      "Company");
  MenuTitle_SetTitle(nullptr, "x");
  MenuTitle_SetTitle("OpenPage(a.xml)", "A");
  EXPECT_EQ(CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenPage(a.xml)"), "A");
  NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
  NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
  CDirectoryShortcut::ReleaseInstance();
  CMenuTitleManager::ReleaseInstance();
}
