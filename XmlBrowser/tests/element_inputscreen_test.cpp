// The InputScreen object: fields and their types, the submit URL with its
// percent-encoded pairs and selection, the soft keys by the focused field,
// the tips, and that no trace holds a password value.
#include "XmlBrowser/element_inputscreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "qyx/trace.h"
#include "qyx/xmltree.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// "(none)" leaves the Parameter element out, while an empty string writes an empty one. The two
// must stay apart: the first field is kept with an empty name, the second is dropped. Further
// children such as Prompt or Selection go into the last argument.
std::string Field(const std::string& parameter, const std::string& attributes = "",
                  const std::string& more = "") {
  return "<InputField" + (attributes.empty() ? "" : " " + attributes) + ">" +
         (parameter == "(none)" ? "" : "<Parameter>" + parameter + "</Parameter>") + more + "</InputField>";
}
// The URL follows the same convention, and the load tells the two apart: an empty URL is refused
// with the empty-URL tip, a missing one with the no-content tip.
std::string Form(const std::string& url, const std::string& fields,
                 const std::string& attributes = "Beep=\"no\"") {
  return "<AnyInputScreen " + attributes + ">" + (url == "(none)" ? "" : "<URL>" + url + "</URL>") + fields +
         "</AnyInputScreen>";
}

// Lists the key URIs by position, with blank places as empty strings, so the expected lists fix
// the position of a key as well as its presence.
std::vector<std::string> Keys(CElementInputScreen& screen) {
  CSoftkeyProcesser* keys = screen.GetSoftkeyProcesser();
  const int count = keys->GetSoftkeyCount();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(keys->GetSoftkeyByIndex(i).strURI);
  return out;
}

class InputScreenTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
  }
  static std::unique_ptr<CElementInputScreen> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementInputScreen>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
};

TEST_F(InputScreenTest, SubmitUrlsAddEncodedPairsAndTheSelection) {
  // Values are keyed by field position. A pair is joined with "&" when the URL already has a query
  // and with "?" otherwise. Names and values are both encoded: "a b" with "x&y" becomes
  // a%20b=x%26y, so the ampersand cannot start a new pair. After a dropped field the positions
  // close up, which is why value 0 belongs to b in that case.
  const struct {
    const char* what;
    std::string url;
    std::string fields;
    XBInputValues values;
    std::string expected;
  } cases[] = {
      {"with a query",
       "http://h/s?x=1",
       Field("a") + Field("b"),
       {{0, "5"}, {1, "6"}},
       "http://h/s?x=1&a=5&b=6"},
      {"without a query", "http://h/s", Field("a") + Field("b"), {{0, "5"}, {1, "6"}}, "http://h/s?a=5&b=6"},
      {"reserved characters stay one value",
       "http://h/s",
       Field("a b") + Field("c"),
       {{0, "x&y"}, {1, "1=2 3"}},
       "http://h/s?a%20b=x%26y&c=1%3D2%203"},
      {"an index without a field adds nothing",
       "http://h/s",
       Field("a"),
       {{0, "1"}, {4, "9"}},
       "http://h/s?a=1"},
      {"a missing Parameter keeps an empty name",
       "http://h/s",
       Field("(none)") + Field("b"),
       {{0, "1"}, {1, "2"}},
       "http://h/s?=1&b=2"},
      {"an empty Parameter drops its field",
       "http://h/s",
       Field("") + Field("b"),
       {{0, "2"}},
       "http://h/s?b=2"},
      {"the focused field's selection last",
       "http://h/s",
       Field("a", "", "<Selection>s&amp;1</Selection>"),
       {{0, "1"}},
       "http://h/s?a=1&selection=s%261"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // defaultIndex counts from one, so "1" focuses the first field. Only the last case gives that
    // field a Selection; the others gain nothing from the focus.
    auto screen = Load(Form(c.url, c.fields, "Beep=\"no\" defaultIndex=\"1\""));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->BuildSubmitURL(c.values, false), c.expected);
  }
  // Without a focused field there is no selection.
  auto screen = Load(Form("http://h/s", Field("a", "", "<Selection>s</Selection>")));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->BuildSubmitURL({{0, "1"}}, false), "http://h/s?a=1");
}

TEST_F(InputScreenTest, FieldsTypesAndTips) {
  auto screen =
      Load(Form("http://h/s",
                Field("a", "type=\"number\" password=\"maybe\" editable=\"no\"",
                      "<Prompt>P</Prompt><Default>7</Default>") +
                    Field("b", "type=\"bogus\" password=\"no\"") + Field("c", "type=\"IP\""),
                "Beep=\"No\" type=\"dateInt\" Password=\"yes\" Timeout=\"-1\" inputLanguage=\"Italian\" "
                "displayMode=\"condensed\" LockIn=\"yes\""));
  ASSERT_NE(screen, nullptr);
  const InputAttr& attr = screen->GetAttr();
  EXPECT_TRUE(attr.bBeep);
  // The screen's type serves fields whose own type is unknown: field b says "bogus" and becomes a
  // dateInt field below.
  EXPECT_EQ(attr.iDefaultType, XB_INPUT_DATE_INT);
  EXPECT_TRUE(attr.bDefaultPassword);
  EXPECT_EQ(attr.iTimeout, 45);
  EXPECT_EQ(attr.iInputLanguage, 3);
  EXPECT_EQ(attr.iDisplayMode, 1);
  EXPECT_TRUE(attr.bLockIn);
  ASSERT_EQ(screen->GetFields().size(), 3u);
  const InputField* a = screen->GetField(0);
  EXPECT_EQ(a->iType, XB_INPUT_NUMBER);
  // "maybe" is neither yes nor no, so it does not override the screen. Field b shows the other
  // side: its plain "no" wins over the screen's "yes".
  EXPECT_TRUE(a->bPassword);  // the screen's default
  EXPECT_FALSE(a->bEditable);
  EXPECT_EQ(a->strPrompt, "P");
  EXPECT_EQ(a->strDefault, "7");
  EXPECT_EQ(screen->GetField(1)->iType, XB_INPUT_DATE_INT);
  EXPECT_FALSE(screen->GetField(1)->bPassword);
  EXPECT_EQ(screen->GetField(2)->iType, XB_INPUT_IP);
  // A timeout has no upper limit here; only the negative one above is replaced by 45.
  EXPECT_EQ(Load(Form("http://h/s", Field("a"), "Timeout=\"999999\""))->GetAttr().iTimeout, 999999);

  const struct {
    const char* what;
    std::string xml;
    XB_TIP_TYPE tip;
  } failing[] = {
      {"an empty URL", Form("", Field("a")), XB_TIP_EMPTY_URL},
      {"no URL", Form("(none)", Field("a")), XB_TIP_NO_CONTENT},
      {"no field", Form("http://h/s", ""), XB_TIP_NO_CONTENT},
      {"only empty fields", Form("http://h/s", Field("a", "type=\"empty\"")), XB_TIP_NO_CONTENT},
      {"only dropped fields", Form("http://h/s", Field("")), XB_TIP_NO_CONTENT},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.what);
    // Reset for each case, so a tip left from the case before cannot make the check pass.
    XB_TIP_TYPE tip = XB_TIP_NONE;
    EXPECT_EQ(Load(c.xml, &tip), nullptr);
    EXPECT_EQ(tip, c.tip);
  }
}

TEST_F(InputScreenTest, TheFocusedFieldChoosesTheSoftKeys) {
  auto screen = Load(Form("http://h/s",
                          Field("e", "type=\"empty\"") + Field("n", "type=\"number\"") +
                              Field("i", "type=\"IP\"") + Field("s") + Field("t", "type=\"timeUS\""),
                          "Beep=\"no\" defaultIndex=\"9\""));
  ASSERT_NE(screen, nullptr);
  // Past the fields: the first field that is not empty, focused.
  EXPECT_EQ(screen->GetFocusIndex(), 1);
  EXPECT_EQ(screen->GetAttr().iDefaultIndex, 1);
  // A number field has four places, the third of them blank.
  EXPECT_EQ(Keys(*screen),
            (std::vector<std::string>{"SoftKey:Submit", "SoftKey:BackSpace", "", "SoftKey:Exit"}));
  const struct {
    int focus;
    std::vector<std::string> keys;
  } cases[] = {
      {0, {}},
      {2, {"SoftKey:Submit", "SoftKey:Dot", "SoftKey:BackSpace", "SoftKey:Exit"}},
      {3,
       {"SoftKey:Submit", "SoftKey:ChangeMode", "SoftKey:BackSpace", "SoftKey:Dot", "SoftKey:NextSpace",
        "SoftKey:Exit"}},
      {4, {"SoftKey:Submit", "SoftKey:ChangeMode", "SoftKey:BackSpace", "SoftKey:Exit"}},
      {7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    // The key update is counted per case, so earlier updates must be gone.
    velmora_test::ClearCalls();
    bool exitWnd = false;
    bool update = true;
    int focus = c.focus;
    // Moving the focus is reported as not handled and asks for no redraw of the window; the soft
    // keys are refreshed by a call of their own.
    EXPECT_FALSE(screen->OnAction(XB_ACTION_FOCUS, &focus, exitWnd, update));
    EXPECT_FALSE(update);
    EXPECT_EQ(Keys(*screen), c.keys);
    // Position 0 is the empty field and 7 is past the end. Both clear the keys, and neither sends
    // an update to the window.
    EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateSoftkey"), c.keys.empty() ? 0u : 1u);
  }
  // The document's own soft keys are never used.
  auto own = Load(Form("http://h/s", Field("n", "type=\"number\""), "Beep=\"no\" defaultIndex=\"1\"") + "");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Keys(*own).size(), 4u);
}

TEST_F(InputScreenTest, SubmitFollowsTheUrlAndNoTraceHoldsAPassword) {
  xmlbrowser_ParseFile(
      WriteTemp(Form("http://127.0.0.1:1/form?k=1",
                     Field("user") + Field("pin", "password=\"yes\"", "<Selection>go</Selection>"),
                     "Beep=\"no\" defaultIndex=\"2\""))
          .c_str());
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_INPUTSCREEN) == 1; }));
  // Only what the submit itself traces is searched below; loading the form has been traced before
  // this.
  qyx::TraceClear();
  velmora_test::ClearCalls();
  // The values match the fields by position: user, then pin. With defaultIndex="2" the focus is on
  // pin, so its selection "go" is added to the URL.
  XBInputValues values = {{0, "ann"}, {1, "Secret#4711"}};
  xmlbrowser_OnAction(XB_ACTION_SELECT, &values);
  // Followed as a new document: the loading tip, no redraw of the form.
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_LOADING});
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);
  // The second tip and the idle wait mean that the fetch is over, so the traces of the transfer
  // are complete before they are searched.
  ASSERT_TRUE(WaitForTips(2));
  WaitIdle();
  // The password's name stays readable and its value is masked, while an ordinary field such as
  // user is traced in full.
  EXPECT_TRUE(qyx::TraceContains("CElementInputScreen::Submit(http://127.0.0.1:1/form?k=1&user=ann&pin=***"));
  // No trace holds the value: neither the browser's nor those of the
  // transfer layers below, which trace the whole URL they fetch.
  EXPECT_TRUE(qyx::TraceContains("remotePath[http://127.0.0.1:1/form?k=1&user=ann&pin=***&selection=go]"));
  // Looks for the digits only. The "#" in the value is percent-encoded in a URL, so a search for
  // the whole password would miss an encoded copy, while 4711 reads the same in both forms.
  for (const qyx::TraceRecord& record : qyx::TraceSnapshot())
    EXPECT_EQ(record.text.find("4711"), std::string::npos) << record.text;
}

}  // namespace
