// The manager: root names to types, temporary names and their folder, the
// exported functions, pushes by message, tips, showing rules and the beep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "XmlBrowser/download_state.h"
#include "qyx/clock.h"
#include "qyx/ini.h"
#include "qyx/msgtest.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

// A text of that many bytes.
std::string PaddedText(std::size_t size) { return std::string(size, 'x'); }

class ManagerTest : public XmlBrowserTest {
 protected:
  // Creates an element and puts it on the stack through AfterCreate. The element manager owns it
  // from then on and deletes it, so callers must not. Beep="no" keeps the tone out of tests that
  // do not ask for it.
  static CFixtureElement* Show(const std::string& root, const std::string& title) {
    CFixtureElement* e = MakeElement(Document(root, "", "Beep=\"no\" title=\"" + title + "\""));
    EXPECT_NE(nullptr, e);
    if (e != nullptr) e->AfterCreate();
    return e;
  }
  // Gives "(none)" for an empty stack or a top element of another class, so a comparison fails
  // with a readable value instead of a null access.
  static std::string TopTitle() {
    auto* top = dynamic_cast<CFixtureElement*>(GetElementManagerInstance()->GetTopElement());
    return top ? top->m_strTitle : "(none)";
  }
  // A message to the browser as a thread of this process sends it.
  static QYX_MsgQueueHelper::msgResult SendFromHere(unsigned int id,
                                                    const std::string& extra = std::string()) {
    // The length leaves out the terminating zero, and empty text is sent as a null pointer with
    // length 0. The send is synchronous, so the handler's own result comes back.
    return msgSendMsgToThreadEx(testkit::AppThreadHandle(), id, 0, 0, static_cast<int>(extra.size()),
                                extra.empty() ? nullptr : extra.data());
  }
  // The message carries no path: the document travels in one fixed file, which must be written
  // before the message goes out.
  static void Push(const std::string& content) {
    testkit::WriteFile(kXmlBrowserHandOffFile, content);
    SendFromHere(xmlbrowsermsg::kPushFile);
  }
};

TEST_F(ManagerTest, RootNamesToTypes) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"MyTextScreen", 2},
      {"MyFormattedTextScreen", 10},
      {"AnyFormattedTextScreen", 10},
      {"FormattedTextScreen", 10},
      {"TextScreen", 2},
      {"Status", 6},
      {"StatusList", 0},
      {"textmenu", 0},
      {"TEXTMENU", 0},
      {"MyTextMenu", 1},
      {"ImageMenu", 8},
      {"XImageScreen", 9},
      {"InputScreen", 3},
      {"IPPhoneDirectory", 4},
      {"Execute", 5},
      {"MyConfiguration", 7},
      {"", 0},
      {"Menu", 0},
  };
  // Names match by their ending and with exact case. "StatusList" holds a known name but does not
  // end in it, and "MyFormattedTextScreen" also ends in "TextScreen" yet must give 10, so the
  // longer name has to win.
  for (const Case& c : cases) EXPECT_EQ(c.type, manager->GetTypeByName(c.name)) << c.name;
}

TEST_F(ManagerTest, ParsingChoosesTheFirstTopLevelElementWithAType) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  struct Case {
    const char* what;
    std::string content;
    bool parsed;
    int tip;
    int type;
  } cases[] = {
      {"text screen", Document("MyTextScreen"), true, 0, XMT_TEXTSCREEN},
      {"second top-level element", "<Other/>" + Document("MyTextMenu"), true, 0, XMT_TEXTMENU},
      {"image menu has no class", Document("ImageMenu"), false, XB_TIP_NO_CONTENT, 0},
      {"upper case matches nothing", Document("TEXTMENU"), false, XB_TIP_NO_CONTENT, 0},
      {"not XML", "this is not xml <", false, XB_TIP_LOAD_FAILED, 0},
      {"the element's own tip", Document("MyDirectory", "", "tip=\"11\""), false, XB_TIP_TOO_MANY_ITEMS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = WriteTemp(c.content);
    XB_TIP_TYPE tip = XB_TIP_NONE;
    CElementBase* element = nullptr;
    EXPECT_EQ(c.parsed, manager->ParseXML(name.c_str(), tip, element));
    EXPECT_EQ(c.tip, tip);
    // A refused document leaves the pointer null, which is compared as type 0.
    EXPECT_EQ(c.type, element ? element->GetType() : 0);
    // ParseXML hands the element over to the caller, and nothing here puts it on the stack, so it
    // is deleted here. Deleting null after a refusal is harmless.
    delete element;
  }
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementBase* element = nullptr;
  EXPECT_FALSE(manager->ParseXML("/tmp/nothing-here.xml", tip, element));
  // A file that cannot be found has its own tip, apart from the one for content that is not XML.
  EXPECT_EQ(XB_TIP_FILE_MISSING, tip);
}

TEST_F(ManagerTest, TemporaryNamesRunFromOneToTwoHundredInAPrivateFolder) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  const std::string folder = manager->GetPrivateFolder();
  // Expects a manager that has given out no name yet. The number goes back to 1 after 200, so the
  // 201st call repeats the first name and a file left that long would share its name with a new
  // one.
  for (int n = 1; n <= 200; ++n)
    ASSERT_EQ(folder + "/XmlBrowserFile" + std::to_string(n) + ".xml", manager->GetTempFileName());
  EXPECT_EQ(folder + "/XmlBrowserFile1.xml", manager->GetTempFileName());

  // Under /tmp, of unpredictable name, ours alone.
  EXPECT_EQ(0u, folder.find("/tmp/XmlBrowser."));
  // The X's are a placeholder; finding them in the name would mean that no random part was filled
  // in.
  EXPECT_NE("/tmp/XmlBrowser.XXXXXX", folder);
  struct stat st;
  // lstat does not follow a symbolic link, so a link to some directory would fail the check below.
  // RealPath turns the browser's path into the one under the test's root.
  ASSERT_EQ(0, lstat(qyx::RealPath(folder).c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the nine permission bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(0700u, st.st_mode & 0777);
  // Another life of the browser gets another folder; the old one is gone.
  ReleaseXMLBrowserManagerInstance();
  EXPECT_FALSE(testkit::Exists(folder));
  EXPECT_NE(folder, GetXMLBrowserManagerInstance()->GetPrivateFolder());
  // A folder opened up to others is not used again.
  const std::string second = GetXMLBrowserManagerInstance()->GetPrivateFolder();
  // 0755 lets group and others read and enter the folder, so the next request must answer with a
  // different one.
  chmod(qyx::RealPath(second).c_str(), 0755);
  EXPECT_NE(second, GetXMLBrowserManagerInstance()->GetPrivateFolder());
  // The manager was released and created anew above, so Init is run again before the test ends.
  xmlbrowser_Init();
}

TEST_F(ManagerTest, EnterWithClearClosesTheWindowBeforeTheLoadingTip) {
  // A null URL does nothing at all.
  xmlbrowser_Enter(nullptr, true);
  EXPECT_TRUE(Window().empty());
  EXPECT_EQ(0u, GetDownloadStateManagerInstance()->GetCount());

  // An empty stack: nothing is drawn first.
  xmlbrowser_Enter("http://127.0.0.1:1/a.xml", true);
  EXPECT_EQ((std::vector<standin::Call>{{"XmlBrowserUI_ShowMessage", {"1", "30000"}}}), Window());
  ASSERT_TRUE(WaitForTips(2));

  Show("MyTextMenu", "a");
  Show("MyTextMenu", "b");
  // Both records are cleared so that creating the two menus does not count in the sequence checked
  // below.
  velmora_test::ClearCalls();
  ClearEvents();
  xmlbrowser_Enter("http://127.0.0.1:1/a.xml", true);
  EXPECT_EQ(0u, GetElementManagerInstance()->GetStackSize());
  const std::vector<standin::Call> window = Window();
  // Asserted rather than expected, because the next lines index three entries. Their order is the
  // point: a redraw with no element, the window's closing, then the loading tip, which would be
  // lost if the closing came after it.
  ASSERT_EQ(3u, window.size());
  EXPECT_EQ((standin::Call{"XmlBrowserUI_UpdateWnd", {"0", "-1", "(null)", "0"}}), window[0]);
  EXPECT_EQ("XmlBrowserUI_ExitXBDlg", window[1].function);
  EXPECT_EQ((standin::Call{"XmlBrowserUI_ShowMessage", {"1", "30000"}}), window[2]);
  // Deleted without their exit work.
  EXPECT_EQ((std::vector<std::string>{"deleted b", "deleted a"}), Events());
  // Lets the failed load deliver its second tip before the test ends.
  ASSERT_TRUE(WaitForTips(2));
}

TEST_F(ManagerTest, InterfaceWithoutElementsAndLineKeys) {
  // Preset to a real type, so that reading XMT_NONE afterwards proves the call wrote it.
  XML_ELEMENT_TYPE type = XMT_TEXTMENU;
  EXPECT_EQ(nullptr, xmlbrowser_GetData(type));
  EXPECT_EQ(XMT_NONE, type);
  // The answer depends on the current element: the same URI that is Exit further down is empty
  // while the stack is empty.
  EXPECT_EQ(XB_SOFTKEY_EMPTY, xmlbrowser_GetSoftkeyType("SoftKey:Exit"));
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_EXIT_ALL, nullptr));
  EXPECT_FALSE(xmlbrowser_LinekeyCallOut(2, true));
  EXPECT_EQ("", GetXMLBrowserManagerInstance()->GetNumberByIndex(0));

  CFixtureElement* menu = MakeElement(Document("MyTextMenu", "<Item number=\"100\"/><Item number=\"200\"/>"));
  ASSERT_NE(nullptr, menu);
  menu->AfterCreate();
  EXPECT_EQ(&menu->m_record, xmlbrowser_GetData(type));
  EXPECT_EQ(XMT_TEXTMENU, type);
  EXPECT_EQ(XB_SOFTKEY_EXIT, xmlbrowser_GetSoftkeyType("SoftKey:Exit"));
  // The index counts from 0, so 1 picks the second item.
  EXPECT_EQ("200", GetXMLBrowserManagerInstance()->GetNumberByIndex(1));
  ClearEvents();
  velmora_test::ClearCalls();
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(2, true));
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(2, false));
  // The flag says whether the number is a line key. Line keys follow the 18 memory keys in the
  // array, so line key 2 arrives as 18 + 2 = 20 and memory key 2 as 2.
  EXPECT_EQ((std::vector<std::string>{"linekey 20", "linekey 2"}), Events());
  EXPECT_TRUE(Window().empty());  // the element asked for no redraw

  xmlbrowser_SetImageLoadingState(true);
  EXPECT_TRUE(xmlbrowser_IsLoadingImage());
  xmlbrowser_SetImageLoadingState(false);
  EXPECT_FALSE(xmlbrowser_IsLoadingImage());

  // Clean-up: the current element's exit work, then every element.
  ClearEvents();
  xmlbrowser_CleanAllData();
  // The events end in a blank because this menu has no title. Unlike Enter with clear, the
  // clean-up runs the exit work before deleting.
  EXPECT_EQ((std::vector<std::string>{"destroy ", "deleted "}), Events());
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
}

TEST_F(ManagerTest, HiddenBrowserShowsNoTipAndNoWindow) {
  CFixtureElement* menu = Show("MyTextMenu", "m");
  ASSERT_NE(nullptr, menu);
  xmlbrowser_HideXmlBrowser(true);
  velmora_test::ClearCalls();
  // Both calls go straight to the manager, so it is the manager that holds back the tip and the
  // redraw while hidden.
  GetXMLBrowserManagerInstance()->ShowErrorMsg(XB_TIP_NOT_HTTP, false);
  GetXMLBrowserManagerInstance()->UpdateWnd(false);
  EXPECT_TRUE(Window().empty());
  // Showing again redraws.
  xmlbrowser_HideXmlBrowser(false);
  EXPECT_EQ(1u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  // Enter un-hides.
  xmlbrowser_HideXmlBrowser(true);
  velmora_test::ClearCalls();
  xmlbrowser_Enter("http://127.0.0.1:1/x.xml", false);
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING}), Tips());
  ASSERT_TRUE(WaitForTips(2));
}

TEST_F(ManagerTest, ACallBlocksShowingWhenTheSettingSaysSo) {
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  // Without the setting the call does not block.
  xmlbrowser_Enter("http://127.0.0.1:1/x.xml", false);
  EXPECT_EQ(1u, GetDownloadStateManagerInstance()->GetCount());
  ASSERT_TRUE(WaitIdle());

  qyxSetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "BlockInCalling", 1);
  velmora_test::ClearCalls();
  xmlbrowser_Enter("http://127.0.0.1:1/x.xml", false);
  xmlbrowser_ParseFile(WriteTemp(Document("MyTextMenu")).c_str());
  // Runs the queued work first; without it the checks for nothing would pass before the document
  // had a chance to be handled.
  testkit::Pump();
  EXPECT_EQ(0u, GetDownloadStateManagerInstance()->GetCount());
  EXPECT_TRUE(Window().empty());

  // A pushed document is still parsed and stacked, not drawn, and still
  // reported; no beep during the call.
  testkit::ManualClock clock;
  testkit::Peer media("app_Dulmeth");
  Push(Document("MyTextMenu", "", "title=\"pushed\""));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }));
  EXPECT_EQ("pushed", TopTitle());
  EXPECT_EQ(0u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  EXPECT_EQ(0u, media.Count(0x70006));

  // Once the call is gone something redraws it.
  velmora_test::SetResult("talkLogic_SessionExist", 0);
  // The end of the call draws nothing by itself. The count has run since the last clearing, so 1
  // means that this is the first redraw.
  xmlbrowser_HideXmlBrowser(false);
  EXPECT_EQ(1u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
}

TEST_F(ManagerTest, TheBeepPlaysUnlessTheDocumentSaysNo) {
  testkit::ManualClock clock;
  testkit::Peer media("app_Dulmeth");
  Push(Document("MyTextScreen", "", "title=\"loud\""));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTSCREEN) == 1; }));
  // The tone and its stop: both in before the count starts again.
  ASSERT_TRUE(media.WaitForCount(0x70006, 2));
  // Two messages share this id, and the one with wParam 8 is the tone, so the loop looks for it at
  // either place.
  bool tone8 = false;
  for (const testkit::PeerMessage& m : media.MessagesWithId(0x70006)) tone8 = tone8 || m.wParam == 8;
  EXPECT_TRUE(tone8);
  media.Clear();
  Push(Document("MyTextScreen", "", "Beep=\"no\" title=\"quiet\""));
  // Shown counts up over the whole test, so the second text screen brings it to 2.
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTSCREEN) == 2; }));
  testkit::Pump();
  EXPECT_EQ(0u, media.Count(0x70006));
}

TEST_F(ManagerTest, APushReplacesEveryShownElement) {
  Show("MyTextMenu", "a");
  Show("MyTextMenu", "b");
  Show("MyTextScreen", "c");
  // Hidden first, so that the later check proves the push itself brings the browser back.
  xmlbrowser_HideXmlBrowser(true);
  Push(Document("MyDirectory", "", "Beep=\"no\" title=\"pushed\""));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_DIRECTORY) == 1; }));
  EXPECT_EQ(1u, GetElementManagerInstance()->GetStackSize());
  EXPECT_EQ("pushed", TopTitle());
  EXPECT_FALSE(GetXMLBrowserManagerInstance()->IsHidden());  // a push un-hides
  // Neither the hand-off file nor a private copy may remain once the document is shown.
  EXPECT_FALSE(testkit::Exists(kXmlBrowserHandOffFile));
  EXPECT_TRUE(PrivateFiles().empty());
}

TEST_F(ManagerTest, APushWithNoFileDeletesEverythingAndEndsInTipFive) {
  Show("MyTextMenu", "a");
  velmora_test::ClearCalls();
  // Sent without writing the hand-off file. The old elements are gone as soon as the send returns,
  // while the tip for the missing file follows later and has to be waited for.
  SendFromHere(xmlbrowsermsg::kPushFile);
  EXPECT_EQ(0u, GetElementManagerInstance()->GetStackSize());
  ASSERT_TRUE(WaitForTips(1));
  EXPECT_EQ((std::vector<int>{XB_TIP_FILE_MISSING}), Tips());
}

TEST_F(ManagerTest, APushedDocumentCannotBeCancelled) {
  testkit::WriteFile(kXmlBrowserHandOffFile, Document("MyTextMenu", "", "Beep=\"no\" title=\"pushed\""));
  // Posted, not sent: both messages wait in the queue until the pump runs, so the cancel comes
  // directly behind the push, before the document has been shown.
  msgPostMsgToThread(testkit::AppThreadHandle(), xmlbrowsermsg::kPushFile, 0, 0);
  msgPostMsgToThread(testkit::AppThreadHandle(), xmlbrowsermsg::kCancelDownload, 0, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }));
  EXPECT_EQ("pushed", TopTitle());
}

TEST_F(ManagerTest, SipNotifyDocuments) {
  const std::string doc = Document("MyTextScreen", "", "Beep=\"no\" title=\"notify\"");
  // Refused while "SIPNotify" is not 1, and without extra data.
  EXPECT_EQ(-1, SendFromHere(xmlbrowsermsg::kSipNotify, doc));
  qyxSetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "SIPNotify", 1);
  // The setting is on by now, so this refusal comes from the missing data alone.
  EXPECT_EQ(-1, SendFromHere(xmlbrowsermsg::kSipNotify));
  testkit::Pump();
  EXPECT_EQ(0u, Shown(XMT_TEXTSCREEN));

  Show("MyTextMenu", "old");
  EXPECT_EQ(0, SendFromHere(xmlbrowsermsg::kSipNotify, doc));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTSCREEN) == 1; }));
  EXPECT_EQ("notify", TopTitle());
  EXPECT_EQ(1u, GetElementManagerInstance()->GetStackSize());
  EXPECT_TRUE(PrivateFiles().empty());

  // Over the document limit: tip 8, nothing parsed.
  velmora_test::ClearCalls();
  // 1048577 is 1024 * 1024 + 1, one byte more than 1 MiB. The refusal and its tip are there when
  // the send returns, so nothing is pumped, and the earlier screen stays on top.
  EXPECT_EQ(-1, SendFromHere(xmlbrowsermsg::kSipNotify, PaddedText(1048577)));
  EXPECT_EQ((std::vector<int>{XB_TIP_XML_TOO_LARGE}), Tips());
  EXPECT_EQ("notify", TopTitle());
}

TEST_F(ManagerTest, InstructionObjectsRunOnceAndNeverReachTheStack) {
  xmlbrowser_ParseFile(WriteTemp(Document("MyExecute")).c_str());
  xmlbrowser_ParseFile(WriteTemp(Document("MyConfiguration")).c_str());
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_EXECUTE) == 1 && Shown(XMT_CONFIGURATION) == 1; }));
  // Both documents were reported as shown, yet they left nothing on the stack and drew nothing.
  EXPECT_EQ(0u, GetElementManagerInstance()->GetStackSize());
  EXPECT_TRUE(Window().empty());
}

TEST_F(ManagerTest, OtherMessagesAndTimers) {
  // Not ours: 0 and nothing happens.
  EXPECT_EQ(0, SendFromHere(xmlbrowsermsg::kIgnored));
  EXPECT_EQ(0, SendFromHere(0x848));
  // The handler is called directly with a timer id that no test started, so it must return 0 and
  // leave the window alone.
  QYX_MsgQueueHelper::msgObject timer(TM_THREAD_TIMER, 12345, 0);
  EXPECT_EQ(0, CXMLBrowserManager::ProcessTimer(timer));
  EXPECT_TRUE(Window().empty());
  // Init again registers nothing twice.
  const std::size_t handlers = qyxmsghandler::HandlerCount();
  xmlbrowser_Init();
  EXPECT_EQ(handlers, qyxmsghandler::HandlerCount());
}

}  // namespace
}  // namespace xbtest
