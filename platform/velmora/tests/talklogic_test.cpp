// The talk-logic stand-in: sessions and routines told apart by class,
// scripted answers and redraw flags, bindings dropped with their key.
#include <gtest/gtest.h>
#include <velmora/talklogic.h>
#include <velmora/talklogic_test.h>
#include <velmora/velmora_test.h>

#include <string>
#include <vector>

namespace {

class TalkLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { velmora_test::Reset(); }
  void TearDown() override { velmora_test::Reset(); }
};

// Stand-ins for key objects: the talk logic only compares their addresses.
CDssKeyBindSession* Key(int n) {
  // The array is static so that the same number gives the same address in each call, which the
  // binding lookups rely on. Only 0 to 7 are valid, and the pointers must not be dereferenced,
  // since no key object lies behind them.
  static char keys[8];
  return reinterpret_cast<CDssKeyBindSession*>(&keys[n]);
}

}  // namespace

// Covers each routine class, a single session without a routine and a plain base session, then
// follows lookup, focus and removal as the sessions disappear.
TEST_F(TalkLogicTest, SessionsOfEachClassAndTheirRoutines) {
  CallInfo info;
  info.m_nCallId = 7;
  info.m_nHoldState = 1;
  CSingleSession* talk = talklogic_test::AddSingleSession(talklogic_test::kTalk, info);
  CSingleSession* ringing = talklogic_test::AddSingleSession(talklogic_test::kRinging);
  CSingleSession* connecting = talklogic_test::AddSingleSession(talklogic_test::kConnecting);
  CSingleSession* bare = talklogic_test::AddSingleSession(talklogic_test::kNoRoutine);
  CBaseSession* conference = talklogic_test::AddBaseSession();
  EXPECT_EQ(5, talklogic_test::SessionCount());

  CSessionManager* sessions = GetSessionManagerInstance();
  EXPECT_EQ(talk, sessions->GetFocusedSession());  // the first one made
  ASSERT_NE(nullptr, talk->GetRoutine());
  EXPECT_NE(nullptr, dynamic_cast<CTalkRoutine*>(talk->GetRoutine()));
  EXPECT_NE(nullptr, dynamic_cast<CRingingRoutine*>(ringing->GetRoutine()));
  EXPECT_NE(nullptr, dynamic_cast<CConnectingRoutine*>(connecting->GetRoutine()));
  // The opposite check: a cast to the wrong routine class has to fail, or callers could not tell
  // the kinds apart.
  EXPECT_EQ(nullptr, dynamic_cast<CRingingRoutine*>(talk->GetRoutine()));
  EXPECT_EQ(nullptr, bare->GetRoutine());
  EXPECT_EQ(nullptr, dynamic_cast<CSingleSession*>(conference));
  // Goes through the session, which asks its routine; the next check reads the routine directly.
  // Both must show the info given to AddSingleSession.
  EXPECT_EQ(7, talk->GetCallInfo()->m_nCallId);
  EXPECT_EQ(1, talk->GetRoutine()->GetCallInfo()->m_nHoldState);
  talklogic_test::SetRoutineState(ringing, 7);
  EXPECT_EQ(7, ringing->GetRoutine()->GetRoutineState());

  EXPECT_TRUE(sessions->IsSessionExist<CConnectingRoutine>(nullptr, false));
  // The only connecting session is the excepted one, so none is left to find.
  EXPECT_FALSE(sessions->IsSessionExist<CConnectingRoutine>(connecting, false));
  EXPECT_TRUE(sessions->IsSessionExist<CRingingRoutine>(talk, true));
  // Destroys the session and its routine, so the ringing pointer must not be used from here on.
  talklogic_test::RemoveSession(ringing);
  EXPECT_FALSE(sessions->IsSessionExist<CRingingRoutine>(nullptr, false));
  talklogic_test::SetFocusedSession(conference);
  EXPECT_EQ(conference, sessions->GetFocusedSession());
  talklogic_test::RemoveSession(conference);
  EXPECT_EQ(nullptr, sessions->GetFocusedSession());
  velmora_test::Reset();
  EXPECT_EQ(0, talklogic_test::SessionCount());
}

// Checks that answers and redraw flags are scripted independently, per operation name, and that
// calls are recorded whatever the answer.
TEST_F(TalkLogicTest, ScriptedAnswersAndRedrawFlagsAreRecorded) {
  CSingleSession* s = talklogic_test::AddSingleSession(talklogic_test::kRinging);
  bool redraw = true;
  EXPECT_TRUE(s->ProcessUnboundDsskey(Key(1), redraw));
  EXPECT_TRUE(redraw);
  velmora_test::SetResult("CBaseSession::ProcessUnboundDsskey", 0);
  // The result and the redraw script are two settings under one name; the next call shows both at
  // once, returning false and clearing the flag.
  talklogic_test::SetClearsRedraw("CBaseSession::ProcessUnboundDsskey", true);
  EXPECT_FALSE(s->ProcessUnboundDsskey(Key(1), redraw));
  EXPECT_FALSE(redraw);
  // Raised again by hand, since no operation does so. The script names another operation, so
  // SwitchToBoundDsskey must leave it true.
  redraw = true;
  EXPECT_TRUE(s->SwitchToBoundDsskey(Key(2), redraw));
  EXPECT_TRUE(redraw);
  EXPECT_EQ(2u, velmora_test::CountOf("CBaseSession::ProcessUnboundDsskey"));

  CTalklogicManager* logic = GetLogicManagerInstance();
  EXPECT_FALSE(logic->BeDialRoutine());
  velmora_test::SetResult("CTalklogicManager::BeDialRoutine", 1);
  EXPECT_TRUE(logic->BeDialRoutine());
  EXPECT_TRUE(logic->ProcessDsskeyAction(s, 12, 0, 0, nullptr));
  velmora_test::SetResult("CTalklogicManager::ProcessDsskeyAction", 0);
  EXPECT_FALSE(logic->ProcessDsskeyAction(s, 12, 0, 0, nullptr));
  logic->UpdateWnd(0);
  // An ASSERT, because the next line indexes the first call and must not run on an empty list.
  ASSERT_EQ(1u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  EXPECT_EQ((std::vector<std::string>{"0"}), velmora_test::CallsOf("CTalklogicManager::UpdateWnd")[0].args);

  auto* ringing = dynamic_cast<CRingingRoutine*>(s->GetRoutine());
  ASSERT_NE(nullptr, ringing);
  EXPECT_TRUE(ringing->ForwardIncomingCall("2001"));
  // Argument 0 is the routine the call was made on, so the number is argument 1.
  EXPECT_EQ("2001", velmora_test::CallsOf("CRingingRoutine::ForwardIncomingCall")[0].args[1]);
  velmora_test::SetResult("CRingingRoutine::ProcessBLF", 0);
  EXPECT_FALSE(ringing->ProcessBLF(nullptr));
  EXPECT_TRUE(GetSessionManagerInstance()->IsAllowCreateNewCall());
  velmora_test::SetResult("CSessionManager::IsAllowCreateNewCall", 0);
  EXPECT_FALSE(GetSessionManagerInstance()->IsAllowCreateNewCall());
  // The session is still there afterwards: ExitSession records the call and removes nothing.
  s->ExitSession(true, false);
  EXPECT_EQ(1u, velmora_test::CountOf("CBaseSession::ExitSession"));
}

// One key is bound to a and two to b, so that the test can drop a single binding by its key and
// then several at once by their session.
TEST_F(TalkLogicTest, ABindingIsDroppedWithItsKeyOrItsSession) {
  CBaseSession* a = talklogic_test::AddSingleSession(talklogic_test::kTalk);
  CBaseSession* b = talklogic_test::AddBaseSession();
  CDsskeyBindManager* binds = GetBindManagerInstance();
  talklogic_test::Bind(Key(1), a);
  talklogic_test::Bind(Key(2), b);
  talklogic_test::Bind(Key(3), b);
  EXPECT_EQ(a, binds->GetSessionByDsskey(Key(1)));
  EXPECT_EQ(nullptr, binds->GetSessionByDsskey(Key(4)));
  binds->DeleteBindByDsskey(Key(1));
  EXPECT_EQ(nullptr, binds->GetSessionByDsskey(Key(1)));
  // Three bindings less the one just deleted.
  EXPECT_EQ(2, talklogic_test::BindingCount());
  binds->DeleteBindByDsskey(Key(1));  // nothing bound: nothing happens
  // Both remaining keys point to b, so removing it takes the count from 2 to 0.
  talklogic_test::RemoveSession(b);
  EXPECT_EQ(0, talklogic_test::BindingCount());
  // The second delete found no binding and is recorded all the same.
  EXPECT_EQ(2u, velmora_test::CountOf("CDsskeyBindManager::DeleteBindByDsskey"));
}
