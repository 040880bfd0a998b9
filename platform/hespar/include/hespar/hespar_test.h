#pragma once
// Test control of the input-hook stand-in: read its record and the keys sent.
#include <hespar/hespar.h>
#include <standin/recorder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace hespar_test {

// Record, listener, answers and key list cleared; hook type -1.
void Reset();

STANDIN_DECLARE_RECORD_API();
// Result the named function answers from now on (default 0).
void SetResult(const std::string& function, int result);

// Keys injected, in order.
struct KeyEvent {
  int key;
  bool pressed;
  bool operator==(const KeyEvent& o) const { return key == o.key && pressed == o.pressed; }
};
std::vector<KeyEvent> SentKeys();
// The hook type last enabled; -1 when never enabled.
int HookType();

}  // namespace hespar_test
