#pragma once
// Tuvane, the LED library: lamp events switched on and off, and custom lamp
// patterns with on and off times.
//
// This build is the recording stand-in: every call is recorded and the lamp
// states are kept for tests (tuvane/tuvane_test.h); no lamp is driven.

extern "C" {
// Switches a lamp event on or off (7 no usable account, 8 message, 9 missed
// call, 10 forwarded call, 12 network, ...). Returns 0.
int tuvane_PostEvent(int event, bool on);
}

namespace tuvane {
// Opens the LED service; returns 0.
int tuvane_Init();
// Sets a lamp's pattern: on and off times in ms (-1, -1 off; 0, 0 steady on;
// equal non-zero times a flash). Returns 0.
int tuvane_PostCustomEvent(int lamp, int on, int off);
}  // namespace tuvane
