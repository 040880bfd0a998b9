// The book's queries: group pages and the blacklist display switch, contact
// pages, caller-id lookups by number, rings by number, positions, export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "Sorvel/mediafile.h"
#include "Sorvel/rerror.h"
#include "qyx/trace.h"
#include "search_book.h"
#include "testkit/content.h"

using namespace directory_test;

namespace {

// Checks what the book answers when asked for groups, contacts, callers, rings and an export. Each
// test creates a SearchBook first, then takes the Model instance and adds the contacts it needs,
// so no test builds on another's data. The book starts with the groups All Contacts, Company,
// Family, Friend and Blacklist. List queries fill a record that also carries the wanted window,
// and the helper below joins the returned names with bars, so one comparison covers both selection
// and order.
template <class Row>
std::string RowNames(const std::list<Row>& rows) {
  // An empty list gives an empty string, the same as a refused query, so callers check the
  // returned bool as well.
  std::string s;
  for (const Row& r : rows) s += (s.empty() ? "" : "|") + r.m_strDisplayName;
  return s;
}

struct GroupPageCase {
  const char* show;  // "HistoryBlackListShowSwitch"
  // from is a position counted from 0. A count of 0 means all rows up to the end, and a count that
  // is too large is cut to what is there.
  int from, count;
  bool ok;
  const char* names;
  // Not compared when ok is false; the refused cases hold 0 just to fill the field.
  int total;
};

class GroupPages : public ::testing::TestWithParam<GroupPageCase> {};

TEST_P(GroupPages, FollowTheBlacklistSwitchAndTheWindow) {
  const GroupPageCase& tc = GetParam();
  SearchBook services;
  kolbrin_TestSetValue("HistoryBlackListShowSwitch", tc.show);
  Model* book = Model::GetInstance();
  ContactGroupListData list;
  list.m_nIndexFrom = tc.from;
  list.m_nCountToGet = tc.count;
  // No real total is negative, so a refused call that wrote 0 would be noticed.
  list.m_nTotalCount = -7;
  ASSERT_EQ(book->GetGroupList(&list, true), tc.ok);
  EXPECT_EQ(RowNames(list.m_listData), tc.names);
  EXPECT_EQ(list.m_nTotalCount, tc.ok ? tc.total : -7);  // refused: untouched

  // The simple list must follow the same switch and window as the full one, and each row's id must
  // be the one its name leads to.
  ContactGroupSimpleListData simple;
  simple.m_nIndexFrom = tc.from;
  simple.m_nCountToGet = tc.count;
  ASSERT_EQ(book->GetGroupSimpleList(&simple), tc.ok);
  EXPECT_EQ(RowNames(simple.m_listData), tc.names);
  for (const auto& row : simple.m_listData) EXPECT_EQ(row.m_nGroupId, book->MyGName2Id(row.m_strDisplayName));
}

// The window is laid over all five groups before the blacklist is hidden. Position 4 is therefore
// valid with the switch off and gives an empty page with a total of 4, while position 5 is
// refused. From 1 with a count of 2 gives positions 1 and 2, Company and Family.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupPages,
    ::testing::Values(GroupPageCase{"0", 0, 0, true, "All Contacts|Company|Family|Friend", 4},
                      GroupPageCase{"1", 0, 0, true, "All Contacts|Company|Family|Friend|Blacklist", 5},
                      GroupPageCase{"0", 0, 10, true, "All Contacts|Company|Family|Friend", 4},
                      GroupPageCase{"1", 1, 2, true, "Company|Family", 5},
                      GroupPageCase{"1", 4, 0, true, "Blacklist", 5},
                      GroupPageCase{"0", 4, 0, true, "", 4},  // the window counts the hidden blacklist
                      GroupPageCase{"1", 5, 0, false, "", 0}, GroupPageCase{"0", -1, 0, false, "", 0}));

TEST(Queries, AppendToTheCallersRowsAndRefuseNullRecords) {
  SearchBook services;
  Model* book = Model::GetInstance();
  ContactGroupListData list;
  list.m_listData.push_back(Group("kept"));
  ASSERT_TRUE(book->GetGroupList(&list, false));
  EXPECT_EQ(list.m_listData.front().m_strDisplayName, "kept");
  // The caller's own row plus four groups: the query adds to the list and does not clear it. A
  // caller who reuses a record for another page has to empty it first.
  EXPECT_EQ(list.m_listData.size(), 5u);
  EXPECT_FALSE(book->GetGroupList(nullptr, false));
  EXPECT_FALSE(book->GetGroupSimpleList(nullptr));
  EXPECT_FALSE(book->GetContactListById(nullptr, 0));
  EXPECT_FALSE(book->GetFavorateList(nullptr));
  EXPECT_FALSE(book->GetContactDataByNumber(nullptr, "1"));
}

TEST(Queries, PositionsAndSingleGroups) {
  SearchBook services;
  Model* book = Model::GetInstance();
  // The group count includes the blacklist, which is always last, so count minus one is its
  // position.
  const int last = book->GetCurrentGroupCount() - 1;
  EXPECT_TRUE(book->IsBlacklistIndex(last));
  EXPECT_FALSE(book->IsBlacklistIndex(0));
  EXPECT_EQ(book->GetGroupNameByIndex(last), "Blacklist");
  EXPECT_EQ(book->GetGroupNameByIndex(0), "All Contacts");
  EXPECT_EQ(book->GetGroupNameByIndex(-1), "");
  EXPECT_EQ(book->GetGroupNameByIndex(last + 1), "");
  // Ids are not positions: Family stands at position 2 but has id 3. Id 1 belongs to the
  // blacklist, which stands at the end.
  EXPECT_EQ(book->GetGroupIdByGroupName("Family"), 3);
  EXPECT_EQ(book->GetGIdByGName("Family"), 3);
  EXPECT_EQ(book->GetGIdByGName("Nobody"), -1);
  EXPECT_TRUE(book->IsGroupExist("Friend"));
  EXPECT_FALSE(book->IsGroupExist(""));
  ContactGroupData g;
  EXPECT_TRUE(book->GetGroupDataById(&g, 4));
  EXPECT_EQ(g.m_strDisplayName, "Friend");
  // -1 is what a search for an unknown group name returns, so passing that result straight on is
  // refused.
  EXPECT_FALSE(book->GetGroupDataById(&g, -1));
  EXPECT_FALSE(book->GetGroupDataById(&g, 77));
  EXPECT_FALSE(book->GetGroupDataById(nullptr, 0));
}

TEST(Queries, ContactPagesOfGroupsAndFavourites) {
  SearchBook services;
  Model* book = Model::GetInstance();
  for (const char* n : {"Ann", "Bob", "Cid", "Dan", "Eve"})
    ASSERT_GE(book->AddContact("Family", Contact(n, "1")), 0);
  ASSERT_GE(book->AddContact("Blacklist", Contact("Abe", "2")), 0);
  ASSERT_GE(book->AddContact("Friend", Contact("Fay", "3")), 0);
  // Favourites from three groups, one of them the blacklist, to show that this list cuts across
  // groups.
  ASSERT_TRUE(book->ToFavorateList({"Abe", "Cid", "Fay"}));

  ContactGeneralItemListData all;
  // Id 0 is All Contacts, which gathers the contacts of the other groups: five from Family and Fay
  // from Friend make 6, and Abe is left out.
  ASSERT_TRUE(book->GetContactListById(&all, 0));
  EXPECT_EQ(RowNames(all.m_listData), "Ann|Bob|Cid|Dan|Eve|Fay");  // no blacklisted contact
  EXPECT_EQ(all.m_nTotalCount, 6);
  for (const auto& row : all.m_listData)
    EXPECT_EQ(row.m_strPhoto, "/phone/resource/theme/default/image/general/general_contact.png");
  // The two queries fill in different pictures for a contact without one: list rows get the
  // general theme picture, the single record gets the default contact image.
  ContactGeneralItemData own;
  ASSERT_TRUE(book->GetContactData(&own, "Ann"));
  EXPECT_EQ(own.m_strPhoto, Sorvel_GetDefaultContactImage());

  ContactGeneralItemListData page;
  // Positions 1 and 2 of Ann, Bob, Cid, Dan, Eve. The total stays 5, the size of the whole group,
  // so a caller can work out how many pages there are.
  page.m_nIndexFrom = 1;
  page.m_nCountToGet = 2;
  ASSERT_TRUE(book->GetContactList(&page, "Family"));
  EXPECT_EQ(RowNames(page.m_listData), "Bob|Cid");
  EXPECT_EQ(page.m_nTotalCount, 5);

  ContactGeneralItemListData black;
  ASSERT_TRUE(book->GetContactListById(&black, 1));
  EXPECT_EQ(RowNames(black.m_listData), "Abe");
  EXPECT_EQ(black.m_nTotalCount, 1);
  ContactGeneralItemListData none;
  EXPECT_FALSE(book->GetContactList(&none, "Nobody"));
  EXPECT_FALSE(book->GetContactList(&none, ""));
  EXPECT_FALSE(book->GetContactListById(&none, 42));

  ContactGeneralItemListData fav;
  ASSERT_TRUE(book->GetFavorateList(&fav));
  EXPECT_EQ(RowNames(fav.m_listData), "Abe|Cid|Fay");  // the blacklist included
  EXPECT_EQ(fav.m_nTotalCount, 3);
  ContactGeneralItemListData favPage;
  favPage.m_nIndexFrom = 1;
  favPage.m_nCountToGet = 1;
  ASSERT_TRUE(book->GetFavorateList(&favPage));
  EXPECT_EQ(RowNames(favPage.m_listData), "Cid");

  EXPECT_EQ(book->GetContactGroupId("Abe"), 1);
  EXPECT_EQ(book->GetContactGroupId("Zed"), -1);
  EXPECT_TRUE(book->IsContactExist("Eve"));
  EXPECT_FALSE(book->IsContactExist(""));
  // For Ann, who is in Family, the expected text is the group's name; a contact not in the book
  // gives an empty string.
  EXPECT_EQ(book->GetGroupRingByContact("Ann"), "Family");
  EXPECT_EQ(book->GetGroupRingByContact("Zed"), "");
}

// An empty name stands for a number that belongs to nobody.
struct CallerIdCase {
  const char* number;
  const char* name;
  bool black;
};

// A number must match one of a contact's three numbers in full: 10, 1000, 0100 and +100 do not
// find 100. If several contacts share it, the first in name order wins, whichever field matched.
// So 100 gives Ann by her mobile number although it is Bob's office number, and 400 counts as
// blacklisted because Abe comes before Zoe.
TEST(Queries, CallerIdTable) {
  SearchBook services;
  Model* book = Model::GetInstance();
  ASSERT_GE(book->AddContact("Friend", Contact("Ann", "", "100")), 0);         // mobile 100
  ASSERT_GE(book->AddContact("Family", Contact("Bob", "100", "", "555")), 0);  // office 100
  // Cid's empty office number must not make him the answer to an empty caller number, which the
  // table expects to match nobody.
  ASSERT_GE(book->AddContact("Company", Contact("Cid", "", "200")), 0);        // empty office number
  ASSERT_GE(book->AddContact("Blacklist", Contact("Dan", "300")), 0);
  ASSERT_GE(book->AddContact("Blacklist", Contact("Abe", "", "", "400")), 0);
  ASSERT_GE(book->AddContact("Friend", Contact("Zoe", "400")), 0);  // shares 400, sorts after Abe

  const CallerIdCase cases[] = {
      {"100", "Ann", false}, {"555", "Bob", false}, {"200", "Cid", false}, {"300", "Dan", true},
      {"400", "Abe", true},  {"", "", false},       {"+100", "", false},   {"0100", "", false},
      {"10", "", false},     {"1000", "", false},
  };
  for (const CallerIdCase& tc : cases) {
    SCOPED_TRACE(tc.number);
    EXPECT_EQ(book->GetContactNameByPhoneNumber(tc.number), tc.name);
    EXPECT_EQ(book->IsBlackContactNumber(tc.number), tc.black);
    ContactGeneralItemData row;
    // The lookup has to succeed exactly when the table names somebody; otherwise the row keeps its
    // empty name.
    EXPECT_EQ(book->GetContactDataByNumber(&row, tc.number), *tc.name != '\0');
    EXPECT_EQ(row.m_strDisplayName, tc.name);
  }
  EXPECT_EQ(book->GetContactNameByPhoneNumber(nullptr), "");
  EXPECT_FALSE(book->IsBlackContactNumber(nullptr));

  // Ann moves to the blacklist: 100 is now a blocked number.
  ASSERT_TRUE(book->SetContactGroupId("Ann", 1));
  EXPECT_TRUE(book->IsBlackContactNumber("100"));
  EXPECT_EQ(book->GetContactNameByPhoneNumber("100"), "Ann");
}

TEST(Queries, ImageAndRingByNumber) {
  SearchBook services;
  Model* book = Model::GetInstance();
  // Both sound files have to exist, because a ring whose file is missing is passed over.
  testkit::WriteFile("/data/userdata/sound/own.wav", "RIFF");
  testkit::WriteFile("/data/userdata/sound/family.wav", "RIFF");
  ASSERT_GE(book->UpdateGroupData("Family", Group("Family", "/data/userdata/sound/family.wav")), 0);
  ContactGeneralItemData ann = Contact("Ann", "100");
  ann.m_strRing = "/data/userdata/sound/own.wav";
  // This picture is never written: the image lookup returns the stored path without looking for
  // the file, unlike the ring lookup.
  ann.m_strPhoto = "/data/userdata/photo/gone.png";
  ASSERT_GE(book->AddContact("Family", ann), 0);
  ASSERT_GE(book->AddContact("Friend", Contact("Bob", "200")), 0);

  EXPECT_EQ(book->GetContactImageByNumber("100", "x"), "/data/userdata/photo/gone.png");  // as stored
  EXPECT_EQ(book->GetContactImageByNumber("999", nullptr), "");
  // Drops earlier trace lines, so the two checked below come from this lookup.
  qyx::TraceClear();
  EXPECT_EQ(book->GetContactRingByNumber("100", nullptr), "/data/userdata/sound/own.wav");
  EXPECT_TRUE(qyx::TraceContains("The ring path in contact is: /data/userdata/sound/own.wav"));
  EXPECT_TRUE(qyx::TraceContains("After locate ring, the path is: /data/userdata/sound/own.wav"));
  // With the contact's own file gone, the same call must fall back to the group's ring. The order
  // is the contact's ring, then the group's, then an empty string.
  ASSERT_EQ(0, std::remove(testkit::Real("/data/userdata/sound/own.wav").c_str()));
  EXPECT_EQ(book->GetContactRingByNumber("100", nullptr), "/data/userdata/sound/family.wav");
  EXPECT_TRUE(qyx::TraceContains("The ring path in group is: /data/userdata/sound/family.wav"));
  EXPECT_EQ(book->GetContactRingByNumber("200", nullptr), "");  // group without ring
  EXPECT_EQ(book->GetContactRingByNumber("999", nullptr), "");
}

TEST(Queries, ExportWritesEveryGroupAndContact) {
  SearchBook services;
  Model* book = Model::GetInstance();
  ContactGeneralItemData ann = Contact("Ann", "1", "2", "3");
  ann.m_strRing = "/data/userdata/sound/a.wav";
  ann.m_strPhoto = "/data/userdata/photo/a.png";
  ASSERT_GE(book->AddContact("Family", ann), 0);
  // The angle brackets check escaping: the export has to hold &lt;x&gt;, or the file would no
  // longer be well-formed XML.
  ASSERT_GE(book->AddContact("Blacklist", Contact("Bob <x>", "9")), 0);
  ASSERT_TRUE(book->ToFavorateList({"Ann"}));

  // An empty path selects the default export file, the one read back in the next line.
  ASSERT_TRUE(book->ExportContactAndGroup(""));
  const std::string text = testkit::ReadFile("/config/data/contact_xported.xml");
  EXPECT_EQ(text.find("<?xml version='1.0' encoding='utf-8'"), 0u) << text;
  // Ann's row is one piece over several lines (its attributes in this order).
  const char* annRow =
      "<contact display_name=\"Ann\" office_number=\"1\" mobile_number=\"2\" other_number=\"3\" "
      "ring=\"/data/userdata/sound/a.wav\" group_id_name=\"Family\" "
      "default_photo=\"/data/userdata/photo/a.png\" "
      "is_favorate=\"1\"/>";
  const char* ordered[] = {
      "<root_group>",
      "<group display_name=\"All Contacts\" ring=\"\"/>",
      "<group display_name=\"Company\"",
      "<group display_name=\"Family\"",
      "<group display_name=\"Friend\"",
      "<group display_name=\"Blacklist\"",
      "</root_group>",
      "<root_contact>",
      annRow,
      "<contact display_name=\"Bob &lt;x&gt;\" office_number=\"9\"",
      "group_id_name=\"Blacklist\"",
      "is_favorate=\"0\"/>",
      "</root_contact>",
  };
  size_t at = 0;
  for (const char* piece : ordered) {
    const size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    // The next search starts at this hit, not behind it, so the pieces must differ from each
    // other: the same piece listed twice would match the same spot twice. The assertion above ends
    // the test at the first piece that is missing or out of order.
    at = found;
  }

  // A given path replaces that file; a path that cannot be written fails.
  testkit::WriteFile("/tmp/out.xml", std::string(5000, 'x'));
  ASSERT_TRUE(book->ExportContactAndGroup("/tmp/out.xml"));
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/out.xml"), text));
  EXPECT_FALSE(book->ExportContactAndGroup("/tmp/out.xml/inner.xml"));  // its folder is a file
  testkit::MakeDirs("/config/locked");
  SetWritable("/config/locked", false);
  // Root may write despite the folder's permissions, so the refusal can be tested only as another
  // user.
  if (geteuid() != 0) {
    EXPECT_FALSE(book->ExportContactAndGroup("/config/locked/out.xml"));
  }
  // Makes the folder writable again, since a user other than root could not delete anything inside
  // it otherwise.
  SetWritable("/config/locked", true);
}

}  // namespace
