// The call history's controller and exported functions: click actions,
// redial, the configuration-change messages, the hosted call log's
// configured state, and the unified search's worker entries.
#include "CallLog/calllog_controller.h"

#include <atomic>
#include <thread>

#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_api.h"
#include "calllog_test_support.h"
#include "shared/menu/menu_title_manager.h"

using namespace calllog_test;
using NS_CALLLOG::CCallLogController;

namespace {

// The saved history, again as a logical path for the testkit helpers.
const char kFile[] = "/config/data/call_data.xml";

// Shares the controller singletons between the helpers; what a test left in them goes at TearDown.
class CallLogControllerTest : public CallLogTest {
 protected:
  void SetUp() override {
    CallLogTest::SetUp();
    qyxmsghandler::NotificationClear();
  }
  void TearDown() override {
    CCallLogController::ReleaseInstance();
    NS_CALLLOG::CBSCallLogController::ReleaseInstance();
    // Takes the message handler out again whether or not the test registered it, so that the next
    // test starts without it.
    QyxMsgHandler_UnregisterMsgHandle(0x10007, 0x10007, &NS_CALLLOG::OnCallLogMessage);
    NS_MENU::CMenuTitleManager::ReleaseInstance();
    CallLogTest::TearDown();
  }
  CCallLogController* C() { return CCallLogController::GetInstance(); }
  int Add(const CallLogAddItemData& d) { return CallLog_AddLog(&d); }
  // Gives the types of the listed rows, newest first. Listing is not a pure read: it also clears
  // the statuses that belong to the list.
  std::vector<int> Types(const std::string& action, int* result = nullptr) {
    CallLogSimpleListData list;
    int r = C()->GetLogListByClickAction(&list, action);
    if (result) *result = r;
    std::vector<int> out;
    for (const auto& row : list.m_listData) out.push_back(row.m_nType);
    return out;
  }
  // Calls the handler directly instead of going through the queue, so the effects can be checked
  // as soon as it returns. lastReply_ is -1 when the handler left the message without a reply.
  int Config(unsigned wParam) {
    QYX_MsgQueueHelper::msgObject msg;
    msg.message = 0x10007;
    msg.wParam = wParam;
    int r = NS_CALLLOG::OnCallLogMessage(msg);
    lastReply_ = msg.IsReplied() ? static_cast<long>(msg.GetReply()) : -1;
    return r;
  }
  long lastReply_ = -1;
};

}  // namespace

TEST_F(CallLogControllerTest, ClickActionsListTheirTypeAndClearTheirStatuses) {
  ASSERT_EQ(1, CallLog_RegisterMessage());
  ASSERT_NE(nullptr, CCallLogController::PeekInstance());  // made at registration
  CallLogAddItemData f = Call(4, 4, "404");
  // Action number 1 lists everything, and numbers 2 to 5 list the types 1 to 4, so call_log_3
  // shows type 2. Status 12 belongs to type 2 and status 15 to type 4.
  for (const CallLogAddItemData& d : {Call(1, 1, "101"), Call(2, 2, "202"), Call(3, 3, "303"), f})
    ASSERT_EQ(0, Add(d));
  EXPECT_TRUE(StatusRaised(12));
  EXPECT_TRUE(StatusRaised(15));
  EXPECT_EQ((std::vector<int>{2}), Types("OpenSubPage(call_log_3)"));
  EXPECT_FALSE(StatusRaised(12));
  EXPECT_TRUE(StatusRaised(15));
  // Lists of the other types must leave status 15 raised; it goes when the full list, which holds
  // the type 4 entry, is shown.
  EXPECT_EQ((std::vector<int>{1}), Types("OpenSubPage(call_log_2)"));
  EXPECT_EQ((std::vector<int>{3}), Types("OpenSubPage(call_log_4)"));
  EXPECT_TRUE(StatusRaised(15));
  EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), Types("OpenSubPage(call_log_1)"));
  EXPECT_FALSE(StatusRaised(15));

  // Unmatched actions answer 0 and change nothing.
  ASSERT_EQ(0, Add(Call(2, 9, "909")));
  int result = -1;
  for (const char* action :
       {"OpenSubPage(call_log_6)", "OpenSubPage(broadsoft_call_log_1)", "call_log_0", ""}) {
    SCOPED_TRACE(action);
    EXPECT_TRUE(Types(action, &result).empty());
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, C()->RemoveAllLogsByClickAction(action));
    EXPECT_EQ(0, C()->RemoveLog(action, 0));
    CallLogDetailData d;
    EXPECT_EQ(0, C()->GetLogDetailByClickAction(&d, action, 0));
  }
  // The four calls from the start and the one added before the loop.
  EXPECT_EQ(5, C()->GetModel()->GetEntryCount());
  EXPECT_EQ("1 Missed", StatusText(12));

  // Acknowledgements: null ignored, the number's new calls seen.
  RemoveMissedDirtyByNumber(nullptr);
  RemoveForwardDirtyByNumber(nullptr);
  EXPECT_TRUE(StatusRaised(12));
  // Acknowledging clears the status but keeps the entry: 909 is still the last new incoming call
  // below.
  RemoveMissedDirtyByNumber("909");
  EXPECT_FALSE(StatusRaised(12));
  CallLogDetailData d;
  ASSERT_EQ(1, C()->GetLogDetailByClickAction(&d, "OpenSubPage(call_log_5)", 0));
  EXPECT_EQ("404", d.m_strNumber);
  EXPECT_EQ("909", CallLog_GetLastNewInCall());
  EXPECT_EQ("101", CallLog_GetLastOutCall());
  // A successful add answers 0, so null needs another value; for an update, 0 is the answer to
  // null.
  EXPECT_EQ(-1, CallLog_AddLog(nullptr));
  EXPECT_EQ(0, CallLog_UpdateLog(nullptr));
}

TEST_F(CallLogControllerTest, RedialOnlyFromTheOutgoingList) {
  WriteContacts({{"Jack", "5201", ""}});
  WriteAccount(0, "alice", "pbx");
  LoadAccounts();
  C()->RedialNumberByClickAction("OpenSubPage(call_log_2)");  // empty history
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut"));
  // The first entry belongs to the account that exists, the second and newer one to an account
  // that is no longer there.
  ASSERT_EQ(0, Add(Call(1, 1, "777", "", "alice", "pbx")));
  ASSERT_EQ(0, Add(Call(1, 2, "5201", "", "gone", "pbx")));
  C()->RedialNumberByClickAction("OpenSubPage(call_log_3)");
  // The full list also holds the outgoing entries, yet it must not redial; just the action of the
  // outgoing list does.
  C()->RedialNumberByClickAction("OpenSubPage(call_log_1)");
  EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut"));
  // No outgoing entry's account is usable: account -1.
  C()->RedialNumberByClickAction("OpenSubPage(call_log_2)");
  // With account 0 registered the same number goes out on it, although the account stored with
  // that entry is gone.
  SetAccountState(0, LINE_STATE_REGISTERED);
  C()->RedialNumberByClickAction("OpenSubPage(call_log_2)");
  RemoveMissedDirtyByNumber("x");
  // With the newest entry removed, redial moves on to 777. No contact has that number, so it also
  // stands in for the name.
  ASSERT_EQ(1, C()->RemoveLog("OpenSubPage(call_log_2)", 0));  // 5201 gone
  C()->RedialNumberByClickAction("OpenSubPage(call_log_2)");
  const std::vector<standin::Call> calls = velmora_test::CallsOf("talkLogic_CallOut");
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ((std::vector<std::string>{"5201", "Jack", "-1"}), calls[0].args);
  EXPECT_EQ((std::vector<std::string>{"5201", "Jack", "0"}),
            calls[1].args);  // newest outgoing whose account works
  EXPECT_EQ((std::vector<std::string>{"777", "777", "0"}), calls[2].args);
  // Called without an account, CallOut passes -1 on and uses the given name as it is.
  EXPECT_EQ(1, C()->CallOut("55", "N"));
  EXPECT_EQ((std::vector<std::string>{"55", "N", "-1"}),
            velmora_test::CallsOf("talkLogic_CallOut").back().args);
}

TEST_F(CallLogControllerTest, ConfigurationChanges) {
  testkit::WriteFile(
      "/config/data/broadsoft_calllog_list.xml",
      "<root_broadsoft_calllog display_name=\"\"><item name=\"A\" server=\"s\"/></root_broadsoft_calllog>");
  // Makes the controller read the one-row list first. Otherwise the two rows below could come from
  // a first load and would not prove a reload.
  EXPECT_EQ(1, NS_CALLLOG::CBSCallLogController::GetInstance()->GetTotalConfigurableItemCount());
  testkit::WriteFile("/config/data/broadsoft_calllog_list.xml",
                     "<root_broadsoft_calllog display_name=\"\"><item name=\"A\"/><item name=\"B\"/>"
                     "</root_broadsoft_calllog>");
  // 0x28 reads the source list again, sets the menu title and sends the notification 0x914. It is
  // answered with a reply of 1, while the handler itself returns 0.
  EXPECT_EQ(0, Config(0x28));
  EXPECT_EQ(1, lastReply_);
  EXPECT_EQ(2, NS_CALLLOG::CBSCallLogController::GetInstance()->GetTotalConfigurableItemCount());
  // The empty display name in the file makes the menu fall back to its built-in title.
  EXPECT_EQ("Broadsoft CallLog", NS_MENU::CMenuTitleManager::GetInstance()->GetTitleByClickAction(
                                     "OpenCallLogPage(broadsoft_calllog_list.xml)"));
  EXPECT_EQ(1u, qyxmsghandler::NotificationCount(0x914));
  testkit::WriteFile("/config/data/broadsoft_calllog_list.xml",
                     "<root_broadsoft_calllog display_name=\"Hosted\"/>");
  Config(0x28);
  EXPECT_EQ("Hosted", NS_MENU::CMenuTitleManager::GetInstance()->GetTitleByClickAction(
                          "OpenCallLogPage(broadsoft_calllog_list.xml)"));

  // Clearing the history: statuses go, the file is rewritten 5000 ms later.
  testkit::ManualClock clock;
  ASSERT_EQ(0, Add(Call(2, 1, "2")));
  ASSERT_EQ(0, Add(Call(4, 2, "4")));
  // Lets the first save happen, so that the file really holds entries before the clearing; without
  // that, an empty file at the end would prove nothing.
  clock.AdvanceAndPump(5000);
  ASSERT_NE(std::string::npos, testkit::ReadFile(kFile).find("remote_sip_name=\"4\""));
  qyxmsghandler::NotificationClear();
  EXPECT_EQ(0, Config(0x47));
  // Unlike 0x28, the clearing message gets no reply.
  EXPECT_EQ(-1, lastReply_);
  EXPECT_EQ(0, C()->GetModel()->GetEntryCount());
  EXPECT_FALSE(StatusRaised(12));
  EXPECT_FALSE(StatusRaised(15));
  // One millisecond short of the delay the file still has the old entries; the single step after
  // it brings the save, so the 5000 ms count from the clearing.
  clock.AdvanceAndPump(4999);
  EXPECT_NE(std::string::npos, testkit::ReadFile(kFile).find("remote_sip_name=\"4\""));
  clock.AdvanceAndPump(1);
  EXPECT_EQ(std::string::npos, testkit::ReadFile(kFile).find("<item"));

  // Other classes do nothing.
  ASSERT_EQ(0, Add(Call(1, 3, "1")));
  // The direct neighbours of 0x28 and 0x47 are among these, to catch a comparison that takes in a
  // range.
  for (unsigned w : {0u, 3u, 0x27u, 0x29u, 0x46u, 0x48u}) {
    EXPECT_EQ(0, Config(w));
    EXPECT_EQ(-1, lastReply_);
  }
  EXPECT_EQ(1, C()->GetModel()->GetEntryCount());
  // Counts from the clear above, so it also shows that emptying the history sends no 0x914.
  EXPECT_EQ(0u, qyxmsghandler::NotificationCount(0x914));
}

TEST_F(CallLogControllerTest, TheOtherCallLogIsTheHostedOne) {
  // Configured takes the switch at exactly 1 and a name in at least one row, whichever row that
  // is. The rows have no server, so a name alone is enough for this answer.
  struct Case {
    const char* sw;
    const char* names[2];
    bool configured;
  } cases[] = {
      {"1", {"", ""}, false},  {"1", {"", "B"}, true}, {"0", {"A", "B"}, false},
      {"2", {"A", ""}, false}, {"1", {"A", ""}, true},
  };
  for (const Case& c : cases) {
    // Each case writes a new file, which a controller kept from the previous case would not read.
    NS_CALLLOG::CBSCallLogController::ReleaseInstance();
    kolbrin_TestSetValue("BDDirectoryShowSwitch", c.sw);
    testkit::WriteFile("/config/data/broadsoft_calllog_list.xml",
                       std::string("<root_broadsoft_calllog><item name=\"") + c.names[0] +
                           "\"/><item name=\"" + c.names[1] + "\"/></root_broadsoft_calllog>");
    EXPECT_EQ(c.configured, CallLog_IsBroadSoftCallLogConfigured()) << c.sw << c.names[0] << c.names[1];
    EXPECT_EQ(CallLog_IsBroadSoftCallLogConfigured(), CallLog_IsOtherLocalCallLogConfigured());
  }
}

TEST_F(CallLogControllerTest, TheTimerMessageReachesTheModel) {
  testkit::ManualClock clock;
  ASSERT_EQ(0, Add(Call(3, 1, "1")));
  // The right message with another timer's id, and below it the right id under another message:
  // both must be passed over, since the handler has to match the two together.
  QYX_MsgQueueHelper::msgObject other(TM_THREAD_TIMER, 4242, 0);
  EXPECT_EQ(0, CCallLogController::OnMessage(other));
  QYX_MsgQueueHelper::msgObject wrong(0x8114, NS_CALLLOG::kCallLogSaveTimerId, 0);
  EXPECT_EQ(0, CCallLogController::OnMessage(wrong));
  // The entry is still unsaved after both, so neither was mistaken for the save timer.
  EXPECT_TRUE(C()->GetModel()->IsDirty());
  clock.AdvanceAndPump(5000);
  EXPECT_FALSE(C()->GetModel()->IsDirty());
  EXPECT_TRUE(testkit::Exists(kFile));
}

TEST_F(CallLogControllerTest, WorkerSearchesNeverCreateTheControllerAndRunBesideChanges) {
  CallLogSearchListData list;
  SuperSearchListData page;
  // Before registration there is no controller. The worker entries must then answer 0 instead of
  // making one, because a controller made here would be built on the wrong thread.
  std::thread early([&] {
    EXPECT_EQ(0, CallLog_Search(&list, "5"));
    EXPECT_EQ(0, CallLog_SuperSearchRecentOutCall(&page));
  });
  early.join();
  EXPECT_EQ(nullptr, CCallLogController::PeekInstance());

  // From here on the controller exists, so the worker below searches the same history that this
  // thread changes.
  ASSERT_EQ(1, CallLog_RegisterMessage());
  std::atomic<bool> stop(false);
  std::atomic<int> rounds(0);
  // The results are not checked: with the history changing underneath they have no fixed value.
  // What counts is that both threads get through. The keys grow, shrink and become empty, so that
  // successive searches differ.
  std::thread worker([&] {
    const char* keys[] = {"5", "55", "5", "j", ""};
    int i = 0;
    while (!stop.load()) {
      CallLogSearchListData l;
      CallLog_Search(&l, keys[i++ % 5]);
      SuperSearchListData p;
      CallLog_SuperSearchRecentOutCall(&p);
      ++rounds;
    }
  });
  // The types go round 1 to 4, and the numbers repeat from 550 to 558, with a name on each third
  // call. Now and then the newest entry or the whole type 3 list is removed, so entries also
  // vanish while the worker searches.
  for (int i = 0; i < 200; ++i) {
    Add(Call(1 + i % 4, i, "55" + std::to_string(i % 9), i % 3 ? "" : "Jo"));
    if (i % 7 == 0) C()->RemoveLog("OpenSubPage(call_log_1)", 0);
    if (i % 40 == 0) C()->RemoveAllLogsByClickAction("OpenSubPage(call_log_4)");
  }
  // The loop above may end before the worker has done much, so wait for a fair number of rounds
  // before stopping it.
  ASSERT_TRUE(testkit::WaitUntil([&] { return rounds.load() > 20; }));
  stop = true;
  worker.join();
}

TEST_F(CallLogControllerTest, TheRealBookRenamesTheEntriesAndTheHistoryIsSavedOnce) {
  WriteContacts({{"Jack", "5201", ""}, {"Kim", "6000", ""}});
  ASSERT_EQ(1, CallLog_RegisterMessage());
  testkit::ManualClock clock;
  ASSERT_EQ(0, Add(Call(3, 1, "5201")));
  ASSERT_EQ(0, Add(Call(3, 2, "6000")));
  ASSERT_EQ(0, Add(Call(3, 3, "7000", "Other")));
  clock.AdvanceAndPump(5000);
  // Saves are counted by their trace line. This first save is the base for the count at the end.
  const std::size_t saves = qyx::TraceCount(qyx::TraceKind::Trace, "--Call log: save call log file end.");
  ASSERT_EQ(1u, saves);
  // Asks for the list anew at each call, because the names are expected to follow the book between
  // the calls.
  auto names = [&] {
    std::vector<std::string> out;
    CallLogSimpleListData list;
    C()->GetLogListByClickAction(&list, "OpenSubPage(call_log_4)");
    for (const auto& r : list.m_listData) out.push_back(r.m_strDisplayName);
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"Other", "Kim", "Jack"}), names());

  NS_DIRECTORY::CContactGeneralModel* book = NS_DIRECTORY::CContactGeneralModel::GetInstance();
  ContactGeneralItemData john;
  john.m_strDisplayName = "John";
  john.m_strOfficeNumber = "5201";
  john.m_strGroupName = "Company";
  // Jack's contact is renamed with the same number, so the entry for 5201 follows by its number
  // and not by the old name.
  ASSERT_GE(book->UpdateContactData("Jack", john), 0);
  EXPECT_EQ((std::vector<std::string>{"Other", "Kim", "John"}), names());
  ASSERT_TRUE(book->RemoveContact("Kim"));
  // With the contact gone the entry falls back to its number, not to the name it last showed.
  EXPECT_EQ((std::vector<std::string>{"Other", "6000", "John"}), names());

  // The book reloaded from its file: every name from the book again.
  testkit::WriteFile(
      "/config/data/contact_list.xml",
      "<root_contact><contact display_name=\"Zed\" office_number=\"7000\" group_id_name=\"2\"/>"
      "<contact display_name=\"John\" mobile_number=\"5201\" group_id_name=\"2\"/></root_contact>");
  // The reload runs on after this returns, so messages are pumped until the book reports that it
  // has finished.
  ASSERT_TRUE(book->ReloadGroupAndItemByHttp());
  ASSERT_TRUE(testkit::PumpUntil([&] { return !book->IsReloadGroupAndItemByHttp(); }));
  // 7000 is now in the book, so Zed replaces the name that came with the call; 5201 is found again
  // although it has become a mobile number, and 6000 is still unknown.
  EXPECT_EQ((std::vector<std::string>{"Zed", "6000", "John"}), names());

  EXPECT_EQ(saves, qyx::TraceCount(qyx::TraceKind::Trace, "--Call log: save call log file end."));
  clock.AdvanceAndPump(5000);
  // A second full delay shows that the renames share one save: another timer left over would raise
  // the count to saves + 2.
  clock.AdvanceAndPump(5000);
  EXPECT_EQ(saves + 1, qyx::TraceCount(qyx::TraceKind::Trace, "--Call log: save call log file end."));
  const std::string file = testkit::ReadFile(kFile);
  EXPECT_NE(std::string::npos, file.find("remote_display_name=\"Zed\""));
  EXPECT_NE(std::string::npos, file.find("remote_display_name=\"John\""));
  EXPECT_NE(std::string::npos, file.find("remote_display_name=\"6000\""));
}
