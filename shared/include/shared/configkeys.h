#pragma once
// The configuration key table: every key name the phone reads or writes
// through the configuration store, with its type, its scope and its default.
// Names are kept exactly as the rest of the system spells them (some are
// misspelt on purpose, e.g. "DndStauts"; do not correct them).
#include <cstddef>
#include <string_view>

namespace shared {

enum class ConfigType { Int, String, Float };

enum class ConfigScope {
  Global,   // one value for the phone, in the global settings file
  Account,  // one value per account/line; composed with
            // kolbrin_GetAccountConfigName and kept in sipAccount<N>.cfg
};

struct ConfigKey {
  const char* name;
  ConfigType type;
  ConfigScope scope;
  const char* defaultValue;  // as text ("0", "", "1.0"); never null
};

// The whole table, in no particular order.
const ConfigKey* ConfigKeyTable();
std::size_t ConfigKeyCount();

// The entry of a key name (exact, case-sensitive), or nullptr.
const ConfigKey* FindConfigKey(std::string_view name);

// True for key names whose values are secrets (passwords): their values are
// never traced, shown in logs or messages.
bool IsSecretConfigKey(std::string_view name);

}  // namespace shared
