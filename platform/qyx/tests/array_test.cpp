/*
 * Checks how the growable array counts capacity, creates and destroys elements, and answers bad
 * calls. One table of sizes runs through a single array, so each step starts from the capacity the
 * previous one left, with a live-object counter beside it. The other tests read trace messages and
 * string reference counts to see effects that the array's own interface does not show.
 */
#include "qyx/array.h"

#include <gtest/gtest.h>

#include "qyx/list.h"
#include "qyx/refstring.h"
#include "qyx/trace.h"

using QYX_ArrayHelper::chObjArray;
typedef QYX_StringHelper::chReferenceStringT<char> Str;

namespace {
int g_live = 0;
// Copies and moves count as births too, so growth that relocates elements balances only if the old
// ones are destroyed.
struct Counted {
  Counted() { ++g_live; }
  Counted(const Counted&) { ++g_live; }
  Counted(Counted&&) noexcept { ++g_live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --g_live; }
  int value = 7;
};
}  // namespace

TEST(Array, SetArraySizeGrowsInStepsOfFourAndShrinksInPlace) {
  // Size 9 does not fit in 8 and takes the capacity to 12; sizes 3 and 0 leave it there, so 13 is
  // the next to raise it, to 16.
  struct Step {
    int size;
    int alloc;
    int live;
  } steps[] = {
      {0, 0, 0},  {1, 4, 1},  {5, 8, 5},  {8, 8, 8},    {9, 12, 9},
      {3, 12, 3}, {3, 12, 3}, {0, 12, 0}, {13, 16, 13},
  };
  g_live = 0;
  {
    chObjArray<Counted, true, 4> array;
    for (const auto& s : steps) {
      EXPECT_EQ(array.SetArraySize(s.size), 1);
      EXPECT_EQ(array.GetSize(), s.size);
      EXPECT_EQ(array.GetAllocCount(), s.alloc) << s.size;
      EXPECT_EQ(g_live, s.live) << s.size;
    }
    EXPECT_EQ(array[12].value, 7);  // default-constructed
  }
  EXPECT_EQ(g_live, 0);
}

TEST(Array, RefusalsAndOutOfRangeAccess) {
  chObjArray<int, false, 4> array;
  array.SetArraySize(2);
  qyx::TraceClear();
  EXPECT_EQ(array.SetArraySize(-1), 0);
  EXPECT_TRUE(qyx::TraceContains("nNewCount >= 0"));
  EXPECT_EQ(array.GetSize(), 2);
  qyx::TraceClear();
  array[2] = 5;  // reported, lands in a scratch element
  EXPECT_TRUE(qyx::TraceContains("this->m_aT != NULL && iIndex >= 0 && iIndex < m_nElementCount"));
  EXPECT_EQ(array[-1], 0);
  chObjArray<int, false, 4> none;
  EXPECT_EQ(none[0], 0);
  EXPECT_EQ(array.GetSize(), 2);
}

TEST(Array, HoldsStringsAndListsByValue) {
  chObjArray<Str, true, 4> strings;
  Str text("kept", -1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(strings.push_back(text), i);
  EXPECT_EQ(strings.GetAllocCount(), 12);
  // One count for text and one for each of the ten elements, which share its block.
  EXPECT_EQ(text.getStringData()->m_nReferenceCount, 11);
  strings.push_back(strings[0]);  // an element of its own, while growing
  EXPECT_STREQ(strings[10], "kept");
  EXPECT_TRUE(strings.RemoveAt(0));
  EXPECT_EQ(strings.GetSize(), 10);
  strings.SetArraySize(0);
  EXPECT_EQ(text.getStringData()->m_nReferenceCount, 1);

  chObjArray<QYX_ListHelper::chObjList_dynamic<int, 16>, true, 4> buckets;
  buckets.SetArraySize(128);
  buckets[5].push_back(1);
  buckets[5].push_back(2);
  buckets.SetArraySize(200);  // moves the lists
  EXPECT_EQ(buckets[5].size(), 2);
  EXPECT_EQ(*buckets[5].begin(), 1);
  chObjArray<QYX_ListHelper::chObjList_dynamic<int, 16>, true, 4> copy(buckets);
  // Emptying the source must leave the copied lists alone, which shows that their nodes are not
  // shared.
  buckets.SetArraySize(0);
  EXPECT_EQ(copy[5].size(), 2);
}
