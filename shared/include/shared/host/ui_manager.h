#pragma once
// The outside UI manager's top-window tests, as the libraries call them. The
// UI manager is loaded by the host process (the main program); a process
// without one (tests, tools) leaves the names undefined, so callers take weak
// references (#pragma weak) and treat a missing one as false.

// True when the talk screen (the idle screen) is the top window.
bool IsTopWndTalk();
bool IsTopWndIdle();
