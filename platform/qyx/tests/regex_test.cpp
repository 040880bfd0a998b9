#include "qyx/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qyx/trace.h"

using QYX_RegularExpressHelper::reRegularExpress;
typedef unsigned short wchar;

namespace {

// 16-bit text of an ASCII literal, zero-terminated.
std::vector<wchar> W(const std::string& text) {
  std::vector<wchar> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// The language loader's entry pattern: "key" = "translation" with \" inside.
const char kEntryPattern[] = "\"[(\\\\\")([^\"])]+(\"[ \t]*=[ \t]*\")[(\\\\\")([^\"])]+\"";

std::string Span(const wchar* begin, const wchar* end) {
  if (begin == nullptr || end == nullptr) return "<none>";
  return std::string(begin, end);
}

struct MatchCase {
  const char* pattern;
  unsigned flags;
  const char* text;
  int start;  // -1: no match
  int length;
};

}  // namespace

TEST(RegularExpress, MatchTable) {
  const MatchCase cases[] = {
      // a quantifier after a text run repeats the whole run
      {"ab*", 0, "abab", 0, 4},
      {"ab*", 0, "a", 0, 0},
      {"ab*", 0, "", -1, 0},  // an empty text has no start position
      // lazy extension until the rest can follow; possessive takes all
      {"[a-c]+?x", 0, "aabx", 0, 4},
      {"a++", 0, "aaa", 0, 3},
      {"a+?", 0, "aaa", 0, 1},
      // back-reference
      {"(a)\\1", 0, "aa", 0, 2},
      {"(a)\\1", 0, "ab", -1, 0},
      {"(ab)\\1", 1, "abAB", 0, 4},
      // negated set: one character that is none of the items
      {"[^ab]", 0, "b", -1, 0},
      {"[^ab]", 0, "c", 0, 1},
      {"[^ab]", 0, "bc", 1, 1},
      // $: LF, or CR LF; never the end of the text
      {"$", 0, "\n", 0, 1},
      {"$", 0, "\r\n", 0, 2},
      {"$", 0, "abc", -1, 0},
      {"x$", 0, "ax\r\nb", 1, 3},
      // counts
      {"x{2}", 0, "xxx", 0, 2},
      {"x{2}", 0, "x", -1, 0},
      {"x{2,}", 0, "xxxx", 0, 4},
      {"x{2,3}", 0, "xxxx", 0, 3},
      {"x{0}y", 0, "y", 0, 1},
      // ignore case
      {"[a-z]", 1, "Q", 0, 1},
      {"[a-z]", 0, "Q", -1, 0},
      {"abc", 1, "xABC", 1, 3},
      {"abc", 0, "ABC", -1, 0},
      // aliases and escapes
      {".", 0, "\n", 0, 1},
      {"a.c", 0, "abc", 0, 3},
      {"\\d+", 0, "ab123c", 2, 3},
      {"\\x41\\t", 0, "A\t", 0, 2},
      {"\\(\\)\\$\\.", 0, "x()$.", 1, 4},
      {"[\\x30-\\x39]+", 0, "a42", 1, 2},
      {"a/b", 0, "a/b", 0, 3},
      // a set may hold sequence groups
      {"[(ab)(cd)]+", 0, "xabcdab", 1, 6},
      // a greedy run stops where its rest can no longer follow
      {"a*ab", 0, "aaab", 0, 4},
      {"\"[^\"]+\"", 0, "say \"hi\" now", 4, 4},
  };
  for (const MatchCase& c : cases) {
    reRegularExpress<wchar> re;
    ASSERT_EQ(re.BuildRegularExpress(c.pattern, c.flags), nullptr) << c.pattern;
    std::vector<wchar> text = W(c.text);
    const wchar* end = re.FindREInText(text.data());
    if (c.start < 0) {
      EXPECT_EQ(end, nullptr) << c.pattern << " on " << c.text;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.pattern << " on " << c.text;
    EXPECT_EQ(re.m_pResultBegin - text.data(), c.start) << c.pattern << " on " << c.text;
    EXPECT_EQ(end - re.m_pResultBegin, c.length) << c.pattern << " on " << c.text;
    EXPECT_FALSE(re.LimitReached());
  }
}

TEST(RegularExpress, EntryPatternSpansKeyAndTranslation) {
  reRegularExpress<wchar> re;
  ASSERT_EQ(re.BuildRegularExpress(kEntryPattern, 0), nullptr);
  ASSERT_EQ(re.m_arrTargetREs.size(), 5u);

  struct Case {
    const char* line;
    const char* key;
    const char* translation;
  } cases[] = {
      {"\"Hello\" =\t\"Hallo\"", "Hello", "Hallo"},
      {"# comment\n  \"Line\\\"1\"=\"Zeile \\\"1\\\"\"\n", "Line\\\"1", "Zeile \\\"1\\\""},
      {"\"a\\b\" \t= \t\"x\ny\"", "a\\b", "x\ny"},
      // an empty translation is no entry; the search goes on after it
      {"\"Empty\" = \"\"\n\"Cancel\" = \"Abbrechen\"", "Cancel", "Abbrechen"},
  };
  for (const Case& c : cases) {
    std::vector<wchar> text = W(c.line);
    const wchar* end = re.FindREInText(text.data());
    ASSERT_NE(end, nullptr) << c.line;
    EXPECT_EQ(Span(re.m_arrTargetREs[1]->m_pResultBegin, re.m_arrTargetREs[1]->m_pResultEnd), c.key);
    EXPECT_EQ(Span(re.m_arrTargetREs[3]->m_pResultBegin, re.m_arrTargetREs[3]->m_pResultEnd), c.translation);
    EXPECT_EQ(end[-1], '"');
  }
}

TEST(RegularExpress, NegatedSequenceIsOneCharacterThatDoesNotStartIt) {
  reRegularExpress<wchar> re;
  ASSERT_EQ(re.BuildRegularExpress("(^ab)", 0), nullptr);
  std::vector<wchar> ac = W("ac"), ab = W("ab"), empty = W("");
  const wchar* end = re.ApplyREOnText(ac.data());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - ac.data(), 1);
  EXPECT_EQ(re.ApplyREOnText(ab.data()), nullptr);
  // At the end of the text there is no character to take.
  EXPECT_EQ(re.ApplyREOnText(empty.data()), nullptr);
  EXPECT_EQ(re.ApplyREOnText(ab.data() + 2), nullptr);
}

TEST(RegularExpress, SyntaxErrorsAtTheirPositionWithACaretTrace) {
  struct Case {
    const char* pattern;
    int position;
  } cases[] = {
      {"\\1(a)", 0},              // no group opened yet
      {"x{2,1}", 4},              // maximum below minimum: after the comma
      {"x{a}", 2},                // no count: after "{"
      {"x{2", 3},                 // no "}": after the number
      {"a-b", 0},                 // a range outside a set
      {"[a-]", 1},                // a range needs its second character
      {"[ab", 3},                 // no "]"
      {"(ab", 3},                 // no ")"
      {"ab)", 2},    {"\\q", 0},  // no such escape
      {"*a", 0},
  };
  for (const Case& c : cases) {
    reRegularExpress<wchar> re;
    qyx::TraceClear();
    const char* at = re.BuildRegularExpress(c.pattern, 0);
    ASSERT_NE(at, nullptr) << c.pattern;
    EXPECT_EQ(at - c.pattern, c.position) << c.pattern;
    std::vector<wchar> text = W("aaaa");
    EXPECT_EQ(re.FindREInText(text.data()), nullptr) << "a failed build must not match";
  }

  reRegularExpress<wchar> re;
  qyx::TraceClear();
  ASSERT_NE(re.BuildRegularExpress("\\1(a)", 0), nullptr);
  EXPECT_TRUE(qyx::TraceContains("Express \"\\1(a)\""));
  EXPECT_TRUE(qyx::TraceContains("Error   \"^----\""));
  qyx::TraceClear();
  ASSERT_NE(re.BuildRegularExpress("ab{2,1}c", 0), nullptr);
  EXPECT_TRUE(qyx::TraceContains("Error   \"     ^--\""));
}

TEST(RegularExpress, NamedAliasesAndErrorsInsideThem) {
  reRegularExpress<wchar> re;
  re.AddAlias("/num", "[0-9]+");
  ASSERT_EQ(re.BuildRegularExpress("v/num", 0), nullptr);
  std::vector<wchar> text = W("xv123");
  const wchar* end = re.FindREInText(text.data());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - re.m_pResultBegin, 4);

  // An error inside an expansion is reported at the alias in the pattern.
  reRegularExpress<wchar> bad;
  bad.AddAlias("/bad", "[0-");
  qyx::TraceClear();
  const char pattern[] = "ab/bad";
  const char* at = bad.BuildRegularExpress(pattern, 0);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at - pattern, 2);
  EXPECT_TRUE(qyx::TraceContains("Express \"[0-\""));

  // An alias leading back to itself ends at the nesting bound.
  reRegularExpress<wchar> loop;
  loop.AddAlias("/me", "a/me");
  EXPECT_NE(loop.BuildRegularExpress("/me", 0), nullptr);
}

TEST(RegularExpress, TraceResultWritesTheTreeWithItsMatches) {
  reRegularExpress<wchar> re;
  ASSERT_EQ(re.BuildRegularExpress("(a)b*x", 0), nullptr);
  std::vector<wchar> text = W("abbbz");
  EXPECT_EQ(re.FindREInText(text.data()), nullptr);
  std::vector<wchar> good = W("abx");
  ASSERT_NE(re.FindREInText(good.data()), nullptr);
  qyx::TraceClear();
  re.TraceResult();
  EXPECT_TRUE(qyx::TraceContains(" \"((a)b*x)\"{1,1}- = \"abx\"(3)"));
  EXPECT_TRUE(qyx::TraceContains("\t \"(a)\"{1,1}- = \"a\"(1)"));
  EXPECT_TRUE(qyx::TraceContains("\t\t \"a\"{1,1}- = \"a\"(1)"));
  EXPECT_TRUE(qyx::TraceContains("\t \"b\"{0,-1}  = \"b\"(1)"));
  // The alias group of "." is traced as one node.
  reRegularExpress<wchar> dot;
  ASSERT_EQ(dot.BuildRegularExpress(".z", 0), nullptr);
  std::vector<wchar> ab = W("ab");
  ASSERT_EQ(dot.FindREInText(ab.data()), nullptr);
  qyx::TraceClear();
  dot.TraceResult();
  EXPECT_TRUE(qyx::TraceContains("\t \".\"{1,1}- = "));
  EXPECT_TRUE(qyx::TraceContains("\t \"z\"{1,1}- = \"ERROR\""));
  EXPECT_FALSE(qyx::TraceContains("\\x0"));
}

TEST(RegularExpress, HostileInputsStopAtTheirBounds) {
  // Nesting far beyond the bound is a syntax error, not a deep recursion.
  {
    std::string deep(100000, '(');
    reRegularExpress<wchar> re;
    const char* at = re.BuildRegularExpress(deep.c_str(), 0);
    ASSERT_NE(at, nullptr);
    EXPECT_LE(at - deep.c_str(), 70);
  }
  // Many optional items in a row nest their rest tests: the depth bound
  // stops the search instead of the stack.
  {
    std::string pattern;
    for (int i = 0; i < 5000; ++i) pattern += "a?";
    pattern += "b";
    reRegularExpress<wchar> re;
    ASSERT_EQ(re.BuildRegularExpress(pattern.c_str(), 0), nullptr);
    std::vector<wchar> text = W(std::string(3000, 'a'));
    EXPECT_EQ(re.FindREInText(text.data()), nullptr);
    EXPECT_TRUE(re.LimitReached());
  }
  // Nested repetitions over a long text without a match: the step bound.
  {
    reRegularExpress<wchar> re;
    re.Limits().nMaxSteps = 200000;
    ASSERT_EQ(re.BuildRegularExpress("((a*)*)*(a*)*b", 0), nullptr);
    std::vector<wchar> text = W(std::string(20000, 'a'));
    qyx::TraceClear();
    EXPECT_EQ(re.FindREInText(text.data()), nullptr);
    EXPECT_TRUE(re.LimitReached());
    EXPECT_TRUE(qyx::TraceContains("regular expression stopped"));
  }
  // The entry pattern over an unclosed run of escaped quotes (every quote
  // starts an attempt that runs to the end): bounded by the step budget.
  {
    reRegularExpress<wchar> re;
    re.Limits().nMaxSteps = 2000000;
    ASSERT_EQ(re.BuildRegularExpress(kEntryPattern, 0), nullptr);
    std::string hostile = "\"";
    for (int i = 0; i < 50000; ++i) hostile += "\\\"";
    std::vector<wchar> text = W(hostile);
    EXPECT_EQ(re.FindREInText(text.data()), nullptr);
    EXPECT_TRUE(re.LimitReached());
  }
  // A limit reached once does not stick to the next search.
  {
    reRegularExpress<wchar> re;
    re.Limits().nMaxSteps = 50;
    ASSERT_EQ(re.BuildRegularExpress("a+b", 0), nullptr);
    std::vector<wchar> longText = W(std::string(200, 'a'));
    EXPECT_EQ(re.FindREInText(longText.data()), nullptr);
    EXPECT_TRUE(re.LimitReached());
    std::vector<wchar> shortText = W("ab");
    EXPECT_NE(re.FindREInText(shortText.data()), nullptr);
    EXPECT_FALSE(re.LimitReached());
  }
}

TEST(RegularExpress, MisuseIsReportedAndRefused) {
  reRegularExpress<wchar> re;
  qyx::TraceClear();
  EXPECT_NE(re.BuildRegularExpress(nullptr, 0), nullptr);
  EXPECT_TRUE(qyx::TraceContains("lpszREText != NULL"));
  ASSERT_EQ(re.BuildRegularExpress("a", 0), nullptr);
  EXPECT_EQ(re.FindREInText(nullptr), nullptr);
  EXPECT_TRUE(qyx::TraceContains("lpszSrcText != NULL"));
  std::vector<wchar> text = W("ab");
  EXPECT_EQ(re.ApplyChildREFrom(5, text.data(), nullptr), nullptr);
  EXPECT_TRUE(qyx::TraceContains("iIndex >= 0 && iIndex <= this->GetChildRECount()"));
  EXPECT_EQ(re.ApplyChildREFrom(0, text.data() + 1, text.data()), nullptr);
  EXPECT_TRUE(qyx::TraceContains("lpszSrcEnding == NULL || lpszSrcText <= lpszSrcEnding"));
}

TEST(RegularExpress, EndPointerBoundsTheText) {
  reRegularExpress<wchar> re;
  ASSERT_EQ(re.BuildRegularExpress("a+", 0), nullptr);
  std::vector<wchar> text = W("aaaa");
  const wchar* end = re.ApplyChildREFrom(0, text.data(), text.data() + 2);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - text.data(), 2);
}

namespace {
long long g_fakeMicroseconds = 0;
// Every reading is 60 ms after the previous one: each attempt looks slow.
long long SlowClock() { return g_fakeMicroseconds += 60000; }
}  // namespace

TEST(RegularExpress, ASlowAttemptIsReportedAndTheSearchGoesOn) {
  reRegularExpress<wchar> re;
  ASSERT_EQ(re.BuildRegularExpress("c", 0), nullptr);
  std::vector<wchar> text = W("abc");
  QYX_RegularExpressHelper::reSetTickSourceForTest(&SlowClock);
  qyx::TraceClear();
  const wchar* end = re.FindREInText(text.data());
  QYX_RegularExpressHelper::reSetTickSourceForTest(nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - text.data(), 3);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "ApplyREOnText used 60 ms"), 3u);
}
