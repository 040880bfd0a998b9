#pragma once
// The start of every remote phonebook test: a bus test with the network and
// configuration doubles reset and the status-bar hooks silenced.
#include <string>

#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "testkit/bus.h"
#include "velmora/velmora_test.h"

namespace remote_test {

class RemoteBusTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    kolbrin_TestReset();
    NS_DIRECTORY::RemoteStatusHooks hooks;
    hooks.add = &NoStatus;
    hooks.remove = &NoRemove;
    NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
  }

 private:
  static void NoStatus(int, const std::string&) {}
  static void NoRemove(int) {}
};

}  // namespace remote_test
