// The Configuration object on key files in the test's root: the item
// grammar, the key sections and their bounds, the parameters, the limit,
// the beep, the INI export and the two broadcasts the real key library
// follows, a refused root and a cut save.
#include "XmlBrowser/element_config.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "linekeys_support.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/xmlfile.h"
#include "qyx/xmltree.h"
#include "shared/msgids.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// Nothing is escaped, so an item text such as "<b>x</b>" becomes a child element instead of text.
// One test relies on this.
std::string Path(const std::string& config, const std::vector<std::string>& items) {
  std::string out = "<Path config=\"" + config + "\">";
  for (const std::string& item : items) out += "<Item>" + item + "</Item>";
  return out + "</Path>";
}
// Passing attributes replaces the default, so such a caller must repeat Beep="no" if it wants
// silence.
std::string Config(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyConfiguration " + attributes + ">" + body + "</AnyConfiguration>";
}

// Labels count from 0 while key numbers count from 1: Keys(4, 15) gives four items of type 15, and
// the third key carries "k2".
std::string Keys(int n, int type = 0) {
  std::string out = "<dsskey>";
  for (int i = 0; i < n; ++i)
    out +=
        "<item type=\"" + std::to_string(type) + "\"><itemdata label=\"k" + std::to_string(i) + "\"/></item>";
  return out + "</dsskey>";
}

// An attribute of key n (from 1): "type" on the item, the others on its
// itemdata; "(none)" when absent.
std::string Attr(const std::string& file, int n, const char* name) {
  TiXmlDocument doc;
  if (!doc.LoadFile(qyx::RealPath(file).c_str())) return "(unreadable)";
  TiXmlElement* item = doc.RootElement()->FirstChildElement("item");
  // For n = 1 the loop does not move; for n = 3 it steps twice. Running out of items ends it early
  // with null.
  for (int i = 1; i < n && item != nullptr; ++i) item = item->NextSiblingElement("item");
  if (item == nullptr) return "(no item)";
  TiXmlElement* holder = std::string(name) == "type" ? item : item->FirstChildElement("itemdata");
  const char* value = holder != nullptr ? holder->Attribute(name) : nullptr;
  return value != nullptr ? value : "(none)";
}

// Returns -1 for a file that cannot be loaded, which keeps it apart from a readable file with no
// items.
int Count(const std::string& file) {
  TiXmlDocument doc;
  if (!doc.LoadFile(qyx::RealPath(file).c_str())) return -1;
  int n = 0;
  for (TiXmlElement* item = doc.RootElement()->FirstChildElement("item"); item != nullptr;
       item = item->NextSiblingElement("item"))
    ++n;
  return n;
}

// Each test starts from four line keys of type 15 and three memory keys of type 0. The expected
// counts and untouched labels in the tests follow from these numbers.
class ConfigTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
    testkit::WriteFile(kDssKeyLineKeyFile, Keys(4, 15));
    testkit::WriteFile(kDssKeyMemKeyFile, Keys(3));
  }
  void TearDown() override {
    // The interrupt is a global switch. A failed ASSERT can leave a test while it is on, so it is
    // cleared here for the tests that follow.
    qyx::SetAtomicWriteInterruptForTest(false);
    XmlBrowserTest::TearDown();
  }
  // Calls LoadFromXML directly, without the browser's queue. Null means the document was refused,
  // and tipOut then tells why.
  static std::unique_ptr<CElementConfig> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementConfig>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
  // Through the browser, as a server sends it.
  static void Run(const std::string& xml) {
    // The count grows through a test, so the wait is for one more than before. A failed ASSERT in
    // here ends Run, not the test that called it.
    const std::size_t before = Shown(XMT_CONFIGURATION);
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    ASSERT_TRUE(testkit::PumpUntil([before] { return Shown(XMT_CONFIGURATION) == before + 1; }));
  }
};

// The section ends at the first dot and the value starts after the first equals sign, wherever
// each stands: "a=b.c" gives section "a=b" and value "b.c". Without an equals sign the whole text
// is the value; without a dot it is both section and parameter. An expkey number drops by one, so
// expkey2 becomes Key1, and a missing number counts as 0 and gives Key-1. Spaces are trimmed, tabs
// are kept.
TEST_F(ConfigTest, ItemTextsIntoSectionParameterAndValue) {
  const struct {
    const char* text;
    const char* section;
    const char* parameter;
    const char* value;
  } cases[] = {
      {"linekey1.DKtype=BLF", "linekey1", "DKtype", "BLF"},
      {" memory18 . Label = Sales ", "memory18", "Label", "Sales"},
      {"linekey1.Label", "linekey1", "Label", "linekey1.Label"},
      {"expkey2.Label=x", "Key1", "Label", "x"},
      {"expkey.Label=x", "Key-1", "Label", "x"},
      {"a=b.c", "a=b", "c", "b.c"},
      {"nodot=1", "nodot=1", "nodot=1", "1"},
      {"linekey2.Value=   ", "linekey2", "Value", ""},
      {"x.y=a=b", "x", "y", "a=b"},
      {"\tlinekey1.Label=t\t", "\tlinekey1", "Label", "t\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigItem item;
    CElementConfig::ScanConfig(c.text, item);
    EXPECT_EQ(item.strSection, c.section);
    EXPECT_EQ(item.strParameter, c.parameter);
    EXPECT_EQ(item.strValue, c.value);
  }
  // Type names match by exact case; an unknown or empty name gives 0. The 16 for BLF is the number
  // the next test finds in the key file.
  EXPECT_EQ(CElementConfig::TransformDsskeyType("BLF"), 16);
  EXPECT_EQ(CElementConfig::TransformDsskeyType("Favorites"), 90);
  EXPECT_EQ(CElementConfig::TransformDsskeyType("blf"), 0);
  EXPECT_EQ(CElementConfig::TransformDsskeyType(""), 0);
  // The config name is matched by exact case too, and an unknown one yields an empty path.
  EXPECT_EQ(CElementConfig::GetFilePath("LineKey"), kDssKeyLineKeyFile);
  EXPECT_EQ(CElementConfig::GetFilePath("linekey"), "");
}

// A single document mixes items that must land with items that must be ignored. The ignored ones
// carry the value "no", so a leak shows up in the file. With four line keys, linekey0 and linekey5
// are out of bounds; for memory keys the last number allowed is 18.
TEST_F(ConfigTest, KeysParametersAndBounds) {
  const std::string before = testkit::ReadFile(kDssKeyLineKeyFile);
  Run(Config(Path("LineKey", {"linekey1.DKtype=BLF", "linekey2.Label", "linekey3.Colour=red",
                              "linekey4.Value=   ", "linekey2.Line=2", "linekey3.PickupValue=77",
                              "linekey3.SelectedIndex=1", "linekey0.Label=no", "linekey5.Label=no",
                              "expkey2.Label=no"}) +
             Path("MemKey", {"memory18.Label = Sales", "memory19.Label=no", "memory2.DKtype=Nonsense",
                             "linekey2.Value=mem"}) +
             Path("Unknown", {"linekey1.Label=no"}) + Path("", {"linekey1.Label=no"})));
  EXPECT_NE(testkit::ReadFile(kDssKeyLineKeyFile), before);
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 1, "type"), "16");
  // The item had no equals sign, so its whole text became the label.
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 2, "label"), "linekey2.Label");
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 2, "line"), "2");
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 3, "label"), "k2");  // Colour wrote nothing
  // PickupValue is stored under another name, the "extension" attribute.
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 3, "extension"), "77");
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 3, "selectedindex"), "1");
  // The blanks were trimmed away, but the attribute was still written: an absent one would read
  // "(none)".
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 4, "value"), "");
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 1, "label"), "k0");
  EXPECT_EQ(Count(kDssKeyLineKeyFile), 4);
  // Searches for the end of any attribute whose value ends in "no", which covers the line-key
  // items that had to be ignored.
  EXPECT_EQ(testkit::ReadFile(kDssKeyLineKeyFile).find("no\""), std::string::npos);
  // Memory keys: created up to the eighteenth; the file comes from the Path.
  EXPECT_EQ(Count(kDssKeyMemKeyFile), 18);
  EXPECT_EQ(Attr(kDssKeyMemKeyFile, 18, "label"), "Sales");
  // Key 17 was created just to reach 18, from a file that held three, so it has no label.
  EXPECT_EQ(Attr(kDssKeyMemKeyFile, 17, "label"), "(none)");
  EXPECT_EQ(Attr(kDssKeyMemKeyFile, 2, "type"), "0");
  // The item said linekey2 inside the MemKey path: the path chooses the file, and the number in
  // the section chooses the key.
  EXPECT_EQ(Attr(kDssKeyMemKeyFile, 2, "value"), "mem");
  // A configuration is carried out without staying on the element stack.
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 0u);
}

// The limit holds for the document, not for each Path: 500 and 501 items in two Paths make 1001
// and are refused as a whole, before anything is written.
TEST_F(ConfigTest, AThousandItemsPassAndOneMoreWritesNothing) {
  std::vector<std::string> items(1000, "linekey1.Label=many");
  auto ok = Load(Config(Path("LineKey", items)));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->SumOfConfigItem(), 1000u);
  const std::string before = testkit::ReadFile(kDssKeyLineKeyFile);
  xmlbrowser_ParseFile(WriteTemp(Config(Path("LineKey", std::vector<std::string>(500, "linekey1.Label=x")) +
                                        Path("LineKey", std::vector<std::string>(501, "linekey1.Label=x"))))
                           .c_str());
  // A refused document is never counted as shown, so the wait is for its tip instead of going
  // through Run.
  ASSERT_TRUE(WaitForTips(1));
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_NO_CONTENT});
  EXPECT_EQ(testkit::ReadFile(kDssKeyLineKeyFile), before);
  EXPECT_EQ(Shown(XMT_CONFIGURATION), 0u);
  // Empty items and a missing file are skipped; no root element at all.
  std::remove(testkit::Real(kDssKeyMemKeyFile).c_str());
  // None of the three items counts, yet the document still loads with a sum of 0. Loading does not
  // create the missing key file.
  auto skipped = Load(Config(Path("LineKey", {"", "<b>x</b>"}) + Path("MemKey", {"memory1.Label=x"})));
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(skipped->SumOfConfigItem(), 0u);
  EXPECT_FALSE(testkit::Exists(kDssKeyMemKeyFile));
}

// Only the exact text "no" silences the beep; "No" leaves it on. The beep is observed as message
// 0x70006 arriving at the peer.
TEST_F(ConfigTest, TheBeepComparesExactly) {
  testkit::ManualClock clock;
  testkit::Peer media("app_Dulmeth");
  Run(Config(Path("LineKey", {"linekey1.Label=a"}), "Beep=\"No\""));
  ASSERT_TRUE(media.WaitForCount(0x70006, 1));
  // Forgets the first beep, so that the count of 0 below speaks for the second document alone.
  media.Clear();
  Run(Config(Path("LineKey", {"linekey1.Label=b"}), "Beep=\"no\""));
  testkit::Pump();
  EXPECT_EQ(media.Count(0x70006), 0u);
}

TEST_F(ConfigTest, ExportThenTwoBroadcastsThatTheKeyLibraryFollows) {
  xbtest::LoadFixtureKeys();
  // Static, so that repeating the test in one process does not initialise the key library twice.
  static bool started = false;
  if (!started) {
    started = true;
    dsskey_Init();
  }
  // The starting type must differ from BLF, or the last check could pass without any reload.
  ASSERT_EQ(GetDsskeyManagerInstance()->GetDsskeyInfo(DMT_LINEKEY_MODULE, 0)->GetDsskeyType(), DT_LINE);
  // With the old export gone, an INI file seen at the first broadcast must come from this run.
  std::remove(testkit::Real(kDssKeyIniFile).c_str());
  // The INI file as each broadcast finds it (written on the peer's thread).
  std::mutex mutex;
  // Declared before the peer, as is the mutex: locals are destroyed in reverse order, so the peer
  // goes first and its handler cannot reach a dead vector.
  std::vector<std::string> iniAtBroadcast;
  testkit::Peer peer("app_Korvast");
  peer.OnMessage(msgids::kConfigChanged, [&](const testkit::PeerMessage&) {
    std::lock_guard<std::mutex> lock(mutex);
    iniAtBroadcast.push_back(testkit::Exists(kDssKeyIniFile) ? testkit::ReadFile(kDssKeyIniFile) : "");
    return 0;
  });
  Run(Config(Path("LineKey", {"linekey1.DKtype=BLF", "linekey1.Value=2001"})));
  ASSERT_TRUE(peer.WaitForCount(msgids::kConfigChanged, 2));
  // The wait above is satisfied by two messages; the exact size check then rules out a third seen
  // by now. The order of the two is part of what is tested.
  const std::vector<testkit::PeerMessage> seen = peer.MessagesWithId(msgids::kConfigChanged);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].wParam, 2);
  EXPECT_EQ(seen[0].lParam, -1);
  EXPECT_EQ(seen[1].wParam, 10);
  EXPECT_EQ(seen[1].lParam, 0);
  // The export was there before the first broadcast.
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Stops the test before index 0 is read from an empty vector.
    ASSERT_FALSE(iniAtBroadcast.empty());
    EXPECT_NE(iniAtBroadcast[0].find("2001"), std::string::npos);
  }
  // The key library reloads: line key 0 is a BLF key now.
  ASSERT_TRUE(testkit::PumpUntil([] {
    return GetDsskeyManagerInstance()->GetDsskeyInfo(DMT_LINEKEY_MODULE, 0)->GetDsskeyType() == DT_BLF;
  }));
}

TEST_F(ConfigTest, ARefusedRootAndACutSaveLeaveTheOldFiles) {
  testkit::Peer peer("app_Korvast");
  // Well-formed XML whose root is "keys" instead of "dsskey": it can be loaded but is refused for
  // editing.
  const std::string foreign = "<?xml version=\"1.0\"?>\n<keys><item type=\"15\"/></keys>\n";
  testkit::WriteFile(kDssKeyLineKeyFile, foreign);
  Run(Config(Path("LineKey", {"linekey1.DKtype=BLF"})));
  EXPECT_EQ(testkit::ReadFile(kDssKeyLineKeyFile), foreign);
  // Nothing saved: no export, no broadcast.
  testkit::Pump();
  EXPECT_EQ(peer.Count(msgids::kConfigChanged), 0u);

  // A refused line-key file does not stop the memory keys.
  Run(Config(Path("LineKey", {"linekey1.DKtype=BLF"}) + Path("MemKey", {"memory1.Label=m"})));
  EXPECT_EQ(testkit::ReadFile(kDssKeyLineKeyFile), foreign);
  EXPECT_EQ(Attr(kDssKeyMemKeyFile, 1, "label"), "m");
  // One saved file is enough for the pair of broadcasts, even though the other was refused.
  ASSERT_TRUE(peer.WaitForCount(msgids::kConfigChanged, 2));

  // The save is cut just before its rename: the old file stays.
  peer.Clear();
  const std::string old = testkit::ReadFile(kDssKeyMemKeyFile);
  // Written before the interrupt is switched on, so the cut affects what the browser does and not
  // the input document.
  const std::string document = WriteTemp(Config(Path("MemKey", {"memory1.Label=cut"})));
  qyx::SetAtomicWriteInterruptForTest(true);
  xmlbrowser_ParseFile(document.c_str());
  // The third configuration in this test, after the two Runs above. It counts as shown although
  // its save was cut.
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_CONFIGURATION) == 3; }));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(testkit::ReadFile(kDssKeyMemKeyFile), old);
  testkit::Pump();
  EXPECT_EQ(peer.Count(msgids::kConfigChanged), 0u);

  // A file that cannot be loaded stops the edit there.
  testkit::WriteFile(kDssKeyMemKeyFile, "<dsskey><item>");
  testkit::WriteFile(kDssKeyLineKeyFile, Keys(4, 15));
  const std::string lines = testkit::ReadFile(kDssKeyLineKeyFile);
  // The broken file comes first here. Unlike a refused root, which is skipped, it also keeps the
  // sound line-key file after it from being edited.
  Run(Config(Path("MemKey", {"memory1.Label=x"}) + Path("LineKey", {"linekey1.Label=x"})));
  EXPECT_EQ(testkit::ReadFile(kDssKeyLineKeyFile), lines);
  EXPECT_EQ(testkit::ReadFile(kDssKeyMemKeyFile), "<dsskey><item>");
}

TEST_F(ConfigTest, KeyFilesTheBaseLibraryRefusesAreLeftAsTheyAre) {
  // TinyXML alone would read each of these; the base library's bounded
  // reading refuses them, so the edit stops and nothing is announced.
  std::string deep = "<dsskey><item type=\"15\"><itemdata/>";
  // Adds 300 nested levels inside a key that is otherwise valid, so depth is the reason for the
  // refusal.
  for (int i = 0; i < 300; ++i) deep += "<x>";
  for (int i = 0; i < 300; ++i) deep += "</x>";
  deep += "</item></dsskey>";
  // Each file has the right root and one key. In the last, the label alone is as long as the size
  // bound, so the surrounding markup takes the file past it.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"nested past the bound", deep},
      {"unquoted attribute", "<dsskey><item type=15><itemdata/></item></dsskey>"},
      {"over the size bound", "<dsskey><item type=\"15\"><itemdata label=\"" +
                                  std::string(QYX_FileHelper::kMaxXmlFileSize, 'a') + "\"/></item></dsskey>"},
  };
  testkit::Peer peer("app_Korvast");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::WriteFile(kDssKeyLineKeyFile, c.file);
    Run(Config(Path("LineKey", {"linekey1.DKtype=BLF"})));
    // Compared inside EXPECT_TRUE, a mismatch does not print the contents of the oversized file.
    EXPECT_TRUE(testkit::ReadFile(kDssKeyLineKeyFile) == c.file);
    testkit::Pump();
    EXPECT_EQ(peer.Count(msgids::kConfigChanged), 0u);
  }
  // A sound file after them is edited and announced again.
  testkit::WriteFile(kDssKeyLineKeyFile, Keys(4, 15));
  Run(Config(Path("LineKey", {"linekey1.DKtype=BLF"})));
  EXPECT_EQ(Attr(kDssKeyLineKeyFile, 1, "type"), "16");
  // The peer was never cleared, but its count was still 0, so these two messages belong to the
  // sound file.
  EXPECT_TRUE(peer.WaitForCount(msgids::kConfigChanged, 2));
}

}  // namespace
