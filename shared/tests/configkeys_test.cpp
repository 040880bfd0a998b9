/*
 * Checks the key table in two ways: a walk over all rows tests rules that hold for each of them,
 * and a list of chosen names pins exact spellings, types, scopes and defaults. The walk also joins
 * the functions together, since every row must be found again by its name and every name judged
 * secret must have an empty default.
 */
#include "shared/configkeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using shared::ConfigKey;
using shared::ConfigScope;
using shared::ConfigType;

TEST(ConfigKeys, NamesAreUniqueAndEveryEntryIsComplete) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < shared::ConfigKeyCount(); ++i) {
    const ConfigKey& k = shared::ConfigKeyTable()[i];
    ASSERT_NE(k.name, nullptr);
    ASSERT_NE(k.defaultValue, nullptr) << k.name;
    // insert reports in second whether the name was new, so a repeated name fails here and is
    // printed.
    EXPECT_TRUE(seen.insert(k.name).second) << "duplicate " << k.name;
    EXPECT_TRUE(k.type == ConfigType::Int || k.type == ConfigType::String || k.type == ConfigType::Float)
        << k.name;
    // Compares addresses, not contents: the lookup must lead back to this very row.
    EXPECT_EQ(shared::FindConfigKey(k.name), &k);
    // Defaults parse as their type.
    std::string d = k.defaultValue;
    char* end = nullptr;
    if (k.type == ConfigType::Int) {
      std::strtol(d.c_str(), &end, 10);
      // Both halves are needed. For an empty text strtol stops at once on the closing zero, so the
      // end test alone would pass; for "1.0" it stops at the dot and the end test fails.
      EXPECT_TRUE(!d.empty() && *end == '\0') << k.name;
    } else if (k.type == ConfigType::Float) {
      std::strtod(d.c_str(), &end);
      EXPECT_TRUE(!d.empty() && *end == '\0') << k.name;
    }
    // No secret has a built-in value.
    if (shared::IsSecretConfigKey(k.name)) {
      EXPECT_EQ(d, "") << k.name;
    }
  }
  EXPECT_EQ(seen.size(), shared::ConfigKeyCount());
}

TEST(ConfigKeys, SpellingsScopesAndTypes) {
  struct Case {
    const char* name;
    ConfigType type;
    ConfigScope scope;
    const char* def;
  };
  const Case cases[] = {
      {"DndStauts", ConfigType::Int, ConfigScope::Global, "0"},
      {"BroadsoftSyncToAllAccout", ConfigType::Int, ConfigScope::Global, "0"},
      {"RemoteDirectorySearchSwtich", ConfigType::Int, ConfigScope::Global, "0"},
      {"AccountEnable", ConfigType::Int, ConfigScope::Account, "0"},
      {"AccountUserName", ConfigType::String, ConfigScope::Account, ""},
      {"AccountPassword", ConfigType::String, ConfigScope::Account, ""},
      {"AccountVoiceMailNumber", ConfigType::String, ConfigScope::Account, ""},
      {"AccountTvOutputSwitch", ConfigType::Int, ConfigScope::Global, "0"},
      {"Account2Server", ConfigType::String, ConfigScope::Global, ""},
      {"Account5Password", ConfigType::String, ConfigScope::Global, ""},
      {"CallLog0DisplayName", ConfigType::String, ConfigScope::Global, ""},
      {"ProgramableKey0DssType", ConfigType::Int, ConfigScope::Global, "0"},
      {"ProgramableKey14DssType", ConfigType::Int, ConfigScope::Global, "0"},
      {"802Dot1xPassword", ConfigType::String, ConfigScope::Global, ""},
      {"FontSizeCoef", ConfigType::Float, ConfigScope::Global, "1.0"},
      {"LanguageGuiLang", ConfigType::String, ConfigScope::Global, "English"},
      {"ZeroActive", ConfigType::Int, ConfigScope::Global, "0"},
      {"RedirectPassword", ConfigType::String, ConfigScope::Global, ""},
  };
  for (const Case& c : cases) {
    const ConfigKey* k = shared::FindConfigKey(c.name);
    ASSERT_NE(k, nullptr) << c.name;
    EXPECT_EQ(k->type, c.type) << c.name;
    EXPECT_EQ(k->scope, c.scope) << c.name;
    EXPECT_STREQ(k->defaultValue, c.def) << c.name;
  }
  // Near misses: a corrected spelling, the first number past each range, wrong case and an empty
  // name.
  for (const char* absent : {"DndStatus", "ProgramableKey15DssType", "Account6Server", "dndstauts", ""})
    EXPECT_EQ(shared::FindConfigKey(absent), nullptr) << absent;
}

TEST(ConfigKeys, SecretNames) {
  for (const char* n : {"AccountPassword", "LdapUserPassword", "NetworkPppoePin", "802Dot1xPassword",
                        "AutoProvisionAESKey16", "AutoProvisionAESKey16MAC", "XPwd", "MyPasswd"})
    EXPECT_TRUE(shared::IsSecretConfigKey(n)) << n;
  // AccountDialogPickup is here because it comes close to "pin" without containing it.
  for (const char* n : {"AccountUserName", "LdapServer", "AccountDialogPickup", "VolumeRing", "Lock"})
    EXPECT_FALSE(shared::IsSecretConfigKey(n)) << n;
}

}  // namespace
