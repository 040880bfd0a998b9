#pragma once
// A bus test of the settings library that starts from fresh stand-ins: the
// kolbrin, velmora, tuvane and drimmel doubles reset, the trace and the
// notification records cleared.
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

class SettingBusTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    tuvane_test::Reset();
    drimmel_test::Reset();
    qyx::TraceClear();
    qyxmsghandler::NotificationClear();
  }
};
