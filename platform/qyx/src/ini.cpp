/*
 * Reads and edits INI files as lists of lines, so comments, order and spacing survive a write. The
 * get and set functions read the file anew on each call, under a lock chosen by its real path; a
 * set keeps that lock until WriteFileAtomic has replaced the file. A profile instead parses the
 * file once and answers from that copy, through registries that it owns and that die with it at
 * profileClose. In both ways the first section of a name and the first key in it win.
 */
#include "qyx/ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

const char* kSpaces = " \t\r\n";

std::string Trim(const std::string& s) {
  std::string::size_type b = s.find_first_not_of(kSpaces);
  if (b == std::string::npos) return std::string();
  std::string::size_type e = s.find_last_not_of(kSpaces);
  return s.substr(b, e - b + 1);
}

// One file split into lines (without their '\n'); the trailing '\n' of the
// last line is remembered so that an untouched file is written back as read.
struct IniText {
  std::vector<std::string> lines;
  bool endsWithNewline = true;

  // "a\nb" gives two lines and clears endsWithNewline; empty content gives no line and sets it. A
  // '\r' stays in its line, so Join can restore CRLF text exactly.
  void Parse(const std::string& content) {
    lines.clear();
    endsWithNewline = content.empty() || content.back() == '\n';
    std::string::size_type start = 0;
    while (start < content.size()) {
      std::string::size_type nl = content.find('\n', start);
      if (nl == std::string::npos) {
        lines.push_back(content.substr(start));
        break;
      }
      lines.push_back(content.substr(start, nl - start));
      start = nl + 1;
    }
  }

  std::string Join() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out += lines[i];
      if (i + 1 < lines.size() || endsWithNewline) out += '\n';
    }
    return out;
  }
};

bool IsComment(const std::string& trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// Section name when the line is a section header.
bool SectionOf(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::string::size_type close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Key and value when the line is a value line.
bool KeyValueOf(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || IsComment(t) || t[0] == '[') return false;
  std::string::size_type eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty();
}

struct Location {
  int header = -1;    // line of the first "[section]", -1 when absent
  int lastLine = -1;  // last value line of that section (the header when none)
  int keyLine = -1;   // line of the key in it, -1 when absent
  std::string value;
};

// section and key must be trimmed, as names in the file are trimmed before the comparison. The
// scan goes on past the key to the end of the section, but only the first match is kept.
Location Find(const IniText& ini, const std::string& section, const std::string& key) {
  Location loc;
  bool inside = false;
  for (int i = 0; i < static_cast<int>(ini.lines.size()); ++i) {
    const std::string& line = ini.lines[static_cast<std::size_t>(i)];
    std::string name;
    if (SectionOf(line, name)) {
      if (inside) break;  // the first section of that name has ended
      if (name == section) {
        inside = true;
        loc.header = loc.lastLine = i;
      }
      continue;
    }
    if (!inside) continue;
    std::string k, v;
    if (!KeyValueOf(line, k, v)) continue;
    // Blank and comment lines do not move lastLine, so ApplyValue puts a new key ahead of those
    // that trail the section.
    loc.lastLine = i;
    if (loc.keyLine < 0 && k == key) {
      loc.keyLine = i;
      loc.value = v;
    }
  }
  return loc;
}

// One lock per real file path, for the whole process.
std::mutex& FileLock(const std::string& real) {
  static std::mutex tableLock;
  static std::map<std::string, std::unique_ptr<std::mutex>> table;
  std::lock_guard<std::mutex> guard(tableLock);
  std::unique_ptr<std::mutex>& slot = table[real];
  if (!slot) slot.reset(new std::mutex);
  return *slot;
}

enum class ReadResult { Missing, Read, Unreadable };

// A file that exists but cannot be read is never treated as empty: a write
// would otherwise replace its content with the one new key.
ReadResult ReadFileContent(const std::string& logical, std::string& content) {
  const std::string real = qyx::RealPath(logical);
  struct stat st;
  // Only ENOENT proves that there is no file; with another error, such as a denied folder, one may
  // exist, and a write must not replace it.
  if (::stat(real.c_str(), &st) != 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  if (!S_ISREG(st.st_mode)) return ReadResult::Unreadable;
  std::ifstream in(real, std::ios::binary);
  if (!in) return ReadResult::Unreadable;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? ReadResult::Unreadable : ReadResult::Read;
}

bool ReadFile(const std::string& logical, std::string& content) {
  return ReadFileContent(logical, content) == ReadResult::Read;
}

bool ArgsOk(const char* file, const char* section, const char* key) {
  return file != nullptr && *file != '\0' && section != nullptr && key != nullptr && *key != '\0';
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Reads one value; false when the file, section or key is missing.
bool GetValue(const char* file, const char* section, const char* key, std::string& value) {
  if (!ArgsOk(file, section, key)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "INI read: file, section and key are required");
    return false;
  }
  std::string content;
  {
    std::lock_guard<std::mutex> guard(FileLock(qyx::RealPath(file)));
    if (!ReadFile(file, content)) return false;
  }
  IniText ini;
  ini.Parse(content);
  Location loc = Find(ini, Trim(section), Trim(key));
  if (loc.keyLine < 0) return false;
  value = loc.value;
  return true;
}

// True when section, key and value can be stored without breaking the line
// format.
bool ValueOk(const char* file, const char* section, const char* key, const std::string& value) {
  if (!ArgsOk(file, section, key)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "INI write: file, section and key are required");
    return false;
  }
  const std::string sec = Trim(section), k = Trim(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      sec.find(']') != std::string::npos || k.empty() || k.find('=') != std::string::npos || k[0] == '[' ||
      k[0] == ';' || k[0] == '#') {
    qyxTrace(1, "INI write refused: section or key or value of %s breaks the line format", file);
    return false;
  }
  return true;
}

// Puts one value into the parsed file; false when it was stored already.
bool ApplyValue(IniText& ini, const std::string& sec, const std::string& k, const std::string& v) {
  Location loc = Find(ini, sec, k);
  if (loc.keyLine >= 0) {
    if (loc.value == v) return false;  // already stored
    std::string& line = ini.lines[static_cast<std::size_t>(loc.keyLine)];
    std::string::size_type eq = line.find('=');
    // Everything up to the old value is kept, and a final '\r' too: setting 90 in "port = 80\r"
    // keeps "port = " and gives "port = 90\r".
    std::string::size_type valueStart = line.find_first_not_of(" \t", eq + 1);
    std::string prefix = line.substr(0, valueStart == std::string::npos ? line.size() : valueStart);
    while (!prefix.empty() && (prefix.back() == '\r' || prefix.back() == '\n')) prefix.pop_back();
    bool crlf = !line.empty() && line.back() == '\r';
    line = prefix + v + (crlf ? "\r" : "");
  } else if (loc.header >= 0) {
    ini.lines.insert(ini.lines.begin() + loc.lastLine + 1, k + "=" + v);
  } else {
    if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.push_back("");
    ini.lines.push_back("[" + sec + "]");
    ini.lines.push_back(k + "=" + v);
    ini.endsWithNewline = true;
  }
  return true;
}

// Stores every value in one read-modify-write of the file: all of them or,
// when one breaks the line format or the file cannot be read, none.
bool SetValues(const char* file, const std::vector<qyxIniValue>& values) {
  // All entries are checked before the file is read, so a bad one cannot leave earlier ones
  // stored.
  for (const qyxIniValue& e : values) {
    if (!ValueOk(file, e.section.c_str(), e.key.c_str(), e.value)) return false;
  }
  if (values.empty()) return true;
  // Held from the read to the rename, or two threads could each write back a text that lacks the
  // other's change. The mutex is not recursive, so nothing called below may lock the same file
  // again.
  std::lock_guard<std::mutex> guard(FileLock(qyx::RealPath(file)));
  std::string content;
  // Missing passes with empty content, so the first write creates the file.
  if (ReadFileContent(file, content) == ReadResult::Unreadable) {
    qyxTrace(1, "INI write refused: %s exists but cannot be read", file);
    return false;
  }
  IniText ini;
  ini.Parse(content);
  bool changed = false;
  for (const qyxIniValue& e : values) {
    // Applied in order on the same text, so a key given twice ends with its last value.
    if (ApplyValue(ini, Trim(e.section), Trim(e.key), Trim(e.value))) changed = true;
  }
  if (!changed) return true;
  std::string out = ini.Join();
  if (!qyx::WriteFileAtomic(file, out.data(), out.size())) {
    qyxTrace(1, "INI write of %zu values in %s failed", values.size(), file);
    return false;
  }
  return true;
}

bool SetValue(const char* file, const char* section, const char* key, const std::string& value) {
  // Checked here first because null pointers must not reach the strings of qyxIniValue.
  if (!ValueOk(file, section, key, value)) return false;
  return SetValues(file, {qyxIniValue{section, key, value}});
}

bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // *end refuses trailing text such as "12abc"; the INT bounds matter where long is wider than
  // int. out changes only on success.
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Returns the count without the terminator: "abcdef" into 4 bytes stores "abc" and returns 3. A
// null or zero-sized buffer gives 0 and is not written.
int CopyOut(const std::string& value, char* buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize < 1) return 0;
  std::size_t n = std::min(value.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

int qyxGetRegistryInt(const char* file, const char* section, const char* key, int defaultValue) {
  std::string text;
  int value = defaultValue;
  if (!GetValue(file, section, key, text)) return defaultValue;
  if (!ParseInt(text, value)) {
    qyxTrace(2, "INI value [%s] %s in %s is not a number", section, key, file);
    return defaultValue;
  }
  return value;
}

bool qyxSetRegistryInt(const char* file, const char* section, const char* key, int value) {
  return SetValue(file, section, key, std::to_string(value));
}

// The default covers a missing file, section or key; a key stored with no value gives an empty
// string.
std::string qyxGetProfileString(const char* file, const char* section, const char* key,
                                const char* defaultValue) {
  std::string text;
  if (GetValue(file, section, key, text)) return text;
  return defaultValue ? defaultValue : "";
}

bool qyxSetProfileString(const char* file, const char* section, const char* key, const char* value) {
  return SetValue(file, section, key, value ? value : "");
}

bool qyxSetProfileValues(const char* file, const std::vector<qyxIniValue>& values) {
  return SetValues(file, values);
}

int qyxGetRegistryString(const char* file, const char* section, const char* key, char* buffer, int bufferSize,
                         const char* defaultValue) {
  return CopyOut(qyxGetProfileString(file, section, key, defaultValue), buffer, bufferSize);
}

struct qyxRegistry {
  std::vector<std::pair<std::string, std::string>> values;  // file order, first of each key
  std::unordered_map<std::string, std::size_t> index;       // key -> position in values
};

struct qyxProfile {
  IniText ini;
  std::unordered_map<std::string, std::size_t> sections;  // name -> line of its first header
  // Held by pointer, so handles given out earlier stay valid when the vector grows.
  std::vector<std::unique_ptr<qyxRegistry>> registries;
};

// The profile is a snapshot: later writes to the file do not show in it. The caller ends it with
// profileClose; a file that cannot be read gives nullptr.
PROFILE_HANDLE profileOpen(const char* file) {
  if (file == nullptr || *file == '\0') return nullptr;
  std::string content;
  {
    std::lock_guard<std::mutex> guard(FileLock(qyx::RealPath(file)));
    if (!ReadFile(file, content)) return nullptr;
  }
  PROFILE_HANDLE profile = new qyxProfile;
  profile->ini.Parse(content);
  // Each section is found by one look-up, not by a walk over the file.
  for (std::size_t i = 0; i < profile->ini.lines.size(); ++i) {
    std::string name;
    // emplace keeps the earlier entry, so a repeated section resolves to its first header, as in
    // Find.
    if (SectionOf(profile->ini.lines[i], name)) profile->sections.emplace(name, i);
  }
  return profile;
}

// The section is matched as given, untrimmed. Each call builds a new registry, even for a section
// opened before, and keeps it until the profile closes.
REGISTRY_HANDLE registryOpen(PROFILE_HANDLE profile, const char* section) {
  if (profile == nullptr || section == nullptr) return nullptr;
  const auto header = profile->sections.find(section);
  if (header == profile->sections.end()) return nullptr;
  std::unique_ptr<qyxRegistry> reg(new qyxRegistry);
  const std::vector<std::string>& lines = profile->ini.lines;
  for (std::size_t i = header->second + 1; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionOf(lines[i], name)) break;  // the first section of that name has ended
    if (!KeyValueOf(lines[i], k, v)) continue;
    // One look-up per line keeps a section of many keys linear.
    if (reg->index.emplace(k, reg->values.size()).second) reg->values.emplace_back(k, v);
  }
  profile->registries.push_back(std::move(reg));
  return profile->registries.back().get();
}

std::string registryGetString(REGISTRY_HANDLE registry, const char* key, const char* defaultValue) {
  if (registry != nullptr && key != nullptr) {
    const auto it = registry->index.find(key);
    if (it != registry->index.end()) return registry->values[it->second].second;
  }
  return defaultValue ? defaultValue : "";
}

int registryGetString(REGISTRY_HANDLE registry, const char* key, char* buffer, int bufferSize,
                      const char* defaultValue) {
  return CopyOut(registryGetString(registry, key, defaultValue), buffer, bufferSize);
}

// Frees each registry opened from it too, so their handles must not be used afterwards.
void profileClose(PROFILE_HANDLE profile) { delete profile; }
