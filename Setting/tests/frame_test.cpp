// The settings frame: switch keys, page lists and titles through the menu
// controller, numbers of click actions, element walks.
#include <string>

#include "Setting/setting_frame.h"
#include "menu_double/menu_double.h"
#include "qyx/xmltree.h"
#include "setting_test_support.h"

namespace {

using settingtest::Set;

// The menu double's lists, titles and request counters outlive a test, so they are reset on both
// sides of it. The base SetUp runs first and the base TearDown last, which keeps the menu resets
// inside the span the settings fixture prepares.
class FrameTest : public settingtest::SettingTest {
 protected:
  void SetUp() override {
    SettingTest::SetUp();
    menu_double::Reset();
  }
  void TearDown() override {
    menu_double::Reset();
    SettingTest::TearDown();
  }
};

// 0 and 1 pass through and other values collapse to 2, whichever side they lie on: 7 gives 2 and
// so does -1.
TEST_F(FrameTest, StrictCheckIsATriState) {
  EXPECT_EQ(NS_SETTING::StrictCheck(0), 0);
  EXPECT_EQ(NS_SETTING::StrictCheck(1), 1);
  EXPECT_EQ(NS_SETTING::StrictCheck(7), 2);
  EXPECT_EQ(NS_SETTING::StrictCheck(-1), 2);
}

TEST_F(FrameTest, SwitchesReadOnOnlyForOne) {
  const struct {
    const char* stored;
    bool on;
  } cases[] = {{"0", false}, {"1", true}, {"7", false}, {"-1", false}};
  for (const auto& c : cases) {
    Set("LocalTimeDhcpTimeSwitch", c.stored);
    EXPECT_EQ(NS_SETTING::GetSwitchKey("LocalTimeDhcpTimeSwitch"), c.on) << c.stored;
  }
}

TEST_F(FrameTest, SwitchSetterWritesAndNotifiesOnlyOnChange) {
  // Starting from 7 tells two kinds of change check apart. Compared as switches, 7 already reads
  // off and the write would be skipped; compared as a stored value, 7 differs from 0 and must be
  // written.
  Set("LocalTimeDhcpTimeSwitch", "7");
  kolbrin_TestClearWriteLog();
  // Stored 7 reads off, yet switching off writes 0 and notifies once.
  EXPECT_TRUE(NS_SETTING::SetSwitchKey("LocalTimeDhcpTimeSwitch", false, 1117));
  const auto log = kolbrin_TestWriteLog();
  // An assertion that stops the test, because the next check indexes log[0] and an empty log would
  // be read out of range.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (std::pair<std::string, std::string>("LocalTimeDhcpTimeSwitch", "0")));
  auto notes = qyxmsghandler::NotificationSnapshot();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, 1117u);
  // lParam carries the new state: 0 for this switch-off, 1 for the switch-on at the end.
  EXPECT_EQ(notes[0].lParam, 0);

  // Unchanged: nothing written, nothing sent.
  kolbrin_TestClearWriteLog();
  qyxmsghandler::NotificationClear();
  // The store now holds 0, so the same request that wrote a moment ago finds nothing to change and
  // returns false.
  EXPECT_FALSE(NS_SETTING::SetSwitchKey("LocalTimeDhcpTimeSwitch", false, 1117));
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  EXPECT_EQ(qyxmsghandler::NotificationSnapshot().size(), 0u);

  EXPECT_TRUE(NS_SETTING::SetSwitchKey("LocalTimeDhcpTimeSwitch", true, 1117));
  EXPECT_EQ(kolbrin_GetConfigInt("LocalTimeDhcpTimeSwitch"), 1);
  notes = qyxmsghandler::NotificationSnapshot();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lParam, 1);
}

TEST_F(FrameTest, PageListOnlyForOpenPageActionsTheMenuKnows) {
  // The menu is given a list for the sub-page target too, so the refusal below must come from the
  // kind of action and not from a missing list.
  menu_double::SetMenuFile("text_message_inbox", {MenuItemData()});
  menu_double::SetDynamicList("OpenSubPage(text_message_inbox)", {MenuItemData()});
  menu_double::SetMenuFile("status_list.xml", {MenuItemData(), MenuItemData()});
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenSubPage(text_message_inbox)", "Inbox");

  MenuItemListData list;
  // Not an OpenPage: no list even though the menu has one; the title is asked.
  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(&list, "OpenSubPage(text_message_inbox)"));
  EXPECT_EQ(list.m_pItemList, nullptr);
  // Zero requests shows that the action is refused before the menu is asked.
  EXPECT_EQ(menu_double::ListRequests(), 0);
  EXPECT_EQ(NS_SETTING::GetTitleByClickAction("OpenSubPage(text_message_inbox)"), "Inbox");
  EXPECT_EQ(menu_double::TitleRequests(), 1);

  ASSERT_TRUE(NS_SETTING::GetPageMenuListByClickAction(&list, "OpenPage(status_list.xml)"));
  EXPECT_EQ(list.m_strClickAction, "OpenPage(status_list.xml)");
  // The same pointer, not an equal copy: the record borrows the menu's list and must not be used
  // after the menu drops it.
  EXPECT_EQ(list.m_pItemList, menu_double::MenuFileList("status_list.xml"));
  EXPECT_EQ(list.m_pItemList->size(), 2u);

  // A file the menu lacks: false, the record as it was.
  const MenuItemListData before = list;
  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(&list, "OpenPage(missing.xml)"));
  EXPECT_EQ(list.m_strClickAction, before.m_strClickAction);
  EXPECT_EQ(list.m_pItemList, before.m_pItemList);

  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(nullptr, "OpenPage(status_list.xml)"));
  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(&list, ""));
  // The file is known, but the closing parenthesis is missing, so the action is not accepted as an
  // OpenPage.
  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(&list, "OpenPage(status_list.xml"));
  EXPECT_EQ(NS_SETTING::GetTitleByClickAction(""), "");
  // A title was set for the inbox action alone; having a list does not give a page a title.
  EXPECT_EQ(NS_SETTING::GetTitleByClickAction("OpenPage(status_list.xml)"), "");
}

TEST_F(FrameTest, NoMenuSubsystemGivesNoListAndNoTitle) {
  menu_double::SetMenuFile("status_list.xml", {MenuItemData()});
  NS_MENU::CMenuTitleManager::GetInstance()->SetTitle("OpenPage(status_list.xml)", "Status");
  // The list and the title are registered first, so the absent menu alone explains the empty
  // results.
  menu_double::SetAbsent(true);
  MenuItemListData list;
  EXPECT_FALSE(NS_SETTING::GetPageMenuListByClickAction(&list, "OpenPage(status_list.xml)"));
  EXPECT_EQ(list.m_pItemList, nullptr);
  EXPECT_EQ(NS_SETTING::GetTitleByClickAction("OpenPage(status_list.xml)"), "");
}

TEST_F(FrameTest, RecordValidityAndAssignment) {
  MenuItemListData a;
  EXPECT_FALSE(a.IsValid());
  std::list<MenuItemData*> items;
  // The list has no entries and the record still becomes valid: validity asks for a pointer and an
  // action text, not for items.
  a.m_pItemList = &items;
  EXPECT_FALSE(a.IsValid());  // no action
  a.m_strClickAction = "OpenPage(x.xml)";
  EXPECT_TRUE(a.IsValid());
  MenuItemListData b;
  b = a;
  EXPECT_EQ(b.m_pItemList, &items);
  EXPECT_EQ(b.m_strClickAction, "OpenPage(x.xml)");
  // Assigning through a reference to itself; an assignment that cleared its target before copying
  // would lose the action here.
  MenuItemListData& self = b;
  b = self;
  EXPECT_TRUE(b.IsValid());
}

TEST_F(FrameTest, NumbersOfClickActionsCountFromZero) {
  // The number in the action less one: account_1 gives 0 and account_2 gives 1, with or without
  // the OpenSubPage wrapper.
  EXPECT_EQ(NS_SETTING::GetIdByClickAction("OpenSubPage(account_1)", "account_x"), 0);
  EXPECT_EQ(NS_SETTING::GetIdByClickAction("account_2", "account_x"), 1);
  // A name that does not fit the pattern gives -1, which keeps it apart from the valid number 0.
  EXPECT_EQ(NS_SETTING::GetIdByClickAction("OpenSubPage(line_1)", "account_x"), -1);
  EXPECT_EQ(NS_SETTING::GetIdByClickAction("", "account_x"), -1);
}

TEST_F(FrameTest, NextElementSkipsOtherNodes) {
  QYX_FileHelper::xmlDocument doc;
  // Between a and b lie a text node and a comment, so the walk must pass two nodes that are not
  // elements.
  ASSERT_TRUE(doc.ParseDocument("<r><a/>text<!--c--><b/></r>"));
  QYX_FileHelper::xmlBaseNode* a = doc.FindChildElement("r")->FindChildElement("a");
  ASSERT_NE(a, nullptr);
  QYX_FileHelper::xmlBaseNode* b = NS_SETTING::xmlGetNextElement(a);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  EXPECT_EQ(NS_SETTING::xmlGetNextElement(b), nullptr);
  EXPECT_EQ(NS_SETTING::xmlGetNextElement(nullptr), nullptr);
}

}  // namespace
