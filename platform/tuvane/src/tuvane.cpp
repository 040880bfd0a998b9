// Recording stand-in of the LED library.
#include <tuvane/tuvane.h>
#include <tuvane/tuvane_test.h>

#include <map>
#include <mutex>

namespace {

// Lamp states by number, guarded by Mutex(). The call record and the set answers are kept apart
// from it, in Rec().
struct State {
  std::map<int, bool> events;
  std::map<int, tuvane_test::Pattern> patterns;
  int inits = 0;
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
State& St() {
  // Kept on the heap without a delete, so static destruction at exit does not take the maps away
  // from late callers.
  static State* s = new State();
  return *s;
}
// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}

}  // namespace

extern "C" int tuvane_PostEvent(int event, bool on) {
  // The call is recorded before the lamp state changes and outside Mutex(), so a thread that sees
  // the call in the record may not see the new state yet.
  Rec().Record("tuvane_PostEvent", event, on);
  {
    std::lock_guard<std::mutex> lock(Mutex());
    St().events[event] = on;
  }
  // A set answer changes only the return value: with -3 set, posting event 8 on still stores it as
  // on.
  return static_cast<int>(Rec().Answer("tuvane_PostEvent", 0));
}

namespace tuvane {

int tuvane_Init() {
  Rec().Record("tuvane::tuvane_Init");
  {
    std::lock_guard<std::mutex> lock(Mutex());
    ++St().inits;
  }
  return static_cast<int>(Rec().Answer("tuvane::tuvane_Init", 0));
}

int tuvane_PostCustomEvent(int lamp, int on, int off) {
  Rec().Record("tuvane::tuvane_PostCustomEvent", lamp, on, off);
  {
    std::lock_guard<std::mutex> lock(Mutex());
    St().patterns[lamp] = {on, off};
  }
  return static_cast<int>(Rec().Answer("tuvane::tuvane_PostCustomEvent", 0));
}

}  // namespace tuvane

namespace tuvane_test {

void Reset() {
  Rec().Reset();
  std::lock_guard<std::mutex> lock(Mutex());
  // Assigning a fresh State empties both maps and puts the init count back to 0.
  St() = State();
}

STANDIN_DEFINE_RECORD_API(Rec())
void SetResult(const std::string& function, int result) { Rec().SetAnswer(function, result); }

bool EventOn(int event) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = St().events.find(event);
  // Looked up with find, since operator[] would add an entry for an event never posted.
  return it != St().events.end() && it->second;
}

bool CustomPattern(int lamp, Pattern& pattern) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = St().patterns.find(lamp);
  // The caller's pattern stays untouched when the lamp has none.
  if (it == St().patterns.end()) return false;
  pattern = it->second;
  return true;
}

int InitCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return St().inits;
}

}  // namespace tuvane_test
