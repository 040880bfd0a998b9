// The date and time texts of list rows and detail pages.
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Setting/setting_api.h"
#include "setting_test_support.h"

namespace {

using settingtest::Local;
using settingtest::Set;

// Seconds, in the type of the times they are added to.
constexpr time_t kMinute = 60;
constexpr time_t kHour = 60 * kMinute;
constexpr time_t kDay = 24 * kHour;

class TimeTextTest : public settingtest::SettingTest {
 protected:
  void Formats(int date, int time) {
    Set("LocalTimeDateFormatType", std::to_string(date));
    Set("LocalTimeTimeFormatType", std::to_string(time));
  }
};

TEST_F(TimeTextTest, DateTypesOnTuesdayFifthOfMarch) {
  settingtest::ZoneGuard zone("UTC0");
  const long t = Local(2013, 3, 5, 15, 7, 9);
  const struct {
    int type;
    const char* text;
  } cases[] = {
      {0, "Tue Mar 05 15:07:09"}, {1, "05-Mar-2013 15:07:09"},
      {2, "2013-03-05 15:07:09"}, {3, "05/03/2013 15:07:09"},
      {4, "03/05/13 15:07:09"},   {5, "05 Mar 2013 15:07:09"},
      {6, "Tue 05 Mar 15:07:09"}, {7, " 15:07:09"},
      {-1, " 15:07:09"},
  };
  for (const auto& c : cases) {
    Formats(c.type, 1);
    EXPECT_EQ(Setting_Time2String(t, " "), c.text) << "date type " << c.type;
  }
  Formats(4, 1);
  EXPECT_EQ(Setting_Time2String(Local(2009, 3, 5, 1, 2, 3), "|"), "03/05/9|01:02:03");
}

TEST_F(TimeTextTest, TwelveHourFormAndMissingTime) {
  settingtest::ZoneGuard zone("UTC0");
  const struct {
    int hour;
    const char* text;
  } cases[] = {
      {0, "2013-03-05 12:07:09 AM"},  {1, "2013-03-05 01:07:09 AM"},  {11, "2013-03-05 11:07:09 AM"},
      {12, "2013-03-05 12:07:09 PM"}, {13, "2013-03-05 01:07:09 PM"}, {23, "2013-03-05 11:07:09 PM"},
  };
  Formats(2, 0);
  for (const auto& c : cases) EXPECT_EQ(Setting_Time2String(Local(2013, 3, 5, c.hour, 7, 9), " "), c.text);
  Formats(2, 2);
  EXPECT_EQ(Setting_Time2String(Local(2013, 3, 5, 15, 7, 9), " "), "2013-03-05 ");
  Formats(9, 9);
  EXPECT_EQ(Setting_Time2String(Local(2013, 3, 5, 15, 7, 9), "-"), "-");
}

TEST_F(TimeTextTest, FormatTypesFollowTheStoreAtEachCall) {
  EXPECT_EQ(Setting_GetCurDateFormatType(), 0);  // the store's defaults
  EXPECT_EQ(Setting_GetCurTimeFormatType(), 1);
  Formats(5, 0);
  EXPECT_EQ(Setting_GetCurDateFormatType(), 5);
  EXPECT_EQ(Setting_GetCurTimeFormatType(), 0);
}

TEST_F(TimeTextTest, NamesOfDaysAndMonths) {
  EXPECT_EQ(GetWeeday(0), "Sun");
  EXPECT_EQ(GetWeeday(6), "Sat");
  EXPECT_EQ(GetWeeday(7), "");
  EXPECT_EQ(GetWeeday(-1), "");
  EXPECT_EQ(GetMonth(1), "Jan");
  EXPECT_EQ(GetMonth(12), "Dec");
  EXPECT_EQ(GetMonth(0), "");
  EXPECT_EQ(GetMonth(13), "");
}

// Rows at the local midnight D of the device clock's day and around it.
TEST_F(TimeTextTest, CallLogRowsByLocalDay) {
  settingtest::ZoneGuard zone("UTC0");
  Formats(2, 1);
  const time_t d = Local(2013, 3, 5);  // a Tuesday
  drimmel_test::SetLocalTime(d + 15 * kHour);
  const struct {
    long offset;
    const char* text;
  } cases[] = {
      {0, "Today 00:00"},          {86399, "Today 23:59"},   {-1, "Yesterday 23:59"},
      {-86400, "Yesterday 00:00"}, {-86401, "Sunday 23:59"}, {-604800, "Tuesday 00:00"},
      {-604801, "2013-02-25"},     {86400, "2013-03-06"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Setting_CallLogTime2String(d + c.offset, " "), c.text) << "offset " << c.offset;
  // The twelve-hour short time.
  Formats(2, 0);
  EXPECT_EQ(Setting_CallLogTime2String(d + 15 * kHour + 7 * kMinute, "x"), "Today 03:07 PM");
  EXPECT_EQ(Setting_CallLogTime2String(d + 7 * kMinute, "x"), "Today 12:07 AM");
  EXPECT_EQ(Setting_CallLogTime2String(d + 12 * kHour, "x"), "Today 12:00 PM");
  // Outside the week with a date type that has no text.
  Formats(7, 1);
  EXPECT_EQ(Setting_CallLogTime2String(d - 10 * kDay, " "), "");
}

TEST_F(TimeTextTest, CallJustAfterLocalMidnightEastOfGreenwichIsToday) {
  // Eight hours east: 00:30 local is 16:30 UTC of the day before, which a cut
  // at UTC midnight would call yesterday.
  settingtest::ZoneGuard zone("CST-8");
  Formats(2, 1);
  const time_t d = Local(2013, 3, 5);
  drimmel_test::SetLocalTime(d + 10 * kHour);
  EXPECT_EQ(Setting_CallLogTime2String(d + 30 * kMinute, " "), "Today 00:30");
  EXPECT_EQ(Setting_CallLogTime2String(d - 30 * kMinute, " "), "Yesterday 23:30");
}

TEST_F(TimeTextTest, ShortDaylightSavingDayIsOneDay) {
  // Central Europe moved its clocks forward on 31 March 2013: that day has
  // 23 hours.
  settingtest::ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Formats(2, 1);
  const time_t today = Local(2013, 4, 1);
  const time_t shortDay = Local(2013, 3, 31);
  ASSERT_EQ(today - shortDay, 23 * kHour);
  drimmel_test::SetLocalTime(today + 9 * kHour);
  EXPECT_EQ(Setting_CallLogTime2String(shortDay, " "), "Yesterday 00:00");
  EXPECT_EQ(Setting_CallLogTime2String(today - 1, " "), "Yesterday 23:59");
  EXPECT_EQ(Setting_CallLogTime2String(shortDay - 1, " "), "Saturday 23:59");
}

TEST_F(TimeTextTest, UnknownTimeTypeGivesTwentyFourHourShortTimeWithTrace) {
  settingtest::ZoneGuard zone("UTC0");
  Formats(2, 2);
  const time_t d = Local(2013, 3, 5);
  drimmel_test::SetLocalTime(d + 3600);
  EXPECT_EQ(Setting_CallLogTime2String(d + 15 * kHour + 7 * kMinute, " "), "Today 15:07");
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace, "Setting_CallLogTime2String Invalid format!"), 1u);
}

TEST_F(TimeTextTest, TimeThatCannotBeBrokenDown) {
  // Far beyond any year a broken-down time can hold.
  const long huge = static_cast<long>(0x7fffffffffffffffLL);
  EXPECT_EQ(Setting_Time2String(huge, " "), "");
  EXPECT_EQ(Setting_CallLogTime2String(huge, " "), "XXXX-XX-XX XX:XX:XX");
  EXPECT_TRUE(qyx::TraceContains("Setting_CallLogTime2String tmLocal == NULL"));
}

// The call history formats its rows on a worker too: texts made on several
// threads at once, the controller made by whichever comes first.
TEST_F(TimeTextTest, TextsFromSeveralThreadsAtOnce) {
  settingtest::ZoneGuard zone("UTC0");
  Formats(2, 1);
  const time_t d = Local(2013, 3, 5);
  drimmel_test::SetLocalTime(d + 3600);
  NS_SETTING::CDateAndTimeController::ReleaseInstance();
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::vector<int> wrong(4, 0);
  for (int n = 0; n < 4; ++n)
    threads.emplace_back([&, n] {
      for (int i = 0; i < 100; ++i) {
        if (Setting_CallLogTime2String(d + 60, " ") != "Today 00:01") ++wrong[n];
        if (Setting_Time2String(d - 30 * kDay, " ") != "2013-02-03 00:00:00") ++wrong[n];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
