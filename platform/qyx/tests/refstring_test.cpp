/*
 * Checks a reference-counted string, its text helpers and its format-length bound against fixed
 * expected results. The tests look into the shared block, with its allocated length, reference
 * count and data length, to tell sharing from copying and reuse from reallocation. Bad arguments
 * are expected to leave a trace record holding the text of the failed condition, after which the
 * call returns and the test goes on. The trace is state shared between tests, so they clear it
 * before provoking a report; otherwise an earlier record could satisfy the check.
 */
#include "qyx/refstring.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "qyx/trace.h"

using QYX_StringHelper::chReferenceStringT;
typedef chReferenceStringT<char> Str;
typedef chReferenceStringT<unsigned short> WStr;

namespace {

// A string without a block counts as capacity 0 here, so empty strings can be queried without a
// null check.
int Capacity(const Str& s) { return s.getStringData() ? s.getStringData()->m_nAllocLength : 0; }
int Refs(const Str& s) { return s.getStringData() ? s.getStringData()->m_nReferenceCount : 0; }

// Gives the length reserved for a formatted result, which is an upper estimate and often larger
// than the text itself: "%d" with 1 gives 32.
int Estimate(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = QYX_StringHelper::chGetFormattedLength<char>(format, args);
  va_end(args);
  return n;
}

// Looks at error records since the last TraceClear, so it cannot tell which call made the report.
bool Reported(const char* text) { return qyx::TraceCount(qyx::TraceKind::Error, text) > 0; }

}  // namespace

// Capacity is the count rounded up to a multiple of 16, with 16 as the least, even for -1 and 0. A
// count of 16 stays at 16 because the terminator is not part of the capacity; 17 goes to 32 and
// 100 to 112.
TEST(RefString, PrepareTextBufferRoundsUpToSixteen) {
  struct Case {
    int count;
    int capacity;
  } cases[] = {
      {-1, 16}, {0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {100, 112},
  };
  for (const auto& c : cases) {
    Str s;
    ASSERT_NE(s.PrepareTextBuffer(c.count), nullptr) << c.count;
    EXPECT_EQ(Capacity(s), c.capacity) << c.count;
    EXPECT_EQ(s.GetLength(), 0) << c.count;
    EXPECT_EQ(Refs(s), 1);
    EXPECT_TRUE(s.IsEmpty());
  }
}

TEST(RefString, AppendGrowsOneStepOfSixteenAtATime) {
  Str s;
  int reallocations = 0;
  int capacity = 0;
  for (int i = 0; i < 100; ++i) {
    s += static_cast<char>('a' + i % 26);
    // The capacity changes when a character no longer fits, at lengths 1, 17, 33, 49, 65, 81 and
    // 97, which makes the seven reallocations expected below.
    if (Capacity(s) != capacity) {
      EXPECT_EQ(Capacity(s), capacity + 16) << "no doubling, at length " << i + 1;
      capacity = Capacity(s);
      ++reallocations;
    }
    EXPECT_EQ(s.GetLength(), i + 1);
    EXPECT_EQ(std::strlen(s), static_cast<std::size_t>(i + 1));
  }
  EXPECT_EQ(reallocations, 7);  // 16, 32, ... 112
  // Appending a terminator must not count as a character, or the length would disagree with
  // strlen.
  s += '\0';
  EXPECT_EQ(s.GetLength(), 100);
}

TEST(RefString, CopiesShareTheBlockUntilOneIsWritten) {
  Str a("hello", -1);
  Str b;
  b = a;
  EXPECT_EQ(a.getStringData(), b.getStringData());
  EXPECT_EQ(Refs(a), 2);
  // Writing to b while two strings hold the block must give b a block of its own and take one
  // reference off the old one, leaving both counts at 1.
  b += " world";
  EXPECT_STREQ(a, "hello");
  EXPECT_STREQ(b, "hello world");
  EXPECT_NE(a.getStringData(), b.getStringData());
  EXPECT_EQ(Refs(a), 1);
  EXPECT_EQ(Refs(b), 1);

  // Every kind of write unshares first.
  Str c = a;
  c += '!';
  Str d = a;
  d.Replace("l", "L");
  Str e = a;
  e.CopyTextFrom("x", -1);
  Str f = a;
  f.RemoveAt(0, 1);
  Str g = a;
  g.Format("%d", 5);
  EXPECT_STREQ(a, "hello");
  EXPECT_STREQ(c, "hello!");
  EXPECT_STREQ(d, "heLLo");
  EXPECT_STREQ(e, "x");
  EXPECT_STREQ(f, "ello");
  EXPECT_STREQ(g, "5");
  // Five copies were made and written to; a count above 1 would mean that one of them kept its
  // reference after moving to its own block.
  EXPECT_EQ(Refs(a), 1);
}

TEST(RefString, SharedWriteLeavesNoStaleCharacters) {
  Str a("hello world", -1);
  Str b = a;
  b.CopyTextFrom("abc", -1);  // copy on write into a block cut to 3
  // The append lands at the recorded length, index 3, so a length or text left over from the 11
  // shared characters would show up in the result.
  b += 'X';
  EXPECT_STREQ(b, "abcX");
  EXPECT_EQ(b.GetLength(), 4);
  EXPECT_STREQ(a, "hello world");
}

TEST(RefString, AssignmentEdgeCases) {
  Str s("abc", -1);
  auto* block = s.getStringData();
  // The source pointer lies inside the block being assigned to. Releasing the block before copying
  // would read freed memory, so the same block must stay in place.
  s = static_cast<const char*>(s);  // its own text
  EXPECT_EQ(s.getStringData(), block);
  EXPECT_STREQ(s, "abc");

  Str t;
  // The count is a maximum: copying ends at the terminator, so the length becomes 3 and not 5.
  t.CopyTextFrom("abc", 5);
  EXPECT_EQ(t.GetLength(), 3);
  EXPECT_STREQ(t, "abc");
  EXPECT_EQ(Capacity(t), 16);

  t.CopyTextFrom("abcdef", 2);
  EXPECT_STREQ(t, "ab");

  // Parts of its own text, which growing may move.
  Str u("0123456789abcdef", -1);
  // The block is full at 16 characters, so this append has to grow it while the source still
  // points into the old one.
  u += static_cast<const char*>(u);
  EXPECT_STREQ(u, "0123456789abcdef0123456789abcdef");
  // Offset 30 of 32 leaves two characters before the terminator, so the count of 40 is cut to 2.
  // Source and target are the same buffer.
  u.CopyTextFrom(static_cast<const char*>(u) + 30, 40);
  EXPECT_STREQ(u, "ef");

  Str empty;
  EXPECT_EQ(empty.getStringData(), nullptr);
  // A string without a block still yields a readable pointer, to the common empty text, so callers
  // never get null from it.
  EXPECT_EQ(static_cast<const char*>(empty), QYX_StringHelper::szNULL);
  empty = "";
  EXPECT_EQ(empty.getStringData(), nullptr);
  empty.CopyTextFrom(nullptr, -1);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(RefString, LengthUnknownIsCountedOnDemand) {
  Str s("abcdef", -1);
  // A length of -1 marks it as unknown; GetLength then counts up to the terminator and stores the
  // result in the block.
  s.getStringData()->m_nDataLength = -1;
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.getStringData()->m_nDataLength, 6);
}

TEST(RefString, ClearKeepsOrReleasesTheBlock) {
  Str a("shared text", -1);
  Str b = a;
  // The block is still shared with a, so Clear may not wipe it: b drops its reference and ends up
  // without a block.
  b.Clear();
  EXPECT_STREQ(a, "shared text");
  EXPECT_EQ(b.getStringData(), nullptr);
  EXPECT_EQ(static_cast<const char*>(b), QYX_StringHelper::szNULL);
  EXPECT_EQ(Refs(a), 1);

  auto* block = a.getStringData();
  // Now a is the sole holder, so its block is kept for reuse and emptied in place.
  a.Clear();
  EXPECT_EQ(a.getStringData(), block);
  EXPECT_EQ(a.GetLength(), 0);
  EXPECT_TRUE(a.IsEmpty());
  // The bound is inclusive because the terminator's slot lies at index Capacity. The whole buffer
  // must be zero, not just its first character.
  for (int i = 0; i <= Capacity(a); ++i) EXPECT_EQ(static_cast<const char*>(a)[i], 0);
}

TEST(RefString, Replace) {
  // Matching runs left to right and goes on after the replaced part: "aaa" with "aa" to "b" gives
  // "ba". The other rows cover growing, shrinking to nothing, no match and an empty text.
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"banana", "a", "bb", "bbbnbbnbb"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "x", "y", "abc"},
      {"abcabc", "abc", "", ""},
      {"a.b.c", ".", "::", "a::b::c"},
      {"", "a", "b", ""},
      {"xyz", "xyz", "a much longer replacement text", "a much longer replacement text"},
  };
  for (const auto& c : cases) {
    Str s(c.text, -1);
    s.Replace(c.from, c.to);
    EXPECT_STREQ(s, c.result) << c.text << " " << c.from << " " << c.to;
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.result)));
  }
  qyx::TraceClear();
  Str s("banana", -1);
  // An empty search text has no meaningful match, so it is reported and the string stays as it
  // was; a null argument is treated the same way.
  s.Replace("", "x");
  EXPECT_TRUE(Reported("nOldTextLen > 0"));
  s.Replace(nullptr, "x");
  EXPECT_TRUE(Reported("lpszOldText != NULL && lpszNewText != NULL"));
  EXPECT_STREQ(s, "banana");
}

TEST(RefString, FormattedLengthBound) {
  qyx::TraceClear();
  // A null string argument is counted as the six characters of "(null)".
  EXPECT_EQ(Estimate("%s", static_cast<const char*>(nullptr)), 6);
  // Precision cuts the text to 2 characters, then the width of 5 raises the result.
  EXPECT_EQ(Estimate("%5.2s", "abcdef"), 5);
  EXPECT_EQ(Estimate("%.2s", "abcdef"), 2);
  EXPECT_EQ(Estimate("%s", ""), 1);
  EXPECT_EQ(Estimate("%s", "abcdef"), 6);
  EXPECT_EQ(Estimate("%#x", 1), 34);
  EXPECT_EQ(Estimate("%f", 1.0), 312);
  // An explicit precision is added to the 312 used for a plain "%f": 312 + 3.
  EXPECT_EQ(Estimate("%.3f", 1.0), 315);
  EXPECT_EQ(Estimate("%%"), 1);
  EXPECT_EQ(Estimate("ab%%cd"), 5);
  EXPECT_EQ(Estimate("%d", 1), 32);
  // Width and precision are added, and the sum of 40 exceeds the 32 kept for an integer.
  EXPECT_EQ(Estimate("%10.30d", 1), 40);
  // The star takes its width from the next argument, so 50 is consumed before the value 1.
  EXPECT_EQ(Estimate("%*d", 50, 1), 50);
  EXPECT_EQ(Estimate("%ld|%lld|%zu", 1L, 2LL, static_cast<std::size_t>(3)), 32 + 1 + 32 + 1 + 32);
  EXPECT_EQ(Estimate("%c", 'x'), 2);
  EXPECT_EQ(Estimate("%5c", 'x'), 5);
  EXPECT_EQ(Estimate("%e", 1.0), 128);
  EXPECT_EQ(Estimate("%p", nullptr), 32);
  EXPECT_EQ(Estimate("x%d%s", 1, "abc"), 1 + 32 + 3);
  // Checked before the unknown conversion below, to show that the valid formats above did not
  // raise this report.
  EXPECT_FALSE(Reported("FALSE"));
  EXPECT_EQ(Estimate("%q"), 0);
  EXPECT_TRUE(Reported("FALSE"));
  Estimate("%*d", -5, 1);
  EXPECT_TRUE(Reported("nWidth >= 0"));
  Estimate("%.*s", -2, "abc");
  EXPECT_TRUE(Reported("nPrecision >= 0"));
  Estimate(nullptr);
  EXPECT_TRUE(Reported("lpszFormat != NULL"));
}

TEST(RefString, FormatAndFmtString) {
  using QYX_StringHelper::fmtString;
  Str s = fmtString<char>("%s-%03d-%c", "line", 7, 'x');
  EXPECT_STREQ(s, "line-007-x");
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(Capacity(s), 48);  // bound 4 + 1 + 32 + 1 + 2 = 40, rounded up

  Str empty = fmtString<char>("%s", "");
  EXPECT_TRUE(empty.IsEmpty());

  // A result longer than the bound is reported and still formatted whole.
  qyx::TraceClear();
  Str wide = fmtString<char>("%400f", 1.5);
  EXPECT_TRUE(Reported("nActualSize <= nMaxLen && nActualSize >= 0"));
  EXPECT_EQ(wide.GetLength(), 400);
  EXPECT_EQ(std::strlen(wide), 400u);

  // The string's own text as an argument.
  Str self("abc", -1);
  // The bound is 6 * 3 + 5 = 23, more than the 16 allocated, so the buffer must grow while six
  // arguments still point at the old text. That text has to stay intact until formatting is done.
  EXPECT_EQ(self.Format("%s|%s|%s|%s|%s|%s", self.c_str(), self.c_str(), self.c_str(), self.c_str(),
                        self.c_str(), self.c_str()),
            1);
  EXPECT_STREQ(self, "abc|abc|abc|abc|abc|abc");
}

TEST(RefString, ComparisonOperators) {
  Str a("abc", -1), b("abc", -1), c("abd", -1), e1, e2;
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != "abd");
  EXPECT_TRUE("abd" != a);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a != c);
  EXPECT_TRUE(e1 == e2);
  EXPECT_TRUE(e1 == "");
  EXPECT_LT(a.Compare("abd"), 0);
  EXPECT_GT(c.Compare("abc"), 0);
  Str longer("abcd", -1);
  // One text is a prefix of the other, so comparing just the shorter length would wrongly find
  // them equal.
  EXPECT_TRUE(a != longer);
  qyx::TraceClear();
  EXPECT_NE(a.Compare(nullptr), 0);
  EXPECT_TRUE(Reported("lpszText != NULL"));
}

TEST(RefString, TextHelpersReportNullArguments) {
  using namespace QYX_StringHelper;
  struct Case {
    const char* text;
    void (*call)();
  } cases[] = {
      {"lpszText != NULL", [] { EXPECT_EQ(chStrlen<char>(nullptr), 0); }},
      {"lpszSrc != NULL && lpszDes != NULL", [] { EXPECT_EQ(chStrcpy<char>(nullptr, "x"), nullptr); }},
      {"lpszSrc != NULL && lpszDes != NULL && nCount >= 0",
       [] {
         char b[4] = "ab";
         // A negative count must leave the target untouched.
         chStrncpy<char>(b, "xy", -1);
         EXPECT_STREQ(b, "ab");
       }},
      {"s1 != NULL && s2 != NULL && nCount >= 0",
       [] { EXPECT_NE((uCTextHelper<char, true>::chStrncmp("a", nullptr, 1)), 0); }},
      {"s1 != NULL && s2 != NULL", [] { EXPECT_NE((uCTextHelper<char, true>::chStrcmp(nullptr, "a")), 0); }},
      {"szThis != NULL", [] { EXPECT_EQ(chStrinc<char>(static_cast<const char*>(nullptr)), nullptr); }},
      {"lpszText != NULL && !textEMPTY(lpszSubText)",
       [] { EXPECT_EQ((uCTextHelper<char, true>::chFind("abc", "")), nullptr); }},
      {"lpszText != NULL && ibase >= 2 && ibase < 36",
       [] {
         int v = 9;
         // Base 1 is below the accepted range of 2 to 35, so the output variable keeps its 9.
         chStrtol<char>("12", &v, 1);
         EXPECT_EQ(v, 9);
       }},
  };
  for (const auto& c : cases) {
    qyx::TraceClear();
    c.call();
    auto recs = qyx::TraceSnapshot();
    // Exactly one record is required: the helper must return after its report instead of going on
    // to a second one, and recs[0] must exist for the checks below.
    ASSERT_EQ(recs.size(), 1u) << c.text;
    EXPECT_EQ(recs[0].text, c.text);
    EXPECT_EQ(recs[0].kind, qyx::TraceKind::Error);
  }
}

TEST(RefString, TextHelpers) {
  using namespace QYX_StringHelper;
  char buf[8] = "zzzzzzz";
  // The count exceeds the text, and a terminator is also written at index 5, so the target needs
  // room for count + 1 characters. Index 6 must stay untouched.
  chStrncpy(buf, "abc", 5);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[5], 0);
  EXPECT_EQ(buf[6], 'z');
  const char* t = "hello";
  // Source and target are the same string literal, which may not be written to, so copying onto
  // itself has to return without storing anything.
  EXPECT_EQ(chStrcpy(const_cast<char*>(t), t), t);
  EXPECT_EQ((uCTextHelper<char, true>::chStrncmp("abc", "abd", 2)), 0);
  EXPECT_LT((uCTextHelper<char, true>::chStrncmp("abc", "abd", 3)), 0);
  EXPECT_EQ((uCTextHelper<char, true>::chFind(t, "ll")), t + 2);
  // The text ends after a partial match of "lo", and the search must stop at the terminator.
  EXPECT_EQ((uCTextHelper<char, true>::chFind(t, "lo!")), nullptr);
  EXPECT_EQ((uCTextHelper<char, true>::chFind(t, t)), t);
  int v = 0;
  // Parsing stops at the first character that is no digit in the base: 15 * 16 + 15 = 255, and the
  // returned pointer is at the space.
  const char* end = chStrtol("ff rest", &v, 16);
  EXPECT_EQ(v, 255);
  EXPECT_STREQ(end, " rest");
  EXPECT_EQ(chStrinc(t), t + 1);
  // Stepping from the terminator stays put, so a loop cannot run past the end.
  EXPECT_EQ(chStrinc(t + 5), t + 5);
  EXPECT_FALSE(chIsLeadbyte("\xC3\xA9"));

  char target[16];
  QYX_StringHelper::chRiskTextT<char> risk(target);
  risk = "copied";
  EXPECT_STREQ(target, "copied");

  Str r;
  r.PrepareTextBuffer(5);
  Str::StringRepeatFill(r.getStringData()->data(), '-', 5);
  // The fill receives a bare character pointer, so the length in the block is set by hand.
  r.getStringData()->m_nDataLength = 5;
  EXPECT_STREQ(r, "-----");
}

TEST(RefString, ReleaseReportsABadCount) {
  // The block is built by hand with a count of 0, a state no held block has. It comes from the
  // string's own allocator because ReleaseStringData will free it.
  auto* d =
      static_cast<Str::DataT*>(QYX_StringHelper::dynamicAlloc::realloc(nullptr, Str::DataT::BlockBytes(16)));
  ASSERT_NE(d, nullptr);
  d->m_nAllocLength = 16;
  d->m_nReferenceCount = 0;
  d->m_nDataLength = 0;
  qyx::TraceClear();
  Str::ReleaseStringData(d);  // reported, then freed (ASan checks the free)
  EXPECT_TRUE(Reported("pStringData->m_nReferenceCount >= 1"));
  Str::ReleaseStringData(nullptr);
}

TEST(RefString, SixteenBitStrings) {
  const unsigned short text[] = {'a', 'b', 'c', 'd', 'e', 0};
  WStr w(text, -1);
  EXPECT_EQ(w.GetLength(), 5);
  // Capacity counts characters, not bytes, so it is 16 here as for char.
  EXPECT_EQ(w.getStringData()->m_nAllocLength, 16);
  WStr copy = w;
  // Removing "bc" leaves "ade" with the terminator at index 3, while w keeps its five characters
  // because copy unshares first.
  copy.RemoveAt(1, 2);
  EXPECT_EQ(copy.GetLength(), 3);
  EXPECT_EQ(copy.c_str()[1], 'd');
  EXPECT_EQ(copy.c_str()[3], 0);
  EXPECT_EQ(w.GetLength(), 5);
  // Just one character follows index 2, so the count of 100 is cut to 1.
  copy.RemoveAt(2, 100);
  EXPECT_EQ(copy.GetLength(), 2);
  const unsigned short sub[] = {'c', 'd', 0};
  EXPECT_EQ((QYX_StringHelper::uCTextHelper<unsigned short, true>::chFind(w.c_str(), sub)), w.c_str() + 2);
  EXPECT_EQ(QYX_StringHelper::chStrlen<unsigned short>(text), 5);
  w.Clear();
  EXPECT_TRUE(w.IsEmpty());
  WStr none;
  EXPECT_EQ(none.c_str(), QYX_StringHelper::szNULLW);
}
