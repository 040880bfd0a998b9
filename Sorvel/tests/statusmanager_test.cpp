// The status manager: the status table, 609 while switched on, the top list,
// popups, the initial network check and the network messages.
#include <gtest/gtest.h>

#include "callfeature_support.h"
#include "test_support.h"

using sorveltest::BacklightNetworkOn;
using sorveltest::Shown;
using sorveltest::ShownStatuses;
using sorveltest::TopListNotes;
using Mgr = NS_CU::CStatusManager;

namespace {

class StatusManagerTest : public sorveltest::SorvelTest {
 protected:
  // Switching on announces the list once. The records are cleared after that, so a test's counts
  // start at zero and hold only its own changes.
  Mgr* On() {
    Mgr* m = Mgr::GetInstance();
    m->TurnOn();
    sorveltest::ClearRecords();
    return m;
  }
};

TEST_F(StatusManagerTest, AddingAgainKeepsOneItemWithTheNewerTextAtTheFront) {
  Mgr* m = On();
  m->AddStatus(PS_STATE_DND, "first");
  m->AddStatus(PS_STATE_MISSED_CALL, "1 Missed");
  m->AddStatus(PS_STATE_DND, "second");
  // The second DND entry replaces the first and moves in front of the missed call. Replacing
  // counts as a change too, so three adds give three notifications.
  EXPECT_EQ((std::vector<Shown>{{2, "second"}, {12, "1 Missed"}}), ShownStatuses());
  EXPECT_EQ(3u, TopListNotes());
}

TEST_F(StatusManagerTest, NotifiesOnlyWhileSwitchedOn) {
  Mgr* m = Mgr::GetInstance();
  m->AddStatus(PS_STATE_MISSED_CALL, "2 Missed");
  m->RemoveStatus(PS_STATE_VPN);
  EXPECT_EQ(0u, TopListNotes()) << "a new manager is switched off";

  m->TurnOn();
  EXPECT_EQ(1u, TopListNotes()) << "switching on announces the list once";
  m->TurnOn();
  EXPECT_EQ(1u, TopListNotes()) << "already on";
  // From a count of 1, the add, the remove and the remove of an id without a row send one each,
  // which makes 4.
  m->AddStatus(PS_STATE_VOICE_MAIL, "");
  m->RemoveStatus(PS_STATE_VOICE_MAIL);
  m->RemoveStatus(1);  // no row: nothing removed, still announced
  EXPECT_EQ(4u, TopListNotes());

  m->TurnOff();
  m->AddStatus(PS_STATE_VPN, "");
  m->RemoveStatus(PS_STATE_MISSED_CALL);
  EXPECT_EQ(4u, TopListNotes());
  // Item 12 was added before the manager was switched on and removed after it was switched off,
  // and 8 was added while off. Being off silences the notifications but does not freeze the list.
  EXPECT_EQ((std::vector<Shown>{{8, ""}}), ShownStatuses()) << "the list changes while off";
}

TEST_F(StatusManagerTest, IdsWithoutARowAreNeverStored) {
  Mgr* m = On();
  // 11 has no row here although it has a dialog in the popup test below, so having a popup does
  // not mean that a status can be stored.
  for (int id : {1, 9, 11, 16, 0, -3}) m->AddStatus(id, "x");
  EXPECT_TRUE(ShownStatuses().empty());
  EXPECT_EQ(0u, TopListNotes());
}

TEST_F(StatusManagerTest, DuplicatedIpConflictIsSkipped) {
  // An add is skipped when the id-10 item already holds the same text and that text is one of the
  // two conflict texts. "Network Unavailable" on top of itself is therefore still announced.
  struct Case {
    const char* before;  // newest id-10 text, or null
    const char* added;
    bool skipped;
    const char* trace;
  } cases[] = {
      {"IP conflict", "IP conflict", true, "skip duplicated ip-conflicating message!"},
      {"IP Conflicted", "IP Conflicted", true, "skip duplicated ip-conflicated message!"},
      {"Cable Disconnect", "IP conflict", false, nullptr},
      {nullptr, "IP conflict", false, nullptr},
      {"Network Unavailable", "Network Unavailable", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(none)") + " + " + c.added);
    Mgr::ReleaseInstance();
    Mgr* m = Mgr::GetInstance();
    // The item of another group makes the size check meaningful: two items must remain whether id
    // 10 was new, replaced or skipped.
    m->AddStatus(PS_STATE_MISSED_CALL, "1 Missed");
    if (c.before) m->AddStatus(PS_STATE_NETWORK_UNAVAILABLE, c.before);
    // Switched on and cleared only after the earlier items are in, so the count below is that of
    // the one add under test: 0 when skipped, otherwise 1.
    m->TurnOn();
    sorveltest::ClearRecords();
    qyx::TraceClear();

    m->AddStatus(PS_STATE_NETWORK_UNAVAILABLE, c.added);
    EXPECT_EQ(c.skipped ? 0u : 1u, TopListNotes());
    std::vector<Shown> shown = ShownStatuses();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ((Shown{10, c.added}), shown.front());
    EXPECT_EQ(2u, shown.size()) << "one item per group";
    if (c.trace) {
      EXPECT_TRUE(qyx::TraceContains(c.trace));
    }
  }
}

TEST_F(StatusManagerTest, TopListFillsTheWantedNumberNewestFirst) {
  Mgr* m = Mgr::GetInstance();
  const int raised[] = {2, 3, 4, 7, 8, 12, 13};  // 13 is the newest
  for (int id : raised) m->AddStatus(id, "s" + std::to_string(id));

  // A count of 0 or less stands for 5 entries, and a count above the number of raised items fills
  // only those: 30 gives 7.
  struct Case {
    int count;
    int filled;
  } cases[] = {{0, 5}, {-2, 5}, {3, 3}, {7, 7}, {30, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    TopPhoneStateList list;
    list.m_nCount = c.count;
    ASSERT_TRUE(Sorvel_GetTopStateList(&list));
    EXPECT_EQ(c.count, list.m_nCount) << "the count is not written";
    // The whole array is walked, not just the filled part, to show that the entries behind the
    // last one keep id 0.
    for (int i = 0; i < TopPhoneStateList::kMaxEntries; ++i) {
      if (i < c.filled) {
        // The list runs newest first, against the order of raising: i = 0 gives raised[6], which
        // is 13, and i = 6 gives raised[0], which is 2.
        int id = raised[6 - i];
        EXPECT_EQ(id, list.m_data[i].m_nId) << i;
        EXPECT_EQ("s" + std::to_string(id), list.m_data[i].m_strText);
        EXPECT_TRUE(list.m_data[i].m_strName.empty());
      } else {
        EXPECT_EQ(0, list.m_data[i].m_nId) << i;
      }
    }
  }
}

TEST_F(StatusManagerTest, NullListIsRefusedWithoutCreatingTheManager) {
  EXPECT_FALSE(Sorvel_GetTopStateList(nullptr));
  // The null check has to come before the instance is fetched, since fetching it would create the
  // manager.
  EXPECT_EQ(nullptr, Mgr::PeekInstance());
  EXPECT_FALSE(Mgr::GetInstance()->GetTopStateList(nullptr));
}

TEST_F(StatusManagerTest, StatusFunctionsCreateTheManagerAndWaitForTurnOn) {
  Sorvel_AddStatus(PS_STATE_MISSED_CALL, "3 Missed");
  ASSERT_NE(nullptr, Mgr::PeekInstance());
  EXPECT_EQ((std::vector<Shown>{{12, "3 Missed"}}), ShownStatuses());
  // The manager created by the add starts switched off, so the item is stored silently and is
  // first announced by the turn-on below.
  EXPECT_EQ(0u, TopListNotes());
  Sorvel_TurnOnStatusMgr();
  EXPECT_EQ(1u, TopListNotes());
  Sorvel_RemoveStatus(PS_STATE_MISSED_CALL);
  EXPECT_EQ(2u, TopListNotes());
  EXPECT_TRUE(ShownStatuses().empty());
  Sorvel_TurnOffStatusMgr();
  // The count stays at 2 because the manager is off again, so this add sends nothing.
  Sorvel_AddStatus(PS_STATE_VPN, "");
  EXPECT_EQ(2u, TopListNotes());
}

TEST_F(StatusManagerTest, PopupStatesFollowTheTableAndTheCalls) {
  Mgr* m = Mgr::GetInstance();
  m->AddStatus(PS_STATE_MISSED_CALL, "1 Missed");
  m->AddStatus(PS_STATE_HEADSET, "");
  // A new missed call waits for its popup, a headset item does not, and an id that was not raised
  // is told apart from both by PS_POPUP_NO_ITEM.
  EXPECT_EQ(PS_POPUP_PENDING, Sorvel_GetPopupStatus(12));
  EXPECT_EQ(PS_POPUP_NONE, Sorvel_GetPopupStatus(17));
  EXPECT_EQ(PS_POPUP_NO_ITEM, Sorvel_GetPopupStatus(13));

  Sorvel_PopupStatus(12);
  EXPECT_EQ(PS_POPUP_SHOWN, Sorvel_GetPopupStatus(12));
  EXPECT_EQ(1u, velmora_test::CountOf("BelvorUI_PopupMissCall"));
  // Adding the status again puts its popup state back from shown to pending, even though the list
  // still holds one item for it.
  m->AddStatus(PS_STATE_MISSED_CALL, "2 Missed");
  EXPECT_EQ(PS_POPUP_PENDING, Sorvel_GetPopupStatus(12)) << "a new missed call pops up again";

  Sorvel_SetPopupStatus(12, 4);
  Sorvel_SetPopupStatus(12, 0);
  EXPECT_EQ(PS_POPUP_PENDING, Sorvel_GetPopupStatus(12)) << "states outside 1..3 are ignored";
  Sorvel_SetPopupStatus(12, PS_POPUP_SHOWN);
  EXPECT_EQ(PS_POPUP_SHOWN, Sorvel_GetPopupStatus(12));
  Sorvel_ClearPopupFlag(12);
  EXPECT_EQ(PS_POPUP_NONE, Sorvel_GetPopupStatus(12));
  Sorvel_SetPopupStatus(13, 2);  // not raised: nothing
  EXPECT_EQ(PS_POPUP_NO_ITEM, Sorvel_GetPopupStatus(13));

  // The missed-call popup from above is dropped from the record, so the empty checks below cover
  // only status 17 and the click.
  velmora_test::ClearCalls();
  Sorvel_PopupStatus(17);
  // The state moves to shown although no dialog was opened, so PS_POPUP_SHOWN does not prove that
  // the user saw something.
  EXPECT_EQ(PS_POPUP_SHOWN, Sorvel_GetPopupStatus(17));
  EXPECT_TRUE(velmora_test::Calls().empty()) << "status 17 has no popup";
  Sorvel_ClickStatus(12);
  EXPECT_TRUE(velmora_test::Calls().empty());
}

TEST_F(StatusManagerTest, EachPopupOpensItsOwnDialogRaisedOrNot) {
  // None of these statuses is raised, so the dialog is chosen by id alone. 10 and 11 share one,
  // while 2 and 99 open nothing.
  const struct {
    int id;
    const char* function;
  } cases[] = {{10, "BelvorUI_PopupNetWorkMessage"},
               {11, "BelvorUI_PopupNetWorkMessage"},
               {12, "BelvorUI_PopupMissCall"},
               {13, "BelvorUI_PopupVoiceMailMessageBox"},
               {14, "BelvorUI_PopupNewMessage"},
               {15, "BelvorUI_PopupCallForward"},
               {18, "BelvorUI_PopupRemoteFailedMissionMessage"},
               {2, nullptr},
               {99, nullptr}};
  Mgr::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    velmora_test::ClearCalls();
    Sorvel_PopupStatus(c.id);
    std::vector<standin::Call> calls = velmora_test::Calls();
    if (c.function) {
      ASSERT_EQ(1u, calls.size());
      EXPECT_EQ(c.function, calls[0].function);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(StatusManagerTest, InitialNetworkCheck) {
  // An unplugged cable outranks the rest: with a conflict and state 1 the text is still "Cable
  // Disconnect". With the cable in, state 2 raises nothing unless there is a conflict, and states
  // 1 and 0 give "Network Unavailable".
  struct Case {
    bool cable;
    bool conflict;
    int state;
    const char* text;  // status 10, or null
  } cases[] = {
      {true, false, 2, nullptr},
      {true, true, 2, "IP conflict"},
      {true, false, 1, "Network Unavailable"},
      {true, false, 0, "Network Unavailable"},
      {false, false, 2, "Cable Disconnect"},
      {false, true, 1, "Cable Disconnect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cable) + std::to_string(c.conflict) + std::to_string(c.state));
    // The order matters. The old manager goes first, then the backlight and lamp records are reset
    // and the network values set, because the check runs once while GetInstance creates the new
    // manager.
    Mgr::ReleaseInstance();
    backlight_UnInit();
    tuvane_test::Reset();
    drimmel_test::SetCableConnected(c.cable);
    drimmel_test::SetIPConflict(c.conflict);
    drimmel_test::SetNetworkState(c.state);
    qyxmsghandler::NotificationClear();

    Mgr::GetInstance();
    // A raised problem also lights the backlight entry and posts event 12. Without a problem event
    // 12 is not posted at all, not even as off.
    if (c.text) {
      EXPECT_EQ((std::vector<Shown>{{10, c.text}}), ShownStatuses());
      EXPECT_TRUE(BacklightNetworkOn());
      EXPECT_TRUE(tuvane_test::EventOn(12));
    } else {
      EXPECT_TRUE(ShownStatuses().empty());
      EXPECT_FALSE(BacklightNetworkOn());
      EXPECT_EQ(0u, tuvane_test::CountOf("tuvane_PostEvent"));
    }
    EXPECT_EQ(0u, TopListNotes()) << "a new manager is switched off";
  }
}

TEST_F(StatusManagerTest, NetworkMessages) {
  // The network values take effect when the message is handled. State 0 in a 0x2001 message
  // changes nothing, unlike in the initial check. For 0x2005, w = 0 ends a conflict only with the
  // cable in, and w = 1 raises one only with l = 0.
  struct Case {
    const char* name;
    unsigned msg;
    long w, l;
    int netState;
    bool cable;
    bool problemBefore;     // status 10 "IP conflict", backlight and lamp on
    const char* textAfter;  // status 10 afterwards, null: none
    int acted;              // 1 lamp/backlight switched on, 0 off, -1 untouched
    bool ipChangedUrl;
  } cases[] = {
      {"state up", 0x2001, 0, 0, 2, true, true, nullptr, 0, false},
      {"address up", 0x2002, 0, 0, 2, true, true, nullptr, 0, true},
      {"address up, no problem", 0x2002, 0, 0, 2, true, false, nullptr, 0, true},
      {"state 1", 0x2001, 0, 0, 1, true, false, "Network Unavailable", 1, false},
      {"address state 3", 0x2002, 0, 0, 3, true, true, "Network Unavailable", 1, false},
      {"state 0", 0x2001, 0, 0, 0, true, true, "IP conflict", -1, false},
      {"link event unplugged", 0x2003, 0, 0, 2, false, false, "Cable Disconnect", 1, false},
      {"link down unplugged", 0x2004, 0, 0, 2, false, true, "Cable Disconnect", 1, false},
      {"link down plugged", 0x2004, 0, 0, 1, true, false, nullptr, -1, false},
      {"conflict over", 0x2005, 0, 0, 2, true, true, nullptr, 0, false},
      {"conflict over unplugged", 0x2005, 0, 0, 2, false, true, "IP conflict", -1, false},
      {"conflict", 0x2005, 1, 0, 2, true, false, "IP conflict", 1, false},
      {"conflict report 1/1", 0x2005, 1, 1, 2, true, false, nullptr, -1, false},
      {"conflict report 2", 0x2005, 2, 0, 2, true, true, "IP conflict", -1, false},
      {"0x2008", 0x2008, 1, 0, 1, false, false, nullptr, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mgr::ReleaseInstance();
    backlight_UnInit();
    tuvane_test::Reset();
    drimmel_test::Reset();
    // Created while the network values are at their reset defaults, so the initial check adds
    // nothing of its own and the list holds only what the case puts there.
    Mgr* m = Mgr::GetInstance();  // network fine: nothing raised
    m->AddStatus(PS_STATE_MISSED_CALL, "1 Missed");
    if (c.problemBefore) {
      m->AddStatus(PS_STATE_NETWORK_UNAVAILABLE, "IP conflict");
      backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);
      tuvane_PostEvent(12, true);
    }
    m->TurnOn();
    sorveltest::ClearRecords();
    // Set after the manager exists, so only the dispatched message can make it notice the new
    // state.
    drimmel_test::SetNetworkState(c.netState);
    drimmel_test::SetCableConnected(c.cable);

    EXPECT_EQ(0, sorveltest::Dispatch(c.msg, c.w, c.l)) << "the handler never consumes";

    std::vector<Shown> expected;
    // Item 10 is expected in front of the missed call because it was added or renewed later. Item
    // 12 must survive each of the messages.
    if (c.textAfter) expected.push_back({10, c.textAfter});
    expected.push_back({12, "1 Missed"});
    EXPECT_EQ(expected, ShownStatuses());
    // An untouched case keeps the backlight as it was before and sends neither a lamp event nor a
    // list notification.
    if (c.acted < 0) {
      EXPECT_EQ(0u, tuvane_test::CountOf("tuvane_PostEvent"));
      EXPECT_EQ(c.problemBefore, BacklightNetworkOn());
      EXPECT_EQ(0u, TopListNotes());
    } else {
      std::vector<standin::Call> lamp = tuvane_test::CallsOf("tuvane_PostEvent");
      // Exactly one lamp event is expected, also for "address up, no problem", where off is posted
      // though nothing was on. The list notifications are only bounded from below.
      ASSERT_EQ(1u, lamp.size());
      EXPECT_EQ((std::vector<std::string>{"12", c.acted ? "1" : "0"}), lamp[0].args);
      EXPECT_EQ(c.acted == 1, BacklightNetworkOn());
      EXPECT_GE(TopListNotes(), 1u);
    }
    // Event 38 belongs to the address message 0x2002 with state 2. The same message with state 3
    // raises a problem and does not send it.
    EXPECT_EQ(c.ipChangedUrl ? std::vector<int>{38} : std::vector<int>{}, sorveltest::SentEvents());
  }
}

TEST_F(StatusManagerTest, ReleasedManagerNoLongerHearsTheNetwork) {
  Mgr::GetInstance();
  Mgr::ReleaseInstance();
  // With the cable out, a manager still listening would switch the lamp on at 0x2003. The peek
  // afterwards shows that the messages did not create a new one either.
  drimmel_test::SetCableConnected(false);
  for (unsigned id : {0x2003u, 0x2005u, 0x2008u}) sorveltest::Dispatch(id, 1, 0);
  EXPECT_EQ(nullptr, Mgr::PeekInstance());
  EXPECT_EQ(0u, tuvane_test::CountOf("tuvane_PostEvent"));
}

}  // namespace
