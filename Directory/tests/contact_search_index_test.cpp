// The book's key index: after every kind of change and reload it must be up
// to date (no search falls back to walking the book) and give exactly the
// results and order of a plain scan, for every group and for keys of digits,
// '*', '#' and letters in both cases.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "contact_key_index.h"
#include "search_book.h"

using namespace directory_test;
using NS_DIRECTORY::CContactGeneralSearchHelper;
using NS_DIRECTORY::CContactKeyIndex;

namespace {

// Numbers sharing the prefixes "0" and "01", names of several lengths,
// cases and alphabets, and a few blacklisted contacts.
void FillBook(Model* book, int n, unsigned seed) {
  // The line below glues the index to every third name, as in "Ann6", and separates it by a space
  // in the others, as in "Ann 5". Names stay unique either way.
  const char* names[] = {"Ann",   "anna",  "ANNABEL", "Bert", "bo",     "Carl",
                         "Émile", "Борис", "李",      "Zoë",  "O'Neil", "#1"};
  const int groups[] = {3, 4, 2, 1};  // Family, Friend, Company, Blacklist
  // The standard fixes this generator's sequence, so a seed gives the same values on every run and
  // a failure can be repeated.
  std::mt19937 rng(seed);
  std::string xml = "<root_contact>";
  for (int i = 0; i < n; ++i) {
    const std::string name =
        std::string(names[rng() % 12]) + (i % 3 ? " " + std::to_string(i) : std::to_string(i));
    const std::string office = (rng() % 2 ? "01" : "0") + std::to_string(rng() % 100000);
    const std::string mobile = rng() % 3 ? "" : "01" + std::to_string(rng() % 1000000);
    // About one contact in five gets a third number; for contact 12 it is "*712" or "#12". These
    // give the keys "*", "*7", "#" and "#1" numbers to find.
    const std::string other = rng() % 5 ? "" : (rng() % 2 ? "*7" : "#") + std::to_string(i);
    // Every tenth contact goes to the blacklist and the rest are spread over the other three
    // groups, so 300 contacts contain exactly 30 blacklisted ones.
    const int group = groups[i % 10 == 0 ? 3 : rng() % 3];
    // Values are written unescaped, which works because no name contains an ampersand, a less-than
    // sign or a double quote. A name added to the table must keep to that.
    xml.append("<contact display_name=\"").append(name);
    xml.append("\" office_number=\"").append(office);
    xml.append("\" mobile_number=\"").append(mobile);
    xml.append("\" other_number=\"").append(other);
    xml.append("\" group_id_name=\"").append(std::to_string(group)).append("\"/>");
  }
  xml += "</root_contact>";
  testkit::WriteFile(kContactFile, xml);
  ASSERT_TRUE(book->ReloadContactXml());
  // Shows that the load dropped nothing, for instance over a contact limit, so later comparisons
  // run on the full book.
  ASSERT_EQ(book->ContactListForRead().size(), static_cast<size_t>(n));
}

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  // Numbers in the filled book start with "0", "*" or "#", so there "26" can match only through
  // the keypad, where it spells both "An" and "Bo". "q" starts no name and checks the empty
  // result.
  for (const char* k : {"0",  "01", "010", "0123", "1",   "2",     "26", "266", "5", "9", "*", "*7", "#",
                        "#1", "a",  "A",   "an",   "ANN", "annab", "b",  "c",   "é", "Б", "z", "q",  "o'"})
    keys.push_back(k);
  return keys;
}

// Every key in every group as a full search: the index is up to date and
// the rows and totals are those of the plain scan, in its order.
void ExpectIndexMatchesScan(Model* book) {
  const CContactKeyIndex* index = book->KeyIndexForRead();
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->IsValid());
  EXPECT_EQ(index->Size(), book->ContactListForRead().size());
  CContactGeneralSearchHelper helper(book);
  for (int group : {0, 1, 2, 3, 4}) {
    for (const std::string& key : Keys()) {
      SCOPED_TRACE("key \"" + key + "\" group " + std::to_string(group));
      // Without the reset, "01" right after "0" would narrow the cached matches. Here each key has
      // to go through a full search.
      helper.ResetKey();
      ContactGeneralSearchItemListData r;
      ASSERT_TRUE(helper.Search(&r, group, key, false));
      std::string lower = key;
      // PlainScan is given the key in lower case. Working byte by byte changes only ASCII letters
      // in the default locale, so the bytes of "é" and "Б" pass through; the cast keeps them in
      // the range tolower accepts.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::vector<std::string> scan = PlainScan(*book, group, lower);
      EXPECT_EQ(Names(r.m_listData), scan);
      EXPECT_EQ(r.m_nTotalCount, static_cast<int>(scan.size()));
    }
  }
  // Typed one key at a time: each longer key narrows the cached matches
  // through the index's marks; the same contacts as a plain scan.
  for (int group : {0, 1, 3}) {
    for (const std::string& word :
         {std::string("0123"), std::string("#1"), std::string("ANNAB"), std::string("26")}) {
      helper.ResetKey();
      // The counter runs on across words and groups, so each word is measured from its own
      // starting value.
      const int fullBefore = helper.GetFullSearchCount();
      for (size_t len = 1; len <= word.size(); ++len) {
        const std::string key = word.substr(0, len);
        SCOPED_TRACE("typed \"" + key + "\" group " + std::to_string(group));
        ContactGeneralSearchItemListData r;
        // Larger than any book in these tests, so one page holds all matches and the rows can be
        // compared as a complete set.
        r.m_nCountToGet = 1000;
        ASSERT_TRUE(helper.Search(&r, group, key, false));
        std::string lower = key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::vector<std::string> scan = PlainScan(*book, group, lower);
        EXPECT_EQ(AsSet(Names(r.m_listData)), AsSet(scan));
        EXPECT_EQ(r.m_nTotalCount, static_cast<int>(scan.size()));
      }
      // Typing "0123" makes four searches: "0" is the full one, and "01", "012" and "0123" must be
      // answered from its matches.
      EXPECT_EQ(helper.GetFullSearchCount(), fullBefore + 1);  // the rest narrowed
    }
  }
}

struct ChangeCase {
  // Also becomes the gtest parameter name, so it must be unique and consist of letters and digits.
  const char* what;
  std::function<void(Model*)> change;
};

// gtest finds this function by the argument's type and prints the case name in its messages
// instead of the bytes of the object.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class IndexInStep : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(IndexInStep, AfterTheChangeEveryKeyMatchesAPlainScan) {
  SearchBook services;
  Model* book = Model::GetInstance();
  // Both limits are raised before the book is filled, leaving room for 300 contacts and for those
  // the cases add.
  book->SetMaxContactCount(2000);
  book->SetMaxBlackCount(200);
  FillBook(book, 300, 7);
  // Checking before the change as well ties a failure of the second check to the change itself.
  ExpectIndexMatchesScan(book);
  GetParam().change(book);
  ExpectIndexMatchesScan(Model::GetInstance());  // the start-up case makes a new book
}

// Gives the name at a position of the book's current order, wrapping past the end; the book must
// not be empty, as the remainder would divide by zero. The name is returned as a copy, so it stays
// usable after its contact is removed.
std::string NameAt(Model* b, size_t i) {
  auto it = b->ContactListForRead().begin();
  std::advance(it, static_cast<long>(i % b->ContactListForRead().size()));
  return (*it)->m_strDisplayName;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, IndexInStep,
    ::testing::Values(
        ChangeCase{"addFirstMiddleLast",
                   [](Model* b) {
                     // These names belong at different places in the order, including next to
                     // existing ones. All share office 0100 and other number *70, so "0", "01",
                     // "010", "*" and "*7" must each find them.
                     for (const char* n : {"  first", "Anna 0", "zzz last", "ANN"})
                       ASSERT_GE(b->AddContact("Friend", Contact(n, "0100", "", "*70")), 0);
                   }},
        ChangeCase{"addBlacklisted",
                   [](Model* b) { ASSERT_GE(b->AddContact("Blacklist", Contact("Black new", "011")), 0); }},
        ChangeCase{"removeOne", [](Model* b) { ASSERT_TRUE(b->RemoveContact(NameAt(b, 17))); }},
        ChangeCase{"removeFirstAndLast",
                   [](Model* b) {
                     ASSERT_TRUE(b->RemoveContact(NameAt(b, 0)));
                     // Evaluated after the first removal: of 300 contacts 299 are left, so
                     // position 298 is the last one.
                     ASSERT_TRUE(b->RemoveContact(NameAt(b, b->ContactListForRead().size() - 1)));
                   }},
        ChangeCase{"removeList",
                   [](Model* b) {
                     // An unknown name among known ones does not fail the call; the two known
                     // contacts still have to leave the index.
                     ASSERT_TRUE(b->RemoveContactList({NameAt(b, 3), NameAt(b, 40), "nobody"}));
                   }},
        ChangeCase{"removeListOfNobody",
                   [](Model* b) {
                     ASSERT_TRUE(b->RemoveContactList({"nobody", "none"}));
                   }},
        ChangeCase{"removeAllOfAGroup", [](Model* b) { ASSERT_TRUE(b->RemoveAllContacts(3)); }},
        ChangeCase{"removeAll", [](Model* b) { ASSERT_TRUE(b->RemoveAllContacts(0)); }},
        ChangeCase{"rename",
                   [](Model* b) {
                     ContactGeneralItemData c;
                     // The update finds the contact by its old name, so that name is kept before
                     // the copy is changed. The new name also moves the contact to another place
                     // in the order.
                     const std::string old = NameAt(b, 5);
                     ASSERT_TRUE(b->GetContactData(&c, old));
                     c.m_strDisplayName = "Aaron renamed";
                     ASSERT_GE(b->UpdateContactData(old, c), 0);
                   }},
        ChangeCase{"numbersChanged",
                   [](Model* b) {
                     // The three office numbers become 262, 269 and 2633, so "2" and "26" now
                     // match by number too. Clearing the mobile must take the contact out of the
                     // matches it had through that number.
                     for (size_t i : {2u, 9u, 33u}) {
                       ContactGeneralItemData c;
                       const std::string name = NameAt(b, i);
                       ASSERT_TRUE(b->GetContactData(&c, name));
                       c.m_strOfficeNumber = "26" + std::to_string(i);
                       c.m_strMobileNumber.clear();
                       c.m_strOtherNumber = "#9";
                       ASSERT_GE(b->UpdateContactData(name, c), 0);
                     }
                   }},
        ChangeCase{"groupChangedByAnEdit",
                   [](Model* b) {
                     const char* groups[] = {"Blacklist", "Company", "Friend"};
                     // The remainders send contact 4 to Company, 11 to Friend and 27 to Blacklist.
                     // Moving into or out of the blacklist matters most, as it changes what a
                     // search in group 0 finds.
                     for (size_t i : {4u, 11u, 27u}) {
                       ContactGeneralItemData c;
                       const std::string name = NameAt(b, i);
                       ASSERT_TRUE(b->GetContactData(&c, name));
                       c.m_strGroupName = groups[i % 3];
                       ASSERT_GE(b->UpdateContactData(name, c), 0);
                     }
                   }},
        ChangeCase{"movedGroups",
                   [](Model* b) {
                     // Three routes to a new group: a list by group name, one contact by group id,
                     // and the removal of a whole group.
                     ASSERT_EQ(b->MoveListToGroup({NameAt(b, 1), NameAt(b, 2)}, "Blacklist"), 0);
                     ASSERT_TRUE(b->SetContactGroupId(NameAt(b, 8), 2));
                     ASSERT_TRUE(b->RemoveGroup("Family"));
                   }},
        ChangeCase{"reloadFromFile", [](Model* b) { ASSERT_TRUE(b->ReloadContactXml()); }},
        ChangeCase{"reloadInTheBackground",
                   [](Model* b) {
                     NS_DIRECTORY::LocalReloadResult result;
                     result.m_bSucceeded = true;
                     result.m_bItemLoaded = true;
                     // The contacts are copied because the result replaces the very list they are
                     // read from.
                     for (const auto& c : b->ContactListForRead()) result.m_listItem.push_back(*c);
                     // Half the contacts vanish and one is appended, so 300 become 151. The index
                     // must forget the dropped ones and take in the new one in a single step.
                     result.m_listItem.resize(result.m_listItem.size() / 2);
                     Model::ItemData extra;
                     extra.m_strDisplayName = "Zed";
                     extra.m_strOfficeNumber = "0199";
                     extra.m_nGroupId = 2;
                     // The record is handed over directly and does not pass through AddContact, so
                     // its name key is filled in here.
                     extra.m_strNameKey = Sorvel_ToKeyString(extra.m_strDisplayName);
                     result.m_listItem.push_back(extra);
                     b->OnLocalReloadResult(result);
                   }},
        ChangeCase{"startUpLoad",
                   [](Model*) {
                     // The pointer passed to the case is dead after this call, which is why the
                     // parameter has no name. The new book has only the contact file to load from.
                     Model::ReleaseInstance();
                     Model* again = Model::GetInstance();
                     ASSERT_GT(again->ContactListForRead().size(), 0u);
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.what); });

// A long random run of changes: the index never falls out of step.
TEST(IndexInStep, RandomChanges) {
  SearchBook services;
  Model* book = Model::GetInstance();
  book->SetMaxContactCount(2000);
  book->SetMaxBlackCount(200);
  FillBook(book, 120, 3);
  std::mt19937 rng(11);
  for (int step = 0; step < 150; ++step) {
    // Taken anew at each step because removals may empty the book, and NameAt needs at least one
    // contact.
    const size_t size = book->ContactListForRead().size();
    switch (rng() % 4) {
      case 0:
        // The result is not checked: the random names can repeat, and whether or not the add
        // succeeds the index must agree with the book. The same holds for the update below.
        book->AddContact(rng() % 5 ? "Friend" : "Blacklist",
                         Contact("R" + std::to_string(rng() % 1000), "0" + std::to_string(rng() % 500)));
        break;
      case 1:
        if (size) book->RemoveContact(NameAt(book, rng()));
        break;
      case 2:
        if (size) {
          ContactGeneralItemData c;
          const std::string name = NameAt(book, rng());
          ASSERT_TRUE(book->GetContactData(&c, name));
          c.m_strMobileNumber = "01" + std::to_string(rng() % 100);
          if (rng() % 2) c.m_strDisplayName = "a" + std::to_string(rng() % 1000);
          book->UpdateContactData(name, c);
        }
        break;
      default:
        // Both picks can be the same contact, so the list may name it twice.
        if (size) book->RemoveContactList({NameAt(book, rng()), NameAt(book, rng())});
        break;
    }
    // One check makes 130 full searches for 26 keys in five groups, plus the typed words, so it
    // runs only at steps 0, 25 and so on up to 125, and once more after the loop.
    if (step % 25 == 0) ExpectIndexMatchesScan(book);
  }
  ExpectIndexMatchesScan(book);
}

}  // namespace
