// Contact controllers: click actions, blacklist moves and their refusals,
// adds into fixed groups, calling a contact, the editor's no-ops.
#include "Directory/contact_controller.h"

#include <gtest/gtest.h>

#include "Sorvel/rerror.h"
#include "search_book.h"
#include "velmora/velmora_test.h"

using namespace directory_test;

// The editor's record is only declared by the library; a test may give it a body.
namespace NS_DIRECTORY {
// Not the type the other tests fill: this one lives in NS_DIRECTORY and is what the editor
// controller takes, so code that means it has to write the namespace.
struct ContactGeneralItemData {
  std::string name;
};
}  // namespace NS_DIRECTORY

namespace {

// Starts every test with Ann and Bob in Family, Cid in Friend and Dan in Blacklist; the expected
// lists and counts below rest on these four.
class Controllers : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora_test::Reset();
    book = Model::GetInstance();
    for (const char* n : {"Ann", "Bob"}) ASSERT_GE(book->AddContact("Family", Contact(n, "1")), 0);
    ASSERT_GE(book->AddContact("Friend", Contact("Cid", "2")), 0);
    ASSERT_GE(book->AddContact("Blacklist", Contact("Dan", "3")), 0);
    Sorvel_SetErrorId(0);
  }
  void TearDown() override {
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    CContactEditorController::ReleaseInstance();
  }
  // Joins the names with a bar in list order and hands the call's own result back through ok, as a
  // refused action and an empty group would both give an empty string.
  std::string Listed(const std::string& clickAction, bool* ok) {
    ContactGeneralItemListData list;
    *ok = CContactGeneralController::GetInstance()->GetContactListByClickAction(&list, clickAction);
    std::string s;
    for (const auto& r : list.m_listData) s += (s.empty() ? "" : "|") + r.m_strDisplayName;
    return s;
  }
  // A member, so it exists before SetUp first asks for the book and outlives TearDown.
  SearchBook services;
  Model* book = nullptr;
};

// The number in a click action is the group id plus one, not the place in the displayed order:
// local_contact_4 is group 3, Family, and local_contact_2 is group 1, Blacklist, which is
// displayed last. The action may also stand inside OpenSubPage(). A number without a group,
// another prefix or a missing number is refused.
TEST_F(Controllers, ClickActionsListTheirGroups) {
  struct Case {
    const char* action;
    bool ok;
    const char* names;
  } cases[] = {
      {"local_contact_1", true, "Ann|Bob|Cid"},           // All Contacts
      {"local_contact_2", true, "Dan"},                   // Blacklist
      {"OpenSubPage(local_contact_4)", true, "Ann|Bob"},  // group 3, Family
      {"local_contact_5", true, "Cid"},                   // group 4, Friend
      {"local_contact_9", false, ""},                     // no such group
      {"remote_phonebook_1", false, ""},
      {"", false, ""},
      {"local_contact_", false, ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.action);
    bool ok = false;
    EXPECT_EQ(Listed(tc.action, &ok), tc.names);
    EXPECT_EQ(ok, tc.ok);
  }
  EXPECT_FALSE(
      CContactGeneralController::GetInstance()->GetContactListByClickAction(nullptr, "local_contact_1"));

  ContactGroupData g;
  EXPECT_TRUE(CContactGroupController::GetInstance()->GetGroupDataByClickAction(&g, "local_contact_4"));
  EXPECT_EQ(g.m_strDisplayName, "Family");
  EXPECT_FALSE(CContactGroupController::GetInstance()->GetGroupDataByClickAction(&g, "family"));
  EXPECT_FALSE(CContactGroupController::GetInstance()->GetGroupDataByClickAction(nullptr, "local_contact_1"));
  ContactGroupSimpleListData simple;
  EXPECT_TRUE(CContactGroupController::GetInstance()->GetGroupSimpleList(&simple));
  EXPECT_EQ(simple.m_nTotalCount, 4);  // the blacklist display switch is off
}

TEST_F(Controllers, RemoveAllByClickAction) {
  CContactGeneralController* c = CContactGeneralController::GetInstance();
  EXPECT_FALSE(c->RemoveAllContactsByClickAction("nothing"));
  EXPECT_TRUE(c->RemoveAllContactsByClickAction("local_contact_4"));
  EXPECT_EQ(ContactNames(*book), "Cid|Dan");
}

// A move needs the contact on the right side first: Ann is not blacklisted, so Black2Local gives
// -12, and Dan already is, so Local2Black gives -10.
TEST_F(Controllers, BlacklistMovesAndTheirRefusals) {
  CContactGeneralController* c = CContactGeneralController::GetInstance();
  EXPECT_FALSE(c->Black2Local("Ann"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -12);
  EXPECT_FALSE(c->Local2Black("Dan"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -10);

  // Into a full blacklist: refused like the book's own moves, nothing moves.
  c->SetMaxBlackCount(2);
  // Dan already takes one of the two places, so Ann fills the blacklist and Bob is refused.
  ASSERT_TRUE(c->Local2Black("Ann"));
  EXPECT_EQ(c->GetCurrentBlackCount(), 2);
  EXPECT_FALSE(c->Local2Black("Bob"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -8);
  EXPECT_EQ(book->GetContactGroupId("Bob"), 3);
  EXPECT_EQ(c->GetCurrentBlackCount(), 2);

  // Out of it into a full book.
  c->SetMaxContactCount(c->GetCurrentContactCount());
  // With the limit set to the current count the book is exactly full: it holds Bob and Cid, as Dan
  // and Ann in the blacklist are not counted.
  EXPECT_FALSE(c->Black2Local("Dan"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -7);
  EXPECT_EQ(book->GetContactGroupId("Dan"), 1);
  c->SetMaxContactCount(1000);
  ASSERT_TRUE(c->Black2Local("Dan"));
  EXPECT_EQ(book->GetContactGroupId("Dan"), 0);  // All Contacts

  // An unknown contact: the book's own id.
  EXPECT_FALSE(c->Local2Black("Zed"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -5);
}

// The record names Friend throughout, but of the three adds AddContact alone follows it;
// AddLocalContact puts Eve into group 0 and AddBlackContact puts Gus into group 1.
TEST_F(Controllers, AddsGoToTheirFixedGroups) {
  CContactGeneralController* c = CContactGeneralController::GetInstance();
  ContactGeneralItemData item = Contact("Eve", "5");
  item.m_strGroupName = "Friend";
  ASSERT_GE(c->AddLocalContact(item), 0);
  EXPECT_EQ(book->GetContactGroupId("Eve"), 0);
  item.m_strDisplayName = "Fay";
  ASSERT_GE(c->AddContact(item), 0);
  EXPECT_EQ(book->GetContactGroupId("Fay"), 4);
  item.m_strDisplayName = "Gus";
  ASSERT_GE(c->AddBlackContact(item), 0);
  EXPECT_EQ(book->GetContactGroupId("Gus"), 1);
  EXPECT_TRUE(c->RemoveBlackContact("Gus"));
  EXPECT_FALSE(book->IsContactExist("Gus"));

  ContactGeneralItemData out;
  EXPECT_FALSE(c->GetContactData(&out, ""));
  EXPECT_FALSE(c->GetContactData(nullptr, "Eve"));
  EXPECT_TRUE(c->GetContactData(&out, "Fay"));
  EXPECT_EQ(out.m_strGroupName, "Friend");
  EXPECT_EQ(c->GetContactNameByPhoneNumber("3"), "Dan");

  CContactEditorController* editor = CContactEditorController::GetInstance();
  const int before = book->GetCurrentContactCount();
  // The editor refuses both calls, even the update of the existing Eve, and the count shows that
  // nothing was added.
  const NS_DIRECTORY::ContactGeneralItemData record{"Hal"};
  EXPECT_EQ(editor->AddContact(record), -1);
  EXPECT_EQ(editor->UpdateContactData("Eve", record), -1);
  EXPECT_EQ(book->GetCurrentContactCount(), before);
}

TEST_F(Controllers, CallOutUsesTheDefaultAccount) {
  EXPECT_EQ(CContactGeneralController::GetInstance()->CallOut("100", "Ann"), 1);
  const std::vector<standin::Call> calls = velmora_test::CallsOf("talkLogic_CallOut");
  ASSERT_EQ(calls.size(), 1u);
  // The caller gives no account, so -1 is passed on as the third argument.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"100", "Ann", "-1"}));
}

TEST_F(Controllers, SearchesAndCountsForward) {
  CContactGeneralController* c = CContactGeneralController::GetInstance();
  ContactGeneralSearchItemListData r;
  ASSERT_TRUE(c->Search(&r, "local_contact_1", "b"));
  EXPECT_EQ(Names(r.m_listData), std::vector<std::string>{"Bob"});
  EXPECT_FALSE(c->Search(&r, "bad", "b"));
  EXPECT_EQ(c->GetMaxBlackCount(), 30);
  // The setter returns the limit it replaces, hence 30 and not 31.
  EXPECT_EQ(c->SetMaxBlackCount(31), 30);
  EXPECT_EQ(CContactGroupController::GetInstance()->GetMaxGroupCount(), 50);
  // Here 4 is the zero-based place in the displayed order, where Blacklist comes last after All
  // Contacts, Company, Family and Friend; a click action with 4 would mean Family.
  EXPECT_TRUE(CContactGroupController::GetInstance()->IsBlacklistIndex(4));
  EXPECT_EQ(c->GetGroupNameByIndex(4), "Blacklist");
}

}  // namespace
