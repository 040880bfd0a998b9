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
std::string DateText(const tm& t, int type) {
  const int day = t.tm_mday;
  const int month = t.tm_mon + 1;
  const int year = t.tm_year + 1900;
  const int weekday = t.tm_wday;
  char buffer[kPartBuffer] = {0};
  switch (type) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%s %s %02d", GetWeeday(weekday).c_str(), GetMonth(month).c_str(),
                    day);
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
      std::snprintf(buffer, sizeof buffer, "%s %02d %s", GetWeeday(weekday).c_str(), day,
                    GetMonth(month).c_str());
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

// The local broken-down time (the caller has run tzset, so a changed zone is
// followed as localtime() would).
bool BreakDown(long value, tm* out) {
  const time_t t = static_cast<time_t>(value);
  return localtime_r(&t, out) != nullptr;
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian), so two
// local dates compare by whole calendar days whatever their length.
long DayNumber(const tm& t) {
  long y = t.tm_year + 1900L;
  const long m = t.tm_mon + 1L;
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Both format types in one read of the controller (-1 each without one).
NS_SETTING::DateAndTimeFormatData Formats() {
  NS_SETTING::DateAndTimeFormatData data;
  NS_SETTING::CDateAndTimeController::GetInstance()->GetDateAndTimeFormat(&data);
  return data;
}

}  // namespace

extern "C" int Setting_GetCurDateFormatType() { return Formats().iDateFormatType; }

extern "C" int Setting_GetCurTimeFormatType() { return Formats().iTimeFormatType; }

std::string Setting_Time2String(long time, const std::string& separator) {
  std::string result;
  tzset();
  tm local{};
  if (!BreakDown(time, &local)) return result;
  const NS_SETTING::DateAndTimeFormatData formats = Formats();
  result += DateText(local, formats.iDateFormatType);

  char buffer[kPartBuffer] = {0};
  switch (formats.iTimeFormatType) {
    case 0: {
      int hour = 0;
      bool pm = false;
      TwelveHour(local.tm_hour, &hour, &pm);
      std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %s", hour, local.tm_min, local.tm_sec,
                    pm ? "PM" : "AM");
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

std::string Setting_CallLogTime2String(long time, const std::string& /*separator*/) {
  tzset();
  tm local{};
  if (!BreakDown(time, &local)) {
    qyxTrace(3, "Setting_CallLogTime2String tmLocal == NULL");
    return "XXXX-XX-XX XX:XX:XX";
  }

  const NS_SETTING::DateAndTimeFormatData formats = Formats();
  char shortTime[kPartBuffer] = {0};
  if (formats.iTimeFormatType == 0) {
    int hour = 0;
    bool pm = false;
    TwelveHour(local.tm_hour, &hour, &pm);
    std::snprintf(shortTime, sizeof shortTime, "%02d:%02d %s", hour, local.tm_min, pm ? "PM" : "AM");
  } else {
    if (formats.iTimeFormatType != 1) qyxTrace(3, "Setting_CallLogTime2String Invalid format!");
    std::snprintf(shortTime, sizeof shortTime, "%02d:%02d", local.tm_hour, local.tm_min);
  }

  // Days are the local calendar days of the device clock, so a call just
  // after local midnight is "Today" in any zone and a day of 23 or 25 hours
  // is still one day.
  tm today{};
  if (!BreakDown(static_cast<long>(netGetLocalTime()), &today))
    return DateText(local, formats.iDateFormatType);
  const long daysAgo = DayNumber(today) - DayNumber(local);

  static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  if (daysAgo == 0) return std::string("Today ") + shortTime;
  if (daysAgo == 1) return std::string("Yesterday ") + shortTime;
  if (daysAgo >= 2 && daysAgo <= 7 && local.tm_wday >= 0 && local.tm_wday <= 6)
    return std::string(kWeekdays[local.tm_wday]) + " " + shortTime;
  return DateText(local, formats.iDateFormatType);
}
