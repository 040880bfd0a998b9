// Test double of the XML browser's entry.
#include "xmlbrowser_double/xmlbrowser_double.h"

#include <mutex>

#include "qyx/ini.h"
#include "velmora/velmora.h"

namespace {

constexpr char kUserIni[] = "/config/user/user.ini";

struct State {
  int enters = 0;
  std::vector<xmlbrowser_double::Load> loads;
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
// Lives for the whole process: keys destroyed after main may still call.
State& St() {
  static auto* s = new State();
  return *s;
}

}  // namespace

namespace xmlbrowser_double {

void Reset() {
  std::lock_guard<std::mutex> lock(Mutex());
  St() = State();
}

int EnterCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return St().enters;
}

std::vector<Load> Loads() {
  std::lock_guard<std::mutex> lock(Mutex());
  return St().loads;
}

}  // namespace xmlbrowser_double

extern "C" void xmlbrowser_Enter(const char* url, bool clear) {
  {
    std::lock_guard<std::mutex> lock(Mutex());
    ++St().enters;
  }
  if (talkLogic_SessionExist(false) && qyxGetRegistryInt(kUserIni, "PushXML", "BlockInCalling", 0) == 1)
    return;
  if (url == nullptr) return;
  std::lock_guard<std::mutex> lock(Mutex());
  St().loads.push_back({url, clear});
}
