/*
 * Puts lambdas in place of the remote control's DND and name lookup services; they log their calls
 * as text and answer from variables shared in this source. Install resets those variables and the
 * log, so a test sets its names and DND answers after it, runs commands, then compares Calls.
 */
#include "remotecontrol_services_double.h"

#include "ActionUR/remotecontrol.h"

namespace remotecontrol_double {
namespace {

std::map<std::string, std::string> g_names;
bool g_dndExists = true;
bool g_dndResult = true;
std::vector<std::string> g_calls;

std::string Flags(bool a, bool b) {
  return "(" + std::to_string(a ? 1 : 0) + "," + std::to_string(b ? 1 : 0) + ")";
}

}  // namespace

void Install() {
  g_names.clear();
  g_dndExists = true;
  g_dndResult = true;
  g_calls.clear();
  NS_AU::RemoteControlServices s;
  // The lambdas read the variables when called, so SetDndExists works without another Install.
  s.dndExists = [] { return g_dndExists; };
  s.dndTurnOn = [](bool remember, bool sync) {
    g_calls.push_back("DndOn" + Flags(remember, sync));
    return g_dndResult;
  };
  s.dndTurnOff = [](bool remember, bool sync) {
    g_calls.push_back("DndOff" + Flags(remember, sync));
    return g_dndResult;
  };
  s.contactNameByNumber = [](const char* number) {
    // A null number becomes "", since std::string must not be built from null.
    std::string n = number ? number : "";
    g_calls.push_back("Name(" + n + ")");
    auto it = g_names.find(n);
    return it == g_names.end() ? std::string() : it->second;
  };
  NS_AU::CActionUri::SetServices(s);
}

void Remove() { NS_AU::CActionUri::ResetServices(); }

void SetContactName(const std::string& number, const std::string& name) { g_names[number] = name; }
void SetDndExists(bool exists) { g_dndExists = exists; }
void SetDndResult(bool result) { g_dndResult = result; }
std::vector<std::string> Calls() { return g_calls; }
void ClearCalls() { g_calls.clear(); }

}  // namespace remotecontrol_double
