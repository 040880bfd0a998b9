// A code file of hostile size: the reader stays linear in the number of
// lines, so one section of many keys (or many sections) is read quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "qyx/ini.h"
#include "testkit/temp_root.h"

TEST(IniLarge, ManyKeysInOneSectionAreReadInBoundedTime) {
  std::string text = "[autoprovision1]\ncode=123\n";
  for (int i = 0; i < 80000; ++i) text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  text += "code=shadowed\n[autoprovision2]\ncode=456\n";
  testkit::WriteFile("/config/system/autop_code.cfg", text);

  const auto start = std::chrono::steady_clock::now();
  PROFILE_HANDLE profile = profileOpen("/config/system/autop_code.cfg");
  ASSERT_NE(profile, nullptr);
  int found = 0;
  for (int i = 1; i <= 50; ++i) {
    REGISTRY_HANDLE reg = registryOpen(profile, ("autoprovision" + std::to_string(i)).c_str());
    if (reg == nullptr) continue;
    ++found;
    char code[256];
    registryGetString(reg, "code", code, "");
    EXPECT_STREQ(code, i == 1 ? "123" : "456");  // the first of a key counts
    EXPECT_EQ(registryGetString(reg, "k79999", ""), i == 1 ? "v79999" : "");
  }
  profileClose(profile);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(found, 2);
  // Linear reading takes a small fraction of this even under sanitizers; the
  // quadratic duplicate check took seconds.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
}
