// Font sizes through the configured coefficient, and font weights.
#include <Glavin/glavin_test.h>
#include <Glavin/guihelper.h>
#include <gtest/gtest.h>
#include <kolbrin/kolbrin.h>
#include <kolbrin/kolbrin_test.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QWidget>
#include <string>

namespace {

class FontTest : public ::testing::Test {
 protected:
  // The coefficient is cached for the process, so clearing the stored configuration isn't enough.
  // The cache is dropped before and after each test.
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    kolbrin_TestReset();
    GlavinTest_ResetFontSizeCoef();
  }
  void TearDown() override { GlavinTest_ResetFontSizeCoef(); }

  // Changes the stored value only. It takes effect if no font size has been asked for since the
  // cache was last reset.
  static void SetCoef(const std::string& value) {
    ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("FontSizeCoef", value)));
  }
};

// The limits 0.5 and 1.5 belong to the range; 0.49, 1.51, nan and an empty value count as 1.
// Results are cut and not rounded: 18 * 0.8 = 14.4 gives 14.
TEST_F(FontTest, CoefficientOutsideItsRangeCountsAsOne) {
  struct Case {
    const char* stored;
    int pointSize;
    int expected;
  } cases[] = {
      {"0.5", 18, 9},  {"1.5", 18, 27}, {"0.49", 18, 18}, {"1.51", 18, 18}, {"0", 18, 18},   {"-1", 18, 18},
      {"0.8", 18, 14}, {"0.8", 10, 8},  {"1.2", 15, 18},  {"nan", 18, 18},  {"inf", 18, 18}, {"", 18, 18},
  };
  for (const Case& c : cases) {
    GlavinTest_ResetFontSizeCoef();
    SetCoef(c.stored);
    EXPECT_EQ(getFontSize(c.pointSize), c.expected) << "FontSizeCoef=" << c.stored;
  }
}

TEST_F(FontTest, WithoutAStoredValueFontsKeepTheirDesignSize) {
  EXPECT_EQ(getFontSize(18), 18);
  EXPECT_EQ(getFontSize(0), 0);
}

TEST_F(FontTest, CoefficientIsReadOnceForTheProcess) {
  SetCoef("0.8");
  EXPECT_EQ(getFontSize(18), 14);
  SetCoef("1.5");
  // Shows that the new value did reach the configuration, so the unchanged 14 below is due to the
  // cache.
  EXPECT_EQ(kolbrin_GetConfigFloat("FontSizeCoef"), 1.5f);
  EXPECT_EQ(getFontSize(18), 14);
  EXPECT_EQ(getFontSize(20), 16);
}

// The widget starts with a large black font, so leftovers of it would be noticed. 50 is Qt 5's
// normal weight.
TEST_F(FontTest, DefaultSizeAndNormalWeightWhenNothingIsAsked) {
  QWidget w;
  QFont custom("Serif", 31, QFont::Black);
  w.setFont(custom);
  setFontStyle(-1, -1, &w, false);
  EXPECT_EQ(w.font().pointSize(), QApplication::font().pointSize());
  EXPECT_EQ(w.font().weight(), 50);
  EXPECT_FALSE(w.font().bold());
}

TEST_F(FontTest, SizeGoesThroughTheCoefficientAndAnExplicitWeightWins) {
  SetCoef("0.8");
  struct Case {
    int pointSize;
    int weight;
    bool bold;
    int expectedSize;  // -1: the application's
    int expectedWeight;
  } cases[] = {
      {12, 63, true, 9, 63}, {18, 75, true, 14, 75},  {18, -1, true, 14, 75}, {20, -1, false, 16, 50},
      {-1, 0, true, -1, 0},  {10, 150, false, 8, 99}, {0, -1, false, -1, 50},  // a size of 0 keeps the
                                                                               // application's
  };
  for (const Case& c : cases) {
    // A new button for each case, so no size or weight carries over.
    QPushButton button;
    setFontStyle(c.pointSize, c.weight, &button, c.bold);
    int size = c.expectedSize < 0 ? QApplication::font().pointSize() : c.expectedSize;
    EXPECT_EQ(button.font().pointSize(), size) << c.pointSize << "/" << c.weight;
    EXPECT_EQ(button.font().weight(), c.expectedWeight) << c.pointSize << "/" << c.weight;
  }
  setFontStyle(12, 63, nullptr, true);  // nothing to do
}

}  // namespace
