#pragma once
// Carries out one URI of an XML object (soft keys, menu items, the done and
// cancel actions of screens, the execute object): opens http and https URLs
// in the browser, dials, sets the message lamp, injects key presses and runs
// a few phone commands. "scheme:value": the scheme (case-sensitive) is
// everything before the first ':', the value runs to the first white
// space. URIs over 1024 characters and anything malformed are ignored
// silently. GUI thread only, no state.
#include <cstddef>
#include <string>

class CURIProcesser {
 public:
  static constexpr std::size_t kMaxUriLength = 1024;
  static constexpr std::size_t kMaxSchemeLength = 31;

  void ProcessURI(const std::string& uri);

  void ProcessHttp(const char* uri);
  void ProcessDial(const char* value);
  void ProcessLed(const char* value);
  void ProcessKey(const char* value);
  void ProcessPlayWave(const char* value);
  void ProcessStopWave();
  void ProcessCommand(const char* value);

  // 1 "off", 2 "on", 3 "slowflash", 4 "fastflash", 0 anything else.
  static int GetLightStatus(const char* state);
  // Presses and releases the key of the name; an unknown name does nothing.
  void SendKey(const std::string& name);
  // The input-hook code of a key name, -1 when the table has none.
  static int GetKeyCode(const std::string& name);

 private:
  static bool IsURIEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }
};

CURIProcesser* GetURIProcesserInstance();
