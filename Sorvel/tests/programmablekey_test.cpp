// Programmable-key function types, read once from configuration.
#include "Sorvel/programmablekey.h"

#include <gtest/gtest.h>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"

namespace {

using NS_CU::CProgrammableKeyManager;

// Checks that the function types of the 15 programmable keys are read from configuration once,
// when the manager is created. The values must therefore be set before the first GetInstance call,
// and a later change shows only after ReleaseInstance and a new instance.
class ProgrammableKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    CProgrammableKeyManager::ReleaseInstance();
    kolbrin_TestReset();
  }
  void TearDown() override { CProgrammableKeyManager::ReleaseInstance(); }
};

TEST_F(ProgrammableKeys, ReadsEveryKeyOnce) {
  // Each key gets a different value, 20 to 34, so a mix-up between keys would show.
  for (int i = 0; i < 15; ++i)
    ASSERT_GE(kolbrin_TestSetValue("ProgramableKey" + std::to_string(i) + "DssType", std::to_string(20 + i)),
              0)
        << i;
  CProgrammableKeyManager* manager = CProgrammableKeyManager::GetInstance();
  ASSERT_EQ(manager, CProgrammableKeyManager::m_pManager);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(manager->GetKeyType(i), 20 + i) << i;
  EXPECT_EQ(manager->GetKeyType(-1), -1);
  EXPECT_EQ(manager->GetKeyType(15), -1);

  // Key 3 keeps its 23 until the instance is replaced.
  kolbrin_TestSetValue("ProgramableKey3DssType", "7");  // not refreshed
  EXPECT_EQ(CProgrammableKeyManager::GetInstance()->GetKeyType(3), 23);
  CProgrammableKeyManager::ReleaseInstance();
  EXPECT_EQ(CProgrammableKeyManager::m_pManager, nullptr);
  EXPECT_EQ(CProgrammableKeyManager::GetInstance()->GetKeyType(3), 7);
}

}  // namespace
