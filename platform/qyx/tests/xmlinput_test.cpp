// Hostile XML text against the checks in front of the parsers: nesting that
// hides behind markup the parsers read differently, invalid UTF-8 where
// TinyXML reads UTF-8, and documents that must load again once saved.
#include "qyx/xmlinput.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "testkit/temp_root.h"

using namespace QYX_FileHelper;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Nested(int levels) { return Repeat("<a>", levels) + Repeat("</a>", levels); }

}  // namespace

// Inputs that made a parser recurse without bound: each is refused before
// any parser sees it, quickly, without a crash.
TEST(XmlInput, NestingCannotHideBehindMarkup) {
  const std::string deep = Repeat("<a>", 60000);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"open quote in a non-element tag", "<1\">" + deep},
      {"open quote in an attribute-like text", "<r x=\"1\"><1 y=\">" + deep},
      {"comment opener inside an attribute value", "<r x=\"<!--\">" + deep},
      {"self-closing look-alike in a value", Repeat("<a b=\"/>\">", 60000)},
      {"internal subset", "<!DOCTYPE r [<!ENTITY e \">\">]>" + deep},
      {"processing instruction with '>'", "<?pi a>b?>" + deep},
      {"vertical tab inside a tag", "<r\vx=\">\">" + deep},
      {"plain deep nesting", deep},
      {"deep nesting in a menu page", "<IPPhoneMenu>" + Repeat("<a>", 65000)},
  };
  for (const Case& c : cases) {
    int depth = 0;
    EXPECT_NE(qyx::CheckXmlMarkup(c.text.data(), c.text.size(), qyx::kMaxXmlNesting, &depth),
              qyx::XML_MARKUP_OK)
        << c.name;
    xmlDocument doc;
    EXPECT_EQ(doc.ParseDocument(c.text.c_str()), 0) << c.name;
    TiXmlDocument tiny;
    EXPECT_FALSE(qyx::ParseTinyXml(&tiny, c.text, c.name)) << c.name;
  }
}

TEST(XmlInput, TheBoundIsTheDepthTheParserReaches) {
  int depth = 0;
  const std::string ok = Nested(qyx::kMaxXmlNesting);
  EXPECT_EQ(qyx::CheckXmlMarkup(ok.data(), ok.size(), qyx::kMaxXmlNesting, &depth), qyx::XML_MARKUP_OK);
  EXPECT_EQ(depth, qyx::kMaxXmlNesting);
  xmlDocument doc;
  EXPECT_NE(doc.ParseDocument(ok.c_str()), 0);

  // An empty element one level below the bound counts as a level.
  const std::string over = Repeat("<a>", qyx::kMaxXmlNesting) + "<b/>" + Repeat("</a>", qyx::kMaxXmlNesting);
  EXPECT_EQ(qyx::CheckXmlMarkup(over.data(), over.size(), qyx::kMaxXmlNesting, &depth),
            qyx::XML_MARKUP_TOO_DEEP);
  qyx::TraceClear();
  EXPECT_EQ(doc.ParseDocument(over.c_str()), 0);
  EXPECT_TRUE(qyx::TraceContains("nesting depth over the limit of 256"));

  // A flat document of many elements is no deeper than two.
  const std::string flat = "<r>" + Repeat("<i a=\"1\"/><j>t</j>", 20000) + "</r>";
  EXPECT_EQ(qyx::CheckXmlMarkup(flat.data(), flat.size(), qyx::kMaxXmlNesting, &depth), qyx::XML_MARKUP_OK);
  EXPECT_EQ(depth, 2);
}

TEST(XmlInput, OrdinaryMarkupIsAccepted) {
  const char* const texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <a><a> --><r a='x>y' "
      "b=\"&amp;\"><![CDATA[<b><b>]]>t</r>",
      "<?xml version='1.0' encoding='utf-8' ?>\n<root_contact>\n\t<contact "
      "display_name=\"A\"/>\n</root_contact>\n",
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\" \"x.dtd\"><html/>",
      "<r\n  a = \"1\"\tb='2'\r\n/>",
      "<YeaIPPhoneMenu><MenuItem><Name>N</Name><URL>http://h/p?a=1&amp;b=2</URL></MenuItem></YeaIPPhoneMenu>",
      "<a:b x:y=\"1\"><_c.d-e/></a:b >",
      "\xEF\xBB\xBF<r>\xC3\xA9</r>",
      "text before<r/>",
  };
  for (const char* t : texts) {
    const char* why = nullptr;
    EXPECT_EQ(qyx::CheckXmlMarkup(t, std::strlen(t), qyx::kMaxXmlNesting, nullptr, &why), qyx::XML_MARKUP_OK)
        << t << " : " << (why ? why : "");
  }
  // The check ends where the parsers end: at the first NUL.
  const std::string withNul = std::string("<r/>") + '\0' + "<1\">";
  EXPECT_EQ(qyx::CheckXmlMarkup(withNul.data(), withNul.size()), qyx::XML_MARKUP_OK);
}

TEST(XmlInput, Utf8IsCheckedAndRepaired) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xE0", false},  // lead byte at the end
      {"a\xC3", false},
      {"\x80", false},              // stray continuation byte
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qyx::IsValidUtf8(c.text), c.valid) << c.text;
    std::string repaired = c.text;
    EXPECT_EQ(qyx::RepairUtf8(&repaired) == 0, c.valid);
    EXPECT_TRUE(qyx::IsValidUtf8(repaired));
  }
  std::string s = "ab\xE0<c";
  EXPECT_EQ(qyx::RepairUtf8(&s), 1u);
  EXPECT_EQ(s, "ab\xEF\xBF\xBD<c");
  EXPECT_EQ(qyx::Latin1ToUtf8("K\xF6ln"), "K\xC3\xB6ln");
}

TEST(XmlInput, EncodingIsTakenAsTinyXmlTakesIt) {
  struct Case {
    const char* text;
    qyx::XmlTextEncoding encoding;
  } cases[] = {
      {"<r/>", qyx::XML_TEXT_UNDECLARED},
      {"<!-- c --><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", qyx::XML_TEXT_UNDECLARED},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml version=\"1.0\"?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml version='1.0' encoding='utf8' ?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", qyx::XML_TEXT_OTHER},
      {"  <?XML version=\"1.0\" encoding='latin1' standalone=\"yes\"?><r/>", qyx::XML_TEXT_OTHER},
      // Forms TinyXML might read otherwise are taken as UTF-8, the safe side.
      {"<?xml version=\"1.0\" encodingx=\"ISO-8859-1\"?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml version=\"1.0\" encoding=\"ISO&#45;8859-1\"?><r/>", qyx::XML_TEXT_UTF8},
      {"<?xml-stylesheet href=\"a\"?><r/>", qyx::XML_TEXT_UTF8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qyx::DetectXmlEncoding(c.text, std::strlen(c.text)), c.encoding) << c.text;
}

// A UTF-8 lead byte as the last byte made TinyXML read past its buffer, and
// a lead byte before "</" hid the end tag from it (and so its nesting from
// the check): UTF-8 read as UTF-8 is repaired first.
TEST(XmlInput, LeadBytesCannotHideMarkupOrOverrun) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string texts[] = {
      decl + "<r a=\"x\xF0",
      decl + "<r>\xE0",
      decl + "<r a=\"\xE0\"/>",
      decl + "<r>" + Repeat("<a>\xE0</a>", 30000) + "</r>",
  };
  for (const std::string& t : texts) {
    TiXmlDocument tiny;
    qyx::ParseTinyXml(&tiny, t, "lead byte");
    xmlDocument doc;
    doc.ParseDocument(t.c_str());
  }
  // Repaired, the hidden end tags are end tags again: a flat document.
  xmlDocument doc;
  ASSERT_NE(doc.ParseDocument((decl + "<r>" + Repeat("<a>\xE0</a>", 3) + "</r>").c_str()), 0);
  int n = 0;
  for (xmlElement* a = doc.FindChildElement("r")->GetFirstChildElement(); a; a = a->GetNextSiblingElement()) {
    EXPECT_STREQ(a->GetValue(), "\xEF\xBF\xBD");
    ++n;
  }
  EXPECT_EQ(n, 3);
  TiXmlDocument tiny;
  ASSERT_TRUE(qyx::ParseTinyXml(&tiny, decl + "<r a=\"x\xE0\"/>", "attribute"));
  EXPECT_STREQ(tiny.RootElement()->Attribute("a"), "x\xEF\xBF\xBD");
}

TEST(XmlInput, DeclarationLessLatin1DocumentLoadsAgainOnceSaved) {
  testkit::WriteFile("/config/data/latin1.xml", "<list><item name=\"K\xF6ln\">M\xFCnchen</item></list>");
  xmlFile first;
  ASSERT_NE(first.LoadFromFile("/config/data/latin1.xml"), 0);
  xmlElement* item = first.FindChildElement("list")->FindChildElement("item");
  EXPECT_STREQ(item->GetAttributeValue("name"), "K\xC3\xB6ln");
  ASSERT_NE(first.SaveToFile(), 0);

  xmlFile second;
  ASSERT_NE(second.LoadFromFile("/config/data/latin1.xml"), 0);
  item = second.FindChildElement("list")->FindChildElement("item");
  EXPECT_STREQ(item->GetAttributeValue("name"), "K\xC3\xB6ln");
  EXPECT_STREQ(item->GetValue(), "M\xC3\xBCnchen");
  EXPECT_TRUE(qyx::IsValidUtf8(testkit::ReadFile("/config/data/latin1.xml")));

  // A document that declares ISO-8859-1 keeps its bytes and its declaration.
  testkit::WriteFile(
      "/config/data/declared.xml",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<list><item name=\"K\xF6ln\"/></list>");
  xmlFile declared;
  ASSERT_NE(declared.LoadFromFile("/config/data/declared.xml"), 0);
  EXPECT_STREQ(declared.FindChildElement("list")->FindChildElement("item")->GetAttributeValue("name"),
               "K\xF6ln");
  ASSERT_NE(declared.SaveToFile(), 0);
  xmlFile again;
  ASSERT_NE(again.LoadFromFile("/config/data/declared.xml"), 0);
  EXPECT_STREQ(again.FindChildElement("list")->FindChildElement("item")->GetAttributeValue("name"),
               "K\xF6ln");
}

TEST(XmlInput, TinyXmlFilesKeepCharacterReferencesAndRefuseWhatIsTooLarge) {
  testkit::WriteFile("/config/data/cr.xml", "<r a=\"x&#13;y\">l1\r\nl2\rl3</r>");
  TiXmlDocument doc;
  ASSERT_TRUE(qyx::LoadTinyXmlFile(&doc, "/config/data/cr.xml"));
  EXPECT_STREQ(doc.RootElement()->Attribute("a"), "x\ry");
  EXPECT_EQ(std::string(doc.RootElement()->GetText()).find('\r'), std::string::npos);

  bool missing = false;
  EXPECT_FALSE(
      qyx::LoadTinyXmlFile(&doc, "/config/data/none.xml", QYX_FileHelper::kMaxXmlFileSize, &missing));
  EXPECT_TRUE(missing);
  testkit::WriteFile("/config/data/big.xml", "<r>" + std::string(200, 'x') + "</r>");
  EXPECT_FALSE(qyx::LoadTinyXmlFile(&doc, "/config/data/big.xml", 100, &missing));
  EXPECT_FALSE(missing);
  EXPECT_TRUE(qyx::LoadTinyXmlFile(&doc, "/config/data/big.xml", 300));
}

TEST(XmlInput, SaveRefusesAFileItsLoadWouldRefuse) {
  xmlFile file;
  file.AddChildElement("r")->SetAttribute("big", std::string(QYX_FileHelper::kMaxXmlFileSize, 'x').c_str());
  qyx::TraceClear();
  EXPECT_EQ(file.SaveToFile("/config/data/big.xml"), 0);
  EXPECT_TRUE(qyx::TraceContains("not written"));
  EXPECT_FALSE(testkit::Exists("/config/data/big.xml"));
}
