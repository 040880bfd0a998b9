// Page recognition and parsing into the tree, without downloads, and the
// base-library XML helpers.
#include "remote_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/xmltree.h"
#include "remote_fixture.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_DIRECTORY::CContactRemoteModel;

namespace {

// Each test gets the model singleton and feeds it pages through files under the test's root. What
// the parser filed is read back through GetPageRows, so these tests see the tree as a caller of
// the model would, not the parser's own structures.
class RemoteParserTest : public remote_test::RemoteBusTest {
 protected:
  // Only the directory is made and no source list is written, so the tree starts with nothing but
  // its root and a test's own pages decide what it holds.
  void SetUp() override {
    remote_test::RemoteBusTest::SetUp();
    testkit::MakeDirs("/config/data");
    model_ = CContactRemoteModel::GetInstance();  // no sources: no downloads
  }
  void TearDown() override {
    // Results of downloads a page started come back before the model goes.
    EXPECT_TRUE(testkit::PumpUntil([&] { return model_->GetPendingCount() == 0; }));
    CContactRemoteModel::ReleaseInstance();
    // Default hooks replace whatever a test set, so no hook outlives the test that installed it.
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    testkit::BusTest::TearDown();
  }
  // Parses text as a page filed under the tree's root.
  bool Load(const std::string& text) {
    // The same file is overwritten on each call, but the model keeps what earlier calls filed. A
    // test that loads several pages calls ReloadConfigure in between to start from an empty tree.
    testkit::WriteFile("/tmp/page.xml", text);
    return model_->MyLoadDataFromFile("/tmp/page.xml", CContactRemoteModel::RootKey(), "");
  }
  // Names of the rows under the root in the order the model lists them. Rows with a negative type
  // are left out, so an empty result means that no page content was filed.
  std::vector<std::string> RootNames() {
    std::vector<CContactRemoteModel::PageRow> rows;
    model_->GetPageRows("", &rows);
    std::vector<std::string> names;
    for (const auto& r : rows)
      if (r.type >= 0) names.push_back(r.name);
    return names;
  }
  CContactRemoteModel* model_ = nullptr;
};

struct RootCase {
  const char* text;
  bool recognised;
};

// The match is on the end of the name and respects case. OfficeIPPhoneDirectory passes because
// only its head differs, IPPhoneDirectoryX fails because of one letter after the expected ending,
// and PhoneBook fails because it lacks the IP in front.
TEST_F(RemoteParserTest, RootElementIsRecognisedByTheEndOfItsName) {
  const RootCase cases[] = {
      {"<IPPhoneDirectory><DirectoryEntry><Name>A</Name></DirectoryEntry></IPPhoneDirectory>", true},
      {"<OfficeIPPhoneDirectory><DirectoryEntry><Name>A</Name></DirectoryEntry></OfficeIPPhoneDirectory>",
       true},
      {"<IPPhoneDirectoryX><DirectoryEntry><Name>A</Name></DirectoryEntry></IPPhoneDirectoryX>", false},
      {"<ipphonedirectory><DirectoryEntry><Name>A</Name></DirectoryEntry></ipphonedirectory>", false},
      {"<?xml version=\"1.0\"?><!-- a note --><IPPhoneMenu><MenuItem><Name>A</Name>"
       "<URL>u</URL></MenuItem></IPPhoneMenu>",
       true},
      {"<MyIPPhoneBook><Menu Name=\"A\"/></MyIPPhoneBook>", true},
      {"<PhoneBook><Menu Name=\"A\"/></PhoneBook>", false},
      {"<PhoneMenu/>", false},
      {"<IPPhoneMenu><MenuItem><Name>A</Name>", false},  // malformed
      {"", false},
  };
  for (const RootCase& c : cases) {
    // Without this reset an "A" filed by an earlier case would still be listed, and the check that
    // a rejected page adds nothing would fail for the wrong reason.
    model_->ReloadConfigure();
    EXPECT_EQ(Load(c.text), c.recognised) << c.text;
    // A page that fails adds nothing.
    if (!c.recognised)
      EXPECT_TRUE(RootNames().empty()) << c.text;
    else
      EXPECT_EQ(RootNames(), (std::vector<std::string>{"A"})) << c.text;
  }
  model_->ReloadConfigure();
  // A path that was never written fails in the same way as an unreadable page: the call returns
  // false.
  EXPECT_FALSE(model_->MyLoadDataFromFile("/tmp/none.xml", CContactRemoteModel::RootKey(), ""));
}

// The first item is complete and has a URL, and only the second lacks its closing tag. This tells
// a parser that acts on items as it meets them from one that waits for the whole page.
TEST_F(RemoteParserTest, MalformedMenuStartsNoDownloadAndAddsNothing) {
  // Items before the error would be handed over only after a full parse.
  EXPECT_FALSE(
      Load("<IPPhoneMenu><MenuItem><Name>A</Name><URL>http://127.0.0.1:1/a</URL>"
           "</MenuItem><MenuItem><Name>B</Name></IPPhoneMenu>"));
  // -1 is the status of a URL without a node in the tree, so the complete first item left no trace
  // either.
  EXPECT_EQ(model_->GetNodeStatus("http://127.0.0.1:1/a"), -1);
  EXPECT_EQ(model_->GetNodeCount(), 2);  // root and the empty slot
}

// Zed comes first in the page but is listed after Amy, since entries are sorted by name. His blank
// second Telephone is dropped and leaves 1 and 3 in page order, while Amy is filed although she
// has no number at all.
TEST_F(RemoteParserTest, DirectoryEntriesKeepNumberOrderAndSkipEmptyOnes) {
  ASSERT_TRUE(
      Load("<IPPhoneDirectory><DirectoryEntry><Name> Zed </Name><Telephone>1</Telephone>"
           "<Telephone> </Telephone><Telephone>3</Telephone></DirectoryEntry>"
           "<DirectoryEntry><Name>Amy</Name></DirectoryEntry></IPPhoneDirectory>"));
  std::vector<CContactRemoteModel::PageRow> rows;
  model_->GetPageRows("", &rows);
  std::vector<CContactRemoteModel::PageRow> units;
  // Type 2 marks a directory entry. Filtering on it keeps the indexes below independent of other
  // kinds of rows.
  for (const auto& r : rows)
    if (r.type == 2) units.push_back(r);
  // This has to be an ASSERT, because the lines below index both elements.
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].name, "Amy");
  EXPECT_EQ(units[1].name, "Zed");
  EXPECT_EQ(units[1].numbers, (std::list<std::string>{"1", "3"}));
}

// A page of 1,100 entries: the first 1,000 named ones in document order are
// filed (the tree's limit), sorted by name as bytes with equal names in
// document order, each with its own numbers; the soft keys follow in
// document order. Names share long heads, differ in case or only after their
// sixteenth byte, hold bytes above 0x7F, repeat, or are empty (skipped).
TEST_F(RemoteParserTest, LargePageKeepsTheFirstThousandSortedStablyWithTheirNumbers) {
  const std::vector<std::string> names = {"Person 12",
                                          "person 12",
                                          "A long shared head, then 2",
                                          "A long shared head, then 10",
                                          "A long shared head, then",
                                          "A long shared head",
                                          "\xC3\xA9lise",
                                          " Bob ",
                                          "Bob",
                                          "",
                                          "Zed",
                                          "Person 1"};
  std::string page = "<IPPhoneDirectory>\n";
  std::vector<std::pair<std::string, std::list<std::string>>> expected;  // name, numbers
  for (int i = 0; i < 1100; ++i) {
    // 7 and 12 have no common factor, so each run of twelve entries uses each name once, in a
    // mixed order: 0, 7, 2, 9 and so on. One name in twelve is empty, which gives 1,008 named
    // entries out of 1,100. The thousandth is i = 1090, so the limit really cuts off the last
    // eight.
    const std::string& name = names[static_cast<std::size_t>(i * 7) % names.size()];
    std::list<std::string> numbers = {std::to_string(i)};
    page += "  <DirectoryEntry><Name>" + name + "</Name><Telephone>" + std::to_string(i) + "</Telephone>";
    // Every fourth entry also has an empty Telephone, which must vanish, and a second real one.
    // Entry 4 is expected to hold "4" and "x4".
    if (i % 4 == 0) {
      page += "<Telephone></Telephone><Telephone>x" + std::to_string(i) + "</Telephone>";
      numbers.push_back("x" + std::to_string(i));
    }
    page += "</DirectoryEntry>\n";
    if (i % 300 == 0)
      page += "<SoftKeyItem><Name>K" + std::to_string(i) + "</Name><URL>u</URL></SoftKeyItem>";
    // The expected name is trimmed here by hand. " Bob " and "Bob" become equal by this, so their
    // entries test the stable order across names that were written differently.
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // The limit is applied while still in document order, before the sort below. Sorting first and
    // cutting afterwards would keep a different thousand.
    if (!trimmed.empty() && expected.size() < 1000) expected.push_back({trimmed, numbers});
  }
  page += "</IPPhoneDirectory>\n";
  ASSERT_TRUE(Load(page));
  // std::string compares characters as unsigned bytes, so the name starting with 0xC3 sorts after
  // all the ASCII ones. Only the name is compared, and the stable sort leaves equal names in
  // document order.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CContactRemoteModel::PageRow> rows;
  model_->GetPageRows("", &rows);
  std::vector<std::pair<std::string, std::list<std::string>>> units;
  std::vector<std::string> keys;
  // firstKey starts past the last row so that the first soft key found lowers it. lastUnit ends at
  // the highest entry row, and one comparison of the two then proves that no soft key stands among
  // the entries.
  std::size_t lastUnit = 0, firstKey = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].type == 2) {
      units.push_back({rows[i].name, rows[i].numbers});
      lastUnit = i;
    } else if (rows[i].type == 3) {
      keys.push_back(rows[i].name);
      firstKey = std::min(firstKey, i);
    }
  }
  EXPECT_EQ(model_->GetUnitCount(), 1000);
  // Each number contains its entry's index, so comparing the pairs also shows that numbers stayed
  // with their entry through the sort, even among equal names.
  EXPECT_EQ(units, expected);
  EXPECT_EQ(keys, (std::vector<std::string>{"K0", "K300", "K600", "K900"}));
  EXPECT_LT(lastUnit, firstKey);
}

// Every value is trimmed at whichever end has spaces, and CDATA text counts
// as the element's text.
struct TextCase {
  // The first three fields are whole elements, tags included, which the test pastes into a soft
  // key and a directory entry. The expect fields hold the bare values.
  const char* name;
  const char* url;
  const char* telephone;
  std::string expectName, expectUrl, expectTelephone;
};

TEST_F(RemoteParserTest, ValuesAreTrimmedAtEitherEndAndCdataIsText) {
  const TextCase cases[] = {
      {"<Name> Left</Name>", "<URL>http://h/a </URL>", "<Telephone> 12</Telephone>", "Left", "http://h/a",
       "12"},
      {"<Name>Right </Name>", "<URL> http://h/b</URL>", "<Telephone>34 </Telephone>", "Right", "http://h/b",
       "34"},
      {"<Name>Both</Name>", "<URL>http://h/c</URL>", "<Telephone>56</Telephone>", "Both", "http://h/c", "56"},
      {"<Name><![CDATA[ O'Neil & <Sons>]]></Name>", "<URL><![CDATA[http://h/?a=1&b=2 ]]></URL>",
       "<Telephone><![CDATA[+1 (2)]]></Telephone>", "O'Neil & <Sons>", "http://h/?a=1&b=2", "+1 (2)"},
  };
  // Each case runs twice: the name and URL go straight through ParseSoftKeyNode, then the name and
  // telephone go through a whole page and the model.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Soft key: name and URL.
    std::string key = std::string("<SoftKeyItem>") + c.name + c.url + "</SoftKeyItem>";
    NS_DIRECTORY::RemoteXmlDocument doc;
    // The parser is given a writable, zero-terminated buffer. key is declared before doc and so
    // outlives it, which matters as long as nodes point into the text.
    doc.parse<0>(&key[0]);
    NS_DIRECTORY::ContactRemoteHotKey hotKey;
    ASSERT_TRUE(NS_DIRECTORY::ParseSoftKeyNode(&hotKey, doc.first_node()));
    EXPECT_EQ(c.expectName, hotKey.m_strName);
    EXPECT_EQ(c.expectUrl, hotKey.m_strURL);
    // Directory entry: name and number.
    model_->ReloadConfigure();
    ASSERT_TRUE(Load(std::string("<IPPhoneDirectory><DirectoryEntry>") + c.name + c.telephone +
                     "</DirectoryEntry></IPPhoneDirectory>"));
    std::vector<CContactRemoteModel::PageRow> rows, units;
    model_->GetPageRows("", &rows);
    for (const auto& r : rows)
      if (r.type == 2) units.push_back(r);
    ASSERT_EQ(1u, units.size());
    EXPECT_EQ(c.expectName, units[0].name);
    EXPECT_EQ((std::list<std::string>{c.expectTelephone}), units[0].numbers);
  }
}

// An element's text is all its text parts, wherever a comment, a processing
// instruction or a child element splits it; pages with nothing that splits
// a text are read without text nodes and must give the same texts.
struct SplitCase {
  const char* entry;  // the DirectoryEntry's content
  const char* key;    // the SoftKeyItem's Name element
  bool keyKept;       // the soft key has a name ("Key") and is added
  std::string name;
  std::list<std::string> numbers;
};

// Text inside a child element does not count as its parent's: "<i>x</i>Dan" reads as "Dan". A
// Telephone that holds only a child therefore has no text and is dropped, and a soft key whose
// Name holds only a child is not added. In the second case &#50; is the character 2, so "&#50;3"
// gives "23".
TEST_F(RemoteParserTest, SplitTextsReadAsOneWhicheverWayThePageIsRead) {
  const char* plainKey = "<Name>Key</Name>";
  const SplitCase cases[] = {
      {"<Name>Plain</Name><Telephone>1</Telephone>", plainKey, true, "Plain", {"1"}},
      {"<Name> F&amp;G </Name><Telephone>&#50;3</Telephone>", plainKey, true, "F&G", {"23"}},
      {"<Name>Ann<!-- a note -->e</Name><Telephone>4</Telephone>", plainKey, true, "Anne", {"4"}},
      {"<Name>Bo<?pi x?>b</Name><Telephone>5</Telephone>", plainKey, true, "Bob", {"5"}},
      {"<Name>Ca<b/>rl</Name><Telephone>6</Telephone>", plainKey, true, "Carl", {"6"}},
      {"<Name><i>x</i>Dan</Name><Telephone>7</Telephone>", plainKey, true, "Dan", {"7"}},
      {"<Name>Eve<i>x</i></Name><Telephone>8</Telephone>", plainKey, true, "Eve", {"8"}},
      {"<Name>Fay</Name><Telephone>9<x/>0</Telephone><Telephone><y/></Telephone>",
       plainKey,
       true,
       "Fay",
       {"90"}},
      {"<Name>Gus</Name><Telephone>1<![CDATA[2]]>3</Telephone>", plainKey, true, "Gus", {"123"}},
      {"<Name>Hal</Name><Telephone>2</Telephone>", "<Name>K<b/>ey</Name>", true, "Hal", {"2"}},
      {"<Name>Ida</Name><Telephone>3</Telephone>", "<Name><b>x</b></Name>", false, "Ida", {"3"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.entry);
    model_->ReloadConfigure();
    ASSERT_TRUE(Load(std::string("<IPPhoneDirectory><DirectoryEntry>") + c.entry +
                     "</DirectoryEntry><SoftKeyItem>" + c.key +
                     "<URL>u</URL></SoftKeyItem></IPPhoneDirectory>"));
    std::vector<CContactRemoteModel::PageRow> rows, units, keys;
    model_->GetPageRows("", &rows);
    for (const auto& r : rows) {
      if (r.type == 2) units.push_back(r);
      if (r.type == 3) keys.push_back(r);
    }
    ASSERT_EQ(1u, units.size());
    EXPECT_EQ(c.name, units[0].name);
    EXPECT_EQ(c.numbers, units[0].numbers);
    // A soft key without a name is not added.
    ASSERT_EQ(c.keyKept ? 1u : 0u, keys.size());
    if (c.keyKept) {
      EXPECT_EQ("Key", keys[0].name);
      EXPECT_EQ("u", keys[0].url);
    }
  }
}

// Below r lie a text, a comment, a, another text, b and a second a. Reaching the first a from r,
// and b from a, shows that texts and comments are stepped over.
TEST_F(RemoteParserTest, BaseLibraryXmlHelpersLookOnlyAtElements) {
  QYX_FileHelper::xmlDocument doc;
  ASSERT_NE(doc.ParseDocument("<r>text<!--c--><a>one</a>tail<b>x<i/></b><a>two</a></r>"), 0);
  QYX_FileHelper::xmlBaseNode* r = NS_DIRECTORY::XmlGetFirstChildNode(&doc);
  ASSERT_NE(r, nullptr);
  QYX_FileHelper::xmlBaseNode* a = NS_DIRECTORY::XmlGetFirstChildNode(r);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->GetName(), "a");
  EXPECT_EQ(NS_DIRECTORY::XmlGetContentText(a), "one");
  QYX_FileHelper::xmlBaseNode* b = NS_DIRECTORY::XmlGetNextSiblingNode(a);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  // Unlike the page parser's texts, this helper does not join parts: "x" beside an element gives
  // an empty string.
  EXPECT_EQ(NS_DIRECTORY::XmlGetContentText(b), "");  // a text and an element
  // With a name given, the search also passes over elements of other names, here b.
  QYX_FileHelper::xmlBaseNode* a2 = NS_DIRECTORY::XmlGetNextSiblingNode(a, "a");
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(NS_DIRECTORY::XmlGetContentText(a2), "two");
  QYX_FileHelper::xmlDocument cdata;
  ASSERT_NE(cdata.ParseDocument("<r><![CDATA[x < y & z]]></r>"), 0);
  EXPECT_EQ(NS_DIRECTORY::XmlGetContentText(NS_DIRECTORY::XmlGetFirstChildNode(&cdata)), "x < y & z");
  EXPECT_EQ(NS_DIRECTORY::XmlGetFirstChildNode(r, "b"), b);
  // An empty name matches nothing. It is not the same as leaving the name out, which accepts any
  // element.
  EXPECT_EQ(NS_DIRECTORY::XmlGetFirstChildNode(r, ""), nullptr);
  EXPECT_EQ(NS_DIRECTORY::XmlGetFirstChildNode(r, "zz"), nullptr);
  EXPECT_EQ(NS_DIRECTORY::XmlGetNextSiblingNode(a2), nullptr);
  // A null node is allowed and gives null or an empty text, so calls can be chained without a
  // check after each step.
  EXPECT_EQ(NS_DIRECTORY::XmlGetFirstChildNode(nullptr), nullptr);
  EXPECT_EQ(NS_DIRECTORY::XmlGetContentText(nullptr), "");
}

TEST_F(RemoteParserTest, FindRootNodeByMaskSkipsDeclarationsAndComments) {
  std::string text = "<?xml version=\"1.0\"?><!--x--><AIPPhoneBook/>";
  NS_DIRECTORY::RemoteXmlDocument doc;
  doc.parse<0>(&text[0]);
  NS_DIRECTORY::RemoteXmlNode* node = NS_DIRECTORY::FindRootNodeByMask(&doc, "IPPhoneBook");
  ASSERT_NE(node, nullptr);
  // The name is built from pointer and length, so the check does not rely on a terminator in the
  // parsed buffer.
  EXPECT_EQ(std::string(node->name(), node->name_size()), "AIPPhoneBook");
  // This mask has 28 characters and the name 12. Lined up at their ends, the mask would begin 16
  // characters before the name, so the lengths have to be compared first.
  EXPECT_EQ(NS_DIRECTORY::FindRootNodeByMask(&doc, "LongerThanTheNameIPPhoneBook"), nullptr);
  EXPECT_EQ(NS_DIRECTORY::FindRootNodeByMask(nullptr, "IPPhoneBook"), nullptr);
}

}  // namespace
