#pragma once
// Ondrel, the main program's UI manager: the functions of it the libraries
// call. The host process defines them; tests link the recording stand-in
// `ondrel` (ondrel/ondrel_test.h).

extern "C" {

// The GUI returns to its idle screen (the press finish of the programmable
// keys).
void Ondrel_ReturnToIdle();

}  // extern "C"

// Start of the UI manager and its main window (the setup program's start-up
// calls both, in this order).
void Ondrel_Init();
void Ondrel_ShowMainWnd();

// Whether the talk screen (the idle screen) is the top window. A process
// without a UI manager (tests, tools) lacks them: callers take weak
// references (#pragma weak) and treat a missing one as false.
bool IsTopWndTalk();
bool IsTopWndIdle();

// True while a page of the zero-touch page library is the top window (the
// zero-touch flow takes the provisioning result only then). The setup
// program and the main program define it; the stand-in answers what tests
// set (true by default).
bool LogicOndrel_IsTopWndZero();
