#pragma once
// Kolbrin: the configuration store. Every setting of the phone is read and
// written here by key name; the key table (names, types, scope, defaults) is
// shared/configkeys.h.
//
// Files (logical paths, put under the root prefix only when touched):
//   /config/system/config.ini              global keys, "name=value" lines
//   /config/user/voip/sipAccount<N>.cfg    per-account keys of account N
//   /phone/factory/system/config.ini       read-only factory values (global)
//   /phone/factory/user/voip/sipAccount<N>.cfg  read-only factory values
// A key is looked up in its user file, then its factory file, then the key
// table's default; a key the table does not know reads as 0 / "" / 0.0.
//
// Per-account keys: the name of a per-account key ("AccountUserName") is
// turned into the key of account N with kolbrin_GetAccountConfigName, which
// gives "AccountUserName@N". The '@' keeps composed names apart from global
// keys that themselves start with "Account<number>" ("Account2Server").
//
// Reads work before kolbrin_Init (the setup program reads the language
// first); all functions are thread-safe. Files are written through a
// temporary file in the same folder, fsync and rename, with mode 0600. The
// values of keys whose names name a password are never traced.
#include <string>

// Results of the set functions. A set reports both whether the value was
// stored and whether it changed:
//   KOLBRIN_SET_CHANGED (1)    stored, the value differs from the one before
//   KOLBRIN_SET_UNCHANGED (0)  accepted, the value equals the one before
//                              (nothing is written)
//   negative                   refused, the stored value is unchanged
enum {
  KOLBRIN_SET_CHANGED = 1,
  KOLBRIN_SET_UNCHANGED = 0,
  KOLBRIN_SET_BAD_KEY = -1,    // empty/null/malformed key name
  KOLBRIN_SET_BAD_VALUE = -2,  // value with a line break or a NUL
  KOLBRIN_SET_IO_ERROR = -3,   // the file could not be written
};

// True when a set result means the value is stored (changed or not).
inline bool kolbrin_SetAccepted(int result) { return result >= 0; }
// True when a set result means the stored value changed.
inline bool kolbrin_SetChanged(int result) { return result == KOLBRIN_SET_CHANGED; }

// Opens the store: drops cached file contents so the files are read afresh.
// Returns 0. Calling it again, or not at all, is harmless.
int kolbrin_Init();
// Releases the store's cached contents. Values stay in their files; later
// calls still work (they read the files again).
void kolbrin_Uninit();

// Getters. A null, empty or malformed key reads as 0 / "" / 0.0 and is
// traced. A stored text that is not a number reads as the key's default.
int kolbrin_GetConfigInt(const std::string& key);
int kolbrin_GetConfigInt(const char* key);
std::string kolbrin_GetConfigString(const std::string& key);
std::string kolbrin_GetConfigString(const char* key);
float kolbrin_GetConfigFloat(const std::string& key);
float kolbrin_GetConfigFloat(const char* key);

// Setters; see the KOLBRIN_SET_* results above. A null string value is
// refused (KOLBRIN_SET_BAD_VALUE).
int kolbrin_SetConfigInt(const std::string& key, int value);
int kolbrin_SetConfigInt(const char* key, int value);
int kolbrin_SetConfigString(const std::string& key, const std::string& value);
int kolbrin_SetConfigString(const char* key, const char* value);
int kolbrin_SetConfigFloat(const std::string& key, float value);
int kolbrin_SetConfigFloat(const char* key, float value);

// The key of account (or line) accountId for the per-account key name key:
// "<key>@<accountId>". Negative ids (the PSTN line is -2) compose too; such a
// key reads its default and cannot be written. A null key gives "".
std::string kolbrin_GetAccountConfigName(const std::string& key, int accountId);
std::string kolbrin_GetAccountConfigName(const char* key, int accountId);
