// Keypad key strings and the directory error texts.
#include <gtest/gtest.h>

#include "Sorvel/charmap.h"
#include "Sorvel/rerror.h"

namespace {

TEST(KeyString, Table) {
  // The last keys text is split into pieces because a hex escape takes in all hex digits that
  // follow it, so a 7 right after \xa9 would become part of the escape.
  const struct {
    std::string text;
    std::string keys;
  } cases[] = {
      {"", ""},
      // Every letter, in both cases, against the keypad groups.
      {"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "22233344455566677778889999 22233344455566677778889999"},
      {"Cat dog", "228 364"},
      {"ABC", "222"},
      {"abc", "222"},
      {"PQRS pqrs", "7777 7777"},
      {"WXYZ wxyz TUV", "9999 9999 888"},
      {"0123456789*#", "0123456789*#"},
      {"+49 (30) 1-2.", "+49 (30) 1-2."},
      {"J\xc3\xa9r\xc3\xb4me",
       "5\xc3\xa9"
       "7\xc3\xb4"
       "63"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorvel_ToKeyString(c.text), c.keys) << c.text;
    // One byte goes in and one comes out, which keeps positions in both strings aligned. The two
    // bytes of a UTF-8 letter pass unchanged, so the name in the last case turns into 5, two
    // bytes, 7, two bytes, 6 and 3.
    EXPECT_EQ(Sorvel_ToKeyString(c.text).size(), c.text.size());
  }
}

TEST(KeyString, MapHoldsExactlyTheLetters) {
  const NS_CU::CCharMap& map = NS_CU::CCharMap::GetInstance();
  int mapped = 0;
  // All 256 byte values are tried, including those that are negative where char is signed. Two
  // times 26 letters make the 52 counted below.
  for (int c = 0; c < 256; ++c) {
    const char* digit = map.MyFind(static_cast<char>(c));
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    EXPECT_EQ(digit != nullptr, letter) << c;
    if (digit != nullptr) ++mapped;
  }
  EXPECT_EQ(mapped, 52);
}

// The error id is process state; each test starts from a known id.
class ErrorText : public ::testing::Test {
 protected:
  void SetUp() override { NS_CU::CRError::ReleaseInstance(); }
};

TEST_F(ErrorText, NothingRecordedGivesEmptyText) { EXPECT_EQ(Sorvel_GetErrorInfo(), ""); }

TEST_F(ErrorText, CurrentErrorAndPreviousId) {
  // Setting an id returns the one it replaces, and 0 when none was recorded, so the three calls
  // return 0, -8 and -2.
  EXPECT_EQ(Sorvel_SetErrorId(-8), 0);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Sorry,Only 30 Blacklists are allowed!");
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Sorry,Only 30 Blacklists are allowed!");  // reading keeps it
  EXPECT_EQ(Sorvel_SetErrorId(-2), -8);
  EXPECT_EQ(Sorvel_GetErrorInfo(), "Contact name already existed!");
  EXPECT_EQ(Sorvel_SetErrorId(-6), -2);
  // A recorded -6 reads as empty text here, while looking up -6 directly gives "Undefined Error!"
  // in the table below.
  EXPECT_EQ(Sorvel_GetErrorInfo(), "");
}

TEST_F(ErrorText, TextsById) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {-1, "Group name already existed!"},
      {-2, "Contact name already existed!"},
      {-3, "Invalid group id!"},
      {-4, "Group not existed!"},
      {-5, "Contact not existed!"},
      {-6, "Undefined Error!"},
      {-7, "Contact list is full!"},
      {-8, "Sorry,Only 30 Blacklists are allowed!"},
      {-9, "Group list is full!"},
      {-10, "Contact is not local!"},
      {-11, "Undefined Error!"},
      {-12, "Contact is not black!"},
      {-13, "Contact is syncing!"},
      {-50, "Fail to alloc memory!"},
      {-100, "Args Error!"},
      {0, "Undefined Error!"},
      {5, "Undefined Error!"},
  };
  // The lookup takes its id as an argument and needs nothing recorded. Ids without a text of their
  // own, such as -11, 0 and 5, fall back to "Undefined Error!".
  for (const auto& c : cases) EXPECT_EQ(Sorvel_RGetStringByErrorId(c.id), c.text) << c.id;
}

}  // namespace
