/*
 * Runs the action named by a URI. ProcessURI() splits the text at the first colon and picks a
 * handler by the exact, case-sensitive scheme; the handlers load a page, place a call, set a lamp,
 * send a key or run a maintenance command. No result is reported: an unknown scheme, key name or
 * command ends quietly. Web addresses go back to the browser manager through Enter().
 */
#include "XmlBrowser/uri_processor.h"

#include <cctype>
#include <cstring>

#include "CallLog/calllog_controller.h"
#include "Directory/contact_controller.h"
#include "Directory/directory_msg.h"
#include "Mondrel/voice.h"
#include "Setting/reset.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "hespar/hespar.h"
#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"
#include "tuvane/tuvane.h"
#include "velmora/velmora.h"

namespace {

struct KeyRow {
  const char* name;
  int code;
};

// Key names after "Key:" and the input-hook codes (Qt key numbering where
// Qt has the key), ended by the row of code -1.
const KeyRow kKeyTable[] = {
    {"OFF_HOOK", 0x2000081}, {"ON_HOOK", 0x2000080},   {"OK", 0x1000004},
    {"UP", 0x1000013},       {"DOWN", 0x1000015},      {"LEFT", 0x1000012},
    {"RIGHT", 0x1000014},    {"REDIAL", 0x1000038},    {"CAMERA", 0x1000034},
    {"MUTE", 0x1000036},     {"PHONEBOOK", 0x1000035}, {"TRANSFER", 0x1000037},
    {"HANDFREE", 0x1000039}, {"HOTKEY1", 0x1000030},   {"HOTKEY2", 0x1000031},
    {"HOTKEY3", 0x1000032},  {"HOTKEY4", 0x1000033},   {"KEY_0", 0x30},
    {"KEY_1", 0x31},         {"KEY_2", 0x32},          {"KEY_3", 0x33},
    {"KEY_4", 0x34},         {"KEY_5", 0x35},          {"KEY_6", 0x36},
    {"KEY_7", 0x37},         {"KEY_8", 0x38},          {"KEY_9", 0x39},
    {"STAR", 0x2A},          {"POUND", 0x23},          {"", -1},
};

struct LampRow {
  int on;
  int off;
};
// By GetLightStatus: off, on, slowflash, fastflash.
const LampRow kLampTable[] = {{-1, -1}, {0, 0}, {2000, 2000}, {500, 500}};

const std::size_t kMaxLedValue = 49;
const std::size_t kMaxLampState = 15;

// The text up to the first white-space character.
std::string UpToBlank(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(0, end);
}

}  // namespace

void CURIProcesser::ProcessURI(const std::string& uri) {
  // An overlong URI is dropped whole, not cut, since a shortened number or address would mean
  // something else.
  if (uri.empty() || uri.size() > kMaxUriLength) return;
  const std::size_t colon = uri.find(':');
  const std::string scheme = colon == std::string::npos ? uri : uri.substr(0, colon);
  // Without a colon the whole text is the scheme and the value is empty. "Dial:123 456" gives the
  // value "123", as the value ends at the first blank.
  const std::string value = colon == std::string::npos ? std::string() : UpToBlank(uri.substr(colon + 1));
  if (scheme.size() > kMaxSchemeLength) return;
  if (scheme == "http" || scheme == "https") {
    // Gets the full URI, because value has lost the scheme and everything after a blank.
    ProcessHttp(uri.c_str());
  } else if (scheme == "Dial") {
    ProcessDial(value.c_str());
  } else if (scheme == "Led") {
    ProcessLed(value.c_str());
  } else if (scheme == "Key") {
    ProcessKey(value.c_str());
  } else if (scheme == "Wav.Play") {
    ProcessPlayWave(value.c_str());
  } else if (scheme == "Wav.Stop") {
    ProcessStopWave();
  } else if (scheme == "Command") {
    ProcessCommand(value.c_str());
  }
}

void CURIProcesser::ProcessHttp(const char* uri) {
  if (IsURIEmpty(uri)) return;
  GetXMLBrowserManagerInstance()->Enter(uri, false);
}

void CURIProcesser::ProcessDial(const char* value) {
  if (IsURIEmpty(value)) return;
  voice_StopRing(false, false);
  talkLogic_CallOut(std::string(value), std::string(), -1);
}

void CURIProcesser::ProcessLed(const char* value) {
  if (IsURIEmpty(value) || std::strlen(value) > kMaxLedValue) return;
  const std::string text(value);
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return;
  const std::string name = text.substr(0, equals);
  const std::string state = UpToBlank(text.substr(equals + 1));
  if (name.empty() || state.empty()) return;
  // The test covers the first six characters and the name is not passed on, so "SIGNAL" and
  // "SIGNAL_1" have the same effect.
  if (name.compare(0, 6, "SIGNAL") != 0) return;
  // A state over 15 characters counts as unknown without being compared.
  const int status = state.size() > kMaxLampState ? 0 : GetLightStatus(state.c_str());
  if (status < 1 || status > 4) return;
  // Status counts from 1 and the rows from 0: "Led:SIGNAL=slowflash" gives status 3, so row 2, and
  // posts 2000 and 2000.
  tuvane::tuvane_PostCustomEvent(0, kLampTable[status - 1].on, kLampTable[status - 1].off);
}

void CURIProcesser::ProcessKey(const char* value) {
  if (IsURIEmpty(value)) return;
  SendKey(value);
}

void CURIProcesser::ProcessPlayWave(const char* value) {
  // Accepted and not played.
  if (IsURIEmpty(value)) return;
}

void CURIProcesser::ProcessStopWave() {}

void CURIProcesser::ProcessCommand(const char* value) {
  if (IsURIEmpty(value)) return;
  const std::string command(value);
  if (command == "Reset") {
    NS_SETTING::CResetAndRebootController::GetInstance()->ResetNow(3);
  } else if (command == "Reboot") {
    NS_SETTING::CResetAndRebootController::GetInstance()->RebootNow();
  } else if (command == "ClearCallersList") {
    NS_CALLLOG::CCallLogController::GetInstance()->RemoveAllLogsByClickAction("OpenSubPage(call_log_1)");
  } else if (command == "ClearRedialList") {
    NS_CALLLOG::CCallLogController::GetInstance()->RemoveAllLogsByClickAction("OpenSubPage(call_log_2)");
  } else if (command == "ClearDirectory") {
    CContactGeneralController::GetInstance()->RemoveAllContactsByClickAction("OpenSubPage(local_contact_1)");
    // Posted after the removal call, to tell the app_Velmora thread that the local directory
    // changed.
    msgSendMsgToThread(msgGetThreadByName("app_Velmora"), DIRECTORY_MSG_LOCAL_CHANGED, 0, 0);
  }
}

// Zero stands for an unknown state, which is why the known ones start at 1 and ProcessLed()
// subtracts 1 to find the row.
int CURIProcesser::GetLightStatus(const char* state) {
  if (state == nullptr) return 0;
  if (std::strcmp(state, "off") == 0) return 1;
  if (std::strcmp(state, "on") == 0) return 2;
  if (std::strcmp(state, "slowflash") == 0) return 3;
  if (std::strcmp(state, "fastflash") == 0) return 4;
  return 0;
}

int CURIProcesser::GetKeyCode(const std::string& name) {
  // The search stops before the end row, so an empty name finds nothing, and no real key may use
  // the code -1.
  for (const KeyRow* row = kKeyTable; row->code != -1; ++row)
    if (name == row->name) return row->code;
  return -1;
}

void CURIProcesser::SendKey(const std::string& name) {
  const int code = GetKeyCode(name);
  if (code == -1) return;
  // One name makes two hook calls, first with true and then with false; an unknown name has
  // already returned and sends neither.
  inputHook_SendKey(code, true);
  inputHook_SendKey(code, false);
}

CURIProcesser* GetURIProcesserInstance() { return qyx::Singleton<CURIProcesser>::Get(); }
