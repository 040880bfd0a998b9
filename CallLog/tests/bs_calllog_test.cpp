// The hosted call log: source list, URLs, time texts, the downloaded
// document, and downloads from loopback HTTP and HTTPS servers started here.
#include "CallLog/bs_calllog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "download/download.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "loopback_server.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

using NS_CALLLOG::CBSCallLogController;
using NS_CALLLOG::CBSCallLogModel;

namespace {

// A logical path: the testkit file helpers take it as it stands, while stat needs testkit::Real to
// turn it into a path on the disk.
const char kSourceFile[] = "/config/data/broadsoft_calllog_list.xml";
// The number in an action counts from one, so this action selects the source at index 0 and
// kAction2 the one at index 1.
const char kAction1[] = "OpenSubPage(broadsoft_calllog_1)";
const char kAction2[] = "OpenSubPage(broadsoft_calllog_2)";

// One row of the source list. The port is text too, so that a case can leave it empty.
struct Source {
  std::string name, server, port, user, password;
};

// The values go into the attributes unescaped, so a case must not use quotes, ampersands or angle
// brackets. The tests call this before the controller is made, or release it first, because a
// living controller keeps the list it has read until a reload.
void WriteSources(const std::vector<Source>& items, const std::string& displayName = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_broadsoft_calllog display_name=\"" +
                    displayName + "\">\n";
  for (const Source& s : items)
    xml += "  <item name=\"" + s.name + "\" server=\"" + s.server + "\" port=\"" + s.port +
           "\" user_name=\"" + s.user + "\" password=\"" + s.password + "\"/>\n";
  testkit::WriteFile(kSourceFile, xml + "</root_broadsoft_calllog>\n");
}

// Entry i is named N plus i and has the number 100 + i, so a test can tell from one row which
// index it got: index 24 gives N24 and 124.
std::string Entries(int n, const std::string& extra = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CallLogs>" + extra;
  for (int i = 0; i < n; ++i)
    xml += "<callLogsEntry><name>N" + std::to_string(i) + "</name><phoneNumber>" + std::to_string(100 + i) +
           "</phoneNumber><time>2012-03-04T05:06:07.000+08:00</time><countryCode>86</countryCode></"
           "callLogsEntry>";
  return xml + "</CallLogs>\n";
}

// One finished download as announced to the rest of the phone: lParam is 0 for a loaded list and 1
// for a failure, and extra holds the list's key followed by a zero byte.
struct Done {
  long lParam;
  std::string extra;
};
// Filters a snapshot of the notifications sent since the last NotificationClear, so the size is a
// running total and not the number since the previous wait.
std::vector<Done> Downloads() {
  std::vector<Done> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == CALLLOG_MSG_BSCALLLOG_DOWNLOADED) out.push_back({static_cast<long>(n.lParam), n.extra});
  return out;
}

// Shares one controller singleton between the helpers. It comes into being at the first
// GetInstance, so a test writes its source list before it calls Model or Request.
class BSCallLogTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    drimmel_test::Reset();
    // State 2 lets requests through; with state 0 the same request is answered 7.
    drimmel_test::SetNetworkState(2);
    qyxmsghandler::NotificationClear();
    qyx::TraceClear();
    testkit::MakeDirs("/tmp");
  }
  void TearDown() override {
    // The singleton would otherwise carry its sources and loaded lists into the next test.
    CBSCallLogController::ReleaseInstance();
    // The CA file is a setting of the download module and not of the controller, so releasing the
    // controller does not undo what the HTTPS test set.
    download_set_ca_file("");
    testkit::BusTest::TearDown();
  }
  // Fetched anew at each call, because the model goes with its controller when a test releases the
  // instance.
  CBSCallLogModel* Model() { return CBSCallLogController::GetInstance()->GetModel(); }
  // The answers the tests rely on: 0 when the list is filled from memory, 1 when a download was
  // started or is still running, 6 for no usable source, 7 for no network, 10 for bad arguments or
  // a start past the end.
  int Request(CallLogSimpleListData* list, const char* action = kAction1, const std::string& text = "",
              bool refresh = false) {
    return CBSCallLogController::GetInstance()->GetLogListByClickAction(list, action, text, refresh);
  }
  // For tests that need just the answer; the rows go into a list that is dropped.
  int Request(const char* action = kAction1, bool refresh = false) {
    CallLogSimpleListData list;
    return Request(&list, action, "", refresh);
  }
  // Takes the total expected since the last clear. It also waits for the pending count to reach
  // zero, so it cannot succeed while another download is held open. More than n also passes, hence
  // the separate size checks in the tests.
  bool WaitForDownloads(std::size_t n) {
    return testkit::PumpUntil([&] { return Downloads().size() >= n && Model()->GetPendingCount() == 0; });
  }
  // For downloads that may end without a notification, such as a cancelled one, where
  // WaitForDownloads would run into its timeout.
  bool WaitIdle() {
    return testkit::PumpUntil([&] { return Model()->GetPendingCount() == 0; });
  }
};

}  // namespace

TEST(BSCallLogTexts, UrlsKeysAndQueries) {
  // The url is what gets fetched; the key names the list and adds the user before the host, so two
  // users of one server have separate lists. The port goes behind the host, not at the end:
  // host/path with 8080 becomes host:8080/path. Without a scheme, http is put in front, and
  // without a server both texts are empty.
  struct Case {
    Source source;
    const char* url;
    const char* key;
  } cases[] = {
      {{"A", "xsp.example/com.broadsoft.xsi-actions/v2.0/user/calllogs", "8080", "alice", "pw"},
       "http://xsp.example:8080/com.broadsoft.xsi-actions/v2.0/user/calllogs",
       "http://alice@xsp.example:8080/com.broadsoft.xsi-actions/v2.0/user/calllogs"},
      {{"A", "https://srv/logs", "", "bob", "pw"}, "https://srv/logs", "https://bob@srv/logs"},
      {{"A", "ftp://srv", "21", "", "pw"}, "ftp://srv:21", "ftp://srv:21"},
      {{"A", "srv", "", "", ""}, "http://srv", "http://srv"},
      {{"A", "", "80", "u", "p"}, "", ""},
  };
  for (const Case& c : cases) {
    WriteSources({c.source});
    // A new model for each case, so that it takes the list just written.
    CBSCallLogModel model;
    EXPECT_EQ(c.url, model.MyGenFullUrl(0)) << c.source.server;
    EXPECT_EQ(c.key, model.MyGenListKey(0)) << c.source.server;
    // The key is sent out in the notification, so the password must not be part of it.
    EXPECT_EQ(std::string::npos, model.MyGenListKey(0).find("pw"));
  }
  EXPECT_EQ("?name=Smith", CBSCallLogModel::MyGenSearchQuery("Smith"));
  EXPECT_EQ("?name=a%20b%26c", CBSCallLogModel::MyGenSearchQuery("a b&c"));
  // Text that already starts with ?name= is taken as a query: the prefix is not doubled, and the &
  // and the %25 stay as they are, while the space and # are still encoded. In plain text, as
  // above, & becomes %26.
  EXPECT_EQ("?name=a%20b%25x&y%23", CBSCallLogModel::MyGenSearchQuery("?name=a b%25x&y#"));
  // Bytes outside ASCII are encoded one by one, so the two UTF-8 bytes C3 B6 give %C3%B6.
  EXPECT_EQ("?name=J%C3%B6rg%23%0A", CBSCallLogModel::MyGenSearchQuery("?name=J\xc3\xb6rg#\n"));
  EXPECT_EQ("", CBSCallLogModel::MyGenSearchQuery(""));

  // The clock time is copied and not converted: 05:06:07 stays so despite the +08:00, and the
  // milliseconds are dropped. The short form leaves out the year and the seconds.
  EXPECT_EQ("03-04-2012 05:06:07",
            CBSCallLogModel::CallLogTime2DisplayTime("2012-03-04T05:06:07.000+08:00", true));
  EXPECT_EQ("03-04 05:06", CBSCallLogModel::CallLogTime2DisplayTime("2012-03-04T05:06:07.000+08:00", false));
  // A date without a time is still accepted; the missing parts read as zero.
  EXPECT_EQ("03-04-2012 00:00:00", CBSCallLogModel::CallLogTime2DisplayTime("2012-03-04", true));
  EXPECT_EQ("00-00-0000 00:00:00", CBSCallLogModel::CallLogTime2DisplayTime("garbage", true));
}

TEST_F(BSCallLogTest, SourceListFileCases) {
  // No file: the default six, written for the owner only.
  EXPECT_EQ(6, CBSCallLogController::GetInstance()->GetTotalConfigurableItemCount());
  struct stat st;
  ASSERT_EQ(0, ::stat(testkit::Real(kSourceFile).c_str(), &st));
  // The file holds the passwords, so group and others get no access bits.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_NE(std::string::npos,
            testkit::ReadFile(kSourceFile).find("<root_broadsoft_calllog display_name=\"\">"));
  // The default rows count as configurable but hold nothing yet, so they are not configured.
  EXPECT_FALSE(CBSCallLogController::GetInstance()->IsItemConfigured(0));
  // Without this the next GetInstance would return the same controller with its six defaults
  // instead of reading the new file.
  CBSCallLogController::ReleaseInstance();

  // Eight items, plain passwords read.
  std::vector<Source> eight;
  eight.reserve(8);
  for (int i = 0; i < 8; ++i)
    eight.push_back({"S" + std::to_string(i), "srv", "", "u", "pw" + std::to_string(i)});
  WriteSources(eight, "Hosted");
  CBSCallLogController* c = CBSCallLogController::GetInstance();
  EXPECT_EQ(8, c->GetTotalConfigurableItemCount());
  EXPECT_EQ("pw7", c->GetConfigDataByIndex(7)->m_strPassword);
  EXPECT_EQ("Hosted", c->GetBSCallLogDisplayName());
  EXPECT_EQ("S3", c->GetConfiguredItemName(3));
  // Eight rows end at index 7, so 8 is the first index out of range. A bad index gives an empty
  // name here and a null pointer from GetConfigDataByIndex.
  EXPECT_EQ("", c->GetConfiguredItemName(8));
  EXPECT_EQ(nullptr, c->GetConfigDataByIndex(-1));

  // Configured only with the switch on, whatever the names.
  for (const char* sw : {"0", "2", "", "1"}) {
    // The same controller sees each new value, so the switch has to be looked up at every call and
    // not kept from the start.
    kolbrin_TestSetValue("BDDirectoryShowSwitch", sw);
    EXPECT_EQ(std::string(sw) == "1", c->IsBroadSoftCallLogConfigured()) << sw;
  }
  // A change is saved at once, atomically and for the owner only.
  BroadSoftConfigItem item;
  item.m_strName = "New";
  item.m_strServer = "other";
  EXPECT_EQ(1, c->SetConfigDataByIndex(1, item));
  EXPECT_EQ(0, c->SetConfigDataByIndex(9, item));  // no such source, nothing dirty
  // Reading the file again shows that the change reached the disk and not just the model in
  // memory.
  ASSERT_EQ(1, c->ReloadBSCallLogConfig());
  EXPECT_EQ("New", c->GetConfiguredItemName(1));
  EXPECT_EQ(8, c->GetTotalConfigurableItemCount());
  // Checked a second time because saving writes the file anew, which could lose the narrow mode it
  // was first given.
  ASSERT_EQ(0, ::stat(testkit::Real(kSourceFile).c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  CBSCallLogController::ReleaseInstance();

  // An unparsable file or a wrong root: no sources, every request 6, the
  // file left alone.
  for (const char* text :
       {"<root_broadsoft_calllog><item", "<other><item name=\"x\" server=\"s\"/></other>"}) {
    // The first text breaks off inside a tag, the second is well formed under another root. Unlike
    // a missing file, neither may be replaced by the defaults, which would destroy what the owner
    // had entered.
    testkit::WriteFile(kSourceFile, text);
    c = CBSCallLogController::GetInstance();
    EXPECT_EQ(0, c->GetTotalConfigurableItemCount());
    EXPECT_EQ(6, Request(kAction1));
    EXPECT_EQ(text, testkit::ReadFile(kSourceFile));
    CBSCallLogController::ReleaseInstance();
  }
}

TEST_F(BSCallLogTest, RequestsRefusedBeforeAnyDownload) {
  // Nothing has to listen on port 9, since each request here is refused before a connection is
  // tried.
  WriteSources({{"A", "127.0.0.1/x.xml", "9", "", ""}, {"B", "", "", "", ""}});
  CallLogSimpleListData list;
  EXPECT_EQ(10, Request(nullptr, kAction1));
  EXPECT_EQ(10, Request(&list, ""));
  // There are two rows, so number 3 means index 2, just past the end.
  EXPECT_EQ(6, Request(&list, "OpenSubPage(broadsoft_calllog_3)"));
  EXPECT_EQ(6, Request(&list, kAction2));  // no server
  EXPECT_EQ(6, Request(&list, "OpenSubPage(call_log_1)"));
  drimmel_test::SetNetworkState(0);
  EXPECT_EQ(7, Request(&list, kAction1));
  EXPECT_EQ(0, Model()->GetPendingCount());
  // The request refused for want of a network has still made its source the current one. The
  // source has no user, so URL and key are the same text here.
  EXPECT_EQ("http://127.0.0.1:9/x.xml", Model()->GetCurrentUrl());
  CallLogDetailData d;
  EXPECT_EQ(0, CBSCallLogController::GetInstance()->GetLogDetailByIndex(&d, 0));
}

TEST_F(BSCallLogTest, TheDownloadedDocument) {
  CBSCallLogModel::ListItemData data;
  // The name of the root does not matter, but an entry counts only as a direct child of it: Deep
  // sits one level lower and is skipped, which leaves Ann and the entry with 555. An element that
  // is absent leaves its field empty.
  testkit::WriteFile(
      "/tmp/doc.xml",
      "<Any><callLogsEntry><name>Ann</name><time>2012-03-04T05:06:07.000+08:00</time>"
      "<countryCode>86</countryCode></callLogsEntry><other><callLogsEntry><name>Deep</name>"
      "</callLogsEntry></other><callLogsEntry><phoneNumber>555</phoneNumber></callLogsEntry></Any>");
  ASSERT_EQ(1, CBSCallLogModel::MyLoadDataFromFile("/tmp/doc.xml", &data));
  ASSERT_EQ(2u, data.m_listData.size());
  const CallLogDetailData* ann = data.m_listData.front();
  EXPECT_EQ("Ann", ann->m_strDisplayName);
  EXPECT_EQ("03-04-2012 05:06:07", ann->m_strTime);
  EXPECT_EQ("86", ann->m_strCountryCode);
  EXPECT_EQ("", ann->m_strServer);
  EXPECT_EQ(0, ann->m_nType);
  EXPECT_EQ("555", data.m_listData.back()->m_strNumber);

  EXPECT_EQ(0, CBSCallLogModel::MyLoadDataFromFile("/tmp/none.xml", &data));
  EXPECT_EQ(2u, data.m_listData.size());  // left as it was
  testkit::WriteFile("/tmp/empty.xml", "<?xml version=\"1.0\"?>\n");
  EXPECT_EQ(0, CBSCallLogModel::MyLoadDataFromFile("/tmp/empty.xml", &data));
  // A file that is there but has no root empties the old rows, whereas the missing file above left
  // them alone. Both answer 0, so the caller cannot tell the two apart by the result.
  EXPECT_TRUE(data.m_listData.empty());
  std::string deep;
  // 5000 levels that are never closed: the load has to come back with 0 rather than run out of
  // stack.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  testkit::WriteFile("/tmp/deep.xml", deep);
  EXPECT_EQ(0, CBSCallLogModel::MyLoadDataFromFile("/tmp/deep.xml", &data));
}

class BSCallLogServerTest : public BSCallLogTest {
 protected:
  void SetUp() override {
    BSCallLogTest::SetUp();
    // Two logins are known to the server, so a test can tell from its log whose name and password
    // were sent.
    ASSERT_TRUE(server_.Start(CALLLOG_LOOPBACK_DIR, "/srv/calllog", "/srv/calllog_server.log",
                              {"alice:s3cret", "bob:other"}));
  }
  void TearDown() override {
    // The base releases the controller first, while the server that its downloads talk to is still
    // running.
    BSCallLogTest::TearDown();
    server_.Stop();
  }
  // Usable only after Start, which settles the port. A path under hold/ is kept waiting by the
  // server until the test calls Release with the file's name, which lets a test act in the middle
  // of a download.
  Source At(const std::string& path, const std::string& user = "alice", const std::string& pw = "s3cret") {
    return {"Src", "127.0.0.1/" + path, std::to_string(server_.Port()), user, pw};
  }
  directory_test::LoopbackServer server_;
};

TEST_F(BSCallLogServerTest, ALoadedListIsServedPageByPageWithTheLoginInTheHeaderOnly) {
  server_.Write("log.xml", Entries(25));
  WriteSources({At("log.xml")});
  CallLogSimpleListData list;
  // The first request just starts the download; the rows come with a later request, after the
  // notification.
  EXPECT_EQ(1, Request(&list));
  ASSERT_TRUE(WaitForDownloads(1));
  const std::vector<Done> done = Downloads();
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(0, done[0].lParam);
  const std::string key = "http://alice@127.0.0.1:" + std::to_string(server_.Port()) + "/log.xml";
  // The zero byte is counted in the length of extra, so it is added as a one-character string; a
  // plain literal would end before it.
  EXPECT_EQ(key + std::string(1, '\0'), done[0].extra);
  EXPECT_EQ(1, server_.Count("REQ /log.xml AUTH alice"));
  EXPECT_EQ(0, server_.Count("BAD"));

  // 25 rows, from index 20, ten wanted: rows 20 to 24 remain, so five come back, while the total
  // still reports all 25.
  list.m_nIndexFrom = 20;
  list.m_nCountToGet = 10;
  EXPECT_EQ(0, Request(&list));
  ASSERT_EQ(5u, list.m_listData.size());
  EXPECT_EQ("N20", list.m_listData.front().m_strDisplayName);
  EXPECT_EQ("03-04-2012 05:06:07", list.m_listData.front().m_strTime);
  EXPECT_EQ(0, list.m_listData.front().m_nType);
  EXPECT_EQ(25, list.m_nTotalCount);
  CallLogDetailData d;
  // The detail index counts from the start of the whole list and not of the page just fetched, so
  // 24 is the last row, with number 100 + 24.
  ASSERT_EQ(1, CBSCallLogController::GetInstance()->GetLogDetailByIndex(&d, 24));
  EXPECT_EQ("124", d.m_strNumber);
  EXPECT_EQ("86", d.m_strCountryCode);
  // Past the end of a non-empty list: refused.
  CallLogSimpleListData past;
  // The last index is 24, so 25 is the first refused start.
  past.m_nIndexFrom = 25;
  EXPECT_EQ(10, Request(&past));
  EXPECT_EQ(1, server_.Count("AUTH alice"));  // served from memory

  // The password reaches the server only in the header: no trace, no notice,
  // no temporary file left behind.
  EXPECT_FALSE(qyx::TraceContains("s3cret"));
  for (const Done& n : Downloads()) EXPECT_EQ(std::string::npos, n.extra.find("s3cret"));
  std::vector<std::string> left;
  qyx::ListDirectory("/tmp", false, left, true);
  for (const std::string& f : left) EXPECT_EQ(std::string::npos, f.find("BroadSoftCallLog")) << f;
}

TEST_F(BSCallLogServerTest, AnEmptyListAnswersZeroAndASearchIsSentEncoded) {
  server_.Write("log.xml", Entries(0));
  WriteSources({At("log.xml", "bob", "other")});
  CallLogSimpleListData list;
  EXPECT_EQ(1, Request(&list, kAction1, "a b&c"));
  ASSERT_TRUE(WaitForDownloads(1));
  EXPECT_EQ(1, server_.Count("REQ /log.xml?name=a%20b%26c AUTH bob"));
  // Set to a value the model would not give, so that the 0 below must have been written by the
  // request.
  list.m_nTotalCount = -1;
  EXPECT_EQ(0, Request(&list, kAction1, "a b&c"));
  EXPECT_EQ(0, list.m_nTotalCount);
  EXPECT_TRUE(list.m_listData.empty());
  // Another search text is another list.
  EXPECT_EQ(1, Request(&list, kAction1, "Smith"));
  ASSERT_TRUE(WaitForDownloads(2));
  EXPECT_EQ(1, server_.Count("REQ /log.xml?name=Smith AUTH bob"));
}

TEST_F(BSCallLogServerTest, SecondRequestWhileDownloadingAndARefreshMidDownload) {
  server_.Write("log.xml", Entries(3));
  WriteSources({At("hold/log.xml")});
  EXPECT_EQ(1, Request());
  // The request has now reached the server, which holds the answer back, so the following calls
  // surely fall into a running download.
  ASSERT_TRUE(server_.WaitForLog("REQ /hold/log.xml"));
  EXPECT_EQ(1, Request());  // already running: nothing new
  EXPECT_EQ(1, Model()->GetPendingCount());
  EXPECT_EQ(1, Request(kAction1, true));  // refresh: a second download
  EXPECT_EQ(2, Model()->GetPendingCount());
  // Each download asks once without and once with the login: count the
  // logged-in requests, one per download.
  ASSERT_TRUE(server_.WaitUntil([&] { return server_.Count("REQ /hold/log.xml AUTH alice") == 2; }));
  ASSERT_TRUE(server_.Release("log.xml"));
  ASSERT_TRUE(WaitIdle());
  // The first result filled the new entry; the second found it loaded.
  EXPECT_EQ(1u, Downloads().size());
  // GetCurrentUrl gives the text under which the model files its lists, which is why it serves for
  // the state and the size alike.
  EXPECT_EQ(CBSCallLogModel::LIST_LOADED, Model()->GetListState(Model()->GetCurrentUrl()));
  EXPECT_EQ(3, Model()->GetListSize(Model()->GetCurrentUrl()));
}

TEST_F(BSCallLogServerTest, CancelThenResultSendsNothingAndTheNextRequestDownloadsAgain) {
  server_.Write("log.xml", Entries(2));
  WriteSources({At("hold/log.xml")});
  EXPECT_EQ(1, Request());
  ASSERT_TRUE(server_.WaitForLog("REQ /hold/log.xml"));
  EXPECT_EQ(1, CBSCallLogController::GetInstance()->CancelDownload());
  ASSERT_TRUE(server_.Release("log.xml"));
  // Waits for idle and not for a notification, since a cancelled download must send none.
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Downloads().empty());
  EXPECT_EQ(CBSCallLogModel::LIST_CANCELLED, Model()->GetListState(Model()->GetCurrentUrl()));
  // A cancelled list is not taken as loaded, so this starts afresh. The file was released above
  // and the server no longer holds it back.
  EXPECT_EQ(1, Request());
  ASSERT_TRUE(WaitForDownloads(1));
  EXPECT_EQ(2, server_.Count("REQ /hold/log.xml AUTH alice"));
  EXPECT_EQ(0, Request());
}

TEST_F(BSCallLogServerTest, FailuresNotifyAndTheNextRequestRetries) {
  std::string deep = "<CallLogs>";
  // 400 nested entries without an end: the transfer itself succeeds, but a document that cannot be
  // read must count as a failure too.
  for (int i = 0; i < 400; ++i) deep += "<callLogsEntry>";
  server_.Write("deep.xml", deep);
  struct Case {
    Source source;
    const char* seen;
  } cases[] = {
      {At("missing.xml"), "REQ /missing.xml AUTH alice"},
      {At("deep.xml"), "REQ /deep.xml AUTH alice"},
      {At("missing.xml", "alice", "wrong"), "REQ /missing.xml AUTH BAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    CBSCallLogController::ReleaseInstance();
    qyxmsghandler::NotificationClear();
    WriteSources({c.source});
    // The server's log runs on through the cases, so the requests are counted from here.
    const int before = server_.Count(c.seen);
    EXPECT_EQ(1, Request());
    ASSERT_TRUE(WaitForDownloads(1));
    ASSERT_EQ(1u, Downloads().size());
    EXPECT_EQ(1, Downloads()[0].lParam);
    EXPECT_EQ(CBSCallLogModel::LIST_FAILED, Model()->GetListState(Model()->GetCurrentUrl()));
    // A failed list is not kept as an answer: the same request goes to the server again, which
    // makes two requests per case.
    EXPECT_EQ(1, Request());
    ASSERT_TRUE(WaitForDownloads(2));
    EXPECT_EQ(before + 2, server_.Count(c.seen));
  }
}

TEST_F(BSCallLogServerTest, TwoSourcesAtOnceFillTheirOwnLists) {
  server_.Write("one.xml", Entries(4));
  server_.Write("two.xml", Entries(7));
  // The first source is held and the second is not, so the download started last ends first. The
  // lengths 4 and 7 differ, so rows put in the wrong list would show.
  WriteSources({At("hold/one.xml"), At("two.xml", "bob", "other")});
  EXPECT_EQ(1, Request(kAction1));
  EXPECT_EQ(1, Request(kAction2));
  // WaitForDownloads(1) would not do here: it also wants nothing pending, and one.xml is still
  // held.
  ASSERT_TRUE(testkit::PumpUntil([&] { return Downloads().size() == 1; }));
  ASSERT_TRUE(server_.Release("one.xml"));
  ASSERT_TRUE(WaitForDownloads(2));
  CallLogSimpleListData a, b;
  EXPECT_EQ(0, Request(&a, kAction1));
  EXPECT_EQ(4, a.m_nTotalCount);
  EXPECT_EQ(0, Request(&b, kAction2));
  EXPECT_EQ(7, b.m_nTotalCount);
}

TEST_F(BSCallLogTest, HttpsIsVerifiedAndNeverDowngraded) {
  testkit::MakeDirs("/srv/tls/files");
  testkit::WriteFile("/srv/tls/files/log.xml", Entries(2));
  testkit::MakeDirs("/srv/tls/good");
  testkit::MakeDirs("/srv/tls/other");
  // Both CAs issue a certificate for the same host name, so the signer is the one thing that can
  // make the check fail.
  testkit::TestCa good, stranger;
  ASSERT_TRUE(testkit::MakeTestCa(testkit::Real("/srv/tls/good"), "DNS:localhost", &good));
  ASSERT_TRUE(testkit::MakeTestCa(testkit::Real("/srv/tls/other"), "DNS:localhost", &stranger));
  testkit::ServerProcess https;
  ASSERT_TRUE(https.Start(
      {"/usr/bin/python3", testkit::SourceDir() + "/platform/download/tests/servers/http_server.py", "--dir",
       testkit::Real("/srv/tls/files"), "--cert", good.serverCert, "--key", good.serverKey},
      testkit::Real("/srv/tls/https.log")));
  // The port is known only once the server has reported ready, and the source list below needs it.
  ASSERT_TRUE(https.WaitForLog("READY "));
  WriteSources({{"TLS", "https://localhost/files/log.xml", std::to_string(https.ReadyPort()), "", ""}});

  // An unknown CA's certificate: failed, and no request reached the server.
  download_set_ca_file(qyx::LogicalPath(stranger.caCert).c_str());
  EXPECT_EQ(1, Request());
  ASSERT_TRUE(WaitForDownloads(1));
  EXPECT_EQ(1, Downloads()[0].lParam);
  // The connection has to break off during the handshake, before the path or a login is sent, and
  // there must be no second try without the check.
  EXPECT_EQ(0u, testkit::CountLines(https.Log(), "REQ "));

  // The controller stays the same: the new CA applies to the next download, and the failed list is
  // fetched again.
  download_set_ca_file(qyx::LogicalPath(good.caCert).c_str());
  EXPECT_EQ(1, Request());
  ASSERT_TRUE(WaitForDownloads(2));
  EXPECT_EQ(0, Downloads()[1].lParam);
  EXPECT_EQ(1u, testkit::CountLines(https.Log(), "REQ GET /files/log.xml"));
  CallLogSimpleListData list;
  EXPECT_EQ(0, Request(&list));
  EXPECT_EQ(2, list.m_nTotalCount);
}
