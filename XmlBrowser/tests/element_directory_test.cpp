// The Directory object: its limits, dialling an entry, the previous and
// next pages, the default soft keys and line keys on the real key manager.
#include "XmlBrowser/element_directory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "linekeys_support.h"
#include "qyx/xmltree.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// An empty argument leaves its element out altogether, which is how the tests build entries
// without a prompt or without a number.
std::string Entry(const std::string& prompt, const std::string& uri) {
  std::string out = "<MenuItem>";
  if (!prompt.empty()) out += "<Prompt>" + prompt + "</Prompt>";
  if (!uri.empty()) out += "<URI>" + uri + "</URI>";
  return out + "</MenuItem>";
}
// Entry i is named "n" plus i and dials 400 + i, so index 3 stands for 403 in the dialling tests.
std::string Entries(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Entry("n" + std::to_string(i), std::to_string(400 + i));
  return out;
}
// Given attributes replace the default Beep="no" instead of adding to it.
std::string Directory(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyDirectory " + attributes + ">" + body + "</AnyDirectory>";
}

// Joins the first and third arguments of each call: the number dialled and the account. A
// selection gives "403|-1", a line key "401|1".
std::vector<std::string> CallOuts() {
  std::vector<std::string> out;
  for (const standin::Call& c : velmora_test::CallsOf("talkLogic_CallOut"))
    out.push_back(c.args[0] + "|" + c.args[2]);
  return out;
}

class DirectoryTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
  }
  // Loads the element without the browser. Null means refused, with the reason in tipOut.
  static std::unique_ptr<CElementDirectory> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementDirectory>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
  // The returned pointer belongs to the element manager and must not be deleted. It is null when
  // the top element is not a directory, so callers check it first.
  static CElementDirectory* Show(const std::string& xml) {
    const std::size_t before = Shown(XMT_DIRECTORY);
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    EXPECT_TRUE(testkit::PumpUntil([before] { return Shown(XMT_DIRECTORY) == before + 1; }));
    return dynamic_cast<CElementDirectory*>(GetElementManagerInstance()->GetTopElement());
  }
};

// Thirty entries are the most allowed, and one more refuses the whole document instead of cutting
// the list. An entry without a prompt is dropped before counting, so thirty plus such a one still
// pass.
TEST_F(DirectoryTest, EntryLimits) {
  const struct {
    const char* what;
    std::string body;
    std::size_t entries;
    XB_TIP_TYPE tip;
  } cases[] = {
      {"thirty", Entries(30), 30, XB_TIP_NONE},
      {"thirty-one", Entries(31), 0, XB_TIP_TOO_MANY_ITEMS},
      {"entries without a prompt do not count", Entries(30) + Entry("", "9"), 30, XB_TIP_NONE},
      {"none", "<Title>t</Title>", 0, XB_TIP_NO_CONTENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XB_TIP_TYPE tip = XB_TIP_NONE;
    auto element = Load(Directory(c.body), &tip);
    EXPECT_EQ(element ? element->GetItems().size() : 0u, c.entries);
    // The tip matters just for refused documents; a refused one shows up as 0 entries.
    if (c.entries == 0) {
      EXPECT_EQ(tip, c.tip);
    }
  }
  auto element = Load(Directory("<Title wrap=\"no\">Book</Title>" + Entry("a", "") + Entries(1),
                                "next=\"http://x/n\" previous=\"http://x/p\" Timeout=\"9\" LockIn=\"yes\" "
                                "cancelAction=\"http://x/c\""));
  ASSERT_NE(element, nullptr);
  const DirectoryAttr& attr = element->GetAttr();
  EXPECT_EQ(attr.strNext, "http://x/n");
  EXPECT_EQ(attr.strPrevious, "http://x/p");
  // The attributes above do not mention Beep, so this is the default of the element itself.
  EXPECT_TRUE(attr.bBeep);
  EXPECT_EQ(attr.iTimeout, 9);
  EXPECT_TRUE(attr.bLockIn);
  EXPECT_EQ(attr.strTitle, "Book");
  EXPECT_FALSE(attr.bTitleWrap);
  // The first entry has a prompt but no URI: it keeps its place in the list with an empty number.
  // Index 2 is past the two entries and also gives an empty number, not a failure.
  EXPECT_EQ(element->GetItemNumberByIndex(0), "");
  EXPECT_EQ(element->GetItemNumberByIndex(1), "400");
  EXPECT_EQ(element->GetItemNumberByIndex(2), "");
  const auto* data = static_cast<const XBDirectoryData*>(element->GetUIData());
  // Must hold before the four default soft keys are indexed below.
  ASSERT_NE(data->pSoftkey, nullptr);
  EXPECT_EQ(data->pSoftkey[0].strURI, "SoftKey:Dial");
  EXPECT_EQ(data->pSoftkey[1].strURI, "SoftKey:Previous");
  EXPECT_EQ(data->pSoftkey[2].strURI, "SoftKey:Next");
  EXPECT_EQ(data->pSoftkey[3].strURI, "SoftKey:Exit");
  EXPECT_EQ(data->pAttr->iDefaultIndex, 0);
}

// The index passed with the action decides what is dialled. Focus is still -1 here, and index 3
// dials 403.
TEST_F(DirectoryTest, SelectDialsTheEntryItNamesBeforeAnyFocus) {
  CElementDirectory* directory = Show(Directory(Entries(5)));
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->GetFocusIndex(), -1);
  velmora_test::ClearCalls();
  int index = 3;
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_SELECT, &index));
  EXPECT_EQ(CallOuts(), std::vector<std::string>{"403|-1"});
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);
  // Past the entries: nothing dialled, not acted.
  index = 7;
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_SELECT, &index));
  // Off hook and hands-free are not the directory's.
  index = 0;
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_OFF_HOOK, &index));
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_HANDFREE, &index));
  // Still the one call to 403: none of the refused actions dialled.
  EXPECT_EQ(CallOuts().size(), 1u);
}

// A page key whose URL is not HTTP counts as acted, because it answers with a tip. A key with no
// URL on its side, or one that is not a page key, is not acted and shows nothing.
TEST_F(DirectoryTest, PreviousAndNextFollowOnlyHttpUrls) {
  const struct {
    const char* attributes;
    XB_SOFTKEY_TYPE type;
    bool acted;
    std::vector<int> tips;
  } cases[] = {
      {"previous=\"Dial:123\"", XB_SOFTKEY_PREVIOUS, true, {XB_TIP_NOT_HTTP}},
      {"next=\"http://127.0.0.1:1/n.xml\"", XB_SOFTKEY_NEXT, true, {XB_TIP_LOADING}},
      {"next=\"http://127.0.0.1:1/n.xml\"", XB_SOFTKEY_PREVIOUS, false, {}},
      {"", XB_SOFTKEY_NEXT, false, {}},
      {"previous=\"http://127.0.0.1:1/p.xml\"", XB_SOFTKEY_SELECT, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    // Tips are compared as a whole list, so each case has to start with none recorded.
    velmora_test::Reset();
    auto element = Load(Directory(Entries(1), std::string("Beep=\"no\" ") + c.attributes));
    ASSERT_NE(element, nullptr);
    // Starts as true so that the check below proves ProcessSoftkey cleared it.
    bool update = true;
    EXPECT_EQ(element->ProcessSoftkey(c.type, 0, update), c.acted);
    EXPECT_FALSE(update);
    EXPECT_EQ(Tips(), c.tips);
    EXPECT_TRUE(CallOuts().empty());
    // Lets the work begun by this case finish before the next case resets the records.
    WaitIdle();
  }
}

// A line key takes the number from the focused entry and the account from the key. With focus on
// index 1, key 2 dials 401 on account 1; the speed-dial key dials nothing.
TEST_F(DirectoryTest, LineKeysDialTheFocusedEntryOnTheKeysAccount) {
  xbtest::LoadFixtureKeys();
  ASSERT_NE(Show(Directory(Entries(3))), nullptr);
  velmora_test::ClearCalls();
  // Before any focus action there is no number.
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(2, true));
  int focus = 1;
  xmlbrowser_OnAction(XB_ACTION_FOCUS, &focus);
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(2, true));
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(3, false));  // a speed-dial key
  EXPECT_EQ(CallOuts(), std::vector<std::string>{"401|1"});
  XML_ELEMENT_TYPE type = XMT_NONE;
  const auto* data = static_cast<const XBDirectoryData*>(xmlbrowser_GetData(type));
  // The focus action also moved the default index handed to the UI, from its initial 0 to 1.
  EXPECT_EQ(data->pAttr->iDefaultIndex, 1);
}

}  // namespace
