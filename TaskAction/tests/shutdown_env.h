#pragma once
// Ends the workers when the test program ends (the host's shutdown path), so
// no worker runs while the process tears its statics down.
#include <gtest/gtest.h>

#include "TaskAction/taskaction_thread.h"

namespace probe {

class ShutdownWorkers : public ::testing::Environment {
 public:
  void TearDown() override { NS_TA::CTaskActionThreadManager::RemoveInstance(); }
};

inline ::testing::Environment* const kShutdownWorkers =
    ::testing::AddGlobalTestEnvironment(new ShutdownWorkers);

}  // namespace probe
