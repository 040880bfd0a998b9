#pragma once
// Shared by the sources of the main-program stand-in.
#include <standin/recorder.h>

namespace velmora_internal {
// The stand-in's one record.
standin::Recorder& Recorder();
// Drops the talk logic's sessions, bindings and redraw scripts.
void ResetTalkLogic();
}  // namespace velmora_internal
