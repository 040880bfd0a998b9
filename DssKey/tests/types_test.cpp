// The key-type table, the banks and numberings, the display record and the
// two encodings of the remote-status byte.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DssKey/dsskey_types.h"

namespace {

// Pins down the fixed data and conversions that the key code builds on. The first tests walk the
// type table and try its look-ups by name and by code, then the numbering tests turn bank
// positions and key codes into array indexes. The last ones cover the display record's defaults
// and the way a remote byte is split into state, pickup bit and shown state. The tests share no
// state and can run in any order.
TEST(DssKeyTypes, TableHas37DistinctTypesThenTheEndRow) {
  const DssKeyTypeInfo* t = DssKey_TypeTable();
  ASSERT_EQ(37, DssKey_TypeCount());
  std::set<int> codes;
  std::set<std::string> names, classes;
  for (int i = 0; i < DssKey_TypeCount(); ++i) {
    SCOPED_TRACE(t[i].name);
    EXPECT_TRUE(codes.insert(t[i].code).second);
    EXPECT_TRUE(names.insert(t[i].name).second);
    EXPECT_TRUE(classes.insert(t[i].className).second);
    EXPECT_NE(DSSKEY_BASE_NONE, t[i].base);
    EXPECT_TRUE(DssKey_IsValidType(t[i].code));
    EXPECT_EQ(t[i].code, DssKey_GetTypeByName(t[i].name));
    EXPECT_EQ(&t[i], DssKey_FindType(t[i].code));
  }
  EXPECT_STREQ("", t[37].name);
  EXPECT_EQ(100, t[37].code);
  // The first rows and a few classes with their bases.
  EXPECT_STREQ("N/A", t[0].name);
  EXPECT_STREQ("Line", t[1].name);
  EXPECT_STREQ("Favorites", t[36].name);
  EXPECT_STREQ("CDssKeyBLA", DssKey_FindType(21)->className);
  EXPECT_EQ(DSSKEY_BASE_BIND_SESSION, DssKey_FindType(21)->base);
  EXPECT_STREQ("CDssKeyCustom", DssKey_FindType(11)->className);
  EXPECT_STREQ("CDssKeyZero", DssKey_FindType(41)->className);
  EXPECT_EQ(DSSKEY_BASE_BLF, DssKey_FindType(14)->base);
  EXPECT_EQ(DSSKEY_BASE_KEY, DssKey_FindType(17)->base);
}

// Case and a trailing space both count. An unknown name gives 0, which is also the code of "N/A",
// so a caller cannot tell the two apart from the result.
TEST(DssKeyTypes, NameLookUpIsExactAndFallsBackToNA) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"BLF", 16}, {"blf", 0},        {"", 0},        {"BLF ", 0},  {"Nothing", 0},
               {"N/A", 0},  {"ShareLine", 21}, {"Olvane", 41}, {"DTMF", 11}, {"BroadSoftGroup", 46},
               {"URL", 17}, {"Favorites", 90}, {"Line", 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, DssKey_GetTypeByName(c.name));
  }
}

TEST(DssKeyTypes, ValidCodes) {
  for (int code : {0, 1, 15, 25, 27, 34, 35, 38, 41, 42, 45, 46, 90})
    EXPECT_TRUE(DssKey_IsValidType(code)) << code;
  // 100 is the code of the table's end row, and it still has to be refused like the gaps between
  // real codes.
  for (int code : {26, 28, 33, 36, 37, 43, 44, 47, 89, 91, 100, 255, -1, -100})
    EXPECT_FALSE(DssKey_IsValidType(code)) << code;
  EXPECT_EQ(nullptr, DssKey_FindType(100));
}

TEST(DssKeyTypes, StatusFromTheRemoteByte) {
  std::set<int> remote;
  for (int i = 0; i < DssKey_TypeCount(); ++i)
    if (DssKey_IsStatusCtrlByRemote(DssKey_TypeTable()[i].code)) remote.insert(DssKey_TypeTable()[i].code);
  // Comparing whole sets catches a type wrongly added as well as one left out.
  EXPECT_EQ((std::set<int>{10, 14, 16, 21, 39}), remote);
}

// Memory keys take array indexes 0 to 17 and line keys 18 to 21, so 21 is line key 21 - 18 = 3.
// The expansion bank has no keys here, so 22 and above name no key, and a failed conversion leaves
// bank and index at -1.
TEST(DssKeyNumbering, BanksAndArrayIndexes) {
  EXPECT_EQ(4, GetLineKeyNum());
  EXPECT_EQ(18, GetMemKeyNum());
  EXPECT_EQ(0, DssKey_GetBankKeyNum(DMT_EXPKEY_MODULE));
  const struct {
    int arrayIndex;
    bool key;
    int bank, index;
  } cases[] = {{0, true, 1, 0},     {17, true, 1, 17},    {18, true, 0, 0},
               {21, true, 0, 3},    {22, false, -1, -1},  {29, false, -1, -1},
               {-1, false, -1, -1}, {-18, false, -1, -1}, {270, false, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrayIndex);
    int bank = -1, index = -1;
    EXPECT_EQ(c.key, DssKey_FromArrayIndex(c.arrayIndex, &bank, &index));
    EXPECT_EQ(c.bank, bank);
    EXPECT_EQ(c.index, index);
    if (c.key) {
      EXPECT_EQ(c.arrayIndex, DssKey_ToArrayIndex(bank, index));
    }
  }
  EXPECT_EQ(-1, DssKey_ToArrayIndex(DMT_LINEKEY_MODULE, 4));
  EXPECT_EQ(-1, DssKey_ToArrayIndex(DMT_MEMKEY_MODULE, 18));
  EXPECT_EQ(-1, DssKey_ToArrayIndex(DMT_MEMKEY_MODULE, -1));
  EXPECT_EQ(-1, DssKey_ToArrayIndex(DMT_EXPKEY_MODULE, 0));
}

// Codes below 30 stay as they are. From 30 on, code - 30 holds the key in its low six bits and the
// module in the four above, and a module takes 40 places: 99 - 30 = 69 is module 1, key 5, giving
// 30 + 40 + 5 = 75. Code 93 is module 0, key 63, so it stays 93. Module 16 does not fit in four
// bits and wraps to 0.
TEST(DssKeyNumbering, KeyCodeToArrayIndex) {
  const struct {
    int code, arrayIndex;
  } cases[] = {{0, 0},
               {17, 17},
               {29, 29},
               {30, 30},
               {69, 69},
               {94, 70},
               {99, 75},
               {93, 93},
               {-5, -5},
               // module 15, key 63: the last code the conversion reads; higher bits wrap
               {30 + (15 << 6) + 63, 30 + 600 + 63},
               {30 + (16 << 6), 30}};
  for (const auto& c : cases) EXPECT_EQ(c.arrayIndex, DssKey_KeyCodeToArrayIndex(c.code)) << c.code;
}

TEST(DssKeyRecord, FreshRecordAndCopy) {
  DssKeyLogicData d;
  EXPECT_EQ(-1, d.m_iType);
  EXPECT_EQ(-1, d.m_iStatus);
  EXPECT_EQ(-1, d.m_iIndex);
  EXPECT_EQ(-1, d.m_iAccount);
  EXPECT_EQ(-1, d.m_iSelectedIndex);
  EXPECT_TRUE(d.m_strLabel.empty() && d.m_strValue.empty() && d.m_strExtension.empty());
  d.m_iType = 16;
  d.m_strLabel = "Ann";
  d.m_strExtension = "201";
  DssKeyLogicData copy = d;
  // The source changes after the copy was made, so the copy must own its strings to keep "Ann".
  d.m_strLabel = "Bob";
  EXPECT_EQ("Ann", copy.m_strLabel);
  EXPECT_EQ("201", copy.m_strExtension);
  EXPECT_EQ(16, copy.m_iType);
  copy.Reset();
  EXPECT_EQ(-1, copy.m_iType);
  EXPECT_TRUE(copy.m_strLabel.empty());
}

// For the BLF types 0x80 is the pickup bit, and the remote status is the byte without it: 0xE2
// becomes 0x62, whose state is talking. The casts matter because such bytes are negative where
// char is signed.
TEST(DssKeyRemoteStatus, BlfAndSharedLineEncodings) {
  const char ringingPickup = static_cast<char>(0x81);
  EXPECT_EQ(CN_BLF_STATUS_RINGING, DssKey_BlfState(ringingPickup));
  EXPECT_TRUE(DssKey_BlfCanPickup(ringingPickup));
  EXPECT_EQ(1, DssKey_BlfRemoteStatus(ringingPickup));
  EXPECT_EQ(CN_BLF_STATUS_HOLD, DssKey_BlfState(0x13));
  EXPECT_FALSE(DssKey_BlfCanPickup(0x13));
  // Mode bits travel with the state in the remote status, not in the state.
  EXPECT_EQ(CN_BLF_STATUS_TALKING, DssKey_BlfState(0x62));
  EXPECT_EQ(0x62, DssKey_BlfRemoteStatus(static_cast<char>(0xE2)));
  EXPECT_EQ(0, DssKey_BlfRemoteStatus(static_cast<char>(0x80)));  // idle, pickup bit only: not busy

  // A shared-line key shows 4 to 13 as they are and anything else as 13. The top bit is not
  // stripped as it is for BLF: 0x84 shows 13, not 4.
  const struct {
    int byte, shown;
  } bla[] = {{3, 13}, {4, 4}, {5, 5}, {12, 12}, {13, 13}, {14, 13}, {0, 13}, {0xFF, 13}, {0x84, 13}};
  for (const auto& c : bla) EXPECT_EQ(c.shown, DssKey_BlaShownState(static_cast<char>(c.byte))) << c.byte;
  EXPECT_EQ(270, kDssKeyRemoteStatusCount);
  EXPECT_EQ(3, kDssKeyRemoteStatusInitial);
}

}  // namespace
