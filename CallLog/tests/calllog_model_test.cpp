// The local call history: recording, the per-type cap, refusals, the file
// and its save timer, statuses, backlight and LEDs, lists, details,
// removal, renaming and the notices.
#include <sys/stat.h>

#include "Setting/setting_api.h"
#include "calllog_test_support.h"

using namespace calllog_test;

namespace {

// Each test drives one CCallLogModel through the fixture's Log(), which makes and loads the model
// on first use, and checks it by its lists, details, counts and raised statuses. Where saving
// matters, a ManualClock is advanced by hand and the expiry reaches the model through the
// fixture's timer handler. Reload() and DropModel() destroy the model, and the next Log() reads
// this file again, so state passes from one model to the next only through the file. Settings,
// accounts and contacts are therefore written before the model or directory first needs them.
const char kFile[] = "/config/data/call_data.xml";

// Counts finished saves by the model's trace line, so it depends on that exact text. SetUp clears
// the trace, which makes the count start at zero in each test.
std::size_t Saves() { return qyx::TraceCount(qyx::TraceKind::Trace, "--Call log: save call log file end."); }

class CallLogModelTest : public CallLogTest {};

}  // namespace

TEST_F(CallLogModelTest, TheHundredAndFirstOutgoingCallDropsTheOldestOutgoingOnly) {
  // The received calls have the lowest ticks, 10 to 12, so a cap that dropped the oldest call of
  // the whole history would remove r0 instead of o1.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, Log().AddLog(Call(3, 10 + i, "r" + std::to_string(i))));
  for (int i = 1; i <= 101; ++i) ASSERT_EQ(0, Log().AddLog(Call(1, 100 + i, "o" + std::to_string(i))));
  int total = 0;
  std::vector<CallLogSimpleData> out = List(1, 0, 0, &total);
  EXPECT_EQ(100, total);
  ASSERT_EQ(100u, out.size());
  EXPECT_EQ("o101", out.front().m_strDisplayName);  // newest first
  EXPECT_EQ("o2", out.back().m_strDisplayName);     // o1 went
  EXPECT_EQ((std::vector<std::string>{"r2", "r1", "r0"}), Names(3));
  // 104 calls were recorded and one was dropped: 100 outgoing and 3 received remain.
  EXPECT_EQ(103, Log().GetEntryCount());
  // Listing every type: the window runs over at most 100 rows, the total
  // counts them all.
  List(0, 0, 0, &total);
  EXPECT_EQ(103, total);
  EXPECT_EQ(100u, List(0).size());
}

// The place in the list follows the born tick, not the time of adding: "oldest" is added last but
// has tick 10 and ends up last. At equal ticks the later arrival goes behind, so "second" follows
// "first".
TEST_F(CallLogModelTest, EqualBornTicksKeepTheirArrivalOrderAndAnOlderCallGoesBehind) {
  ASSERT_EQ(0, Log().AddLog(Call(1, 50, "first")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 50, "second")));
  ASSERT_EQ(0, Log().AddLog(Call(1, 60, "newest")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 10, "oldest")));
  EXPECT_EQ((std::vector<std::string>{"newest", "first", "second", "oldest"}), Names(0));
}

TEST_F(CallLogModelTest, RefusalsChangeNothing) {
  WriteAccount(0, "keeps", "pbx", 1);
  WriteAccount(1, "drops", "pbx", 0);
  // The account list is read from the configuration store only here, so both accounts must be
  // written before this call.
  LoadAccounts();
  struct Case {
    const char* sw;
    CallLogAddItemData call;
    int result;
  } cases[] = {
      {"0", Call(1, 1, "a"), -1},
      {"2", Call(3, 1, "a"), -1},
      {"1", Call(0, 1, "a"), -1},
      {"1", Call(5, 1, "a"), -1},
      {"1", Call(2, 1, "a", "", "drops", "pbx"), -1},  // the account keeps no missed calls
      {"1", Call(3, 1, "a", "", "drops", "pbx"), 0},   // other types are kept
      {"1", Call(2, 1, "a", "", "keeps", "pbx"), 0},
      {"1", Call(2, 1, "a", "", "nobody", "pbx"), 0},   // an unknown account is no reason
      {"1", Call(2, 1, "a", "", "drops", "other"), 0},  // the full name must match
  };
  // Expected size of the history. The first five cases are refused and leave it at 0, the last
  // four raise it to 4.
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sw) + " type " + std::to_string(c.call.m_nType) + " " +
                 c.call.m_strLocalSipName);
    // The switch is set anew before each call on the same model, so its value has to take effect
    // at the moment of recording. Only "1" records; "0" and "2" both refuse.
    kolbrin_TestSetValue("HistorySavedSwitch", c.sw);
    EXPECT_EQ(c.result, Log().AddLog(c.call));
    if (c.result == 0) ++kept;
    EXPECT_EQ(kept, Log().GetEntryCount());
    // A refusal must not mark the history as changed. After the first kept call the flag stays
    // set, since nothing is saved during the loop.
    EXPECT_EQ(kept != 0, Log().IsDirty());
  }
}

TEST_F(CallLogModelTest, OneWriteFiveSecondsAfterTheFirstChangeAndTheFileReadsBack) {
  testkit::ManualClock clock;
  // The name holds quotes, an ampersand and angle brackets, which have to be escaped in an XML
  // attribute and must come back unchanged after the reload.
  CallLogAddItemData a = Call(1, 1000, "201", "Ann \"the\" A&B <x>", "1001", "pbx");
  a.m_nDuration = 42;
  ASSERT_EQ(0, Log().AddLog(a));
  // The second call comes at 3000 ms and must not restart the timer. The write is due at 5000 ms,
  // counted from the first change: nothing at 3000 + 1999 = 4999, the file at 5000. A restarted
  // timer would write only at 8000.
  clock.AdvanceAndPump(3000);
  ASSERT_EQ(0, Log().AddLog(Call(2, 2000, "202", "O'Neil", "1001", "pbx")));
  clock.AdvanceAndPump(1999);
  EXPECT_FALSE(testkit::Exists(kFile));
  EXPECT_EQ(0u, Saves());
  clock.AdvanceAndPump(1);
  EXPECT_EQ(1u, Saves());
  EXPECT_FALSE(Log().IsDirty());
  clock.AdvanceAndPump(20000);  // no further writes without a change
  EXPECT_EQ(1u, Saves());

  const std::string text = testkit::ReadFile(kFile);
  // rfind with position 0 compares only the start of the text. The newest call, tick 2000, is
  // written first, and its apostrophe stays as it is because the attributes stand in double
  // quotes.
  EXPECT_EQ(0u, text.rfind("<?xml version='1.0' encoding='utf-8' ?>\n<root_call_log>\n\t<item type=\"2\" "
                           "born_tick=\"2000\" local_sip_name=\"1001\" local_sip_server=\"pbx\" "
                           "remote_display_name=\"O'Neil\" remote_sip_name=\"202\" "
                           "remote_sip_server=\"far\" duration=\"10\"/>\n",
                           0))
      << text;

  CCallLogModel& again = Reload();
  EXPECT_FALSE(again.IsDirty());
  EXPECT_EQ(0, again.GetMissedCount());  // loaded entries are not new
  CallLogDetailData d;
  // The arguments are type and then the position within that type; 0 as the type, used below,
  // counts over all calls.
  ASSERT_EQ(1, again.GetLogDetailByIndex(&d, 1, 0));
  EXPECT_EQ("Ann \"the\" A&B <x>", d.m_strDisplayName);
  EXPECT_EQ("201", d.m_strNumber);
  EXPECT_EQ("far", d.m_strServer);
  EXPECT_EQ("00:00:42", d.m_strDuration);
  EXPECT_EQ(Setting_Time2String(1000, " "), d.m_strTime);
  EXPECT_EQ(1, d.m_nType);
  ASSERT_EQ(1, again.GetLogDetailByIndex(&d, 0, 0));
  EXPECT_EQ("O'Neil", d.m_strDisplayName);
}

TEST_F(CallLogModelTest, ControlCharactersCannotMakeTheFileUnreadable) {
  testkit::ManualClock clock;
  // The zero byte is added as a single char, because a string literal would end at it. XML 1.0
  // allows neither this byte nor 0x01, and each one is expected back as one space.
  std::string name = std::string("Bad") + '\x01' + "Name" + '\0' + "!";
  ASSERT_EQ(0, Log().AddLog(Call(3, 5, std::string("30") + '\x1f' + "1", name)));
  clock.AdvanceAndPump(5000);
  ASSERT_EQ(1u, Saves());
  CCallLogModel& again = Reload();
  ASSERT_EQ(1, again.GetEntryCount());
  CallLogDetailData d;
  ASSERT_EQ(1, again.GetLogDetailByIndex(&d, 3, 0));
  EXPECT_EQ("Bad Name !", d.m_strDisplayName);
  EXPECT_EQ("30 1", d.m_strNumber);
}

TEST_F(CallLogModelTest, AnInterruptedSaveKeepsTheOldFileAndIsRetried) {
  testkit::ManualClock clock;
  ASSERT_EQ(0, Log().AddLog(Call(1, 1, "old")));
  clock.AdvanceAndPump(5000);
  const std::string before = testkit::ReadFile(kFile);
  ASSERT_FALSE(before.empty());

  ASSERT_EQ(0, Log().AddLog(Call(1, 2, "new")));
  // The interruption is switched on after the call is recorded, so it hits only the timed write
  // and not the file saved before.
  qyx::SetAtomicWriteInterruptForTest(true);
  clock.AdvanceAndPump(5000);
  EXPECT_EQ(before, testkit::ReadFile(kFile));
  // The change stays pending after a failed write; this is what keeps the new call from being lost
  // and leads to the next attempt.
  EXPECT_TRUE(Log().IsDirty());
  clock.AdvanceAndPump(5000);  // retried, still interrupted
  EXPECT_EQ(before, testkit::ReadFile(kFile));
  qyx::SetAtomicWriteInterruptForTest(false);
  // A retry waits the full five seconds again: attempts fall at 5000, 10000 and 15000 ms after the
  // second call, and only the third one succeeds.
  clock.AdvanceAndPump(4999);
  EXPECT_EQ(before, testkit::ReadFile(kFile));
  clock.AdvanceAndPump(1);
  EXPECT_FALSE(Log().IsDirty());
  EXPECT_NE(std::string::npos, testkit::ReadFile(kFile).find("remote_sip_name=\"new\""));
}

TEST_F(CallLogModelTest, AMalformedOrRootlessFileGivesAnEmptyHistory) {
  // Three ways to fail: XML that breaks off inside a tag, well-formed XML with another root
  // element, and bytes that are no XML at all.
  for (const char* text : {"<root_call_log><item type=\"1\"",
                           "<other><item type=\"1\" born_tick=\"1\"/></other>", "\xff\xfe garbage"}) {
    SCOPED_TRACE(text);
    testkit::WriteFile(kFile, text);
    EXPECT_EQ(0, Reload().GetEntryCount());
    EXPECT_FALSE(Log().IsDirty());
  }
  // Missing attributes take their defaults; unknown items and types are skipped.
  testkit::WriteFile(kFile,
                     "<root_call_log><item type=\"3\" remote_sip_name=\"7\" extra=\"x\"/><note/>"
                     "<item type=\"9\" remote_sip_name=\"8\"/></root_call_log>");
  // Reload destroys the previous model first. That model has no changes, so it does not save its
  // empty history over the text just written.
  ASSERT_EQ(1, Reload().GetEntryCount());
  CallLogDetailData d;
  ASSERT_EQ(1, Log().GetLogDetailByIndex(&d, 0, 0));
  EXPECT_EQ("7", d.m_strNumber);
  // The detail gives the stored name as it is, even when empty; only the list row below falls back
  // to the number.
  EXPECT_EQ("", d.m_strDisplayName);
  EXPECT_EQ("00:00:00", d.m_strDuration);
  EXPECT_EQ("7", List(0)[0].m_strDisplayName);  // the number stands in for the name
}

TEST_F(CallLogModelTest, AModelDestroyedWithChangesSavesThemFirst) {
  ASSERT_EQ(0, Log().AddLog(Call(4, 1, "fw")));
  // No clock is advanced here, so the save can only come from the destruction of the model.
  DropModel();
  EXPECT_NE(std::string::npos, testkit::ReadFile(kFile).find("remote_sip_name=\"fw\""));
  // This Log() builds a new model, so the entry counted here was read from the file.
  EXPECT_EQ(1, Log().GetEntryCount());
}

TEST_F(CallLogModelTest, MissedCallsRaiseStatusBacklightAndLedUntilTheMissedListIsViewed) {
  ASSERT_EQ(0, Log().AddLog(Call(2, 10, "301")));
  // Status 12 carries the text for missed calls and LED event 9 goes with it; status 15 belongs to
  // forwarded calls and must stay down.
  EXPECT_EQ("1 Missed", StatusText(12));
  EXPECT_TRUE(BacklightLighten());
  EXPECT_TRUE(tuvane_test::EventOn(9));
  EXPECT_FALSE(StatusRaised(15));
  ASSERT_EQ(0, Log().AddLog(Call(2, 11, "302")));
  // An outgoing call is recorded too but must not raise the missed count.
  ASSERT_EQ(0, Log().AddLog(Call(1, 12, "303")));
  EXPECT_EQ("2 Missed", StatusText(12));

  // Saving first clears the changed flag, so that the last check can show that viewing does not
  // set it.
  ASSERT_EQ(1, Log().SaveToFile());
  // A refused window changes nothing.
  EXPECT_EQ(0u, List(2, 100, 1).size());
  EXPECT_EQ(2, Log().GetMissedCount());
  // A valid window clears all three, even with no missed entry in it.
  int result = 0;
  // A start of 50 is accepted although only two missed calls exist, while 100 was refused above:
  // the limit does not depend on how many entries there are. The call returns 1 with an empty
  // list.
  EXPECT_TRUE(List(2, 50, 1, nullptr, &result).empty());
  EXPECT_EQ(1, result);
  EXPECT_FALSE(StatusRaised(12));
  EXPECT_FALSE(BacklightLighten());
  EXPECT_FALSE(tuvane_test::EventOn(9));
  EXPECT_EQ(0, Log().GetMissedCount());
  EXPECT_FALSE(Log().IsDirty());  // viewing is no change of the list
}

TEST_F(CallLogModelTest, ForwardedCallsDriveStatus15AndLed10Only) {
  CallLogAddItemData f = Call(4, 10, "401", "Caller");
  // Both the number and the name of the target are set, and the notice must show the name.
  f.m_strForwardToSipName = "999";
  f.m_strForwardToDisplayName = "Desk";
  ASSERT_EQ(0, Log().AddLog(f));
  EXPECT_EQ("1 Forwarded", StatusText(15));
  EXPECT_TRUE(tuvane_test::EventOn(10));
  EXPECT_FALSE(BacklightLighten());
  EXPECT_FALSE(StatusRaised(12));
  ForwardedNotifyList notes;
  ASSERT_EQ(1, Log().GetForwardedNotifyList(&notes));
  ASSERT_EQ(1u, notes.m_listData.size());
  EXPECT_EQ("Caller", notes.m_listData.front().m_strName);
  EXPECT_EQ("Desk", notes.m_listData.front().m_strForwardToName);
  EXPECT_EQ("401", notes.m_listData.front().m_strNumber);
  // The missed list leaves forwarded calls alone; the full list clears both.
  List(2);
  EXPECT_TRUE(StatusRaised(15));
  List(0);
  EXPECT_FALSE(StatusRaised(15));
  EXPECT_FALSE(tuvane_test::EventOn(10));
}

TEST_F(CallLogModelTest, DurationTextsAndIcons) {
  struct Case {
    int seconds;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. A negative duration gives an empty text,
    // and the hours may grow past two digits, as 360000 / 3600 = 100 shows.
    const char* text;
  } cases[] = {{3725, "01:02:05"}, {-1, ""}, {0, "00:00:00"}, {360000, "100:00:00"}};
  int born = 1;
  for (const Case& c : cases) {
    // The tick rises with each case, so the call just added is the newest received one and sits at
    // position 0.
    CallLogAddItemData call = Call(3, born++, "5");
    call.m_nDuration = c.seconds;
    ASSERT_EQ(0, Log().AddLog(call));
    CallLogDetailData d;
    // Set beforehand to show that reading a detail leaves the country code of the caller's record
    // alone.
    d.m_strCountryCode = "kept";
    ASSERT_EQ(1, Log().GetLogDetailByIndex(&d, 3, 0));
    EXPECT_EQ(c.text, d.m_strDuration) << c.seconds;
    EXPECT_EQ("kept", d.m_strCountryCode);
  }
  CallLogDetailData d;
  // Four received calls exist, so position 4 is the first one past the end.
  EXPECT_EQ(0, Log().GetLogDetailByIndex(&d, 3, 4));
  EXPECT_EQ(0, Log().GetLogDetailByIndex(&d, 5, 0));
  EXPECT_EQ(0, Log().GetLogDetailByIndex(&d, 3, -1));
  EXPECT_EQ(0, Log().GetLogDetailByIndex(nullptr, 3, 0));
  EXPECT_EQ("/phone/resource/default/general_recieved.png", Log().GetImagePathByType(3));
  EXPECT_EQ("/phone/resource/default/general_missed.png", Log().GetImagePathByType(2));
  EXPECT_EQ("", Log().GetImagePathByType(0));
  // List rows carry the short time text.
  EXPECT_EQ(Setting_CallLogTime2String(4, " "), List(3).front().m_strTime);
}

TEST_F(CallLogModelTest, NamesComeFromTheContactsThenTheCallThenTheNumber) {
  // The contact file has to exist before the directory is first used. The contact has two numbers,
  // and both must lead to its name, even over the "Somebody" sent with the call.
  WriteContacts({{"Jack", "5201", "777"}});
  ASSERT_EQ(0, Log().AddLog(Call(3, 1, "5201", "Somebody")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 2, "777", "")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 3, "888", "Caller")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 4, "999", "")));
  EXPECT_EQ((std::vector<std::string>{"999", "Caller", "Jack", "Jack"}), Names(3));
}

TEST_F(CallLogModelTest, LastCallsAndTheRedialAccount) {
  WriteAccount(0, "alice", "pbx");
  WriteAccount(1, "bob", "pbx");
  LoadAccounts();
  EXPECT_EQ("", Log().GetLastOutCall());
  EXPECT_EQ("", Log().GetLastNewInCall());
  EXPECT_EQ(-1, Log().GetLastOutCallAccounId());
  ASSERT_EQ(0, Log().AddLog(Call(1, 1, "o-alice", "", "alice", "pbx")));
  ASSERT_EQ(0, Log().AddLog(Call(1, 2, "o-bob", "", "bob", "pbx")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 3, "in", "", "bob", "pbx")));
  EXPECT_EQ("o-bob", Log().GetLastOutCall());
  EXPECT_EQ("in", Log().GetLastNewInCall());
  // The history holds outgoing calls now, but neither account is in a usable state yet.
  EXPECT_EQ(-1, Log().GetLastOutCallAccounId());  // none usable
  SetAccountState(0, LINE_STATE_REGISTERED);
  // The newest outgoing call used bob, whose account is still unusable, so the search goes on to
  // alice's older call.
  EXPECT_EQ(0, Log().GetLastOutCallAccounId());
  SetAccountState(1, LINE_STATE_DEFAULT);
  // LINE_STATE_DEFAULT counts as usable too, so the newest outgoing call decides again.
  EXPECT_EQ(1, Log().GetLastOutCallAccounId());
}

TEST_F(CallLogModelTest, RemovalByIndexListAndType) {
  for (int i = 0; i < 6; ++i) ASSERT_EQ(0, Log().AddLog(Call(i % 2 ? 2 : 3, i, "n" + std::to_string(i))));
  // Missed n5, n3, n1 (new); received n4, n2, n0.
  EXPECT_EQ(3, Log().GetMissedCount());
  // Three missed calls have positions 0 to 2, so 3 is refused.
  EXPECT_EQ(0, Log().RemoveLog(2, 3));
  EXPECT_EQ(0, Log().RemoveLog(7, 0));
  EXPECT_EQ(1, Log().RemoveLog(2, 0));  // n5
  // The removed call was still new, so the missed count and the status text must go down with it.
  EXPECT_EQ(2, Log().GetMissedCount());
  EXPECT_EQ("2 Missed", StatusText(12));
  // Positions as they were before the call; repeats and strays ignored.
  EXPECT_EQ(1, Log().RemoveLogList(0, {4, 0, 0, 9, -1}));  // n4 and n0
  EXPECT_EQ((std::vector<std::string>{"n3", "n2", "n1"}), Names(0));
  ASSERT_EQ(0, Log().AddLog(Call(2, 10, "m")));
  // Takes n3, n1 and the new m together and leaves the received n2.
  EXPECT_EQ(1, Log().RemoveAllLogs(2));
  EXPECT_FALSE(StatusRaised(12));
  EXPECT_EQ(0, Log().GetMissedCount());
  EXPECT_EQ((std::vector<std::string>{"n2"}), Names(0));
  EXPECT_EQ(0, Log().RemoveAllLogs(-1));
  EXPECT_EQ(1, Log().RemoveAllLogs(0));
  EXPECT_EQ(0, Log().GetEntryCount());
}

TEST_F(CallLogModelTest, RenamingFollowsTheContacts) {
  testkit::ManualClock clock;
  CallLogAddItemData f = Call(4, 1, "100");
  f.m_strForwardToSipName = "200";
  ASSERT_EQ(0, Log().AddLog(f));
  ASSERT_EQ(0, Log().AddLog(Call(3, 2, "200", "Orig")));
  ASSERT_EQ(0, Log().AddLog(Call(3, 3, "300", "Other")));
  // Saves the three calls, so that a changed flag seen later can only come from the renaming.
  clock.AdvanceAndPump(5000);
  ASSERT_FALSE(Log().IsDirty());

  CallLogUpdateData u;
  // One number matches in two roles: as the remote party of the second call and as the forward
  // target of the first. Both names must change.
  u.m_strNumber2 = "200";
  u.m_strDisplayName = "Zoe";
  EXPECT_EQ(1, Log().UpdateLog(u));
  EXPECT_EQ((std::vector<std::string>{"Other", "Zoe"}), Names(3));
  ForwardedNotifyList notes;
  Log().GetForwardedNotifyList(&notes);
  EXPECT_EQ("Zoe", notes.m_listData.front().m_strForwardToName);
  EXPECT_TRUE(Log().IsDirty());
  // Saves the renaming, so that the repeat below starts from an unchanged history.
  clock.AdvanceAndPump(5000);

  // The same name again changes nothing.
  EXPECT_EQ(1, Log().UpdateLog(u));
  EXPECT_FALSE(Log().IsDirty());
  // Removed contact: the number again.
  u.m_strDisplayName = "";
  Log().UpdateLog(u);
  // The name "Orig" that came with the call does not return, because the renaming replaced it.
  EXPECT_EQ((std::vector<std::string>{"Other", "200"}), Names(3));

  // Two names for the same number: the pairs are applied in order, so the later one stays.
  std::list<SuperSearchItemData> pairs(2);
  pairs.front().m_strDisplayName = "First";
  pairs.front().m_strNumber = "300";
  pairs.back().m_strDisplayName = "Later";
  pairs.back().m_strNumber = "300";
  Log().UpdateDispName(pairs);
  EXPECT_EQ((std::vector<std::string>{"Later", "200"}), Names(3));

  EXPECT_EQ(1, Log().ResetLogContactName());
  // After the reset both calls show their numbers; "Other", the first call's own name, is gone as
  // well.
  EXPECT_EQ((std::vector<std::string>{"300", "200"}), Names(3));
}

TEST_F(CallLogModelTest, NoticesGroupNewCallsByNameAndAcknowledgementsCountDown) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, Log().AddLog(Call(2, i, "111", "Ann")));
  ASSERT_EQ(0, Log().AddLog(Call(2, 5, "222", "")));
  // Together these are 29 missed calls under 27 different names, more than the notice list takes.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(0, Log().AddLog(Call(2, 100 + i, "x" + std::to_string(i))));
  MissedNotifyListData notes;
  MissedCallData kept;
  kept.m_strName = "Ann";
  notes.m_listData.push_back(kept);  // rows already there take part
  ASSERT_EQ(1, Log().GetMissedNotifyList(&notes));
  ASSERT_EQ(22u, notes.m_listData.size());  // the caller's row and 21 added
  // Ann's calls are older than all x calls, yet her row counts all three: the row limit holds back
  // new rows but not calls whose name already has one.
  EXPECT_EQ(3, notes.m_listData.front().m_nCount);
  EXPECT_EQ("x24", std::next(notes.m_listData.begin())->m_strName);
  EXPECT_EQ(0, Log().GetMissedNotifyList(nullptr));

  // Fetching the notices acknowledges nothing, so the count is still 3 + 1 + 25 = 29.
  EXPECT_EQ(29, Log().GetMissedCount());
  Log().RemoveMissedDirtyByNumber("111");
  EXPECT_EQ(26, Log().GetMissedCount());
  EXPECT_EQ("26 Missed", StatusText(12));
  Log().RemoveForwardDirtyByNumber("222");  // not a forwarded call
  EXPECT_EQ(26, Log().GetMissedCount());
}
