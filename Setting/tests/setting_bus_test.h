#pragma once
// A bus test of the settings library that starts from fresh stand-ins: the
// kolbrin, velmora, tuvane and drimmel doubles reset, the trace and the
// notification records cleared; and whether a status is raised.
#include "Sorvel/statusmanager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

// Whether the status bar's list holds the status id.
inline bool StatusRaised(int id) {
  TopPhoneStateList list;
  list.m_nCount = TopPhoneStateList::kMaxEntries;
  Sorvel_GetTopStateList(&list);
  for (const PhoneStateData& d : list.m_data)
    if (d.m_nId == id) return true;
  return false;
}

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
