#include <gtest/gtest.h>
#include <varsel/varsel.h>
#include <varsel/varsel_test.h>

#include <cstdint>
#include <string>

namespace {

// The stand-in never looks into the field: any address stands for one.
QWidget* Field(int n) { return reinterpret_cast<QWidget*>(static_cast<std::uintptr_t>(0x1000 * n)); }

class VarselTest : public ::testing::Test {
 protected:
  void SetUp() override { varsel_test::Reset(); }
  void TearDown() override { varsel_test::Reset(); }
};

TEST_F(VarselTest, EachFieldKeepsTheMethodLastSwitchedOn) {
  for (const char* name : {"2aB", "abc", "123", "123_Dial", "123_IP"}) {
    EXPECT_EQ(qSetCurrentIME(Field(1), name), 0) << name;
    EXPECT_EQ(varsel_test::CurrentIME(Field(1)), name);
  }
  EXPECT_EQ(qSetCurrentIME(Field(2), "abc"), 0);
  // Switching field 2 leaves field 1 at the last name of the loop.
  EXPECT_EQ(varsel_test::CurrentIME(Field(1)), "123_IP");
  EXPECT_EQ(varsel_test::CurrentIME(Field(2)), "abc");
  // Five calls from the loop and one for field 2.
  EXPECT_EQ(varsel_test::CountOf("qSetCurrentIME"), 6u);
}

TEST_F(VarselTest, NullFieldOrUnknownNameIsRefusedAndChangesNothing) {
  ASSERT_EQ(qSetCurrentIME(Field(1), "123"), 0);
  struct Case {
    QWidget* field;
    const char* name;
  } cases[] = {{nullptr, "123"},  {Field(1), nullptr},  {Field(1), ""},
               {Field(1), "ABC"}, {Field(1), "123_ip"}, {Field(1), "123 "}};
  // Each case breaks one condition. With the accepted call before them, the six cases make seven
  // records.
  for (const Case& c : cases) EXPECT_EQ(qSetCurrentIME(c.field, c.name), -1);
  EXPECT_EQ(varsel_test::CurrentIME(Field(1)), "123");
  EXPECT_EQ(varsel_test::CurrentIME(nullptr), "");
  // Refused calls are recorded too.
  EXPECT_EQ(varsel_test::CountOf("qSetCurrentIME"), 7u);
  // Index 0 is the accepted call, 1 the null field and 2 the null name; args[1] is the name.
  EXPECT_EQ(varsel_test::CallsOf("qSetCurrentIME")[2].args[1], "(null)");
}

}  // namespace
