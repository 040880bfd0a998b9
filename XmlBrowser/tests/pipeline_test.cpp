// Documents and images fetched from a loopback HTTP server: size limits,
// failures, cancelling, the file type of each download, the image verdict.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "XmlBrowser/download_state.h"
#include "XmlBrowser/xmlbrowser_pipeline.h"
#include "qyx/root.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

// Runs downloads through the browser against a real HTTP server on the loopback address. The suite
// makes a folder of files once and starts a Python server over it; each test then enters a URL or
// starts a download and pumps messages until tips or drawn screens show how it ended. What the
// window was asked to do is read from recorded calls, and leftover files from the private folder.
// Server, folder and port are shared by the tests, so the files are written before the server
// starts and not changed afterwards.
const char* kPython = "/usr/bin/python3";

// A fixture document padded with a comment to exactly `size` bytes.
std::string PaddedDocument(const std::string& title, std::size_t size) {
  const std::string head = "<MyTextScreen Beep=\"no\" title=\"" + title + "\"><!--";
  const std::string tail = "--></MyTextScreen>";
  // The subtraction is unsigned, so `size` must be at least the length of head and tail together.
  // For the title "exact" these are 42 and 18 bytes, which leaves 1048516 fill characters for a
  // document of 1048576.
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

class PipelineTest : public XmlBrowserTest {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a string literal.
    char tmpl[] = "/tmp/xmlbrowser-http-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    // mkdtemp creates the folder with mode 0700; 0755 lets processes of other users read it too.
    chmod(dir_.c_str(), 0755);
    const std::string files = dir_ + "/files";
    std::filesystem::create_directories(files);
    // The stream is a temporary, closed at the end of the statement, so each file is complete on
    // disk before the server is started.
    auto put = [&](const std::string& name, const std::string& content) {
      std::ofstream(files + "/" + name, std::ios::binary) << content;
    };
    // These two sizes stand on either side of the document limit: 1048576 bytes is the largest
    // accepted, one more is refused.
    put("exact.xml", PaddedDocument("exact", 1048576));
    put("over.xml", PaddedDocument("over", 1048577));
    put("huge.xml", PaddedDocument("huge", std::size_t{16} * 1048576));
    // The open tag is never closed, so this is not well-formed XML, while the next file is well
    // formed but has a root that gives no content. The two end in different tips.
    put("broken.xml", "<MyTextScreen><open></MyTextScreen>");
    put("unknown.xml", Document("StatusList"));
    put("one.xml", Document("MyTextMenu", "", "Beep=\"no\" title=\"one\""));
    put("two.xml", Document("MyTextMenu", "", "Beep=\"no\" title=\"two\""));
    put("picture.png", std::string(1000, 'p'));
    put("realmenu.xml",
        "<AnyTextMenu Beep=\"no\"><Title>Real</Title><MenuItem><Prompt>One</Prompt><URI>http://x/1.xml</URI>"
        "</MenuItem></AnyTextMenu>");
    // One byte more than 5 MiB (5242880).
    put("bigpicture.png", std::string(5242881, 'p'));
    ASSERT_TRUE(
        server_.Start({kPython, std::string(DOWNLOAD_TEST_SERVER_DIR) + "/http_server.py", "--dir", files},
                      dir_ + "/http.log"));
    // The port is known only once the server has reported READY, so it is read after this wait.
    ASSERT_TRUE(server_.WaitForLog("READY ")) << server_.Log();
    port_ = server_.ReadyPort();
  }
  static void TearDownTestSuite() {
    server_.Stop();
    // With an error code the removal cannot throw, so a failed cleanup does not end the test
    // program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The cast gives null both for an empty stack and for a top element of another class, so
  // "(none)" stands for either.
  static std::string TopTitle() {
    auto* top = dynamic_cast<CFixtureElement*>(GetElementManagerInstance()->GetTopElement());
    return top ? top->m_strTitle : "(none)";
  }

  static testkit::ServerProcess server_;
  static std::string dir_;
  static int port_;
};

testkit::ServerProcess PipelineTest::server_;
std::string PipelineTest::dir_;
int PipelineTest::port_ = 0;

TEST_F(PipelineTest, ADocumentOfExactlyTheLimitIsParsedAndShown) {
  xmlbrowser_Enter(Url("/files/exact.xml").c_str(), false);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTSCREEN) == 1; }, 20000));
  EXPECT_EQ("exact", TopTitle());
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING}), Tips());
  // The first argument is the number of the tip. The loading tip comes with 30000, the failure
  // tips further down with 3000.
  EXPECT_EQ((std::vector<std::string>{"1", "30000"}),
            velmora_test::CallsOf("XmlBrowserUI_ShowMessage")[0].args);
  // The window was drawn, then the loading tip removed.
  const std::vector<standin::Call> window = Window();
  // Entry 0 is the loading tip. The size is asserted first because the next lines index into the
  // list.
  ASSERT_EQ(3u, window.size());
  EXPECT_EQ("XmlBrowserUI_UpdateWnd", window[1].function);
  EXPECT_EQ("XmlBrowserUI_DestroyMessage", window[2].function);
  EXPECT_TRUE(WaitIdle());
  EXPECT_TRUE(PrivateFiles().empty());  // the parsed file is removed
}

TEST_F(PipelineTest, OneByteOverTheLimitGivesTipEightAndLeavesNoFile) {
  xmlbrowser_Enter(Url("/files/over.xml").c_str(), false);
  // The loading tip counts as the first, so the wait is for the second, which tells the outcome.
  ASSERT_TRUE(WaitForTips(2, 20000));
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, XB_TIP_XML_TOO_LARGE}), Tips());
  EXPECT_TRUE(WaitIdle());
  EXPECT_TRUE(PrivateFiles().empty());
  EXPECT_EQ(0u, Shown(XMT_TEXTSCREEN));
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
}

TEST_F(PipelineTest, ATransferOverTheLimitIsCutNearTheLimit) {
  xmlbrowser_Enter(Url("/files/huge.xml").c_str(), false);
  ASSERT_TRUE(WaitForTips(2, 20000));
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, XB_TIP_XML_TOO_LARGE}), Tips());
  // Looked at straight after the tip, without WaitIdle: the partial file has to be gone by the
  // time the tip is shown.
  EXPECT_TRUE(PrivateFiles().empty());
  // The server saw the client go long before the end of the 16 MiB.
  ASSERT_TRUE(server_.WaitForLog("CUT huge.xml")) << server_.Log();
  const std::string log = server_.Log();
  const std::size_t at = log.find("CUT huge.xml ");
  // 13 is the length of the searched text with its trailing space, so the number starts there;
  // stoll stops at the first character that is no digit.
  const long long sent = std::stoll(log.substr(at + 13));
  // The bound is half the file, not the 1 MiB limit, because the server can count bytes that are
  // still in socket buffers when the client closes.
  EXPECT_LT(sent, 8LL * 1048576) << sent;
  EXPECT_EQ(std::string::npos, log.find("SENT huge.xml"));
}

TEST_F(PipelineTest, FailedDownloadsAndBrokenDocumentsGiveTipThree) {
  struct Case {
    std::string path;
    int tip;
  } cases[] = {
      {"/status/404", XB_TIP_LOAD_FAILED},
      {"/files/missing.xml", XB_TIP_LOAD_FAILED},
      {"/files/broken.xml", XB_TIP_LOAD_FAILED},
      {"/files/unknown.xml", XB_TIP_NO_CONTENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this the tips of the previous case would still count, and WaitForTips(2) would
    // return at once from the second case on.
    velmora_test::ClearCalls();
    xmlbrowser_Enter(Url(c.path).c_str(), false);
    ASSERT_TRUE(WaitForTips(2, 20000));
    EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, c.tip}), Tips());
    // The failure tip replaces the loading tip.
    const std::vector<standin::Call> window = Window();
    // The calls are loading tip, its removal, failure tip. After a success the order differs: the
    // window is drawn first and the tip removed last.
    ASSERT_EQ(3u, window.size());
    EXPECT_EQ("XmlBrowserUI_DestroyMessage", window[1].function);
    EXPECT_EQ((std::vector<std::string>{std::to_string(c.tip), "3000"}), window[2].args);
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(PrivateFiles().empty());
  }
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
}

TEST_F(PipelineTest, CancelDropsOnlyTheNewerOfTwoDownloadsAndItsFile) {
  xmlbrowser_Enter(Url("/files/one.xml").c_str(), false);
  xmlbrowser_Enter(Url("/files/two.xml").c_str(), false);
  // Both downloads are listed as soon as the calls return, before any message is pumped; the
  // cancel below needs two entries to choose from.
  EXPECT_EQ(2u, GetDownloadStateManagerInstance()->GetCount());
  msgPostMsgToThread(testkit::AppThreadHandle(), xmlbrowsermsg::kCancelDownload, 0, 0);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }, 20000));
  ASSERT_TRUE(WaitIdle());
  // One more round of messages, so that a second menu arriving late would be caught by the counts
  // below.
  testkit::Pump();
  EXPECT_EQ(1u, Shown(XMT_TEXTMENU));
  EXPECT_EQ("one", TopTitle());
  EXPECT_EQ(1u, GetElementManagerInstance()->GetStackSize());
  EXPECT_TRUE(PrivateFiles().empty());
  // The cancel shows nothing and leaves the loading tip.
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, XB_TIP_LOADING}), Tips());

  // Nothing listed: a cancel changes nothing.
  msgPostMsgToThread(testkit::AppThreadHandle(), xmlbrowsermsg::kCancelDownload, 0, 0);
  testkit::Pump();
  // The posted message and the direct call are both tried on the empty list.
  xmlbrowser_CancelDownload();
  EXPECT_EQ(0u, GetDownloadStateManagerInstance()->GetCount());
}

TEST_F(PipelineTest, ADocumentOvertakenByAnImageDownloadIsStillParsed) {
  velmora_test::SetImageVerdict("1");
  xmlbrowser_Enter(Url("/files/one.xml").c_str(), false);
  // A name from the manager puts the picture in the private folder, where PrivateFiles finds it
  // below.
  const std::string picture = GetXMLBrowserManagerInstance()->GetTempFileName();
  // The file type has to belong to each download. Were it kept in one shared place, this start
  // would turn one.xml into an image and the menu would never show.
  ASSERT_TRUE(GetXmlBrowserDownloadInstance()->StartDownload(picture, Url("/files/picture.png"),
                                                             DOWNLOAD_FILE_IMAGE));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }, 20000));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ("one", TopTitle());
  // The picture stays for the window.
  EXPECT_EQ((std::vector<std::string>{picture.substr(picture.rfind('/') + 1)}), PrivateFiles());
}

TEST_F(PipelineTest, TheWindowsVerdictDecidesAboutAnImage) {
  CFixtureElement* screen = MakeElement(Document("MyImageScreen"));
  ASSERT_NE(nullptr, screen);
  // The screen stays on the stack for all cases below, so each picture that arrives has a screen
  // waiting for it.
  screen->AfterCreate();
  // An image screen is drawn once its picture has arrived.
  EXPECT_EQ(0u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  struct Case {
    const char* what;
    bool set;
    std::string verdict;
    bool kept;
  } cases[] = {
      {"shown", true, "1", true},
      {"refused", true, "0", false},
      {"1 and a line end is not 1", true, "1\n", false},
      // An old verdict lying there does not speak for a new picture.
      {"no verdict written", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::Reset();
    const std::size_t shownBefore = Shown(XMT_IMAGESCREEN);
    // A "1" is left here before every case. In the last case nothing else is set, so the picture
    // would be kept if this old verdict were believed.
    testkit::WriteFile(kXmlBrowserImageVerdictFile, "1");
    if (c.set) velmora_test::SetImageVerdict(c.verdict);
    const std::string picture = GetXMLBrowserManagerInstance()->GetTempFileName();
    ASSERT_TRUE(GetXmlBrowserDownloadInstance()->StartDownload(picture, Url("/files/picture.png"),
                                                               DOWNLOAD_FILE_IMAGE));
    // The window is asked to draw in every case, since its verdict comes out of that; only
    // afterwards is the picture kept or removed.
    ASSERT_TRUE(WaitForUpdates(1, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(c.kept, testkit::Exists(picture));
    EXPECT_EQ(c.kept ? shownBefore + 1 : shownBefore, Shown(XMT_IMAGESCREEN));
    // A kept picture is not removed by the pipeline, so the test does it. For a refused one the
    // call finds nothing, and its result is ignored.
    std::remove(testkit::Real(picture).c_str());
  }
}

TEST_F(PipelineTest, AnImageOverItsLimitGivesTipNine) {
  const std::string picture = GetXMLBrowserManagerInstance()->GetTempFileName();
  ASSERT_TRUE(GetXmlBrowserDownloadInstance()->StartDownload(picture, Url("/files/bigpicture.png"),
                                                             DOWNLOAD_FILE_IMAGE));
  ASSERT_TRUE(WaitForTips(1, 20000));
  // Only one tip: an image download started directly shows no loading tip first.
  EXPECT_EQ((std::vector<int>{XB_TIP_IMAGE_TOO_LARGE}), Tips());
  EXPECT_TRUE(WaitIdle());
  EXPECT_FALSE(testkit::Exists(picture));
  EXPECT_EQ(0u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
}

// The library's own element classes on the whole road: download, parse on
// a worker, the element shown, its soft keys through the interface.
TEST_F(PipelineTest, TheLibrarysOwnTextMenuTravelsTheWholeRoad) {
  // Without the fixture factory the library builds its own classes. This has to precede the Enter
  // call, as the element is created while the download is handled.
  CElementManager::SetElementFactory(nullptr);
  xmlbrowser_Enter(Url("/files/realmenu.xml").c_str(), false);
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }, 20000));
  // Starts as XMT_NONE, so the later match proves that GetData wrote the type.
  XML_ELEMENT_TYPE type = XMT_NONE;
  EXPECT_NE(nullptr, xmlbrowser_GetData(type));
  EXPECT_EQ(XMT_TEXTMENU, type);
  ASSERT_NE(nullptr, xmlbrowser_GetCurrentSoftkey());
  // The document has no SoftKey elements, so these are the text menu's defaults: Select first,
  // Exit fourth.
  EXPECT_EQ("SoftKey:Select", xmlbrowser_GetCurrentSoftkey()[0].strURI);
  EXPECT_EQ("SoftKey:Exit", xmlbrowser_GetCurrentSoftkey()[3].strURI);
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
}

}  // namespace
}  // namespace xbtest
