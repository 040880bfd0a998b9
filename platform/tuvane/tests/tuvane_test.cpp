#include <gtest/gtest.h>
#include <tuvane/tuvane.h>
#include <tuvane/tuvane_test.h>

#include <thread>
#include <vector>

namespace {

class TuvaneTest : public ::testing::Test {
 protected:
  void SetUp() override { tuvane_test::Reset(); }
  void TearDown() override { tuvane_test::Reset(); }
};

TEST_F(TuvaneTest, RecordsEventsInOrderAndKeepsTheirState) {
  EXPECT_EQ(tuvane::tuvane_Init(), 0);
  EXPECT_EQ(tuvane_PostEvent(12, true), 0);
  tuvane_PostEvent(7, true);
  tuvane_PostEvent(12, false);
  tuvane::tuvane_PostCustomEvent(0, 2000, 2000);

  // Arguments are recorded as text, a bool as "1" or "0". Event 12 appears twice because the
  // record keeps each call, while the state keeps only the last one.
  std::vector<standin::Call> expected = {
      {"tuvane::tuvane_Init", {}},
      {"tuvane_PostEvent", {"12", "1"}},
      {"tuvane_PostEvent", {"7", "1"}},
      {"tuvane_PostEvent", {"12", "0"}},
      {"tuvane::tuvane_PostCustomEvent", {"0", "2000", "2000"}},
  };
  EXPECT_EQ(tuvane_test::Calls(), expected);
  EXPECT_TRUE(tuvane_test::EventOn(7));
  EXPECT_FALSE(tuvane_test::EventOn(12));
  EXPECT_FALSE(tuvane_test::EventOn(9));  // never posted
  EXPECT_EQ(tuvane_test::InitCount(), 1);

  tuvane_test::Pattern p;
  ASSERT_TRUE(tuvane_test::CustomPattern(0, p));
  EXPECT_EQ(p.on, 2000);
  EXPECT_EQ(p.off, 2000);
  EXPECT_FALSE(tuvane_test::CustomPattern(1, p));
}

TEST_F(TuvaneTest, AnswersAreSettableAndResetClearsEverything) {
  tuvane_test::SetResult("tuvane_PostEvent", -3);
  EXPECT_EQ(tuvane_PostEvent(8, true), -3);
  EXPECT_TRUE(tuvane_test::EventOn(8));
  tuvane_test::Reset();
  EXPECT_EQ(tuvane_PostEvent(8, false), 0);
  // Only the post after Reset counts; the one answered with -3 is gone.
  EXPECT_EQ(tuvane_test::Calls().size(), 1u);
  EXPECT_FALSE(tuvane_test::EventOn(8));
}

TEST_F(TuvaneTest, PostsFromWorkersAreAllRecorded) {
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Each thread posts its own event number, so the threads do not overwrite each other's
      // state. The last i is 99, which is odd, so the last post is off.
      for (int i = 0; i < 100; ++i) tuvane_PostEvent(t, i % 2 == 0);
    });
  EXPECT_TRUE(tuvane_test::WaitForCalls("tuvane_PostEvent", 400, 5000));
  for (auto& th : threads) th.join();
  // Read after the joins: 400 recorded calls (4 threads of 100) do not yet prove that the last
  // state was stored.
  for (int t = 0; t < 4; ++t) EXPECT_FALSE(tuvane_test::EventOn(t));  // last post was off
}

}  // namespace
