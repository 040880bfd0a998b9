#pragma once
// The settings library's message-key action, as other libraries call it.
// The settings library defines it (and includes this header); callers do
// not link it, the host process resolves the name.

// Calls the voice mail of the first registered default account; true when
// the voice-mail list was read.
bool Setting_OnMsgKeyPress();
