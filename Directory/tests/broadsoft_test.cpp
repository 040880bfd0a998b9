// BroadSoft phonebook: URLs, the source list, downloads from a loopback
// server with Basic authentication, parse order, pages and copies.
#include "Directory/broadsoft.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "broadsoft_test_util.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using broadsoft_test::Source;
using NS_DIRECTORY::CContactBroadSoftController;
using NS_DIRECTORY::CContactBroadSoftModel;

namespace {

// This is a logical path: FileMode() maps it through qyx::RealPath before calling stat, while
// testkit::ReadFile is handed it as it stands.
const char* kListPath = "/config/data/broadsoft_phonebook_list.xml";

// The mask keeps the nine permission bits and drops the file type, so a result compares directly
// with 0600. A failed stat, as for a missing file, gives -1, which no real mode can equal.
int FileMode(const std::string& logical) {
  struct stat st;
  if (::stat(qyx::RealPath(logical).c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

// Rows keep their list order, so comparing the result with a literal vector checks sorting as well
// as content.
std::vector<std::string> Names(const ContactBroadSoftListData& list) {
  std::vector<std::string> out;
  for (const auto& row : list.m_listData) out.push_back(row.m_strName);
  return out;
}

// Builds a fresh copy from the notification snapshot on every call. Results pile up from SetUp()'s
// NotificationClear() onwards, so within one test the size counts finished downloads and back() is
// the latest of them.
std::vector<qyxmsghandler::Notification> Downloaded() {
  std::vector<qyxmsghandler::Notification> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == DIRECTORY_MSG_BROADSOFT_DOWNLOADED) out.push_back(n);
  return out;
}

// Fixture that drives the phonebook controller against a loopback server and fakes. Controllers
// are reached through GetInstance() and released in TearDown(), so a test that needs a source list
// writes it before its first Controller() call.
class BroadSoftTest : public testkit::BusTest {
 protected:
  // The switch is set after kolbrin_TestReset() so that it is in place when the test starts. With
  // "0" the phonebook reports itself as not configured even when sources exist.
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    drimmel_test::Reset();
    kolbrin_TestReset();
    kolbrin_TestSetValue("BDDirectoryShowSwitch", "1");
    qyxmsghandler::NotificationClear();
    qyx::TraceClear();
  }
  // Order matters here: pending downloads are drained first, while the controller, its model and
  // the server still exist, then the controllers go, then the server, and the base fixture last.
  // The HasInstance() guard skips the wait in a test that made no controller.
  void TearDown() override {
    if (CContactBroadSoftController::HasInstance()) {
      CContactBroadSoftModel* model = CContactBroadSoftController::GetInstance()->GetModel();
      // EXPECT rather than ASSERT, so a timeout is reported and the releases below still run.
      EXPECT_TRUE(testkit::PumpUntil([&] { return model->GetPendingCount() == 0; }, 10000));
    }
    CContactBroadSoftController::ReleaseInstance();
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    server_.Stop();
    testkit::BusTest::TearDown();
  }
  CContactBroadSoftController* Controller() { return CContactBroadSoftController::GetInstance(); }
  // The model belongs to the controller instance, so the pointer is good until ReleaseInstance()
  // in TearDown().
  CContactBroadSoftModel* Model() { return Controller()->GetModel(); }
  // Opens a source and waits for its download result; the open's result.
  int OpenAndWait(const std::string& action, const std::string& search = "") {
    // The rows go into a local list and are dropped. A test that wants them opens the source again
    // once the download is done and gets them from memory with result 0.
    ContactBroadSoftListData list;
    // Taken before the open, because notices of earlier opens in the same test are still in the
    // snapshot. With one already there, the wait below ends at two.
    const std::size_t before = Downloaded().size();
    int r = Controller()->GetContactListByClickAction(&list, action, search, false);
    // Result 1 means a download is under way and a notice will follow. Waiting after 0 (served
    // from memory) or after a refusal would just run into the timeout. EXPECT is used because
    // gtest's ASSERT macros need a function returning void.
    if (r == 1) {
      EXPECT_TRUE(testkit::PumpUntil([&] { return Downloaded().size() > before; }, 10000));
    }
    return r;
  }

  // Not started by the fixture: a test that downloads calls Start() itself, with the accounts to
  // accept as "user:password".
  broadsoft_test::Server server_;
};

// ---- URLs --------------------------------------------------------------------

struct UrlCase {
  const char* server;
  const char* port;
  const char* user;
  const char* password;
  // Plain text as a user would type it; the encoded form appears in the expected url and key.
  const char* search;
  const char* url;  // what is requested
  const char* key;  // the list's key
};

TEST_F(BroadSoftTest, UrlTableCarriesNoCredentials) {
  const UrlCase cases[] = {
      {"srv/dir/group", "8080", "", "", "", "http://srv:8080/dir/group", "http://srv:8080/dir/group"},
      {"srv/dir/group", "8080", "", "", "ann", "http://srv:8080/dir/group?name=ann",
       "http://srv:8080/dir/group?name=ann"},
      // Credentials go to the transfer; the key names the user, never the password.
      {"srv/dir/group", "", "1001", "pw", "", "http://srv/dir/group", "http://1001@srv/dir/group"},
      {"https://srv", "", "", "", "", "https://srv", "https://srv"},
      {"https://srv", "", "a b", "pw", "", "https://srv", "https://a%20b@srv"},
      {"srv:8080", "9090", "", "", "", "http://srv:8080:9090", "http://srv:8080:9090"},
      {"srv/x", "", "", "", "a b&c=d", "http://srv/x?name=a%20b%26c%3Dd", "http://srv/x?name=a%20b%26c%3Dd"},
      {"", "80", "u", "p", "", "", ""},
  };
  // Every row is stored at index 0 and so replaces the one before it. All five fields are assigned
  // each time, which keeps a row from inheriting a user or port.
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.server);
    BroadSoftConfigItem item;
    item.m_strName = "S";
    item.m_strServer = c.server;
    item.m_strPort = c.port;
    item.m_strUserName = c.user;
    item.m_strPassword = c.password;
    Controller()->SetConfigDataByIndex(0, item);
    // Empty text gives an empty suffix, otherwise "?name=" and the percent-encoded text: "a b&c=d"
    // becomes "?name=a%20b%26c%3Dd". Encoding & and = keeps them from being read as query
    // separators.
    const std::string search = CContactBroadSoftModel::MyGenSearchKey(c.search);
    // A source without a server has an empty URL, and the suffix is left off then, so the result
    // stays empty instead of becoming a bare query.
    EXPECT_EQ(c.url, Model()->MyGenFullUrl(0) + (Model()->MyGenFullUrl(0).empty() ? "" : search));
    EXPECT_EQ(c.key, Model()->MyGenListKey(0) + (Model()->MyGenListKey(0).empty() ? "" : search));
  }
}

// ---- source list ---------------------------------------------------------------

TEST_F(BroadSoftTest, MissingSourceListIsRecreatedOwnerOnly) {
  // This first call creates the controller, which finds no list file and writes a new one. The
  // trace, mode and content checks below depend on it having run.
  EXPECT_EQ(6, Controller()->GetTotalConfigurableItemCount());
  EXPECT_TRUE(qyx::TraceContains("The broadsoft config invalid, so we recreate it!"));
  EXPECT_EQ(0600, FileMode(kListPath));
  // The switch is on in this fixture, so the answer comes from the six new items being blank.
  EXPECT_FALSE(Controller()->IsBroadSoftPhoneBookConfigured());
  const std::string text = testkit::ReadFile(kListPath);
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\""));
  std::size_t items = 0;
  // Counts by prefix, restarting one character past each hit, so any element whose name begins
  // with "item" would be counted too.
  for (std::size_t at = text.find("<item"); at != std::string::npos; at = text.find("<item", at + 1)) ++items;
  EXPECT_EQ(6u, items);
}

TEST_F(BroadSoftTest, EightItemsKeepSixAndAreRewrittenWithSix) {
  std::vector<Source> sources;
  for (int i = 1; i <= 8; ++i)
    sources.push_back({"N" + std::to_string(i), "s" + std::to_string(i), "", "", ""});
  // Blanks N3, at index 2. It keeps its server "s3", which shows that a source without a name does
  // not count as configured.
  sources[2].name = "";
  broadsoft_test::WriteSourceList(sources, "Corp");
  EXPECT_EQ("Corp", Controller()->GetDisplayName());
  // Indexes start at 0, so N6 at index 5 is the last one kept, and index 6 yields an empty name
  // although the file held eight items.
  EXPECT_EQ("N6", Controller()->GetConfiguredItemName(5));
  EXPECT_EQ("", Controller()->GetConfiguredItemName(6));
  EXPECT_FALSE(Controller()->IsItemConfigured(2));
  // This index counts configured items alone. With index 2 skipped the sequence is N1, N2, N4, N5,
  // N6, so 2 gives N4 and 5 is past the end.
  EXPECT_EQ("N4", Controller()->GetConfiguredItemNameInConfigured(2));
  EXPECT_EQ("", Controller()->GetConfiguredItemNameInConfigured(5));
  std::list<std::string> names;
  EXPECT_TRUE(Controller()->GetConfiguredList(&names));
  EXPECT_EQ((std::list<std::string>{"N1", "N2", "N4", "N5", "N6"}), names);
  EXPECT_TRUE(Controller()->IsBroadSoftPhoneBookConfigured());
  kolbrin_TestSetValue("BDDirectoryShowSwitch", "0");
  EXPECT_FALSE(Controller()->IsBroadSoftPhoneBookConfigured());

  BroadSoftConfigItem item;
  item.m_strName = "New";
  // The characters <, & and the quote have to be escaped in XML, so this value survives the reload
  // below only if writing and reading agree on the escaping.
  item.m_strPassword = "secret<&\"";
  Controller()->SetConfigDataByIndex(2, item);
  // Storing an item rewrites the file, and the rewritten file must again be readable by its owner
  // alone, since it holds the passwords.
  EXPECT_EQ(0600, FileMode(kListPath));
  // Reads the list back from disk, so the checks that follow test what was saved and not what was
  // still in memory.
  ASSERT_TRUE(Controller()->ReloadConfigure());
  EXPECT_EQ("New", Controller()->GetConfiguredItemName(2));
  EXPECT_EQ("secret<&\"", Controller()->GetConfigDataByIndex(2)->m_strPassword);
  EXPECT_EQ("N6", Controller()->GetConfiguredItemName(5));
  EXPECT_EQ(nullptr, Controller()->GetConfigDataByIndex(6));
  EXPECT_EQ(std::string::npos, testkit::ReadFile(kListPath).find("N7"));
}

TEST_F(BroadSoftTest, OpenRefusals) {
  // Two sources: the first is complete, the second has a name but no server. No test server is
  // started, as none of these opens gets as far as a request.
  broadsoft_test::WriteSourceList({{"A", "127.0.0.1:9/x", "", "", ""}, {"NoServer", "", "", "", ""}});
  ContactBroadSoftListData list;
  // Result 10 stands for an empty action. Result 6 covers a number above the six slots, number 0
  // (numbering starts at 1), another prefix, source 2 without a server, and slot 3, which was not
  // filled.
  struct {
    const char* action;
    int result;
  } cases[] = {{"", 10},
               {"broadsoft_phonebook_7", 6},
               {"broadsoft_phonebook_0", 6},
               {"remote_phonebook_1", 6},
               {"broadsoft_phonebook_2", 6},
               {"broadsoft_phonebook_3", 6}};
  for (const auto& c : cases)
    EXPECT_EQ(c.result, Controller()->GetContactListByClickAction(&list, c.action, "", false)) << c.action;
  // A null list gets the same result as an empty action, even though the action itself is valid.
  EXPECT_EQ(10, Controller()->GetContactListByClickAction(nullptr, "broadsoft_phonebook_1", "", false));
  // With the network state at 0 a valid source is refused with 7. Its key has become the current
  // URL by then, but no download is left pending.
  drimmel_test::SetNetworkState(0);
  EXPECT_EQ(7, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_1", "", false));
  EXPECT_EQ("http://127.0.0.1:9/x", Model()->GetCurrentUrl());
  EXPECT_EQ(0, Model()->GetPendingCount());
}

// ---- downloads -------------------------------------------------------------------

TEST_F(BroadSoftTest, DownloadsWithBasicAuthServesCacheAndRefreshes) {
  // Accounts given here must be presented by the client. A test that calls Start() with none uses
  // sources without a user.
  ASSERT_TRUE(server_.Start({"1001:s3cr3t-pw"}));
  server_.Write("dir/group.xml", broadsoft_test::GroupDocument(100));
  broadsoft_test::WriteSourceList(
      {{"Group", server_.HostPort() + "/dir/group.xml", "", "1001", "s3cr3t-pw"}});

  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1"));
  // The newline closes the log entry, so the match covers the whole user name and not just its
  // beginning.
  EXPECT_EQ(1, server_.Count("REQ /dir/group.xml AUTH 1001\n"));
  EXPECT_EQ(0, server_.Count("AUTH BAD"));
  std::vector<qyxmsghandler::Notification> n = Downloaded();
  ASSERT_EQ(1u, n.size());
  // lParam carries the outcome: 0 for a list that was loaded, 1 for a failure, as with the wrong
  // password in the next test.
  EXPECT_EQ(0, static_cast<int>(n[0].lParam));
  // The notice names the list the GUI opened: its key, with the user part.
  const std::string key = "http://1001@" + server_.HostPort() + "/dir/group.xml";
  EXPECT_EQ(key, Model()->GetCurrentUrl());
  // The payload includes the terminating NUL. It has to be added as a one-character string,
  // because appending the literal "\0" would add nothing.
  EXPECT_EQ(key + std::string(1, '\0'), n[0].extra);

  // Second open: from memory, no request.
  ContactBroadSoftListData list;
  // Starting at 0 with a count of 0 asks for the complete list, here all 100 rows.
  list.m_nIndexFrom = 0;
  list.m_nCountToGet = 0;
  const int before = server_.Requests();
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_1", "", false));
  EXPECT_EQ(before, server_.Requests());
  ASSERT_EQ(100, list.m_nTotalCount);
  std::vector<std::string> names = Names(list);
  ASSERT_EQ(100u, names.size());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ("Last00000,F0", names.front());
  // Finds the entry that sorts last. Since 7919 and 100 share no factor, i * 7919 % 100 takes each
  // value from 0 to 99 once. 21 * 7919 = 166299 leaves 99, so the expected name is
  // "Last00099,F21"; i = 0 gives "Last00000,F0" at the front.
  int lastIndex = -1;
  for (int i = 0; i < 100; ++i)
    if ((static_cast<long>(i) * 7919) % 100 == 99) lastIndex = i;
  EXPECT_EQ("Last00099,F" + std::to_string(lastIndex), names.back());
  const ContactBroadSoftItemData& first = list.m_listData.front();
  EXPECT_EQ(1, first.m_nType);
  EXPECT_EQ("1000", first.m_strNumber);
  EXPECT_EQ("5000", first.m_strMobile);
  NS_DIRECTORY::ContactBroadSoftGroup* g =
      NS_DIRECTORY::Base2Group(Controller()->GetBroadSoftContactByIndex(0));
  ASSERT_NE(nullptr, g);
  EXPECT_EQ("FR", g->m_strCountry);
  // Valid indexes run from 0 to 99, and one past the end gives a null pointer.
  EXPECT_EQ(nullptr, Controller()->GetBroadSoftContactByIndex(100));

  // A window.
  ContactBroadSoftListData page;
  // Five rows are asked for from 98, but just 98 and 99 exist, so the window is cut to two.
  page.m_nIndexFrom = 98;
  page.m_nCountToGet = 5;
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&page, "broadsoft_phonebook_1", "", false));
  EXPECT_EQ(2u, page.m_listData.size());
  // A start equal to the total is refused with 10; it does not return an empty page.
  page.m_nIndexFrom = 100;
  EXPECT_EQ(10, Controller()->GetContactListByClickAction(&page, "broadsoft_phonebook_1", "", false));

  // Refresh fetches again.
  ContactBroadSoftListData again;
  // The last argument forces a new download although the list is in memory, hence 1 where the
  // plain open above returned 0.
  EXPECT_EQ(1, Controller()->GetContactListByClickAction(&again, "broadsoft_phonebook_1", "", true));
  ASSERT_TRUE(testkit::PumpUntil([&] { return Downloaded().size() == 2; }, 10000));
  EXPECT_EQ(2, server_.Count("REQ /dir/group.xml AUTH 1001\n"));

  // The password appears in no trace and no payload.
  EXPECT_FALSE(qyx::TraceContains("s3cr3t-pw"));
  for (const auto& note : qyxmsghandler::NotificationSnapshot())
    EXPECT_EQ(std::string::npos, note.extra.find("s3cr3t-pw"));
  // Every download's own file is gone once it was read.
  std::error_code ec;
  // With the error_code overload, a directory that cannot be opened yields an empty loop instead
  // of an exception.
  for (const auto& e : std::filesystem::directory_iterator(qyx::RealPath("/tmp"), ec))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find("BroadSoftDirectory")) << e.path();
}

TEST_F(BroadSoftTest, SearchTextArrivesEncodedAndWrongPasswordFails) {
  ASSERT_TRUE(server_.Start({"u1:right"}));
  server_.Write("group.xml", broadsoft_test::GroupDocument(3));
  // Both sources have the same address and user, and the list key leaves the password out. Source
  // 1 is therefore opened with a search: its "?name=" suffix gives it a different key, so source 2
  // cannot be answered from the list source 1 loaded.
  broadsoft_test::WriteSourceList({{"A", server_.HostPort() + "/group.xml", "", "u1", "right"},
                                   {"B", server_.HostPort() + "/group.xml", "", "u1", "wrong"}});
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1", "Ann Lee&co"));
  EXPECT_EQ(1, server_.Count("REQ /group.xml?name=Ann%20Lee%26co AUTH u1\n"));
  EXPECT_EQ(0, static_cast<int>(Downloaded().back().lParam));

  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_2"));
  EXPECT_EQ(1, static_cast<int>(Downloaded().back().lParam));
  // Status 4 marks a failed list, 3 a loaded one and 5 a cancelled one.
  EXPECT_EQ(4, Model()->GetListStatus(Model()->GetCurrentUrl()));
  EXPECT_FALSE(qyx::TraceContains("wrong"));
  // A failed list is fetched again at the next opening.
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_2"));
}

TEST_F(BroadSoftTest, TwoDownloadsAtOnceKeepTheirOwnFiles) {
  ASSERT_TRUE(server_.Start({"u1:p1", "u2:p2"}));
  server_.Write("a.xml", broadsoft_test::GroupDocument(30, "A"));
  server_.Write("b.xml", broadsoft_test::GroupDocument(40, "B"));
  // The server holds back a request under /hold/ until Release() is called with the file's name,
  // so the test decides when each download ends.
  broadsoft_test::WriteSourceList({{"A", server_.HostPort() + "/hold/a.xml", "", "u1", "p1"},
                                   {"B", server_.HostPort() + "/hold/b.xml", "", "u2", "p2"}});
  ContactBroadSoftListData list;
  ASSERT_EQ(1, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_1", "", false));
  // Read straight after the open, because the next open replaces the current URL.
  const std::string keyA = Model()->GetCurrentUrl();
  ASSERT_EQ(1, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_2", "", false));
  const std::string keyB = Model()->GetCurrentUrl();
  // Both requests must have arrived before either is released; otherwise the first could finish
  // before the second starts and the two would not overlap.
  ASSERT_TRUE(server_.WaitForLog("REQ /hold/a.xml AUTH u1"));
  ASSERT_TRUE(server_.WaitForLog("REQ /hold/b.xml AUTH u2"));
  // Source 2 is still downloading, so opening it again also reports 1. The waits below expect one
  // notice for each source.
  EXPECT_EQ(1, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_2", "", false));
  // Released in the opposite order to the opens, so a result matched by order of opening would
  // land in the wrong list. The sizes 30 and 40 and the prefixes A and B tell the lists apart.
  ASSERT_TRUE(server_.Release("b.xml"));
  ASSERT_TRUE(testkit::PumpUntil([&] { return Downloaded().size() == 1; }, 10000));
  ASSERT_TRUE(server_.Release("a.xml"));
  ASSERT_TRUE(testkit::PumpUntil([&] { return Downloaded().size() == 2; }, 10000));
  EXPECT_EQ(3, Model()->GetListStatus(keyA));
  EXPECT_EQ(3, Model()->GetListStatus(keyB));

  ContactBroadSoftListData a, b;
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&a, "broadsoft_phonebook_1", "", false));
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&b, "broadsoft_phonebook_2", "", false));
  EXPECT_EQ(30, a.m_nTotalCount);
  EXPECT_EQ(40, b.m_nTotalCount);
  for (const std::string& name : Names(a)) EXPECT_EQ(0u, name.find("ALast"));
  for (const std::string& name : Names(b)) EXPECT_EQ(0u, name.find("BLast"));
}

// The URL is the same for both sources and the keys differ just in the user part. If the key
// lacked it, the second open would be served from u1's list with 0 and no request by u2 would be
// logged.
TEST_F(BroadSoftTest, SameServerDifferentUsersNeverShareAList) {
  ASSERT_TRUE(server_.Start({"u1:p1", "u2:p2"}));
  server_.Write("g.xml", broadsoft_test::GroupDocument(2));
  broadsoft_test::WriteSourceList({{"A", server_.HostPort() + "/g.xml", "", "u1", "p1"},
                                   {"B", server_.HostPort() + "/g.xml", "", "u2", "p2"}});
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1"));
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_2"));
  EXPECT_EQ(1, server_.Count("AUTH u1\n"));
  EXPECT_EQ(1, server_.Count("AUTH u2\n"));
}

TEST_F(BroadSoftTest, CancelledResultIsDiscardedAndNextOpenFetchesAgain) {
  ASSERT_TRUE(server_.Start());
  server_.Write("g.xml", broadsoft_test::GroupDocument(5));
  broadsoft_test::WriteSourceList({{"A", server_.HostPort() + "/hold/g.xml", "", "", ""}});
  ContactBroadSoftListData list;
  ASSERT_EQ(1, Controller()->GetContactListByClickAction(&list, "broadsoft_phonebook_1", "", false));
  // Cancelling does not stop the transfer: the request still reaches the server and must be
  // released before the pending count can fall to 0.
  EXPECT_TRUE(Controller()->CancelDownload());
  ASSERT_TRUE(server_.WaitForLog("REQ /hold/g.xml"));
  ASSERT_TRUE(server_.Release("g.xml"));
  // Waits on the pending count because a cancelled download posts no notice.
  ASSERT_TRUE(testkit::PumpUntil([&] { return Model()->GetPendingCount() == 0; }, 10000));
  EXPECT_TRUE(Downloaded().empty());
  EXPECT_EQ(5, Model()->GetListStatus(Model()->GetCurrentUrl()));
  // The source still points at /hold/g.xml, so this open relies on the earlier Release()
  // continuing to let that file through.
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1"));
  EXPECT_EQ(3, Model()->GetListStatus(Model()->GetCurrentUrl()));
}

// ---- parse -----------------------------------------------------------------------

TEST_F(BroadSoftTest, ParseOrderFieldsAndDocumentKinds) {
  struct Case {
    const char* doc;
    bool ok;
    // Sort keys in list order. A Group entry's key is last name, comma, first name, so an entry
    // with neither gives ","; a Personal entry's key is the name alone. In the first case <entry/>
    // and the entry whose lastName holds just an element both give ",", which sorts before the
    // letters.
    std::vector<std::string> keys;
  } cases[] = {
      {"<Group><entry><lastName>Smith</lastName><firstName>Ann</firstName><number>1</number></entry>"
       "<entry><lastName>Adams</lastName></entry>"
       "<entry><lastName>Smith</lastName><firstName>Ann</firstName><number>2</number></entry>"
       "<entry/><entry><lastName><b>x</b></lastName><unknown>q</unknown></entry></Group>",
       true,
       {",", ",", "Adams,", "Smith,Ann", "Smith,Ann"}},
      {"<Personal><entry><name>Bob</name><number>7</number></entry><entry><name>Al</name></entry></Personal>",
       true,
       {"Al", "Bob"}},
      {"<Other/>", false, {}},
      {"<Group></Group>", true, {}},
      // Text given as CDATA is the element's text.
      {"<Personal><entry><name><![CDATA[O'Neil & <Sons>]]></name></entry></Personal>",
       true,
       {"O'Neil & <Sons>"}},
      // Server answers: entries under groupDirectory, fields also in
      // additionalDetails, beside the direct entry children; other nesting
      // is not read.
      {"<Group><groupDirectory><directoryDetails><lastName>Lee</lastName><firstName>Al</firstName>"
       "<additionalDetails><mobile>9</mobile></additionalDetails></directoryDetails>"
       "<other><lastName>No</lastName></other></groupDirectory>"
       "<entry><lastName>Bo</lastName></entry>"
       "<x><groupDirectory><directoryDetails><lastName>Deep</lastName></directoryDetails></groupDirectory></"
       "x>"
       "</Group>",
       true,
       {"Bo,", "Lee,Al"}},
      {"<Personal><groupDirectory><directoryDetails><name>G</name></directoryDetails></groupDirectory></"
       "Personal>",
       true,
       {}},
      {"<Group><entry>", false, {}},
      // An element's text is its one text child: text beside an element, or
      // split by a comment or a processing instruction, is no text, nor are
      // spaces alone; a field read twice keeps the later text; references
      // are expanded.
      {"<?xml version=\"1.0\"?>\n<Personal><entry><name>A&amp;B</name><name>C</name></entry>"
       "<entry><name>t<i/></name></entry><entry><name>  </name><number>5</number></entry>"
       "<entry><name>u<i/>v</name></entry><entry><name>D&amp;E</name></entry></Personal>",
       true,
       {"", "", "", "C", "D&E"}},
      {"<Personal><entry><name>a<!--c-->b</name></entry><entry><name>Z</name></entry></Personal>",
       true,
       {"", "Z"}},
      {"<?xml version=\"1.0\"?><Group><entry><lastName>x<?pi?>y</lastName><firstName>F</firstName></entry>"
       "<entry><lastName>K</lastName></entry></Group>",
       true,
       {",F", "K,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    testkit::WriteFile("/tmp/p.xml", c.doc);
    CContactBroadSoftModel::ListItemData list;
    // A wrong root or a truncated document fails, while an empty Group loads as an empty list. The
    // key comparison also runs for failed loads, so those must leave no items behind.
    ASSERT_EQ(c.ok, CContactBroadSoftModel::MyLoadDataFromFile("/tmp/p.xml", &list));
    std::vector<std::string> keys;
    for (auto* item : list.m_listItem) keys.push_back(item->GetSortKey());
    EXPECT_EQ(c.keys, keys);
  }
  // Equal keys: the entry read later comes first.
  testkit::WriteFile("/tmp/p.xml", cases[0].doc);
  CContactBroadSoftModel::ListItemData list;
  ASSERT_TRUE(CContactBroadSoftModel::MyLoadDataFromFile("/tmp/p.xml", &list));
  // The sorted list is ",", ",", "Adams,", "Smith,Ann", "Smith,Ann", so the two Smiths sit at 3
  // and 4, with number 2, read last, in front.
  EXPECT_EQ("2", NS_DIRECTORY::Base2Group(list.m_listItem[3])->m_strNumber);
  EXPECT_EQ("1", NS_DIRECTORY::Base2Group(list.m_listItem[4])->m_strNumber);
  EXPECT_FALSE(CContactBroadSoftModel::MyLoadDataFromFile("/tmp/none.xml", &list));
}

TEST_F(BroadSoftTest, RealServerAnswersListGroupAndPersonalAndRefuseEnterprise) {
  ASSERT_TRUE(server_.Start());
  const std::string dir = std::string(BROADSOFT_TEST_DIR) + "/data/hosted/";
  for (const char* name :
       {"xsi-group-sipphone-tests.xml", "dect-wip-personal.xml", "xsi-enterprise-pt-tests.xml"}) {
    const std::string text = testkit::ReadText(dir + name);
    // Stops at once if a sample file is absent or empty, which would otherwise show up later as a
    // failed download.
    ASSERT_FALSE(text.empty()) << name;
    server_.Write(name, text);
  }
  broadsoft_test::WriteSourceList({{"G", server_.HostPort() + "/xsi-group-sipphone-tests.xml", "", "", ""},
                                   {"P", server_.HostPort() + "/dect-wip-personal.xml", "", "", ""},
                                   {"E", server_.HostPort() + "/xsi-enterprise-pt-tests.xml", "", "", ""}});
  ContactBroadSoftListData group;
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1"));
  EXPECT_EQ(0, static_cast<int>(Downloaded().back().lParam));
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&group, "broadsoft_phonebook_1", "", false));
  EXPECT_EQ((std::vector<std::string>{"Jones,Bob", "Lee,Carol", "Smith,Alice"}), Names(group));
  std::vector<std::string> numbers;
  for (const auto& row : group.m_listData) numbers.push_back(row.m_strNumber);
  // In the order of the sorted names, not of the digits, which shows that each number stayed with
  // its own entry.
  EXPECT_EQ((std::vector<std::string>{"+13015550002", "+13015550003", "+13015550001"}), numbers);
  // The index refers to the sorted list opened last, so 0 is "Jones,Bob".
  NS_DIRECTORY::ContactBroadSoftGroup* bob =
      NS_DIRECTORY::Base2Group(Controller()->GetBroadSoftContactByIndex(0));
  ASSERT_NE(nullptr, bob);
  EXPECT_EQ("bob@ex.com", bob->m_strUserId);
  EXPECT_EQ("1002", bob->m_strExtension);

  ContactBroadSoftListData personal;
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_2"));
  ASSERT_EQ(0, Controller()->GetContactListByClickAction(&personal, "broadsoft_phonebook_2", "", false));
  // Sorting goes by byte value, so the capitals J and Z come before the lower-case names.
  EXPECT_EQ((std::vector<std::string>{"J\xC3\xB6rg & Co", "Zo\xC3\xAB's Bar", "anna", "leo", "val"}),
            Names(personal));

  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_3"));
  // The transfer itself works here; it is the document that is refused. The outcome looks the same
  // as a rejected password: lParam 1 and status 4.
  EXPECT_EQ(1, static_cast<int>(Downloaded().back().lParam));
  EXPECT_EQ(4, Model()->GetListStatus(Model()->GetCurrentUrl()));
}

TEST_F(BroadSoftTest, CopiesIntoTheLocalBookAndBlacklist) {
  ASSERT_TRUE(server_.Start());
  server_.Write("g.xml",
                "<Group><entry><lastName>Smith</lastName><firstName>Ann</firstName>"
                "<number>100</number><mobile>200</mobile></entry></Group>");
  server_.Write("p.xml", "<Personal><entry><name>Bob</name><number>300</number></entry></Personal>");
  broadsoft_test::WriteSourceList(
      {{"G", server_.HostPort() + "/g.xml", "", "", ""}, {"P", server_.HostPort() + "/p.xml", "", "", ""}});
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_1"));
  // The open list has one entry, so index 1 is out of range and nothing is copied.
  EXPECT_EQ(-1, Controller()->BroadSoft2Local(1));
  Controller()->BroadSoft2Local(0);
  ::ContactGeneralItemData data;
  // The copy is filed under the entry's sort key, so a Group entry is looked up as "Smith,Ann".
  ASSERT_TRUE(CContactGeneralController::GetInstance()->GetContactData(&data, "Smith,Ann"));
  EXPECT_EQ("200", data.m_strOfficeNumber);
  EXPECT_EQ("100", data.m_strMobileNumber);

  // Opening source 2 makes its list the current one, so index 0 in the next call means Bob and no
  // longer Ann Smith.
  ASSERT_EQ(1, OpenAndWait("broadsoft_phonebook_2"));
  Controller()->BroadSoft2Black(0);
  ASSERT_TRUE(CContactGeneralController::GetInstance()->GetContactData(&data, "Bob"));
  EXPECT_EQ("300", data.m_strOfficeNumber);
  // data still held Ann's values from the lookup above, so an empty mobile number shows that the
  // field is overwritten even when the entry has none.
  EXPECT_EQ("", data.m_strMobileNumber);
  EXPECT_TRUE(CContactGeneralController::GetInstance()->IsBlackContactNumber("300"));

  Controller()->CallOut("300", "Bob");
  // ASSERT, because the next check takes element 0 of the recorded calls.
  ASSERT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut"));
  EXPECT_EQ((std::vector<std::string>{"300", "Bob", "-1"}),
            velmora_test::CallsOf("talkLogic_CallOut")[0].args);
}

}  // namespace
