#pragma once
// Drimmel, the device library: network state and addresses, local time,
// hardware identity, backlight level, input volume, reboot, the keyboard
// device, the video overlay and the password file.
//
// This build is the recording stand-in: every call is recorded, answers come
// from what tests set (drimmel/drimmel_test.h), and nothing acts on the
// machine (no reboot, no process start, no clock change, no device opened).
#include <cstddef>
#include <ctime>
#include <map>
#include <string>

// Network information record. Addresses are IPv4 in network byte order (as
// in struct in_addr), in this order: address, mask, gateway, primary DNS,
// secondary DNS. WAN type 0, 1 and 2 are the device's connection kinds.
struct NetworkInfo {
  int wanType = 0;
  unsigned int ipAddress = 0;
  unsigned int netMask = 0;
  unsigned int gateway = 0;
  unsigned int primaryDns = 0;
  unsigned int secondaryDns = 0;
};

extern "C" {

// Network state; 2 = up (1 and 3 are the device's not-up states).
int netGetNetworkSta();
// True while the network cable is plugged in.
bool netIsCableConnected();
// True while another host answers for our address.
bool netIsIPConflictting();
// The current network information; null when there is none. The record is a
// copy owned by the calling thread, valid until its next call.
const NetworkInfo* netGetNetworkInfo();
// Dotted-decimal text of an address in network byte order ("192.168.1.10").
// Per-thread buffer, valid until the thread's next call.
const char* addr2String(unsigned int address);
// Local address as dotted text into buffer (NUL-terminated, cut to size);
// returns the text's length, -1 for a null buffer or a size below 1.
int netGetLocalIP(char* buffer, int size);
// MAC address as text, the six bytes in upper-case hex joined by the
// separator ("02-00-00-AA-BB-CC" for '-'; "020000AABBCC" for 0). Per-thread
// buffer, valid until the thread's next call.
const char* netGetMACText(char separator);

// Local time as seconds since 1970-01-01. The stand-in's clock is a settable
// value, never the machine's clock.
time_t netGetLocalTime();
// Sets the local time from raw struct tm fields (years since 1900, month
// 0-11). Returns 0; -1 for fields that name no time.
int netSetLocalTime(int year, int month, int day, int hour, int minute, int second);

// Hardware type text (the product model) and hardware name (the board).
// Per-thread buffers, valid until the thread's next call.
const char* dev_get_hardware_type();
const char* dev_get_hardware_name();

// Screen brightness 0 (off) to 100; returns 0.
int dev_set_backlight_level(int level);
// Audio input volume; returns 0.
int dev_set_input_volume(int volume);
// Transparency of the video display's on-screen overlay (255 opaque); returns 0.
int dev_SetVideoDisplayOSDTransparency(int alpha);

// Reboots the device. The stand-in records the request and returns 0.
int sysreboot(int mode);
// Runs a shell command (process start, kill of a process). The stand-in
// records the command and starts nothing; returns the set answer (0).
int sysRunCommand(const char* command);

// Pressed-keys bitmap of an input device (as the input ioctl EVIOCGKEY gives
// it: bit n%8 of byte n/8 is key code n). Fills size bytes (zeroed first).
// Returns 0 on success, -1 when the device cannot be opened or the buffer is
// null. The stand-in never opens the device: the bitmap is what tests set.
int dev_get_keyboard_keys(const char* device, unsigned char* buffer, unsigned int size);

}  // extern "C"

// netGetLocalIP into any string that can be assigned a const char* (the base
// library's strings, std::string). True when an address was written.
template <class S>
inline bool netGetLocalIP(S& out) {
  char text[64];
  if (netGetLocalIP(text, static_cast<int>(sizeof text)) < 0) return false;
  out = text;
  return true;
}

// Device file object of an input device.
class xDeviceFile {
 public:
  explicit xDeviceFile(const std::string& path);
  const std::string& GetPath() const { return path_; }
  // Sets an ioctl request and its value for the device; returns 0.
  int SetIoctlAddr(unsigned long request, int value);

 private:
  std::string path_;
};

// The keyboard device object ("/dev/input/Keyboard"); never null.
xDeviceFile* get_devQuorvexKeyboard();

// Framebuffer alpha of the GUI layer over the video layer. Alphas are
// recorded per rectangle (global screen coordinates) and applied by
// FlushTransparency.
class fbTransparency {
 public:
  fbTransparency();
  ~fbTransparency();
  fbTransparency(const fbTransparency&) = delete;
  fbTransparency& operator=(const fbTransparency&) = delete;

  // 255: GUI opaque, video hidden; 0: GUI transparent, video visible.
  void SetTransparency(unsigned char alpha, int x, int y, int width, int height);
  void FlushTransparency();

 private:
  int id_;
};

// Password file (user name to password). The stand-in keeps each file's
// content in the process (by logical path), never on disk and never in the
// clear in its record: recorded calls carry the user name, not the password.
class filePassword {
 public:
  // Loads the file's users as last saved in this process (none when never saved).
  explicit filePassword(const std::string& path);
  // Non-zero when the user exists with this password.
  int IsRightUserPassword(const std::string& user, const std::string& password) const;
  // Sets (or adds) the user's password in this object; returns 0.
  int SetUserPassword(const std::string& user, const std::string& password);
  // Stores this object's users as the file at path; returns 0, -1 for an empty path.
  int SaveToFile(const std::string& path);

 private:
  std::string path_;
  std::map<std::string, std::string> users_;
};
