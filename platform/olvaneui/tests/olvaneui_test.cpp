// The zero-touch page stand-in records the pages in order with their flags
// and keeps the network-change flag until reset.
#include <gtest/gtest.h>
#include <olvaneui/olvaneui.h>
#include <olvaneui/olvaneui_test.h>

// Resets first, because the record and the flag are shared by the whole process and may hold calls
// from other tests.
TEST(OlvaneUiStandIn, RecordsPagesAndKeepsTheNetworkChangeFlag) {
  olvaneui_test::Reset();
  EXPECT_EQ("", olvaneui_test::LastPage());
  Olvane_OpenDlg("zero_main", false);
  Olvane_OpenDlg("zero_rebooting", true);
  Olvane_Destroy();
  EXPECT_EQ((std::vector<std::string>{"zero_main", "zero_rebooting"}), olvaneui_test::OpenedPages());
  // Arguments are recorded as text, so the flag true reads back as "1". Index 1 is the second
  // opened page.
  EXPECT_EQ((std::vector<std::string>{"zero_rebooting", "1"}),
            olvaneui_test::CallsOf("Olvane_OpenDlg")[1].args);
  EXPECT_EQ(1u, olvaneui_test::CountOf("Olvane_Destroy"));

  EXPECT_FALSE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  GetNetworkChangeObjectInstance()->SetNetworkChangeFlag(true);
  EXPECT_TRUE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  // One reset clears both the flag and the recorded calls.
  olvaneui_test::Reset();
  EXPECT_FALSE(GetNetworkChangeObjectInstance()->GetNetworkChangeFlag());
  EXPECT_TRUE(olvaneui_test::Calls().empty());
}
