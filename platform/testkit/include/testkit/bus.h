#pragma once
// Test kit for everything on the message bus.
//
//   class MyTest : public testkit::BusTest {};   // fresh root, app thread
//   TEST_F(MyTest, Works) {
//     testkit::ManualClock clock;                 // tick, timers, sleeps virtual
//     testkit::Peer pentrow("Pentrow");           // a sibling-process thread
//     pentrow.ScriptReply(0xB0002, 7);            // answers sends of 0xB0002
//     ...code under test posts to msgGetThreadByName("Pentrow")...
//     ASSERT_TRUE(pentrow.WaitForCount(0xB0001, 1));
//     pentrow.PostFrom(testkit::AppThreadHandle(), 0x10201, 0, 0);
//     ASSERT_TRUE(testkit::PumpUntil([&] { return seen; }));
//     clock.Advance(60000);                        // fires due timers, in order
//     testkit::Pump();                             // runs their expiries here
//   }
//
// The application thread is the test's own (main) thread, adopted as the
// message-handler library's application thread "app_Velmora"; tests pump it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qyx/clock.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"

namespace testkit {

// Make the calling thread the application thread (once per process; later
// calls from the same thread do nothing). BusTest does it in SetUp.
QYX_MsgQueueHelper::chThreadLocal* AdoptAppThread();
QYX_MsgQueueHelper::msgThread AppThreadHandle();

// Process what is pending on the application thread now (due timers
// included); returns the number of messages processed.
int Pump();
// Pump until cond() holds or timeoutMs of real time passed; the result of
// cond() at the end.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000);
// Wait (real time, bounded) without pumping until cond() holds.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Manual clock for the lifetime of the object (real time again after it).
class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  // Advance virtual time, firing due timers in order (their expiries are
  // queued on their threads; Pump() runs those of the application thread).
  void Advance(std::uint64_t ms);
  // Advance and pump the application thread after each timer that fell due.
  void AdvanceAndPump(std::uint64_t ms);
  std::uint64_t Now() const;
};

// One message as a peer received it.
struct PeerMessage {
  unsigned int id = 0;
  QYX_MsgQueueHelper::msgWParam wParam = 0;
  QYX_MsgQueueHelper::msgLParam lParam = 0;
  std::string extra;
  QYX_MsgQueueHelper::msgSender sender;
  bool sync = false;
};

// A named message thread standing for a thread of a sibling process
// ("app_Dulmeth", "app_Malvek0", "app_Korvast", "Pentrow" ...). It runs on a
// thread of its own, records every message posted or sent to it, answers
// sends with scripted replies (0 when none is scripted) and posts messages
// "from" itself.
class Peer {
 public:
  explicit Peer(const std::string& name);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  const std::string& Name() const { return name_; }
  QYX_MsgQueueHelper::msgThread Handle() const;

  // Answer sends of this id with value.
  void ScriptReply(unsigned int id, QYX_MsgQueueHelper::msgResult value);
  // Answer sends (and see posts) of this id with fn, run on the peer's thread.
  void OnMessage(unsigned int id, std::function<QYX_MsgQueueHelper::msgResult(const PeerMessage&)> fn);

  std::vector<PeerMessage> Messages() const;
  std::vector<PeerMessage> MessagesWithId(unsigned int id) const;
  std::size_t Count(unsigned int id) const;
  void Clear();
  // Wait (real time, bounded) until count messages with this id arrived.
  bool WaitForCount(unsigned int id, std::size_t count, int timeoutMs = 5000) const;

  // Post / send from the peer's own thread (the receiver sees the peer as
  // sender). PostFrom returns the post result; SendFrom the reply.
  int PostFrom(QYX_MsgQueueHelper::msgThread target, unsigned int id, QYX_MsgQueueHelper::msgWParam w,
               QYX_MsgQueueHelper::msgLParam l, const std::string& extra = std::string());
  QYX_MsgQueueHelper::msgResult SendFrom(QYX_MsgQueueHelper::msgThread target, unsigned int id,
                                         QYX_MsgQueueHelper::msgWParam w, QYX_MsgQueueHelper::msgLParam l,
                                         const std::string& extra = std::string());
  // Run fn on the peer's thread and wait for it.
  void RunOnPeer(const std::function<void()>& fn);

 private:
  class Thread;
  std::string name_;
  std::unique_ptr<Thread> thread_;
};

// Fixture: fresh temporary root (from the test main), the application thread
// adopted with an empty queue and no timers, real time, an empty
// notification record and the default send time-out.
class BusTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Reset the application thread between tests (BusTest does it): drop what is
// queued, kill its timers.
void ResetAppThread();

}  // namespace testkit
