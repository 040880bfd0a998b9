// Loading the contact file into the book: the order, the refusals and the
// call-history updates must be those of inserting the contacts one after
// the other in file order, for books of many sizes, with names that differ
// only in case, share prefixes, repeat exactly, are empty or not ASCII.
#include <gtest/gtest.h>

#include <random>

#include "Sorvel/rerror.h"
#include "ressic/ressic.h"
#include "test_helpers.h"
#include "testkit/xml_text.h"

using namespace directory_test;

namespace {

struct FileContact {
  std::string name, office;
  int group;
};

// The insertion rule, one contact at a time: the limits first, then the
// empty name, then the duplicate name; the new contact goes before the
// first one whose name does not sort before it.
struct Reference {
  std::vector<FileContact> book;
  std::vector<std::string> logged;  // call-history updates, in order
  int lastError = 0;

  void Load(const std::vector<FileContact>& file, const std::vector<int>& groups, int maxContacts,
            int maxBlack) {
    int black = 0;
    for (FileContact c : file) {
      if (std::find(groups.begin(), groups.end(), c.group) == groups.end()) c.group = 0;
      const int current = static_cast<int>(book.size()) - black;
      if (c.group == 1 ? black >= maxBlack : current >= maxContacts) {
        lastError = c.group == 1 ? -8 : -7;
        continue;
      }
      if (c.name.empty()) {
        lastError = -100;
        continue;
      }
      if (std::any_of(book.begin(), book.end(), [&](const FileContact& e) { return e.name == c.name; })) {
        lastError = -2;
        continue;
      }
      auto it = book.begin();
      while (it != book.end() &&
             Ressic_StringCompare(it->name, c.name, 0, static_cast<int>(c.name.size()), false) < 0)
        ++it;
      book.insert(it, c);
      if (c.group == 1) ++black;
      logged.push_back(c.name);
    }
  }
};

void WriteContactFile(const std::vector<FileContact>& file) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<root_contact>\n";
  for (const FileContact& c : file)
    xml += "<contact display_name=\"" + testkit::XmlAttrEscape(c.name) + "\" office_number=\"" + c.office +
           "\" group_id_name=\"" + std::to_string(c.group) + "\" />\n";
  xml += "</root_contact>\n";
  testkit::WriteFile(kContactFile, xml);
}

// Names of several lengths, cases and alphabets; some repeat exactly, some
// only in case, some are prefixes of others; groups include unknown ids and
// more blacklisted contacts than the book takes.
std::vector<FileContact> MakeFile(int n, unsigned seed) {
  const char* stems[] = {"ann",    "Ann",   "ANN",   "Anna",  "annabel", "Bo", "bob",
                         "Émile",  "émile", "Zoë",   "Борис", "борис",   "李", "O'Neil",
                         "o neil", "  x",   "Ärzte", "a&b",   "Z",       "zz", "\"q\""};
  std::mt19937 rng(seed);
  std::vector<FileContact> file;
  for (int i = 0; i < n; ++i) {
    FileContact c;
    const int kind = static_cast<int>(rng() % 10);
    c.name = stems[rng() % (sizeof stems / sizeof *stems)];
    if (kind < 6) c.name += " " + std::to_string(rng() % (n / 2 + 1));  // many exact repeats
    if (kind == 9 && rng() % 4 == 0) c.name.clear();
    c.office = "0" + std::to_string(rng() % 100000);
    const int g = static_cast<int>(rng() % 12);
    c.group = g < 2 ? 1 : (g == 11 ? 42 : 2 + g % 3);  // 42 names no group
    file.push_back(c);
  }
  return file;
}

struct LoadCase {
  int contacts;
  int maxContacts;  // -1: the book's own limits on start-up
  int maxBlack;
};

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, OrderRefusalsAndCallHistoryAreThoseOfOneInsertAfterTheOther) {
  const LoadCase& tc = GetParam();
  ServiceDoubles services;
  const std::vector<FileContact> file = MakeFile(tc.contacts, 1234u + tc.contacts);
  WriteContactFile(file);
  Sorvel_SetErrorId(0);
  Model* book = Model::GetInstance();
  if (tc.maxContacts >= 0) {
    book->SetMaxContactCount(tc.maxContacts);
    book->SetMaxBlackCount(tc.maxBlack);
    services.callLog.updates.clear();
    Sorvel_SetErrorId(0);
    book->ReloadContactXml();
  }
  Reference ref;
  ref.Load(file, {0, 1, 2, 3, 4}, book->GetMaxContactCount(), book->GetMaxBlackCount());

  std::vector<std::string> names, refNames;
  std::vector<int> groups, refGroups;
  for (const auto& c : book->ContactListForRead()) {
    names.push_back(c->m_strDisplayName);
    groups.push_back(c->m_nGroupId);
  }
  for (const FileContact& c : ref.book) {
    refNames.push_back(c.name);
    refGroups.push_back(c.group);
  }
  ASSERT_EQ(names, refNames);
  EXPECT_EQ(groups, refGroups);
  int black = 0;
  for (int g : refGroups) black += g == 1;
  EXPECT_EQ(book->GetCurrentBlackCount(), black);
  EXPECT_EQ(book->GetCurrentContactCount(), static_cast<int>(refNames.size()) - black);
  if (ref.lastError != 0) {
    EXPECT_EQ(Sorvel_GetErrorInfo(), Sorvel_RGetStringByErrorId(ref.lastError));
  }

  std::vector<std::string> logged;
  for (const CallLogUpdateData& u : services.callLog.updates) logged.push_back(u.m_strDisplayName);
  EXPECT_EQ(logged, ref.logged);
  // Loading writes nothing and tells the GUI nothing.
  EXPECT_TRUE(services.platform.notices.empty());
  EXPECT_FALSE(book->IsContactDirty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Load,
                         ::testing::Values(LoadCase{0, -1, -1}, LoadCase{1, -1, -1}, LoadCase{40, -1, -1},
                                           LoadCase{1500, -1, -1}, LoadCase{3000, 2000, 100},
                                           LoadCase{400, 50, 3}));

TEST(Load, ReloadIntoABookThatIsNotEmptyKeepsTheInsertionRule) {
  ServiceDoubles services;
  WriteContactFile({{"b", "1", 2}, {"B", "2", 2}, {"a", "3", 3}});
  Model* book = Model::GetInstance();
  EXPECT_EQ(ContactNames(*book), "a|B|b");
  ASSERT_TRUE(book->ReloadContactXml());
  EXPECT_EQ(ContactNames(*book), "a|B|b");
  EXPECT_EQ(services.callLog.resets, 1);  // the reload cleared the names first
}

}  // namespace
