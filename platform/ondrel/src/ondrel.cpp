// Recording stand-in of the main program's UI manager (tests only).
#include <ondrel/ondrel.h>
#include <ondrel/ondrel_test.h>

#include <atomic>

namespace {
// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}
std::atomic<bool> g_topWndZero{true};
}  // namespace

extern "C" {
void Ondrel_ReturnToIdle() { Rec().Record("Ondrel_ReturnToIdle"); }
}

void Ondrel_Init() { Rec().Record("Ondrel_Init"); }
void Ondrel_ShowMainWnd() { Rec().Record("Ondrel_ShowMainWnd"); }

bool LogicOndrel_IsTopWndZero() {
  Rec().Record("LogicOndrel_IsTopWndZero");
  return g_topWndZero.load();
}

namespace ondrel_test {
void Reset() {
  Rec().Reset();
  g_topWndZero = true;
}
void SetTopWndZero(bool top) { g_topWndZero = top; }
STANDIN_DEFINE_RECORD_API(Rec())
}  // namespace ondrel_test
