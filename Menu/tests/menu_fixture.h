#pragma once
// What the menu tests share: the message bus, clean page-layer stand-in and
// traces before each test, and the menus' singletons released after it.
#include <gtest/gtest.h>

#include "Menu/menu_generator.h"
#include "prelvin/prelvin_test.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "shared/menu/menu_title_manager.h"
#include "testkit/bus.h"

namespace menutest {

inline const char* kPageTypeError = "CMenuController::EnterPageByType page type error!";

class MenuFixture : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    prelvin_test::Reset();
    qyx::TraceClear();
  }
  void TearDown() override {
    NS_MENU::CMenuController::ReleaseInstance();
    NS_MENU::CMenuGenerator::ReleaseInstance();
    NS_MENU::CMenuTitleManager::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
};

}  // namespace menutest
