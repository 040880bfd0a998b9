// The stopwatch on the manual clock.
#include "Glavin/timepiece.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "qyx/clock.h"
#include "testkit/qt_app.h"

namespace {

// Runs the stopwatch on a clock that moves only when told to, so elapsed times are exact and no
// test has to wait. The manual clock is a global switch, set before each test and taken back after
// it. A step moves the clock first and then calls the timer slot, which brings the text up to
// date.
class Stopwatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    qyx::SetManualClock(true);
    qyx::AdvanceClock(100000);
  }
  void TearDown() override { qyx::SetManualClock(false); }
  static QString After(QTimePiece& watch, std::uint64_t ms) {
    qyx::AdvanceClock(ms);
    // The slot is called by name and, within one thread, directly, so the text is current when it
    // is read.
    QMetaObject::invokeMethod(&watch, "OnFlashTimer");
    return watch.text();
  }
};

TEST_F(Stopwatch, ShowsMinutesThenHours) {
  QTimePiece watch(nullptr);
  EXPECT_EQ(watch.text(), "00 : 00");
  EXPECT_EQ(watch.alignment(), Qt::AlignCenter);
  EXPECT_FALSE(watch.IsTimerStart());
  watch.StartTimer();
  EXPECT_TRUE(watch.IsTimerStart());
  EXPECT_EQ(watch.FlashTimer()->interval(), 1000);
  EXPECT_EQ(After(watch, 59000), "00 : 59");
  // 59 s and 2 s make 61 s, shown as 01 : 01; the hour part appears once an hour is reached.
  EXPECT_EQ(After(watch, 2000), "01 : 01");
  EXPECT_EQ(After(watch, 3600000), "01 : 01 : 01");
  unsigned h = 9, m = 9, s = 9;
  watch.GetTime(h, m, s);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(m, 1u);
  EXPECT_EQ(s, 1u);
  watch.StartTimer();
  watch.GetTime(h, m, s);
  EXPECT_EQ(h + m + s, 0u) << "a start counts from zero";
}

TEST_F(Stopwatch, PauseAndResumeKeepTheTime) {
  QTimePiece watch(nullptr);
  watch.StartTimer();
  EXPECT_EQ(After(watch, 10000), "00 : 10");
  watch.PauseTimer();
  EXPECT_TRUE(watch.IsTimerPause());
  EXPECT_FALSE(watch.IsTimerStart());
  // These 30 s pass during the pause and must not count: 10 s before it and 1 s after it give 11.
  qyx::AdvanceClock(30000);
  watch.PauseTimer();  // keeps the first pause
  watch.StopTimer();   // paused: nothing
  EXPECT_EQ(watch.text(), "00 : 10");
  EXPECT_TRUE(watch.IsTimerPause());
  watch.StartTimer();
  EXPECT_FALSE(watch.IsTimerPause());
  EXPECT_EQ(After(watch, 1000), "00 : 11");
  watch.StopTimer();
  EXPECT_EQ(watch.text(), "00 : 00");
}

TEST_F(Stopwatch, SetTimeLimitsAndCountsOn) {
  QTimePiece watch(nullptr);
  // Minutes and seconds are each cut to 59 without carrying over.
  watch.SetTime(0, 75, 80);
  EXPECT_EQ(watch.text(), "59 : 59");
  watch.StartTimer();  // a start counts from zero again
  watch.SetTime(0, 75, 80);
  EXPECT_EQ(After(watch, 1000), "01 : 00 : 00");
  watch.SetTime(2, 3, 4);
  EXPECT_EQ(watch.text(), "02 : 03 : 04");
  watch.SetTime(100, 0, 0);
  EXPECT_EQ(watch.text(), "100 : 00 : 00");
}

}  // namespace
