// Do not disturb: switching with codes, status 2, action URLs, the hosted
// synchronisation and the configuration reactions.
#include <gtest/gtest.h>

#include "callfeature_support.h"

using NS_CU::CDND;
using sorveltest::ConfigMsg;
using sorveltest::SentEvents;
using sorveltest::Shown;
using sorveltest::ShownStatuses;

namespace {

// Tests drive the CDND singleton and then read four records: short calls on the peer line, action
// URL numbers (18 for on, 19 for off), the shown status list and the pushes to the hosted service.
class DndTest : public sorveltest::SorvelTest {
 protected:
  // DND with codes *78 / *79 on account 0 ("pbx"); created, records cleared.
  testkit::Peer& Start(const char* status = "0", const char* onCode = "*78", const char* offCode = "*79") {
    // The values are written before GetInstance because a new CDND acts on the stored state as it
    // is created. The three defaults give a state of off with both codes set.
    kolbrin_TestSetValue("DndOnCode", onCode);
    kolbrin_TestSetValue("DndOffCode", offCode);
    kolbrin_TestSetValue("DndStauts", status);
    testkit::Peer& line = UseAccount(0, "pbx");
    CDND::GetInstance();
    Invites(line);
    // With status "1" the creation above already sends a code and an action URL. Clearing both
    // records afterwards leaves a test with just the effects of its own calls.
    line.Clear();
    sorveltest::ClearRecords();
    return line;
  }
  static bool DndShown() {
    // The first entry for the DND state decides, by its text. No entry at all also counts as not
    // shown.
    for (const Shown& s : ShownStatuses())
      if (s.id == PS_STATE_DND) return s.text == "Dnd is on";
    return false;
  }
};

// Switch inverts the current state, so two calls go 0 to 1 and back to 0. Both directions push
// sync type 1; the code and the URL number tell them apart.
TEST_F(DndTest, SwitchOnAndOffSendsEachEffectOnce) {
  testkit::Peer& line = Start();
  ASSERT_TRUE(CDND::GetInstance()->Switch());
  EXPECT_EQ(1, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_EQ(std::vector<std::string>{"sip:*78@pbx"}, Invites(line));
  EXPECT_TRUE(DndShown());
  EXPECT_EQ(std::vector<int>{18}, SentEvents());
  EXPECT_EQ(std::vector<int>{1}, syncserver_double::Calls());

  // Without this the second half would still see *78 and 18 from switching on.
  line.Clear();
  sorveltest::ClearRecords();
  ASSERT_TRUE(CDND::GetInstance()->Switch());
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_EQ(std::vector<std::string>{"sip:*79@pbx"}, Invites(line));
  EXPECT_FALSE(DndShown());
  EXPECT_EQ(std::vector<int>{19}, SentEvents());
  EXPECT_EQ(std::vector<int>{1}, syncserver_double::Calls());
}

TEST_F(DndTest, TurnOnWhenAlreadyOnDoesNothing) {
  testkit::Peer& line = Start("1");
  // Cleared after Start, so the empty log below speaks for TurnOn alone: a refused call must not
  // even rewrite the same value.
  kolbrin_TestClearWriteLog();
  EXPECT_FALSE(CDND::GetInstance()->TurnOn(false, true));
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  EXPECT_TRUE(Invites(line).empty());
  EXPECT_TRUE(SentEvents().empty());
  EXPECT_TRUE(syncserver_double::Calls().empty());
}

// A code equal to the last one sent is held back, while the action URL still goes out on every
// change. With "*78" and an empty off code, switching off sends nothing, *78 stays the last code,
// and the second switch on is silent too.
TEST_F(DndTest, LastSentCodeIsNotRepeated) {
  struct Case {
    const char* on;
    const char* off;
    std::vector<std::string> sent;  // over on, off, on, off
  } cases[] = {
      {"*78", "", {"sip:*78@pbx"}},
      {"*7", "*7", {"sip:*7@pbx"}},
      {"*78", "*79", {"sip:*78@pbx", "sip:*79@pbx", "sip:*78@pbx", "sip:*79@pbx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on) + "/" + c.off);
    // A new object per row starts without the last code of the previous row.
    CDND::ReleaseInstance();
    testkit::Peer& line = Start("0", c.on, c.off);
    CDND* dnd = CDND::GetInstance();
    ASSERT_TRUE(dnd->TurnOn(false, false));
    ASSERT_TRUE(dnd->TurnOff(false, false));
    ASSERT_TRUE(dnd->TurnOn(false, false));
    ASSERT_TRUE(dnd->TurnOff(false, false));
    EXPECT_EQ(c.sent, Invites(line));
    EXPECT_EQ((std::vector<int>{18, 19, 18, 19}), SentEvents());
    EXPECT_TRUE(syncserver_double::Calls().empty());
    // Drops the row's peer before the next Start sets up account 0 again.
    lines_.clear();
  }
}

// TurnOn succeeds although no account can carry the code. The failed attempt must not be noted as
// the last code sent, or the retry with -1, the default account, would be held back as a repeat.
TEST_F(DndTest, CodeRefusedForLackOfAnAccountIsTriedAgain) {
  kolbrin_TestSetValue("DndOnCode", "*78");
  CDND* dnd = CDND::GetInstance();
  ASSERT_TRUE(dnd->TurnOn(false, false));  // no account yet
  testkit::Peer& line = UseAccount(0, "pbx");
  EXPECT_TRUE(dnd->SendCodeToServer(-1));
  EXPECT_EQ(std::vector<std::string>{"sip:*78@pbx"}, Invites(line));
}

TEST_F(DndTest, RestoreGoesBackToTheRememberedState) {
  Start("0");
  CDND* dnd = CDND::GetInstance();
  // The first argument asks for the old state to be remembered. The second is false, so the one
  // push recorded below can come only from Restore.
  ASSERT_TRUE(dnd->TurnOn(true, false));  // remembers off
  dnd->Restore();
  EXPECT_FALSE(dnd->IsOn());
  EXPECT_EQ(std::vector<int>{1}, syncserver_double::Calls()) << "a restore synchronises";
}

// A stored status of 1 does not count while the allowance is 0: nothing is shown, and Switch
// returns false without sending a code. The allowance is set before Start so that creation already
// sees it.
TEST_F(DndTest, ForbiddenAtStartUpRaisesNothing) {
  kolbrin_TestSetValue("DndAllowance", "0");
  testkit::Peer& line = Start("1");
  EXPECT_TRUE(ShownStatuses().empty());
  EXPECT_FALSE(CDND::GetInstance()->Switch());
  EXPECT_TRUE(Invites(line).empty());
}

// Start is not used here because it would clear the very records under test. Announcing a stored
// state sends the code and the URL but does not push to the hosted service.
TEST_F(DndTest, StartUpAnnouncesTheStoredState) {
  kolbrin_TestSetValue("DndOnCode", "*78");
  kolbrin_TestSetValue("DndStauts", "1");
  testkit::Peer& line = UseAccount(0, "pbx");
  CDND::GetInstance();
  EXPECT_TRUE(DndShown());
  EXPECT_EQ(std::vector<int>{18}, SentEvents());
  EXPECT_EQ(std::vector<std::string>{"sip:*78@pbx"}, Invites(line));
  EXPECT_TRUE(syncserver_double::Calls().empty());
}

TEST_F(DndTest, AllowanceWithdrawnSwitchesOffWithoutACode) {
  testkit::Peer& line = Start("1");
  kolbrin_TestSetValue("DndAllowance", "0");
  // The test writes the config itself and then hands over the change message, which makes CDND
  // read the allowance again. Off is stored, announced and pushed, yet *79 is not sent.
  QYX_MsgQueueHelper::msgObject msg = ConfigMsg(62);
  EXPECT_EQ(0, CDND::GetInstance()->OnConfigChange(msg));
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_FALSE(DndShown());
  EXPECT_EQ(std::vector<int>{19}, SentEvents());
  EXPECT_TRUE(Invites(line).empty());
  EXPECT_EQ(std::vector<int>{1}, syncserver_double::Calls());
}

// A changed code goes out at once only if it belongs to the current state. In the fourth row
// status and on code change together, and the new *88 is sent once, with no *78 before it.
TEST_F(DndTest, SettingsChangesAreTakenOver) {
  struct Case {
    const char* name;
    const char* status;
    const char* onCode;
    const char* offCode;
    std::vector<std::string> sent;
    std::vector<int> urls;
    bool shown;
  } cases[] = {
      {"new off code while off", "0", "*78", "*89", {"sip:*89@pbx"}, {}, false},
      {"new on code while off", "0", "*88", "*79", {}, {}, false},
      {"switched on elsewhere", "1", "*78", "*79", {"sip:*78@pbx"}, {18}, true},
      {"switched on with a new code", "1", "*88", "*79", {"sip:*88@pbx"}, {18}, true},
      {"nothing changed", "0", "*78", "*79", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDND::ReleaseInstance();
    // The object is always built with off, *78 and *79. The row's values are written afterwards,
    // so they count as changes against what it holds.
    testkit::Peer& line = Start("0");
    kolbrin_TestSetValue("DndStauts", c.status);
    kolbrin_TestSetValue("DndOnCode", c.onCode);
    kolbrin_TestSetValue("DndOffCode", c.offCode);
    QYX_MsgQueueHelper::msgObject msg = ConfigMsg(63);
    EXPECT_EQ(0, CDND::GetInstance()->OnConfigChange(msg));
    EXPECT_EQ(c.sent, Invites(line));
    EXPECT_EQ(c.urls, SentEvents());
    EXPECT_EQ(c.shown, DndShown());
    EXPECT_TRUE(syncserver_double::Calls().empty()) << "no hosted push";
    lines_.clear();
  }
}

// One expected call covers all three setters: *89 is stored but not sent while DND is on, *88 is
// sent, and the second *88 adds nothing.
TEST_F(DndTest, NewCodeOfTheCurrentStateGoesOutAtOnce) {
  testkit::Peer& line = Start("1");
  CDND* dnd = CDND::GetInstance();
  dnd->SetOffCode("*89");  // off code while on: stored only
  dnd->SetOnCode("*88");
  dnd->SetOnCode("*88");  // equal: nothing
  EXPECT_EQ("*89", kolbrin_GetConfigString("DndOffCode"));
  EXPECT_EQ(std::vector<std::string>{"sip:*88@pbx"}, Invites(line));
}

}  // namespace
