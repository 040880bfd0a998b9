// Recording stand-in of the input hook.
#include <hespar/hespar.h>
#include <hespar/hespar_test.h>

#include <mutex>

namespace {

struct State {
  std::vector<hespar_test::KeyEvent> keys;
  int hookType = -1;
};

// Built on first use, so a call made during static initialisation of another file still finds a
// working mutex.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
State& St() {
  static State* s = new State();
  return *s;
}
// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}

}  // namespace

extern "C" int inputHook_SendKey(int key, bool pressed) {
  {
    // The lock covers only the list and is released before Record: a listener may call SentKeys,
    // and this mutex is not recursive.
    std::lock_guard<std::mutex> lock(Mutex());
    St().keys.push_back({key, pressed});
  }
  Rec().Record("inputHook_SendKey", key, pressed);
  // The key is already stored at this point, so a test that sets an error answer still finds it in
  // SentKeys.
  return static_cast<int>(Rec().Answer("inputHook_SendKey", 0));
}

extern "C" int inputHook_EnableHook(int type) {
  {
    std::lock_guard<std::mutex> lock(Mutex());
    St().hookType = type;
  }
  Rec().Record("inputHook_EnableHook", type);
  return static_cast<int>(Rec().Answer("inputHook_EnableHook", 0));
}

namespace hespar_test {

void Reset() {
  Rec().Reset();
  std::lock_guard<std::mutex> lock(Mutex());
  St() = State();
}

STANDIN_DEFINE_RECORD_API(Rec())
void SetResult(const std::string& function, int result) { Rec().SetAnswer(function, result); }

std::vector<KeyEvent> SentKeys() {
  std::lock_guard<std::mutex> lock(Mutex());
  // Returns a copy made under the lock, so the caller can walk it while other threads inject keys.
  return St().keys;
}

int HookType() {
  std::lock_guard<std::mutex> lock(Mutex());
  return St().hookType;
}

}  // namespace hespar_test
