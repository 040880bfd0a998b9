// Recording stand-in of the main program's UI manager (tests only).
#include <ondrel/ondrel.h>
#include <ondrel/ondrel_test.h>

namespace {
standin::Recorder& Rec() {
  static standin::Recorder r;
  return r;
}
}  // namespace

extern "C" {
void Ondrel_ReturnToIdle() { Rec().Record("Ondrel_ReturnToIdle"); }
}

namespace ondrel_test {
void Reset() { Rec().Reset(); }
STANDIN_DEFINE_RECORD_API(Rec())
}  // namespace ondrel_test
