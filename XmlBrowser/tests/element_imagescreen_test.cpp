// The ImageScreen object against a loopback HTTP server: only the first
// picture is fetched, to a name of the browser's own; the size limit; the
// window's verdict; the attributes; the done action; leaving deletes the
// picture.
#include "XmlBrowser/element_imagescreen.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_pipeline.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyx/xmltree.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

std::string Image(const std::string& url, const std::string& attributes = "") {
  return "<Image" + (attributes.empty() ? "" : " " + attributes) + ">" + url + "</Image>";
}
std::string Screen(const std::string& body, const std::string& attributes = "Beep=\"no\"") {
  return "<AnyImageScreen " + attributes + ">" + body + "</AnyImageScreen>";
}

// Names in a real folder.
std::vector<std::string> Names(const std::string& real) {
  // A folder that cannot be opened gives an empty list. The names are sorted because readdir
  // promises no order and the lists are compared as a whole.
  std::vector<std::string> names;
  if (DIR* dir = opendir(real.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ImageScreenTest : public XmlBrowserTest {
 protected:
  // Runs once for the whole suite, so the large files are written and the server is started a
  // single time. Tests share the folder and the server's log, so a log search also sees requests
  // of tests that ran earlier.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/xmlbrowser-image-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why the template is a
    // writable array and not a string literal.
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);
    const std::string files = dir_ + "/files";
    std::filesystem::create_directories(files + "/pics");
    // The stream is a temporary and closes at the end of the statement, so a file is complete
    // before the server can be asked for it. It does not create folders; pics must exist first.
    auto put = [&](const std::string& name, const std::string& content) {
      std::ofstream(files + "/" + name, std::ios::binary) << content;
    };
    put("pics/logo.png", std::string(1000, 'p'));
    put("pics/second.png", std::string(10, 's'));
    // 5242880 bytes is 5 times 1024 times 1024, the largest size accepted. The next file is one
    // byte longer, so the pair pins the limit exactly.
    put("exact.png", std::string(5242880, 'e'));
    put("over.png", std::string(5242881, 'o'));
    // The content equals the accepting verdict, so the test of URL names can tell whether a
    // fetched file was ever taken for the window's answer.
    put("imageScale.out", "1");
    ASSERT_TRUE(server_.Start(
        {"/usr/bin/python3", std::string(DOWNLOAD_TEST_SERVER_DIR) + "/http_server.py", "--dir", files},
        dir_ + "/http.log"));
    // The port is known only once the server has written its READY line, so it must not be read
    // earlier.
    ASSERT_TRUE(server_.WaitForLog("READY ")) << server_.Log();
    port_ = server_.ReadyPort();
  }
  static void TearDownTestSuite() {
    // The server is stopped before the folder it serves is removed. The error code form of
    // remove_all keeps a failed clean-up from throwing.
    server_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void SetUp() override {
    XmlBrowserTest::SetUp();
    CElementManager::SetElementFactory(nullptr);
  }
  // Valid only after the suite set-up has stored the port; until then the port is 0.
  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  static std::unique_ptr<CElementImageScreen> Load(const std::string& xml, XB_TIP_TYPE* tipOut = nullptr) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementImageScreen>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    const bool loaded = element->LoadFromXML(doc.GetFirstChildElement(), tip);
    if (tipOut) *tipOut = tip;
    return loaded ? std::move(element) : nullptr;
  }
  // Shown from a local file; waits until its picture's download is over.
  static CElementImageScreen* Show(const std::string& xml) {
    // Counted from the present stack size, since a test may show a second screen on top of the
    // first.
    const std::size_t before = GetElementManagerInstance()->GetStackSize();
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    EXPECT_TRUE(
        testkit::PumpUntil([before] { return GetElementManagerInstance()->GetStackSize() == before + 1; }));
    EXPECT_TRUE(WaitIdle(20000));
    // The element belongs to the stack, so the caller must not delete it and must not use it after
    // its screen has left. The cast gives null if something else is on top.
    return dynamic_cast<CElementImageScreen*>(GetElementManagerInstance()->GetTopElement());
  }
  static testkit::ServerProcess server_;
  static std::string dir_;
  static int port_;
};

testkit::ServerProcess ImageScreenTest::server_;
std::string ImageScreenTest::dir_;
int ImageScreenTest::port_ = 0;

TEST_F(ImageScreenTest, OnlyTheFirstPictureIsFetchedAndTheVerdictDecides) {
  // Set before the screen is shown, because the verdict is asked for while Show waits for the
  // download to end.
  velmora_test::SetImageVerdict("1");
  testkit::ManualClock clock;
  testkit::Peer media("app_Dulmeth");
  CElementImageScreen* screen =
      Show(Screen(Image(Url("/files/pics/logo.png"), "verticalAlign=\"top\"") +
                      Image(Url("/files/pics/second.png"), "horizontalAlign=\"right\""),
                  "mode=\"fullscreen\""));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetItems().size(), 2u);
  const ImageItem* first = screen->GetItems().front();
  const ImageItem* second = screen->GetItems().back();
  // "top" is 0 and, on the second picture, "right" is 2. The second item is parsed in full
  // although it is never fetched, which its empty local path shows.
  EXPECT_EQ(first->iVerticalAlign, 0);
  EXPECT_EQ(second->iHorizontalAlign, 2);
  EXPECT_TRUE(second->strLocalPath.empty());
  EXPECT_NE(server_.Log().find("REQ GET /files/pics/logo.png"), std::string::npos);
  EXPECT_EQ(server_.Log().find("second.png"), std::string::npos);
  // The picture lies in the private folder under a name of the browser's.
  const std::string folder = GetXMLBrowserManagerInstance()->GetPrivateFolder();
  // The slash is part of the comparison, so a neighbour folder whose name merely begins the same
  // does not match: for a folder /x/ab, the path /x/abc/1.png fails.
  EXPECT_EQ(first->strLocalPath.compare(0, folder.size() + 1, folder + "/"), 0) << first->strLocalPath;
  EXPECT_EQ(first->strLocalPath.substr(first->strLocalPath.size() - 4), ".png");
  EXPECT_EQ(testkit::ReadFile(first->strLocalPath), std::string(1000, 'p'));
  // Drawn full screen, the beep, then the announcement.
  const std::vector<standin::Call> updates = velmora_test::CallsOf("XmlBrowserUI_UpdateWnd");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].args[1], std::to_string(XMT_IMAGESCREEN));
  // This argument carries the full screen choice, here "1" for mode="fullscreen".
  EXPECT_EQ(updates[0].args[3], "1");
  EXPECT_EQ(Shown(XMT_IMAGESCREEN), 1u);
  EXPECT_TRUE(media.WaitForCount(0x70006, 1));
  // Leaving deletes the picture.
  const std::string picture = first->strLocalPath;
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  EXPECT_FALSE(testkit::Exists(picture));

  // A verdict other than "1": the picture goes, nothing is sent.
  velmora_test::SetImageVerdict("0");
  CElementImageScreen* refused = Show(Screen(Image(Url("/files/pics/logo.png"))));
  ASSERT_NE(refused, nullptr);
  EXPECT_FALSE(testkit::Exists(refused->GetItems().front()->strLocalPath));
  // Still the 1 from the accepted screen above: the refused one went onto the stack but was never
  // announced.
  EXPECT_EQ(Shown(XMT_IMAGESCREEN), 1u);
  EXPECT_TRUE(PrivateFiles().empty());
}

TEST_F(ImageScreenTest, PicturesUpToTheLimitAreAccepted) {
  velmora_test::SetImageVerdict("1");
  CElementImageScreen* exact = Show(Screen(Image(Url("/files/exact.png"))));
  ASSERT_NE(exact, nullptr);
  // Other tips are tolerated here; what matters is that the last one does not complain about the
  // size.
  EXPECT_TRUE(Tips().empty() || Tips().back() != XB_TIP_IMAGE_TOO_LARGE);
  EXPECT_EQ(Shown(XMT_IMAGESCREEN), 1u);
  // Drops the calls of the accepted picture, so the tips below come from the oversized one alone.
  velmora_test::ClearCalls();
  CElementImageScreen* over = Show(Screen(Image(Url("/files/over.png"))));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_IMAGE_TOO_LARGE});
  EXPECT_FALSE(testkit::Exists(over->GetItems().front()->strLocalPath));
  // The announcement of the exact picture remains the only one.
  EXPECT_EQ(Shown(XMT_IMAGESCREEN), 1u);
}

TEST_F(ImageScreenTest, NamesFromTheUrlNeverChooseWhereThePictureGoes) {
  const std::string tmp = qyx::RealPath("/tmp");
  const std::string folder = GetXMLBrowserManagerInstance()->GetPrivateFolder();
  // A snapshot of the real /tmp, compared again at the end to catch a file written outside the
  // private folder.
  const std::vector<std::string> before = Names(tmp);
  // The paths end in a bare parent folder, end in the special file name, and climb in the middle.
  // The local path is built for all three, whether or not the server delivers a picture.
  for (const char* path : {"/files/..", "/files/imageScale.out", "/files/pics/../pics/logo.png"}) {
    SCOPED_TRACE(path);
    CElementImageScreen* screen = Show(Screen(Image(Url(path))));
    ASSERT_NE(screen, nullptr);
    const std::string local = screen->GetItems().front()->strLocalPath;
    EXPECT_EQ(local.compare(0, folder.size() + 1, folder + "/"), 0) << local;
    EXPECT_EQ(local.find(".."), std::string::npos);
    EXPECT_EQ(local.find("imageScale"), std::string::npos);
  }
  // Nothing new beside the private folder; no verdict forged.
  EXPECT_EQ(Names(tmp), before);
  EXPECT_FALSE(testkit::Exists(kXmlBrowserImageVerdictFile));
  // Clearing the stack takes the pictures along.
  xmlbrowser_OnAction(XB_ACTION_EXIT_ALL, nullptr);
  EXPECT_TRUE(PrivateFiles().empty());
  // The query is cut off before the dot is searched, so x=1.y does not give "y", and the letters
  // keep their case. The lines below give an empty result when the dot stands in an earlier folder
  // (a.b/c, b.p/g), when the ending is too long, or when it holds a percent sign.
  EXPECT_EQ(CElementImageScreen::GetImageExtension("http://h/a/b.JPEG?x=1.y"), "JPEG");
  EXPECT_EQ(CElementImageScreen::GetImageExtension("http://h/a.b/c"), "");
  EXPECT_EQ(CElementImageScreen::GetImageExtension("http://h/a/b.p/g"), "");
  EXPECT_EQ(CElementImageScreen::GetImageExtension("http://h/a/b.toolong"), "");
  EXPECT_EQ(CElementImageScreen::GetImageExtension("http://h/a/b.p%2F"), "");
}

TEST_F(ImageScreenTest, APictureArrivingAfterItsScreenLeftIsDeletedUnshown) {
  velmora_test::SetImageVerdict("1");
  // Loaded by hand and not shown, so the test owns the element and can destroy it while its
  // download is still running.
  auto screen = Load(Screen(Image(Url("/files/pics/logo.png"))));
  ASSERT_NE(screen, nullptr);
  // The wait below looks for a trace line, so an older copy of that line must not satisfy it.
  qyx::TraceClear();
  velmora_test::ClearCalls();
  // Gone before the GUI thread sees the download's result.
  screen->DownloadImage();
  // The local name is chosen as soon as the download starts, before any data has arrived.
  ASSERT_FALSE(screen->GetItems().front()->strLocalPath.empty());
  // Must come before the element is freed: it is the step by which a leaving screen lets go of its
  // download, so the late result finds no screen to call.
  screen->BeforeDestroy();
  screen.reset();
  ASSERT_TRUE(
      testkit::PumpUntil([] { return qyx::TraceContains("--TaskAction: Begin to Call back!"); }, 20000));
  // The trace line marks the start of the call back; pumping then lets the GUI thread handle the
  // result, which is where the file is deleted.
  testkit::Pump();
  EXPECT_TRUE(PrivateFiles().empty());
  EXPECT_EQ(velmora_test::CountOf("XmlBrowserUI_UpdateWnd"), 0u);
  EXPECT_EQ(Shown(XMT_IMAGESCREEN), 0u);
  // The late result also removes its download record, so nothing is left behind for a screen that
  // no longer exists.
  EXPECT_EQ(GetDownloadStateManagerInstance()->GetCount(), 0u);
}

TEST_F(ImageScreenTest, AttributesTheDoneActionAndEmptyDocuments) {
  auto screen =
      Load(Screen(Image("http://h/x.png"), "Timeout=\"-1\" mode=\"FullScreen\" Beep=\"no\" LockIn=\"yes\""));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetAttr().iTimeout, 45);
  // The two readings of the mode differ: "FullScreen" gives mode 1, and IsFullScreen is false for
  // it, while the exact "fullscreen" in the first test is drawn full screen.
  EXPECT_EQ(screen->GetAttr().iMode, 1);
  EXPECT_FALSE(screen->IsFullScreen());
  EXPECT_TRUE(screen->GetAttr().bLockIn);
  EXPECT_FALSE(screen->IsNeedPlayBeep());
  const auto* data = static_cast<const XBImageScreenData*>(screen->GetUIData());
  ASSERT_NE(data->pSoftkey, nullptr);
  EXPECT_EQ(data->pSoftkey[3].strURI, "SoftKey:Exit");
  EXPECT_EQ(data->pSoftkey[0].strURI, "");
  bool exitWnd = false;
  bool update = true;
  int index = 0;
  // Without a done action Select still counts as handled, but it shows the not-http tip and asks
  // for no redraw.
  EXPECT_TRUE(screen->OnAction(XB_ACTION_SELECT, &index, exitWnd, update));
  EXPECT_FALSE(update);
  EXPECT_EQ(Tips(), std::vector<int>{XB_TIP_NOT_HTTP});
  XB_TIP_TYPE tip = XB_TIP_NONE;
  EXPECT_EQ(Load("<ImageScreen/>", &tip), nullptr);
  EXPECT_EQ(tip, XB_TIP_NO_CONTENT);
  // Children but no Image: loaded, nothing to fetch.
  auto none = Load(Screen("<Other/>"));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->GetItems().empty());
  // With no items the call returns without starting a download, so no record is created.
  none->DownloadImage();
  EXPECT_EQ(GetDownloadStateManagerInstance()->GetCount(), 0u);
}

}  // namespace
