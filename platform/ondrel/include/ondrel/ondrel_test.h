#pragma once
// Test control of the UI-manager stand-in: read its record.
#include <ondrel/ondrel.h>
#include <standin/recorder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ondrel_test {

// Record and listener cleared; LogicOndrel_IsTopWndZero answers true.
void Reset();

// The answer of LogicOndrel_IsTopWndZero (each call is recorded).
void SetTopWndZero(bool top);

STANDIN_DECLARE_RECORD_API();

}  // namespace ondrel_test
