// The TextMenu object: its limits and attributes, select, the selection on
// http URIs, off hook and hands-free dialling with lock-in on the real voice
// channel, line keys on the real key manager, and the whole road from a
// loopback HTTP server to the window.
#include "XmlBrowser/element_textmenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Mondrel/voice.h"
#include "XmlBrowser/download_state.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "linekeys_support.h"
#include "qyx/xmltree.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// Key code that puts the handset back on hook: after it voice_GetHandsetStatus() is false again.
// Tests send it between off-hook steps, and TearDown sends it at the end.
const int kOnHook = 0x2000080;

// Builds one MenuItem. An empty argument leaves its child element out altogether, so Item("") has
// no Prompt at all, which is a different case from an empty Prompt element. Nothing is escaped, so
// the texts must already be valid inside XML.
std::string Item(const std::string& prompt, const std::string& uri = "", const std::string& dial = "",
                 const std::string& selection = "") {
  std::string out = "<MenuItem>";
  if (!prompt.empty()) out += "<Prompt>" + prompt + "</Prompt>";
  if (!uri.empty()) out += "<URI>" + uri + "</URI>";
  if (!dial.empty()) out += "<Dial>" + dial + "</Dial>";
  if (!selection.empty()) out += "<Selection>" + selection + "</Selection>";
  return out + "</MenuItem>";
}

// Items with a prompt and a dial but no URI: Items(2) gives p0 dialling 100 and p1 dialling 101.
std::string Items(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Item("p" + std::to_string(i), "", std::to_string(100 + i));
  return out;
}

// Passing attributes replaces the default Beep="no", so a caller that gives its own list must
// repeat it to keep the menu silent.
std::string Menu(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyTextMenu " + attributes + ">" + body + "</AnyTextMenu>";
}

// Each recorded call as its first three arguments joined by "|". The third is the account:
// "303||1" is 303 on account 1, and "201||-1" is a call for which no account was picked.
std::vector<std::string> CallOuts() {
  std::vector<std::string> out;
  for (const standin::Call& c : velmora_test::CallsOf("talkLogic_CallOut"))
    out.push_back(c.args[0] + "|" + c.args[1] + "|" + c.args[2]);
  return out;
}

// Runs the real CElementTextMenu in two ways: Load builds an element on its own for checks of
// parsing and direct calls, while Show sends the document through the browser, so that
// xmlbrowser_OnAction and the element stack see it.
class TextMenuTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    // Comes after the base SetUp so that the null factory, which selects the library's own element
    // classes, is the setting the test runs with.
    CElementManager::SetElementFactory(nullptr);
  }
  void TearDown() override {
    // The voice channel is the real one and keeps its state between tests, so a handset left off
    // hook by a failed test must not reach the next.
    voice_OnChannelKeyPress(kOnHook);
    XmlBrowserTest::TearDown();
  }

  // Returns null when the element refuses the document; the tip is handed out in both cases.
  // AfterCreate is not called, so the element is not put on show here. The parsed document is
  // local, so callers use the element after its XML tree is gone.
  static std::unique_ptr<CElementTextMenu> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementTextMenu>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
  // Shown through the browser from a local file; the top element.
  static CElementTextMenu* Show(const std::string& xml) {
    // The count is taken before the parse starts, because the menu is shown later, while messages
    // are pumped. Waiting for one more than before keeps an earlier menu from being taken for the
    // new one. On a time-out the expectation fails, yet whatever is on top is still returned.
    const std::size_t before = Shown(XMT_TEXTMENU);
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    EXPECT_TRUE(testkit::PumpUntil([before] { return Shown(XMT_TEXTMENU) == before + 1; }));
    return dynamic_cast<CElementTextMenu*>(GetElementManagerInstance()->GetTopElement());
  }
};

TEST_F(TextMenuTest, ItemLimitsCountOnlyItemsWithAPrompt) {
  // The limit is 30 items with a prompt. One more refuses the whole menu instead of cutting it to
  // 30, and a menu left with no such item is refused as having no content.
  const struct {
    const char* what;
    std::string body;
    std::size_t items;  // 0: refused
    XB_TIP_TYPE tip;
  } cases[] = {
      {"thirty", Items(30), 30, XB_TIP_NONE},
      {"thirty-one", Items(31), 0, XB_TIP_TOO_MANY_ITEMS},
      {"thirty and five without a prompt",
       Items(15) + Item("") + Item("") + "<MenuItem><Prompt/></MenuItem>" + Items(15) + Item(""), 30,
       XB_TIP_NONE},
      {"other elements between items are skipped", Items(2) + "<Other/>" + Items(1), 3, XB_TIP_NONE},
      {"none", "<Title>t</Title>", 0, XB_TIP_NO_CONTENT},
      {"only items without a prompt", Item("") + Item(""), 0, XB_TIP_NO_CONTENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XB_TIP_TYPE tip = XB_TIP_NONE;
    auto element = Load(Menu(c.body), &tip);
    if (c.items == 0) {
      EXPECT_EQ(element, nullptr);
      EXPECT_EQ(tip, c.tip);
    } else {
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(element->GetItems().size(), c.items);
    }
  }
}

TEST_F(TextMenuTest, AttributesAndTheDefaultIndex) {
  // The document counts from 1 and the attribute from 0, so "2" becomes 1 and "0" becomes -1. With
  // two items "3" is past the end and falls back to 0, as do an absent value and one too large for
  // an int. The smallest int stays as it is, since one less would overflow; it is written as a
  // subtraction because 2147483648 is not an int literal.
  const struct {
    const char* attributes;
    int items;
    int defaultIndex;
  } cases[] = {{"defaultIndex=\"3\"", 2, 0},
               {"defaultIndex=\"2\"", 2, 1},
               {"", 2, 0},
               {"defaultIndex=\"0\"", 2, -1},
               {"defaultIndex=\"-2147483648\"", 2, -2147483647 - 1},
               {"defaultIndex=\"99999999999\"", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto element = Load(Menu(Items(c.items), c.attributes));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetAttr().iDefaultIndex, c.defaultIndex);
  }
  auto element = Load(Menu("<Title wrap=\"no\">Head</Title>" + Item("a", "http://x/a", "1", "s"),
                           "style=\"radio\" Beep=\"No\" cancelAction=\"http://x/c\" wrapList=\"no\" "
                           "Timeout=\"-1\" LockIn=\"yes\""));
  ASSERT_NE(element, nullptr);
  const TextMenuAttr& attr = element->GetAttr();
  // Style names are matched with case: "radio" is 2 and "none" is 1, while "Radio" is unknown and
  // gives 0, as checked below.
  EXPECT_EQ(attr.iStyle, 2);
  EXPECT_TRUE(attr.bBeep);  // only "no" silences
  EXPECT_EQ(attr.strCancelAction, "http://x/c");
  EXPECT_FALSE(attr.bWrapList);
  // A negative Timeout is not kept; the menu's default of 45 takes its place.
  EXPECT_EQ(attr.iTimeout, 45);
  EXPECT_TRUE(attr.bLockIn);
  EXPECT_FALSE(attr.bTitleWrap);
  EXPECT_EQ(attr.strTitle, "Head");
  const MenuItem* item = element->GetItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->strURI, "http://x/a");
  EXPECT_EQ(item->strDial, "1");
  EXPECT_EQ(item->strSelection, "s");
  // An index outside the list gives null on either side, so callers need no range check of their
  // own.
  EXPECT_EQ(element->GetItem(1), nullptr);
  EXPECT_EQ(element->GetItem(-1), nullptr);
  EXPECT_EQ(CElementTextMenu::GetMenuStyle("none"), 1);
  EXPECT_EQ(CElementTextMenu::GetMenuStyle("Radio"), 0);
  // The number is the item's Dial text, here "1", and not its position; an index without an item
  // gives an empty string.
  EXPECT_EQ(element->GetItemNumberByIndex(0), "1");
  EXPECT_EQ(element->GetItemNumberByIndex(5), "");
}

TEST_F(TextMenuTest, DefaultSoftKeysWhenTheDocumentHasNone) {
  auto element = Load(Menu(Items(2)));
  ASSERT_NE(element, nullptr);
  // The record the window draws from. Its soft keys are read as four consecutive entries, where an
  // empty URI stands for a blank key.
  const auto* data = static_cast<const XBTextMenuData*>(element->GetUIData());
  ASSERT_NE(data->pSoftkey, nullptr);
  EXPECT_EQ(data->pSoftkey[0].strURI, "SoftKey:Select");
  EXPECT_EQ(data->pSoftkey[1].strURI, "");
  EXPECT_EQ(data->pSoftkey[2].strURI, "");
  EXPECT_EQ(data->pSoftkey[3].strURI, "SoftKey:Exit");
  EXPECT_EQ(data->pItems->size(), 2u);
  // The focus becomes the default index for the window.
  bool exitWnd = false;
  bool update = true;
  int focus = 1;
  EXPECT_FALSE(element->OnAction(XB_ACTION_FOCUS, &focus, exitWnd, update));
  // The record is fetched again after the focus action. The document set no default index, so it
  // would be 0, and the 1 can come only from the focus.
  EXPECT_EQ(static_cast<const XBTextMenuData*>(element->GetUIData())->pAttr->iDefaultIndex, 1);
}

TEST_F(TextMenuTest, SelectFollowsHttpOnlyAndDialUrisGiveTipSeven) {
  // The first item has both a Dial URI and a number, to show that select looks at the URI and does
  // not fall back to dialling 555. The web item is used for UpdateURI alone; it is not selected,
  // so nothing is fetched from it.
  auto element = Load(Menu(Item("dial", "Dial:123", "555") + Item("none") +
                           Item("web", "http://127.0.0.1:1/m.xml?a=1", "", "7 x")));
  ASSERT_NE(element, nullptr);
  bool exitWnd = false;
  bool update = true;
  int index = 0;
  EXPECT_TRUE(element->OnAction(XB_ACTION_SELECT, &index, exitWnd, update));
  // The action counts as handled but asks for no redraw, which is why the result and the update
  // flag are checked separately.
  EXPECT_FALSE(update);
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_NOT_HTTP});
  EXPECT_TRUE(CallOuts().empty());
  // An item without a URI: not acted.
  index = 1;
  velmora_test::ClearCalls();
  EXPECT_FALSE(element->OnAction(XB_ACTION_SELECT, &index, exitWnd, update));
  EXPECT_TRUE(Tips().empty());
  // The focus moves to the chosen item even though the select itself was not acted on.
  EXPECT_EQ(element->GetFocusIndex(), 1);
  // The selection joins a URI that has a query with "&".
  std::string uri = "http://h/p?a=1";
  // Index 2 is the web item, whose selection "7 x" is appended percent-encoded. The index names
  // the item to take the selection from; the URI is the caller's and need not be the item's own.
  element->UpdateURI(uri, 2);
  EXPECT_EQ(uri, "http://h/p?a=1&selection=7%20x");
  uri = "Dial:1";
  element->UpdateURI(uri, 2);
  EXPECT_EQ(uri, "Dial:1");
  uri = "https://h/p";
  element->UpdateURI(uri, 2);
  EXPECT_EQ(uri, "https://h/p?selection=7%20x");
  // Other soft-key types are not the menu's.
  update = true;
  // A key the menu does not handle must leave the update flag as the caller set it.
  EXPECT_FALSE(element->ProcessSoftkey(XB_SOFTKEY_DIAL, 0, update));
  EXPECT_TRUE(update);
  EXPECT_FALSE(element->OnAction(XB_ACTION_SELECT, nullptr, exitWnd, update));
}

TEST_F(TextMenuTest, OffHookAndHandsFreeDialTheItemUnlessLockedIn) {
  // The menu has to be shown and not just loaded, because xmlbrowser_OnAction passes the action to
  // the element the browser currently holds.
  CElementTextMenu* menu = Show(Menu(Item("a", "", "201") + Item("b")));
  ASSERT_NE(menu, nullptr);
  velmora_test::ClearCalls();
  int index = 0;
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_OFF_HOOK, &index));
  EXPECT_TRUE(voice_GetHandsetStatus());
  EXPECT_EQ(CallOuts(), std::vector<std::string>{"201||-1"});
  // No dial: false, the channel untouched.
  voice_OnChannelKeyPress(kOnHook);
  index = 1;
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_OFF_HOOK, &index));
  EXPECT_FALSE(voice_GetHandsetStatus());
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_HANDFREE, &index));
  EXPECT_FALSE(voice_GetHandfreeStatus());
  index = 0;
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_HANDFREE, &index));
  EXPECT_TRUE(voice_GetHandfreeStatus());
  // The recorder was not cleared in between, so the off-hook call is still first and the
  // hands-free call is the second entry.
  EXPECT_EQ(CallOuts(), (std::vector<std::string>{"201||-1", "201||-1"}));
  voice_OnChannelKeyPress(0x1000039);  // hands-free off again
  // None of these redraws the window.
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);

  // The index is 0 again and that item has a number, so the missing call comes from the lock-in.
  // Both actions still answer true. Off hook changes the channel all the same, while hands-free
  // does not even reach it.
  CElementTextMenu* locked = Show(Menu(Item("a", "", "201"), "Beep=\"no\" LockIn=\"yes\""));
  ASSERT_NE(locked, nullptr);
  velmora_test::ClearCalls();
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_OFF_HOOK, &index));
  EXPECT_TRUE(voice_GetHandsetStatus());
  voice_OnChannelKeyPress(kOnHook);
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_HANDFREE, &index));
  EXPECT_FALSE(voice_GetHandfreeStatus());  // swallowed
  EXPECT_TRUE(CallOuts().empty());
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);
}

TEST_F(TextMenuTest, LineKeysDialTheFocusedItemOnTheKeysAccount) {
  xbtest::LoadFixtureKeys();
  CElementTextMenu* menu = Show(Menu(Item("a", "", "301") + Item("b") + Item("c", "", "303")));
  ASSERT_NE(menu, nullptr);
  int focus = 2;
  // The line key supplies the account and the focused item supplies the number, so the focus must
  // be set before the key is pressed. Focus 2 gives 303 on whichever account the key belongs to.
  xmlbrowser_OnAction(XB_ACTION_FOCUS, &focus);
  velmora_test::ClearCalls();
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(2, true));  // array key 20, account 1
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(0, true));  // account 0
  EXPECT_EQ(CallOuts(), (std::vector<std::string>{"303||1", "303||0"}));
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);
  velmora_test::ClearCalls();
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(3, false));  // a speed-dial key
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(1, true));   // an N/A key
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(40, true));  // no such key
  focus = 1;                                          // an item without a dial
  xmlbrowser_OnAction(XB_ACTION_FOCUS, &focus);
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(2, true));
  EXPECT_TRUE(CallOuts().empty());
  // The talk logic's refusal is the answer.
  focus = 0;
  xmlbrowser_OnAction(XB_ACTION_FOCUS, &focus);
  // The call is still made and recorded when the talk logic answers 0; what changes is the result
  // passed back to the caller.
  velmora_test::SetResult("talkLogic_CallOut", 0);
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(2, true));
  EXPECT_EQ(CallOuts(), std::vector<std::string>{"301||1"});
}

// ---- the whole road ------------------------------------------------------------------

class TextMenuRoadTest : public TextMenuTest {
 protected:
  // One server process serves all tests of this suite. Both documents are written before it
  // starts, and its port is read only after the READY line has appeared in its log.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/xmlbrowser-menu-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    // mkdtemp creates the folder for its owner alone; this lets other users read it too.
    chmod(dir_.c_str(), 0755);
    const std::string files = dir_ + "/files";
    std::filesystem::create_directories(files);
    auto put = [&](const std::string& name, const std::string& content) {
      // The temporary stream is destroyed at the end of the statement, which flushes and closes
      // the file before the server can be asked for it.
      std::ofstream(files + "/" + name, std::ios::binary) << content;
    };
    // Empty attributes leave the beep on for this menu, which the road test waits for; quiet.xml
    // takes the silent default.
    put("menu.xml",
        Menu("<Title>Road</Title>" + Item("first", "http://127.0.0.1:1/x", "11") + Item("second", "", "12"),
             ""));
    put("quiet.xml", Menu(Items(2)));
    ASSERT_TRUE(server_.Start(
        {"/usr/bin/python3", std::string(DOWNLOAD_TEST_SERVER_DIR) + "/http_server.py", "--dir", files},
        dir_ + "/http.log"));
    ASSERT_TRUE(server_.WaitForLog("READY ")) << server_.Log();
    port_ = server_.ReadyPort();
  }
  static void TearDownTestSuite() {
    // The server is stopped first because its log lies in the folder being removed. The error_code
    // overload keeps a failed removal from throwing.
    server_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Callers include the "/files/" prefix themselves. It is the server's own path for the folder
  // given with --dir.
  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  static testkit::ServerProcess server_;
  static std::string dir_;
  static int port_;
};

testkit::ServerProcess TextMenuRoadTest::server_;
std::string TextMenuRoadTest::dir_;
int TextMenuRoadTest::port_ = 0;

TEST_F(TextMenuRoadTest, DownloadedParsedStackedDrawnBeepedAndAnnounced) {
  testkit::ManualClock clock;
  // The peer must exist before the download starts, or the beep message could be sent with nobody
  // to receive it.
  testkit::Peer media("app_Dulmeth");
  xmlbrowser_Enter(Url("/files/menu.xml").c_str(), false);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }));
  auto* menu = dynamic_cast<CElementTextMenu*>(GetElementManagerInstance()->GetTopElement());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 1u);
  // Drawn with the menu's record, the loading tip gone, the beep played.
  const std::vector<standin::Call> updates = velmora_test::CallsOf("XmlBrowserUI_UpdateWnd");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].args[1], std::to_string(XMT_TEXTMENU));
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_DestroyMessage"), 1u);
  ASSERT_TRUE(media.WaitForCount(0x70006, 1));
  XML_ELEMENT_TYPE type = XMT_NONE;
  const auto* data = static_cast<const XBTextMenuData*>(xmlbrowser_GetData(type));
  ASSERT_EQ(type, XMT_TEXTMENU);
  EXPECT_EQ(data->pAttr->strTitle, "Road");
  ASSERT_EQ(data->pItems->size(), 2u);
  EXPECT_EQ(data->pItems->front()->strPrompt, "first");
  // The number of the focused item for the main program.
  EXPECT_EQ(GetXMLBrowserManagerInstance()->GetNumberByIndex(1), "12");
  // The document came from the server.
  const std::string log = server_.Log();
  EXPECT_NE(log.find("REQ GET /files/menu.xml"), std::string::npos);
}

// The counts run on through the test: Shown goes from 1 for the first menu to 5 for the pushed
// one, while the stack size falls when a menu is deleted or replaced.
TEST_F(TextMenuRoadTest, SelectionsReachTheServerAndAPushReplacesThreeMenus) {
  CElementTextMenu* a = Show(Menu(Item("go", Url("/files/quiet.xml?from=a"), "", "7")));
  ASSERT_NE(a, nullptr);
  int index = 0;
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_SELECT, &index));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 2; }));
  EXPECT_TRUE(server_.WaitForLog("REQ GET /files/quiet.xml?from=a&selection=7"));
  // Action 12 on the same item adds the same.
  XBActionData action;
  action.strURI = Url("/files/quiet.xml?from=b");
  action.iIndex = 0;
  // Removes the downloaded menu so that the first one is on top again. Index 0 of the action then
  // means its item, and the "7" is added to the new URI from=b.
  GetElementManagerInstance()->DeleteElement(
      static_cast<CElementHaveUIBase*>(GetElementManagerInstance()->GetTopElement()));
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_URI, &action));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 3; }));
  EXPECT_TRUE(server_.WaitForLog("REQ GET /files/quiet.xml?from=b&selection=7"));
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 2u);
  ASSERT_NE(Show(Menu(Items(1))), nullptr);
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 3u);

  testkit::WriteFile(kXmlBrowserHandOffFile, Menu("<Title>pushed</Title>" + Items(1)));
  // The message carries no file name, so the document must already be in the hand-off file when it
  // is sent.
  msgSendMsgToThread(testkit::AppThreadHandle(), xmlbrowsermsg::kPushFile, 0, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 5; }));
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 1u);
  auto* top = dynamic_cast<CElementTextMenu*>(GetElementManagerInstance()->GetTopElement());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetAttr().strTitle, "pushed");
}

TEST_F(TextMenuRoadTest, EnterWithClearOverTwoMenusClosesTheWindowBeforeTheLoadingTip) {
  ASSERT_NE(Show(Menu(Items(1))), nullptr);
  ASSERT_NE(Show(Menu(Items(2))), nullptr);
  velmora_test::ClearCalls();
  xmlbrowser_Enter(Url("/files/quiet.xml").c_str(), true);
  // Checked before any message is pumped: both menus are gone by the time xmlbrowser_Enter
  // returns, not when the new document arrives.
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 0u);
  const std::vector<standin::Call> window = Window();
  // Guards the three indexed reads below; later window calls may follow them.
  ASSERT_GE(window.size(), 3u);
  EXPECT_EQ(window[0].function, "XmlBrowserUI_UpdateWnd");
  EXPECT_EQ(window[1].function, "XmlBrowserUI_ExitXBDlg");
  EXPECT_EQ((standin::Call{"XmlBrowserUI_ShowMessage", {"1", "30000"}}), window[2]);
  // Two menus were shown by the test itself, so the third is the downloaded one, which ends up
  // alone on the stack.
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 3; }));
  EXPECT_EQ(GetElementManagerInstance()->GetStackSize(), 1u);
}

}  // namespace
