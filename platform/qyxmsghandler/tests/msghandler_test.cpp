/*
 * Runs handler registration, dispatch order, replies, notifications, the manual clock and scripted
 * peers against the application thread. Small handler functions log what they receive, and the
 * tests compare that log with the exact expected sequence. A posted message reaches its handler
 * when the test pumps, so tests post, pump and then check. Registrations are process-wide, so each
 * test takes its own out again, through Registered, by hand or from within a handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"

using namespace QYX_MsgQueueHelper;

namespace {

class MsgHandler : public testkit::BusTest {};

// Filled by the handlers and cleared first by each test that compares it. It needs no lock because
// the handlers run on the test's own thread while it pumps.
std::vector<std::string> g_calls;

int ConfigA(msgObject& msg) {
  g_calls.push_back("A:" + std::to_string(msg.wParam) + "," + std::to_string(msg.lParam));
  return 1;  // answers for every id, even those it does not own
}
bool ConfigB(msgObject& msg) {
  g_calls.push_back("B:" + std::to_string(msg.wParam));
  return false;
}
int RangeC(msgObject& msg) {
  g_calls.push_back("C:" + std::to_string(msg.message));
  return 0;
}
// Gives an explicit reply of -5 and a non-zero return of 1, so a test can tell which one wins.
int Replier(msgObject& msg) {
  QyxMsgHandler_ReplyMessage(-5);
  return 1;
}
int Answer9(msgObject&) { return 9; }

// Unregisters ConfigB while a message is being dispatched.
int Remover(msgObject&) {
  g_calls.push_back("R");
  QyxMsgHandler_UnregisterMsgHandle(0x10007, 0x10007, ConfigB);
  return 0;
}

// Holds one registration for a scope and removes it even when an ASSERT leaves the test early. One
// of fi and fb is set, which selects the matching overload in the destructor; the other overload
// would not find the entry, since the kind is part of the match.
struct Registered {
  Registered(unsigned first, unsigned last, QyxMsgHandleFunc f) : a(first), b(last), fi(f) {
    EXPECT_EQ(1, QyxMsgHandler_RegisterMsgHandle(first, last, f));
  }
  Registered(unsigned first, unsigned last, QyxMsgHandleFuncBool f) : a(first), b(last), fb(f) {
    EXPECT_EQ(1, QyxMsgHandler_RegisterMsgHandle(first, last, f));
  }
  ~Registered() {
    if (fi) QyxMsgHandler_UnregisterMsgHandle(a, b, fi);
    if (fb) QyxMsgHandler_UnregisterMsgHandle(a, b, fb);
  }
  unsigned a, b;
  QyxMsgHandleFunc fi = nullptr;
  QyxMsgHandleFuncBool fb = nullptr;
};

}  // namespace

TEST_F(MsgHandler, EveryCoveringHandlerGetsABroadcastInRegistrationOrder) {
  g_calls.clear();
  Registered a(0x10007, 0x10007, ConfigA);
  Registered b(0x10007, 0x10007, ConfigB);
  Registered c(0x2001, 0x2004, RangeC);
  EXPECT_GE(msgBroadpostThreadMsg(0x10007, 3, -1), 1);
  msgPostMsgToThread(testkit::AppThreadHandle(), 0x2003, 0, 0);
  msgPostMsgToThread(testkit::AppThreadHandle(), 0x2005, 0, 0);  // nobody's
  ASSERT_TRUE(testkit::PumpUntil([] { return g_calls.size() >= 3; }));
  // PumpUntil stops at three calls. This extra pump lets a wrongly delivered 0x2005 show up before
  // the comparison.
  testkit::Pump();
  // ConfigA's answer of 1 does not keep ConfigB from running. 0x2003 is 8195 in decimal.
  std::vector<std::string> expected = {"A:3,-1", "B:3", "C:8195"};
  EXPECT_EQ(expected, g_calls);
}

TEST_F(MsgHandler, AHandlerRemovedDuringDispatchIsNotCalledAfterwards) {
  g_calls.clear();
  Registered r(0x10007, 0x10007, Remover);
  // Registered without the guard because Remover takes it out. Being second, it is already in the
  // dispatch's snapshot when Remover runs.
  EXPECT_EQ(1, QyxMsgHandler_RegisterMsgHandle(0x10007, 0x10007, ConfigB));
  msgPostMsgToThread(testkit::AppThreadHandle(), 0x10007, 1, 0);
  testkit::Pump();
  EXPECT_EQ(std::vector<std::string>{"R"}, g_calls);
  EXPECT_EQ(0, QyxMsgHandler_UnregisterMsgHandle(0x10007, 0x10007, ConfigB));  // already gone
}

TEST_F(MsgHandler, RegistrationRefusesBadInput) {
  std::size_t before = qyxmsghandler::HandlerCount();
  EXPECT_EQ(0, QyxMsgHandler_RegisterMsgHandle(5, 4, ConfigA));
  // The cast picks an overload; a bare nullptr would fit all three equally well.
  EXPECT_EQ(0, QyxMsgHandler_RegisterMsgHandle(5, 5, static_cast<QyxMsgHandleFunc>(nullptr)));
  EXPECT_EQ(0, QyxMsgHandler_UnregisterMsgHandle(1, 2, ConfigA));
  EXPECT_EQ(before, qyxmsghandler::HandlerCount());
}

TEST_F(MsgHandler, SendReplyIsTheExplicitReplyElseTheFirstNonZeroAnswer) {
  struct Case {
    std::vector<QyxMsgHandleFunc> handlers;
    msgResult expected;
  };
  const std::vector<Case> cases = {
      {{RangeC, Answer9, ConfigA}, 9},  // first non-zero, whatever follows
      {{ConfigA, Replier}, -5},         // the explicit reply wins
      {{RangeC}, 0},                    // nobody answered
  };
  for (const Case& c : cases) {
    // The order in the vector becomes the registration order. In the first case the answers are 0,
    // 9 and 1, which gives 9.
    for (auto h : c.handlers) QyxMsgHandler_RegisterMsgHandle(0x7000, 0x7000, h);
    msgResult got = 0;
    // From a peer thread (a real cross-thread send), while the test pumps.
    testkit::Peer peer("app_Korvast");
    got = peer.SendFrom(testkit::AppThreadHandle(), 0x7000, 0, 0);
    EXPECT_EQ(c.expected, got);
    // And inline from the application thread itself.
    EXPECT_EQ(c.expected, msgSendMsgToThread(testkit::AppThreadHandle(), 0x7000, 0, 0));
    // Without this the next case would inherit these handlers, and the last one, which expects 0,
    // would get an answer from them.
    for (auto h : c.handlers) QyxMsgHandler_UnregisterMsgHandle(0x7000, 0x7000, h);
  }
  EXPECT_EQ(0, QyxMsgHandler_ReplyMessage(1));  // nothing is being dispatched
}

TEST_F(MsgHandler, NotificationsAreRecordedInOrderAndReachHandlers) {
  g_calls.clear();
  Registered c(1720, 1722, RangeC);
  const char url[] = "http://h/list.xml";
  EXPECT_EQ(1, QyxMsgHandler_NotifyApp(false, 1720, 0, 0));
  // No handler covers 1920, yet it is recorded and the call answers 1. sizeof counts the
  // terminator, so that byte is part of the extra data.
  EXPECT_EQ(1, QyxMsgHandler_NotifyAppEx(false, 1920, 0, 1, sizeof(url), url));
  EXPECT_EQ(1, QyxMsgHandler_NotifyApp(true, 1721, 2, 3));  // on the app thread: at once
  // 1721 ran inside the call, ahead of 1720, which is still queued.
  EXPECT_EQ(std::vector<std::string>{"C:1721"}, g_calls);
  testkit::Pump();
  std::vector<std::string> expected = {"C:1721", "C:1720"};
  EXPECT_EQ(expected, g_calls);
  // The record follows the order of the calls (1720, 1920, 1721), not the order in which the
  // handlers ran.
  auto notes = qyxmsghandler::NotificationSnapshot();
  ASSERT_EQ(3u, notes.size());
  EXPECT_EQ(1720u, notes[0].id);
  EXPECT_EQ(1920u, notes[1].id);
  EXPECT_EQ(1, notes[1].lParam);
  EXPECT_EQ(std::string(url, sizeof(url)), notes[1].extra);
  EXPECT_EQ(1721u, notes[2].id);
  EXPECT_TRUE(notes[2].sync);
  EXPECT_EQ(1u, qyxmsghandler::NotificationCount(1920));
  EXPECT_EQ(0, QyxMsgHandler_NotifyAppEx(false, 1, 0, 0, -1, url));
}

TEST_F(MsgHandler, NotificationFromAWorkerReachesTheAppThread) {
  g_calls.clear();
  Registered c(1821, 1821, RangeC);
  // The worker just queues the message and is joined before the pump, so the handler runs on this
  // thread.
  std::thread worker([] { QyxMsgHandler_NotifyApp(false, 1821, 0, 0); });
  worker.join();
  ASSERT_TRUE(testkit::PumpUntil([] { return !g_calls.empty(); }));
  EXPECT_EQ("C:1821", g_calls[0]);
}

TEST_F(MsgHandler, UnderTheManualClockAWaitAndALongTimerCompleteAtOnceInOrder) {
  // Static because the timer handler must convert to a plain function pointer and so cannot
  // capture locals.
  static std::vector<std::string> events;
  static std::uint64_t start = 0;
  events.clear();
  testkit::ManualClock clock;
  start = clock.Now();
  Registered t(TM_THREAD_TIMER, TM_THREAD_TIMER, [](msgObject& m) -> int {
    // Expiries of other timers arrive under the same message id; wParam tells them apart.
    if (m.wParam != 91110) return 0;
    events.push_back("timer@" + std::to_string(QYX_BaseHelper::qyxGetTickCount() - start));
    return 1;
  });
  ASSERT_TRUE(timerSetThreadTimer(91110, 60000));
  auto real0 = std::chrono::steady_clock::now();
  // Moves the manual clock to 5000 without a real wait. The next two steps bring it to 60000 and
  // 120000, the timer's first two expiries.
  msgGetCurrentThreadObject()->Dogsleep(5000);
  events.push_back("wait@" + std::to_string(clock.Now() - start));
  clock.AdvanceAndPump(55000);
  clock.AdvanceAndPump(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - real0, std::chrono::seconds(1));
  std::vector<std::string> expected = {"wait@5000", "timer@60000", "timer@120000"};
  EXPECT_EQ(expected, events);
  // Advance alone queues the expiry; the pump runs it.
  clock.Advance(60000);
  // The clock stands at 180000 and the third expiry is queued, but its handler has not run.
  EXPECT_EQ(3u, events.size());
  testkit::Pump();
  EXPECT_EQ(4u, events.size());
  timerKillThreadTimer(91110);
}

TEST_F(MsgHandler, PeersRecordPostsAndAnswerSendsFromScript) {
  testkit::Peer pentrow("Pentrow");
  pentrow.ScriptReply(0xB0002, 7);
  msgThread h = msgGetThreadByName("Pentrow");
  ASSERT_EQ(pentrow.Handle(), h);
  const char record[] = "autop";
  ASSERT_EQ(1, msgPostMsgToThreadEx(h, 0xB0001, 2, 0, sizeof(record), record));
  EXPECT_EQ(7, msgSendMsgToThread(h, 0xB0002, 0, 0));
  EXPECT_EQ(0, msgSendMsgToThread(h, 0xB0003, 0, 0));  // not scripted
  // The post does not wait for the peer, so its record must be awaited before element 0 is read.
  ASSERT_TRUE(pentrow.WaitForCount(0xB0001, 1));
  auto got = pentrow.MessagesWithId(0xB0001);
  EXPECT_EQ(2, got[0].wParam);
  EXPECT_EQ(std::string(record, sizeof(record)), got[0].extra);
  EXPECT_EQ(testkit::AppThreadHandle(), got[0].sender.thread);
  EXPECT_EQ("app_Velmora", got[0].sender.threadName);
  EXPECT_FALSE(got[0].sync);
  EXPECT_TRUE(pentrow.MessagesWithId(0xB0002)[0].sync);

  // A message "from" the peer carries the peer as its sender.
  static msgSender seen;
  Registered r(0x10201, 0x10201, [](msgObject& m) -> int {
    seen = m.GetSender();
    return 1;
  });
  ASSERT_EQ(1, pentrow.PostFrom(testkit::AppThreadHandle(), 0x10201, 1, 0));
  // A non-zero thread handle doubles as the sign that the handler has run.
  ASSERT_TRUE(testkit::PumpUntil([] { return seen.thread != 0; }));
  EXPECT_EQ(pentrow.Handle(), seen.thread);
  EXPECT_EQ("Pentrow", seen.threadName);
}
