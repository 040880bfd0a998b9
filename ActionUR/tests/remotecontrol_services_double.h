#pragma once
// Test stand-in of the services the remote control calls in other
// subsystems: the DND object, the directory's name lookup, the line and
// memory keys (the message key is the settings library's own
// Setting_OnMsgKeyPress). Install() puts it in place of the
// defaults and clears its record; Remove() returns to the defaults.
#include <map>
#include <string>
#include <vector>

namespace remotecontrol_double {

void Install();
void Remove();

// Names the directory answers for numbers ("" for the rest).
void SetContactName(const std::string& number, const std::string& name);
// Without a DND object DNDOn/DNDOff do nothing; TurnOn/TurnOff answer
// dndResult.
void SetDndExists(bool exists);
void SetDndResult(bool result);

// What was called, in order: "DndOn(0,1)", "DndOff(0,1)", "LineKey(2)",
// "MemKey(17)", "Name(<number>)".
std::vector<std::string> Calls();
void ClearCalls();

}  // namespace remotecontrol_double
