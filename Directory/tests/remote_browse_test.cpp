// Browsing the remote phonebook against a loopback page server: click
// actions, page windows, busy pages during a cycle, entering and leaving
// sub-pages and groups, titles, dialling and copies into the local book.
#include "Directory/remote_browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/contact_controller.h"
#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "remote_fixture.h"
#include "remote_test_util.h"
#include "test_helpers.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_DIRECTORY::CContactRemoteController;
using NS_DIRECTORY::CContactRemoteModel;

namespace {

// An empty list gives an empty string, which the tables below use as the expected names of a
// rejected call.
std::string Names(const ContactRemoteListData& list) {
  std::string s;
  for (const ContactRemoteItemData& r : list.m_listData) s += (s.empty() ? "" : "|") + r.m_strName;
  return s;
}

// Entries are written in the order given, so a page can be unsorted on purpose of a sorting check.
// The optional soft key comes before them as a child of the page that is no entry. Text is not
// escaped.
std::string Directory(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries,
                      bool softKey = false) {
  std::string xml = "<IPPhoneDirectory>";
  if (softKey) xml += "<SoftKeyItem><Name>Dial</Name><URL>SoftKey:Dial</URL></SoftKeyItem>";
  for (const auto& e : entries) {
    xml += "<DirectoryEntry><Name>" + e.first + "</Name>";
    for (const std::string& n : e.second) xml += "<Telephone>" + n + "</Telephone>";
    xml += "</DirectoryEntry>";
  }
  return xml + "</IPPhoneDirectory>";
}

class RemoteBrowseTest : public remote_test::RemoteBusTest {
 protected:
  void SetUp() override {
    remote_test::RemoteBusTest::SetUp();
    ASSERT_TRUE(server_.Start());
  }
  // A test that stopped early may have left five.xml held, so it is released and the pending
  // downloads are pumped to their end while the server still runs. The HasInstance check avoids
  // creating a model merely to remove it.
  void TearDown() override {
    if (CContactRemoteModel::HasInstance()) {
      CContactRemoteModel* model = CContactRemoteModel::GetInstance();
      server_.Release("five.xml");
      EXPECT_TRUE(testkit::PumpUntil([&] { return model->GetPendingCount() == 0; }, 10000));
    }
    CContactRemoteController::ReleaseInstance();
    CContactRemoteModel::ReleaseInstance();
    CContactGeneralController::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    server_.Stop();
    testkit::BusTest::TearDown();
  }
  // Creating the controller starts the download cycle from the source list on disk, so pages and
  // list must be written before this call. It uses EXPECT because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  CContactRemoteController* StartAndFinish() {
    CContactRemoteController* c = CContactRemoteController::GetInstance();
    CContactRemoteModel* model = CContactRemoteModel::GetInstance();
    EXPECT_TRUE(WaitIdle(model));
    return c;
  }
  bool WaitIdle(CContactRemoteModel* model) {
    // Both conditions are needed: state 1 marks the cycle as finished, and the pending count shows
    // that no download is left over.
    return testkit::PumpUntil([&] { return model->GetCycleState() == 1 && model->GetPendingCount() == 0; },
                              10000);
  }
  // Slots count from 1. Callers interested only in the result may leave the list out, and a local
  // one takes the rows.
  int Open(int slot, ContactRemoteListData* list = nullptr) {
    ContactRemoteListData own;
    return CContactRemoteController::GetInstance()->GetContactListByClickAction(
        list ? list : &own, "OpenSubPage(remote_phonebook_" + std::to_string(slot) + ")", "", false);
  }
  // Returns the names on success and the text "result N" otherwise, so one comparison covers both;
  // with no current page it is "result 5".
  std::string Page() {
    ContactRemoteListData list;
    int r = CContactRemoteController::GetInstance()->GetContactList(&list);
    return r == 0 ? Names(list) : "result " + std::to_string(r);
  }
  std::string Current() { return CContactRemoteModel::GetInstance()->GetCurrentPageUrl(); }

  remote_test::PageServer server_;
};

TEST_F(RemoteBrowseTest, ClickActionsOpenTheirSlots) {
  // The second slot has a name but no URL, and the third repeats the first one's URL; the table
  // below relies on both.
  remote_test::WriteSourceList({{"Company", server_.Url("menu.xml")},
                                {"NoUrl", ""},
                                {"Again", server_.Url("menu.xml")},
                                {"Dir", server_.Url("dir2.xml")}});
  CContactRemoteController* c = StartAndFinish();

  // A refused action must leave the current page alone, so after slot 4 is opened the refused rows
  // expect dir2.xml. The rows therefore depend on their order. The second row shows that the bare
  // slot name works without the OpenSubPage wrapper.
  struct Case {
    std::string action;
    int result;
    std::string names;    // rows when opened
    std::string current;  // current page afterwards
  } cases[] = {
      {"OpenSubPage(remote_phonebook_1)", 0, "Alpha|Zeta", server_.Url("menu.xml")},
      {"remote_phonebook_4", 0, "Xia|Yan", server_.Url("dir2.xml")},
      {"OpenSubPage(remote_phonebook_2)", 5, "", server_.Url("dir2.xml")},  // name, no URL
      {"OpenSubPage(remote_phonebook_6)", 5, "", server_.Url("dir2.xml")},  // the empty sixth
      {"OpenSubPage(remote_phonebook_7)", 4, "", server_.Url("dir2.xml")},  // beyond the slots
      {"OpenSubPage(remote_phonebook_0)", 4, "", server_.Url("dir2.xml")},
      {"OpenSubPage(local_contact_1)", 4, "", server_.Url("dir2.xml")},
      {"", 10, "", server_.Url("dir2.xml")},
      // Two slots with the same URL show the same page.
      {"OpenSubPage(remote_phonebook_3)", 0, "Alpha|Zeta", server_.Url("menu.xml")},
  };
  for (const Case& tc : cases) {
    ContactRemoteListData list;
    EXPECT_EQ(c->GetContactListByClickAction(&list, tc.action, "", false), tc.result) << tc.action;
    EXPECT_EQ(Names(list), tc.names) << tc.action;
    EXPECT_EQ(Current(), tc.current) << tc.action;
  }
  // A missing list gives the same result, 10, as an empty action.
  EXPECT_EQ(c->GetContactListByClickAction(nullptr, "remote_phonebook_1", "", false), 10);
  EXPECT_EQ(c->GetContactList(nullptr), 10);
}

TEST_F(RemoteBrowseTest, PageWindowsCountOnlyLinksAndEntries) {
  // The entries are out of order in the page and come back as E0 to E4. E0 has no number and is
  // still a row, while the soft key is not, so the total is 5.
  server_.WritePage(
      "five.xml",
      Directory({{"E4", {"4"}}, {"E2", {"2", "22"}}, {"E0", {}}, {"E3", {"3"}}, {"E1", {"1"}}}, true));
  remote_test::WriteSourceList({{"Five", server_.Url("five.xml")}, {"Company", server_.Url("menu.xml")}});
  CContactRemoteController* c = StartAndFinish();
  ASSERT_EQ(Open(1), 0);

  // From 2 with count 3 gives E2 to E4. From 6 is refused because the page has six children, five
  // entries and the soft key, numbered 0 to 5; the total then stays 0 and the selection -1.
  struct Case {
    int from, count, result;
    std::string names;
    int total, selected;
  } cases[] = {
      {2, 3, 0, "E2|E3|E4", 5, 0}, {0, 0, 0, "E0|E1|E2|E3|E4", 5, 0},  // count 0: every row
      {4, 10, 0, "E4", 5, 0},                                          // clipped at the end
      {1, 1, 0, "E1", 5, 0},       {6, 1, 10, "", 0, -1},              // past the page's children
      {-1, 2, 10, "", 0, -1},
  };
  for (const Case& tc : cases) {
    // Each row needs its own list, since a call appends to the rows already there.
    ContactRemoteListData list;
    list.m_nIndexFrom = tc.from;
    list.m_nCountToGet = tc.count;
    EXPECT_EQ(c->GetContactList(&list), tc.result) << tc.from << "," << tc.count;
    EXPECT_EQ(Names(list), tc.names) << tc.from << "," << tc.count;
    EXPECT_EQ(list.m_nTotalCount, tc.total) << tc.from << "," << tc.count;
    EXPECT_EQ(list.m_nSelectedIndex, tc.selected) << tc.from << "," << tc.count;
  }

  // Rows carry their numbers and go after rows the list already holds.
  ContactRemoteListData list;
  ContactRemoteItemData mine;
  mine.m_strName = "mine";
  list.m_listData.push_back(mine);
  // Index 2 refers to the page, not to the caller's list: E2 is added behind "mine", giving two
  // rows.
  list.m_nIndexFrom = 2;
  list.m_nCountToGet = 1;
  ASSERT_EQ(c->GetContactList(&list), 0);
  ASSERT_EQ(list.m_listData.size(), 2u);
  EXPECT_EQ(list.m_listData.back().m_nType, 2);
  EXPECT_EQ(list.m_listData.back().m_listNumber, (std::list<std::string>{"2", "22"}));

  // A menu page: links are rows of type 1 without numbers; the two soft
  // keys are neither rows nor counted.
  ContactRemoteListData menu;
  ASSERT_EQ(Open(2, &menu), 0);
  EXPECT_EQ(Names(menu), "Alpha|Zeta");
  EXPECT_EQ(menu.m_nTotalCount, 2);
  for (const ContactRemoteItemData& r : menu.m_listData) {
    EXPECT_EQ(r.m_nType, 1);
    EXPECT_TRUE(r.m_listNumber.empty());
  }
}

TEST_F(RemoteBrowseTest, EveryPageIsBusyWhileACycleRuns) {
  // Written as five.xml but listed below as hold/five.xml, a request the server keeps open until
  // the page is released.
  server_.WritePage("five.xml", Directory({{"Held", {"1"}}}));
  remote_test::WriteSourceList({{"Dir", server_.Url("dir2.xml")}, {"Held", server_.Url("hold/five.xml")}});
  CContactRemoteController* c = CContactRemoteController::GetInstance();
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();
  // Waits until the first page has arrived (status 3) while the second is still held. The cycle
  // state 0 checked next confirms that the cycle has not ended.
  ASSERT_TRUE(testkit::PumpUntil([&] { return model->GetNodeStatus(server_.Url("dir2.xml")) == 3; }));
  ASSERT_EQ(model->GetCycleState(), 0);

  // The downloaded page, the held one and a page that does not exist.
  EXPECT_EQ(Open(1), 1);
  EXPECT_EQ(Open(2), 1);
  ContactRemoteListData list;
  // Nothing in the source list names this URL. During the cycle it is answered with 1, like the
  // known pages; the same call gives 10 once the cycle is over.
  EXPECT_EQ(model->GetContactList(&list, "http://127.0.0.1:1/none.xml"), 1);
  EXPECT_TRUE(list.m_listData.empty());
  // Opening set the current page all the same.
  EXPECT_EQ(Current(), server_.Url("hold/five.xml"));

  ASSERT_TRUE(server_.Release("five.xml"));
  ASSERT_TRUE(WaitIdle(model));
  // The page appears without being opened again, because the earlier refused Open(2) had already
  // made it current.
  EXPECT_EQ(Page(), "Held");
  EXPECT_EQ(Open(1), 0);
  EXPECT_EQ(model->GetContactList(&list, "http://127.0.0.1:1/none.xml"), 10);
  EXPECT_EQ(c->GetContactList(&list), 0);
}

TEST_F(RemoteBrowseTest, EnteringAndLeavingSubPages) {
  remote_test::WriteSourceList({{"Company", server_.Url("menu.xml")}});
  CContactRemoteController* c = StartAndFinish();
  ASSERT_EQ(Open(1), 0);
  EXPECT_EQ(c->GetTitle(), "Company");

  // Rows: Alpha (sub.xml), Zeta (sales.xml), then the soft keys Dial, Exit.
  int status = -7;
  EXPECT_EQ(c->EnterContactByIndex(2, &status), 3);  // a soft key
  EXPECT_EQ(c->EnterContactByIndex(4, &status), 0);  // nothing there
  EXPECT_EQ(c->EnterContactByIndex(-1, &status), 0);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(Current(), server_.Url("menu.xml"));

  // Results of entering: 1 for a page entered, 2 for an entry, 3 for a soft key and 0 when nothing
  // could be entered.
  EXPECT_EQ(c->EnterContactByIndex(0, &status), 1);
  EXPECT_EQ(Current(), server_.Url("sub.xml"));
  EXPECT_EQ(c->GetTitle(), "");  // only top pages carry a name
  EXPECT_EQ(Page(), "Gamma");
  // The status pointer may be null.
  EXPECT_EQ(c->EnterContactByIndex(0, nullptr), 1);
  EXPECT_EQ(Page(), "Xia|Yan");
  // An entry is not entered.
  EXPECT_EQ(c->EnterContactByIndex(1, &status), 2);
  EXPECT_EQ(Current(), server_.Url("dir2.xml"));

  // Climbs one parent at a time, from dir2.xml to sub.xml to menu.xml, and stops there with false.
  EXPECT_TRUE(c->LeaveBack());
  EXPECT_EQ(Current(), server_.Url("sub.xml"));
  EXPECT_TRUE(c->LeaveBack());
  EXPECT_EQ(Current(), server_.Url("menu.xml"));
  EXPECT_FALSE(c->LeaveBack());  // a top page never goes up to the root
  EXPECT_EQ(Current(), server_.Url("menu.xml"));
  EXPECT_EQ(c->GetTitle(), "Company");

  // Unlike LeaveBack, this drops the current page altogether, even from a top page.
  EXPECT_TRUE(c->LeaveOut());
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(c->GetTitle(), "");
  EXPECT_EQ(Page(), "result 5");
  EXPECT_FALSE(c->LeaveBack());
  // Without a current page, entering by index or hot key and selecting a row all answer 0.
  EXPECT_EQ(c->EnterContactByIndex(0, &status), 0);
  EXPECT_EQ(c->EnterContactByHotKey(0), 0);
  EXPECT_EQ(c->SetSelectedIndex(3), 0);
}

TEST_F(RemoteBrowseTest, SubPagesThatCannotBeEnteredReportTheirState) {
  remote_test::WriteSourceList({{"Broken", server_.Url("broken.xml")}, {"Chain", server_.Url("chain1.xml")}});
  CContactRemoteController* c = StartAndFinish();

  // Broken (missing.xml) failed; Fine (dir2.xml) is there.
  ASSERT_EQ(Open(1), 0);
  EXPECT_EQ(Page(), "Broken|Fine");
  int status = -1;
  // The result 0 is the same as for an index with nothing behind it; the status 2 is what tells
  // that the linked page failed to load.
  EXPECT_EQ(c->EnterContactByIndex(0, &status), 0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Current(), server_.Url("broken.xml"));
  EXPECT_EQ(CContactRemoteModel::GetInstance()->GetContactList(nullptr, ""), 10);
  ContactRemoteListData failed;
  // Asking for the failed page by its URL reports the same 2.
  EXPECT_EQ(CContactRemoteModel::GetInstance()->GetContactList(&failed, server_.Url("missing.xml")), 2);

  // Down the chain to level 4; the link one level deeper is below the limit.
  ASSERT_EQ(Open(2), 0);
  // chain1.xml is level 1, and each page's first row leads one level down, so three steps end on
  // chain4.xml.
  for (int level = 2; level <= 4; ++level) {
    ASSERT_EQ(c->EnterContactByIndex(0, &status), 1) << level;
    EXPECT_EQ(Current(), server_.Url("chain" + std::to_string(level) + ".xml"));
  }
  // Reset so that the 9 below must come from this call and not from an earlier one.
  status = -1;
  EXPECT_EQ(c->EnterContactByIndex(0, &status), 0);
  // Status 9 marks the page beyond the depth limit, different from the 2 of a failed download; the
  // current page stays where it was.
  EXPECT_EQ(status, 9);
  EXPECT_EQ(Current(), server_.Url("chain4.xml"));
}

TEST_F(RemoteBrowseTest, GroupsOfAPhoneBookPageGoBackToThatPage) {
  remote_test::WriteSourceList({{"Book", server_.Url("book.xml")}});
  CContactRemoteController* c = StartAndFinish();
  ASSERT_EQ(Open(1), 0);
  EXPECT_EQ(Page(), "N|N(1)|N(2)|Alpha");
  EXPECT_EQ(c->GetTitle(), "Book");

  EXPECT_EQ(c->EnterContactByIndex(1, nullptr), 1);
  // A group is not a separate download: its name, not a URL, stands as the current page.
  EXPECT_EQ(Current(), "N(1)");
  EXPECT_EQ(c->GetTitle(), "");
  EXPECT_EQ(Page(), "c");
  EXPECT_TRUE(c->LeaveBack());
  // Leaving the group returns to the page that holds it, which is a top page, so the next
  // LeaveBack is refused.
  EXPECT_EQ(Current(), server_.Url("book.xml"));
  EXPECT_EQ(c->GetTitle(), "Book");
  EXPECT_FALSE(c->LeaveBack());
}

TEST_F(RemoteBrowseTest, EntriesAreDialledAndCopiedWithTheirFirstThreeNumbers) {
  directory_test::ServiceDoubles services;
  server_.WritePage("five.xml", Directory({{"Quad", {"101", "102", "103", "104"}}, {"Solo", {"201"}}}));
  remote_test::WriteSourceList({{"Five", server_.Url("five.xml")}, {"Company", server_.Url("menu.xml")}});
  CContactRemoteController* c = StartAndFinish();
  ASSERT_EQ(Open(1), 0);

  // The row carries all four numbers; the limit of three applies when an entry is copied to the
  // local book.
  ContactRemoteItemData row;
  ASSERT_TRUE(c->GetUnitContactByIndex(&row, 0));
  EXPECT_EQ(row.m_nType, 2);
  EXPECT_EQ(row.m_strName, "Quad");
  EXPECT_EQ(row.m_listNumber.size(), 4u);
  EXPECT_FALSE(c->GetUnitContactByIndex(&row, 2));
  EXPECT_FALSE(c->GetUnitContactByIndex(&row, -1));
  // The cast gives the null pointer a definite type, which selects the intended overload.
  EXPECT_FALSE(c->GetUnitContactByIndex(static_cast<ContactRemoteItemData*>(nullptr), 0));

  // A copy answers zero or more on success and -1 on failure, here for index 5 on a page with two
  // entries.
  EXPECT_GE(c->Remote2Local(0), 0);
  EXPECT_GE(c->Remote2Black(1), 0);
  EXPECT_EQ(c->Remote2Local(5), -1);

  ContactGeneralItemData quad, solo;
  CContactGeneralController* local = CContactGeneralController::GetInstance();
  ASSERT_TRUE(local->GetContactData(&quad, "Quad"));
  // The numbers fill mobile, office and other in page order, and the fourth, 104, has no field to
  // go to.
  EXPECT_EQ(quad.m_strMobileNumber, "101");
  EXPECT_EQ(quad.m_strOfficeNumber, "102");
  EXPECT_EQ(quad.m_strOtherNumber, "103");
  EXPECT_FALSE(local->IsBlackContactNumber("101"));
  ASSERT_TRUE(local->GetContactData(&solo, "Solo"));
  EXPECT_EQ(solo.m_strMobileNumber, "201");
  EXPECT_TRUE(local->IsBlackContactNumber("201"));
  // Local and black contacts are counted apart: Quad is the one local contact and Solo the one
  // black contact.
  EXPECT_EQ(local->GetCurrentContactCount(), 1);
  EXPECT_EQ(local->GetCurrentBlackCount(), 1);

  // A link is no entry.
  ASSERT_EQ(Open(2), 0);
  EXPECT_EQ(c->Remote2Local(0), -1);
  EXPECT_EQ(c->Remote2Black(0), -1);
  EXPECT_EQ(local->GetCurrentContactCount(), 1);

  // Dialling uses the number and name passed in and not the current page, which is the menu at
  // this point. The final "-1" in the recorded call is added by CallOut.
  EXPECT_EQ(c->CallOut("101", "Quad"), 1);
  const std::vector<standin::Call> calls = velmora_test::CallsOf("talkLogic_CallOut");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"101", "Quad", "-1"}));
}

}  // namespace
