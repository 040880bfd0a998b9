// Backlight: backLight.xml rows, the event list and the levels and times the
// device sees, driven by real thread timers under the manual clock on the
// application thread.
#include "backlight/backlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backlight/backlight_manager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/clock.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"

namespace {

const char kXmlPath[] = "/phone/resource/device-res/backLight/backLight.xml";

// The rows of the edge cases: reset {5, 1, 0}, talk {1, 1, -1},
// lighten {3, 1, 10000}, plus account and network for equal priorities.
const char kStandardXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<backlight>\n"
    "  <event eventname=\"reset\" priority=\"5\" initlight=\"1\" time=\"0\"/>\n"
    "  <event eventname=\"talk\" priority=\"1\" initlight=\"1\" time=\"-1\"/>\n"
    "  <event eventname=\"lighten\" priority=\"3\" initlight=\"1\" time=\"10000\"/>\n"
    "  <event eventname=\"account\" priority=\"2\" initlight=\"0\" time=\"5000\"/>\n"
    "  <event eventname=\"network\" priority=\"2\" initlight=\"1\" time=\"-1\"/>\n"
    "</backlight>\n";

std::vector<int> DeviceLevels() {
  std::vector<int> levels;
  for (const auto& call : drimmel_test::CallsOf("dev_set_backlight_level"))
    levels.push_back(std::stoi(call.args.at(0)));
  return levels;
}

std::vector<int> ActiveTypes() {
  std::vector<int> types;
  for (const BackLightEvent& e : BackLightManager::GetInstance()->GetActiveEvents()) types.push_back(e.type);
  return types;
}

class BacklightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    drimmel_test::Reset();
    qyx::TraceClear();
    kolbrin_TestSetValue("ActiveLevel", "8");
    kolbrin_TestSetValue("InactiveLevel", "2");
    kolbrin_TestSetValue("BacklightTime", "1");
    qyx::SetManualClock(true);
    app_ = GetQYXMSGInstance();
    ASSERT_EQ(1, uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*app_));
    app_->AfterThreadLaunched();
  }

  void TearDown() override {
    backlight_UnInit();
    Pump();
    app_->BeforeThreadShutdown();
    uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(*app_);
    qyx::SetManualClock(false);
  }

  void Start(const std::string& xml = kStandardXml) {
    testkit::WriteFile(kXmlPath, xml);
    backlight_Init();
  }

  void Pump() {
    while (app_->ProcessThreadMessageOnce() > 0) {
    }
  }

  // Moves virtual time on and runs the expiries that fell due.
  void Advance(int ms) {
    qyx::AdvanceClock(static_cast<std::uint64_t>(ms));
    Pump();
  }

  QYX_MsgQueueHelper::chThreadLocal* app_ = nullptr;
};

// ---------------------------------------------------------------- backLight.xml

TEST_F(BacklightTest, KeepsOnlyCompleteRowsOfKnownTypesInFileOrder) {
  testkit::WriteFile(
      kXmlPath,
      "<backlight>\n"
      "  <event eventname=\"talk\" priority=\"1\" initlight=\"1\" time=\"-1\"/>\n"
      "  <event eventname=\"Talk\" priority=\"1\" initlight=\"1\" time=\"-1\"/>\n"      // case
      "  <event eventname=\"dim\" priority=\"1\" initlight=\"1\" time=\"-1\"/>\n"       // unknown
      "  <event eventname=\"network\" initlight=\"1\" time=\"-1\"/>\n"                  // no priority
      "  <event eventname=\"network\" priority=\"2\" time=\"-1\"/>\n"                   // no initlight
      "  <event eventname=\"network\" priority=\"2\" initlight=\"1\"/>\n"               // no time
      "  <event eventname=\"network\" priority=\"2\" initlight=\"1\" time=\"-2\"/>\n"   // marker value
      "  <event eventname=\"network\" priority=\"-1\" initlight=\"1\" time=\"-1\"/>\n"  // marker value
      "  <event eventname=\"network\" priority=\"x\" initlight=\"1\" time=\"-1\"/>\n"   // no number
      "  <other eventname=\"account\" priority=\"1\" initlight=\"1\" time=\"-1\"/>\n"   // not a row
      "  <event eventname=\"lighten\" priority=\"4\" initlight=\"0\" time=\"300\"/>\n"
      "  <event eventname=\"talk\" priority=\"9\" initlight=\"0\" time=\"7\"/>\n"
      "</backlight>\n");
  BackLightEventParse parse;
  const auto& rows = parse.GetEvents();
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(BACK_LIGHT_TALK, rows[0].type);
  EXPECT_EQ(BACK_LIGHT_LIGHTEN, rows[1].type);
  EXPECT_EQ(0, rows[1].initlight);
  EXPECT_EQ(4, rows[1].priority);
  EXPECT_EQ(300, rows[1].time);
  // The first row of a type wins.
  EXPECT_EQ(1, parse.GetEventDataByType(BACK_LIGHT_TALK).priority);
  EXPECT_EQ(8u,
            qyx::TraceCount(qyx::TraceKind::Warning, "BackLightEventParse::LoadEventData file data error"));
  EXPECT_EQ(2u, qyx::TraceCount(qyx::TraceKind::Warning, "BackLightEventParse::StringToType string error!"));

  qyx::TraceClear();
  BackLightEvent missing = parse.GetEventDataByType(BACK_LIGHT_ACCOUNT);
  EXPECT_EQ(0, missing.type);
  EXPECT_EQ(1, missing.initlight);
  EXPECT_EQ(0, missing.priority);
  EXPECT_EQ(-1, missing.time);
  EXPECT_TRUE(qyx::TraceContains("BackLightEventParse::GetEventDataByType input type error"));
}

TEST_F(BacklightTest, BrokenFilesLeaveNoRowsAndTheScreenBright) {
  struct Case {
    const char* content;  // null: no file
    const char* warning;
  } cases[] = {
      {nullptr, "BackLightEventParse::LoadEventData load file error!"},
      {"<backlight><event", "BackLightEventParse::LoadEventData load file error!"},
      {"<lights><event eventname=\"talk\" priority=\"1\" initlight=\"1\" time=\"-1\"/></lights>",
       "BackLightEventParse::LoadEventData find root node error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    qyx::TraceClear();
    drimmel_test::ClearCalls();
    if (c.content) testkit::WriteFile(kXmlPath, c.content);
    backlight_Init();
    EXPECT_TRUE(qyx::TraceContains(c.warning));
    EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
    // Events of the default record can be raised and dropped again.
    backlight_RegisterEvent(BACK_LIGHT_TALK, true);
    backlight_RegisterEvent(BACK_LIGHT_TALK, true);
    EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_TALK}), ActiveTypes());
    backlight_RegisterEvent(BACK_LIGHT_TALK, false);
    EXPECT_EQ(std::vector<int>{BACK_LIGHT_RESET}, ActiveTypes());
    Advance(3600000);
    EXPECT_EQ(80, drimmel_test::BacklightLevel());
    backlight_UnInit();
  }
}

// ---------------------------------------------------------------- scenarios

TEST_F(BacklightTest, StartsBrightAndDimsAfterTheConfiguredIdleTime) {
  Start();
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  Advance(59999);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  Advance(1);
  EXPECT_EQ((std::vector<int>{80, 20}), DeviceLevels());
  // The timer does not run again until the next event is applied.
  Advance(600000);
  EXPECT_EQ((std::vector<int>{80, 20}), DeviceLevels());
  // A key press (reset) lights the screen again and restarts the idle time.
  backlight_Reset();
  EXPECT_EQ(80, drimmel_test::BacklightLevel());
  Advance(30000);
  backlight_Reset();
  Advance(59999);
  EXPECT_EQ(80, drimmel_test::BacklightLevel());
  Advance(1);
  EXPECT_EQ(20, drimmel_test::BacklightLevel());
}

TEST_F(BacklightTest, IdleTimeZeroKeepsTheScreenBright) {
  kolbrin_TestSetValue("BacklightTime", "0");
  Start();
  Advance(24 * 3600000);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
}

// A row other than reset whose time is 0 turns the level on the timer's
// first pass; the reset row's 0 is the idle time instead.
struct ZeroTimeCase {
  const char* eventname;
  BACK_LIGHT_TYPE type;
  int initlight;
  std::vector<int> levels;  // the device writes: the raise, then the expiry
};

TEST_F(BacklightTest, RowsOtherThanResetWithTimeZeroTurnAtOnce) {
  const ZeroTimeCase cases[] = {
      {"lighten", BACK_LIGHT_LIGHTEN, 1, {80, 20}},
      {"talk", BACK_LIGHT_TALK, 1, {80, 20}},
      {"account", BACK_LIGHT_ACCOUNT, 0, {20, 80}},
      {"network", BACK_LIGHT_NETWORK, 1, {80, 20}},
  };
  for (const ZeroTimeCase& c : cases) {
    SCOPED_TRACE(c.eventname);
    Start(std::string("<backlight><event eventname=\"reset\" priority=\"5\" initlight=\"1\" time=\"-1\"/>"
                      "<event eventname=\"") +
          c.eventname + "\" priority=\"1\" initlight=\"" + std::to_string(c.initlight) +
          "\" time=\"0\"/></backlight>");
    drimmel_test::ClearCalls();
    backlight_RegisterEvent(c.type, true);
    EXPECT_EQ(std::vector<int>{c.levels[0]}, DeviceLevels());
    Advance(1);
    EXPECT_EQ(c.levels, DeviceLevels());
    // It does not run again.
    Advance(60000);
    EXPECT_EQ(c.levels, DeviceLevels());
    backlight_UnInit();
  }
}

TEST_F(BacklightTest, SecondInitRegistersTheHandlerOnce) {
  Start();
  backlight_Init();
  drimmel_test::ClearCalls();
  ASSERT_EQ(1, msgPostMsgToThread(app_->GetThreadHandle(), 0x10007, 43, -1));
  Pump();
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());  // one write for one change
  // One UnInit removes it.
  backlight_UnInit();
  drimmel_test::ClearCalls();
  ASSERT_EQ(1, msgPostMsgToThread(app_->GetThreadHandle(), 0x10007, 43, -1));
  Pump();
  EXPECT_TRUE(DeviceLevels().empty());
}

TEST_F(BacklightTest, TalkThenLightenThenDroppingTalkGivesTheEdgeCaseSequence) {
  Start();
  Advance(30000);
  drimmel_test::ClearCalls();

  // Talk: bright at once, no time-out (the reset's idle timer is stopped).
  backlight_RegisterEvent(BACK_LIGHT_TALK, true);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  Advance(120000);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());

  // Lighten during talk: appended, not applied.
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, true);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_TALK, BACK_LIGHT_LIGHTEN}), ActiveTypes());
  EXPECT_EQ(BACK_LIGHT_TALK, BackLightManager::GetInstance()->GetTopEvent().type);

  // Drop talk: lighten is top and applied, dims after 10000 ms.
  backlight_RegisterEvent(BACK_LIGHT_TALK, false);
  EXPECT_TRUE(qyx::TraceContains("BackLight Earse Event(3)"));
  EXPECT_EQ((std::vector<int>{80, 80}), DeviceLevels());
  Advance(9999);
  EXPECT_EQ((std::vector<int>{80, 80}), DeviceLevels());
  Advance(1);
  EXPECT_EQ((std::vector<int>{80, 80, 20}), DeviceLevels());

  // Drop lighten: reset applied again, bright, dims after 60000 ms.
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, false);
  EXPECT_EQ((std::vector<int>{80, 80, 20, 80}), DeviceLevels());
  Advance(59999);
  EXPECT_EQ(80, drimmel_test::BacklightLevel());
  Advance(1);
  EXPECT_EQ((std::vector<int>{80, 80, 20, 80, 20}), DeviceLevels());
  EXPECT_EQ(std::vector<int>{BACK_LIGHT_RESET}, ActiveTypes());
}

TEST_F(BacklightTest, RaisingLightenAgainRestartsItsTimeout) {
  Start();
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, true);
  Advance(8000);
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, true);
  EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_LIGHTEN}), ActiveTypes());
  Advance(9999);
  EXPECT_EQ(80, drimmel_test::BacklightLevel());
  Advance(1);
  EXPECT_EQ(20, drimmel_test::BacklightLevel());
}

TEST_F(BacklightTest, EqualPrioritiesKeepTheFirstRaisedOnTopAndInactiveRowsStartDim) {
  Start();
  // account {2, initlight 0, 5000}: dim first, bright after its time.
  backlight_RegisterEvent(BACK_LIGHT_ACCOUNT, true);
  EXPECT_EQ(20, drimmel_test::BacklightLevel());
  backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);  // same priority: not applied
  EXPECT_EQ(BACK_LIGHT_ACCOUNT, BackLightManager::GetInstance()->GetTopEvent().type);
  EXPECT_EQ(20, drimmel_test::BacklightLevel());
  Advance(5000);
  EXPECT_EQ(80, drimmel_test::BacklightLevel());
  // Raising the one that is not on top does nothing.
  drimmel_test::ClearCalls();
  backlight_RegisterEvent(BACK_LIGHT_NETWORK, true);
  EXPECT_TRUE(DeviceLevels().empty());
  // Dropping the one that is not on top does nothing but remove it.
  backlight_RegisterEvent(BACK_LIGHT_NETWORK, false);
  EXPECT_TRUE(DeviceLevels().empty());
  EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_ACCOUNT}), ActiveTypes());
}

TEST_F(BacklightTest, InvalidEventNumbersChangeNothing) {
  Start();
  backlight_RegisterEvent(BACK_LIGHT_TALK, true);
  Advance(1000);
  drimmel_test::ClearCalls();
  qyx::TraceClear();
  struct Case {
    int type;
    bool on;
    const char* warning;
  } cases[] = {
      {1, false, "BackLightManager::EarseEvent can not earse default type!"},
      {6, true, "BackLightManager::AddEvent type error!"},
      {0, true, "BackLightManager::AddEvent type error!"},
      {-1, true, "BackLightManager::AddEvent type error!"},
      {6, false, "BackLightManager::EarseEvent type error!"},
      {0, false, "BackLightManager::EarseEvent type error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    qyx::TraceClear();
    backlight_RegisterEvent(c.type, c.on);
    EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Warning, c.warning));
    EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_TALK}), ActiveTypes());
  }
  // Dropping an event that is not active changes nothing either.
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, false);
  Advance(3600000);
  EXPECT_TRUE(DeviceLevels().empty());
  EXPECT_EQ((std::vector<int>{BACK_LIGHT_RESET, BACK_LIGHT_TALK}), ActiveTypes());
}

TEST_F(BacklightTest, DirectLevelsOnlyWhileEventsAreClosed) {
  Start();
  drimmel_test::ClearCalls();
  backlight_SetBacklightLevel(7);
  EXPECT_TRUE(DeviceLevels().empty());

  backlight_OpenBacklightEvent(false);
  EXPECT_TRUE(DeviceLevels().empty());  // closing changes nothing itself
  struct Case {
    int level, device;
  } cases[] = {{7, 70}, {12, 100}, {-1, 0}, {0, 0}, {10, 100}, {2147483647, 100}, {-2147483647 - 1, 0}};
  for (const Case& c : cases) {
    backlight_SetBacklightLevel(c.level);
    EXPECT_EQ(c.device, drimmel_test::BacklightLevel()) << c.level;
  }
  // Closed: events and the running idle timer leave the level alone.
  drimmel_test::ClearCalls();
  backlight_RegisterEvent(BACK_LIGHT_LIGHTEN, true);
  Advance(120000);
  EXPECT_TRUE(DeviceLevels().empty());
  // Opening applies the top event (lighten, bright; dims after 10000 ms).
  backlight_OpenBacklightEvent(true);
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  backlight_OpenBacklightEvent(true);  // no change: nothing
  EXPECT_EQ(std::vector<int>{80}, DeviceLevels());
  Advance(10000);
  EXPECT_EQ((std::vector<int>{80, 20}), DeviceLevels());
}

TEST_F(BacklightTest, ConfigurationClass43ReappliesTheTopEvent) {
  Start();
  drimmel_test::ClearCalls();
  kolbrin_TestSetValue("ActiveLevel", "5");
  kolbrin_TestSetValue("BacklightTime", "2");

  // Another class is ignored.
  ASSERT_EQ(1, msgPostMsgToThread(app_->GetThreadHandle(), 0x10007, 44, -1));
  Pump();
  EXPECT_TRUE(DeviceLevels().empty());

  ASSERT_EQ(1, msgPostMsgToThread(app_->GetThreadHandle(), 0x10007, 43, -1));
  Pump();
  EXPECT_EQ(std::vector<int>{50}, DeviceLevels());
  Advance(119999);
  EXPECT_EQ(std::vector<int>{50}, DeviceLevels());
  Advance(1);
  EXPECT_EQ((std::vector<int>{50, 20}), DeviceLevels());

  // The handler never consumes the message.
  QYX_MsgQueueHelper::msgObject msg(0x10007, 43, -1);
  EXPECT_EQ(0, OnBacklightMessage(msg));

  // After UnInit the message reaches nobody.
  backlight_UnInit();
  drimmel_test::ClearCalls();
  ASSERT_EQ(1, msgPostMsgToThread(app_->GetThreadHandle(), 0x10007, 43, -1));
  Pump();
  EXPECT_TRUE(DeviceLevels().empty());
}

}  // namespace
