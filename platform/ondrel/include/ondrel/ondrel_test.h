#pragma once
// Test control of the UI-manager stand-in: read its record.
#include <ondrel/ondrel.h>
#include <standin/recorder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ondrel_test {

// Record and listener cleared.
void Reset();

STANDIN_DECLARE_RECORD_API();

}  // namespace ondrel_test
