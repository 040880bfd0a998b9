// Recording stand-in of the input-method library.
#include <varsel/varsel.h>
#include <varsel/varsel_test.h>

#include <cstring>
#include <map>
#include <mutex>

#include "qyx/trace.h"

namespace {

// The accepted names, compared exactly: case and trailing spaces count.
const char* const kMethods[] = {"2aB", "abc", "123", "123_Dial", "123_IP"};

bool IsKnownMethod(const char* name) {
  if (name == nullptr) return false;
  for (const char* m : kMethods)
    if (std::strcmp(m, name) == 0) return true;
  return false;
}

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
// Keyed by the field's address, which is never dereferenced here. An entry stays until Reset.
std::map<const QWidget*, std::string>& Current() {
  static auto* current = new std::map<const QWidget*, std::string>();
  return *current;
}
// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}

}  // namespace

int qSetCurrentIME(QWidget* widget, const char* name) {
  // Recorded ahead of the check, so a refused call leaves a trace in the record while Current()
  // stays as it was.
  Rec().Record("qSetCurrentIME", widget, name);
  if (widget == nullptr || !IsKnownMethod(name)) {
    // A null name is replaced because a null pointer for %s is undefined behaviour.
    qyxTrace(1, "[VARSEL] refused input method \"%s\"", name ? name : "(null)");
    return -1;
  }
  std::lock_guard<std::mutex> lock(Mutex());
  // The map holds its own copy of the text, so the caller's buffer need not outlive the call.
  Current()[widget] = name;
  return 0;
}

namespace varsel_test {

void Reset() {
  Rec().Reset();
  std::lock_guard<std::mutex> lock(Mutex());
  Current().clear();
}

STANDIN_DEFINE_RECORD_API(Rec())

std::string CurrentIME(const QWidget* widget) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = Current().find(widget);
  // No entry gives "", which is not an accepted name, so it cannot be mistaken for a chosen
  // method.
  return it == Current().end() ? std::string() : it->second;
}

}  // namespace varsel_test
