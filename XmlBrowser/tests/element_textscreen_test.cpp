// The TextScreen object: the text's limits, the attributes, the done action
// and the soft keys, and one document through the browser.
#include "XmlBrowser/element_textscreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "qyx/xmltree.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// Body and attributes go into the markup unescaped, so callers must pass valid XML themselves. A
// second argument replaces the default, so a test that wants no beep has to repeat Beep="no" in
// its own list.
std::string Screen(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyTextScreen " + attributes + ">" + body + "</AnyTextScreen>";
}
std::string Text(const std::string& text) { return "<Text>" + text + "</Text>"; }

class TextScreenTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    // Comes after the base set-up, so a null factory is what the tests start with, whatever that
    // set-up installed.
    CElementManager::SetElementFactory(nullptr);
  }
  // Parses the text and hands its first top-level element to a new text screen. The tree is
  // destroyed on return, so the tests also rely on the element keeping nothing that points into
  // it. The tip is written on success as well as on failure.
  static std::unique_ptr<CElementTextScreen> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementTextScreen>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    // The move is required: a unique_ptr cannot be copied into the result of the conditional
    // expression. A failed load gives null, and the half-loaded element is deleted here.
    return loaded ? std::move(element) : nullptr;
  }
};

TEST_F(TextScreenTest, TextOfOneTo2000Bytes) {
  const struct {
    const char* what;
    std::string body;
    bool loads;
  } cases[] = {
      {"2000 bytes", Text(std::string(2000, 'a')), true},
      {"2001 bytes", Text(std::string(2001, 'a')), false},
      {"one byte after the title", "<Title>t</Title>" + Text("x"), true},
      {"elements inside the text", Text("<b>bold</b>"), false},
      {"text and an element", Text("a<b/>"), false},
      {"empty", Text(""), false},
      {"no text", "<Title>t</Title>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XB_TIP_TYPE tip = XB_TIP_NONE;
    auto element = Load(Screen(c.body), &tip);
    EXPECT_EQ(element != nullptr, c.loads);
    // An accepted text says nothing about the tip, so it is compared for the refused bodies alone.
    if (!c.loads) {
      EXPECT_EQ(tip, XB_TIP_NO_CONTENT);
    }
  }
  // Entities count as the bytes they stand for.
  auto element = Load(Screen(Text(std::string(1999, 'a') + "&amp;")));
  // The markup holds 1999 + 5 = 2004 bytes, but "&amp;" decodes to one byte. The text is therefore
  // 2000 bytes and still loads; a limit applied before decoding would refuse it.
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetText().size(), 2000u);
}

TEST_F(TextScreenTest, AttributesAndSoftKeys) {
  auto element = Load(Screen("<Title wrap=\"no\">T</Title>" + Text("body"),
                             "Beep=\"no\" cancelAction=\"http://x/c\" doneAction=\"http://x/d\" "
                             "wrapList=\"no\" Timeout=\"7\" LockIn=\"yes\""));
  ASSERT_NE(element, nullptr);
  const TextScreenAttr& attr = element->GetAttr();
  EXPECT_FALSE(attr.bBeep);
  EXPECT_EQ(attr.strCancelAction, "http://x/c");
  EXPECT_EQ(attr.strDoneAction, "http://x/d");
  EXPECT_FALSE(attr.bWrapList);
  EXPECT_EQ(attr.iTimeout, 7);
  EXPECT_TRUE(attr.bLockIn);
  EXPECT_FALSE(attr.bTitleWrap);
  EXPECT_EQ(attr.strTitle, "T");
  // Values outside the accepted form fall back to defaults: an empty Beep leaves the beep on,
  // Timeout -5 becomes 45, and "Yes" does not count as "yes" for LockIn.
  auto plain = Load(Screen(Text("body"), "Beep=\"\" Timeout=\"-5\" LockIn=\"Yes\""));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->GetAttr().bBeep);
  EXPECT_EQ(plain->GetAttr().iTimeout, 45);
  EXPECT_FALSE(plain->GetAttr().bLockIn);
  EXPECT_TRUE(plain->GetAttr().bTitleWrap);
  // The UI data is an untyped pointer, so the cast has to match the element's own type.
  const auto* data = static_cast<const XBTextScreenData*>(plain->GetUIData());
  EXPECT_STREQ(data->pText, "body");
  ASSERT_NE(data->pSoftkey, nullptr);
  // With no soft keys in the document the element supplies four entries itself: three empty ones
  // and Exit in the last place.
  EXPECT_EQ(data->pSoftkey[0].strURI, "");
  EXPECT_EQ(data->pSoftkey[1].strURI, "");
  EXPECT_EQ(data->pSoftkey[2].strURI, "");
  EXPECT_EQ(data->pSoftkey[3].strURI, "SoftKey:Exit");
}

TEST_F(TextScreenTest, SelectFollowsOnlyAnHttpDoneActionAndBuiltInKeysDoNothing) {
  const struct {
    const char* done;
    std::vector<int> tips;
  } cases[] = {
      {"Dial:123", {XB_TIP_NOT_HTTP}}, {"", {XB_TIP_NOT_HTTP}}, {"https://127.0.0.1:1/x", {XB_TIP_LOADING}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.done);
    velmora_test::Reset();
    auto element = Load(Screen(Text("t"), std::string("Beep=\"no\" doneAction=\"") + c.done + "\""));
    ASSERT_NE(element, nullptr);
    bool exitWnd = false;
    // Starts as true so that the check below proves OnAction wrote false to it.
    bool update = true;
    int index = 0;
    EXPECT_TRUE(element->OnAction(XB_ACTION_SELECT, &index, exitWnd, update));
    EXPECT_FALSE(update);
    EXPECT_EQ(Tips(), c.tips);
    EXPECT_TRUE(velmora_test::CallsOf("talkLogic_CallOut").empty());
    // The https case starts a real load; waiting here keeps its later tips out of what follows.
    WaitIdle();
  }
  auto element = Load(Screen(Text("t"), "Beep=\"no\" doneAction=\"http://x/d\""));
  ASSERT_NE(element, nullptr);
  velmora_test::Reset();
  for (const char* key :
       {"SoftKey:Select", "SoftKey:Dial", "SoftKey:Submit", "SoftKey:Previous", "SoftKey:Next"}) {
    SCOPED_TRACE(key);
    XBActionData action;
    action.strURI = key;
    bool exitWnd = false;
    bool update = true;
    // The data pointer's type depends on the action: a soft key passes an XBActionData, while
    // select above passes an int index.
    EXPECT_FALSE(element->OnAction(XB_ACTION_SOFTKEY, &action, exitWnd, update));
    EXPECT_FALSE(update);
  }
  EXPECT_TRUE(velmora_test::Calls().empty());
}

TEST_F(TextScreenTest, ShownThroughTheBrowser) {
  xmlbrowser_ParseFile(WriteTemp(Screen(Text("hello"))).c_str());
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTSCREEN) == 1; }));
  XML_ELEMENT_TYPE type = XMT_NONE;
  const auto* data = static_cast<const XBTextScreenData*>(xmlbrowser_GetData(type));
  // Stops the test before data is read as a text screen record if the current element has another
  // type.
  ASSERT_EQ(type, XMT_TEXTSCREEN);
  EXPECT_STREQ(data->pText, "hello");
  // A formatted screen is not a text screen.
  xmlbrowser_ParseFile(
      WriteTemp("<FormattedTextScreen Beep=\"no\"><Line>x</Line></FormattedTextScreen>").c_str());
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_FORMATTEDTEXTSCREEN) == 1; }));
  // "FormattedTextScreen" also ends in "TextScreen", so an unchanged count of 1 shows that the
  // second document was not taken for a plain text screen.
  EXPECT_EQ(Shown(XMT_TEXTSCREEN), 1u);
}

}  // namespace
