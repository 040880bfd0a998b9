// The local contact search: keys typed one at a time and with backspace
// against a plain scan of the book, the narrowing cache and its resets, the
// edge cases of keys, groups and pages, and the synchronous entry points.
#include <gtest/gtest.h>

#include "Sorvel/rerror.h"
#include "search_book.h"

using namespace directory_test;
using NS_DIRECTORY::CContactGeneralSearchHelper;

namespace {

// Names over the keypad letters, numbers sharing prefixes, upper and lower
// case, and a few blacklisted contacts.
void FillBook(Model* book) {
  const char* first[] = {"Ann",  "anna", "Bert", "Carl", "Dora", "Abby",
                         "Cobb", "Bea",  "Adam", "Cara", "Zed",  "Ben"};
  const char* groups[] = {"Family", "Friend", "Company"};
  int n = 0;
  for (int round = 0; round < 3; ++round) {
    for (const char* f : first) {
      const std::string name = std::string(f) + (round ? " " + std::to_string(round) : "");
      const std::string office = std::to_string(2 + n % 7) + std::to_string(n % 5) + std::to_string(n);
      const std::string mobile = n % 3 ? "" : "55" + std::to_string(n);
      const std::string other = n % 4 ? "" : "*7" + std::to_string(n);
      ASSERT_GE(book->AddContact(groups[n % 3], Contact(name, office, mobile, other)), 0);
      ++n;
    }
  }
  for (int i = 0; i < 6; ++i)
    ASSERT_GE(book->AddContact("Blacklist", Contact("Black " + std::to_string(i), "22" + std::to_string(i),
                                                    "5" + std::to_string(i))),
              0);
}

// One keystroke: the search's rows and total against the plain scan. A
// full search must give the scan's exact order; a narrowed one the same set.
void CheckKey(const Model& book, CContactGeneralSearchHelper& helper, int group, const std::string& key) {
  SCOPED_TRACE("key \"" + key + "\" group " + std::to_string(group));
  const int fullBefore = helper.GetFullSearchCount();
  ContactGeneralSearchItemListData result;
  ASSERT_TRUE(helper.Search(&result, group, key, false));
  std::string lower = key;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::string> scan = PlainScan(book, group, lower);
  const std::vector<std::string> got = Names(result.m_listData);
  EXPECT_EQ(result.m_nTotalCount, static_cast<int>(scan.size()));
  EXPECT_EQ(result.m_strKey, key);
  if (helper.GetFullSearchCount() != fullBefore)
    EXPECT_EQ(got, scan);
  else
    EXPECT_EQ(AsSet(got), AsSet(scan));
}

struct TypingCase {
  const char* what;
  int group;
  std::vector<std::string> keys;  // each the key after one keystroke
  int fullSearches;               // how many of them scan the book
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, EveryKeystrokeMatchesAPlainScan) {
  const TypingCase& tc = GetParam();
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  CContactGeneralSearchHelper helper(book);
  for (const std::string& key : tc.keys) CheckKey(*book, helper, tc.group, key);
  EXPECT_EQ(helper.GetFullSearchCount(), tc.fullSearches);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        // Digits: numbers first, then the names spelled on the keypad.
        TypingCase{"digits", 0, {"2", "22", "226", "2266", "226", "22", "2", "26", "266"}, 4},
        TypingCase{"digitsInBlacklist", 1, {"2", "22", "220", "22", "5"}, 3},
        TypingCase{"numbersAndNames", 0, {"5", "55", "553", "5", "53"}, 2},
        TypingCase{"star", 0, {"*", "*7", "*70", "*7", "#"}, 3},
        // Letters: names, in any case.
        TypingCase{"letters", 0, {"a", "an", "ann", "anna", "ann", "an", "a", "ab", "abb"}, 4},
        TypingCase{"upperCase", 0, {"A", "Ad", "ADA", "Ad", "B", "Be", "BEN"}, 3},
        TypingCase{"nothingFound", 0, {"q", "qq", "q", "zed", "zedx"}, 3},
        TypingCase{"friendsOnly", 4, {"c", "ca", "car", "2", "27"}, 2}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.what); });

TEST(Search, NarrowingKeepsTheCachedOrder) {
  SearchBook services;
  Model* book = Model::GetInstance();
  ASSERT_GE(book->AddContact("Friend", Contact("Bea", "900")), 0);   // name key 232
  ASSERT_GE(book->AddContact("Friend", Contact("Cid", "2399")), 0);  // number 2399
  CContactGeneralSearchHelper helper(book);
  ContactGeneralSearchItemListData r2;
  ASSERT_TRUE(helper.Search(&r2, 0, "2", false));
  EXPECT_EQ(Names(r2.m_listData), (std::vector<std::string>{"Cid", "Bea"}));
  ContactGeneralSearchItemListData r23;
  ASSERT_TRUE(helper.Search(&r23, 0, "23", false));
  EXPECT_EQ(Names(r23.m_listData), (std::vector<std::string>{"Cid", "Bea"}));
  EXPECT_EQ(helper.GetFullSearchCount(), 1);
  EXPECT_EQ(helper.GetLastKey(), "23");
  EXPECT_EQ(helper.GetMode(), CContactGeneralSearchHelper::MODE_NUMBER);
}

TEST(Search, PagesOfTheSameKeyAndOtherGroups) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  CContactGeneralSearchHelper helper(book);
  const std::vector<std::string> scan = PlainScan(*book, 0, "a");
  ASSERT_GT(scan.size(), 6u);
  std::vector<std::string> pages;
  for (int from = 0; from < static_cast<int>(scan.size()); from += 4) {
    ContactGeneralSearchItemListData page;
    page.m_nIndexFrom = from;
    page.m_nCountToGet = 4;
    ASSERT_TRUE(helper.Search(&page, 0, "a", false));
    EXPECT_EQ(page.m_nTotalCount, static_cast<int>(scan.size()));
    for (const std::string& n : Names(page.m_listData)) pages.push_back(n);
  }
  EXPECT_EQ(pages, scan);
  EXPECT_EQ(helper.GetFullSearchCount(), 1);  // the same key only re-pages
  ContactGeneralSearchItemListData beyond;
  beyond.m_nIndexFrom = static_cast<int>(scan.size());
  EXPECT_FALSE(helper.Search(&beyond, 0, "a", false));  // refused window
  EXPECT_EQ(helper.GetLastKey(), "a");                  // cache kept
  ContactGeneralSearchItemListData other;
  ASSERT_TRUE(helper.Search(&other, 3, "a", false));  // same key, other group
  EXPECT_EQ(helper.GetFullSearchCount(), 2);
  EXPECT_EQ(Names(other.m_listData), PlainScan(*book, 3, "a"));
  EXPECT_FALSE(helper.Search(&other, -1, "a", false));
  EXPECT_FALSE(helper.Search(nullptr, 0, "a", false));
}

TEST(Search, EmptyKeyLeavesTheResultAndForcesAFullSearch) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  CContactGeneralSearchHelper helper(book);
  ContactGeneralSearchItemListData r;
  ASSERT_TRUE(helper.Search(&r, 0, "5", false));
  const size_t rows = r.m_listData.size();
  const int total = r.m_nTotalCount;
  ASSERT_TRUE(helper.Search(&r, 0, "", false));
  EXPECT_EQ(r.m_listData.size(), rows);
  EXPECT_EQ(r.m_nTotalCount, total);
  EXPECT_EQ(r.m_strKey, "5");
  EXPECT_EQ(helper.GetLastGroupId(), -1);
  ContactGeneralSearchItemListData r55;
  ASSERT_TRUE(helper.Search(&r55, 0, "55", false));
  EXPECT_EQ(helper.GetFullSearchCount(), 2);
}

TEST(Search, MultiNumberCountsThreeWindowsButOneRowEach) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  const std::vector<std::string> scan = PlainScan(*book, 0, "b");
  ContactGeneralSearchItemListData r;
  r.m_nIndexFrom = 1;
  r.m_nCountToGet = 100;
  ASSERT_TRUE(book->SearchWithMutlNumber(&r, "local_contact_1", "b"));
  EXPECT_EQ(r.m_nTotalCount, static_cast<int>(scan.size()));
  EXPECT_EQ(Names(r.m_listData), std::vector<std::string>(scan.begin() + 1, scan.end()));
  // A from index past the matches but inside three times them: an empty page.
  ContactGeneralSearchItemListData late;
  late.m_nIndexFrom = static_cast<int>(scan.size()) + 1;
  ASSERT_TRUE(book->SearchWithMutlNumber(&late, "local_contact_1", "b"));
  EXPECT_TRUE(late.m_listData.empty());
}

TEST(Search, BookChangesEmptyTheCaches) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  ContactGeneralSearchItemListData r;
  ASSERT_TRUE(book->Search(&r, "local_contact_1", "5"));
  // A new contact that the narrowed "55" would miss if the cache survived.
  ASSERT_GE(book->AddContact("Friend", Contact("New", "559")), 0);
  ContactGeneralSearchItemListData r55;
  ASSERT_TRUE(book->Search(&r55, "local_contact_1", "55"));
  EXPECT_EQ(Names(r55.m_listData), PlainScan(*book, 0, "55"));
  // A removed contact must not come back from the cache (its record is gone).
  ASSERT_TRUE(book->RemoveContact("New"));
  ContactGeneralSearchItemListData again;
  ASSERT_TRUE(book->Search(&again, "local_contact_1", "55"));
  EXPECT_EQ(Names(again.m_listData), PlainScan(*book, 0, "55"));
  // A move to the blacklist changes what group 0 finds.
  ContactGeneralSearchItemListData a;
  ASSERT_TRUE(book->Search(&a, "local_contact_1", "a"));
  ASSERT_TRUE(book->SetContactGroupId("Ann", 1));
  ContactGeneralSearchItemListData an;
  ASSERT_TRUE(book->Search(&an, "local_contact_1", "an"));
  EXPECT_EQ(Names(an.m_listData), PlainScan(*book, 0, "an"));
}

// A change of the book in place (group, numbers, a new contact) followed by
// a search with the same key: the cached matches of the key must not be
// served as they were. The helper here is not one the book resets, so only
// the book's write count can tell it that its matches are out of date.
struct InPlaceCase {
  const char* what;
  std::string key;
  void (*change)(Model*);
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.what; }

class InPlaceChange : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceChange, TheSameKeyAgainMatchesAPlainScan) {
  const InPlaceCase& tc = GetParam();
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  CContactGeneralSearchHelper helper(book);
  ContactGeneralSearchItemListData before;
  ASSERT_TRUE(helper.Search(&before, 0, tc.key, false));
  const std::vector<std::string> scanBefore = PlainScan(*book, 0, tc.key);
  tc.change(book);
  ASSERT_NE(PlainScan(*book, 0, tc.key), scanBefore);  // the change matters to this key
  ContactGeneralSearchItemListData after;
  ASSERT_TRUE(helper.Search(&after, 0, tc.key, false));
  EXPECT_EQ(Names(after.m_listData), PlainScan(*book, 0, tc.key));
  EXPECT_EQ(after.m_nTotalCount, static_cast<int>(PlainScan(*book, 0, tc.key).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InPlaceChange,
    ::testing::Values(
        InPlaceCase{"movedToBlacklist", "a", [](Model* b) { ASSERT_TRUE(b->SetContactGroupId("Ann", 1)); }},
        InPlaceCase{"numberChanged", "22",
                    [](Model* b) {
                      ContactGeneralItemData c;
                      ASSERT_TRUE(b->GetContactData(&c, "Bea"));  // office 227
                      c.m_strOfficeNumber = "999";
                      ASSERT_GE(b->UpdateContactData("Bea", c), 0);
                    }},
        InPlaceCase{"listMoved", "c",
                    [](Model* b) {
                      ASSERT_EQ(b->MoveListToGroup({"Carl", "Cobb 1"}, "Blacklist"), 0);
                    }},
        InPlaceCase{"added", "an",
                    [](Model* b) { ASSERT_GE(b->AddContact("Friend", Contact("Anx", "901")), 0); }}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.what); });

TEST(Search, EntryPointsByClickActionAndWhileSyncing) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  ContactGeneralSearchItemListData black;
  ASSERT_TRUE(book->Search(&black, "local_contact_2", "2"));
  EXPECT_EQ(Names(black.m_listData), PlainScan(*book, 1, "2"));
  for (const std::string& n : Names(black.m_listData)) EXPECT_EQ(n.rfind("Black", 0), 0u) << n;
  ContactGeneralSearchItemListData none;
  EXPECT_FALSE(book->Search(&none, "remote_phonebook_1", "2"));
  EXPECT_FALSE(book->Search(&none, "", "2"));

  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  Sorvel_SetErrorId(0);
  EXPECT_FALSE(book->Search(&none, "local_contact_1", "2"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -13);
  EXPECT_FALSE(book->SearchWithMutlNumber(&none, "local_contact_1", "2"));
  EXPECT_EQ(Sorvel_SetErrorId(0), -13);
  EXPECT_FALSE(book->SearchAsync("local_contact_1", "2", 0, 0, nullptr));
  EXPECT_EQ(Sorvel_SetErrorId(0), -13);
  EXPECT_TRUE(none.m_listData.empty());
}

TEST(Search, ActionReportsItsErrors) {
  SearchBook services;
  Model* book = Model::GetInstance();
  FillBook(book);
  NS_DIRECTORY::CLocalContactSearchAction* action = TaskAction_CreateLocalContactSearchAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetRequestType(), NS_TA::TA_REQUEST_LOCAL_CONTACT_SEARCH);
  action->SetSearchString("Ab");
  action->SetSearchGroupId(0);
  ASSERT_TRUE(action->Exec());  // synchronous here
  EXPECT_EQ(action->GetTaskActionErrorType(), NS_TA::TA_NO_ERROR);
  EXPECT_EQ(action->GetResult()->m_strKey, "Ab");
  EXPECT_EQ(Names(action->GetResult()->m_listData), PlainScan(*book, 0, "ab"));
  action->SetSearchGroupId(-1);
  EXPECT_FALSE(action->Exec());
  EXPECT_EQ(action->GetTaskActionErrorType(), NS_TA::TA_LOCAL_SEARCH_FAILED);
  action->SetRead(false);
  EXPECT_FALSE(action->Exec());
  EXPECT_EQ(action->GetTaskActionErrorType(), NS_TA::TA_OPERATION_NOT_SUPPORTED);
  action->SetRead(true);
  action->SetSearchHelper(nullptr);
  EXPECT_FALSE(action->Exec());
  EXPECT_EQ(action->GetTaskActionErrorType(), NS_TA::TA_MEMORY_ERROR);
  EXPECT_EQ(TaskAction_DestroyLocalContactSearchAction(action), 0);
  EXPECT_EQ(TaskAction_DestroyLocalContactSearchAction(nullptr), 0);
}

}  // namespace
