// Call forwarding: codes with targets, action URLs, status 4, the hosted
// synchronisation, the forward key and the configuration reactions.
#include <gtest/gtest.h>

#include "callfeature_support.h"

using NS_CU::CForward;
using sorveltest::ConfigMsg;
using sorveltest::SentEvents;
using sorveltest::Shown;
using sorveltest::ShownStatuses;

namespace {

// Drives the real forward object against a recording line, so each test can compare the codes
// sent, action URLs, synchronisation calls and shown status caused by one step.
class ForwardTest : public sorveltest::SorvelTest {
 protected:
  // Codes per type: always *72/*73, busy *90/*91, no answer *92/*93; the
  // given switches and targets; account 0 on "pbx"; forward created and
  // records cleared.
  testkit::Peer& Start(const std::vector<std::pair<const char*, const char*>>& values = {}) {
    const std::pair<const char*, const char*> codes[] = {
        {"AlwaysForwardSwitch", "0"},      {"BusyForwardSwitch", "0"},
        {"NoAnswerForwardSwitch", "0"},    {"AlwaysForwardTarget", ""},
        {"BusyForwardTarget", ""},         {"NoAnswerForwardTarget", ""},
        {"NoAnswerForwardDelayTime", "0"}, {"ForwardTypeLastSaved", "0"},
        {"ForwardAllowance", "1"},         {"AlwaysForwardOnCode", "*72"},
        {"AlwaysForwardOffCode", "*73"},   {"BusyForwardOnCode", "*90"},
        {"BusyForwardOffCode", "*91"},     {"NoAnswerForwardOnCode", "*92"},
        {"NoAnswerForwardOffCode", "*93"}};
    for (const auto& v : codes) kolbrin_TestSetValue(v.first, v.second);
    // Written after the defaults, so a test's own values replace them.
    for (const auto& v : values) kolbrin_TestSetValue(v.first, v.second);
    // The account must be usable before the forward object is created, because creation itself can
    // send codes through it.
    testkit::Peer& line = UseAccount(0, "pbx");
    CForward::GetInstance();
    // Called for its wait: codes sent at creation have reached the peer when it returns, so the
    // clear below removes them all and tests see only what they cause.
    Invites(line);
    line.Clear();
    sorveltest::ClearRecords();
    return line;
  }
  static bool ForwardShown() {
    for (const Shown& s : ShownStatuses())
      if (s.id == PS_STATE_FORWARD) return true;
    return false;
  }
};

// The code sent is the on code followed directly by the target, *72 and 200 giving *72200. The
// object remembers what it has sent, so asking it to send again does nothing until the state
// changes.
TEST_F(ForwardTest, SwitchedOnWithATargetSendsCodePlusTargetOnce) {
  testkit::Peer& line = Start();
  ForwardData data;
  data.m_bOn = true;
  data.m_strTarget = "200";
  data.m_strOnCode = "*72";
  data.m_strOffCode = "*73";
  EXPECT_TRUE(CForward::GetInstance()->SetForwardDataByType(data, FORWARD_TYPE_ALWAYS));
  EXPECT_EQ(1, kolbrin_GetConfigInt("AlwaysForwardSwitch"));
  EXPECT_EQ("200", kolbrin_GetConfigString("AlwaysForwardTarget"));
  EXPECT_EQ(std::vector<std::string>{"sip:*72200@pbx"}, Invites(line));
  EXPECT_EQ(std::vector<int>{20}, SentEvents());
  // The synchronisation calls are recorded by number: 2 for always, 3 for busy and 4 for no
  // answer.
  EXPECT_EQ(std::vector<int>{2}, syncserver_double::Calls());
  EXPECT_TRUE(ForwardShown());

  line.Clear();
  EXPECT_TRUE(CForward::GetInstance()->SendCodeToServer(-1));
  EXPECT_TRUE(Invites(line).empty()) << "sent already";

  CForward::GetInstance()->TurnOff(FORWARD_TYPE_ALWAYS, false, true);
  EXPECT_FALSE(ForwardShown());
  EXPECT_TRUE(Invites(line).empty()) << "switching sends no code";
  // TurnOff only changes the state; the off code waits for this call and, unlike the on code,
  // carries no target.
  CForward::GetInstance()->SendCodeToServer(-1);
  EXPECT_EQ(std::vector<std::string>{"sip:*73@pbx"}, Invites(line));
}

TEST_F(ForwardTest, OnCodeWithoutTargetSendsNothingForThatType) {
  testkit::Peer& line = Start({{"BusyForwardSwitch", "1"},
                               {"NoAnswerForwardSwitch", "1"},
                               {"NoAnswerForwardTarget", "300"},
                               {"NoAnswerForwardOnCode", ""}});
  // At creation: always off (*73), busy on without target, no answer on
  // without on code.
  CForward::ReleaseInstance();
  // Start has already discarded the codes of the first creation, so a new object is needed to
  // observe them.
  CForward::GetInstance();
  EXPECT_EQ(std::vector<std::string>{"sip:*73@pbx"}, Invites(line));
}

// Always forwarding stays on, so neither its event 20 nor its call 2 may appear.
TEST_F(ForwardTest, TurnOnAnotherTypeTouchesOnlyThatType) {
  Start({{"AlwaysForwardSwitch", "1"}, {"AlwaysForwardTarget", "200"}});
  CForward::GetInstance()->TurnOn(FORWARD_TYPE_BUSY, false, true);
  EXPECT_EQ(1, kolbrin_GetConfigInt("BusyForwardSwitch"));
  EXPECT_EQ(std::vector<int>{22}, SentEvents());
  EXPECT_EQ(std::vector<int>{3}, syncserver_double::Calls());
  EXPECT_TRUE(ForwardShown());
  // The saved value is a sum of type bits, 1 for always, 2 for busy and 4 for no answer. Always
  // and busy together give 3.
  EXPECT_EQ(3, kolbrin_GetConfigInt("ForwardTypeLastSaved"));
}

// Always forwarding was off already, so it contributes neither event 21 nor call 2.
TEST_F(ForwardTest, TurnOffAllSendsTheCloseEventsOfWhatWasOn) {
  Start({{"BusyForwardSwitch", "1"}, {"NoAnswerForwardSwitch", "1"}, {"ForwardTypeLastSaved", "6"}});
  ASSERT_TRUE(ForwardShown());
  CForward::GetInstance()->TurnOff(FORWARD_TYPE_ALL, false, true);
  EXPECT_EQ((std::vector<int>{23, 25}), SentEvents());
  EXPECT_EQ((std::vector<int>{3, 4}), syncserver_double::Calls());
  EXPECT_FALSE(ForwardShown());
  // Switching everything off keeps 6, busy plus no answer, so the forward key can still tell which
  // types to bring back.
  EXPECT_EQ(6, kolbrin_GetConfigInt("ForwardTypeLastSaved"));
}

// The key switches everything off if something is on. Otherwise it switches the saved type on, or
// always when nothing is saved. If that type has no target, it opens the page for entering one and
// returns true. Pages are numbered 0 always, 1 busy, 2 no answer; a saved 6 holds two types and
// opens page 1, so busy goes before no answer.
TEST_F(ForwardTest, ForwardKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> config;
    bool result;
    std::vector<int> pages;  // parameters of the call-forward pages opened
    std::vector<int> urls;
    std::vector<std::string> codes;
    bool shown;
  } cases[] = {
      {"saved no answer without target", {{"ForwardTypeLastSaved", "4"}}, true, {2}, {}, {}, false},
      {"saved busy without target", {{"ForwardTypeLastSaved", "6"}}, true, {1}, {}, {}, false},
      {"nothing saved, no always target", {}, true, {0}, {}, {}, false},
      {"saved no answer with target",
       {{"ForwardTypeLastSaved", "4"}, {"NoAnswerForwardTarget", "300"}},
       false,
       {},
       {24},
       {"sip:*92300@pbx"},
       true},
      {"nothing saved, always target",
       {{"AlwaysForwardTarget", "200"}},
       false,
       {},
       {20},
       {"sip:*72200@pbx"},
       true},
      {"something on: all off",
       {{"BusyForwardSwitch", "1"}, {"BusyForwardTarget", "400"}},
       false,
       {},
       {23},
       {"sip:*91@pbx"},
       false},
      {"not allowed", {{"ForwardAllowance", "0"}, {"AlwaysForwardTarget", "200"}}, false, {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The singleton from the previous case must go before Start, or the new configuration would
    // meet an object created under the old one.
    sorveltest::ReleaseStatusLibrary();
    testkit::Peer& line = Start(c.config);
    EXPECT_EQ(c.result, CForward::GetInstance()->ProcessShortcut());
    // The menu controller opens the call-forward page (page type 108)
    // through the page layer at the forward type, flagged, in page mode 0.
    const std::vector<SubMenuData> opened = prelvin_test::Pages();
    // Has to stop the test on a mismatch, as the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(c.pages.size(), opened.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
      EXPECT_EQ(opened[i].m_strClickAction, "OpenPage(call_forward_list.xml)");
      EXPECT_EQ(opened[i].m_nParam, c.pages[i]);
      EXPECT_TRUE(opened[i].m_bFlag);
      EXPECT_EQ(opened[i].m_ePageMode, PAGE_MODE_DEFAULT);
      EXPECT_EQ(opened[i].m_nReserved, 0);
    }
    EXPECT_EQ(c.urls, SentEvents());
    EXPECT_EQ(c.codes, Invites(line));
    EXPECT_EQ(c.shown, ForwardShown());
    // The next Start builds its peer before assigning it to the map. With the old one still there,
    // two peers of the same name would exist at once.
    lines_.clear();
  }
}

// Without the allowance a switch can still be written, but nothing follows from it: no code,
// synchronisation, status or saved type.
TEST_F(ForwardTest, NotAllowedRefusesCodes) {
  testkit::Peer& line =
      Start({{"ForwardAllowance", "0"}, {"AlwaysForwardSwitch", "1"}, {"AlwaysForwardTarget", "200"}});
  EXPECT_EQ(0, kolbrin_GetConfigInt("AlwaysForwardSwitch")) << "switched off at creation";
  EXPECT_FALSE(CForward::GetInstance()->SendCodeToServer(-1));
  EXPECT_TRUE(qyx::TraceContains("Code send is forbidden!"));
  CForward::GetInstance()->TurnOn(FORWARD_TYPE_BUSY, false, true);
  EXPECT_EQ(1, kolbrin_GetConfigInt("BusyForwardSwitch")) << "the switch is still written";
  EXPECT_TRUE(syncserver_double::Calls().empty());
  EXPECT_FALSE(ForwardShown());
  EXPECT_EQ(0, kolbrin_GetConfigInt("ForwardTypeLastSaved"));
  EXPECT_TRUE(Invites(line).empty());
}

// The settings are changed behind the object's back and then announced, so it must find the
// differences itself. Class 1 covers the forward settings and 62 the allowance; 63 is ignored even
// though a busy switch changed. Changing only the delay synchronises no answer but sends no code
// or URL. Withdrawing the allowance closes always forwarding with event 21, yet sends no *73,
// since codes are then refused.
TEST_F(ForwardTest, ConfigurationChanges) {
  struct Case {
    const char* name;
    unsigned wParam;
    std::vector<std::pair<const char*, const char*>> change;
    std::vector<int> syncs;
    std::vector<int> urls;
    std::vector<std::string> codes;
    bool shown;
    int lastSaved;
  } cases[] = {
      {"only the delay", 1, {{"NoAnswerForwardDelayTime", "20"}}, {4}, {}, {}, true, 1},
      {"busy switched on elsewhere",
       1,
       {{"BusyForwardSwitch", "1"}, {"BusyForwardTarget", "400"}},
       {3},
       {22},
       {"sip:*90400@pbx"},
       true,
       3},
      {"always switched off elsewhere",
       1,
       {{"AlwaysForwardSwitch", "0"}},
       {2},
       {21},
       {"sip:*73@pbx"},
       false,
       0},
      {"allowance withdrawn", 62, {{"ForwardAllowance", "0"}}, {2}, {21}, {}, false, 0},
      {"allowance kept", 62, {}, {}, {}, {}, true, 0},
      {"other class", 63, {{"BusyForwardSwitch", "1"}}, {}, {}, {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sorveltest::ReleaseStatusLibrary();
    testkit::Peer& line =
        Start({{"AlwaysForwardSwitch", "1"}, {"AlwaysForwardTarget", "200"}, {"ForwardTypeLastSaved", "0"}});
    // Confirms that creation left nothing on the line, so codes found later come from the
    // configuration message.
    ASSERT_EQ(std::vector<std::string>{}, Invites(line));
    for (const auto& v : c.change) kolbrin_TestSetValue(v.first, v.second);
    QYX_MsgQueueHelper::msgObject msg = ConfigMsg(c.wParam);
    EXPECT_EQ(0, CForward::GetInstance()->OnConfigChange(msg));
    EXPECT_EQ(c.syncs, syncserver_double::Calls());
    EXPECT_EQ(c.urls, SentEvents());
    EXPECT_EQ(c.codes, Invites(line));
    EXPECT_EQ(c.shown, ForwardShown());
    EXPECT_EQ(c.lastSaved, kolbrin_GetConfigInt("ForwardTypeLastSaved"));
    lines_.clear();
  }
}

TEST_F(ForwardTest, SettersWriteOnlyWhatChanged) {
  Start({{"NoAnswerForwardDelayTime", "10"}, {"BusyForwardTarget", "400"}});
  CForward* f = CForward::GetInstance();
  // Cleared after Start, so the log holds only what the setters below write.
  kolbrin_TestClearWriteLog();
  // None of these five calls may write: -1 is no valid delay, 10 and "400" are already stored, 8
  // is no forward type, and 3 combines two types where a single one is required.
  f->SetNoAnswerForwardDelayTime(-1);
  f->SetNoAnswerForwardDelayTime(10);
  f->SetForwardTargetByType(FORWARD_TYPE_BUSY, "400");
  f->SetForwardTargetByType(8, "1");
  f->SetForwardOnCodeByType(3, "*1");
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  f->SetNoAnswerForwardDelayTime(15);
  f->SetForwardOnCodeByType(FORWARD_TYPE_BUSY, "*90");  // written without comparing
  using Log = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ((Log{{"NoAnswerForwardDelayTime", "15"}, {"BusyForwardOnCode", "*90"}}), kolbrin_TestWriteLog());
  // Reading with an invalid type is allowed and gives false or an empty string.
  EXPECT_FALSE(f->IsTypeOn(8));
  EXPECT_EQ("", f->GetForwardTargetByType(3));
}

}  // namespace
