// The contact file read one record at a time against the same file read as
// one document: the same contacts in the same order, the same refusal and
// the same traces, and which texts the record reader takes at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "contact_files.h"
#include "qyx/trace.h"
#include "test_helpers.h"
#include "testkit/content.h"
#include "testkit/xml_text.h"

using namespace directory_test;
using NS_DIRECTORY::CONTACT_FILE_DAMAGED;
using NS_DIRECTORY::CONTACT_FILE_MISSING;
using NS_DIRECTORY::CONTACT_FILE_OK;

namespace {

// Sample texts are written to the contact file and read twice by ReadContactFile, once free to go
// record by record and once forced to parse the whole document. ReadOnce turns each result into
// plain strings, so status, contacts and traces compare with simple equality. The table in Cases
// adds the expected outcome, which catches both readers being wrong in the same way. The trace
// buffer is shared between reads, so it is cleared before a read and copied right after it.
const char kEnd = '\x1e';  // ends a record in a dump

// Joins the fields with bars in a fixed order, so a difference in a field or in the order of
// contacts shows up as a different string. The second contact of kTwo starts "Bo||2||": no office
// number, mobile 2, no other number. An empty list gives an empty string.
std::string Dump(const std::list<Model::ItemData>& contacts) {
  std::string s;
  for (const Model::ItemData& c : contacts) {
    s += c.m_strDisplayName + "|" + c.m_strOfficeNumber + "|" + c.m_strMobileNumber + "|" +
         c.m_strOtherNumber + "|" + c.m_strRing + "|" + c.m_strPhoto + "|" + c.m_strNameKey + "|" +
         std::to_string(c.m_nLine) + "|" + std::to_string(c.m_nSelectedPhoto) + "|" +
         std::to_string(c.m_nGroupId) + "|" + (c.m_bFavorate ? "f" : "-") + kEnd;
  }
  return s;
}

// Keeps only the text of each trace, so anything else a record carries cannot make two reads
// differ.
std::vector<std::string> Traces() {
  std::vector<std::string> texts;
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot()) texts.push_back(r.text);
  return texts;
}

struct Read {
  int status = -1;
  bool byRecords = false;
  std::string contacts;
  std::vector<std::string> traces;
};

// The list starts empty and the traces are cleared first, so the result holds nothing from an
// earlier read. The last argument reports which reader delivered the contacts.
Read ReadOnce(bool wholeDocument) {
  Read r;
  std::list<Model::ItemData> out;
  qyx::TraceClear();
  r.status = NS_DIRECTORY::ReadContactFile(kContactFile, &out, wholeDocument, &r.byRecords);
  r.traces = Traces();
  r.contacts = Dump(out);
  return r;
}

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
// The opening tag is exactly 14 characters long. RootAttributesWithGreaterThan relies on that when
// it cuts the tag off with substr(14) and puts its own in front.
const std::string kTwo =
    "<root_contact>\n<contact display_name=\"Ann\" office_number=\"1\" group_id_name=\"2\"/>\n"
    "<contact display_name=\"Bo\" mobile_number=\"2\" is_favorate=\"1\" line=\"3\"/>\n</root_contact>\n";

// byRecords false does not mean refusal: with CONTACT_FILE_OK the text is still read, but as a
// whole document. A damaged file must give count 0, even when good records precede the broken
// place.
struct Case {
  const char* name;
  std::string text;
  bool byRecords;  // the record reader takes it
  int status;
  int count;  // contacts read
};

std::vector<Case> Cases() {
  // Only direct children of the root count as contacts. In CommentsCdataTextAndPiBetweenRecords
  // the ones inside comments, CDATA and the "other" element are skipped, leaving A and B, hence 2;
  // the "</contact>" in B's CDATA must not end B early. Junk before the root is damage, while text
  // or a second root after it is ignored, yet an unclosed comment there still refuses the file.
  return {
      {"Plain", kDecl + kTwo, true, CONTACT_FILE_OK, 2},
      {"NoDeclaration", kTwo, true, CONTACT_FILE_OK, 2},
      {"Bom", "\xEF\xBB\xBF" + kDecl + kTwo, true, CONTACT_FILE_OK, 2},
      {"CrLf",
       "<?xml version='1.0'?>\r\n<root_contact>\r\n<contact "
       "display_name=\"A&#13;\r\nB\"/>\r\n</root_contact>",
       true, CONTACT_FILE_OK, 1},
      {"EmptyRoot", kDecl + "<root_contact></root_contact>", true, CONTACT_FILE_OK, 0},
      {"RootAttributesWithGreaterThan", kDecl + "<root_contact a='>' b=\"x>y\" >" + kTwo.substr(14), true,
       CONTACT_FILE_OK, 2},
      {"CommentsCdataTextAndPiBetweenRecords",
       kDecl + "<!-- <contact display_name=\"no\"/> -->\n<?app x?>\n<root_contact>text &amp; more"
               "<!-- <contact display_name=\"no\"/> --><![CDATA[<contact display_name=\"no\"/>]]>"
               "<?pi <contact?><contact display_name=\"A\" ring=\"x>y\"/>"
               "<other><contact display_name=\"inner\"/></other>"
               "<contact display_name=\"B\"><!-- > --><![CDATA[ </contact> ]]><x>t</x></contact>"
               "</root_contact >\n<!-- after -->\n",
       true, CONTACT_FILE_OK, 2},
      {"EntitiesAndNonAscii",
       kDecl +
           "<root_contact><contact display_name=\"&#x41;&#xE9;&#x4E2D; \xC3\xA9&lt;&quot;\"/></root_contact>",
       true, CONTACT_FILE_OK, 1},
      {"Latin1Declared",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root_contact><contact "
       "display_name=\"\xE9&#xE9;&#x4E2D;\"/>"
       "</root_contact>",
       true, CONTACT_FILE_OK, 1},
      {"Utf8PrefixDeclared",
       "<?xml version=\"1.0\" encoding=\"utf8x\"?><root_contact><contact "
       "display_name=\"&#xE9;\"/></root_contact>",
       true, CONTACT_FILE_OK, 1},
      {"UndeclaredLatin1", "<root_contact><contact display_name=\"Ren\xE9\"/></root_contact>", true,
       CONTACT_FILE_OK, 1},
      {"DuplicateNamesKept",
       kDecl + "<root_contact><contact display_name=\"A\"/><contact display_name=\"A\"/>"
               "</root_contact>",
       true, CONTACT_FILE_OK, 2},
      // Refusals: a broken record, a broken end, a broken prologue or epilogue.
      {"BrokenRecord",
       kDecl + "<root_contact><contact display_name=\"A\"/><contact display_name=\"B\" x></root_contact>",
       false, CONTACT_FILE_DAMAGED, 0},
      {"DuplicateAttribute", kDecl + "<root_contact><contact a=\"1\" a=\"2\"/></root_contact>", false,
       CONTACT_FILE_DAMAGED, 0},
      {"UnclosedRecord", kDecl + "<root_contact><contact display_name=\"A\"></root_contact>", false,
       CONTACT_FILE_DAMAGED, 0},
      {"WrongEndTag", kDecl + "<root_contact><contact display_name=\"A\"/></root_contactx>", false,
       CONTACT_FILE_DAMAGED, 0},
      {"NoEnd", kDecl + "<root_contact><contact display_name=\"A\"/>", false, CONTACT_FILE_DAMAGED, 0},
      {"UnclosedCommentAfterRoot", kDecl + kTwo + "<!-- ", false, CONTACT_FILE_DAMAGED, 0},
      {"BrokenRootAttribute",
       kDecl + "<root_contact a=\"1\" a=\"2\"><contact display_name=\"A\"/></root_contact>", false,
       CONTACT_FILE_DAMAGED, 0},
      {"AmbiguousMarkup", kDecl + "<root_contact><contact display_name=\"a<b\"/></root_contact>", false,
       CONTACT_FILE_DAMAGED, 0},
      {"NoRoot", kDecl + "<root_group/>", false, CONTACT_FILE_DAMAGED, 0},
      {"Empty", "", false, CONTACT_FILE_DAMAGED, 0},
      // Taken by the whole-document read only (same result).
      {"Doctype", "<!DOCTYPE root_contact>" + kTwo, false, CONTACT_FILE_OK, 2},
      {"OtherElementFirst", kDecl + "<x/>" + kTwo, false, CONTACT_FILE_OK, 2},
      {"EmptyRootElement", kDecl + "<root_contact/>", false, CONTACT_FILE_OK, 0},
      {"TextBeforeRoot", "junk" + kTwo, false, CONTACT_FILE_DAMAGED, 0},
      {"TextAfterRootIgnored", kTwo + "junk", true, CONTACT_FILE_OK, 2},
      {"SecondRootIgnored", kTwo + "<root_contact><contact display_name=\"C\"/></root_contact>", true,
       CONTACT_FILE_OK, 2},
  };
}

TEST(ContactRecordsRead, SameContactsRefusalsAndTracesAsTheWholeDocument) {
  ServiceDoubles services;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    testkit::WriteFile(kContactFile, c.text);
    const Read records = ReadOnce(false);
    const Read whole = ReadOnce(true);
    // Proves that the reference read took the other path; otherwise the comparisons below could
    // set one reader against itself.
    EXPECT_FALSE(whole.byRecords);
    EXPECT_EQ(records.byRecords, c.byRecords);
    EXPECT_EQ(records.status, c.status);
    EXPECT_EQ(records.status, whole.status);
    EXPECT_EQ(records.contacts, whole.contacts);
    // A text the record reader gives up on must leave no additional trace from the attempt.
    EXPECT_EQ(records.traces, whole.traces);
    // Equality alone would also hold if both reads lost the same contacts, so the separators are
    // counted against the table.
    EXPECT_EQ(static_cast<int>(std::count(records.contacts.begin(), records.contacts.end(), kEnd)), c.count)
        << records.contacts;
  }
}

TEST(ContactRecordsRead, MissingFileIsMissingEitherWay) {
  ServiceDoubles services;
  std::list<Model::ItemData> out;
  // No contact file is written here, so the result depends on none being left from before. The
  // calls also show that the last two arguments may be omitted.
  EXPECT_EQ(NS_DIRECTORY::ReadContactFile(kContactFile, &out), CONTACT_FILE_MISSING);
  EXPECT_EQ(NS_DIRECTORY::ReadContactFile(kContactFile, &out, true), CONTACT_FILE_MISSING);
}

// A large book (records of several shapes, comments between them) is read
// by records with every contact and field as the whole document has them.
TEST(ContactRecordsRead, LargeBookReadByRecordsAsTheWholeDocument) {
  ServiceDoubles services;
  std::string text = kDecl + "<root_contact>\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    // The name holds characters that are special in XML, so it must be escaped before it goes into
    // the attribute; a raw "<" there is refused, as in AmbiguousMarkup.
    const std::string name = std::string("N\xC3\xA9 <").append(n).append("> & '");
    text.append("\t<contact display_name=\"").append(testkit::XmlAttrEscape(name));
    text.append("\" office_number=\"0").append(n).append("\" mobile_number=\"01").append(n);
    text.append("\" other_number=\"\" line=\"").append(std::to_string(i % 4));
    text.append("\" ring=\"Config:r")
        .append(n)
        .append(".wav\" group_id_name=\"")
        .append(std::to_string(i % 5));
    text.append("\" default_photo=\"\" selected_photo=\"").append(std::to_string(i % 3));
    text.append("\" is_favorate=\"").append(std::to_string(i % 2)).append("\" name_index=\"x\"");
    // Every seventh record, starting with 0, has a separate end tag, so both ways of closing an
    // element occur throughout the book.
    text.append(i % 7 == 0 ? "></contact>\n" : " />\n");
    if (i % 100 == 0) text += "<!-- page " + n + " -->\n";
  }
  text += "</root_contact>\n";
  testkit::WriteFile(kContactFile, text);
  const Read records = ReadOnce(false);
  const Read whole = ReadOnce(true);
  // Without this check a silent fall back to the whole document would make the comparison below
  // pass trivially.
  EXPECT_TRUE(records.byRecords);
  EXPECT_EQ(records.status, CONTACT_FILE_OK);
  EXPECT_EQ(records.contacts, whole.contacts);
  EXPECT_EQ(std::count(records.contacts.begin(), records.contacts.end(), kEnd), 3000);
}

}  // namespace
