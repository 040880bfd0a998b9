// The Execute object: its URIs run in order through the real URI processor
// (key presses, lamps and dialling seen by the recording stand-ins), the
// limit, the beep, and that it never stays on the stack.
#include "XmlBrowser/element_execute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/uri_processor.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "hespar/hespar_test.h"
#include "qyx/xmltree.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// The URI "(none)" gives an item with no URI attribute at all, which differs from an empty string,
// since that would still write URI="". The other URIs go into the XML unescaped, so they must not
// hold quotes, angle brackets or a bare ampersand. Passing attributes replaces the default, so the
// beep is off only if the caller repeats Beep="no".
std::string ExecuteDocument(const std::vector<std::string>& uris,
                            const std::string& attributes = "Beep=\"no\"") {
  std::string body;
  for (const std::string& uri : uris)
    body += uri == "(none)" ? "<ExecuteItem/>" : "<ExecuteItem URI=\"" + uri + "\"/>";
  return "<AnyExecute " + attributes + ">" + body + "</AnyExecute>";
}

// Dialled numbers in order.
std::vector<std::string> Dialled() {
  // The recording grows until it is cleared, so a test that runs two documents must clear the
  // calls in between to see only the second one's numbers.
  std::vector<std::string> out;
  for (const standin::Call& c : velmora_test::CallsOf("talkLogic_CallOut")) out.push_back(c.args[0]);
  return out;
}

class ExecuteTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
  }
  // Loads the element directly, without the browser's stack or its processing of URIs, so nothing
  // is dialled or pressed. Returns null when the document is refused; tipOut is written in both
  // cases.
  static std::unique_ptr<CElementExecute> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementExecute>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    // The parsed document dies with this function, so the tests look at an element whose XML tree
    // is already gone.
    return loaded ? std::move(element) : nullptr;
  }
  static void Run(const std::string& xml) {
    // Waiting for one more than the present count, not for a fixed number, lets a test call Run
    // several times. A failed ASSERT leaves only Run; the test body goes on.
    const std::size_t before = Shown(XMT_EXECUTE);
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    ASSERT_TRUE(testkit::PumpUntil([before] { return Shown(XMT_EXECUTE) == before + 1; }));
  }
};

TEST_F(ExecuteTest, ThirtyItemsRunInOrderAndThirtyOneRunNone) {
  std::vector<std::string> uris;
  std::vector<std::string> numbers;
  for (int i = 0; i < 30; ++i) {
    uris.push_back("Dial:" + std::to_string(600 + i));
    numbers.push_back(std::to_string(600 + i));
  }
  // The numbers are 600 to 629, and the thirtieth item is the last one the limit admits.
  Run(ExecuteDocument(uris));
  EXPECT_EQ(Dialled(), numbers);
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 0u);
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);

  // Without this the thirty numbers of the first run would still be in Dialled() below.
  velmora_test::ClearCalls();
  uris.push_back("Dial:999");
  xmlbrowser_ParseFile(WriteTemp(ExecuteDocument(uris)).c_str());
  ASSERT_TRUE(WaitForTips(1));
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_NO_CONTENT});
  // The whole list is refused, not cut to thirty: not even 600 is dialled. The execute count stays
  // at the 1 of the first run.
  EXPECT_TRUE(Dialled().empty());
  EXPECT_EQ(Shown(XMT_EXECUTE), 1u);
}

TEST_F(ExecuteTest, MixedUrisInDocumentOrder) {
  Run(ExecuteDocument({"Key:KEY_1", "Dial:1", "(none)", "Key:OK", "Led:SIGNAL1=on", "Dial:2"}));
  EXPECT_EQ(Dialled(), (std::vector<std::string>{"1", "2"}));
  const std::vector<hespar_test::KeyEvent> keys = hespar_test::SentKeys();
  // A key URI sends a press and then a release: Key:KEY_1 gives 0x31 down and up, Key:OK gives
  // 0x1000004 down and up. The lamp and the item without a URI add neither a key nor a number, and
  // they do not stop the items after them.
  EXPECT_EQ(keys, (std::vector<hespar_test::KeyEvent>{
                      {0x31, true}, {0x31, false}, {0x1000004, true}, {0x1000004, false}}));
  auto element = Load(ExecuteDocument({"(none)", "Dial:3"}));
  ASSERT_NE(element, nullptr);
  // An item without a URI keeps its place in the list, so two items are counted and the first has
  // an empty string.
  ASSERT_EQ(element->GetItems().size(), 2u);
  EXPECT_EQ(element->GetItems().front()->strURI, "");
  // Other children are not items; an empty document runs nothing.
  auto other = Load("<Execute><Other URI=\"Dial:1\"/><ExecuteItem URI=\"Dial:2\"/></Execute>");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetItems().size(), 1u);
  EXPECT_NE(Load("<Execute/>"), nullptr);
}

TEST_F(ExecuteTest, TheBeepComesFirstUnlessTheDocumentSaysNo) {
  testkit::ManualClock clock;
  testkit::Peer media("app_Dulmeth");
  // The empty attribute string leaves Beep out, which means a beep is played.
  Run(ExecuteDocument({"Dial:1"}, ""));
  ASSERT_TRUE(media.WaitForCount(0x70006, 1));
  media.Clear();
  Run(ExecuteDocument({"Dial:1"}, "Beep=\"no\""));
  // Gives a beep that was sent by mistake the chance to arrive before the count is compared with
  // zero.
  testkit::Pump();
  EXPECT_EQ(media.Count(0x70006), 0u);
  // The value is compared with its case: "No" still beeps, only "no" silences it.
  EXPECT_TRUE(Load(ExecuteDocument({}, "Beep=\"No\""))->IsNeedPlayBeep());
  EXPECT_FALSE(Load(ExecuteDocument({}, "Beep=\"no\""))->IsNeedPlayBeep());
}

TEST_F(ExecuteTest, ADocumentToFetchStartsItsDownloadAndTheNextItemRunsAtOnce) {
  // Nothing needs to answer on that port. Run returns when the Execute object is finished, and by
  // then 5 is already dialled although the fetch was only started.
  Run(ExecuteDocument({"http://127.0.0.1:1/next.xml", "Dial:5"}));
  EXPECT_EQ(Dialled(), std::vector<std::string>{"5"});
  // The loading tip of the download, removed first by nothing else.
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_LOADING});
  // Lets the started download end inside this test, so it cannot add tips or calls to a later one.
  WaitIdle();
}

}  // namespace
