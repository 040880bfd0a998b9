// Recording stand-in of the device library.
#include <arpa/inet.h>
#include <drimmel/drimmel.h>
#include <drimmel/drimmel_test.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Device calls are written to the Recorder behind Rec() and answered from, or stored in, the one
// State behind St(); addr2String only converts its argument and leaves no record. State is read
// and changed under StateMutex, while the Recorder has a lock of its own. Record runs while
// StateMutex is not held, so a listener may call back into these functions without deadlock. The
// drimmel_test functions at the end set and read the same State without adding to the record.
constexpr time_t kDefaultTime = 1704067200;  // 2024-01-01 00:00:00 UTC

// The initializers hold the defaults that are plain constants; the network addresses need parsing
// and are filled in by Defaults.
struct State {
  int networkState = 2;
  bool cable = true;
  bool conflict = false;
  bool hasInfo = true;
  NetworkInfo info;
  unsigned char mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
  time_t clock = kDefaultTime;
  std::string hardwareType = "DP10";
  std::string hardwareName = "10.0.0.0.0.0.0";
  // A set, so pressing a key twice still takes one release to clear it.
  std::set<int> pressed;
  bool keyboardOpenable = true;
  int backlight = -1;
  int inputVolume = -1;
  int overlay = -1;
  int reboots = 0;
  std::vector<std::string> commands;
  int commandResult = 0;
  // Keyed by path, then by user name.
  std::map<std::string, std::map<std::string, std::string>> passwordFiles;
  std::vector<drimmel_test::AlphaRect> flushed;
  int liveAlphaObjects = 0;
  int nextAlphaId = 1;
};

unsigned int Dotted(const char* text) {
  in_addr a{};
  return inet_pton(AF_INET, text, &a) == 1 ? a.s_addr : 0;
}

// Replaces the whole state, including the live object count and the next id, which Reset has to
// carry over itself. A shared State needs StateMutex held by the caller.
void Defaults(State& s) {
  s = State();
  s.info.wanType = 0;
  s.info.ipAddress = Dotted("192.168.1.10");
  s.info.netMask = Dotted("255.255.255.0");
  s.info.gateway = Dotted("192.168.1.1");
  s.info.primaryDns = Dotted("192.168.1.1");
  s.info.secondaryDns = 0;
}

// Not recursive: code holding it must not call another function here that locks it.
std::mutex& StateMutex() {
  static std::mutex m;
  return m;
}

// Hands out the state without locking, so callers hold StateMutex for as long as they use the
// reference.
State& St() {
  static State* s = [] {
    auto* p = new State();
    Defaults(*p);
    return p;
  }();
  return *s;
}

// Never destroyed: libraries' objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}

// Pending (not yet flushed) alphas per fbTransparency object.
std::map<int, std::vector<drimmel_test::AlphaRect>>& Pending() {
  // Guarded by StateMutex like the state. An object has an entry only between its first
  // SetTransparency and the next flush, Reset or its destruction.
  static std::map<int, std::vector<drimmel_test::AlphaRect>> p;
  return p;
}

// Gives returned text a place to live after the call. The buffers are shared by all text-returning
// functions of a thread, so the fifth call overwrites the text of the first.
const char* Keep(std::string text) {
  thread_local std::string buffers[4];
  thread_local int next = 0;
  // A few rotating buffers so two texts can be used in one expression.
  std::string& b = buffers[next];
  next = (next + 1) % 4;
  b = std::move(text);
  return b.c_str();
}

}  // namespace

extern "C" {

int netGetNetworkSta() {
  Rec().Record("netGetNetworkSta");
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().networkState;
}

bool netIsCableConnected() {
  Rec().Record("netIsCableConnected");
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().cable;
}

bool netIsIPConflictting() {
  Rec().Record("netIsIPConflictting");
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().conflict;
}

const NetworkInfo* netGetNetworkInfo() {
  Rec().Record("netGetNetworkInfo");
  // One copy per thread, so the pointer stays usable after the lock is released and a later
  // SetNetworkInfo does not change what the caller is reading.
  thread_local NetworkInfo copy;
  std::lock_guard<std::mutex> lock(StateMutex());
  if (!St().hasInfo) return nullptr;
  copy = St().info;
  return &copy;
}

const char* addr2String(unsigned int address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return Keep(text);
}

int netGetLocalIP(char* buffer, int size) {
  Rec().Record("netGetLocalIP");
  if (!buffer || size < 1) return -1;
  unsigned int ip;
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    ip = St().hasInfo ? St().info.ipAddress : 0;
  }
  in_addr a{};
  a.s_addr = ip;
  char text[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &a, text, sizeof text);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return static_cast<int>(std::strlen(buffer));
}

const char* netGetMACText(char separator) {
  // A char is recorded as its number, so '-' appears as "45".
  Rec().Record("netGetMACText", separator);
  unsigned char mac[6];
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    std::memcpy(mac, St().mac, sizeof mac);
  }
  std::string text;
  for (int i = 0; i < 6; ++i) {
    char part[3];
    std::snprintf(part, sizeof part, "%02X", mac[i]);
    // A 0 separator must be skipped, not appended: a NUL inside the string would end the returned
    // C text after "02".
    if (i > 0 && separator != 0) text += separator;
    text += part;
  }
  return Keep(text);
}

time_t netGetLocalTime() {
  Rec().Record("netGetLocalTime");
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().clock;
}

int netSetLocalTime(int year, int month, int day, int hour, int minute, int second) {
  Rec().Record("netSetLocalTime", year, month, day, hour, minute, second);
  // The call is already recorded at this point, so rejected values show in the record while the
  // clock stays unchanged. Second 60 is let through and timegm carries it into the next minute.
  if (month < 0 || month > 11 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60)
    return -1;
  tm t{};
  t.tm_year = year;
  t.tm_mon = month;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Reads the fields as UTC, so the result does not depend on the machine's time zone. Fields 124,
  // 0, 1, 0, 0, 0 give 1704067200, the default clock.
  time_t value = timegm(&t);
  std::lock_guard<std::mutex> lock(StateMutex());
  St().clock = value;
  return 0;
}

const char* dev_get_hardware_type() {
  Rec().Record("dev_get_hardware_type");
  std::lock_guard<std::mutex> lock(StateMutex());
  // The text is copied while the lock is held, so a later SetHardwareType does not alter it.
  return Keep(St().hardwareType);
}

const char* dev_get_hardware_name() {
  Rec().Record("dev_get_hardware_name");
  std::lock_guard<std::mutex> lock(StateMutex());
  return Keep(St().hardwareName);
}

int dev_set_backlight_level(int level) {
  Rec().Record("dev_set_backlight_level", level);
  std::lock_guard<std::mutex> lock(StateMutex());
  St().backlight = level;
  return 0;
}

int dev_set_input_volume(int volume) {
  Rec().Record("dev_set_input_volume", volume);
  std::lock_guard<std::mutex> lock(StateMutex());
  St().inputVolume = volume;
  return 0;
}

int dev_SetVideoDisplayOSDTransparency(int alpha) {
  Rec().Record("dev_SetVideoDisplayOSDTransparency", alpha);
  std::lock_guard<std::mutex> lock(StateMutex());
  St().overlay = alpha;
  return 0;
}

int sysreboot(int mode) {
  Rec().Record("sysreboot", mode);
  std::lock_guard<std::mutex> lock(StateMutex());
  ++St().reboots;
  return 0;
}

int sysRunCommand(const char* command) {
  Rec().Record("sysRunCommand", command);
  std::lock_guard<std::mutex> lock(StateMutex());
  // A null command is kept as an empty entry, so Commands() has one entry per call; the record
  // shows it as "(null)".
  St().commands.push_back(command ? command : "");
  return command ? St().commandResult : -1;
}

int dev_get_keyboard_keys(const char* device, unsigned char* buffer, unsigned int size) {
  Rec().Record("dev_get_keyboard_keys", device, size);
  if (!buffer) return -1;
  // Cleared before the open check, so a failed call leaves no stale keys in the buffer.
  std::memset(buffer, 0, size);
  std::lock_guard<std::mutex> lock(StateMutex());
  if (!device || !St().keyboardOpenable) return -1;
  for (int code : St().pressed) {
    // Key code 30 lands in byte 3 as bit 6 (0x40). Codes beyond the buffer are dropped, and
    // SetKeyPressed keeps negative codes out.
    unsigned int byte = static_cast<unsigned int>(code) / 8;
    if (byte < size) buffer[byte] = static_cast<unsigned char>(buffer[byte] | (1u << (code % 8)));
  }
  return 0;
}

}  // extern "C"

xDeviceFile::xDeviceFile(const std::string& path) : path_(path) {}

int xDeviceFile::SetIoctlAddr(unsigned long request, int value) {
  Rec().Record("xDeviceFile::SetIoctlAddr", path_, request, value);
  return 0;
}

xDeviceFile* get_devQuorvexKeyboard() {
  Rec().Record("get_devQuorvexKeyboard");
  // Each call returns this same object, so callers must not delete it.
  static xDeviceFile keyboard("/dev/input/Keyboard");
  return &keyboard;
}

// The id is taken under the lock, so objects made on different threads get different ids.
// Recording waits until the lock is released.
fbTransparency::fbTransparency() {
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    id_ = St().nextAlphaId++;
    ++St().liveAlphaObjects;
  }
  Rec().Record("fbTransparency::fbTransparency", id_);
}

fbTransparency::~fbTransparency() {
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    --St().liveAlphaObjects;
    // Alphas that were set but not flushed are dropped with the object.
    Pending().erase(id_);
  }
  Rec().Record("fbTransparency::~fbTransparency", id_);
}

void fbTransparency::SetTransparency(unsigned char alpha, int x, int y, int width, int height) {
  Rec().Record("fbTransparency::SetTransparency", id_, alpha, x, y, width, height);
  std::lock_guard<std::mutex> lock(StateMutex());
  // Rectangles queue up in call order, and a repeated rectangle does not replace the earlier one.
  Pending()[id_].push_back({alpha, x, y, width, height});
}

void fbTransparency::FlushTransparency() {
  Rec().Record("fbTransparency::FlushTransparency", id_);
  std::lock_guard<std::mutex> lock(StateMutex());
  auto it = Pending().find(id_);
  // Nothing was set since the last flush: the call is recorded but adds no alphas.
  if (it == Pending().end()) return;
  for (const auto& r : it->second) St().flushed.push_back(r);
  Pending().erase(it);
}

filePassword::filePassword(const std::string& path) : path_(path) {
  Rec().Record("filePassword::filePassword", path);
  std::lock_guard<std::mutex> lock(StateMutex());
  auto it = St().passwordFiles.find(path);
  // The object works on its own copy: saves made later through another object are not seen here,
  // and SetUserPassword reaches the file only through SaveToFile.
  if (it != St().passwordFiles.end()) users_ = it->second;
}

int filePassword::IsRightUserPassword(const std::string& user, const std::string& password) const {
  Rec().Record("filePassword::IsRightUserPassword", user);
  auto it = users_.find(user);
  return it != users_.end() && it->second == password ? 1 : 0;
}

int filePassword::SetUserPassword(const std::string& user, const std::string& password) {
  Rec().Record("filePassword::SetUserPassword", user);
  users_[user] = password;
  return 0;
}

int filePassword::SaveToFile(const std::string& path) {
  Rec().Record("filePassword::SaveToFile", path);
  if (path.empty()) return -1;
  std::lock_guard<std::mutex> lock(StateMutex());
  // Replaces the file's whole user list. If two objects load the same path and each adds a user,
  // the last save keeps only its own addition.
  St().passwordFiles[path] = users_;
  return 0;
}

namespace drimmel_test {

void Reset() {
  Rec().Reset();
  std::lock_guard<std::mutex> lock(StateMutex());
  // Saved because Defaults sets the count to 0: with two objects alive, their destructors would
  // otherwise take it to -2.
  int live = St().liveAlphaObjects;
  int nextId = St().nextAlphaId;
  Defaults(St());
  // Objects still alive keep their identity; ids are never reused.
  St().liveAlphaObjects = live;
  St().nextAlphaId = nextId;
  // Living objects lose their queued alphas too, so their next flush adds nothing unless they set
  // new ones.
  Pending().clear();
}

STANDIN_DEFINE_RECORD_API(Rec())

#define DRIMMEL_SET(expr)                           \
  do {                                              \
    std::lock_guard<std::mutex> lock(StateMutex()); \
    expr;                                           \
  } while (0)

void SetNetworkState(int state) { DRIMMEL_SET(St().networkState = state); }
void SetCableConnected(bool connected) { DRIMMEL_SET(St().cable = connected); }
void SetIPConflict(bool conflict) { DRIMMEL_SET(St().conflict = conflict); }
// Also undoes an earlier ClearNetworkInfo.
void SetNetworkInfo(const NetworkInfo& info) { DRIMMEL_SET(St().info = info; St().hasInfo = true); }
void ClearNetworkInfo() { DRIMMEL_SET(St().hasInfo = false); }
unsigned int Address(const std::string& dotted) { return Dotted(dotted.c_str()); }
// The parameter is really a pointer, so the size is written out instead of taken with sizeof.
void SetMAC(const unsigned char mac[6]) { DRIMMEL_SET(std::memcpy(St().mac, mac, 6)); }

void SetLocalTime(time_t seconds) { DRIMMEL_SET(St().clock = seconds); }
void AdvanceLocalTime(long seconds) { DRIMMEL_SET(St().clock += seconds); }
time_t LocalTime() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().clock;
}

void SetHardwareType(const std::string& text) { DRIMMEL_SET(St().hardwareType = text); }
void SetHardwareName(const std::string& text) { DRIMMEL_SET(St().hardwareName = text); }

void SetKeyPressed(int code, bool pressed) {
  // A negative code would break the byte and bit arithmetic in dev_get_keyboard_keys.
  if (code < 0) return;
  DRIMMEL_SET(if (pressed) St().pressed.insert(code); else St().pressed.erase(code));
}
void SetKeyboardOpenable(bool openable) { DRIMMEL_SET(St().keyboardOpenable = openable); }

int BacklightLevel() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().backlight;
}
int InputVolume() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().inputVolume;
}
int OverlayTransparency() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().overlay;
}
// Kept apart from the call record, so ClearCalls leaves this count and Commands() as they are;
// Reset clears them.
int RebootCount() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().reboots;
}
std::vector<std::string> Commands() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().commands;
}
void SetCommandResult(int result) { DRIMMEL_SET(St().commandResult = result); }

void SetPasswordFileUser(const std::string& path, const std::string& user, const std::string& password) {
  // Creates the file and the user when missing. A filePassword built earlier keeps its old copy.
  DRIMMEL_SET(St().passwordFiles[path][user] = password);
}
bool PasswordFileHas(const std::string& path, const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> lock(StateMutex());
  // Uses find, so asking about an unknown path does not create an empty file entry.
  auto f = St().passwordFiles.find(path);
  if (f == St().passwordFiles.end()) return false;
  auto u = f->second.find(user);
  return u != f->second.end() && u->second == password;
}

std::vector<AlphaRect> FlushedAlphas() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().flushed;
}
// Counts objects made before a Reset as well, for as long as they live.
int LiveTransparencyObjects() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return St().liveAlphaObjects;
}

}  // namespace drimmel_test
