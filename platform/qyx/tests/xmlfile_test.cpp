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
