// Remote contact searches over a tree served by a loopback server: the
// synchronous searches (compared as sets: they run in the index's order),
// the caller-name lookup and the asynchronous search with its delivery.
#include "Directory/remote_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Directory/remote_browse.h"
#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "TaskAction/taskaction_callback.h"
#include "kolbrin/kolbrin_test.h"
#include "remote_fixture.h"
#include "remote_test_util.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_DIRECTORY::CContactRemoteController;
using NS_DIRECTORY::CContactRemoteModel;
using NS_DIRECTORY::CContactRemoteSearchAction;

namespace {

// A found name with its numbers. The order of the numbers is part of the comparison, even where
// the order of the hits is not.
typedef std::pair<std::string, std::vector<std::string>> Hit;

// A multiset rather than a set, so that an entry listed twice makes the comparison fail.
std::multiset<Hit> AsSet(const RemoteSearchListData& list) {
  std::multiset<Hit> out;
  for (const RemoteSearchItemData& h : list.m_listData) out.insert({h.m_strName, h.m_vNumber});
  return out;
}

// Keeps the order of the hits, for the asynchronous search, whose order is part of what is tested.
std::vector<std::string> Names(const std::list<RemoteSearchItemData>& hits) {
  std::vector<std::string> out;
  for (const RemoteSearchItemData& h : hits) out.push_back(h.m_strName);
  return out;
}

// Receives asynchronous results on the thread that made it.
class Receiver : public NS_TA::CTaskActionCallbackBase {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    ++calls;
    thread = std::this_thread::get_id();
    type = action->GetRequestType();
    // The call is counted before the cast, so an action of another type still ends the wait in
    // SearchAsync but leaves the result empty.
    CContactRemoteSearchAction* search = dynamic_cast<CContactRemoteSearchAction*>(action);
    if (search == nullptr) return;
    // Copied into the receiver, so that a test can read the result after the callback has
    // returned, whatever becomes of the action.
    result = search->GetResultListData();
    succeeded = search->IsOperationSucceed();
  }
  // A plain int is enough, as the callback runs on the thread that pumps and then reads it.
  int calls = 0;
  int type = 0;
  bool succeeded = false;
  std::thread::id thread;
  RemoteSearchListData result;
};

// The fixture downloads a small tree from the loopback server before each test. The controller is
// the entry point for the searches, and model_ is used to wait for downloads and deliveries.
class RemoteSearchTest : public remote_test::RemoteBusTest {
 protected:
  void SetUp() override {
    remote_test::RemoteBusTest::SetUp();
    ASSERT_TRUE(server_.Start());

    // Company: Sales (a directory) and Tech (a menu over Deep, a directory);
    // Book: a phone-book page with one group.
    server_.WritePage("top.xml",
                      "<IPPhoneMenu>"
                      "<MenuItem><Name>Tech</Name><URL>{BASE}/t.xml</URL></MenuItem>"
                      "<MenuItem><Name>Sales</Name><URL>{BASE}/s.xml</URL></MenuItem>"
                      "<SoftKeyItem><Name>Dial</Name><URL>SoftKey:Dial</URL></SoftKeyItem>"
                      "</IPPhoneMenu>");
    // The page is unsorted on purpose and mixes cases: kate sorts after Lena by bytes. Lena's and
    // Jack's matching numbers stand in different places in their lists, and Mo has no number.
    server_.WritePage("s.xml",
                      "<IPPhoneDirectory>"
                      "<DirectoryEntry><Name>Lena</Name><Telephone>7000</Telephone><Telephone>5559</"
                      "Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>kate</Name><Telephone>2345</Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>Jack</Name><Telephone>5551</Telephone><Telephone>200</"
                      "Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>Mo</Name></DirectoryEntry>"
                      "<SoftKeyItem><Name>Dial</Name><URL>SoftKey:Dial</URL></SoftKeyItem>"
                      "</IPPhoneDirectory>");
    server_.WritePage(
        "t.xml", "<IPPhoneMenu><MenuItem><Name>Deep</Name><URL>{BASE}/d.xml</URL></MenuItem></IPPhoneMenu>");
    server_.WritePage("d.xml",
                      "<IPPhoneDirectory>"
                      "<DirectoryEntry><Name>Zed</Name><Telephone>2555</Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>Joe</Name><Telephone>123</Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>Voicemail</Name><Telephone>*77</Telephone></DirectoryEntry>"
                      "<DirectoryEntry><Name>Hash</Name><Telephone>#9</Telephone></DirectoryEntry>"
                      "</IPPhoneDirectory>");
    server_.WritePage("pb.xml",
                      "<IPPhoneBook><Menu Name=\"G\">"
                      "<Unit Name=\"Amy\" Phone1=\"250\" Phone2=\"5\" Phone3=\"2\"/>"
                      "</Menu></IPPhoneBook>");
    // The server must be running by now, as its addresses go into the list. The list must be
    // written before the instances are made, as nothing later in SetUp starts the first download.
    remote_test::WriteSourceList({{"Company", server_.Url("top.xml")}, {"Book", server_.Url("pb.xml")}});
    CContactRemoteController::GetInstance();
    model_ = CContactRemoteModel::GetInstance();
    // Both conditions are needed: the cycle must have reached state 1 and no download may be left.
    // The wait pumps the bus, because the results are handled on this thread.
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return model_->GetCycleState() == 1 && model_->GetPendingCount() == 0; }, 10000));
    // Four entries from Sales, four from Deep and one from Book. The count also proves that Deep,
    // two levels below its source, was fetched.
    ASSERT_EQ(model_->GetUnitCount(), 9);
  }
  void TearDown() override {
    // If SetUp stops at an assertion before the model is made, model_ is still null and must not
    // be used. Otherwise searches still running are delivered first, while the model exists.
    if (CContactRemoteModel::HasInstance()) {
      EXPECT_TRUE(testkit::PumpUntil([&] { return model_->GetPendingSearchCount() == 0; }, 10000));
    }
    CContactRemoteController::ReleaseInstance();
    CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    // The server stops only after controller and model are gone, so no download loses its server
    // halfway.
    server_.Stop();
    testkit::BusTest::TearDown();
  }
  // Runs one synchronous search on a fresh record and returns it. A count of 0 sets no limit, so
  // the defaults give every match.
  RemoteSearchListData Search(bool oneNumber, const std::string& key, int from = 0, int count = 0,
                              bool* ok = nullptr) {
    RemoteSearchListData list;
    list.m_strKey = key;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = count;
    CContactRemoteController* c = CContactRemoteController::GetInstance();
    bool done = oneNumber ? c->SearchWithOneNumber(&list) : c->SearchWithMultNumber(&list);
    if (ok) *ok = done;
    return list;
  }
  // Runs an asynchronous search of the current page and waits for its delivery.
  bool SearchAsync(Receiver* r, const std::string& key, int from = 0, int count = 0) {
    // False means that the search was refused or not delivered in time. calls is never reset, so
    // each search needs a new Receiver; with a used one the wait would end at once.
    if (!CContactRemoteController::GetInstance()->SearchAsync(key, from, count, r)) return false;
    return testkit::PumpUntil([&] { return r->calls > 0; }, 10000);
  }
  void OpenCompany() {
    ContactRemoteListData list;
    // Makes the first source, Company, the current page, where asynchronous searches start. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(CContactRemoteController::GetInstance()->GetContactListByClickAction(
                  &list, "OpenSubPage(remote_phonebook_1)", "", false),
              0);
  }

  remote_test::PageServer server_;
  CContactRemoteModel* model_ = nullptr;
};

TEST_F(RemoteSearchTest, MultNumberSearchGivesEveryMatchWithItsNumbers) {
  struct Case {
    std::string key;
    std::multiset<Hit> hits;
    // Numbers are counted, not entries, and all of an entry's numbers count once one matches. For
    // "2" that is kate 1, Jack 2, Zed 1 and Amy 3, so 7.
    int total;  // numbers of the matching entries
  } cases[] = {
      {"",
       {{"Lena", {"7000", "5559"}},
        {"kate", {"2345"}},
        {"Jack", {"5551", "200"}},
        {"Mo", {}},
        {"Zed", {"2555"}},
        {"Joe", {"123"}},
        {"Voicemail", {"*77"}},
        {"Hash", {"#9"}},
        {"Amy", {"250", "5", "2"}}},
       12},
      {"2",
       {{"kate", {"2345"}}, {"Jack", {"5551", "200"}}, {"Zed", {"2555"}}, {"Amy", {"250", "5", "2"}}},
       7},
      {"55", {{"Lena", {"7000", "5559"}}, {"Jack", {"5551", "200"}}}, 4},
      {"*7", {{"Voicemail", {"*77"}}}, 1},
      {"#", {{"Hash", {"#9"}}}, 1},
      // Letters search the names, without regard to case.
      {"j", {{"Jack", {"5551", "200"}}, {"Joe", {"123"}}}, 3},
      {"K", {{"kate", {"2345"}}}, 1},
      {"Jo", {{"Joe", {"123"}}}, 1},
      {"x", {}, 0},
  };
  // Keys match from the start only. "55" finds 5559 and 5551 but not Zed's 2555, and "K" finds
  // kate but not Jack. Digits are compared with numbers alone here, not with the letters on a
  // keypad.
  for (const Case& tc : cases) {
    bool ok = false;
    RemoteSearchListData list = Search(false, tc.key, 0, 0, &ok);
    EXPECT_TRUE(ok) << tc.key;
    EXPECT_EQ(AsSet(list), tc.hits) << tc.key;
    EXPECT_EQ(list.m_nTotalCount, tc.total) << tc.key;
    for (const RemoteSearchItemData& h : list.m_listData) EXPECT_EQ(h.m_nType, 0) << tc.key;
  }
}

TEST_F(RemoteSearchTest, MultNumberWindowCountsNumbersAndKeepsEveryEntry) {
  // The window takes two of the seven numbers; all four entries are listed.
  RemoteSearchListData list = Search(false, "2", 2, 2);
  EXPECT_EQ(list.m_nTotalCount, 7);
  EXPECT_EQ(list.m_listData.size(), 4u);
  std::size_t numbers = 0;
  for (const RemoteSearchItemData& h : list.m_listData) numbers += h.m_vNumber.size();
  EXPECT_EQ(numbers, 2u);

  // Windows that reach past the end, then that start past it.
  list = Search(false, "2", 5, 100);
  numbers = 0;
  for (const RemoteSearchItemData& h : list.m_listData) numbers += h.m_vNumber.size();
  EXPECT_EQ(numbers, 2u);
  bool ok = true;
  list = Search(false, "2", 20, 5, &ok);
  EXPECT_TRUE(ok);  // the window runs up to 2^24 - 1 whatever the matches
  EXPECT_EQ(list.m_listData.size(), 4u);
  numbers = 0;
  for (const RemoteSearchItemData& h : list.m_listData) numbers += h.m_vNumber.size();
  EXPECT_EQ(numbers, 0u);

  // A negative start is refused outright.
  Search(false, "2", -1, 5, &ok);
  EXPECT_FALSE(ok);
  // 16777215 is 2^24 - 1, so one more number would take the window's end past the limit and the
  // search fails.
  Search(false, "2", 16777215, 1, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CContactRemoteController::GetInstance()->SearchWithMultNumber(nullptr));
  EXPECT_FALSE(CContactRemoteController::GetInstance()->SearchWithOneNumber(nullptr));

  // The search appends to what the caller's record holds.
  RemoteSearchListData mine;
  // The blank item put in first must survive: one old item and one hit for "#" make two.
  mine.m_listData.push_back(RemoteSearchItemData());
  mine.m_strKey = "#";
  ASSERT_TRUE(CContactRemoteController::GetInstance()->SearchWithMultNumber(&mine));
  EXPECT_EQ(mine.m_listData.size(), 2u);
}

// The number given is the entry's first one that matches, not simply its first. For "55" Lena
// gives 5559 although 7000 comes before it, and for "2" Amy gives 250 although 2 matches too. When
// names are searched, or the key is empty, the hit carries one empty string as its number.
TEST_F(RemoteSearchTest, OneNumberSearchGivesEachEntryOnceWithOneNumber) {
  struct Case {
    std::string key;
    std::multiset<Hit> hits;
    int total;  // matching entries
  } cases[] = {
      {"55", {{"Lena", {"5559"}}, {"Jack", {"5551"}}}, 2},
      {"2", {{"kate", {"2345"}}, {"Jack", {"200"}}, {"Zed", {"2555"}}, {"Amy", {"250"}}}, 4},
      {"5", {{"Lena", {"5559"}}, {"Jack", {"5551"}}, {"Amy", {"5"}}}, 3},
      {"L", {{"Lena", {""}}}, 1},
      {"",
       {{"Lena", {""}},
        {"kate", {""}},
        {"Jack", {""}},
        {"Mo", {""}},
        {"Zed", {""}},
        {"Joe", {""}},
        {"Voicemail", {""}},
        {"Hash", {""}},
        {"Amy", {""}}},
       9},
  };
  for (const Case& tc : cases) {
    RemoteSearchListData list = Search(true, tc.key);
    EXPECT_EQ(AsSet(list), tc.hits) << tc.key;
    EXPECT_EQ(list.m_nTotalCount, tc.total) << tc.key;
  }
  // The window counts entries: one of the four, total unchanged.
  RemoteSearchListData page = Search(true, "2", 3, 1);
  EXPECT_EQ(page.m_listData.size(), 1u);
  EXPECT_EQ(page.m_nTotalCount, 4);
  EXPECT_EQ(Search(true, "2", 4, 1).m_listData.size(), 0u);
}

TEST_F(RemoteSearchTest, CallerNameNeedsTheWholeNumberAndTheSwitch) {
  CContactRemoteController* c = CContactRemoteController::GetInstance();
  // The switch is off by default, and the lookup then finds nothing, even for a number that is in
  // the tree.
  EXPECT_FALSE(c->IsSearchOn());
  EXPECT_EQ(c->GetContactNameByNumber("5559"), "");
  kolbrin_TestSetValue("RemoteDirectorySearchSwtich", "1");
  EXPECT_TRUE(c->IsSearchOn());
  struct Case {
    const char* number;
    const char* name;
  } cases[] = {
      {"5559", "Lena"}, {"7000", "Lena"}, {"200", "Jack"}, {"*77", "Voicemail"}, {"2", "Amy"},
      {"555", ""},      {"55590", ""},    {"", ""},        {"9999", ""},
  };
  // "2" gives Amy because it is one of her numbers in full, though other numbers also start with
  // it. "555" is only the start of 5559 and 5551, and "55590" is longer than either, so both give
  // an empty name.
  for (const Case& tc : cases) EXPECT_EQ(c->GetContactNameByNumber(tc.number), tc.name) << tc.number;
  // A value of 2 does not count as on, so a test for any non-zero value would be wrong here.
  kolbrin_TestSetValue("RemoteDirectorySearchSwtich", "2");
  EXPECT_EQ(c->GetContactNameByNumber("5559"), "");
}

TEST_F(RemoteSearchTest, AsyncSearchWalksThePageAndItsSubPagesOnTheGuiThread) {
  OpenCompany();
  Receiver digits;
  ASSERT_TRUE(SearchAsync(&digits, "5"));
  EXPECT_EQ(digits.calls, 1);
  // The delivery arrives on the thread that pumps, so a receiver needs no locking.
  EXPECT_EQ(digits.thread, std::this_thread::get_id());
  EXPECT_EQ(digits.type, 8);
  EXPECT_TRUE(digits.succeeded);
  // Sales before Tech, each page sorted by name: J, K and L spell 5, and
  // numbers starting with 5; Amy of the other phonebook is not below.
  EXPECT_EQ(Names(digits.result.m_listData), (std::vector<std::string>{"Jack", "Lena", "kate", "Joe"}));
  // The asynchronous total counts entries, unlike that of the synchronous search with several
  // numbers.
  EXPECT_EQ(digits.result.m_nTotalCount, 4);
  EXPECT_EQ(digits.result.m_strKey, "5");
  for (const RemoteSearchItemData& h : digits.result.m_listData) EXPECT_EQ(h.m_nType, 2);
  // A hit carries all the entry's numbers, including 200, which does not match the key.
  EXPECT_EQ(digits.result.m_listData.front().m_vNumber, (std::vector<std::string>{"5551", "200"}));
  EXPECT_EQ(model_->GetPendingSearchCount(), 0);

  Receiver window;
  // Skips Jack and takes two, leaving Joe out. The total still counts all four, and the window
  // asked for comes back with the result.
  ASSERT_TRUE(SearchAsync(&window, "5", 1, 2));
  EXPECT_EQ(Names(window.result.m_listData), (std::vector<std::string>{"Lena", "kate"}));
  EXPECT_EQ(window.result.m_nTotalCount, 4);
  EXPECT_EQ(window.result.m_nIndexFrom, 1);
  EXPECT_EQ(window.result.m_nCountToGet, 2);

  Receiver letters;
  // A letter is matched as itself, so K and L, which share its key on the keypad, are not found.
  ASSERT_TRUE(SearchAsync(&letters, "j"));
  EXPECT_EQ(Names(letters.result.m_listData), (std::vector<std::string>{"Jack", "Joe"}));

  Receiver star;
  ASSERT_TRUE(SearchAsync(&star, "*7"));
  EXPECT_EQ(Names(star.result.m_listData), (std::vector<std::string>{"Voicemail"}));

  // A sub-page searches only what lies below it.
  ContactRemoteListData list;
  // Index 1 counts the sorted rows, with Sales at 0 and Tech at 1, although the page lists Tech
  // first.
  ASSERT_EQ(CContactRemoteController::GetInstance()->EnterContactByIndex(1, nullptr), 1);  // Tech
  Receiver below;
  ASSERT_TRUE(SearchAsync(&below, "5"));
  EXPECT_EQ(Names(below.result.m_listData), (std::vector<std::string>{"Joe"}));
}

// A search that cannot find anything is still accepted and delivered once with an empty result, so
// a caller that waits for its callback is not left waiting.
TEST_F(RemoteSearchTest, AsyncSearchWithoutKeyOrPageDeliversNothing) {
  OpenCompany();
  Receiver empty;
  ASSERT_TRUE(SearchAsync(&empty, ""));
  EXPECT_EQ(empty.calls, 1);
  EXPECT_TRUE(empty.result.m_listData.empty());
  EXPECT_EQ(empty.result.m_nTotalCount, 0);

  Receiver badWindow;
  // The window is checked when the search runs, not when it is requested. The call succeeds and
  // the failure shows only in the delivered action.
  ASSERT_TRUE(SearchAsync(&badWindow, "5", -3, 1));
  EXPECT_TRUE(badWindow.result.m_listData.empty());
  EXPECT_EQ(badWindow.result.m_nTotalCount, 0);
  EXPECT_FALSE(badWindow.succeeded);

  // After leaving there is no current page, and so nothing to search below.
  CContactRemoteController::GetInstance()->LeaveOut();
  Receiver noPage;
  ASSERT_TRUE(SearchAsync(&noPage, "5"));
  EXPECT_EQ(noPage.calls, 1);
  EXPECT_TRUE(noPage.result.m_listData.empty());
  EXPECT_EQ(noPage.result.m_nTotalCount, 0);

  // Without a receiver there is nobody to deliver to. The call is refused at once and leaves no
  // pending search behind.
  EXPECT_FALSE(CContactRemoteController::GetInstance()->SearchAsync("5", 0, 0, nullptr));
  EXPECT_EQ(model_->GetPendingSearchCount(), 0);
}

TEST_F(RemoteSearchTest, SearchesOnOtherThreadsSeeWholeEntriesWhileACycleRebuildsTheTree) {
  kolbrin_TestSetValue("RemoteDirectorySearchSwtich", "1");
  // These are atomic because the reader thread and the test's thread both use them.
  std::atomic<bool> stop{false};
  std::atomic<int> searches{0}, torn{0};
  // The unified search's worker: every search is consistent in itself.
  std::thread reader([&] {
    while (!stop.load()) {
      // A new record for each pass, since a search appends to the record it is given.
      RemoteSearchListData list;
      if (!CContactRemoteController::GetInstance()->SearchWithMultNumber(&list)) ++torn;
      int numbers = 0;
      for (const RemoteSearchItemData& h : list.m_listData) numbers += static_cast<int>(h.m_vNumber.size());
      // With no window set, the listed numbers must add up to the total. A difference would mean
      // that entries and total came from different states of the tree.
      if (numbers != list.m_nTotalCount) ++torn;
      const std::string name = CContactRemoteController::GetInstance()->GetContactNameByNumber("5559");
      // During a rebuild Lena may be missing for a while, so an empty name is accepted. Any other
      // name would mean a mixed-up entry.
      if (!name.empty() && name != "Lena") ++torn;
      ++searches;
    }
  });
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(model_->ReDownload(CContactRemoteModel::RootKey()), 2);
    // This thread has to keep pumping for the downloaded pages to be handled while the reader goes
    // on searching.
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return model_->GetCycleState() == 1 && model_->GetPendingCount() == 0; }, 10000));
  }
  // Makes sure that the reader has completed at least four searches, so that a count of zero torn
  // results says something.
  ASSERT_TRUE(testkit::WaitUntil([&] { return searches.load() > 3; }));
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // After three rebuilds the tree holds the same 12 numbers as after SetUp: nothing was lost and
  // nothing filed twice.
  EXPECT_EQ(Search(false, "").m_nTotalCount, 12);
}

TEST_F(RemoteSearchTest, SearchActionRecordsAndConversions) {
  CContactRemoteSearchAction* action = TaskAction_CreateRemoteContactSearchAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetRequestType(), 8);
  EXPECT_FALSE(action->IsSearchLocal());
  // Without the search-local flag nothing is searched.
  action->SetKey("5");
  // The URL names the page to search below. With Company's page and key "5" the total is the same
  // 4 that the controller's asynchronous search gives.
  action->SetUrl(server_.Url("top.xml"));
  EXPECT_FALSE(action->Exec());
  action->SetSearchLocal(true);
  EXPECT_TRUE(action->Exec());
  EXPECT_EQ(action->GetTotalCount(), 4);
  // With reading turned off, Exec fails even though key, URL and the local flag are still set, and
  // the reason is left in the error type.
  action->SetRead(false);
  EXPECT_FALSE(action->Exec());
  EXPECT_EQ(action->GetTaskActionErrorType(), 46);
  TaskAction_DestroyRemoteContactSearchAction(action);
  // Destroying a null action is allowed and does nothing.
  TaskAction_DestroyRemoteContactSearchAction(nullptr);

  NS_DIRECTORY::ContactRemoteMenu menu;
  menu.m_strName = "Sales";
  NS_DIRECTORY::ContactRemoteUnit unit;
  unit.m_strName = "Jack";
  unit.m_listNumber = {"1", "2"};
  RemoteSearchItemData hit;
  EXPECT_TRUE(NS_DIRECTORY::CRM2RSID(&hit, &menu));
  EXPECT_EQ(hit.m_nType, 1);
  EXPECT_EQ(hit.m_strName, "Sales");
  // The same hit is filled again. Its type and numbers are now the entry's, and nothing of the
  // menu may remain in them.
  EXPECT_TRUE(NS_DIRECTORY::CRU2RSID(&hit, &unit));
  EXPECT_EQ(hit.m_nType, 2);
  EXPECT_EQ(hit.m_vNumber, (std::vector<std::string>{"1", "2"}));
  // A null on either side makes the conversion return false instead of being dereferenced.
  EXPECT_FALSE(NS_DIRECTORY::CRU2RSID(nullptr, &unit));
  EXPECT_FALSE(NS_DIRECTORY::CRM2RSID(&hit, nullptr));
}

}  // namespace
