#pragma once
// Shared set-up of the settings tests: a fresh root (from the test main), the
// configuration store, the device stand-in, traces and notifications cleared,
// every controller released, and a time zone the test chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Setting/datetime.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"

namespace settingtest {

// Sets TZ for the lifetime of the object and puts the old value back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// A local time in the zone in force.
inline time_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return mktime(&t);
}

inline void Set(const std::string& key, const std::string& value) {
  ASSERT_GE(kolbrin_TestSetValue(key, value), 0) << key;
}

class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    drimmel_test::Reset();
    qyx::TraceClear();
    qyxmsghandler::NotificationClear();
    NS_SETTING::CDateAndTimeController::ReleaseInstance();
  }
  void TearDown() override { NS_SETTING::CDateAndTimeController::ReleaseInstance(); }
};

}  // namespace settingtest
