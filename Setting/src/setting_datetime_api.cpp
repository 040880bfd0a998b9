// The exported date and time functions: the format types and the two texts
// the call history and the text messages show.
#include <cstdio>
#include <ctime>

#include "Setting/datetime.h"
#include "Setting/setting_api.h"
#include "drimmel/drimmel.h"
#include "qyx/trace.h"

namespace {

constexpr std::size_t kPartBuffer = 261;

// The date part by the date format type; "" for a type outside 0-6.
std::string DateText(const tm& t) {
  const int type = Setting_GetCurDateFormatType();
  const int day = t.tm_mday;
  const int month = t.tm_mon + 1;
  const int year = t.tm_year + 1900;
  const int weekday = t.tm_wday;
  char buffer[kPartBuffer] = {0};
  switch (type) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%s %s %02d", GetWeeday(weekday).c_str(), GetMonth(month).c_str(), day);
      break;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%02d-%s-%d", day, GetMonth(month).c_str(), year);
      break;
    case 2:
      std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d", year, month, day);
      break;
    case 3:
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d", day, month, year);
      break;
    case 4:
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d", month, day, year % 100);
      break;
    case 5:
      std::snprintf(buffer, sizeof buffer, "%02d %s %d", day, GetMonth(month).c_str(), year);
      break;
    case 6:
      std::snprintf(buffer, sizeof buffer, "%s %02d %s", GetWeeday(weekday).c_str(), day, GetMonth(month).c_str());
      break;
    default:
      break;
  }
  return buffer;
}

// 12-hour form: the hour shown and whether it is after noon.
void TwelveHour(int hour, int* shown, bool* pm) {
  if (hour == 0) {
    *shown = 12;
    *pm = false;
  } else if (hour < 12) {
    *shown = hour;
    *pm = false;
  } else if (hour == 12) {
    *shown = 12;
    *pm = true;
  } else {
    *shown = hour - 12;
    *pm = true;
  }
}

bool BreakDown(long value, tm* out) {
  const time_t t = static_cast<time_t>(value);
  tzset();  // follow a changed zone as localtime() would
  return localtime_r(&t, out) != nullptr;
}

// Local midnight days away from the local day of t (mktime walks over
// month ends and daylight-saving changes).
time_t LocalMidnight(const tm& day, int offsetDays) {
  tm m = day;
  m.tm_hour = 0;
  m.tm_min = 0;
  m.tm_sec = 0;
  m.tm_mday += offsetDays;
  m.tm_isdst = -1;
  return mktime(&m);
}

}  // namespace

extern "C" int Setting_GetCurDateFormatType() {
  NS_SETTING::DateAndTimeFormatData data;
  if (!NS_SETTING::CDateAndTimeController::GetInstance()->GetDateAndTimeFormat(&data)) return -1;
  return data.iDateFormatType;
}

extern "C" int Setting_GetCurTimeFormatType() {
  NS_SETTING::DateAndTimeFormatData data;
  if (!NS_SETTING::CDateAndTimeController::GetInstance()->GetDateAndTimeFormat(&data)) return -1;
  return data.iTimeFormatType;
}

extern "C" std::string Setting_Time2String(long time, const std::string& separator) {
  std::string result;
  tm local{};
  if (!BreakDown(time, &local)) return result;
  result += DateText(local);

  char buffer[kPartBuffer] = {0};
  switch (Setting_GetCurTimeFormatType()) {
    case 0: {
      int hour = 0;
      bool pm = false;
      TwelveHour(local.tm_hour, &hour, &pm);
      std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %s", hour, local.tm_min, local.tm_sec, pm ? "PM" : "AM");
      break;
    }
    case 1:
      std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
      break;
    default:
      break;
  }
  result += separator;
  result += buffer;
  return result;
}

extern "C" std::string Setting_CallLogTime2String(long time, const std::string& /*separator*/) {
  tm local{};
  if (!BreakDown(time, &local)) {
    qyxTrace(3, "Setting_CallLogTime2String tmLocal == NULL");
    return "XXXX-XX-XX XX:XX:XX";
  }

  char shortTime[kPartBuffer] = {0};
  const int timeType = Setting_GetCurTimeFormatType();
  if (timeType == 0) {
    int hour = 0;
    bool pm = false;
    TwelveHour(local.tm_hour, &hour, &pm);
    std::snprintf(shortTime, sizeof shortTime, "%02d:%02d %s", hour, local.tm_min, pm ? "PM" : "AM");
  } else {
    if (timeType != 1) qyxTrace(3, "Setting_CallLogTime2String Invalid format!");
    std::snprintf(shortTime, sizeof shortTime, "%02d:%02d", local.tm_hour, local.tm_min);
  }

  // Days are the local calendar days of the device clock, so a call just
  // after local midnight is "Today" in any zone and a day of 23 or 25 hours
  // is still one day.
  tm today{};
  const time_t now = netGetLocalTime();
  if (!BreakDown(static_cast<long>(now), &today)) return DateText(local);
  const time_t value = static_cast<time_t>(time);
  const time_t startToday = LocalMidnight(today, 0);
  const time_t startTomorrow = LocalMidnight(today, 1);
  const time_t startYesterday = LocalMidnight(today, -1);
  const time_t startWeek = LocalMidnight(today, -7);

  static const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  if (value >= startToday && value < startTomorrow) return std::string("Today ") + shortTime;
  if (value >= startYesterday && value < startToday) return std::string("Yesterday ") + shortTime;
  if (value >= startWeek && value < startYesterday && local.tm_wday >= 0 && local.tm_wday <= 6)
    return std::string(kWeekdays[local.tm_wday]) + " " + shortTime;
  return DateText(local);
}
