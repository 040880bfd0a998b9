// The FormattedTextScreen object: the strict order of header, scroll and
// footer lines, the attribute tables, the done action, the default soft keys
// and one document through the browser.
#include "XmlBrowser/element_formatted_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/download_state.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "qyx/xmltree.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// Copies the texts out in list order, so a whole list can be compared at once; the lines stay with
// the element that holds them.
std::vector<std::string> Texts(const std::list<LineData*>& lines) {
  std::vector<std::string> out;
  for (const LineData* line : lines) out.push_back(line->strText);
  return out;
}

// Text and attributes are inserted as they are, so a caller must escape markup characters itself.
std::string Line(const std::string& text, const std::string& attributes = "") {
  return "<Line" + (attributes.empty() ? "" : " " + attributes) + ">" + text + "</Line>";
}
std::string Scroll(const std::string& body) { return "<Scroll>" + body + "</Scroll>"; }
std::string SoftKey(const std::string& label, const std::string& uri, int index) {
  return "<SoftKey index=\"" + std::to_string(index) + "\"><Label>" + label + "</Label><URI>" + uri +
         "</URI></SoftKey>";
}
// Attributes given here replace Beep="no". A test that passes only a Timeout therefore gets a
// document with the default beep, which AttributeTables relies on.
std::string Screen(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyFormattedTextScreen " + attributes + ">" + body + "</AnyFormattedTextScreen>";
}

class FormattedTextTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
  }

  // A loaded element (not shown), or null with the tip.
  static std::unique_ptr<CElementFormattedText> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementFormattedText>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    // The tip starts as XB_TIP_NONE and is handed out even on success, so a caller can tell a
    // refusal with a reason from a plain load. A refused element is destroyed on return.
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
};

TEST_F(FormattedTextTest, LinesAreReadInStrictOrder) {
  // Reading goes through three phases and never back: lines before the first Scroll are header,
  // Scrolls in a row feed the scroll list, and lines after them are footer. In the second case s2
  // comes when the footer phase has begun, so it is dropped. In the soft key case the key ends the
  // header phase with neither Scroll nor Line next, so h2 and s1 are both lost.
  const struct {
    const char* what;
    std::string body;
    std::vector<std::string> header, scroll, footer;
  } cases[] = {
      {"header, scroll, footer",
       Line("h1") + Line("h2") + Scroll(Line("s1") + Line("s2") + Line("s3")) + Line("f1"),
       {"h1", "h2"},
       {"s1", "s2", "s3"},
       {"f1"}},
      {"a second Scroll after the footer is not read",
       Line("h1") + Scroll(Line("s1")) + Line("f1") + Scroll(Line("s2")),
       {"h1"},
       {"s1"},
       {"f1"}},
      {"a soft key between lines ends the lines",
       Line("h1") + SoftKey("Go", "SoftKey:Exit", 1) + Line("h2") + Scroll(Line("s1")),
       {"h1"},
       {},
       {}},
      {"consecutive Scrolls feed one list; a Scroll stops at its first other child",
       Scroll(Line("s1") + "<Other/>" + Line("lost")) + Scroll(Line("s2")) + Line("f1"),
       {},
       {"s1", "s2"},
       {"f1"}},
      {"lines only", Line("a") + Line("b"), {"a", "b"}, {}, {}},
      {"an unknown first child", "<Title>t</Title>" + Line("a"), {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto element = Load(Screen(c.body));
    // Content that is not read does not make the load fail: the document that begins with a Title
    // still gives an element, with three empty lists.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Texts(element->GetHeaderLines()), c.header);
    EXPECT_EQ(Texts(element->GetScrollLines()), c.scroll);
    EXPECT_EQ(Texts(element->GetFooterLines()), c.footer);
  }
}

TEST_F(FormattedTextTest, AnEmptyRootIsRefused) {
  XB_TIP_TYPE tip = XB_TIP_NONE;
  EXPECT_EQ(Load("<FormattedTextScreen/>", &tip), nullptr);
  EXPECT_EQ(tip, XB_TIP_NO_CONTENT);
  CElementFormattedText element;
  // Set back, so that the second check cannot pass on the tip left by the first.
  tip = XB_TIP_NONE;
  // A null root ends the same way as a root without children: refused with the no-content tip, not
  // dereferenced.
  EXPECT_FALSE(element.DetectAndSave(nullptr, tip));
  EXPECT_EQ(tip, XB_TIP_NO_CONTENT);
}

TEST_F(FormattedTextTest, AttributeTables) {
  auto element = Load(
      Screen(Line("a", "Align=\"Center\" Size=\"tiny\" Color=\"white\"") +
                 Line("b", "Align=\"center\" Size=\"small\" Color=\"yellow\"") +
                 Line("c", "Align=\"right\" Size=\"double\" Color=\"black\"") + Line("d", "Size=\"large\""),
             "Timeout=\"-3\" cancelAction=\"http://x/c\" doneAction=\"http://x/d\" LockIn=\"yes\""));
  ASSERT_NE(element, nullptr);
  std::vector<std::vector<int>> got;
  for (const LineData* line : element->GetHeaderLines())
    got.push_back({line->iAlign, line->iSize, line->iColor});
  // The triples are alignment, size and colour. Names are matched with their case: "Center" in the
  // first line gives 0, the same as line d with no Align, while "center" gives 1. Line d also
  // shows that a missing colour gives 0, like "white".
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 1, 0}, {1, 0, 12}, {2, 2, 1}, {0, 3, 0}}));
  const FormattedTextAttr& attr = element->GetAttr();
  // A negative timeout is replaced by 45, the value used when the attribute is missing; zero is a
  // value of its own and is kept, as the table below shows.
  EXPECT_EQ(attr.iTimeout, 45);
  EXPECT_TRUE(attr.bBeep);
  EXPECT_TRUE(attr.bLockIn);
  EXPECT_EQ(attr.strCancelAction, "http://x/c");
  EXPECT_EQ(attr.strDoneAction, "http://x/d");
  const struct {
    const char* attributes;
    int timeout;
    bool beep;
    bool lockIn;
  } roots[] = {{"", 45, true, false},
               {"Timeout=\"0\" Beep=\"no\" LockIn=\"Yes\"", 0, false, false},
               {"Timeout=\"120\" Beep=\"No\"", 120, true, false}};
  // Beep and LockIn lean to opposite defaults. Only the exact "no" turns the beep off, so "No"
  // leaves it on; only the exact "yes" locks, so "Yes" leaves it unlocked.
  for (const auto& r : roots) {
    SCOPED_TRACE(r.attributes);
    auto e = Load(Screen(Line("x"), r.attributes));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetAttr().iTimeout, r.timeout);
    EXPECT_EQ(e->GetAttr().bBeep, r.beep);
    EXPECT_EQ(e->GetAttr().bLockIn, r.lockIn);
  }
}

TEST_F(FormattedTextTest, DefaultSoftKeysOnlyWithoutTheDocumentsOwn) {
  auto element = Load(Screen(Line("a")));
  ASSERT_NE(element, nullptr);
  // GetUIData returns an untyped pointer, so the cast has to name the data type of exactly this
  // kind of element.
  const auto* data = static_cast<const XBFormattedTextData*>(element->GetUIData());
  ASSERT_NE(data->pSoftkey, nullptr);
  EXPECT_EQ(data->pSoftkey[0].strURI, "");
  EXPECT_EQ(data->pSoftkey[1].strURI, "");
  EXPECT_EQ(data->pSoftkey[2].strURI, "");
  // The default set has four places and fills only the last one with Exit; the first three are
  // present but blank.
  EXPECT_EQ(data->pSoftkey[3].strURI, CSoftkeyProcesser::GetURIByType(XB_SOFTKEY_EXIT));
  EXPECT_EQ(Texts(*data->pHeader), std::vector<std::string>{"a"});
  auto own = Load(Screen(Line("a") + SoftKey("Next", "http://x/next", 0)));
  ASSERT_NE(own, nullptr);
  // One key of the document is enough to leave out the defaults completely: the count is 1, not 4
  // or 5.
  EXPECT_EQ(own->GetSoftkeyProcesser()->GetSoftkeyCount(), 1);
  bool update = true;
  // The document has no Select key, so nothing is processed. The flag starts as true to prove that
  // the call clears it.
  EXPECT_FALSE(own->ProcessSoftkey(XB_SOFTKEY_SELECT, 0, update));
  EXPECT_FALSE(update);
}

TEST_F(FormattedTextTest, SelectFollowsAnHttpDoneActionOnly) {
  const struct {
    const char* done;
    bool followed;
  } cases[] = {{"http://127.0.0.1:9/next.xml", true}, {"ftp://x/y", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.done);
    // Starts each case with an empty record, because the tips are compared with a list of exactly
    // one entry.
    velmora_test::Reset();
    auto element = Load(Screen(Line("a"), std::string("doneAction=\"") + c.done + "\""));
    ASSERT_NE(element, nullptr);
    bool exitWnd = false;
    bool update = true;
    int focus = 0;
    // The action counts as handled in all three cases, even when the URL is not followed. The
    // flags show that the screen is neither closed nor redrawn by it; the tip is the only visible
    // result.
    EXPECT_TRUE(element->OnAction(XB_ACTION_SELECT, &focus, exitWnd, update));
    EXPECT_FALSE(update);
    EXPECT_FALSE(exitWnd);
    const std::vector<int> tips = Tips();
    if (c.followed) {
      // The URL is fetched: the loading tip, never the not-http one.
      EXPECT_EQ(tips, std::vector<int>{XB_TIP_LOADING});
    } else {
      EXPECT_EQ(tips, std::vector<int>{XB_TIP_NOT_HTTP});
    }
    // In the followed case a download is still running here. Waiting now ends it before the
    // element is destroyed and before the next case resets the record.
    WaitIdle();
  }
}

TEST_F(FormattedTextTest, ShownThroughTheBrowser) {
  const std::string xml = Screen(Line("h") + Scroll(Line("s1") + Line("s2")) + Line("f"));
  xmlbrowser_ParseFile(WriteTemp(xml).c_str());
  // Parsing a file only starts the work; the screen is there once its announcement has been
  // counted.
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_FORMATTEDTEXTSCREEN) == 1; }));
  XML_ELEMENT_TYPE type = XMT_NONE;
  // The call also sets the type, which must be checked before the data is used, because the cast
  // fits only a formatted text screen.
  const auto* data = static_cast<const XBFormattedTextData*>(xmlbrowser_GetData(type));
  ASSERT_EQ(type, XMT_FORMATTEDTEXTSCREEN);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Texts(*data->pScroll), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(Texts(*data->pFooter), std::vector<std::string>{"f"});
  // Exit (action 100) takes it off the stack and closes the window.
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  // With the only screen gone there is no top element, so the result is null. The older data
  // pointer is not read again after the exit.
  EXPECT_EQ(xmlbrowser_GetData(type), nullptr);
}

}  // namespace
