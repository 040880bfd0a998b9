// Soft keys: paging, the built-in types, the document form and the defaults.
#include "XmlBrowser/softkey_processor.h"

#include <gtest/gtest.h>

#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

// Checks how soft keys get from a document, or from the built-in types, to the four positions on
// the screen. CSoftkeyProcesser keeps the keys by index, and GetCurrentSoftkey returns the four of
// the current page, closing gaps between indexes. With more than four keys the last position of
// every page becomes More, and turning the page past the end returns to the first. Some tests ask
// the processor of an element directly and delete the element themselves; others go through the
// xmlbrowser_ functions, which work on the top element and so need AfterCreate first.
class SoftkeyTest : public XmlBrowserTest {};

// An empty index leaves the attribute out altogether, which is not the same as index="". The texts
// go in unescaped, so they must not contain markup characters.
std::string Key(const std::string& index, const std::string& label, const std::string& uri) {
  return "<SoftKey" + (index.empty() ? std::string() : " index=\"" + index + "\"") + "><Label>" + label +
         "</Label><URI>" + uri + "</URI></SoftKey>";
}

// Each key becomes "label|uri", so an empty position reads "|". Only the current page is read, and
// the page is not turned.
std::vector<std::string> ShownKeys(CSoftkeyProcesser* keys) {
  std::vector<std::string> out;
  out.reserve(XB_SHOWN_SOFTKEYS);
  SoftkeyParam* shown = keys->GetCurrentSoftkey();
  for (int i = 0; i < XB_SHOWN_SOFTKEYS; ++i) out.push_back(shown[i].strLabel + "|" + shown[i].strURI);
  return out;
}

TEST_F(SoftkeyTest, PagesOfFourWithMore) {
  const std::string more = "More|SoftKey:More";
  // Up to four keys fit on one page. From five on, More takes the fourth position and three are
  // left for keys: 5 keys make 3 + 2 on two pages, 7 make 3 + 3 + 1 on three. More stays in the
  // fourth position even when the last page is not full.
  struct Case {
    int keys;
    int pages;
    std::vector<std::vector<std::string>> shown;  // page after page, then the first again
  } cases[] = {
      {0, 1, {{"|", "|", "|", "|"}}},
      {4, 1, {{"k0|U0", "k1|U1", "k2|U2", "k3|U3"}}},
      {5, 2, {{"k0|U0", "k1|U1", "k2|U2", more}, {"k3|U3", "k4|U4", "|", more}}},
      {6, 2, {{"k0|U0", "k1|U1", "k2|U2", more}, {"k3|U3", "k4|U4", "k5|U5", more}}},
      {7,
       3,
       {{"k0|U0", "k1|U1", "k2|U2", more}, {"k3|U3", "k4|U4", "k5|U5", more}, {"k6|U6", "|", "|", more}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string body;
    for (int i = 0; i < c.keys; ++i) {
      const std::string n = std::to_string(i);
      body += Key(n, "k" + n, "U" + n);
    }
    // The root here is XTextScreen, which is accepted just as the MyTextScreen of the other tests
    // is.
    CFixtureElement* e = MakeElement(Document("X" + std::string("TextScreen"), body));
    ASSERT_NE(nullptr, e);
    CSoftkeyProcesser* keys = e->GetSoftkeyProcesser();
    if (c.keys == 0) {
      // No valid key: the class's defaults (Exit at the fourth position).
      EXPECT_EQ((std::vector<std::string>{"|", "|", "|", "Exit|SoftKey:Exit"}), ShownKeys(keys));
      // The continue skips the delete at the end of the loop, so the element is freed here.
      delete e;
      continue;
    }
    EXPECT_EQ(c.pages, keys->GetSoftkeyPage());
    for (const auto& page : c.shown) {
      EXPECT_EQ(page, ShownKeys(keys));
      // The call returns false when there is just one page to show. It runs once for each page, so
      // the last turn wraps round: with 5 keys the page goes from first to second and back.
      EXPECT_EQ(c.pages > 1, keys->IncreaseSoftkeyPage());
    }
    EXPECT_EQ(c.shown.front(), ShownKeys(keys));  // back to the first page
    delete e;
  }
}

TEST_F(SoftkeyTest, MoreOnTheSecondPageReturnsToTheFirstThroughTheWindow) {
  std::string body;
  // All five keys share one URI, so only the labels tell the pages apart below.
  for (int i = 0; i < 5; ++i) body += Key(std::to_string(i), "k" + std::to_string(i), "U");
  CFixtureElement* e = MakeElement(Document("MyTextMenu", body));
  ASSERT_NE(nullptr, e);
  // Puts the element on the stack, where the interface functions look for it. It is not deleted
  // here, unlike the elements that never go through AfterCreate.
  e->AfterCreate();
  XBActionData more{"SoftKey:More", 0};
  xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &more);
  // The first page holds k0 to k2 and More, so the second begins with k3.
  EXPECT_EQ("k3", xmlbrowser_GetCurrentSoftkey()[0].strLabel);
  xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &more);
  EXPECT_EQ("k0", xmlbrowser_GetCurrentSoftkey()[0].strLabel);
  // One update of the soft keys for each of the two presses.
  EXPECT_EQ(2u, velmora_test::CountOf("XmlBrowserUI_UpdateSoftkey"));
}

TEST_F(SoftkeyTest, DocumentForm) {
  // Valid indexes run from 0 to 6: of 7, -1 and 6 only the last is kept. The index gives the order
  // and not the position, so keys 2 and 5 appear in the first two places.
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> shown;
  } cases[] = {
      {"first of an index wins", Key("1", "one", "A") + Key("1", "uno", "B"), {"one|A", "|", "|", "|"}},
      {"no index counts as 0", Key("", "zero", "Z"), {"zero|Z", "|", "|", "|"}},
      {"non-numeric index reads 0", Key("x", "zero", "Z"), {"zero|Z", "|", "|", "|"}},
      {"index out of range skipped",
       Key("7", "seven", "S") + Key("-1", "m", "M") + Key("6", "six", "X"),
       {"six|X", "|", "|", "|"}},
      {"positions follow index order",
       Key("5", "five", "F") + Key("2", "two", "T"),
       {"two|T", "five|F", "|", "|"}},
      {"empty label stays empty", Key("0", "", "E") + Key("1", "L", "U"), {"|E", "L|U", "|", "|"}},
      {"missing Label or URI skipped",
       "<SoftKey index=\"0\"><URI>a</URI></SoftKey><SoftKey index=\"1\"><Label>b</Label></SoftKey>" +
           Key("2", "ok", "O"),
       {"ok|O", "|", "|", "|"}},
      // From the first SoftKey on, any following sibling element counts.
      {"siblings after the first",
       "<Item/>" + Key("0", "a", "A") + "<Other index=\"1\"><Label>b</Label><URI>B</URI></Other>",
       {"a|A", "b|B", "|", "|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFixtureElement* e = MakeElement(Document("MyTextScreen", c.body));
    ASSERT_NE(nullptr, e);
    // The whole page is compared, which also shows that a skipped key leaves no gap and that one
    // valid key is enough to keep the default Exit away.
    EXPECT_EQ(c.shown, ShownKeys(e->GetSoftkeyProcesser()));
    delete e;
  }
  // A text menu without soft keys: Select, two empty keys, Exit.
  CFixtureElement* menu = MakeElement(Document("MyTextMenu"));
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ((std::vector<std::string>{"Select|SoftKey:Select", "|", "|", "Exit|SoftKey:Exit"}),
            ShownKeys(menu->GetSoftkeyProcesser()));
  delete menu;
  // An input screen never reads the document's keys.
  CFixtureElement* input = MakeElement(Document("MyInputScreen", Key("0", "doc", "D")));
  ASSERT_NE(nullptr, input);
  // Had the document's key been read, "doc|D" would stand in the first position and Exit would be
  // missing.
  EXPECT_EQ((std::vector<std::string>{"|", "|", "|", "Exit|SoftKey:Exit"}),
            ShownKeys(input->GetSoftkeyProcesser()));
  delete input;
}

TEST_F(SoftkeyTest, TypesByUriAndBack) {
  // Both arrays are indexed by the numeric value of XB_SOFTKEY_TYPE, 0 to 10, so their order must
  // follow the enum. The labels are not simply the end of the URI: Dot has "Dot(.)", and
  // ChangeMode has none.
  const char* uris[] = {"SoftKey:Exit",      "SoftKey:Select",    "SoftKey:Dial",      "SoftKey:Submit",
                        "SoftKey:Previous",  "SoftKey:Next",      "SoftKey:More",      "SoftKey:Dot",
                        "SoftKey:BackSpace", "SoftKey:NextSpace", "SoftKey:ChangeMode"};
  const char* labels[] = {"Exit", "Select", "Dial",      "Submit",    "Previous", "Next",
                          "More", "Dot(.)", "Backspace", "Nextspace", ""};
  for (int t = 0; t <= 10; ++t) {
    EXPECT_EQ(t, CSoftkeyProcesser::GetTypeByURI(uris[t]));
    EXPECT_EQ(uris[t], CSoftkeyProcesser::GetURIByType(static_cast<XB_SOFTKEY_TYPE>(t)));
    SoftkeyParam key;
    CSoftkeyProcesser::SetSoftkeyByType(static_cast<XB_SOFTKEY_TYPE>(t), key);
    EXPECT_EQ(labels[t], key.strLabel);
    EXPECT_EQ(uris[t], key.strURI);
  }
  EXPECT_EQ(XB_SOFTKEY_EMPTY, CSoftkeyProcesser::GetTypeByURI(""));
  // The comparison is case-sensitive; whatever is neither empty nor a built-in URI counts as a
  // plain URI.
  EXPECT_EQ(XB_SOFTKEY_URI, CSoftkeyProcesser::GetTypeByURI("softkey:exit"));
  EXPECT_EQ(XB_SOFTKEY_URI, CSoftkeyProcesser::GetTypeByURI("http://x"));
  // These two types have no fixed URI to give back, so the result is empty.
  EXPECT_EQ("", CSoftkeyProcesser::GetURIByType(XB_SOFTKEY_EMPTY));
  EXPECT_EQ("", CSoftkeyProcesser::GetURIByType(XB_SOFTKEY_URI));
  // For a plain URI only the label is replaced: "x" becomes "Function" and "Dial:1" stays.
  SoftkeyParam function{"x", "Dial:1"};
  CSoftkeyProcesser::SetSoftkeyByType(XB_SOFTKEY_URI, function);
  EXPECT_EQ((SoftkeyParam{"Function", "Dial:1"}), function);
  SoftkeyParam unchanged{"a", "b"};
  // 13 is no known type, and such a value leaves the key as it was.
  CSoftkeyProcesser::SetSoftkeyByType(static_cast<XB_SOFTKEY_TYPE>(13), unchanged);
  EXPECT_EQ((SoftkeyParam{"a", "b"}), unchanged);

  CSoftkeyProcesser keys(nullptr);
  keys.FillSoftKeyMap(2, XB_SOFTKEY_DIAL);
  keys.FillSoftKeyMap(2, XB_SOFTKEY_EXIT);  // an index present keeps its key
  // GetSoftkeyByIndex takes a position in index order, not the index itself: the only key was
  // stored under 2 and is found at 0. Positions past the end or below 0 give an empty key.
  EXPECT_EQ((SoftkeyParam{"Dial", "SoftKey:Dial"}), keys.GetSoftkeyByIndex(0));
  EXPECT_EQ(SoftkeyParam(), keys.GetSoftkeyByIndex(1));
  EXPECT_EQ(SoftkeyParam(), keys.GetSoftkeyByIndex(-1));
  keys.ClearSoftkeyMap();
  EXPECT_EQ(0, keys.GetSoftkeyCount());

  // The interface with no element: 11, no keys.
  EXPECT_EQ(XB_SOFTKEY_EMPTY, xmlbrowser_GetSoftkeyType("SoftKey:Exit"));
  EXPECT_EQ(nullptr, xmlbrowser_GetCurrentSoftkey());
}

}  // namespace
}  // namespace xbtest
