// The Status object: the shared message list over documents fetched from a
// loopback HTTP server through the whole road, session time-outs on the
// manual clock, the default account's subset on the real account manager's
// 0x848, and parses on the workers while the GUI thread reads.
#include "XmlBrowser/element_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/xmltree.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace {

using xbtest::XmlBrowserTest;

// The texts of the shared list (or of a list of items), in display order.
std::vector<std::string> Texts(const std::list<StatusItem*>& items) {
  std::vector<std::string> out;
  for (const StatusItem* item : items) out.push_back(item->strText);
  return out;
}
std::vector<std::string> List() { return Texts(CElementStatus::GetItemList()); }

std::string Message(const std::string& text, const std::string& attributes = "") {
  return "<Message" + (attributes.empty() ? "" : " " + attributes) + ">" + text + "</Message>";
}

std::string StatusDocument(const std::string& attributes, const std::string& body) {
  return "<?xml version=\"1.0\"?><MyStatus Beep=\"no\" " + attributes + ">" + body + "</MyStatus>";
}

std::string Session(const std::string& id, const std::string& more = "") {
  return "SessionID=\"" + id + "\"" + (more.empty() ? "" : " " + more);
}

class StatusTest : public XmlBrowserTest {
 protected:
  void SetUp() override {
    XmlBrowserTest::SetUp();
    // The library's own element classes, not the fixture's.
    CElementManager::SetElementFactory(nullptr);
    CElementStatus::ResetSessions();
    CElementStatus::DelStatusData();
    kolbrin_TestReset();
    CAccountManager::GetInstance().LoadAllLineAccount();  // no accounts
  }
  void TearDown() override {
    CElementStatus::ResetSessions();
    CElementStatus::DelStatusData();
    CAccountManager::GetInstance().UninitializeObject();
    kolbrin_TestReset();
    CAccountManager::GetInstance().LoadAllLineAccount();
    XmlBrowserTest::TearDown();
  }

  // Loads a document into a new Status object and shows it, on this thread
  // (the GUI thread) as the parse callback does; null when it did not load.
  static CElementStatus* Apply(const std::string& xml) {
    QYX_FileHelper::xmlDocument doc;
    EXPECT_NE(0, doc.ParseDocument(xml.c_str()));
    auto element = std::make_unique<CElementStatus>();
    XB_TIP_TYPE tip = XB_TIP_NONE;
    if (!element->LoadFromXML(doc.GetFirstChildElement(), tip)) return nullptr;
    CElementStatus* shown = element.release();
    shown->AfterCreate();
    return shown;
  }

  // Parses a document file on a worker (the browser's own parse action) and
  // waits until the GUI thread has shown it.
  static bool ParseOnWorker(const std::string& xml) {
    CElementHaveUIBase* before = GetElementManagerInstance()->GetStatusElement();
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    return testkit::PumpUntil([before] { return GetElementManagerInstance()->GetStatusElement() != before; });
  }

  static std::size_t StatusUpdates() {
    std::size_t n = 0;
    for (const standin::Call& c : velmora_test::CallsOf("XmlBrowserUI_UpdateWnd"))
      if (c.args.size() >= 2 && c.args[1] == "6") ++n;
    return n;
  }
};

// ---- the road ------------------------------------------------------------------

class StatusRoadTest : public StatusTest {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/xb-status-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    chmod(dir_.c_str(), 0755);
    server_ = new testkit::ServerProcess;
    ASSERT_TRUE(server_->Start(
        {"/usr/bin/python3", std::string(DOWNLOAD_TEST_SERVER_DIR) + "/http_server.py", "--dir", dir_},
        dir_ + ".log"));
    ASSERT_TRUE(server_->WaitForLog("READY ")) << server_->Log();
    port_ = server_->ReadyPort();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    std::system(("rm -rf '" + dir_ + "' '" + dir_ + ".log'").c_str());
  }

  // Serves the document and fetches it through xmlbrowser_Enter; waits until
  // it is shown.
  static bool Fetch(const std::string& name, const std::string& xml) {
    {
      std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
      out << xml;
    }
    CElementHaveUIBase* before = GetElementManagerInstance()->GetStatusElement();
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
    xmlbrowser_Enter(url.c_str(), false);
    return testkit::PumpUntil([before] { return GetElementManagerInstance()->GetStatusElement() != before; });
  }

  static std::string dir_;
  static int port_;
  static testkit::ServerProcess* server_;
};
std::string StatusRoadTest::dir_;
int StatusRoadTest::port_ = 0;
testkit::ServerProcess* StatusRoadTest::server_ = nullptr;

TEST_F(StatusRoadTest, SessionsReplaceTheirOwnMessagesInPlace) {
  ASSERT_TRUE(Fetch("a.xml", StatusDocument(Session("a"), Message("a1") + Message("a2"))));
  ASSERT_TRUE(Fetch("b.xml", StatusDocument(Session("b"), Message("b1") + Message("b2"))));
  EXPECT_EQ(List(), (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
  ASSERT_TRUE(Fetch("a2.xml", StatusDocument(Session("a"), Message("a1'"))));
  EXPECT_EQ(List(), (std::vector<std::string>{"a1'", "b1", "b2"}));
  EXPECT_EQ(Shown(6), 3u);  // each document reported shown to the main program
  // The window got the status region each time.
  EXPECT_GE(StatusUpdates(), 3u);

  // A session without messages removes its own.
  ASSERT_TRUE(Fetch("b-empty.xml", StatusDocument(Session("b"), "")));
  EXPECT_EQ(List(), (std::vector<std::string>{"a1'"}));

  // No session: every message and every session timer goes first.
  ASSERT_EQ(CElementStatus::GetTimeoutMap().size(), 2u);
  ASSERT_TRUE(Fetch("all.xml", StatusDocument("Timeout=\"0\"", Message("x1", "Icon=\"Conference\""))));
  EXPECT_EQ(List(), (std::vector<std::string>{"x1"}));
  EXPECT_TRUE(CElementStatus::GetTimeoutMap().empty());
  EXPECT_TRUE(CElementStatus::GetItemList().front()->strIcon.empty());
}

TEST_F(StatusRoadTest, AnEleventhMessageIsDropped) {
  std::string six;
  for (int i = 1; i <= 6; ++i) six += Message("a" + std::to_string(i));
  ASSERT_TRUE(Fetch("six.xml", StatusDocument(Session("a"), six)));
  std::string five;
  for (int i = 1; i <= 5; ++i) five += Message("b" + std::to_string(i));
  ASSERT_TRUE(Fetch("five.xml", StatusDocument(Session("b"), five)));
  EXPECT_EQ(List(), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6", "b1", "b2", "b3", "b4"}));
  // Within one document too: the first ten stay.
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += Message("c" + std::to_string(i));
  ASSERT_TRUE(Fetch("twelve.xml", StatusDocument("", twelve)));
  ASSERT_EQ(List().size(), 10u);
  EXPECT_EQ(List().back(), "c10");
}

// ---- what a document holds ---------------------------------------------------------

TEST_F(StatusTest, MessageAttributesByTheirTables) {
  ASSERT_NE(nullptr, Apply(StatusDocument(
                         Session("s"),
                         Message("one", "Size=\"large\" Align=\"left\" Color=\"lightcyan\" Icon=\"DND\"") +
                             Message("") +  // no text: dropped
                             Message("two", "Size=\"huge\" Align=\"Right\" Color=\"white\" Icon=\"Note\"") +
                             Message("three", "Account=\"1001@pbx\" Icon=\"Conference\""))));
  const std::list<StatusItem*>& items = CElementStatus::GetItemList();
  ASSERT_EQ(Texts(items), (std::vector<std::string>{"one", "two", "three"}));
  const StatusItem* one = items.front();
  EXPECT_EQ(one->iSize, 3);
  EXPECT_EQ(one->iAlign, 0);
  EXPECT_EQ(one->iColor, 15);
  EXPECT_EQ(one->strIcon, "/phone/resource/xml_pic/DND.png");
  const StatusItem* two = *std::next(items.begin());
  EXPECT_EQ(two->iSize, 1);
  EXPECT_EQ(two->iAlign, 1);  // "Right" is not "right": centre
  EXPECT_EQ(two->iColor, 0);
  EXPECT_EQ(two->strIcon, "/phone/resource/xml_pic/note.png");
  const StatusItem* three = items.back();
  EXPECT_EQ(three->strAccount, "1001@pbx");
  EXPECT_TRUE(three->strIcon.empty());
  EXPECT_EQ(three->strSessionID, "s");
  EXPECT_FALSE(CElementStatus::GetAttr().bBeep);
  EXPECT_TRUE(CElementStatus::GetAttr().bWrapList);
}

TEST_F(StatusTest, TimeoutTable) {
  const struct {
    const char* text;
    int timeout;
  } cases[] = {{"3600", 3600}, {"3601", 30}, {"-1", 30}, {"00", 30},   {"x", 30},
               {"0", 0},       {"45", 45},   {"", 30},   {"12abc", 12}};
  for (const auto& c : cases) EXPECT_EQ(CElementStatus::ParseTimeout(c.text), c.timeout) << c.text;
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("t", "Timeout=\"3601\" wrapList=\"no\""), Message("m"))));
  EXPECT_EQ(CElementStatus::GetAttr().iTimeout, 30);
  EXPECT_FALSE(CElementStatus::GetAttr().bWrapList);
  EXPECT_EQ(CElementStatus::GetTimeoutMap(), (std::map<std::string, int>{{"t", 30}}));
  ASSERT_NE(nullptr, Apply("<Status " + Session("t") + "/>"));
  EXPECT_EQ(CElementStatus::GetAttr().iTimeout, 30);  // absent
}

TEST_F(StatusTest, SessionMessagesGoWhenTheirTimeoutExpires) {
  testkit::ManualClock clock;
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("a"), Message("a1"))));  // 30 s
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("b", "Timeout=\"0\""), Message("b1"))));
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("c", "Timeout=\"60\""), Message("c1"))));
  EXPECT_EQ(CElementStatus::GetTimeoutMap(), (std::map<std::string, int>{{"a", 30}, {"c", 60}}));
  const std::intptr_t timerA = CElementStatus::GetTimerId("a");
  // The timer id is the full address of the session's entry.
  EXPECT_NE(timerA, 0);
  const std::size_t updates = StatusUpdates();
  clock.AdvanceAndPump(29999);
  EXPECT_EQ(List(), (std::vector<std::string>{"a1", "b1", "c1"}));
  clock.AdvanceAndPump(1);
  EXPECT_EQ(List(), (std::vector<std::string>{"b1", "c1"}));
  EXPECT_EQ(StatusUpdates(), updates + 1);
  // The entry stays with its timer stopped: nothing more happens to a.
  EXPECT_EQ(CElementStatus::GetTimeoutMap().count("a"), 1u);
  clock.AdvanceAndPump(30000);
  EXPECT_EQ(List(), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(StatusUpdates(), updates + 2);
  // Timeout 0 keeps b1 for good, until a document of b replaces it.
  clock.AdvanceAndPump(3600000);
  EXPECT_EQ(List(), (std::vector<std::string>{"b1"}));
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("b", "Timeout=\"5\""), Message("b2"))));
  EXPECT_EQ(List(), (std::vector<std::string>{"b2"}));
  clock.AdvanceAndPump(5000);
  EXPECT_TRUE(List().empty());
  // A new document of a restarts its timer.
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("a", "Timeout=\"10\""), Message("a3"))));
  EXPECT_EQ(CElementStatus::GetTimerId("a"), timerA);
  clock.AdvanceAndPump(10000);
  EXPECT_TRUE(List().empty());
  // A timer of someone else is not ours.
  EXPECT_FALSE(CElementStatus::OnTimer(timerA + 1));
  EXPECT_FALSE(CElementStatus::OnTimer(90010));
}

TEST_F(StatusTest, TimeoutZeroForAKnownSessionStopsItsTimer) {
  testkit::ManualClock clock;
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("a"), Message("a1"))));
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("a", "Timeout=\"0\""), Message("a2"))));
  EXPECT_TRUE(CElementStatus::GetTimeoutMap().empty());
  clock.AdvanceAndPump(60000);
  EXPECT_EQ(List(), (std::vector<std::string>{"a2"}));
}

TEST_F(StatusTest, AFailedDocumentChangesNothing) {
  ASSERT_NE(nullptr, Apply(StatusDocument(Session("a"), Message("a1"))));
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementStatus element;
  EXPECT_FALSE(element.LoadFromXML(nullptr, tip));
  EXPECT_FALSE(element.DetectAndSave(nullptr, tip));
  EXPECT_EQ(tip, XB_TIP_NO_CONTENT);
  // Loaded but never shown (a cancelled parse): the shared list is untouched.
  QYX_FileHelper::xmlDocument doc;
  ASSERT_NE(0, doc.ParseDocument(StatusDocument("", Message("other")).c_str()));
  EXPECT_TRUE(element.LoadFromXML(doc.GetFirstChildElement(), tip));
  EXPECT_EQ(List(), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(CElementStatus::GetTimeoutMap().size(), 1u);
}

// ---- the default account -----------------------------------------------------------

TEST_F(StatusTest, AccountMessagesFollowTheUsableDefaultAccount) {
  for (int id = 0; id < 2; ++id) {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", id), "1");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", id), "u" + std::to_string(id));
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", id), "s" + std::to_string(id));
  }
  CAccountManager& m = CAccountManager::GetInstance();
  m.InitializeObject();
  ASSERT_NE(nullptr,
            Apply(StatusDocument(Session("a"), Message("all") + Message("mine", "Account=\"u0@s0\"") +
                                                   Message("other", "Account=\"u1@s1\""))));
  auto forAccount = [] { return Texts(CElementStatus::GetItemListForAccount()); };
  // No usable default: only the message for every account.
  GetXMLBrowserManagerInstance()->UpdateWnd(true);
  EXPECT_EQ(forAccount(), (std::vector<std::string>{"all"}));
  m.GetAccountByAccountId(0)->SetAccountState(LINE_STATE_REGISTERED);
  m.GetAccountByAccountId(1)->SetAccountState(LINE_STATE_REGISTERED);
  m.SetDefaultAccount(0);
  testkit::Pump();
  // The account manager announces each default change with 0x848; the
  // region is redrawn with the new default's subset.
  const struct {
    int id;
    std::vector<std::string> shown;
  } steps[] = {{1, {"all", "other"}}, {0, {"all", "mine"}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    const std::size_t updates = StatusUpdates();
    ASSERT_TRUE(m.SetDefaultAccount(step.id));
    ASSERT_TRUE(testkit::PumpUntil([&] { return StatusUpdates() > updates; }));
    EXPECT_EQ(forAccount(), step.shown);
  }
  // The default stops being usable: only "all" again.
  const std::size_t updates = StatusUpdates();
  m.GetAccountByAccountId(0)->SetAccountState(LINE_STATE_REGISTER_FAILED);
  GetXMLBrowserManagerInstance()->UpdateWnd(true);
  EXPECT_GT(StatusUpdates(), updates);
  EXPECT_EQ(forAccount(), (std::vector<std::string>{"all"}));
}

// ---- threads ---------------------------------------------------------------------

TEST_F(StatusTest, DocumentsParsedOnWorkersWhileTheGuiThreadReads) {
  for (int i = 0; i < 200; ++i) {
    const std::string xml =
        StatusDocument(Session("s" + std::to_string(i % 7), "Timeout=\"0\""),
                       Message("m" + std::to_string(i)) + Message("n" + std::to_string(i)));
    xmlbrowser_ParseFile(WriteTemp(xml).c_str());
    // The GUI thread reads the list and the window's record meanwhile.
    if (CElementHaveUIBase* status = GetElementManagerInstance()->GetStatusElement()) {
      const XBStatusData* data = static_cast<const XBStatusData*>(status->GetUIData());
      ASSERT_NE(data->pListItem, nullptr);
      EXPECT_LE(data->pListItem->size(), 10u);
    }
    testkit::Pump();
  }
  ASSERT_TRUE(testkit::PumpUntil([] {
    for (const StatusItem* item : CElementStatus::GetItemList())
      if (item->strText == "m199") return true;
    return false;
  }));
  EXPECT_LE(List().size(), 10u);
}

TEST_F(StatusTest, TheRoadOfALocalFile) {
  ASSERT_TRUE(ParseOnWorker(StatusDocument(Session("w"), Message("w1"))));
  EXPECT_EQ(List(), (std::vector<std::string>{"w1"}));
  EXPECT_EQ(GetElementManagerInstance()->GetStatusElement()->GetType(), XMT_STATUS);
}

}  // namespace
