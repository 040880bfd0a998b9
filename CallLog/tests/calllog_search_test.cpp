// Searches over the call history: keys typed one at a time, the kept
// result, the recent-outgoing lists, and searches from a worker thread
// while the GUI thread changes the history.
#include <atomic>
#include <thread>

#include "calllog_test_support.h"

using namespace calllog_test;
using NS_CALLLOG::CCallLogSearchHelper;

namespace {

// Searches run through Find(), which returns the rows as short texts and hands out the result code
// and the total on request. The model's search helper keeps the last key and its rows, so the
// outcome of one search can depend on the one before it. Scanned() shows which way was taken: the
// whole history, only the kept rows, or none when they were copied. It describes the latest
// search, so it has to be read before the next Find().
class CallLogSearchTest : public CallLogTest {
 protected:
  // The rows of a search as "name/number".
  std::vector<std::string> Find(const std::string& key, int* result = nullptr, int* total = nullptr,
                                int from = 0, int count = 0) {
    CallLogSearchListData list;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = count;
    // Starts at -1 so that a test can tell a total of 0 from one the search never wrote.
    list.m_nTotalCount = -1;
    int r = Log().Search(&list, key);
    if (result) *result = r;
    if (total) *total = list.m_nTotalCount;
    return Rows(list.m_listData);
  }
  // Serves the call-log rows and the unified search rows alike; the Name overloads pick the field,
  // since the two types name it differently.
  template <class Row>
  static std::vector<std::string> Rows(const std::list<Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(Name(row) + "/" + row.m_strNumber);
    return out;
  }
  static std::string Name(const CallLogSearchData& r) { return r.m_strName; }
  static std::string Name(const SuperSearchItemData& r) { return r.m_strDisplayName; }
  int Scanned() { return Log().GetSearchHelper()->GetLastScanned(); }
};

}  // namespace

TEST_F(CallLogSearchTest, DigitsFindNumbersAndKeyStringsLettersOnlyNames) {
  WriteContacts({{"Jack", "7001", ""}});
  ASSERT_EQ(0, Log().AddLog(Call(3, 1, "7001")));         // Jack: key string 5225
  ASSERT_EQ(0, Log().AddLog(Call(1, 2, "5209", "Zed")));  // the number begins with 52
  ASSERT_EQ(0, Log().AddLog(Call(2, 3, "6000", "Kim")));  // 546
  ASSERT_EQ(0, Log().AddLog(Call(3, 4, "ja11", "Bob")));  // a letter key never meets numbers
  // Jack matches by his key string 5225 although his number is 7001, and Zed by his number 5209.
  // One digit key therefore tests both.
  EXPECT_EQ((std::vector<std::string>{"Jack/7001", "Zed/5209"}), Find("52"));
  EXPECT_EQ(CCallLogSearchHelper::MODE_NUMBER, Log().GetSearchHelper()->GetMode());
  // Letters match in either case. The number "ja11" also begins with the key, but Bob's row must
  // not appear.
  EXPECT_EQ((std::vector<std::string>{"Jack/7001"}), Find("JA"));
  EXPECT_EQ(CCallLogSearchHelper::MODE_NAME, Log().GetSearchHelper()->GetMode());
  EXPECT_EQ((std::vector<std::string>{"Bob/ja11"}), Find("b"));
  EXPECT_EQ((std::vector<std::string>{"Kim/6000"}), Find("546"));
  EXPECT_EQ((std::vector<std::string>{}), Find("*"));
}

TEST_F(CallLogSearchTest, TypingNarrowsTheSameKeyCopiesAnotherKeySearchesAgain) {
  // Makes the numbers 509, 519 and so on up to 579: eight begin with 5, only 529 begins with 52,
  // and 609 is the ninth entry.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(0, Log().AddLog(Call(3, i, std::to_string(50 + i) + "9")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 20, "609")));
  const int all = Log().GetEntryCount();
  EXPECT_EQ(8u, Find("5").size());
  EXPECT_EQ(all, Scanned());
  EXPECT_EQ((std::vector<std::string>{"529/529"}), Find("52"));
  // "52" extends the key "5", so its rows must be among those already kept, and the ninth entry
  // need not be read.
  EXPECT_EQ(8, Scanned());  // narrowed the 8 kept rows
  EXPECT_EQ((std::vector<std::string>{"529/529"}), Find("52"));
  EXPECT_EQ(0, Scanned());  // copied
  EXPECT_EQ((std::vector<std::string>{"609/609"}), Find("6"));
  EXPECT_EQ(all, Scanned());  // searched anew
  // Back to a shorter key: anew as well.
  EXPECT_EQ(8u, Find("5").size());
  EXPECT_EQ(all, Scanned());
}

TEST_F(CallLogSearchTest, AChangeBetweenTwoEqualKeysSearchesAgain) {
  ASSERT_EQ(0, Log().AddLog(Call(3, 1, "521")));
  EXPECT_EQ(1u, Find("52").size());
  ASSERT_EQ(0, Log().AddLog(Call(3, 2, "522")));
  EXPECT_EQ((std::vector<std::string>{"521/521", "522/522"}), Find("52"));
  // Two entries read means the whole history was searched. Copying the kept result would have read
  // 0 and missed 522.
  EXPECT_EQ(2, Scanned());
  // Removes the newest call, 522; a removal must make the kept result stale just as an addition
  // does.
  EXPECT_EQ(1, Log().RemoveLog(0, 0));
  EXPECT_EQ((std::vector<std::string>{"521/521"}), Find("52"));
  // An empty key forgets the result and is answered 0, the list untouched.
  int result = -1;
  EXPECT_TRUE(Find("", &result).empty());
  EXPECT_EQ(0, result);
  EXPECT_EQ("", Log().GetSearchHelper()->GetLastKey());
}

TEST_F(CallLogSearchTest, OneRowPerNameAndNumberSortedByNameThenNumber) {
  // Ten calls with the same name and number fold into a single row, while 554 gives Tom a second
  // one.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(0, Log().AddLog(Call(1, i, "555", "Tom")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 20, "554", "Tom")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 21, "556", "Al")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 22, "557", "tom")));
  int total = 0;
  EXPECT_EQ((std::vector<std::string>{"Al/556", "Tom/554", "Tom/555", "tom/557"}),
            Find("55", nullptr, &total));
  EXPECT_EQ(4, total);
  EXPECT_EQ((std::vector<std::string>{"Tom/554", "Tom/555", "tom/557"}), Find("t"));
  // Entries without a display name order by number among the named ones.
  DropModel();
  // Written after the model is dropped, because a changed model saves itself on destruction and
  // would replace this text.
  testkit::WriteFile("/config/data/call_data.xml",
                     "<root_call_log><item type=\"3\" remote_sip_name=\"553\"/>"
                     "<item type=\"3\" remote_sip_name=\"559\" remote_display_name=\"Bea\"/>"
                     "<item type=\"3\" remote_sip_name=\"551\"/></root_call_log>");
  EXPECT_EQ((std::vector<std::string>{"551/551", "553/553", "Bea/559"}), Find("55"));
}

TEST_F(CallLogSearchTest, EmptyResultsSucceedAndAWindowPastTheEndIsRefused) {
  int result = -1, total = -1;
  EXPECT_TRUE(Find("9", &result, &total).empty());
  // Finding nothing is a success with a total of 0, not a refusal.
  EXPECT_EQ(1, result);
  EXPECT_EQ(0, total);
  ASSERT_EQ(0, Log().AddLog(Call(3, 1, "91")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 2, "92")));
  EXPECT_TRUE(Find("7", &result, &total).empty());
  EXPECT_EQ(1, result);
  EXPECT_EQ(0, total);
  // Windows over a result of two rows.
  EXPECT_EQ((std::vector<std::string>{"92/92"}), Find("9", &result, &total, 1, 5));
  EXPECT_EQ(1, result);
  // The total counts the whole result of two rows, although the window starts at 1 and returns
  // just one.
  EXPECT_EQ(2, total);
  // The same key is answered from the kept rows. Start 2 equals their number and is refused, and
  // the total stays at -1.
  EXPECT_TRUE(Find("9", &result, &total, 2, 1).empty());  // copy past the end
  EXPECT_EQ(0, result);
  EXPECT_EQ(-1, total);
  EXPECT_TRUE(Find("91", &result, &total, 2, 1).empty());  // narrow past the end
  EXPECT_EQ(0, result);
  EXPECT_TRUE(Find("8", &result, nullptr, -1, 0).empty());
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, Log().Search(nullptr, "9"));

  CallLogSearchListData recent;
  recent.m_nTotalCount = -1;
  EXPECT_EQ(1, Log().SearchRecentOutCall(&recent));
  EXPECT_EQ(0, recent.m_nTotalCount);
  SuperSearchListData page;
  page.m_nTotalCount = -1;
  EXPECT_EQ(1, Log().SearchRecentOutCall(&page));
  EXPECT_EQ(0, page.m_nTotalCount);
  // The cast chooses the overload, since a bare nullptr would fit both pointer types.
  EXPECT_EQ(0, Log().SearchRecentOutCall(static_cast<CallLogSearchListData*>(nullptr)));
  EXPECT_EQ(0, Log().SearchRecentOutCall(static_cast<SuperSearchListData*>(nullptr)));
}

TEST_F(CallLogSearchTest, RecentNumbersByCountThenLatestCall) {
  int born = 0;
  // ASSERT_EQ needs a function returning void, which this lambda is; each call takes the next
  // tick, so the order of the lines below is the order in time.
  auto out = [&](const std::string& number, const std::string& name = "") {
    ASSERT_EQ(0, Log().AddLog(Call(1, ++born, number, name)));
  };
  out("3x");
  out("3x");
  out("once-old");
  out("3x");
  out("2x", "Two");
  out("2x", "Two");
  out("once-new");
  ASSERT_EQ(0, Log().AddLog(Call(3, ++born, "in")));  // only outgoing calls count
  CallLogSearchListData list;
  ASSERT_EQ(1, Log().SearchRecentOutCall(&list));
  // 3x was called three times and 2x twice. The two single calls tie and the later one leads: tick
  // 7 for once-new against tick 3 for once-old.
  EXPECT_EQ((std::vector<std::string>{"3x/3x", "Two/2x", "once-new/once-new", "once-old/once-old"}),
            Rows(list.m_listData));
  EXPECT_EQ(4, list.m_nTotalCount);

  CallLogSearchListData window;
  window.m_nIndexFrom = 1;
  window.m_nCountToGet = 2;
  ASSERT_EQ(1, Log().SearchRecentOutCall(&window));
  EXPECT_EQ((std::vector<std::string>{"Two/2x", "once-new/once-new"}), Rows(window.m_listData));
  // Four rows have positions 0 to 3, so a start of 4 is refused.
  window.m_nIndexFrom = 4;
  EXPECT_EQ(0, Log().SearchRecentOutCall(&window));
}

TEST_F(CallLogSearchTest, TheUnifiedRecentListHoldsAtMostTenRows) {
  for (int i = 0; i < 14; ++i) ASSERT_EQ(0, Log().AddLog(Call(1, i, "n" + std::to_string(i))));
  SuperSearchListData page;
  page.m_nSearchCount = 50;
  ASSERT_EQ(1, Log().SearchRecentOutCall(&page));
  EXPECT_EQ(10u, page.m_listData.size());
  // The total is that of the ten rows kept, not of the 14 numbers called.
  EXPECT_EQ(10, page.m_nTotalCount);
  EXPECT_EQ("n13/n13", Rows(page.m_listData).front());
  SuperSearchListData tail;
  tail.m_nIndexFrom = 8;
  tail.m_nSearchCount = 1;  // the count only has to form a window
  ASSERT_EQ(1, Log().SearchRecentOutCall(&tail));
  // Each number was called once, so the rows run from n13 down to n4, and positions 8 and 9 hold
  // n5 and n4. Both come back although the count is 1.
  EXPECT_EQ((std::vector<std::string>{"n5/n5", "n4/n4"}), Rows(tail.m_listData));
  SuperSearchListData past;
  past.m_nIndexFrom = 10;
  EXPECT_EQ(0, Log().SearchRecentOutCall(&past));
}

TEST_F(CallLogSearchTest, SearchesFromAWorkerWhileTheGuiThreadAddsAndRemoves) {
  // Makes the model before the worker starts, because Log() creates it on first use without a lock
  // and both threads could otherwise try at once.
  Log();
  std::atomic<bool> stop(false);
  std::atomic<int> searches(0);
  std::thread worker([&] {
    // The order covers the different ways a search can go: longer keys that narrow, a return to a
    // shorter one, a change to letters, and the empty key that forgets the result.
    const char* keys[] = {"5", "55", "555", "5", "t", "to", ""};
    int i = 0;
    while (!stop.load()) {
      CallLogSearchListData list;
      Log().Search(&list, keys[i++ % 7]);
      SuperSearchListData page;
      Log().SearchRecentOutCall(&page);
      for (const auto& row : list.m_listData) EXPECT_FALSE(row.m_strNumber.empty());
      ++searches;
    }
  });
  for (int i = 0; i < 300; ++i) {
    // Types 1 to 3 take turns, and i % 17 repeats the numbers 550 to 5516, so calls fold into
    // shared rows and the renaming of 551 finds entries to change.
    Log().AddLog(Call(1 + i % 3, i, "55" + std::to_string(i % 17), i % 2 ? "Tom" : ""));
    if (i % 5 == 0) Log().RemoveLog(0, 0);
    if (i % 50 == 0) Log().RemoveAllLogs(3);
    if (i % 20 == 0) {
      CallLogUpdateData u;
      u.m_strNumber1 = "551";
      u.m_strDisplayName = "Tim";
      Log().UpdateLog(u);
    }
  }
  // Waits until the worker has finished more than 20 searches, since the loop above could end
  // before it has done much.
  ASSERT_TRUE(testkit::WaitUntil([&] { return searches.load() > 20; }));
  // Must come before join(), as the worker leaves its loop only when it sees this flag.
  stop = true;
  worker.join();
}
