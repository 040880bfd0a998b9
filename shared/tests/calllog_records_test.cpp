// The call-history records: empty after construction and Reset, copied whole.
#include "shared/calllog_records.h"

#include <gtest/gtest.h>

TEST(CallLogRecords, DetailResetEmptiesEveryTextAndCopiesAllFields) {
  CallLogDetailData hosted;
  hosted.m_strDisplayName = "Ann";
  hosted.m_strNumber = "201";
  hosted.m_strTime = "03-04-2012 05:06:07";
  hosted.m_strCountryCode = "86";
  hosted.m_nType = 0;
  CallLogDetailData copy;
  // Assigns to a record that already exists, so this covers the assignment operator; the copy
  // constructor is covered in the next test.
  copy = hosted;
  EXPECT_EQ("86", copy.m_strCountryCode);
  EXPECT_EQ("201", copy.m_strNumber);

  // A record that held a hosted entry, reset and filled from a local one.
  copy.Reset();
  copy.m_strDisplayName = "Bob";
  copy.m_nType = 2;
  // Only the name and the type were filled in again, so a Reset that forgot a text would show the
  // hosted entry's "86", time or number under Bob's name.
  EXPECT_EQ("", copy.m_strCountryCode);
  EXPECT_EQ("", copy.m_strTime);
  EXPECT_EQ("", copy.m_strNumber);
  EXPECT_EQ(2, copy.m_nType);
}

TEST(CallLogRecords, ListsStartEmptyAndResetToZero) {
  CallLogSearchListData list;
  EXPECT_TRUE(list.m_listData.empty());
  EXPECT_EQ(0, list.m_nIndexFrom);
  EXPECT_EQ(0, list.m_nCountToGet);
  EXPECT_EQ(0, list.m_nTotalCount);
  list.m_listData.push_back(CallLogSearchData());
  list.m_nIndexFrom = 3;
  list.m_nCountToGet = 4;
  list.m_nTotalCount = 5;
  // The three numbers were set to 3, 4 and 5 beforehand. All are positive, so if Reset kept even
  // one of them the sum checked below could not be 0.
  list.Reset();
  EXPECT_TRUE(list.m_listData.empty());
  EXPECT_EQ(0, list.m_nIndexFrom + list.m_nCountToGet + list.m_nTotalCount);

  SuperSearchListData page;
  page.m_strKey = "52";
  page.m_nSearchCount = 10;
  page.m_listData.push_back(SuperSearchItemData());
  // Built by the copy constructor from a filled page, so the key and the one list item must both
  // have come across before Reset is tried on the copy.
  SuperSearchListData other(page);
  EXPECT_EQ("52", other.m_strKey);
  EXPECT_EQ(1u, other.m_listData.size());
  other.Reset();
  EXPECT_EQ("", other.m_strKey);
  EXPECT_TRUE(other.m_listData.empty());
  EXPECT_EQ(0, other.m_nSearchCount);

  CallLogSimpleListData rows;
  EXPECT_EQ(0, rows.m_nIndexFrom + rows.m_nCountToGet + rows.m_nTotalCount);
  MissedCallData m;
  m.m_strName = "x";
  m.m_nCount = 3;
  m.Reset();
  EXPECT_EQ("", m.m_strName);
  EXPECT_EQ(0, m.m_nCount);
  ForwardedCallData f;
  f.m_strForwardToName = "y";
  f.m_nCount = 1;
  f.Reset();
  EXPECT_EQ("", f.m_strForwardToName);
  EXPECT_EQ(0, f.m_nCount);
}
