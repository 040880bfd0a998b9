// The dynamic menu generator on the real directory, call-log and LDAP
// libraries over files in the test root, and the controller's use of it.
#include "Menu/menu_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallLog/bs_calllog.h"
#include "Directory/directory_api.h"
#include "Directory/remote_model.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "prelvin/prelvin_test.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_MENU::CMenuController;
using NS_MENU::CMenuGenerator;
using NS_MENU::CMenuTitleManager;

namespace {

// Checks the lists and titles that the generator builds at run time from contacts, phonebooks,
// call logs and switches, and how the controller uses them. Tests write configuration into the
// test root, reload the library that reads it, ask for an action's list and compare it as plain
// id, text and action records. The generator refills one shared list on each request, so a
// returned record is good only until the next one. Titles are a side effect of these calls and are
// read back from the title table.
struct Item {
  std::string id, text, action;
  // Lets EXPECT_EQ compare whole vectors of items. The icon path is not part of the comparison, so
  // tests that care about it check it separately.
  bool operator==(const Item& o) const { return id == o.id && text == o.text && action == o.action; }
};
// Lets gtest print an item readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << i.id << "|" << i.text << "|" << i.action;
}

std::vector<Item> Items(const MenuItemListData& list) {
  std::vector<Item> out;
  // A null list and an empty list both come out empty here, so a test that must tell them apart
  // checks m_pItemList itself.
  if (list.m_pItemList == nullptr) return out;
  for (const MenuItemData* d : *list.m_pItemList)
    out.push_back({d->m_strIdName, d->m_strDisplayName, d->m_strClickAction});
  return out;
}

std::string Title(const std::string& action) {
  return CMenuTitleManager::GetInstance()->GetTitleByClickAction(action);
}

class MenuGeneratorTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    drimmel_test::Reset();
    // With the network reported as down, the phonebook addresses written by the tests are read as
    // configuration but not fetched.
    drimmel_test::SetNetworkState(0);  // no downloads
    prelvin_test::Reset();
    velmora_test::Reset();
  }
  void TearDown() override {
    // These singletons outlive a test unless released, and what they loaded from one test's files
    // could then show up in the next. The directory and call-log ones are included because the
    // generator builds its menus from them.
    CMenuGenerator::ReleaseInstance();
    CMenuController::ReleaseInstance();
    CMenuTitleManager::ReleaseInstance();
    NS_CALLLOG::CBSCallLogController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
  // Returns the record by value, but its list pointer still refers to the generator's shared list,
  // so a later call changes what an earlier result shows.
  static MenuItemListData List(const std::string& action) {
    MenuItemListData list;
    // Uses EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
    // can't be used in a function that returns one.
    EXPECT_TRUE(CMenuGenerator::GetInstance()->GetMenuListByClickAction(&list, action)) << action;
    EXPECT_EQ(list.m_strClickAction, action);
    return list;
  }
};

}  // namespace

TEST_F(MenuGeneratorTest, WithOnlyLocalContactsTheDynamicActionsOpenTheLocalPages) {
  CMenuGenerator* generator = CMenuGenerator::GetInstance();
  EXPECT_EQ(generator->Dynamic2Concrete("OpenDynamic(directory)"),
            "OpenDirectoryPage(local_contact_list.xml)");
  // The title is there because Dynamic2Concrete sets it while resolving, so the order matters:
  // resolve first, then read the title.
  EXPECT_EQ(Title("OpenDirectoryPage(local_contact_list.xml)"), "Local Contacts");
  EXPECT_EQ(generator->Dynamic2Concrete("OpenDynamic(calllog)"), "OpenCallLogPage(local_call_log_list.xml)");
  EXPECT_EQ(Title("OpenCallLogPage(local_call_log_list.xml)"), "Local CallLog");
  EXPECT_EQ(generator->Dynamic2Concrete("OpenDynamic(other)"), "");
  // Only the argument in the brackets picks the target; the verb is not checked. An unknown
  // argument or missing brackets give an empty string.
  EXPECT_EQ(generator->Dynamic2Concrete("AnyVerb(directory)"), "OpenDirectoryPage(local_contact_list.xml)");
  EXPECT_EQ(generator->Dynamic2Concrete("no brackets"), "");

  const MenuItemListData dir = List("OpenMenu(directory_list.xml)");
  EXPECT_EQ(
      Items(dir),
      (std::vector<Item>{{"local_contacts", "Local Contacts", "OpenDirectoryPage(local_contact_list.xml)"}}));
  // The icon is checked on its own, since Item leaves it out.
  EXPECT_EQ(dir.m_pItemList->front()->m_strIconPath,
            "/phone/resource/theme/default/image/menu/menu_local_directory.png");
  EXPECT_EQ(
      Items(List("OpenMenu(calllog_list.xml)")),
      (std::vector<Item>{{"local_calllog", "Local CallLog", "OpenCallLogPage(local_call_log_list.xml)"}}));
  // The LDAP page always has its one item.
  EXPECT_EQ(Items(List("OpenDirectoryPage(ldpa_contact_list.xml)")),
            (std::vector<Item>{{"ldap", "LDAP", "OpenSubPage(ldap)"}}));
  // Nothing configured: an empty list, still true.
  EXPECT_TRUE(Items(List("OpenDirectoryPage(remote_contact_list.xml)")).empty());
}

TEST_F(MenuGeneratorTest, RemotePhonebookSlotsAreNumberedFromOneAndUnnamedOnesGetTheDefaultName) {
  // Three slots: a named one, one with only an address, and one with neither. The first two become
  // items 1 and 2, the second under the default name built from its number, and the third is left
  // out.
  testkit::WriteFile("/config/data/remote_phonebook_list.xml",
                     "<root_remote_phonebook display_name=\"Company\">"
                     "<item name=\"Sales\" url=\"http://127.0.0.1:9/1\"/>"
                     "<item name=\"\" url=\"http://127.0.0.1:9/2\"/>"
                     "<item name=\"\" url=\"\"/></root_remote_phonebook>");
  // The file must be written before this call, which makes the directory library read it.
  NS_DIRECTORY::CContactRemoteController::GetInstance()->ReloadConfigure();
  const MenuItemListData remote = List("OpenDirectoryPage(remote_contact_list.xml)");
  EXPECT_EQ(
      Items(remote),
      (std::vector<Item>{{"remote_phonebook_1", "Sales", "OpenSubPage(remote_phonebook_1)"},
                         {"remote_phonebook_2", "Remote Phonkbook 2", "OpenSubPage(remote_phonebook_2)"}}));
  EXPECT_TRUE(remote.m_pItemList->front()->m_strIconPath.empty());
  // The directory menu now holds the remote phonebook under its display name.
  EXPECT_EQ(CMenuGenerator::GetInstance()->Dynamic2Concrete("OpenDynamic(directory)"),
            "OpenMenu(directory_list.xml)");
  // With a second directory configured, the dynamic action leads to the menu that lists both, not
  // straight to the local page, and that menu gets a title of its own.
  EXPECT_EQ(Title("OpenMenu(directory_list.xml)"), "Directory");
  EXPECT_EQ(
      Items(List("OpenMenu(directory_list.xml)")),
      (std::vector<Item>{{"local_contacts", "Local Contacts", "OpenDirectoryPage(local_contact_list.xml)"},
                         {"remote_phonebook", "Company", "OpenDirectoryPage(remote_contact_list.xml)"}}));
  // The page's title is the display_name from the phonebook file, the same text its menu item
  // shows.
  EXPECT_EQ(Title("OpenDirectoryPage(remote_contact_list.xml)"), "Company");
}

TEST_F(MenuGeneratorTest, TheCallFeatureMenuShowsTheHostedItemsOnlyWithTheirSwitch) {
  // The value 2 is there to show that the switch must be exactly 1; another non-zero value counts
  // as off.
  for (int onOff : {0, 1, 2}) {
    kolbrin_SetConfigInt("BDDirectoryShowSwitch", onOff);
    const std::vector<Item> items = Items(List("OpenMenu(call_feature_list.xml)"));
    // Eight standard items, plus two hosted ones when the switch is 1. ASSERT stops the test here,
    // because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(items.size(), onOff == 1 ? 10u : 8u) << onOff;
    EXPECT_EQ(items[0], (Item{"call_forward", "Call Forward", "OpenPage(call_forward_list.xml)"}));
    EXPECT_EQ(items[3], (Item{"dss_keys", "DSS Keys", "OpenMenu(dss_key_list.xml)"}));
    EXPECT_EQ(items[7], (Item{"advanced", "Others", "OpenPage(advanced_call_feature_list.xml)"}));
    if (onOff == 1) {
      // The hosted items are added at the end, so positions 0 to 7 are the same with the switch on
      // or off.
      EXPECT_EQ(items[8],
                (Item{"broadsoft_directory", "BST Directory", "OpenPage(broadsoft_directory_list.xml)"}));
      EXPECT_EQ(items[9],
                (Item{"broadsoft_call_log", "BST Call Log", "OpenPage(broadsoft_call_log_list.xml)"}));
    }
  }
  EXPECT_EQ(Title("OpenPage(auto_answer_list.xml)"), "Auto Answer");
}

TEST_F(MenuGeneratorTest, EveryListSharesOneListSoAnEarlierRecordSeesTheLatestItems) {
  testkit::WriteFile(
      "/config/data/remote_phonebook_list.xml",
      "<root_remote_phonebook><item name=\"A\" url=\"http://127.0.0.1:9/1\"/></root_remote_phonebook>");
  NS_DIRECTORY::CContactRemoteController::GetInstance()->ReloadConfigure();
  const MenuItemListData remote = List("OpenDirectoryPage(remote_contact_list.xml)");
  // The size is taken before the next request, while the list still holds the single phonebook
  // item.
  ASSERT_EQ(remote.m_pItemList->size(), 1u);
  const MenuItemListData features = List("OpenMenu(call_feature_list.xml)");
  // Both records hold the same pointer, so the remote record now shows the call-feature items.
  // Code that needs a list to outlast the next request must copy its items.
  EXPECT_EQ(remote.m_pItemList, features.m_pItemList);
  EXPECT_EQ(Items(remote), Items(features));
  EXPECT_EQ(Items(remote).front().id, "call_forward");

  // An action outside the eight: false, the record's list untouched, the
  // shared list left empty.
  MenuItemListData other;
  EXPECT_FALSE(CMenuGenerator::GetInstance()->GetMenuListByClickAction(&other, "OpenMenu(menu_list.xml)"));
  EXPECT_EQ(other.m_pItemList, nullptr);
  // Read through the earlier record: the refused request has still emptied the list that this
  // record points to.
  EXPECT_TRUE(features.m_pItemList->empty());
  EXPECT_FALSE(
      CMenuGenerator::GetInstance()->GetMenuListByClickAction(nullptr, "OpenMenu(call_feature_list.xml)"));
  // A missing record and an empty action are both refused with false.
  EXPECT_FALSE(CMenuGenerator::GetInstance()->GetMenuListByClickAction(&other, ""));
}

TEST_F(MenuGeneratorTest, ContactGroupsBecomeSubPagesNumberedFromOne) {
  CMenuGenerator* generator = CMenuGenerator::GetInstance();
  MenuItemData item;
  ContactGroupSimpleData group;
  // Group ids count from 0 and menu names from 1, so id 0 becomes local_contact_1.
  group.m_nGroupId = 0;
  group.m_strDisplayName = "Friends";
  ASSERT_TRUE(generator->MyLocalGroup2Menu(&item, group));
  EXPECT_EQ(item.m_strIdName, "local_contact_1");
  EXPECT_EQ(item.m_strDisplayName, "Friends");
  EXPECT_EQ(item.m_strClickAction, "OpenSubPage(local_contact_1)");
  EXPECT_TRUE(item.m_strIconPath.empty());
  // A negative id is refused, as is a missing target item.
  group.m_nGroupId = -1;
  EXPECT_FALSE(generator->MyLocalGroup2Menu(&item, group));
  EXPECT_FALSE(generator->MyLocalGroup2Menu(nullptr, group));
  // The book's own groups, in its order, each as such a sub page.
  for (const MenuItemData* d : *List("OpenDirectoryPage(local_contact_list.xml)").m_pItemList) {
    EXPECT_EQ(d->m_strClickAction, "OpenSubPage(" + d->m_strIdName + ")");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(d->m_strIdName.rfind("local_contact_", 0), 0u);
  }
}

TEST_F(MenuGeneratorTest, RegistrationTitlesAndTheControllersUseOfTheGenerator) {
  // The file gives the network page the title "Netz", which differs from the generator's
  // "Network", so the checks below can tell whose title is in the table.
  testkit::WriteFile(
      "/config/menu/zero.xml",
      "<root_menu><item id_name=\"n\" display_name=\"Netz\" "
      "click_action=\"OpenPage(zero_network_list.xml)\"/>"
      "<item id_name=\"d\" display_name=\"Dir\" click_action=\"OpenMenu(directory_list.xml)\"/>"
      "</root_menu>");
  // Creating the controller loads the menu files, which puts their titles in the table before the
  // generator exists.
  CMenuController* controller = CMenuController::GetInstance();
  EXPECT_EQ(Title("OpenPage(zero_network_list.xml)"), "Netz");
  // The generator is made on the first dynamic request; its titles win.
  const MenuItemListData dir = controller->GetMenuListByClickAction("OpenMenu(directory_list.xml)");
  EXPECT_EQ(Items(dir).size(), 1u);
  // The generator has overwritten the file's title. The reverse order would leave "Netz", so this
  // check depends on the controller being created first.
  EXPECT_EQ(Title("OpenPage(zero_network_list.xml)"), "Network");
  EXPECT_EQ(Title("OpenPage(zero_status_list.xml)"), "Status");
  EXPECT_EQ(Title("OpenDirectoryPage(ldpa_contact_list.xml)"), "LDAP");

  CMenuGenerator* generator = CMenuGenerator::GetInstance();
  // This action is already registered, so adding it again returns false. Removing it returns true
  // once, and from then on the generator no longer claims it.
  EXPECT_TRUE(generator->MayDynamicCreate("OpenMenu(directory_list.xml)"));
  EXPECT_FALSE(generator->MyAddDynamicMenu("OpenMenu(directory_list.xml)"));
  EXPECT_TRUE(generator->MyRemoveDynamicMenu("OpenMenu(directory_list.xml)"));
  EXPECT_FALSE(generator->MayDynamicCreate("OpenMenu(directory_list.xml)"));
  // Removing an unknown action returns false, and looking it up gives null.
  EXPECT_FALSE(generator->MyRemoveDynamicMenu("OpenMenu(nothing.xml)"));
  EXPECT_EQ(generator->MyFindDynamicMenu("OpenMenu(nothing.xml)"), nullptr);
  // No longer dynamic: the menu file's list.
  const MenuItemListData fromFile = controller->GetMenuListByClickAction("OpenMenu(directory_list.xml)");
  EXPECT_EQ(fromFile.m_pItemList, nullptr);  // no such file
  EXPECT_TRUE(generator->MyAddDynamicMenu("OpenMenu(new.xml)"));

  // DoAction resolves dynamic actions through it.
  EXPECT_TRUE(controller->DoAction("OpenDynamic(calllog)"));
  // The resolved action, not the dynamic one, must reach the opener, as the recorded arguments
  // show.
  EXPECT_EQ(velmora_test::CallsOf("CallLogUI_CreatePage").size(), 1u);
  EXPECT_EQ(velmora_test::CallsOf("CallLogUI_CreatePage")[0].args,
            (std::vector<std::string>{"OpenCallLogPage(local_call_log_list.xml)", "0"}));
  EXPECT_TRUE(controller->DoAction("OpenDynamic(directory)"));
  // Only local contacts are configured, so the dynamic directory action goes straight to the local
  // page and not to the directory menu.
  EXPECT_EQ(velmora_test::CallsOf("DM_EnterLocalDir").size(), 1u);
  EXPECT_FALSE(controller->DoAction("OpenDynamic(other)"));
}

// The shipped directory without an installed title service titles its pages
// in this table.
class TitleManagerWithDirectoryTest : public testkit::BusTest {};

// Hands the directory library a configuration-changed message and checks that the phonebook's
// display name arrives in the title table. It then calls MenuTitle_SetTitle directly, once with a
// null action and once with valid text.
TEST_F(TitleManagerWithDirectoryTest, TheRemoteListIsTitledByItsDisplayNameOnItsConfigurationChange) {
  drimmel_test::Reset();
  drimmel_test::SetNetworkState(0);  // no downloads
  testkit::WriteFile(
      "/config/data/remote_phonebook_list.xml",
      "<root_remote_phonebook display_name=\"Company\"><item name=\"R\" url=\"http://127.0.0.1:9/\"/>"
      "</root_remote_phonebook>");
  // The test depends on this: with a title service installed, the title could go there and not to
  // the table read below.
  ASSERT_EQ(NS_DIRECTORY::GetMenuTitleService(), nullptr);
  // The handler is called directly with a hand-made message, so the result does not depend on
  // delivery over the bus.
  QYX_MsgQueueHelper::msgObject msg(msgids::kConfigChanged, 39, 0);
  NS_DIRECTORY::OnDirectoryMessage(msg);
  EXPECT_EQ(
      CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenDirectoryPage(remote_contact_list.xml)"),
      "Company");
  // A null action must simply be ignored; the valid call after it shows that the table still
  // works.
  MenuTitle_SetTitle(nullptr, "x");
  MenuTitle_SetTitle("OpenPage(a.xml)", "A");
  EXPECT_EQ(CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenPage(a.xml)"), "A");
  // This test class adds no TearDown of its own, so the body releases the singletons it used.
  NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
  NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
  CMenuTitleManager::ReleaseInstance();
}
