// The UI-manager stand-in records each return to the idle screen, in order
// with the calls around it.
#include <gtest/gtest.h>
#include <ondrel/ondrel.h>
#include <ondrel/ondrel_test.h>

#include <thread>

TEST(OndrelStandIn, RecordsReturnsToIdleFromAnyThread) {
  ondrel_test::Reset();
  Ondrel_ReturnToIdle();
  std::thread other([] { Ondrel_ReturnToIdle(); });
  other.join();
  EXPECT_EQ(2u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
  EXPECT_TRUE(ondrel_test::WaitForCalls("Ondrel_ReturnToIdle", 2, 100));
  ondrel_test::ClearCalls();
  EXPECT_EQ(0u, ondrel_test::Calls().size());
}

TEST(OndrelStandIn, TopWindowZeroAnswersWhatTheTestSetAndResetsToTrue) {
  ondrel_test::Reset();
  EXPECT_TRUE(LogicOndrel_IsTopWndZero());
  ondrel_test::SetTopWndZero(false);
  EXPECT_FALSE(LogicOndrel_IsTopWndZero());
  EXPECT_EQ(2u, ondrel_test::CountOf("LogicOndrel_IsTopWndZero"));
  ondrel_test::Reset();
  EXPECT_TRUE(LogicOndrel_IsTopWndZero());
}
