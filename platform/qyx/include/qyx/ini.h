#pragma once
// INI files of the base library: small private state such as
// /config/user/user.ini, /tmp/tmpAllAccountState or the auto-provision code
// file.
//
// Format: "[section]" lines open a section; "key=value" lines inside it hold
// the values (spaces around key and value are ignored when reading); lines
// beginning with ';' or '#' are comments. Names are compared exactly (case
// counts). When a section or key appears twice, the first one counts.
//
// Files are logical paths, opened through qyx::RealPath. A write replaces only
// the value of its own key, keeps every other line (other sections, keys,
// comments, blank lines) as it was, creates the section, the file and its
// folder when missing, and goes through a temporary file, fsync and rename
// (qyx::WriteFileAtomic). A process-wide lock per file makes each
// read-modify-write atomic for every thread of the process.
//
// Sections, keys and values that would break the line format are refused
// (a set returns false): a line break in any of them, '=' in a key, ']' in a
// section, or a key beginning with '[', ';' or '#'.
#include <cstddef>
#include <string>
#include <vector>

// Integer value; the default when the file, section or key is missing or the
// value is not a decimal number (surrounding spaces allowed) within int.
int qyxGetRegistryInt(const char* file, const char* section, const char* key, int defaultValue);
// Store an integer value in decimal. True when it was written.
bool qyxSetRegistryInt(const char* file, const char* section, const char* key, int value);

// Text value; the default (empty for a null default) when missing.
std::string qyxGetProfileString(const char* file, const char* section, const char* key,
                                const char* defaultValue);
// Store a text value. True when it was written.
bool qyxSetProfileString(const char* file, const char* section, const char* key, const char* value);

// Several values of one file in a single atomic write: each is stored as
// qyxSetProfileString would store it, in order. When one of them would break
// the line format, or the file exists but cannot be read, nothing is written
// and the answer is false. A file that already holds every value is not
// rewritten.
struct qyxIniValue {
  std::string section;
  std::string key;
  std::string value;
};
bool qyxSetProfileValues(const char* file, const std::vector<qyxIniValue>& values);

// Text value into a caller's buffer of bufferSize bytes, always terminated
// and cut to fit. Returns the number of characters copied; 0 with an empty
// buffer when the buffer is null or bufferSize below 1.
int qyxGetRegistryString(const char* file, const char* section, const char* key, char* buffer, int bufferSize,
                         const char* defaultValue);
// Same, for a character array whose size the compiler knows.
template <std::size_t N>
int qyxGetRegistryString(const char* file, const char* section, const char* key, char (&buffer)[N],
                         const char* defaultValue) {
  return qyxGetRegistryString(file, section, key, buffer, static_cast<int>(N), defaultValue);
}

// Handle form, for reading many values of one file: profileOpen reads the
// file once (null when it cannot be read), registryOpen finds a section in it
// (null when absent), registryGetString reads a key of that section, and
// profileClose releases the file with every section opened from it. Later
// changes of the file are not seen by an open handle.
struct qyxProfile;
struct qyxRegistry;
typedef qyxProfile* PROFILE_HANDLE;
typedef qyxRegistry* REGISTRY_HANDLE;

PROFILE_HANDLE profileOpen(const char* file);
REGISTRY_HANDLE registryOpen(PROFILE_HANDLE profile, const char* section);
std::string registryGetString(REGISTRY_HANDLE registry, const char* key, const char* defaultValue);
int registryGetString(REGISTRY_HANDLE registry, const char* key, char* buffer, int bufferSize,
                      const char* defaultValue);
template <std::size_t N>
int registryGetString(REGISTRY_HANDLE registry, const char* key, char (&buffer)[N],
                      const char* defaultValue) {
  return registryGetString(registry, key, buffer, static_cast<int>(N), defaultValue);
}
void profileClose(PROFILE_HANDLE profile);
