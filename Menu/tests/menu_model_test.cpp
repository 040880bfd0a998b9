// The menu model over real menu files in the test's root.
#include "Menu/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qyx/trace.h"
#include "qyx/xmltree.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/temp_root.h"

using NS_MENU::CMenuModel;
using NS_MENU::CMenuTitleManager;

namespace {

// The call-log screen's tabs; "OpenSubPage(call_log_3)" is the third item.
const char* kCallLogFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<root_menu>\n"
    "  <ignored id_name=\"before\" click_action=\"OpenSubPage(before)\"/>\n"
    "  <item id_name=\"all\" display_name=\"All\" click_action=\"OpenSubPage(call_log_1)\"/>\n"
    "  <!-- a comment between items -->\n"
    "  <item id_name=\"missed\" display_name=\"Missed\" click_action=\"OpenSubPage(call_log_2)\"/>\n"
    "  <other id_name=\"placed\" display_name=\"Placed\" click_action=\"OpenSubPage(call_log_3)\"\n"
    "         icon_name=\"menu_dnd.png\" long_click_action=\"OpenPage(x.xml)\" user_level=\"admin\"/>\n"
    "</root_menu>\n";

// A repeated identifier and an item without one.
const char* kMainFile =
    "<root_menu>\n"
    "  <item id_name=\"status\" display_name=\"Status\" click_action=\"OpenMenu(status.xml)\""
    " user_level=\"user\"/>\n"
    "  <item id_name=\"status\" display_name=\"State\" click_action=\"OpenMenu(status.xml)\""
    " user_level=\"var\"/>\n"
    "  <item display_name=\"Hidden\" click_action=\"OpenPage(hidden.xml)\" user_level=\"admin\"/>\n"
    "  <item id_name=\"again\" display_name=\"Placed again\" click_action=\"OpenSubPage(call_log_3)\"/>\n"
    "</root_menu>\n";

// Returns the identifiers in list order, so one comparison checks both content and order. A null
// list gives an empty vector just as an empty list does; where that difference matters, the test
// checks the pointer itself.
std::vector<std::string> Ids(const std::list<MenuItemData*>* list) {
  std::vector<std::string> ids;
  if (list != nullptr)
    for (const MenuItemData* item : *list) ids.push_back(item->m_strIdName);
  return ids;
}

class MenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override { qyx::TraceClear(); }
  // The title manager is one instance for the whole process and receives the model's titles.
  // Without the release, a title loaded by one test would still answer in the next.
  void TearDown() override { CMenuTitleManager::ReleaseInstance(); }
};

}  // namespace

TEST_F(MenuModelTest, LoadsItemsInDocumentOrderFromTheFirstItemOn) {
  testkit::WriteFile("/config/menu/call_log_list.xml", kCallLogFile);
  CMenuModel model;
  const std::list<MenuItemData*>* list = model.GetMenuListByXmlFileName("call_log_list.xml");
  ASSERT_NE(list, nullptr);
  // The third element is named "other", not "item", and is still listed: after the first item the
  // element's name no longer matters. The comment node between the items is skipped.
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"all", "missed", "placed"}));
  const MenuItemData* placed = list->back();
  EXPECT_EQ(placed->m_strDisplayName, "Placed");
  EXPECT_EQ(placed->m_strIconPath, "/phone/resource/theme/default/image/menu/menu_dnd.png");
  EXPECT_EQ(placed->m_strLongClickAction, "OpenPage(x.xml)");
  EXPECT_EQ(placed->m_strUserLevel, "admin");
  EXPECT_EQ(list->front()->m_strIconPath, "");
  // An element before the first item is not read at all.
  EXPECT_EQ(model.GetTitleByClickAction("OpenSubPage(before)"), "");
  EXPECT_EQ(model.GetIndexByClickAction("OpenSubPage(before)"), -1);
  // An empty name and a name that was not loaded both give null, unlike a loaded file without
  // items, which gives an empty list.
  EXPECT_EQ(model.GetMenuListByXmlFileName(""), nullptr);
  EXPECT_EQ(model.GetMenuListByXmlFileName("none.xml"), nullptr);
}

TEST_F(MenuModelTest, RepeatedIdKeepsTheFirstItemButTheLaterTitleAndLevel) {
  testkit::WriteFile("/config/menu/menu_list.xml", kMainFile);
  CMenuModel model;
  const std::list<MenuItemData*>* list = model.GetMenuListByXmlFileName("menu_list.xml");
  ASSERT_NE(list, nullptr);
  // Four items shrink to two: the second "status" is dropped as a repeat, and the third item has
  // no identifier to be listed under.
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"status", "again"}));
  EXPECT_EQ(list->front()->m_strDisplayName, "Status");
  // Titles and levels are kept by click action, apart from the list. Both "status" items share one
  // action, so the second overwrites "Status" with "State" and "user" with "var", while the listed
  // item keeps its own name.
  EXPECT_EQ(model.GetTitleByClickAction("OpenMenu(status.xml)"), "State");
  EXPECT_EQ(model.GetPriviledgeByClickAction("OpenMenu(status.xml)"), "var");
  // Without an identifier the item is not listed, yet titles its action.
  EXPECT_EQ(model.GetTitleByClickAction("OpenPage(hidden.xml)"), "Hidden");
  EXPECT_EQ(CMenuTitleManager::GetInstance()->GetTitleByClickAction("OpenPage(hidden.xml)"), "Hidden");
  EXPECT_EQ(model.GetPriviledgeByClickAction("OpenPage(hidden.xml)"), "admin");
  EXPECT_EQ(model.GetTitleByClickAction(""), "");
  EXPECT_EQ(model.GetPriviledgeByClickAction("OpenPage(unknown.xml)"), "");
}

TEST_F(MenuModelTest, IndexIsThePositionInTheFirstFileByNameThatHoldsTheAction) {
  testkit::WriteFile("/config/menu/call_log_list.xml", kCallLogFile);
  testkit::WriteFile("/config/menu/menu_list.xml", kMainFile);
  CMenuModel model;
  // Both files hold this action: at position 2 in call_log_list.xml (all 0, missed 1, placed 2)
  // and at 1 in menu_list.xml (status 0, again 1). The answer 2 shows that the first file by name
  // decides.
  EXPECT_EQ(model.GetIndexByClickAction("OpenSubPage(call_log_3)"), 2);
  // Page numbers 112, 113 and 114 give the positions of the actions call_log_1, call_log_2 and
  // call_log_3, here 0, 1 and 2.
  EXPECT_EQ(model.GetIndexByPageEnum(114), model.GetIndexByClickAction("OpenSubPage(call_log_3)"));
  EXPECT_EQ(model.GetIndexByPageEnum(112), 0);
  EXPECT_EQ(model.GetIndexByPageEnum(113), 1);
  EXPECT_EQ(model.GetIndexByPageEnum(115), -1);  // no such item
  EXPECT_EQ(model.GetIndexByPageEnum(111), -1);
  EXPECT_EQ(model.GetIndexByPageEnum(117), -1);
  EXPECT_EQ(model.GetIndexByClickAction(""), -1);
  // The count restarts in each file: "status" is first of its own file.
  EXPECT_EQ(model.GetIndexByClickAction("OpenMenu(status.xml)"), 0);
  // menu_list.xml loads after call_log_list.xml: its title wins.
  EXPECT_EQ(model.GetTitleByClickAction("OpenSubPage(call_log_3)"), "Placed again");
}

TEST_F(MenuModelTest, BadFilesKeepAnEmptyList) {
  struct Case {
    const char* name;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"broken.xml", "<root_menu><item id_name=\"a\" click_action=\"X(a)\">"},
      {"garbage.xml", "\x01\x02 not xml at all <<<"},
      {"ambiguous.xml", "<root_menu><item id_name=\"a\" display_name=\"<b>\"/></root_menu>"},
      {"noroot.xml", "<menu><item id_name=\"a\" display_name=\"A\" click_action=\"X(noroot)\"/></menu>"},
      {"empty.xml", ""},
  };
  for (const Case& c : cases) testkit::WriteFile(std::string("/config/menu/") + c.name, c.text);
  // The content is a good menu, so only the file's name can keep it out of the model.
  testkit::WriteFile("/config/menu/notes.txt", kMainFile);  // not a menu file
  CMenuModel model;
  for (const Case& c : cases) {
    const std::list<MenuItemData*>* list = model.GetMenuListByXmlFileName(c.name);
    // A file that cannot be used still gets an entry, so callers see an empty list here and not
    // null.
    ASSERT_NE(list, nullptr) << c.name;
    EXPECT_TRUE(list->empty()) << c.name;
  }
  EXPECT_EQ(model.GetMenuListByXmlFileName("notes.txt"), nullptr);
  // The item itself is complete, but under a root of another name it is not read, so not even its
  // title is registered.
  EXPECT_EQ(model.GetTitleByClickAction("X(noroot)"), "");
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "/config/menu/noroot.xml has none <root_menu> node"),
            1u);
  // The shorter text matches the warning for any file, so a total of 1 shows that the four other
  // bad files did not log it.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "has none <root_menu> node"), 1u);
}

TEST_F(MenuModelTest, NoMenuFolderGivesAnEmptyModel) {
  CMenuModel model;
  EXPECT_EQ(model.GetMenuListByXmlFileName("menu_list.xml"), nullptr);
  EXPECT_EQ(model.GetIndexByPageEnum(112), -1);
  // Inserting does not create a list for a file that was not loaded; it fails.
  EXPECT_FALSE(model.MyInsert("menu_list.xml", MenuItemData()));
}

TEST_F(MenuModelTest, InsertExistAndRemove) {
  testkit::WriteFile("/config/menu/menu_list.xml", kMainFile);
  CMenuModel model;
  MenuItemData item;
  item.m_strIdName = "new";
  EXPECT_TRUE(model.MyInsert("menu_list.xml", item));
  EXPECT_FALSE(model.MyInsert("menu_list.xml", item));  // repeated identifier
  EXPECT_FALSE(model.MyInsert("other.xml", item));
  EXPECT_FALSE(model.MyInsert("", item));
  EXPECT_TRUE(model.MyExist("menu_list.xml", "new"));
  EXPECT_FALSE(model.MyExist("menu_list.xml", ""));
  EXPECT_FALSE(model.MyExist("other.xml", "new"));

  // True means that the file is known and the identifier is not empty, not that an item was
  // removed. A caller who needs to know that must ask MyExist first.
  EXPECT_TRUE(model.MyRemove("menu_list.xml", "absent"));  // nothing changes
  EXPECT_EQ(Ids(model.GetMenuListByXmlFileName("menu_list.xml")),
            (std::vector<std::string>{"status", "again", "new"}));
  EXPECT_TRUE(model.MyRemove("menu_list.xml", "status"));
  EXPECT_EQ(Ids(model.GetMenuListByXmlFileName("menu_list.xml")), (std::vector<std::string>{"again", "new"}));
  EXPECT_FALSE(model.MyRemove("other.xml", "new"));
  EXPECT_FALSE(model.MyRemove("menu_list.xml", ""));
}

TEST_F(MenuModelTest, NextElementSkipsOtherNodes) {
  QYX_FileHelper::xmlDocument doc;
  // Text and a comment stand between a and b, so stepping on by a single node would not reach b.
  // ParseDocument answers nonzero on success.
  ASSERT_NE(doc.ParseDocument("<r><a/>text<!-- c --><b/></r>"), 0);
  const QYX_FileHelper::xmlElement* a = doc.FindChildElement("r")->FindChildElement("a");
  const QYX_FileHelper::xmlElement* b = NS_MENU::xmlGetNextElement(a);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  EXPECT_EQ(NS_MENU::xmlGetNextElement(b), nullptr);
  // Null in gives null out, so a caller can step on from a missing element without a check of its
  // own.
  EXPECT_EQ(NS_MENU::xmlGetNextElement(nullptr), nullptr);
}
