// The book's files: the seed, the first contact file, round trips, the
// order of groups and contacts, repairs on loading and damaged files.
#include <gtest/gtest.h>

#include "Sorvel/rerror.h"
#include "qyx/trace.h"
#include "test_helpers.h"
#include "testkit/content.h"

using namespace directory_test;

namespace {

const char kSeed[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<root_group>\n"
    "    <group id_name=\"0\" display_name=\"All Contacts\" ring=\"\" read_only=\"1\" />\n"
    "    <group id_name=\"1\" display_name=\"Blacklist\" ring=\"\" read_only=\"1\" />\n"
    "    <group id_name=\"2\" display_name=\"Company\" ring=\"\" read_only=\"0\" />\n"
    "    <group id_name=\"3\" display_name=\"Family\" ring=\"\" read_only=\"0\" />\n"
    "    <group id_name=\"4\" display_name=\"Friend\" ring=\"\" read_only=\"0\" />\n"
    "</root_group>\n";

TEST(ContactFiles, FreshRootGetsSeedGroupsAndFirstContactCreatesTheContactFile) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  EXPECT_EQ(testkit::ReadFile(kGroupFile), kSeed);
  EXPECT_EQ(GroupNames(*book), "All Contacts|Company|Family|Friend|Blacklist");
  EXPECT_FALSE(testkit::Exists(kContactFile));
  EXPECT_EQ(services.platform.notices.size(), 0u);  // the seed is not a repair

  EXPECT_EQ(book->AddGroup(Group("Work")), 4);  // new group gets id 5
  EXPECT_EQ(book->MyGName2Id("Work"), 5);

  testkit::WriteFile("/data/userdata/sound/bell.wav", "RIFF");
  ContactGeneralItemData c = Contact("Ann & \"Bo\"", "100", "200", "300");
  c.m_strRing = "/data/userdata/sound/bell.wav";
  c.m_strPhoto = "/phone/custom.png";  // cannot be hidden: stored as it is
  c.m_nLine = 2;
  c.m_nSelectedPhoto = 3;
  ASSERT_GE(book->AddContact("Family", c), 0);
  const std::string file = testkit::ReadFile(kContactFile);
  EXPECT_EQ(
      file.rfind("<?xml version='1.0' encoding='utf-8' ?>\n<root_contact>\n\t<contact display_name=", 0), 0u)
      << file;
  EXPECT_NE(file.find("ring=\"Config:bell.wav\""), std::string::npos);
  EXPECT_NE(file.find("group_id_name=\"3\""), std::string::npos);
  EXPECT_NE(file.find("&amp;"), std::string::npos);

  // It parses back to the same record.
  Model::ReleaseInstance();
  book = Model::GetInstance();
  const Model::ItemData* r = FindContact(*book, "Ann & \"Bo\"");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_strOfficeNumber, "100");
  EXPECT_EQ(r->m_strMobileNumber, "200");
  EXPECT_EQ(r->m_strOtherNumber, "300");
  EXPECT_EQ(r->m_strRing, "/data/userdata/sound/bell.wav");
  EXPECT_EQ(r->m_strPhoto, "/phone/custom.png");
  EXPECT_EQ(r->m_nLine, 2);
  EXPECT_EQ(r->m_nSelectedPhoto, 3);
  EXPECT_EQ(r->m_nGroupId, 3);
  ContactGeneralItemData out;
  ASSERT_TRUE(book->MyID2CGID(&out, *r));
  EXPECT_EQ(out.m_strGroupName, "Family");
}

TEST(ContactFiles, AttributesReadAsThePartsSay) {
  ServiceDoubles services;
  testkit::WriteFile(kGroupFile, kSeed);
  testkit::WriteFile(
      kContactFile,
      "<root_contact>"
      "<contact display_name=\"Zed\" is_favorate=\"2\" name_index=\"000\" ring=\"Config:a.wav\"/>"
      "<contact display_name=\"Amy\" group_id_name=\"77\" is_favorate=\"1\"/>"
      "<contact display_name=\"Amy\" office_number=\"dup\"/>"
      "</root_contact>");
  Model* book = Model::GetInstance();
  EXPECT_EQ(ContactNames(*book), "Amy|Zed");
  const Model::ItemData* zed = FindContact(*book, "Zed");
  EXPECT_EQ(zed->m_nGroupId, 0);
  EXPECT_FALSE(zed->m_bFavorate);
  EXPECT_EQ(zed->m_strNameKey, "933");  // follows the name, not name_index
  EXPECT_EQ(zed->m_strRing, "/data/userdata/sound/a.wav");
  const Model::ItemData* amy = FindContact(*book, "Amy");
  EXPECT_EQ(amy->m_nGroupId, 0);  // its group does not exist
  EXPECT_TRUE(amy->m_bFavorate);
  EXPECT_TRUE(amy->m_strOfficeNumber.empty());  // the first of two wins
  EXPECT_EQ(book->GetCurrentFavorateCount(), 1);
  EXPECT_TRUE(testkit::ReadFile(kContactFile).find("dup") != std::string::npos);  // not rewritten by a load
}

struct OrderCase {
  const char* groupFile;
  std::vector<std::string> addGroups;
  std::vector<int> groupPositions;
  const char* groupOrder;
  int notices1720;  // from the load
};

// Readable case names in test listings.
[[maybe_unused]] void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.groupOrder; }

class GroupOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GroupOrder, GroupsAreOrderedAndRepairedGroupFileIsRewrittenOnce) {
  const OrderCase& tc = GetParam();
  ServiceDoubles services;
  if (tc.groupFile) testkit::WriteFile(kGroupFile, tc.groupFile);
  Model* book = Model::GetInstance();
  EXPECT_EQ(services.platform.Count(1720, 0), tc.notices1720);
  for (size_t i = 0; i < tc.addGroups.size(); ++i)
    EXPECT_EQ(book->AddGroup(Group(tc.addGroups[i])), tc.groupPositions[i]) << tc.addGroups[i];
  EXPECT_EQ(GroupNames(*book), tc.groupOrder);
  // What is in memory is what a reload finds.
  Model::ReleaseInstance();
  EXPECT_EQ(GroupNames(*Model::GetInstance()), tc.groupOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupOrder,
    ::testing::Values(
        OrderCase{
            nullptr, {"Work", "Aunts"}, {4, 1}, "All Contacts|Aunts|Company|Family|Friend|Work|Blacklist", 0},
        OrderCase{"<root_group><group id_name=\"1\" display_name=\"x\"/><group display_name=\"Friends\"/>"
                  "<group id_name=\"7\" display_name=\"beta\"/><group id_name=\"8\" display_name=\"Alpha\"/>"
                  "</root_group>",
                  {"alphabet"},
                  {2},
                  "All Contacts|Alpha|alphabet|beta|Blacklist",
                  1},
        OrderCase{"<root_group><group id_name=\"3\" display_name=\"Family\"/></root_group>",
                  {},
                  {},
                  "All Contacts|Family|Blacklist",
                  1}));

// A group of another id holding a fixed group's name never takes that name
// from group 0 or 1, wherever it stands: it is the one left out (as any
// group whose name is taken), and the book saved and loaded again is the
// same book.
TEST(ContactFiles, FixedGroupsKeepTheirNamesAgainstAClashingGroup) {
  const struct {
    const char* file;
    const char* order;
  } kCases[] = {
      {"<root_group><group id_name=\"8\" display_name=\"All Contacts\"/><group id_name=\"0\" "
       "display_name=\"All Contacts\" read_only=\"1\"/><group id_name=\"2\" display_name=\"Work\"/>"
       "<group id_name=\"1\" display_name=\"Blacklist\" read_only=\"1\"/></root_group>",
       "All Contacts|Work|Blacklist"},
      {"<root_group><group id_name=\"9\" display_name=\"Blacklist\"/><group id_name=\"1\" "
       "display_name=\"Enemies\"/><group id_name=\"0\" display_name=\"Friends\"/>"
       "<group id_name=\"3\" display_name=\"All Contacts\"/></root_group>",
       "All Contacts|Blacklist"},
      {"<root_group><group id_name=\"5\" display_name=\"All Contacts\"/><group id_name=\"6\" "
       "display_name=\"Blacklist\"/></root_group>",
       "All Contacts|Blacklist"},
  };
  for (const auto& tc : kCases) {
    SCOPED_TRACE(tc.file);
    ServiceDoubles services;
    testkit::WriteFile(kGroupFile, tc.file);
    testkit::WriteFile(kContactFile,
                       "<root_contact><contact display_name=\"Ann\" group_id_name=\"1\"/></root_contact>");
    for (int round = 0; round < 2; ++round) {
      Model* book = Model::GetInstance();
      EXPECT_EQ(book->MyGName2Id("All Contacts"), 0);
      EXPECT_EQ(book->MyGName2Id("Blacklist"), 1);
      EXPECT_EQ(GroupNames(*book), tc.order);
      EXPECT_EQ(book->GetCurrentBlackCount(), 1);
      if (round == 0) {
        ASSERT_GE(book->AddContact("All Contacts", Contact("Bo")), 0);
      }
      Model::ReleaseInstance();
    }
  }
}

// The book holds UTF-8 text. A file declaring another encoding is read as
// ISO-8859-1: a character written as it is and the same character written
// as a reference give the same name, and it is the name a restart finds.
TEST(ContactFiles, FileDeclaringLatin1GivesTheNamesARestartGives) {
  const struct {
    const char* written;
    const char* name;
  } kCases[] = {
      {"K\xF6ln", "K\xC3\xB6ln"},
      {"K&#xF6;ln", "K\xC3\xB6ln"},
      {"K&#246;ln", "K\xC3\xB6ln"},
      {"L&#x82;tin", "L\xC2\x82tin"},
      {"\x82&#x4E2D;", "\xC2\x82\xE4\xB8\xAD"},
  };
  for (const auto& tc : kCases) {
    SCOPED_TRACE(tc.written);
    ServiceDoubles services;
    const std::string decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    testkit::WriteFile(kGroupFile, decl +
                                       "<root_group><group id_name=\"0\" display_name=\"All Contacts\"/>"
                                       "<group id_name=\"2\" display_name=\"G " +
                                       tc.written + "\"/></root_group>");
    testkit::WriteFile(kContactFile, decl + "<root_contact><contact display_name=\"" + tc.written +
                                         "\" group_id_name=\"2\"/></root_contact>");
    const std::string group = std::string("G ") + tc.name;
    for (int round = 0; round < 2; ++round) {
      Model* book = Model::GetInstance();
      EXPECT_EQ(book->GetCurrentContactCount(), round + 1);
      EXPECT_EQ(GroupNames(*book), "All Contacts|" + group + "|Blacklist");
      const Model::ItemData* c = FindContact(*book, tc.name);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->m_nGroupId, 2);
      if (round == 0) {
        ASSERT_GE(book->AddContact(group, Contact("Zed")), 0);  // written as UTF-8
      }
      Model::ReleaseInstance();
    }
  }
}

TEST(ContactFiles, ContactsAreOrderedByNamePrefix) {
  ServiceDoubles services;
  Model* book = Model::GetInstance();
  for (const char* n : {"Annabel", "Ann", "bob", "Zoe"})
    ASSERT_GE(book->AddContact("All Contacts", Contact(n)), 0);
  EXPECT_EQ(book->AddContact("All Contacts", Contact("Anna")), 2);  // after Ann, before Annabel (counted)
  EXPECT_EQ(ContactNames(*book), "Ann|Anna|Annabel|bob|Zoe");
  EXPECT_EQ(book->AddContact("Family", Contact("Bea")), 0);  // no Family contact before it
  EXPECT_EQ(book->AddContact("Family", Contact("Carl")), 1);
}

TEST(ContactFiles, DamagedContactFileIsKeptAsideNotOverwritten) {
  ServiceDoubles services;
  const std::string damaged = "<root_contact><contact display_name=\"Lost\"";
  testkit::WriteFile(kContactFile, damaged);
  qyx::TraceClear();
  Model* book = Model::GetInstance();
  EXPECT_TRUE(qyx::TraceContains("damaged file [/config/data/contact_list.xml] kept as"));
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(std::string(kContactFile) + ".bad"), damaged));
  ASSERT_GE(book->AddContact("All Contacts", Contact("New")), 0);
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(std::string(kContactFile) + ".bad"), damaged));
  EXPECT_NE(testkit::ReadFile(kContactFile).find("New"), std::string::npos);
}

// Not reseeded, kept aside, and the book still has its fixed groups, so a
// contact can be added at once (and the group file is written again).
TEST(ContactFiles, DamagedGroupFileIsNotReseededButKeptAside) {
  ServiceDoubles services;
  testkit::WriteFile(kGroupFile, "<root_group><group");
  Model* book = Model::GetInstance();
  EXPECT_EQ(book->GetCurrentGroupCount(), 2);
  EXPECT_EQ(book->MyGName2Id("All Contacts"), 0);
  EXPECT_EQ(book->MyGName2Id("Blacklist"), 1);
  EXPECT_EQ(book->MyGName2Id("Family"), -1);
  EXPECT_EQ(testkit::ReadFile(std::string(kGroupFile) + ".bad"), "<root_group><group");
  EXPECT_GE(book->AddContact("All Contacts", Contact("X")), 0);
  EXPECT_GE(book->AddContact("Blacklist", Contact("Y")), 0);
  EXPECT_EQ(testkit::ReadFile(std::string(kGroupFile) + ".bad"), "<root_group><group");
}

}  // namespace
