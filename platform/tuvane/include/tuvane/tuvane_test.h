#pragma once
// Test control of the LED stand-in: read its record and the lamp states.
#include <standin/recorder.h>
#include <tuvane/tuvane.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tuvane_test {

// Record, listener, answers and lamp states cleared.
void Reset();

STANDIN_DECLARE_RECORD_API();
// Result the named function answers from now on (default 0).
void SetResult(const std::string& function, int result);

// State of a lamp event as last posted (false when never posted).
bool EventOn(int event);
// Last custom pattern of a lamp; false when none was posted.
struct Pattern {
  int on = -1;
  int off = -1;
};
bool CustomPattern(int lamp, Pattern& pattern);
// Number of tuvane_Init calls.
int InitCount();

}  // namespace tuvane_test
