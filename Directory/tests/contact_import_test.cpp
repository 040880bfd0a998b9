// Contact import and export: the three formats, the export round trip,
// appending, limits, malformed files and paths read from files.
#include "contact_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Sorvel/mediafile.h"
#include "Sorvel/pathhider.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "test_helpers.h"

using namespace directory_test;
using NS_DIRECTORY::XPortCheckedPath;
using NS_DIRECTORY::XPortFactory;

namespace {

// Feeds contact files in three XML formats to the import, runs export, and compares the resulting
// book with expected text. Tests write a file to the path below and start an operation by number
// through XPortFactory::RunRequest, or call a format class directly. Small helpers turn groups and
// contacts into text, so order, names, rings and pictures are compared in one step. The fixture
// writes the media lists, the media files and the starting book before it creates the service
// doubles, and fetches the book last. Checks that nothing changed compare a snapshot of the book
// in memory together with its two files.
const char kXport[] = "/config/data/contact_xported.xml";

// Reads from the source tree, not through testkit. A missing file fails here without ending the
// test; otherwise its empty text could pass for one of the malformed inputs, because substr(0,
// 200) of an empty string is empty too.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(IMPORT_TEST_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return s.str();
}

// Both managers are singletons, so they are dropped before a test writes its folder lists and
// again after it. Otherwise folders known from one test could carry over into the next.
void ReleaseMedia() {
  NS_CU::CContactImageManager::ReleaseInstance();
  NS_CU::CRingFileManager::ReleaseInstance();
}

// One line per group ("name ring") and per contact (every field the export carries).
std::string Groups(const Model& m) {
  std::string s;
  // Follows the list's own order, so a comparison also checks where each group stands. The
  // brackets make an empty ring visible as [].
  for (const auto& g : m.GroupListForRead()) s += g->m_strDisplayName + " [" + g->m_strRing + "]\n";
  return s;
}
// An id without a group gives "?", so a contact left pointing at a removed group shows up in the
// compared text.
std::string GroupName(const Model& m, int id) {
  for (const auto& g : m.GroupListForRead())
    if (g->m_nGroupId == id) return g->m_strDisplayName;
  return "?";
}
// Empty numbers keep their slashes: Ann with office number 8 alone starts as "Ann 8//". The key
// follows the phone keypad, so Ann is 266: A is on 2 and n on 6. withLocalFields adds line,
// selected photo and favourite, which a replacing import does not bring back; leave it off when
// comparing with an imported book.
std::string Contacts(const Model& m, bool withLocalFields) {
  std::string s;
  for (const auto& c : m.ContactListForRead()) {
    s += c->m_strDisplayName + " " + c->m_strOfficeNumber + "/" + c->m_strMobileNumber + "/" +
         c->m_strOtherNumber + " ring[" + c->m_strRing + "] photo[" + c->m_strPhoto + "] key[" +
         c->m_strNameKey + "] in " + GroupName(m, c->m_nGroupId);
    if (withLocalFields)
      s += " line " + std::to_string(c->m_nLine) + " sel " + std::to_string(c->m_nSelectedPhoto) + " fav " +
           std::to_string(c->m_bFavorate);
    s += "\n";
  }
  return s;
}

// Each test starts from the groups All Contacts, Family and Blacklist, with Old (7) in Family and
// Ann (8) in All Contacts.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseMedia();
    // Resource: is readable but not writable, Config: is both, and imported rings go to Config:.
    // The path tests rely on these two prefixes and on the real folders behind them.
    testkit::WriteFile("/phone/resource/mediafile/ring_file_list.xml",
                       "<RootRing><Folder filter=\".wav\">"
                       "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                       "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder><Import filter=\".wav\"><Item path=\"Config:\"/></Import></RootRing>");
    testkit::WriteFile("/phone/resource/mediafile/contact_image_file_list.xml",
                       "<RootContactImage><Folder filter=\"\">"
                       "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder></RootContactImage>");
    testkit::WriteFile("/phone/resource/sysdata/sound/Ring1.wav", "r1");
    testkit::WriteFile("/data/userdata/sound/u.wav", "u");
    testkit::WriteFile("/data/userdata/contact-image/p.png", "p");
    // Family's ring is stored with a prefix. The book reports it as /data/userdata/sound/u.wav,
    // the form AppendingLeavesExistingNamesAlone looks for.
    testkit::WriteFile(kGroupFile,
                       "<root_group><group id_name='0' display_name='All Contacts' read_only='1'/>"
                       "<group id_name='2' display_name='Family' ring='Config:u.wav'/>"
                       "<group id_name='1' display_name='Blacklist' read_only='1'/></root_group>");
    // In the book's own file group_id_name holds a number, here 2 for Family. The files to import
    // in the tests below put the group's name in the same attribute.
    testkit::WriteFile(kContactFile,
                       "<root_contact><contact display_name='Old' office_number='7' group_id_name='2'/>"
                       "<contact display_name='Ann' office_number='8' group_id_name='0'/></root_contact>");
    // The doubles come before GetInstance, since the book exists only as long as they do.
    services.reset(new ServiceDoubles());
    book = Model::GetInstance();
    // Forgets what start-up sent, so the tests count notices of their own operations alone.
    services->platform.notices.clear();
  }
  void TearDown() override {
    services.reset();
    ReleaseMedia();
  }
  // Book in memory and both files, for "nothing changed" checks.
  std::string Snapshot() const {
    return Groups(*book) + Contacts(*book, true) + testkit::ReadFile(kGroupFile) +
           testkit::ReadFile(kContactFile);
  }

  std::unique_ptr<ServiceDoubles> services;
  // Not owned by the fixture, and not to be used after services.reset(): from then on there is no
  // book.
  Model* book = nullptr;
};

}  // namespace

// The cases run one after the other on the same book, so each import must also clear away what the
// one before left. After the second file, for example, neither Friends nor Ann may remain.
// Imported groups stand between All Contacts and Blacklist, which keep the first and last place.
TEST_F(Import, EachFormatImportsAsDescribed) {
  const std::string def = "/phone/resource/default/default_contact_image.png";
  struct Case {
    const char* fixture;
    std::string groups, contacts;
  } cases[] = {
      {"pragle.xml",
       "All Contacts []\nFriends [/data/userdata/sound/friends.wav]\nGolf []\nWork []\nBlacklist []\n",
       "Ann 101/102/103 ring[/data/userdata/sound/ann.wav] photo[" + def +
           "] key[266] in Friends\n"
           "Ben 201// ring[/phone/resource/sysdata/sound/ben.wav] photo[" +
           def +
           "] key[236] in Golf\n"
           "Cat 301// ring[] photo[" +
           def +
           "] key[228] in All Contacts\n"
           "Dan 401// ring[/phone/resource/sysdata/sound/Ring1.wav] photo[" +
           def +
           "] key[326] in Blacklist\n"
           "Eli 501// ring[] photo[" +
           def + "] key[354] in All Contacts\n"},
      {"quessa.xml", "All Contacts []\nTeam [/phone/resource/sysdata/sound/Ring1.wav]\nBlacklist []\n",
       "Al 1// ring[] photo[] key[25] in All Contacts\n"
       "Bo /2/ ring[] photo[/data/userdata/contact-image/bo.png] key[26] in Team\n"
       "Cy //3 ring[/data/userdata/sound/cy.wav] photo[] key[29] in All Contacts\n"
       "Di 4// ring[] photo[] key[34] in Blacklist\n"},
      {"ruvik.xml", "All Contacts []\nClub []\nOffice []\nBlacklist []\n",
       "Eva 11/12/13 ring[] photo[" + def +
           "] key[382] in Office\n"
           "Fay // ring[] photo[] key[329] in Club\n"
           "Gus // ring[/data/userdata/sound/gus.wav] photo[/data/userdata/contact-image/gus.png] key[487] "
           "in All "
           "Contacts\n"
           "Hal 14// ring[] photo[" +
           def + "] key[425] in Blacklist\n"},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(kXport, Fixture(c.fixture));
    // Without this, the 1720 notice of the previous round would satisfy the count below.
    services->platform.notices.clear();
    EXPECT_EQ(0, XPortFactory::RunRequest(0)) << c.fixture;
    EXPECT_EQ(c.groups, Groups(*book)) << c.fixture;
    EXPECT_EQ(c.contacts, Contacts(*book, false)) << c.fixture;
    EXPECT_GE(services->platform.Count(1720, 0), 1) << c.fixture;
    // The files hold the new book.
    EXPECT_EQ(std::string::npos, testkit::ReadFile(kContactFile).find("\"Old\"")) << c.fixture;
  }
  // The wrapper changes nothing.
  std::string wrapped = Fixture("ruvik.xml");
  // Inserting before the first root, not at position 0, leaves anything that precedes it at the
  // start of the file. The two sibling roots then sit inside a single outer element.
  wrapped.insert(wrapped.find("<root_group>"), "<omrik_contact>");
  wrapped += "</omrik_contact>\n";
  testkit::WriteFile(kXport, wrapped);
  // Taken from the book as the loop left it, so ruvik.xml has to stay the last case; with another
  // file last, this comparison would fail.
  const std::string unwrapped = Groups(*book) + Contacts(*book, false);
  EXPECT_EQ(0, XPortFactory::RunRequest(3));
  EXPECT_EQ(unwrapped, Groups(*book) + Contacts(*book, false));
}

TEST_F(Import, ExportThenReplacingImportGivesTheSameBook) {
  ASSERT_GE(book->AddGroup(Group("Work", "/data/userdata/sound/u.wav")), 0);
  ContactGeneralItemData c = Contact("Zoe", "1", "2", "3");
  c.m_strRing = "/phone/resource/sysdata/sound/Ring1.wav";
  c.m_strPhoto = "/data/userdata/contact-image/p.png";
  // Line and selected photo are set to values other than 0, so that the zeros checked after the
  // import show a loss and not a default.
  c.m_nLine = 3;
  c.m_nSelectedPhoto = 2;
  ASSERT_GE(book->AddContact("Work", c), 0);
  ASSERT_GE(book->AddContact("Blacklist", Contact("Spam", "666")), 0);
  ASSERT_TRUE(book->ToFavorateList({"Old"}));
  const std::string groups = Groups(*book);
  // A contact without a picture comes back with the list's first one, the
  // default picture - which is what the book shows for no picture anyway.
  const std::string contacts = Ressic_TranslateString(
      Contacts(*book, false), "photo[]", "photo[/phone/resource/default/default_contact_image.png]");
  // Proves that the two fields really were in the book before the export; otherwise the checks for
  // 0 further down would show nothing.
  ASSERT_NE(std::string::npos, Contacts(*book, true).find("line 3 sel 2"));

  ASSERT_EQ(0, XPortFactory::RunRequest(1));  // export to the default path
  const std::string exported = testkit::ReadFile(kXport);
  EXPECT_NE(std::string::npos, exported.find("<root_group>"));
  ASSERT_TRUE(book->RemoveContact("Zoe"));  // the book changes after the export ...
  // Old belongs to Family, so the comparison below also shows that the import puts a contact back
  // into a group it had to create again.
  ASSERT_TRUE(book->RemoveGroup("Family"));

  ASSERT_EQ(0, XPortFactory::RunRequest(0));  // ... and the replacing import restores it
  EXPECT_EQ(groups, Groups(*book));
  EXPECT_EQ(contacts, Contacts(*book, false));
  // What the format does not carry: line, selected photo, favourites.
  for (const auto& item : book->ContactListForRead()) {
    EXPECT_EQ(0, item->m_nLine) << item->m_strDisplayName;
    EXPECT_EQ(0, item->m_nSelectedPhoto) << item->m_strDisplayName;
    EXPECT_FALSE(item->m_bFavorate) << item->m_strDisplayName;
  }
  // Old was the one favourite, so the count drops to 0. Spam still counts as blacklisted, because
  // membership of the blacklist travels with the group.
  EXPECT_EQ(0, book->GetCurrentFavorateCount());
  EXPECT_EQ(1, book->GetCurrentBlackCount());
}

// A name already in the book wins over the file. Old keeps 7 and Family although the file says 999
// and Club, and Family keeps its ring although the file gives an empty one. New names are added:
// Club is created, and New joins the Family that was there before.
TEST_F(Import, AppendingLeavesExistingNamesAlone) {
  testkit::WriteFile(
      kXport,
      "<root_group><group display_name='Family' ring=''/><group display_name='Club'/></root_group>"
      "<root_contact><contact display_name='Old' office_number='999' group_id_name='Club'/>"
      "<contact display_name='New' office_number='5' group_id_name='Family'/></root_contact>");
  const std::string familyBefore = Groups(*book);
  ASSERT_EQ(0, XPortFactory::RunRequest(2));
  EXPECT_EQ("Ann|New|Old", ContactNames(*book));
  EXPECT_EQ("7", FindContact(*book, "Old")->m_strOfficeNumber);
  EXPECT_EQ("Family", GroupName(*book, FindContact(*book, "Old")->m_nGroupId));
  EXPECT_EQ("Family", GroupName(*book, FindContact(*book, "New")->m_nGroupId));
  EXPECT_EQ("All Contacts|Club|Family|Blacklist", GroupNames(*book));
  EXPECT_NE(std::string::npos, Groups(*book).find("Family [/data/userdata/sound/u.wav]"));  // ring kept
}

// An import must read and check the whole file before it touches the book. The export cut after
// the groups tests this best: <root_contact> has 14 characters, so the cut 20 past its start
// leaves the group part complete and the contacts broken. Code that applied groups while reading
// would already have replaced them.
TEST_F(Import, MalformedFileChangesNothing) {
  std::string exported;
  ASSERT_EQ(0, XPortFactory::ExportToPath("/tmp/full.xml"));
  exported = testkit::ReadFile("/tmp/full.xml");
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"truncated export", exported.substr(0, exported.size() * 2 / 3)},
      {"export cut after the groups", exported.substr(0, exported.find("<root_contact>") + 20)},
      {"mismatched tags", "<root_group><group display_name='A'></grp></root_group>"},
      {"first format without its root", "<contactDta><groupinfo/></contactDta>"},
      {"second format truncated", Fixture("quessa.xml").substr(0, 200)},
      {"first format truncated", Fixture("pragle.xml").substr(0, 300)},
      {"not XML", "Name,Office\nX,1\n"},
      {"empty", ""},
  };
  // Taken once for all eight inputs and four operations, so a change made by any of the 32 runs
  // also shows in those that follow.
  const std::string before = Snapshot();
  for (const Case& c : cases) {
    testkit::WriteFile(kXport, c.content);
    // Operation 1 is left out because it exports and would overwrite the malformed file.
    for (int op : {0, 2, 3, 4}) {
      services->platform.notices.clear();
      EXPECT_EQ(1, XPortFactory::RunRequest(op)) << c.what << " op " << op;
      EXPECT_EQ(before, Snapshot()) << c.what << " op " << op;
      // A refused file must not announce a changed book either.
      EXPECT_EQ(0, services->platform.Count(1720, 0)) << c.what << " op " << op;
    }
  }
  // A direct call of a format's frame validates first as well.
  testkit::WriteFile(kXport, exported.substr(0, exported.size() / 2));
  NS_DIRECTORY::CXPortRuvik ruvik;
  EXPECT_EQ(1, ruvik.Import(kXport, false, false, false));
  EXPECT_EQ(before, Snapshot());
}

TEST_F(Import, PathsFromFilesStayInTheirFolders) {
  // The link lies in the ring folder but leads out of it, so comparing the text of the path is not
  // enough: the link has to be followed. Real gives the place on disk, which symlink needs.
  ASSERT_EQ(0, symlink("/etc/hostname", testkit::Real("/data/userdata/sound/link.wav").c_str()));
  testkit::WriteFile("/tmp/outside.png", "x");
  ASSERT_EQ(0, symlink(testkit::Real("/tmp/outside.png").c_str(),
                       testkit::Real("/data/userdata/contact-image/out.png").c_str()));
  // An empty kept means the path is refused. An accepted path comes back absolute and tidied, so
  // /data/userdata/x/../sound/u.wav becomes /data/userdata/sound/u.wav. The file must lie directly
  // in a folder of its own kind: sub/x.wav is refused, and so is a picture offered as a ring. It
  // need not exist, as later.wav shows.
  struct Case {
    std::string text;
    int kind;
    std::string kept;
  } cases[] = {
      {"Config:../../x", PH_FILE_RING, ""},
      {"Config:sub/x.wav", PH_FILE_RING, ""},
      {"/etc/passwd", PH_FILE_RING, ""},
      {"../data/userdata/sound/u.wav", PH_FILE_RING, ""},
      {"/data/userdata/sound/../../../etc/passwd", PH_FILE_RING, ""},
      {"/data/userdata/sound/link.wav", PH_FILE_RING, ""},
      {"/data/userdata/contact-image/out.png", PH_FILE_CONTACT_IMAGE, ""},
      {"/data/userdata/contact-image/p.png", PH_FILE_RING, ""},  // a folder of another kind
      {"Config:u.wav", PH_FILE_RING, "/data/userdata/sound/u.wav"},
      {"Resource:later.wav", PH_FILE_RING, "/phone/resource/sysdata/sound/later.wav"},
      {"/data/userdata/sound/./u.wav", PH_FILE_RING, "/data/userdata/sound/u.wav"},
      {"/data/userdata/x/../sound/u.wav", PH_FILE_RING, "/data/userdata/sound/u.wav"},
      {"Config:p.png", PH_FILE_CONTACT_IMAGE, "/data/userdata/contact-image/p.png"},
      {"", PH_FILE_RING, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kept, XPortCheckedPath(c.text, c.kind)) << c.text;

  // Through an import of each format.
  testkit::WriteFile(kXport,
                     "<root_group><group display_name='G' ring='/etc/passwd'/></root_group><root_contact>"
                     "<contact display_name='R1' ring='Config:../../x' default_photo='/etc/passwd'/>"
                     "<contact display_name='R2' ring='/etc/passwd'/></root_contact>");
  // A refused path costs the contact its ring or picture, not its place in the book: the import
  // still returns 0, and R1 and R2 are found below.
  ASSERT_EQ(0, XPortFactory::RunRequest(0));
  EXPECT_EQ("All Contacts []\nG []\nBlacklist []\n", Groups(*book));
  EXPECT_EQ("", FindContact(*book, "R1")->m_strRing);
  EXPECT_EQ("", FindContact(*book, "R1")->m_strPhoto);
  EXPECT_EQ("", FindContact(*book, "R2")->m_strRing);
  // This sample and the next share the root contactData, so the root alone does not tell these two
  // formats apart; their attribute names differ, as in sRingFile here and sRing there.
  testkit::WriteFile(
      kXport,
      "<contactData><group sGroupName='Q'><contact sLocalRename='Q1' sRingFile='Config:../../x' "
      "sImagePath='/etc/passwd'/></group></contactData>");
  ASSERT_EQ(0, XPortFactory::RunRequest(0));
  EXPECT_EQ("", FindContact(*book, "Q1")->m_strRing);
  EXPECT_EQ("", FindContact(*book, "Q1")->m_strPhoto);
  // P2 uses an allowed prefix, but its 300 letters exceed the 255 bytes that Linux file systems
  // usually allow for a name. The contact is kept with an empty ring.
  testkit::WriteFile(kXport,
                     "<contactData><group><contact sDisplayName='P1' sRing='/etc/passwd'/>"
                     "<contact sDisplayName='P2' sRing='Config:" +
                         std::string(300, 'a') + "'/></group></contactData>");
  ASSERT_EQ(0, XPortFactory::RunRequest(0));
  EXPECT_EQ("", FindContact(*book, "P1")->m_strRing);
  EXPECT_EQ("", FindContact(*book, "P2")->m_strRing);
}

// Without the capacity check, an import fills the book up to its limit, drops the rest and still
// returns 0. With operation 4 the same file is refused and nothing is taken from it.
TEST_F(Import, GroupAndBlacklistLimits) {
  std::string black = "<contactData><group sGroupName='Black List'>";
  // Counting from 100 gives all names three digits, so sorting keeps them in file order. With room
  // for 30, b100 to b129 get in and b130 is the first left out.
  for (int i = 0; i < 32; ++i) black += "<contact sLocalRename='b" + std::to_string(100 + i) + "'/>";
  black += "</group></contactData>";
  testkit::WriteFile(kXport, black);
  ASSERT_EQ(0, XPortFactory::RunRequest(0));
  EXPECT_EQ(30, book->GetCurrentBlackCount());
  EXPECT_EQ(nullptr, FindContact(*book, "b130"));

  std::string groups = "<root_group>";
  for (int i = 0; i < 60; ++i) groups += "<group display_name='g" + std::to_string(100 + i) + "'/>";
  groups += "</root_group>";
  testkit::WriteFile(kXport, groups);
  ASSERT_EQ(0, XPortFactory::RunRequest(3));
  EXPECT_EQ(50, book->GetCurrentGroupCount());  // the two fixed ones and 48 of the file
  // Even in a full book the blacklist keeps the last place.
  EXPECT_EQ("Blacklist", book->GroupListForRead().back()->m_strDisplayName);

  // With the capacity check the same files are refused whole.
  struct Case {
    // The code tells which limit was hit: 4 for too many blacklisted contacts, 2 for too many
    // groups.
    std::string content;
    int code;
  } cases[] = {{black, 4}, {groups, 2}};
  for (const Case& c : cases) {
    testkit::WriteFile(kXport, c.content);
    const std::string before = Snapshot();
    EXPECT_EQ(c.code, XPortFactory::RunRequest(4));
    EXPECT_EQ(before, Snapshot());
  }
}

TEST_F(Import, RefusedWhileReloadingAndOtherResults) {
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());  // the test reloader holds the reload open
  testkit::WriteFile(kXport, Fixture("ruvik.xml"));
  const std::string before = Snapshot();
  services->platform.notices.clear();
  // The reload is checked before the operation number is looked at: export (1) and the unknown 9
  // get 12 just like the imports.
  for (int op : {0, 1, 2, 3, 4, 9}) EXPECT_EQ(12, XPortFactory::RunRequest(op)) << op;
  EXPECT_EQ(12, XPortFactory::ImportByPath(kXport, false, false, false));
  EXPECT_EQ(before, Snapshot());
  EXPECT_TRUE(services->platform.notices.empty());
  NS_DIRECTORY::LocalReloadResult failed;
  // Delivers a result to end the reload held open above. From here on requests are carried out
  // again, as the 0 for operation 9 shows.
  book->OnLocalReloadResult(failed);

  services->platform.notices.clear();
  EXPECT_EQ(0, XPortFactory::RunRequest(9));  // no operation: 0 and 1720
  EXPECT_EQ(1, services->platform.Count(1720, 0));
  EXPECT_TRUE(qyx::TraceContains("--Local contact: begin to xport contact. (9)"));
  testkit::WriteFile(kXport, "<phonebook/>");
  EXPECT_EQ(1, XPortFactory::ImportByPath(nullptr, false, false, false));
  // The formats answer an empty path with different codes, 7 here and 1 for the next, so a caller
  // cannot rely on one value.
  EXPECT_EQ(7, NS_DIRECTORY::CXPortRuvik().Import(""));
  EXPECT_EQ(1, NS_DIRECTORY::CXPortQuessa().Import(""));
  EXPECT_EQ(before, Snapshot());
  // Resetting early is fine for TearDown, since resetting an empty unique_ptr does nothing. With
  // no book, import and export fail with different codes, 17 and 1.
  services.reset();  // no book
  testkit::WriteFile(kXport, Fixture("ruvik.xml"));
  EXPECT_EQ(17, XPortFactory::ImportByPath(nullptr, false, false, false));
  EXPECT_EQ(1, XPortFactory::ExportToPath(nullptr));
}
