#pragma once
// Test control of the device stand-in: set its answers, read its record.
// Every call of drimmel.h is recorded as {function, arguments as text}; the
// password file's calls record the user name only.
#include <drimmel/drimmel.h>
#include <standin/recorder.h>

#include <ctime>
#include <string>
#include <vector>

namespace drimmel_test {

// Back to the defaults below; record, listener and answers cleared.
//   network state 2, cable connected, no IP conflict, network information
//   {wanType 0, 192.168.1.10/255.255.255.0, gateway 192.168.1.1, DNS
//   192.168.1.1 and 0.0.0.0}, MAC 02:00:00:00:00:01, local time 1704067200
//   (2024-01-01 00:00:00), hardware type "DP10", hardware name "10.0.0.0.0.0.0",
//   keyboard openable with no key pressed, backlight -1 and input volume -1
//   (never set), no password files, command answer 0.
void Reset();

STANDIN_DECLARE_RECORD_API();

// Network.
void SetNetworkState(int state);
void SetCableConnected(bool connected);
void SetIPConflict(bool conflict);
void SetNetworkInfo(const NetworkInfo& info);
void ClearNetworkInfo();  // netGetNetworkInfo answers null
// Address from dotted text ("10.0.0.5"); 0 for text that is no address.
unsigned int Address(const std::string& dotted);
void SetMAC(const unsigned char mac[6]);

// Clock: the value netGetLocalTime answers; netSetLocalTime changes it too.
void SetLocalTime(time_t seconds);
void AdvanceLocalTime(long seconds);
time_t LocalTime();

void SetHardwareType(const std::string& text);
void SetHardwareName(const std::string& text);

// Keyboard bitmap behind dev_get_keyboard_keys.
void SetKeyPressed(int code, bool pressed);
void SetKeyboardOpenable(bool openable);

// What the callers last set: -1 when never set.
int BacklightLevel();
int InputVolume();
int OverlayTransparency();
// Recorded reboot requests and commands.
int RebootCount();
std::vector<std::string> Commands();
void SetCommandResult(int result);

// Password files: set a user directly (as if the file held it), read back.
void SetPasswordFileUser(const std::string& path, const std::string& user, const std::string& password);
// True when the file as saved holds this user with this password.
bool PasswordFileHas(const std::string& path, const std::string& user, const std::string& password);

// Framebuffer alpha: the alphas as flushed by every fbTransparency, in
// order ({alpha, x, y, width, height} each), and the number of live objects.
struct AlphaRect {
  int alpha, x, y, width, height;
  bool operator==(const AlphaRect& o) const {
    return alpha == o.alpha && x == o.x && y == o.y && width == o.width && height == o.height;
  }
};
std::vector<AlphaRect> FlushedAlphas();
int LiveTransparencyObjects();

}  // namespace drimmel_test
