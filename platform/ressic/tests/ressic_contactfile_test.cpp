/*
 * Tests the recognition of contact files and the capacity check against small XML texts. Both
 * tests walk a table: each row's content is written to one logical path, the function under test
 * reads it back from there, and the row's description is printed on a mismatch. Expected values
 * are plain numbers rather than the enum names, so renumbering the codes would show up here.
 * Failures that need no content, such as a missing file, follow after the tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "ressic/ressic.h"
#include "testkit/temp_root.h"

namespace {

const char kPath[] = "/config/data/contact_xported.xml";

// Builds n elements named c0 to c(n-1), each with `extra` as further attributes. The names restart
// at c0 in every call, so two calls with the same attribute overlap; this matters because the
// check counts a name once.
std::string Contacts(const char* element, const char* nameAttr, int n, const std::string& extra = "") {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += std::string("<") + element + " " + nameAttr + "=\"c" + std::to_string(i) + "\" " + extra + "/>";
  return s;
}

}  // namespace

// The rows go from each format's full shape down to its smallest sign: a group with sGroupName
// alone is enough for type 1, and a contactData without marks is type 0. The row with marks of
// both formats must give -1, not the first match. The closing rows fail before any type is looked
// for, or have a root of another name.
TEST(RessicContactFile, TypeByTopLevelElementsAndAttributes) {
  struct Case {
    const char* what;
    std::string content;
    int type;
  } cases[] = {
      {"first older format",
       "<contactData><groupinfo><group name='A'/></groupinfo>"
       "<group><contact sDisplayName='x' group='A'/></group></contactData>",
       0},
      {"first older format, contacts only",
       "<contactData><group><contact sDisplayName='x'/></group></contactData>", 0},
      {"empty contactData", "<contactData/>", 0},
      {"second older format",
       "<contactData><group sGroupName='A'><contact sLocalRename='x'/></group></contactData>", 1},
      {"second older format, group only", "<contactData><group sGroupName='A'/></contactData>", 1},
      {"marks of both older formats",
       "<contactData><group sGroupName='A'><contact sDisplayName='x'/></group>"
       "</contactData>",
       -1},
      {"current format, as exported",
       "<?xml version='1.0' encoding='utf-8'?><root_group><group display_name='A'/>"
       "</root_group><root_contact/>",
       2},
      {"current format, contacts only", "<root_contact><contact display_name='x'/></root_contact>", 2},
      {"current format, wrapped", "<omrik_contact><root_group/><root_contact/></omrik_contact>", 2},
      {"unknown root", "<phonebook><contact/></phonebook>", -1},
      {"truncated", "<root_group><group display_name='A'/>", -1},
      {"mismatched closing tag", "<root_group><group></grp></root_group>", -1},
      {"not XML", "name,number\nx,1\n", -1},
      {"empty file", "", -1},
  };
  // Every row uses the same path, so a row must be written immediately before it is checked.
  for (const Case& c : cases) {
    testkit::WriteFile(kPath, c.content);
    EXPECT_EQ(c.type, Ressic_ParseContactFileType(kPath)) << c.what;
  }
  // A missing file and an empty path end in the same -1 as unknown content; callers cannot tell
  // them apart by the result.
  EXPECT_EQ(-1, Ressic_ParseContactFileType("/config/data/missing.xml"));
  EXPECT_EQ(-1, Ressic_ParseContactFileType(""));
}

// Each row exceeds one limit at most, so the order in which limits are checked does not affect the
// expected code. The full book names all four groups, but the two fixed ones are not counted
// twice: 2 new + 2 fixed = 4, which just fits. With the contact's group "New" it becomes 5 and
// gives code 2. Three contacts in Blacklist leave the other contacts at 0 and exceed the blacklist
// limit of 2, code 4.
TEST(RessicContactFile, CapacityCheckPerFormat) {
  // Limits used below: 4 groups (two of them the fixed ones), 3 contacts, 2 blacklisted.
  const std::string ruvikGroups =
      "<root_group><group display_name='All Contacts'/><group display_name='Blacklist'/>"
      "<group display_name='A'/><group display_name='B'/></root_group>";
  struct Case {
    const char* what;
    std::string content;
    int code;
  } cases[] = {
      {"export of a full book fits",
       ruvikGroups + "<root_contact>" + Contacts("contact", "display_name", 3) + "</root_contact>", 0},
      {"one group too many",
       "<root_group><group display_name='A'/><group display_name='B'/>"
       "<group display_name='C'/></root_group>",
       2},
      {"a contact's unknown group counts",
       ruvikGroups + "<root_contact><contact display_name='x' "
                     "group_id_name='New'/></root_contact>",
       2},
      {"duplicate group names count once",
       "<root_group><group display_name='A'/><group display_name='A'/>"
       "<group display_name='B'/><group display_name=''/></root_group>",
       0},
      {"one contact too many", "<root_contact>" + Contacts("contact", "display_name", 4) + "</root_contact>",
       3},
      {"duplicate and nameless contacts count once or not",
       "<root_contact>" + Contacts("contact", "display_name", 3) +
           "<contact display_name='c1'/><contact display_name=''/></root_contact>",
       0},
      {"blacklist over its limit",
       "<root_contact>" + Contacts("contact", "display_name", 3, "group_id_name='Blacklist'") +
           "</root_contact>",
       4},
      {"first format blacklist",
       "<contactData><group>" + Contacts("contact", "sDisplayName", 3, "group='Blacklist'") +
           "</group></contactData>",
       4},
      {"first format reads only its first contact group",
       "<contactData><group>" + Contacts("contact", "sDisplayName", 3) + "</group><group>" +
           Contacts("contact", "sDisplayName", 9) + "</group></contactData>",
       0},
      {"second format Black List",
       "<contactData><group sGroupName='Black List'>" + Contacts("contact", "sLocalRename", 3) +
           "</group></contactData>",
       4},
      {"second format Anonymous is no group",
       "<contactData><group sGroupName='Anonymous'/><group sGroupName='A'/>"
       "<group sGroupName='B'/></contactData>",
       0},
      {"second format too many contacts",
       "<contactData><group sGroupName='A'>" + Contacts("contact", "sLocalRename", 4) +
           "</group></contactData>",
       3},
      {"malformed", "<root_contact><contact display_name='x'>", 1},
      {"unknown format", "<phonebook/>", 1},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(kPath, c.content);
    // The arguments are the limits 4, 3 and 2; changing them here requires new row contents, since
    // the rows sit exactly at or one past them.
    EXPECT_EQ(c.code, Ressic_CanContactFileImported(kPath, 4, 3, 2)) << c.what;
  }
  // A valid file with no entries, so the negative limit is the sole reason for the code 1.
  testkit::WriteFile(kPath, "<root_contact/>");
  EXPECT_EQ(1, Ressic_CanContactFileImported(kPath, -1, 3, 2));
  // Generous limits, so that the refusal can come from the missing file alone.
  EXPECT_EQ(1, Ressic_CanContactFileImported("/config/data/missing.xml", 50, 1000, 30));
}
