#include "qyx/xmlfile.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "qyx/file.h"
#include "qyx/trace.h"
#include "testkit/content.h"
#include "testkit/temp_root.h"

using namespace QYX_FileHelper;

namespace {

const char kZones[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<DSTData>\n"
    "  <!-- zones -->\n"
    "  <DST szTime=\"+1\" szZone=\"Berlin\" iType=\"0\"/>\n"
    "  <Other szTime=\"+2\" szZone=\"Athens &amp; more\">text</Other>\n"
    "  <DST szTime=\"-5\"/>\n"
    "</DSTData>\n";

int FilesIn(const std::string& logicalDir) {
  DIR* d = opendir(testkit::Real(logicalDir).c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

}  // namespace

TEST(XmlFile, LoadsASmallFileUnderTheRoot) {
  testkit::WriteFile("/config/data/AutoDST.xml", kZones);
  xmlFile file;
  ASSERT_NE(file.LoadFromFile("/config/data/AutoDST.xml"), 0);
  EXPECT_STREQ(file.GetFilePath(), "/config/data/AutoDST.xml");
  xmlElement* data = file.FindChildElement("DSTData");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetNodeType(), xmlNodeElement);
  xmlElement* first = data->FindChildElement("DST");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetAttributeValue("szZone"), "Berlin");
  EXPECT_TRUE(first->GetAttributeValue("szStart").IsEmpty());

  // Siblings in document order, comments and elements of any name included.
  std::string order;
  for (xmlBaseNode* n = data->get_pFirstChild(); n; n = n->get_pNext())
    order += std::to_string(n->GetNodeType()) + ":" + n->GetName() + ";";
  EXPECT_EQ(order, "3: zones ;4:DST;4:Other;4:DST;");
  xmlElement* other = first->GetNextSiblingElement();
  EXPECT_STREQ(other->GetAttributeValue("szZone"), "Athens & more");
  EXPECT_EQ(other->get_pFirstChild()->GetNodeType(), xmlNodeText);
  EXPECT_STREQ(other->GetValue(), "text");
  EXPECT_STREQ(other->GetNextSiblingElement()->GetAttributeValue("szTime"), "-5");
}

TEST(XmlFile, RefusesWhatItCannotOrMustNotLoad) {
  testkit::WriteFile("/tmp/bad.xml", "<a><b></a>");
  testkit::WriteFile("/tmp/empty.xml", "");
  testkit::WriteFile("/tmp/big.xml", "<a>" + std::string(kMaxXmlFileSize, 'x') + "</a>");
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<d>";
  testkit::WriteFile("/tmp/deep.xml", deep);
  testkit::MakeDirs("/tmp/folder.xml");

  struct Case {
    const char* path;
    const char* trace;
  } cases[] = {
      {"/tmp/bad.xml", "is not a well-formed XML document"},
      {"/tmp/empty.xml", "is not a well-formed XML document"},
      {"/tmp/missing.xml", "cannot open [/tmp/missing.xml]"},
      {"/tmp/big.xml", "over the limit of 4194304 bytes"},
      {"/tmp/deep.xml", "nesting depth"},
      {"/tmp/folder.xml", "is not a regular file"},
      {"", "no file name to load"},
  };
  for (const auto& c : cases) {
    qyx::TraceClear();
    xmlFile file;
    file.AddChildElement("left over");
    EXPECT_EQ(file.LoadFromFile(c.path), 0) << c.path;
    EXPECT_TRUE(qyx::TraceContains(c.trace)) << c.path;
    EXPECT_EQ(file.get_pFirstChild(), nullptr) << c.path;
  }
  xmlFile file;
  EXPECT_EQ(file.LoadFromFile(nullptr), 0);

  // Right at the limit still loads.
  std::string body = "<a>";
  body += std::string(kMaxXmlFileSize - 7, 'x');
  body += "</a>";
  ASSERT_EQ(body.size(), static_cast<std::size_t>(kMaxXmlFileSize));
  testkit::WriteFile("/tmp/limit.xml", body);
  EXPECT_NE(file.LoadFromFile("/tmp/limit.xml"), 0);
}

TEST(XmlFile, SaveIsAtomicAndRoundTrips) {
  testkit::MakeDirs("/config/data");
  xmlFile out;
  xmlElement* root = out.AddChildElement("contacts");
  xmlElement* item = root->AddChildElement("item");
  item->SetAttribute("display_name", "A & B <x>");
  item->SetAttribute("office_number", "1234");
  root->AddChildElement("note")->SetValue("line \"quoted\" & <b>");
  ASSERT_NE(out.SaveToFile("/config/data/contact_list.xml"), 0);
  EXPECT_EQ(FilesIn("/config/data"), 1);  // no temporary file left
  std::string text = testkit::ReadFile("/config/data/contact_list.xml");
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << text;

  xmlFile in;
  ASSERT_NE(in.LoadFromFile("/config/data/contact_list.xml"), 0);
  xmlElement* again = in.FindChildElement("contacts")->FindChildElement("item");
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->GetAttributeValue("display_name"), "A & B <x>");
  EXPECT_STREQ(in.FindChildElement("contacts")->FindChildElement("note")->GetValue(),
               "line \"quoted\" & <b>");

  // Saving again to the loaded path replaces the file whole.
  again->SetAttribute("office_number", "999");
  ASSERT_NE(in.SaveToFile(), 0);
  xmlFile third;
  ASSERT_NE(third.LoadFromFile("/config/data/contact_list.xml"), 0);
  EXPECT_STREQ(
      third.FindChildElement("contacts")->FindChildElement("item")->GetAttributeValue("office_number"),
      "999");
  EXPECT_EQ(FilesIn("/config/data"), 1);

  // A write cut off before the rename keeps the old file whole.
  std::string before = testkit::ReadFile("/config/data/contact_list.xml");
  qyx::TraceClear();
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_EQ(third.SaveToFile(), 0);
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_TRUE(qyx::TraceContains("cannot write [/config/data/contact_list.xml]"));
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/config/data/contact_list.xml"), before));

  // A folder that does not exist yet is created.
  EXPECT_NE(out.SaveToFile("/config/none/x.xml"), 0);
  EXPECT_TRUE(testkit::Exists("/config/none/x.xml"));
  xmlFile unnamed;
  EXPECT_EQ(unnamed.SaveToFile(), 0);
}

TEST(XmlFile, NeverSavesAFileThatDoesNotLoadBackAsTheTree) {
  const std::string clean = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
  struct Case {
    const char* name;
    std::string file;         // the file as found
    bool saved;               // whether the save writes it
    std::string declaration;  // the saved file's first line
  } cases[] = {
      {"a stored file", kZones, true, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"},
      {"a file read byte by byte",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<a n=\"caf\xe9\">\xe9t\xe9</a>",
       true, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>"},
      // The encoding's value ends the declaration early when written back.
      {"a declaration holding '?>'",
       "<?xml version=\"1.0\" encoding=\"?>-8TUF\"\n<dsskey><item type=\"13\"><itemdata line=\"1\" "
       "value=\"100\"/></item><item type=\"abc\"/></dsskey>\n",
       true, clean},
      // An unknown pseudo-attribute runs over markup up to the next '>'.
      {"a declaration holding markup",
       "<?xml \x8a\x9a\x8d\x8cion=\"1.0\" encoding=\"UTF-8*?>\n<dsskey><item rype=\"26\"><iteitlad "
       "mane=\"1\" "
       "value=\"100\"/></item><item type=\"26\"><itemdata value=\"x\"/></item></dsskey>\n",
       true, clean},
      // Read without declaration a byte-order mark is part of a name; the
      // saved file's UTF-8 reading skips it as a blank.
      {"a byte-order mark in an element name",
       "<dsskey><item type=\"14\"/><\xEF\xBB\xBFitem type=\"14\"/></dsskey>", false, ""},
      {"a byte-order mark in an attribute name", "<dsskey><item \xEF\xBB\xBFtype=\"14\"/></dsskey>", false,
       ""},
  };
  for (const auto& c : cases) {
    testkit::WriteFile("/config/data/keys.xml", c.file);
    xmlFile file;
    ASSERT_NE(file.LoadFromFile("/config/data/keys.xml"), 0) << c.name;
    const std::string tree(file.ExportToText());
    qyx::TraceClear();
    EXPECT_EQ(file.SaveToFile() != 0, c.saved) << c.name;
    const std::string saved = testkit::ReadFile("/config/data/keys.xml");
    if (!c.saved) {
      EXPECT_TRUE(qyx::TraceContains("[/config/data/keys.xml] not written, the document would not read back"))
          << c.name;
      EXPECT_TRUE(testkit::SameContent(saved, c.file)) << c.name;
      EXPECT_EQ(FilesIn("/config/data"), 1) << c.name;
      continue;
    }
    EXPECT_EQ(saved.substr(0, saved.find('\n')), c.declaration) << c.name;
    EXPECT_EQ(saved.substr(saved.find('\n') + 1), tree) << c.name;
    xmlFile again;
    ASSERT_NE(again.LoadFromFile("/config/data/keys.xml"), 0) << c.name;
    EXPECT_EQ(std::string(again.ExportToText()), tree) << c.name;
    // And from then on byte for byte.
    ASSERT_NE(again.SaveToFile(), 0) << c.name;
    EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/config/data/keys.xml"), saved)) << c.name;
  }
}

TEST(XmlFile, SavesWhatATreeLosesOnlyInWhiteSpaceButNoBrokenMarkup) {
  struct Case {
    const char* name;
    void (*build)(xmlElement* root);
    bool saved;
  } cases[] = {
      {"an empty text", [](xmlElement* r) { r->AddChildElement("e")->SetValue(""); }, true},
      {"white space in a text", [](xmlElement* r) { r->AddChildElement("w")->SetValue("  a \r\n  b\t"); },
       true},
      {"a text beside elements",
       [](xmlElement* r) {
         r->SetValue("head");
         r->AddChildElement("x");
       },
       true},
      {"bytes that are not UTF-8", [](xmlElement* r) { r->SetAttribute("n", "caf\xe9"); }, true},
      {"a name with a space", [](xmlElement* r) { r->AddChildElement("left over"); }, false},
      {"a comment ending early",
       [](xmlElement* r) { r->push_back_child_branch(new xmlComment(" a --><b/><!-- ")); }, false},
      {"an attribute name with a quote", [](xmlElement* r) { r->SetAttribute("a=\"1\" b", "2"); }, false},
  };
  for (const auto& c : cases) {
    testkit::WriteFile("/config/data/built.xml", "<old />\n");
    xmlFile file;
    c.build(file.AddChildElement("root"));
    qyx::TraceClear();
    EXPECT_EQ(file.SaveToFile("/config/data/built.xml") != 0, c.saved) << c.name;
    if (c.saved) {
      xmlFile again;
      EXPECT_NE(again.LoadFromFile("/config/data/built.xml"), 0) << c.name;
    } else {
      EXPECT_TRUE(qyx::TraceContains("not written, the document would not read back")) << c.name;
      EXPECT_EQ(testkit::ReadFile("/config/data/built.xml"), "<old />\n") << c.name;
    }
  }
}
