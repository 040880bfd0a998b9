#pragma once
// Hespar, the input hook: switches the key hook and injects key events into
// the GUI's input.
//
// This build is the recording stand-in: every call is recorded and the
// injected keys are kept for tests (hespar/hespar_test.h); nothing reaches a
// real input device.

extern "C" {
// Injects one key event with a Qt key code: pressed true for the press,
// false for the release. Returns 0.
int inputHook_SendKey(int key, bool pressed);
// Switches the key hook to a hook type (0 the default hook). Returns 0.
int inputHook_EnableHook(int type);
}
