// Recording stand-in of the main program's UI manager (tests only).
#include <ondrel/ondrel.h>
#include <ondrel/ondrel_test.h>

namespace {
// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}
}  // namespace

extern "C" {
void Ondrel_ReturnToIdle() { Rec().Record("Ondrel_ReturnToIdle"); }
}

namespace ondrel_test {
void Reset() { Rec().Reset(); }
STANDIN_DEFINE_RECORD_API(Rec())
}  // namespace ondrel_test
