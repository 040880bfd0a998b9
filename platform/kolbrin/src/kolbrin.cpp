// The configuration store. Values live in small "name=value" files (see
// kolbrin.h for the paths); each file is cached in memory with the identity
// of the file it came from (inode, size, modification time) and read again
// when that changes, so values written by other processes show at the next
// read. One mutex guards everything.
#include "kolbrin/kolbrin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "shared/configkeys.h"

namespace {

const char kGlobalFile[] = "/config/system/config.ini";
const char kGlobalFactoryFile[] = "/phone/factory/system/config.ini";
const char kAccountFileFormat[] = "/config/user/voip/sipAccount%d.cfg";
const char kAccountFactoryFileFormat[] = "/phone/factory/user/voip/sipAccount%d.cfg";

// A settings file larger than this is not a settings file; it is neither
// loaded nor overwritten.
constexpr off_t kMaxFileSize = off_t{1024} * 1024;

// The account part of a composed name: "<key>@<id>".
constexpr char kAccountSeparator = '@';

// A default-constructed identity stands for "no file". Two of them compare equal, so a file that
// stays missing needs no reloading.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
  }
};

struct CachedFile {
  FileIdentity identity;
  bool usable = true;  // false: unreadable or oversized, never overwritten
  std::map<std::string, std::string> values;
};

// State of the whole store, guarded by lock. Functions whose names end in Locked expect the caller
// to hold it, and the mutex is not recursive, so they must not call the public functions.
struct Store {
  std::mutex lock;
  // Tells "no root seen yet" apart from a root that is an empty string.
  bool rootKnown = false;
  std::string root;
  std::map<std::string, CachedFile> files;  // by logical path
  std::set<std::string> reported;           // key names already traced once
  std::vector<std::pair<std::string, std::string>> writeLog;
  bool failNextBeforeRename = false;
  unsigned tempCounter = 0;
};

Store& TheStore() {
  // Never destroyed: worker threads may still read while the process exits.
  static Store* store = new Store;
  return *store;
}

// Leaves root and rootKnown alone; both callers set them right after.
void ResetLocked(Store& s) {
  s.files.clear();
  s.reported.clear();
  s.writeLog.clear();
  s.failNextBeforeRename = false;
}

// Each test runs in its own root: a new root starts a clean store.
void FollowRootLocked(Store& s) {
  std::string root = qyx::GetRoot();
  if (!s.rootKnown || root != s.root) {
    ResetLocked(s);
    s.root = root;
    s.rootKnown = true;
  }
}

// ---------------------------------------------------------------- key names

struct KeyName {
  // Stays false on each early return of ParseKey; the other fields may then be only partly filled
  // in.
  bool valid = false;
  std::string full;  // as given
  std::string base;  // without the account part
  bool perAccount = false;
  int account = 0;
  // Null for a name the table does not know. Such a key is still valid and can be stored and read.
  const shared::ConfigKey* entry = nullptr;
};

// Leaves out '=', blanks, '#', ';' and '[', so an accepted name written as "name=value" is read
// back by ParseInto as the same name.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Splits a name at its first '@'. "AccountUserName@2" gives base "AccountUserName" and account 2;
// "@2", "Name@" and "Name@1@2" are all invalid, the last because "1@2" is not a number.
KeyName ParseKey(const std::string& name) {
  KeyName k;
  k.full = name;
  std::string::size_type at = name.find(kAccountSeparator);
  k.base = name.substr(0, at);
  if (k.base.empty()) return k;
  for (char c : k.base)
    if (!IsNameChar(c)) return k;
  if (at != std::string::npos) {
    std::string id = name.substr(at + 1);
    // Eleven characters fit "-2147483648", the longest int, and keep strtoll far from its own
    // overflow.
    if (id.empty() || id.size() > 11) return k;
    std::size_t i = (id[0] == '-') ? 1 : 0;
    if (i == id.size()) return k;
    for (; i < id.size(); ++i)
      if (id[i] < '0' || id[i] > '9') return k;
    long long v = std::strtoll(id.c_str(), nullptr, 10);
    // Eleven digits can still be too large, as in 99999999999, so the range is checked before the
    // cast.
    if (v < INT_MIN || v > INT_MAX) return k;
    k.perAccount = true;
    k.account = static_cast<int>(v);
  }
  k.entry = shared::FindConfigKey(k.base);
  k.valid = true;
  return k;
}

bool IsSecret(const KeyName& k) { return shared::IsSecretConfigKey(k.base); }

// Traces a remark about a key name once per store (per test root).
void ReportOnceLocked(Store& s, const std::string& what, const std::string& name) {
  // The remark is part of the stored text, so two different remarks about one name are each traced
  // once.
  if (!s.reported.insert(what + "|" + name).second) return;
  qyxTrace(1, "kolbrin: %s [%s]", what.c_str(), name.c_str());
}

// Checks the key against the table; traces the surprises once.
void ReportKeyLocked(Store& s, const KeyName& k) {
  // An invalid name is shown as given, since its base may be empty. Unknown keys are reported by
  // base, so the same key used for accounts 1 and 2 is traced once.
  if (!k.valid) {
    ReportOnceLocked(s, "bad configuration key name", k.full);
  } else if (!k.entry) {
    ReportOnceLocked(s, "unknown configuration key", k.base);
  } else if (k.entry->scope == shared::ConfigScope::Account && !k.perAccount) {
    ReportOnceLocked(s, "per-account key used without an account", k.base);
  }
}

std::string FormatPath(const char* format, int account) {
  // The longer of the two account paths needs 35 + 11 + 4 = 50 characters with the longest id,
  // well within the buffer.
  char path[128];
  std::snprintf(path, sizeof(path), format, account);
  return path;
}

std::string UserFile(const KeyName& k) {
  // A negative id also yields a path, such as sipAccount-2.cfg, which reads will look for;
  // SetLocked refuses such ids, so the store does not create that file.
  return k.perAccount ? FormatPath(kAccountFileFormat, k.account) : kGlobalFile;
}

std::string FactoryFile(const KeyName& k) {
  return k.perAccount ? FormatPath(kAccountFactoryFileFormat, k.account) : kGlobalFactoryFile;
}

// -------------------------------------------------------------------- files

FileIdentity IdentityOf(const std::string& real) {
  FileIdentity id;
  struct stat st;
  // A missing path, a failed stat and anything other than a regular file all count as "no file".
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  // Seconds and nanoseconds are joined into one number, so two writes within the same second can
  // still be told apart.
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

// Collects the settings of a file into values. Comment and section lines are not kept, so they are
// gone from the file after the next write, which is built from this map alone.
void ParseInto(const std::string& text, std::map<std::string, std::string>& values) {
  std::string::size_type pos = 0;
  while (pos < text.size()) {
    std::string::size_type end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // For a last line without a newline this goes past the end of the text and stops the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string::size_type first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    char c = line[first];
    if (c == '#' || c == ';' || c == '[') continue;
    // The first '=' splits the line, so a value may contain more of them: "a=b=c" gives "b=c".
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(first, eq - first);
    std::string::size_type last = name.find_last_not_of(" \t");
    name.erase(last == std::string::npos ? 0 : last + 1);
    if (name.empty()) continue;
    // Blanks around the name are gone, but the value keeps its own. When a name occurs twice, the
    // later line wins.
    values[name] = line.substr(eq + 1);
  }
}

// The cached content of a file, read again when the file changed.
CachedFile& FileLocked(Store& s, const std::string& logical) {
  // The returned reference stays good while other files are added, because map nodes do not move;
  // clearing files ends it.
  CachedFile& f = s.files[logical];
  std::string real = qyx::RealPath(logical);
  FileIdentity now = IdentityOf(real);
  // A new entry has the "no file" identity, so a missing file returns here as usable and empty,
  // which lets SetLocked create it.
  if (now == f.identity) return f;
  f = CachedFile();
  // Taken before the content is read: if the file is replaced during the read, the next call sees
  // a different identity and loads it again. Storing it also for failures keeps them from being
  // retried and traced on each lookup.
  f.identity = now;
  if (!now.exists) return f;
  if (now.size > kMaxFileSize) {
    f.usable = false;
    qyxTrace(1, "kolbrin: settings file [%s] is too large, ignored", logical.c_str());
    return f;
  }
  std::FILE* in = std::fopen(real.c_str(), "rb");
  if (!in) {
    f.usable = false;
    qyxTrace(1, "kolbrin: cannot read settings file [%s]: %s", logical.c_str(), std::strerror(errno));
    return f;
  }
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), in)) > 0) {
    text.append(buf, n);
    // Checked again while reading, because the file may have grown since its size was taken.
    if (text.size() > static_cast<std::size_t>(kMaxFileSize)) break;
  }
  bool failed = std::ferror(in) != 0 || text.size() > static_cast<std::size_t>(kMaxFileSize);
  std::fclose(in);
  if (failed) {
    f.usable = false;
    qyxTrace(1, "kolbrin: cannot read settings file [%s]", logical.c_str());
    return f;
  }
  ParseInto(text, f.values);
  return f;
}

// Replaces the file at a logical path with the values through the base
// library's atomic writer: temporary file in the same folder (mode 0600),
// fsync, rename, fsync of the folder.
bool WriteFileLocked(Store& s, const std::string& logical, const std::map<std::string, std::string>& values) {
  std::string text;
  // The map is ordered, so the file comes out sorted by name, whatever order it had before.
  for (const auto& kv : values) text += kv.first + "=" + kv.second + "\n";
  bool interrupt = s.failNextBeforeRename;  // test seam: the power goes before the rename
  // Cleared before the write, so the simulated failure hits one write only.
  s.failNextBeforeRename = false;
  if (interrupt) qyx::SetAtomicWriteInterruptForTest(true);
  bool ok = qyx::WriteFileAtomic(logical, text.data(), text.size(), 0600);
  if (interrupt) qyx::SetAtomicWriteInterruptForTest(false);
  if (!ok) {
    qyxTrace(1, "kolbrin: cannot write settings file [%s]%s", logical.c_str(),
             interrupt ? " (interrupted before the rename)" : "");
    return false;
  }
  return true;
}

// ------------------------------------------------------------------- values

// The value a key reads as: user file, factory file, table default.
// False when none of them has it (an unknown key never set).
bool LookupLocked(Store& s, const KeyName& k, std::string& value) {
  // Finds the text for a key without judging whether it fits the key's type; the numeric getters
  // do that. An unusable file has no values, so the search simply goes on to the next source.
  if (!k.valid) return false;
  // Without an account there is no file to look in, so only the table default can answer.
  if (k.entry && k.entry->scope == shared::ConfigScope::Account && !k.perAccount) {
    value = k.entry->defaultValue;
    return true;
  }
  for (const std::string& path : {UserFile(k), FactoryFile(k)}) {
    CachedFile& f = FileLocked(s, path);
    auto it = f.values.find(k.base);
    if (it != f.values.end()) {
      value = it->second;
      return true;
    }
  }
  if (k.entry) {
    value = k.entry->defaultValue;
    return true;
  }
  return false;
}

bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text has to be a number within int: "12abc", "" and 2147483648 all fail. out is
  // written only on success, so callers keep their previous value.
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // strtof accepts "inf" and "nan" without setting errno, hence the separate finite test.
  if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string FormatFloat(float value) {
  char buf[64];
  // Nine significant digits are enough for a float to survive the trip through text: 0.1f is
  // stored as "0.100000001" and reads back as the same float.
  std::snprintf(buf, sizeof(buf), "%.9g", static_cast<double>(value));
  return buf;
}

// Affects only how SetLocked compares the old and new values; the stored form is text in each
// case.
enum class Kind { Text, Int, Float };

// Stores a value. A value equal to the one the key reads as now (compared
// as the setter's kind: "08" equals 8) is accepted without a write.
int SetLocked(Store& s, const std::string& name, const std::string& value, Kind kind, bool quiet) {
  KeyName k = ParseKey(name);
  if (!quiet) ReportKeyLocked(s, k);
  if (!k.valid) return KOLBRIN_SET_BAD_KEY;
  // A per-account key without an account has no file of its own, and putting it in the global file
  // would be pointless, since LookupLocked never looks there for it.
  if (k.entry && k.entry->scope == shared::ConfigScope::Account && !k.perAccount) return KOLBRIN_SET_BAD_KEY;
  if (k.perAccount && k.account < 0) {
    if (!quiet) ReportOnceLocked(s, "no account file for a negative account id", k.full);
    return KOLBRIN_SET_BAD_KEY;
  }
  // The explicit length 3 is needed, because a plain C string would end at the NUL and leave it
  // out of the search. A line break would cut the value and turn the rest into a line of its own.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    if (!quiet) qyxTrace(1, "kolbrin: refused a value with a line break for [%s]", k.full.c_str());
    return KOLBRIN_SET_BAD_VALUE;
  }

  std::string current;
  // The current value may come from the factory file or the table. Setting a key to its default of
  // 5 while it already reads 5 therefore leaves the user file untouched.
  bool have = LookupLocked(s, k, current);
  bool same = false;
  if (have) {
    if (kind == Kind::Int) {
      int a = 0, b = 0;
      // If the present text is not a number, same stays false and the new value replaces it.
      same = ParseInt(current, a) && ParseInt(value, b) && a == b;
    } else if (kind == Kind::Float) {
      float a = 0, b = 0;
      same = ParseFloat(current, a) && ParseFloat(value, b) && a == b;
    } else {
      same = current == value;
    }
  }
  const char* shown = IsSecret(k) ? "***" : value.c_str();
  if (same) {
    if (!quiet) {
      // Accepted sets are logged even when nothing is written, with the text passed in: setting 8
      // over a stored "08" logs "8".
      s.writeLog.emplace_back(k.full, value);
      qyxTrace(3, "kolbrin: [%s] = [%s] unchanged", k.full.c_str(), shown);
    }
    return KOLBRIN_SET_UNCHANGED;
  }

  std::string path = UserFile(k);
  CachedFile& f = FileLocked(s, path);
  // Writing here would replace the whole file with this one setting, because an unusable file has
  // no values in memory.
  if (!f.usable) {
    if (!quiet) qyxTrace(1, "kolbrin: [%s] not stored: its file cannot be read", k.full.c_str());
    return KOLBRIN_SET_IO_ERROR;
  }
  // The change is made on a copy, and the cache takes it over only after the write succeeds, so a
  // failed write leaves the old values readable.
  std::map<std::string, std::string> values = f.values;
  values[k.base] = value;
  if (!WriteFileLocked(s, path, values)) return KOLBRIN_SET_IO_ERROR;
  f.values = std::move(values);
  // Remembers the file just written, so the next read does not load it again.
  f.identity = IdentityOf(qyx::RealPath(path));
  if (!quiet) {
    s.writeLog.emplace_back(k.full, value);
    qyxTrace(3, "kolbrin: [%s] = [%s]", k.full.c_str(), shown);
  }
  return KOLBRIN_SET_CHANGED;
}

// Common path of the getters: the root check comes first, so that a lookup never uses files cached
// from another root. found tells an unknown key from one whose value is empty.
std::string GetText(const std::string& name, bool& found) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  FollowRootLocked(s);
  KeyName k = ParseKey(name);
  ReportKeyLocked(s, k);
  std::string value;
  found = LookupLocked(s, k, value);
  return value;
}

// Needed by the numeric getters when a stored text does not parse, because LookupLocked stops at
// that text and never reaches the table default.
const shared::ConfigKey* EntryOf(const std::string& name) {
  return shared::FindConfigKey(name.substr(0, name.find(kAccountSeparator)));
}

int Set(const std::string& name, const std::string& value, Kind kind) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  FollowRootLocked(s);
  return SetLocked(s, name, value, kind, false);
}

void ReportNull(const char* what) { qyxTrace(1, "kolbrin: %s with a null key", what); }

}  // namespace

// ------------------------------------------------------------ the interface

int kolbrin_Init() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  FollowRootLocked(s);
  // Only the cached files go; the write log and the list of reported names are kept.
  s.files.clear();
  qyxTrace(2, "kolbrin: init");
  return 0;
}

void kolbrin_Uninit() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.files.clear();
  qyxTrace(2, "kolbrin: uninit");
}

int kolbrin_GetConfigInt(const std::string& key) {
  bool found = false;
  std::string text = GetText(key, found);
  int value = 0;
  // With "abc" stored and a default of "5", parsing fails here and the result is 5; a key without
  // a table entry ends at 0.
  if (found && ParseInt(text, value)) return value;
  const shared::ConfigKey* entry = EntryOf(key);
  if (entry && ParseInt(entry->defaultValue, value)) return value;
  return 0;
}

int kolbrin_GetConfigInt(const char* key) {
  if (!key) {
    ReportNull("GetConfigInt");
    return 0;
  }
  // The explicit std::string selects the other overload; passing key itself would call this
  // function again without end.
  return kolbrin_GetConfigInt(std::string(key));
}

std::string kolbrin_GetConfigString(const std::string& key) {
  bool found = false;
  // found is not needed, as the text is empty when nothing was found.
  return GetText(key, found);
}

std::string kolbrin_GetConfigString(const char* key) {
  if (!key) {
    ReportNull("GetConfigString");
    return std::string();
  }
  return kolbrin_GetConfigString(std::string(key));
}

float kolbrin_GetConfigFloat(const std::string& key) {
  bool found = false;
  std::string text = GetText(key, found);
  float value = 0;
  if (found && ParseFloat(text, value)) return value;
  const shared::ConfigKey* entry = EntryOf(key);
  if (entry && ParseFloat(entry->defaultValue, value)) return value;
  return 0;
}

float kolbrin_GetConfigFloat(const char* key) {
  if (!key) {
    ReportNull("GetConfigFloat");
    return 0;
  }
  return kolbrin_GetConfigFloat(std::string(key));
}

int kolbrin_SetConfigInt(const std::string& key, int value) {
  return Set(key, std::to_string(value), Kind::Int);
}

int kolbrin_SetConfigInt(const char* key, int value) {
  if (!key) {
    ReportNull("SetConfigInt");
    return KOLBRIN_SET_BAD_KEY;
  }
  return kolbrin_SetConfigInt(std::string(key), value);
}

int kolbrin_SetConfigString(const std::string& key, const std::string& value) {
  return Set(key, value, Kind::Text);
}

int kolbrin_SetConfigString(const char* key, const char* value) {
  if (!key) {
    ReportNull("SetConfigString");
    return KOLBRIN_SET_BAD_KEY;
  }
  if (!value) {
    qyxTrace(1, "kolbrin: SetConfigString [%s] with a null value", key);
    return KOLBRIN_SET_BAD_VALUE;
  }
  return kolbrin_SetConfigString(std::string(key), std::string(value));
}

int kolbrin_SetConfigFloat(const std::string& key, float value) {
  // Refused before formatting, since ParseFloat would reject "nan" or "inf" on the way back.
  if (!std::isfinite(value)) {
    qyxTrace(1, "kolbrin: SetConfigFloat [%s] with a value that is not a number", key.c_str());
    return KOLBRIN_SET_BAD_VALUE;
  }
  return Set(key, FormatFloat(value), Kind::Float);
}

int kolbrin_SetConfigFloat(const char* key, float value) {
  if (!key) {
    ReportNull("SetConfigFloat");
    return KOLBRIN_SET_BAD_KEY;
  }
  return kolbrin_SetConfigFloat(std::string(key), value);
}

std::string kolbrin_GetAccountConfigName(const std::string& key, int accountId) {
  // Only joins the parts: -2 gives "AccountUserName@-2". The name is checked when ParseKey sees
  // it.
  return key + kAccountSeparator + std::to_string(accountId);
}

std::string kolbrin_GetAccountConfigName(const char* key, int accountId) {
  if (!key) {
    ReportNull("GetAccountConfigName");
    return std::string();
  }
  return kolbrin_GetAccountConfigName(std::string(key), accountId);
}

// ----------------------------------------------------------------- test API

void kolbrin_TestReset() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  ResetLocked(s);
  // Recording the present root keeps the next call from taking it for a new one and resetting
  // again.
  s.root = qyx::GetRoot();
  s.rootKnown = true;
}

int kolbrin_TestSetValue(const std::string& key, const std::string& value) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  FollowRootLocked(s);
  // Compares as text, so "08" over a stored "8" is written and reported as changed, unlike through
  // the int setter.
  return SetLocked(s, key, value, Kind::Text, true);
}

std::vector<std::pair<std::string, std::string>> kolbrin_TestWriteLog() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // After a change of root this empties the log first, so a test does not see the entries of the
  // one before.
  FollowRootLocked(s);
  return s.writeLog;
}

void kolbrin_TestClearWriteLog() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.writeLog.clear();
}

void kolbrin_TestFailNextWriteBeforeRename() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Must come before the flag is set: otherwise the next set could notice a new root, reset the
  // store and lose the pending fault.
  FollowRootLocked(s);
  s.failNextBeforeRename = true;
}
