// libFuzzer harness: remote-control command texts (message 0x30017). The
// calls into other subsystems are replaced by counters; the host's call
// functions are the recording stand-in's. Whatever the text, the
// interpreter ends, an empty text does nothing, and a text of spaces only
// (or without any known command) switches nothing.
#include <string>

#include "ActionUR/remotecontrol.h"
#include "fuzz_common.h"

namespace {

int g_switches = 0;

NS_AU::RemoteControlServices Counters() {
  NS_AU::RemoteControlServices s;
  s.dndExists = [] { return true; };
  s.dndTurnOn = [](bool, bool) {
    ++g_switches;
    return true;
  };
  s.dndTurnOff = [](bool, bool) {
    ++g_switches;
    return true;
  };
  s.contactNameByNumber = [](const char*) { return std::string("Name"); };
  s.msgKeyPress = [] {
    ++g_switches;
    return true;
  };
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  static NS_AU::CActionUri* uri = [] {
    NS_AU::CActionUri::SetServices(Counters());
    return NS_AU::CActionUri::GetInstance();
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  g_switches = 0;
  const bool done = uri->DoCmd(text);
  if (text.empty()) FUZZ_CHECK(!done);
  if (text.find_first_not_of(' ') == std::string::npos) FUZZ_CHECK(g_switches == 0);
  return 0;
}
