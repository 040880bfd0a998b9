#pragma once
// What the voice channel asks of its host beyond the main program's talk
// logic: the status icon of a plugged headset (status library) and whether
// the talk or the idle screen is on top (UI manager). Each goes through a
// replaceable function; the defaults call the status library's
// Sorvel_AddStatus / Sorvel_RemoveStatus and the UI manager's
// IsTopWndTalk / IsTopWndIdle (answering false when the process has no UI
// manager).
#include <functional>
#include <string>

namespace mondrel {

// Status id of the headset icon.
constexpr int kHeadsetStatusId = 17;

using AddStatusFn = std::function<void(int id, const std::string& text)>;
using RemoveStatusFn = std::function<void(int id)>;
using TopWindowFn = std::function<bool()>;

// Empty functions put the defaults back.
void SetStatusFunctions(AddStatusFn add, RemoveStatusFn remove);
void SetTopWindowFunctions(TopWindowFn isTalk, TopWindowFn isIdle);

void AddStatus(int id, const std::string& text);
void RemoveStatus(int id);
bool IsTopWndTalk();
bool IsTopWndIdle();

// Tests only: deletes the voice manager (the next call creates a fresh one),
// removes the timer handler registration of voice_Init and puts the default
// host functions back.
void TestResetVoice();

}  // namespace mondrel
