// One-shot timers that deliver a value.
#include <Glavin/datatimer.h>
#include <gtest/gtest.h>
#include <testkit/qt_app.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "qyx/trace.h"

// The slot's receiver. Values are kept under a lock: a receiver living in
// another thread writes them there.
class ValueSink : public QObject {
  Q_OBJECT

 public:
  // Remembers the creating thread, because goHome has to know where to return after moveToThread
  // has changed the sink's affinity.
  ValueSink() : m_home(QThread::currentThread()) {}

  // Fulfilled once the sink has moved back to the thread that made it.
  std::future<void> HomeComing() { return m_movedHome.get_future(); }

  // Hands out a copy made under the lock, so a test can index or count the result while another
  // thread is still appending.
  std::vector<QVariant> Values() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
  }
  std::size_t Count() const { return Values().size(); }
  Qt::HANDLE LastThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread;
  }

 public Q_SLOTS:
  // Value and thread id are stored under the same lock. Once Count() has reported a value,
  // LastThread() therefore gives the thread that delivered it.
  void onValue(const QVariant& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.push_back(value);
    m_thread = QThread::currentThreadId();
  }

  // Run in the sink's current thread: back to the thread that made it.
  void goHome() {
    // Qt lets an object be pushed out of its current thread, not pulled from another one, so this
    // slot must run in the thread the sink lives in at that moment.
    moveToThread(m_home);
    // Set after the move: whoever waits on the future may delete the sink as soon as it is ready.
    // A promise accepts one value, so goHome can succeed once per sink.
    m_movedHome.set_value();
  }

 private:
  QThread* m_home;
  std::promise<void> m_movedHome;
  mutable std::mutex m_mutex;
  std::vector<QVariant> m_values;
  Qt::HANDLE m_thread = nullptr;
};

// Deletes the timer that calls it, from inside its own signal.
class TimerKiller : public QObject {
  Q_OBJECT

 public:
  // Kept in the receiver and not in the timer, so it can still be read after the timer is gone.
  int calls = 0;

 public Q_SLOTS:
  void onValue(const QVariant&) {
    ++calls;
    // sender() is valid only while a directly connected slot runs. After this line the emitting
    // code returns into a timer that no longer exists, which is the situation under test.
    delete sender();
  }
};

namespace {

// Counts the timers parented to the calling thread's event dispatcher. Without a dispatcher the
// result is -1, which differs from a true zero and so fails the comparisons with 0.
int PendingTimers() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  return dispatcher ? dispatcher->findChildren<QDataSingleShotTimer*>().size() : -1;
}

class DataTimerTest : public ::testing::Test {
 protected:
  // The application comes first, since the main thread's dispatcher depends on it. The tests
  // compare absolute timer counts, so a timer left by an earlier test has to stop this one here.
  // Clearing the trace keeps old messages out of TraceContains.
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    ASSERT_EQ(PendingTimers(), 0);
    qyx::TraceClear();
  }
  void TearDown() override { testkit::ProcessPendingEvents(); }

  // Lets the event loop pass until a zero timer started now has fired: every
  // zero timer started before it has had its turn too.
  static void PassEventLoop() {
    // The sentinel lives on the stack, so the loop must run until its value has arrived. A failed
    // assertion leaves this helper only; the calling test goes on.
    ValueSink sentinel;
    QDataTimer::singleShot(0, &sentinel, SLOT(onValue(QVariant)), QVariant());
    ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return sentinel.Count() == 1; }, 5000));
  }
};

// The first wait ends at the first delivery. The extra pass of the event loop then gives a
// repeating timer the chance to deliver again, which would raise the count to 2.
TEST_F(DataTimerTest, ZeroDelayDeliversTheValueOnceAndLeavesNothing) {
  ValueSink sink;
  QDataTimer::singleShot(0, &sink, SLOT(onValue(QVariant)), QVariant(42));
  EXPECT_EQ(PendingTimers(), 1);
  EXPECT_EQ(sink.Count(), 0u);  // not before the event loop runs
  ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return sink.Count() == 1; }, 5000));
  EXPECT_EQ(PendingTimers(), 0);
  PassEventLoop();
  ASSERT_EQ(sink.Count(), 1u);
  EXPECT_EQ(sink.Values()[0], QVariant(42));
  EXPECT_EQ(PendingTimers(), 0);
}

// The values are counted and not compared by position, so the test demands one delivery of each
// but no order between two timers with the same delay.
TEST_F(DataTimerTest, TwoPendingCallsDeliverBothValuesEachOnce) {
  ValueSink sink;
  QDataTimer::singleShot(0, &sink, SLOT(onValue(QVariant)), QVariant(QString("first")));
  QDataTimer::singleShot(0, &sink, SLOT(onValue(QVariant)), QVariant(2));
  EXPECT_EQ(PendingTimers(), 2);
  ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return sink.Count() == 2; }, 5000));
  PassEventLoop();
  std::vector<QVariant> got = sink.Values();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::count(got.begin(), got.end(), QVariant(QString("first"))), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), QVariant(2)), 1);
  EXPECT_EQ(PendingTimers(), 0);
}

TEST_F(DataTimerTest, ValueComesAfterTheDelay) {
  ValueSink sink;
  QElapsedTimer clock;
  // Started before the timer, so the measured time includes the timer's whole wait. Five per cent
  // off 60 ms gives 57 ms, and the limit of 55 leaves 2 ms for rounding.
  clock.start();
  QDataTimer::singleShot(60, &sink, SLOT(onValue(QVariant)), QVariant(7));
  ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return sink.Count() == 1; }, 5000));
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_GE(clock.elapsed(), 55);
  EXPECT_EQ(PendingTimers(), 0);
}

// One call for each refused argument. The count is taken before the event loop runs, so a timer
// that was created and quietly removed later would still be noticed.
TEST_F(DataTimerTest, MissingReceiverOrSlotOrNegativeDelayCreatesNothing) {
  ValueSink sink;
  QDataTimer::singleShot(0, nullptr, SLOT(onValue(QVariant)), QVariant(1));
  QDataTimer::singleShot(0, &sink, nullptr, QVariant(1));
  QDataTimer::singleShot(-5, &sink, SLOT(onValue(QVariant)), QVariant(1));
  EXPECT_EQ(PendingTimers(), 0);
  PassEventLoop();
  EXPECT_EQ(sink.Count(), 0u);
}

TEST_F(DataTimerTest, ReceiverDeletedFirstGetsNothingAndTheTimerStillGoes) {
  auto* sink = new ValueSink;
  QDataTimer::singleShot(0, sink, SLOT(onValue(QVariant)), QVariant(5));
  // The timer hangs on the dispatcher and not on the receiver, so it outlives this delete. Qt
  // drops the connection with the receiver, and the timer still has to fire and remove itself.
  delete sink;
  EXPECT_EQ(PendingTimers(), 1);
  PassEventLoop();
  EXPECT_EQ(PendingTimers(), 0);
}

TEST_F(DataTimerTest, TimerDeletedBeforeItFiresCallsNothing) {
  ValueSink sink;
  QDataTimer::singleShot(0, &sink, SLOT(onValue(QVariant)), QVariant(5));
  // The pending timer is looked up under the dispatcher, the same place PendingTimers counts. The
  // size check must precede the access to timers[0].
  QList<QDataSingleShotTimer*> timers =
      QAbstractEventDispatcher::instance()->findChildren<QDataSingleShotTimer*>();
  ASSERT_EQ(timers.size(), 1);
  delete timers[0];
  PassEventLoop();
  EXPECT_EQ(sink.Count(), 0u);
}

TEST_F(DataTimerTest, SlotThatDeletesTheTimerItselfIsCalledOnce) {
  TimerKiller killer;
  QDataTimer::singleShot(0, &killer, SLOT(onValue(QVariant)), QVariant(1));
  PassEventLoop();
  EXPECT_EQ(killer.calls, 1);
  EXPECT_EQ(PendingTimers(), 0);
}

TEST_F(DataTimerTest, ReceiverInAnotherThreadGetsTheValueThere) {
  // Every hand-over between the threads is also made visible through
  // std::promise, so that thread checkers see what Qt's own queues order.
  QThread worker;
  std::promise<void> loopReady;
  // The lambda has no context object, so it runs directly in the worker thread. Waiting for the
  // promise guarantees that the worker has started before the sink is moved there.
  QObject::connect(&worker, &QThread::started, [&] { loopReady.set_value(); });
  worker.start();
  loopReady.get_future().wait();
  auto* sink = new ValueSink;
  std::future<void> home = sink->HomeComing();
  // Allowed because the sink has no parent and still belongs to the calling thread. From here on
  // its slots run in the worker.
  sink->moveToThread(&worker);

  // The timer is created in the test's thread and counted there, while the slot call crosses to
  // the worker. That is why this thread has to process events although the receiver lives
  // elsewhere.
  QDataTimer::singleShot(0, sink, SLOT(onValue(QVariant)), QVariant(QString("far")));
  ASSERT_TRUE(testkit::ProcessEventsUntil([&] { return sink->Count() == 1; }, 5000));
  EXPECT_EQ(sink->Values()[0], QVariant(QString("far")));
  EXPECT_NE(sink->LastThread(), QThread::currentThreadId());
  EXPECT_EQ(PendingTimers(), 0);

  // Queued, so that goHome runs in the worker, the thread that owns the sink at this point. A
  // direct call would try to move it from the wrong thread.
  QMetaObject::invokeMethod(sink, "goHome", Qt::QueuedConnection);
  ASSERT_EQ(home.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Deleted once the sink is back in this thread and the worker has finished with it. The worker
  // must then be stopped and waited for, because destroying a running QThread aborts the program.
  delete sink;
  worker.quit();
  ASSERT_TRUE(worker.wait(5000));
}

TEST_F(DataTimerTest, ThreadWithoutEventLoopCreatesNothing) {
  ValueSink sink;
  // A bare std::thread that has made no Qt event loop has no dispatcher to hold the timer. The
  // call is expected to leave a trace message and no timer.
  std::thread plain([&] { QDataTimer::singleShot(0, &sink, SLOT(onValue(QVariant)), QVariant(1)); });
  // Joined before the trace and the sink are examined, so the call has ended by then.
  plain.join();
  EXPECT_TRUE(qyx::TraceContains("no event loop"));
  PassEventLoop();
  EXPECT_EQ(sink.Count(), 0u);
}

// The parent owns the timer and deletes it at the end of the test. inherits() proves the base
// class, className() that the type has a meta-object of its own.
TEST_F(DataTimerTest, DataTimerIsAPlainTimerOnItsParent) {
  QObject parent;
  auto* timer = new QDataTimer(&parent);
  EXPECT_EQ(timer->parent(), &parent);
  EXPECT_TRUE(timer->inherits("QTimer"));
  EXPECT_STREQ(timer->metaObject()->className(), "QDataTimer");
  qDeleteInEventHandler(nullptr);
}

}  // namespace

#include "datatimer_test.moc"
