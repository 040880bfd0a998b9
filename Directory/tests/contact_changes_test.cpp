// Changes of the book: limits and their error texts, moves, the call
// history, saving (also when it fails) and refusals while reloading.
#include <gtest/gtest.h>

#include "Sorvel/rerror.h"
#include "qyx/file.h"
#include "qyx/trace.h"
#include "test_helpers.h"
#include "testkit/content.h"

using namespace directory_test;

namespace {

// Counts the contact file writes since the trace was last cleared. A save that finds nothing dirty
// also traces an end line, which the first count takes in, so those are subtracted. Call
// TraceClear before the change to be measured.
size_t ContactFileWrites() {
  return qyx::TraceCount(qyx::TraceKind::Trace, "CContactGeneralModel::SaveContactToXml end") -
         qyx::TraceCount(qyx::TraceKind::Trace, "SaveContactToXml end not dirty");
}

struct LimitCase {
  const char* what;
  int maxContacts, maxBlack;
  const char* group;  // where the refused contact goes
  int id;
  const char* text;
};

// Readable case names in test listings.
[[maybe_unused]] void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

// Tries two ways into a full group, an add and an update that changes the group. In the "black"
// case c0 to c2 and b0 to b29 fill the book, then b0 is offered to Blacklist again and c0 is moved
// there; both end with -8.
TEST_P(Limits, FullBookRefusesWithTheIdAndText) {
  const LimitCase& tc = GetParam();
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  book->SetMaxContactCount(tc.maxContacts);
  book->SetMaxBlackCount(tc.maxBlack);
  for (int i = 0; i < tc.maxContacts; ++i)
    ASSERT_GE(book->AddContact("Friend", Contact("c" + std::to_string(i))), 0);
  // The book is already full here and these are still accepted, so blacklisted contacts do not use
  // up the contact limit.
  for (int i = 0; i < tc.maxBlack; ++i)
    ASSERT_GE(book->AddContact("Blacklist", Contact("b" + std::to_string(i))), 0);
  // Even a duplicate name meets the limit first.
  EXPECT_EQ(book->AddContact(tc.group, Contact(std::string(tc.group) == "Blacklist" ? "b0" : "c0")), -1);
  // The text has to be read before the next line, as Sorvel_SetErrorId(0) returns the id that was
  // set and clears it.
  EXPECT_EQ(Sorvel_GetErrorInfo(), tc.text);
  EXPECT_EQ(Sorvel_SetErrorId(0), tc.id);
  // A rename into the full group is refused too, and changes nothing.
  ContactGeneralItemData moved = Contact("renamed");
  moved.m_strGroupName = tc.group;
  // The contact comes from the side that is not the target, so the update really changes group: c0
  // leaves Friend for Blacklist, or b0 leaves Blacklist for Family.
  const std::string other = std::string(tc.group) == "Blacklist" ? "c0" : "b0";
  EXPECT_EQ(book->UpdateContactData(other, moved), -1);
  EXPECT_EQ(Sorvel_SetErrorId(0), tc.id);
  EXPECT_NE(FindContact(*book, other), nullptr);
  EXPECT_EQ(book->GetCurrentBlackCount(), tc.maxBlack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    ::testing::Values(LimitCase{"black", 3, 30, "Blacklist", -8, "Sorry,Only 30 Blacklists are allowed!"},
                      LimitCase{"book", 1000, 2, "Family", -7, "Contact list is full!"}));

TEST(Changes, GroupLimitAndGroupRefusals) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  // The count includes the five groups a fresh book is seeded with, so g0 to g44 are added before
  // the limit of 50 is reached.
  for (int i = 0; book->GetCurrentGroupCount() < 50; ++i)
    ASSERT_GE(book->AddGroup(Group("g" + std::to_string(i))), 0);
  EXPECT_EQ(book->AddGroup(Group("one more")), -1);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Group list is full!");
  struct {
    bool ok;
    const char* name;
    int id;
  } removals[] = {{false, "Blacklist", -6}, {false, "nope", -4}, {true, "Family", 0}};
  for (const auto& r : removals) {
    // Cleared first so that the successful row reads 0 and not the id left by the refusal before
    // it.
    Sorvel_SetErrorId(0);
    EXPECT_EQ(book->RemoveGroup(r.name), r.ok) << r.name;
    EXPECT_EQ(Sorvel_SetErrorId(0), r.id) << r.name;
  }
  EXPECT_EQ(book->UpdateGroupData("Friend", Group("Company")), -1);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Group name already existed!");
  EXPECT_EQ(book->UpdateGroupData("Friend", Group("")), -1);
  EXPECT_EQ(book->MyGName2Id("Friend"), 4);
  // Groups are sorted by name between All Contacts and Blacklist, so with Family gone Buddies
  // stands before Company and the result is place 1.
  EXPECT_EQ(book->UpdateGroupData("Friend", Group("Buddies")), 1);  // same id, new place
  EXPECT_EQ(book->MyGName2Id("Buddies"), 4);
}

// A list that does not fit as a whole moves nobody, not even the first two that would fit: three
// names against a limit of 2 give -8 and stay in group 4.
TEST(Changes, MoveIntoBlacklistWithoutRoomForAllMovesNone) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  book->SetMaxBlackCount(2);
  for (const char* n : {"a", "b", "c"}) ASSERT_GE(book->AddContact("Friend", Contact(n)), 0);
  const std::string before = testkit::ReadFile(kContactFile);
  EXPECT_EQ(book->IsListCanMove({"a", "b", "c"}, "Blacklist"), -8);
  EXPECT_EQ(book->MoveListToGroup({"a", "b", "c"}, "Blacklist"), -8);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Sorry,Only 30 Blacklists are allowed!");
  EXPECT_EQ(book->GetCurrentBlackCount(), 0);
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(FindContact(*book, n)->m_nGroupId, 4);
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(kContactFile), before));
  // An unknown name takes no room and does not fail the move: a and b fill the two places and c
  // stays behind as the one contact outside the blacklist.
  EXPECT_EQ(book->MoveListToGroup({"a", "b", "ghost"}, "Blacklist"), 0);
  EXPECT_EQ(book->GetCurrentBlackCount(), 2);
  EXPECT_EQ(book->GetCurrentContactCount(), 1);
  // No limit here, by design.
  EXPECT_TRUE(book->SetContactGroupId("c", 1));
  EXPECT_EQ(book->GetCurrentBlackCount(), 3);
  // Removing the contacts of group 0 empties the whole book, the blacklist too, although all three
  // are in group 1 by now.
  EXPECT_TRUE(book->RemoveAllContacts(0));
  EXPECT_EQ(book->GetCurrentBlackCount(), 0);
  EXPECT_EQ(ContactNames(*book), "");
}

// A changed number reaches the call history as two updates, the old number with an empty name and
// then the new one with the contact's name. The office and other numbers stay the same and are not
// reported.
TEST(Changes, ChangingOneNumberUpdatesCallHistoryAndWritesOnce) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  ContactGeneralItemData c = Contact("Ann", "100", "200", "300");
  c.m_strGroupName = "Friend";
  ASSERT_GE(book->AddContact("Friend", c), 0);
  services.callLog.updates.clear();
  services.platform.notices.clear();
  qyx::TraceClear();
  c.m_strMobileNumber = "201";
  EXPECT_EQ(book->UpdateContactData("Ann", c), 1);
  ASSERT_EQ(services.callLog.updates.size(), 2u);
  EXPECT_EQ(services.callLog.updates[0].m_strNumber1, "200");
  EXPECT_EQ(services.callLog.updates[0].m_strDisplayName, "");
  EXPECT_EQ(services.callLog.updates[1].m_strNumber1, "201");
  EXPECT_EQ(services.callLog.updates[1].m_strDisplayName, "Ann");
  EXPECT_EQ(ContactFileWrites(), 1u);
  EXPECT_EQ(services.platform.Count(1720, 0), 1);
  EXPECT_NE(testkit::ReadFile(kContactFile).find("mobile_number=\"201\""), std::string::npos);
  EXPECT_GT(services.caches.helper.resets + services.caches.action.resets, 1);

  // The same data again changes nothing and writes nothing.
  qyx::TraceClear();
  EXPECT_EQ(book->UpdateContactData("Ann", c), 1);
  EXPECT_EQ(ContactFileWrites(), 0u);
}

TEST(Changes, RenameKeepsFavouriteAndTellsCallHistory) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  ASSERT_GE(book->AddContact("Friend", Contact("Ann", "100")), 0);
  // The repeated name counts once and the unknown one is skipped without failing the call.
  ASSERT_TRUE(book->ToFavorateList({"Ann", "Ann", "ghost"}));
  EXPECT_EQ(book->GetCurrentFavorateCount(), 1);
  services.callLog.updates.clear();
  ContactGeneralItemData c = Contact("Beth", "100");
  c.m_strGroupName = "Family";
  EXPECT_EQ(book->UpdateContactData("Ann", c), 0);  // first of its new group
  const Model::ItemData* beth = FindContact(*book, "Beth");
  ASSERT_NE(beth, nullptr);
  EXPECT_TRUE(beth->m_bFavorate);
  EXPECT_EQ(beth->m_nGroupId, 3);
  // The key spells the name in telephone keypad digits: B is 2, E is 3, T is 8 and H is 4.
  EXPECT_EQ(beth->m_strNameKey, "2384");
  EXPECT_EQ(FindContact(*book, "Ann"), nullptr);
  EXPECT_EQ(book->GetCurrentFavorateCount(), 1);
  // The number itself is unchanged, yet two updates are sent, because the name shown for it has to
  // change. The office number arrives in m_strNumber2, while a mobile number arrives in
  // m_strNumber1.
  ASSERT_EQ(services.callLog.updates.size(), 2u);
  EXPECT_EQ(services.callLog.updates[0].m_strNumber2, "100");  // out, with an empty name
  EXPECT_EQ(services.callLog.updates[0].m_strDisplayName, "");
  EXPECT_EQ(services.callLog.updates[1].m_strDisplayName, "Beth");
}

TEST(Changes, EmptyDisplayNameIsRefused) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  EXPECT_EQ(book->AddContact("Friend", Contact("")), -1);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Args Error!");
  ASSERT_GE(book->AddContact("Friend", Contact("Ann")), 0);
  ContactGeneralItemData c = Contact("");
  c.m_strGroupName = "Friend";
  EXPECT_EQ(book->UpdateContactData("Ann", c), -1);
  EXPECT_EQ(ContactNames(*book), "Ann");
}

// A change is made in memory even when its save fails: the call returns an error but nothing is
// undone. The book stays dirty and a timer runs until a later save gets through, which then writes
// the earlier changes as well.
TEST(Changes, FailedSaveIsReportedKeptAndRetriedUntilItSucceeds) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  ASSERT_GE(book->AddContact("Friend", Contact("Ann", "1")), 0);
  const std::string before = testkit::ReadFile(kContactFile);
  const std::string groupsBefore = testkit::ReadFile(kGroupFile);

  SetWritable("/config/data", false);
  qyx::SetAtomicWriteInterruptForTest(true);  // also blocks the write when run as root
  qyx::TraceClear();
  EXPECT_EQ(book->AddContact("Friend", Contact("Bob", "2")), -1);
  EXPECT_EQ(book->AddGroup(Group("Work")), -1);
  EXPECT_FALSE(book->RemoveContact("Ann"));
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "SaveContactToXml failed"), 3u);
  EXPECT_EQ(ContactNames(*book), "Bob");  // the changes stay in memory
  EXPECT_TRUE(book->IsContactDirty());
  EXPECT_TRUE(book->IsGroupDirty());
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(kContactFile), before));  // byte-identical
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(kGroupFile), groupsBefore));
  // Repeated failures share one timer instead of starting one per change.
  EXPECT_EQ(services.platform.runningTimers, std::vector<unsigned>{83179});
  EXPECT_FALSE(book->OnTimeoutSaveContact(83179));

  SetWritable("/config/data", true);
  qyx::SetAtomicWriteInterruptForTest(false);
  ASSERT_TRUE(book->ToFavorateList({"Bob"}));  // the next change saves everything
  EXPECT_FALSE(book->IsContactDirty());
  EXPECT_FALSE(book->IsGroupDirty());
  EXPECT_TRUE(services.platform.runningTimers.empty());
  // Dropping the instance makes the next GetInstance load from the files, so what follows checks
  // the disk and not memory.
  Model::ReleaseInstance();
  book = Model::GetInstance();
  EXPECT_EQ(ContactNames(*book), "Bob");
  EXPECT_TRUE(FindContact(*book, "Bob")->m_bFavorate);
  EXPECT_EQ(book->MyGName2Id("Work"), 5);
}

TEST(Changes, SaveTimerRetriesAFailedSave) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_EQ(book->AddContact("Friend", Contact("Ann")), -1);
  qyx::SetAtomicWriteInterruptForTest(false);
  // A timer id other than 83179 is ignored, even with a save outstanding.
  EXPECT_FALSE(book->OnTimeoutSaveContact(1));
  EXPECT_TRUE(book->OnTimeoutSaveGroup(83179));
  EXPECT_TRUE(book->OnTimeoutSaveContact(83179));
  EXPECT_NE(testkit::ReadFile(kContactFile).find("Ann"), std::string::npos);
  EXPECT_TRUE(services.platform.runningTimers.empty());
}

// Removing a group moves its contacts to group 0 and so touches both files, while a reload swaps
// in a whole new book and refuses changes until its result arrives.
TEST(Changes, RemovingGroupWritesContactsThenGroupsAndReloadRefusesChanges) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  ASSERT_GE(book->AddContact("Family", Contact("Ann")), 0);
  services.platform.notices.clear();
  EXPECT_TRUE(book->RemoveGroup("Family"));
  EXPECT_EQ(services.platform.Count(1720, 0), 2);
  EXPECT_EQ(FindContact(*book, "Ann")->m_nGroupId, 0);
  services.platform.notices.clear();
  EXPECT_TRUE(book->RemoveGroup("Friend"));  // empty: only the group file
  EXPECT_EQ(services.platform.Count(1720, 0), 1);

  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  EXPECT_EQ(services.reloader.contactPath, kContactFile);
  // Notice 1722 carries 1 when the reload starts and 2 once its result has been taken in.
  EXPECT_EQ(services.platform.Count(1722, 1), 1);
  EXPECT_EQ(book->AddContact("All Contacts", Contact("Bob")), -1);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Contact is syncing!");
  EXPECT_FALSE(book->RemoveContact("Ann"));

  NS_DIRECTORY::LocalReloadResult result;
  result.m_bSucceeded = true;
  result.m_bGroupLoaded = result.m_bItemLoaded = true;
  Model::GroupData g;
  g.m_nGroupId = 0;
  // Group 0 keeps its fixed name, so Everyone does not show up in the group names below, and the
  // Blacklist group absent from the result is added back.
  g.m_strDisplayName = "Everyone";
  result.m_listGroup.push_back(g);
  Model::ItemData c;
  c.m_strDisplayName = "Zed";
  c.m_strMobileNumber = "9";
  c.m_nGroupId = 1;
  result.m_listItem.push_back(c);
  book->OnLocalReloadResult(result);
  EXPECT_FALSE(book->IsReloadGroupAndItemByHttp());
  EXPECT_EQ(GroupNames(*book), "All Contacts|Blacklist");
  EXPECT_EQ(ContactNames(*book), "Zed");
  EXPECT_EQ(book->GetCurrentBlackCount(), 1);
  ASSERT_EQ(services.callLog.dispNames.size(), 1u);
  EXPECT_EQ(services.callLog.dispNames[0].front().m_strNumber, "9");
  EXPECT_EQ(services.platform.Count(1722, 2), 1);
  EXPECT_GE(book->AddContact("All Contacts", Contact("Bob")), 0);
}

}  // namespace
