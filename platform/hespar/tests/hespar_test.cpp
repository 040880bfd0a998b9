#include <gtest/gtest.h>
#include <hespar/hespar.h>
#include <hespar/hespar_test.h>

#include <vector>

namespace {

class HesparTest : public ::testing::Test {
 protected:
  void SetUp() override { hespar_test::Reset(); }
  void TearDown() override { hespar_test::Reset(); }
};

TEST_F(HesparTest, RecordsHookAndKeysInOrder) {
  EXPECT_EQ(hespar_test::HookType(), -1);
  EXPECT_EQ(inputHook_EnableHook(0), 0);
  inputHook_SendKey(0x31, true);
  inputHook_SendKey(0x31, false);
  inputHook_SendKey(0x1000038, true);

  // Numbers are recorded in decimal and flags as 1 or 0: 0x31 is 49, and 0x1000038 is 16777216 +
  // 56 = 16777272.
  std::vector<standin::Call> expected = {
      {"inputHook_EnableHook", {"0"}},
      {"inputHook_SendKey", {"49", "1"}},
      {"inputHook_SendKey", {"49", "0"}},
      {"inputHook_SendKey", {"16777272", "1"}},
  };
  EXPECT_EQ(hespar_test::Calls(), expected);
  EXPECT_EQ(hespar_test::SentKeys(),
            (std::vector<hespar_test::KeyEvent>{{0x31, true}, {0x31, false}, {0x1000038, true}}));
  EXPECT_EQ(hespar_test::HookType(), 0);
}

TEST_F(HesparTest, ListenerSeesEachKeyAndAnswersAreSettable) {
  std::vector<int> delivered;
  hespar_test::SetListener([&](const standin::Call& c) {
    // Only presses are collected, so the release sent below adds nothing.
    if (c.function == "inputHook_SendKey" && c.args[1] == "1") delivered.push_back(std::stoi(c.args[0]));
  });
  hespar_test::SetResult("inputHook_SendKey", -1);
  EXPECT_EQ(inputHook_SendKey(0x2A, true), -1);
  inputHook_SendKey(0x2A, false);
  EXPECT_EQ(delivered, std::vector<int>{0x2A});
  hespar_test::Reset();
  // Reset also dropped the -1 answer, so the default 0 is back.
  EXPECT_EQ(inputHook_SendKey(0x23, true), 0);
  EXPECT_EQ(delivered.size(), 1u);  // listener gone after Reset
  EXPECT_EQ(hespar_test::SentKeys().size(), 1u);
}

}  // namespace
