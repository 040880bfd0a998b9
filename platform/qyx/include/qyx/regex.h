#pragma once
// Regular-expression engine of the base library, generic over the character
// type of the searched text (the widget library uses it on 16-bit text,
// T = unsigned short). The pattern is 8-bit text.
//
// The grammar is the library's own:
//   - sequence  : optional leading '^' (negates: one character that does not
//                 start the sequence), then items; the whole pattern and the
//                 inside of "( )" are sequences. "(?:" opens a non-capturing
//                 group, any other '(' a capturing one (numbered 1, 2, ... by
//                 their opening parentheses; none inside an alias).
//   - set       : '[' optional '^' items ']' - one of its items matches; sets
//                 may hold groups, sets, aliases, back-references, ranges a-z
//                 and text runs.
//   - aliases   : '.' any character, '$' a line end (optional CR, then LF),
//                 "\d" "\s" "\w" (digits, white space, word characters), and
//                 "/name" aliases added with AddAlias.
//   - \n        : back-reference to capturing group n (opened before it).
//   - text run  : plain characters; a quantifier after a run repeats the
//                 whole run (ab* repeats "ab"). A character directly followed
//                 by '-' starts a range, which only a set may hold.
//   - quantifiers "* + ? {n} {n,} {n,m}", followed by '+' (possessive), '?'
//     (lazy) or nothing (greedy).
// Plain characters: any byte except ^ ( ) [ ] { } ? + * - . $ and the
// backslash; escapes \^ \( ... \$, \/, \\, \b \t \n \v \f \r and \xHH...
//
// A repetition decides how far it goes by testing whether the rest of its
// enclosing sequence can follow ("rest test"); each node remembers its last
// start and result within one attempt, so a rest test that reaches a node at
// the same place again costs nothing.
//
// Bounds: hostile patterns or texts never hang the caller or exhaust its
// stack. Nesting of groups, sets and aliases in a pattern is bounded
// (reLimits::nMaxNesting; deeper is a syntax error at the opener); every
// search (FindREInText, ApplyREOnText) has a budget of node applications
// (nMaxSteps) and of nested applications (nMaxDepth). A search that reaches
// either stops, answers no match and LimitReached() tells why.
//
// Checks report through qyxErrorMessage and go on. One thread at a time per
// expression object; results stay readable in the nodes until the next
// attempt or rebuild.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qyx/refstring.h"
#include "qyx/trace.h"
#include "qyx/wtext.h"

namespace QYX_RegularExpressHelper {

// ---- base-library helpers -------------------------------------------------

// Reads digits of the base (2 to 16) at text. Returns the position after the
// digits; *value is set only when at least one digit was read (it saturates
// at 2^40, so a count too large for an int is seen as such).
const char* reGetDigitValue(const char* text, int base, long long* value);

// An advanced alias at text (a backslash sequence): true with its expansion
// pattern and the number of pattern bytes it takes; false otherwise.
bool reGetAdvanceAlias(const char* text, const char** expansion, int* consumed);

// Case helpers for the searched characters (ASCII letters).
template <class T>
inline T chUpper(T c) {
  return (c >= 'a' && c <= 'z') ? static_cast<T>(c - 'a' + 'A') : c;
}
template <class T>
inline T chReverse(T c) {
  if (c >= 'a' && c <= 'z') return static_cast<T>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<T>(c - 'A' + 'a');
  return c;
}

// The built-in alias texts of "." and "$".
struct reGetAlias {
  static const char szAliasDot[];
  static const char szAliasDollar[];
};

// The microsecond clock that times each attempt (a test may replace it to
// make an attempt look slow); null restores the steady clock.
typedef long long (*reTickSource)();
inline long long reSteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
inline reTickSource& reTickSourceSlot() {
  static reTickSource source = nullptr;
  return source;
}
inline void reSetTickSourceForTest(reTickSource source) { reTickSourceSlot() = source; }
inline long long chTickTimer() {
  reTickSource source = reTickSourceSlot();
  return source != nullptr ? source() : reSteadyMicroseconds();
}

// Bounds of one expression object.
struct reLimits {
  long long nMaxSteps = 20000000;  // node applications per search
  int nMaxDepth = 400;             // nested node applications
  int nMaxNesting = 64;            // nested groups, sets and aliases in a pattern
};

// State of the running search, shared by every node of one expression.
struct reRunState {
  reLimits limits;
  long long nSteps = 0;
  int nDepth = 0;
  bool bStopped = false;
  void Reset() {
    nSteps = 0;
    nDepth = 0;
    bStopped = false;
  }
  // One more node application; false (and the search stops) past a bound.
  bool Step() {
    if (bStopped) return false;
    if (++nSteps > limits.nMaxSteps || nDepth >= limits.nMaxDepth) bStopped = true;
    return !bStopped;
  }
};

// The UTF-8 form of a span of searched characters (for traces).
template <class T>
std::string reTextToUtf8(const T* begin, const T* end) {
  std::vector<unsigned short> wide(begin, end);
  return QYX_MiscHelper::chW2UTF8(wide.data(), static_cast<int>(wide.size()));
}

template <class T>
class re_Group;

// ---- nodes -------------------------------------------------------------------

template <class T>
class re_Base {
 public:
  re_Base() = default;
  re_Base(const re_Base&) = delete;
  re_Base& operator=(const re_Base&) = delete;
  virtual ~re_Base() = default;

  // One application of the node from part iIndex at the text position; the
  // end of what it matched, or null.
  virtual const T* ApplyChildREFrom(int iIndex, const T* lpszSrcText, const T* lpszSrcEnding) = 0;
  // Rest test: whether the parts after iIndex (and what follows the node)
  // can follow at the position; the end reached, or null.
  virtual const T* ApplyREsAfterChild(int iIndex, const T* lpszSrcText, const T* lpszSrcEnding) = 0;
  virtual void ClearResult() {
    m_pResultBegin = nullptr;
    m_pResultEnd = nullptr;
  }
  virtual void TraceResult() { TraceLine(); }
  virtual int GetChildRECount() const = 0;

  QYX_StringHelper::chReferenceStringT<char> m_strSourceText;
  bool m_bNegate = false;
  unsigned m_uFlags = 0;  // bit 0: ignore case
  int m_nMinRepeat = 1;
  int m_nMaxRepeat = 1;  // -1: unlimited
  char m_chRepeatMode = '-';
  re_Group<T>* m_pParentRE = nullptr;
  int m_iIndexInParent = -1;
  const T* m_pResultBegin = nullptr;
  const T* m_pResultEnd = nullptr;  // null: no match
  reRunState* m_pRunState = nullptr;

 protected:
  bool IgnoreCase() const { return (m_uFlags & 1u) != 0; }
  static bool Remains(const T* p, const T* ending) { return ending != nullptr ? p < ending : *p != 0; }
  bool SameChar(T text, T pattern) const {
    return text == pattern || (IgnoreCase() && chReverse(text) == pattern);
  }
  // The checks shared by every application.
  bool CheckApply(int iIndex, const T* text, const T* ending) const {
    if (text == nullptr) {
      QYX_REPORT("lpszSrcText != NULL");
      return false;
    }
    if (!(iIndex >= 0 && iIndex <= GetChildRECount())) {
      QYX_REPORT("iIndex >= 0 && iIndex <= this->GetChildRECount()");
      return false;
    }
    if (!(ending == nullptr || text <= ending)) {
      QYX_REPORT("lpszSrcEnding == NULL || lpszSrcText <= lpszSrcEnding");
      return false;
    }
    return true;
  }
  void TraceLine() const {
    std::string line;
    for (const re_Base* p = m_pParentRE; p != nullptr; p = p->m_pParentRE) line.push_back('\t');
    char head[64];
    std::snprintf(head, sizeof head, "\"{%d,%d}%c = ", m_nMinRepeat, m_nMaxRepeat, m_chRepeatMode);
    line += " \"";
    line += m_strSourceText.c_str();
    line += head;
    if (m_pResultBegin != nullptr && m_pResultEnd != nullptr && m_pResultBegin <= m_pResultEnd) {
      line += "\"" + reTextToUtf8(m_pResultBegin, m_pResultEnd) + "\"(" +
              std::to_string(m_pResultEnd - m_pResultBegin) + ")";
    } else {
      line += "\"ERROR\"";
    }
    qyxTrace(2, "%s", line.c_str());
  }
};

template <class T>
class re_Group : public re_Base<T> {
 public:
  ~re_Group() override { ClearChildRE(); }

  void ClearResult() override {
    re_Base<T>::ClearResult();
    for (re_Base<T>* child : m_arrTargetREs) child->ClearResult();
  }
  void TraceResult() override {
    this->TraceLine();
    if (m_bAliasExpansion) return;
    for (re_Base<T>* child : m_arrTargetREs) child->TraceResult();
  }
  int GetChildRECount() const override { return static_cast<int>(m_arrTargetREs.size()); }

  // Takes ownership of the child and appends it.
  void AddChildRE(re_Base<T>* child, unsigned rootFlags) {
    if (child == nullptr) {
      QYX_REPORT("pChildRE != NULL");
      return;
    }
    child->m_pParentRE = this;
    child->m_iIndexInParent = static_cast<int>(m_arrTargetREs.size());
    child->m_uFlags = rootFlags;
    child->m_pRunState = this->m_pRunState;
    m_arrTargetREs.push_back(child);
  }
  void ClearChildRE() {
    for (re_Base<T>* child : m_arrTargetREs) delete child;
    m_arrTargetREs.clear();
  }

  // Child iIndex with its repetition, from the text position: the end of its
  // match, or null.
  const T* ApplyChildRE(int iIndex, const T* p, const T* ending) {
    reRunState& run = *this->m_pRunState;
    if (run.bStopped) return nullptr;
    if (!(iIndex >= 0 && iIndex < GetChildRECount())) {
      QYX_REPORT("pChildRE != NULL");
      return nullptr;
    }
    re_Base<T>* child = m_arrTargetREs[static_cast<std::size_t>(iIndex)];
    if (child->m_pResultBegin == p) return child->m_pResultEnd;
    if (!run.Step()) return nullptr;
    struct DepthGuard {
      reRunState& r;
      explicit DepthGuard(reRunState& s) : r(s) { ++r.nDepth; }
      ~DepthGuard() { --r.nDepth; }
    } guard(run);

    child->m_pResultBegin = p;
    child->m_pResultEnd = nullptr;
    const int minimum = child->m_nMinRepeat;
    const int maximum = child->m_nMaxRepeat;
    const T* cur = p;
    int times = 0;
    bool failed = false;
    while (times < minimum) {
      const T* next = child->ApplyChildREFrom(0, cur, ending);
      if (next == nullptr) {
        failed = true;
        break;
      }
      ++times;
      if (next == cur) break;  // no progress: the required part is done
      cur = next;
      if (!run.Step()) return nullptr;
    }
    if (failed || run.bStopped) return nullptr;

    const T* result = cur;
    if (maximum != minimum) {
      auto more = [&]() { return maximum < 0 || times < maximum; };
      switch (child->m_chRepeatMode) {
        case '+':  // possessive
          while (more()) {
            if (!run.Step()) return nullptr;
            const T* next = child->ApplyChildREFrom(0, cur, ending);
            if (next == nullptr || next == cur) break;
            cur = next;
            ++times;
          }
          result = cur;
          break;
        case '?':  // lazy
          while (this->ApplyREsAfterChild(iIndex, cur, ending) == nullptr && more()) {
            if (!run.Step()) return nullptr;
            const T* next = child->ApplyChildREFrom(0, cur, ending);
            if (next == nullptr || next == cur) break;
            cur = next;
            ++times;
          }
          result = cur;
          break;
        default: {  // greedy
          const T* passed = nullptr;
          for (;;) {
            if (this->ApplyREsAfterChild(iIndex, cur, ending) != nullptr) passed = cur;
            if (!more() || !run.Step()) break;
            const T* next = child->ApplyChildREFrom(0, cur, ending);
            if (next == nullptr || next == cur) break;
            cur = next;
            ++times;
          }
          if (passed != nullptr) result = passed;
          break;
        }
      }
    }
    if (run.bStopped) return nullptr;
    child->m_pResultEnd = result;
    return result;
  }

  std::vector<re_Base<T>*> m_arrTargetREs;  // owned, in pattern order
  bool m_bAliasExpansion = false;
};

template <class T>
class re_Text : public re_Base<T> {
 public:
  int GetChildRECount() const override { return static_cast<int>(m_arrChars.size()); }
  const T* ApplyREsAfterChild(int, const T* p, const T*) override { return p; }
  std::vector<T> m_arrChars;
};

template <class T>
class re_Range : public re_Base<T> {
 public:
  int GetChildRECount() const override { return 1; }
  const T* ApplyREsAfterChild(int, const T* p, const T*) override { return p; }
  std::uint32_t m_uLower = 0;
  std::uint32_t m_uUpper = 0;
};

template <class T>
class re_Reference : public re_Base<T> {
 public:
  int GetChildRECount() const override { return 1; }
  const T* ApplyREsAfterChild(int, const T* p, const T*) override { return p; }
  // The text at p equals the referenced group's last match.
  const T* MatchReference(const T* p, const T* ending) const {
    const re_Base<T>* g = m_pReferenced;
    if (g == nullptr || g->m_pResultBegin == nullptr || g->m_pResultEnd == nullptr ||
        g->m_pResultEnd <= g->m_pResultBegin)
      return p;  // no match or an empty match: an empty match here
    const T* cur = p;
    for (const T* q = g->m_pResultBegin; q < g->m_pResultEnd; ++q, ++cur) {
      if (!this->Remains(cur, ending)) return nullptr;
      T a = *cur;
      T b = *q;
      if (this->IgnoreCase()) {
        a = chUpper(a);
        b = chUpper(b);
      }
      if (a != b) return nullptr;
    }
    return cur;
  }
  re_Base<T>* m_pReferenced = nullptr;  // not owned
};

template <class X>
class re_Relation : public X {};

template <class X, class T>
class re_RelationAnd;
template <class X, class T>
class re_RelationCase;

// A sequence group: all children in order.
template <class T>
class re_RelationAnd<re_Group<T>, T> : public re_Relation<re_Group<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    if (this->m_bNegate) {
      // One character that does not start the sequence; none at the end.
      if (!this->Remains(p, ending)) return nullptr;
      return Sequence(iIndex, p, ending) == nullptr && !this->m_pRunState->bStopped ? p + 1 : nullptr;
    }
    return Sequence(iIndex, p, ending);
  }
  const T* ApplyREsAfterChild(int iIndex, const T* p, const T* ending) override {
    const T* reached = Sequence(iIndex + 1, p, ending);
    if (reached == nullptr) return nullptr;
    if (this->m_pParentRE == nullptr) return reached;
    const T* further = this->m_pParentRE->ApplyREsAfterChild(this->m_iIndexInParent, reached, ending);
    return further != nullptr ? further : reached;
  }

 protected:
  const T* Sequence(int from, const T* p, const T* ending) {
    const T* cur = p;
    for (int k = from; k < this->GetChildRECount(); ++k) {
      cur = this->ApplyChildRE(k, cur, ending);
      if (cur == nullptr) return nullptr;
    }
    return cur;
  }
};

// A set: the first child that matches.
template <class T>
class re_RelationCase<re_Group<T>, T> : public re_Relation<re_Group<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    const T* found = nullptr;
    for (int k = iIndex; k < this->GetChildRECount() && found == nullptr; ++k)
      found = this->ApplyChildRE(k, p, ending);
    if (this->m_pRunState->bStopped) return nullptr;
    if (this->m_bNegate) return found == nullptr && this->Remains(p, ending) ? p + 1 : nullptr;
    if (iIndex >= this->GetChildRECount()) return p;
    return found;
  }
  const T* ApplyREsAfterChild(int, const T* p, const T* ending) override {
    if (this->m_pParentRE == nullptr) return p;
    const T* further = this->m_pParentRE->ApplyREsAfterChild(this->m_iIndexInParent, p, ending);
    return further != nullptr ? further : p;
  }
};

// A text run in a sequence: its characters in order.
template <class T>
class re_RelationAnd<re_Text<T>, T> : public re_Relation<re_Text<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    const T* cur = p;
    for (std::size_t k = static_cast<std::size_t>(iIndex); k < this->m_arrChars.size(); ++k, ++cur) {
      if (!this->Remains(cur, ending) || !this->SameChar(*cur, this->m_arrChars[k])) return nullptr;
    }
    return cur;
  }
};

// A text run in a set: one character equal to any of its characters.
template <class T>
class re_RelationCase<re_Text<T>, T> : public re_Relation<re_Text<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    if (!this->Remains(p, ending)) return nullptr;
    for (std::size_t k = static_cast<std::size_t>(iIndex); k < this->m_arrChars.size(); ++k)
      if (this->SameChar(*p, this->m_arrChars[k])) return p + 1;
    return nullptr;
  }
};

// A range in a set: one character between the bounds.
template <class T>
class re_RelationCase<re_Range<T>, T> : public re_Relation<re_Range<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    if (!this->Remains(p, ending)) return nullptr;
    auto in = [this](T c) {
      std::uint32_t v = static_cast<std::uint32_t>(c);
      return this->m_uLower <= v && v <= this->m_uUpper;
    };
    if (in(*p) || (this->IgnoreCase() && in(chReverse(*p)))) return p + 1;
    return nullptr;
  }
};

template <class T>
class re_RelationAnd<re_Reference<T>, T> : public re_Relation<re_Reference<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    return this->MatchReference(p, ending);
  }
};
template <class T>
class re_RelationCase<re_Reference<T>, T> : public re_Relation<re_Reference<T>> {
 public:
  const T* ApplyChildREFrom(int iIndex, const T* p, const T* ending) override {
    if (!this->CheckApply(iIndex, p, ending)) return nullptr;
    return this->MatchReference(p, ending);
  }
};

// ---- the expression ------------------------------------------------------------

template <class T>
class reRegularExpress : public re_RelationAnd<re_Group<T>, T> {
  typedef re_RelationAnd<re_Group<T>, T> Sequence;
  typedef re_RelationCase<re_Group<T>, T> Set;

 public:
  reRegularExpress() { this->m_pRunState = &m_run; }

  // Builds the expression; null on success, else the position in the
  // pattern at which parsing failed (also traced, with a caret under it).
  const char* BuildRegularExpress(const char* lpszREText, unsigned flags) {
    this->ClearChildRE();
    this->ClearResult();
    m_arrCaptures.clear();
    this->m_uFlags = flags;
    this->m_bNegate = false;
    m_bBuilt = false;
    m_nNesting = 0;
    m_nAliasDepth = 0;
    m_pError = nullptr;
    if (lpszREText == nullptr) {
      QYX_REPORT("lpszREText != NULL");
      static const char empty[1] = "";
      return empty;
    }
    std::string source = "(";
    source += lpszREText;
    source += ")";
    this->m_strSourceText = source.c_str();
    const char* p = lpszREText;
    if (!ParseSequence(this, p, '\0')) {
      TraceSyntaxError(lpszREText, m_pError);
      return m_pError;
    }
    m_bBuilt = true;
    return nullptr;
  }

  // The first match in the text: its end, or null. Its start is the root's
  // m_pResultBegin; top-level item i spans child i's begin and end.
  const T* FindREInText(const T* lpszSrcText) {
    if (lpszSrcText == nullptr) {
      QYX_REPORT("lpszSrcText != NULL");
      return nullptr;
    }
    m_run.Reset();
    if (!m_bBuilt) return nullptr;
    for (const T* s = lpszSrcText; *s != 0; ++s) {
      const long long started = chTickTimer();
      const T* end = Attempt(s);
      const long long us = chTickTimer() - started;
      if (us >= 50000) {
        char text[64];
        std::snprintf(text, sizeof text, "ApplyREOnText used %d ms", static_cast<int>(us / 1000));
        qyxWarningMessage(0, __FILE__, __LINE__, text);
      }
      if (end != nullptr) return end;
      if (m_run.bStopped) {
        ReportStop();
        return nullptr;
      }
    }
    return nullptr;
  }

  // One attempt at the start of the text (no end pointer).
  const T* ApplyREOnText(const T* lpszSrcText) {
    if (lpszSrcText == nullptr) {
      QYX_REPORT("lpszSrcText != NULL");
      return nullptr;
    }
    m_run.Reset();
    if (!m_bBuilt) return nullptr;
    const T* end = Attempt(lpszSrcText);
    if (m_run.bStopped) ReportStop();
    return end;
  }

  // Whether the last search stopped at a bound.
  bool LimitReached() const { return m_run.bStopped; }
  reLimits& Limits() { return m_run.limits; }

  // Adds a named alias ("/name", expansion pattern); later entries win.
  void AddAlias(const char* name, const char* expansion) {
    if (name == nullptr || name[0] != '/' || name[1] == 0 || expansion == nullptr) {
      QYX_REPORT("lpszName != NULL && lpszName[0] == '/' && lpszAlias != NULL");
      return;
    }
    m_arrAliases.push_back({name, expansion});
  }

  // Capturing groups in numbering order (group n at index n - 1).
  const std::vector<re_Base<T>*>& Captures() const { return m_arrCaptures; }

 private:
  struct Alias {
    std::string name;
    std::string expansion;
  };

  const T* Attempt(const T* s) {
    this->ClearResult();
    this->m_pResultBegin = s;
    const T* end = this->ApplyChildREFrom(0, s, nullptr);
    if (m_run.bStopped) end = nullptr;
    this->m_pResultEnd = end;
    return end;
  }

  void ReportStop() {
    char text[96];
    std::snprintf(text, sizeof text, "regular expression stopped after %lld steps (depth %d)", m_run.nSteps,
                  m_run.limits.nMaxDepth);
    qyxWarningMessage(0, __FILE__, __LINE__, text);
  }

  static void TraceSyntaxError(const char* pattern, const char* at) {
    const std::size_t length = std::strlen(pattern);
    std::size_t pos = static_cast<std::size_t>(at - pattern);
    if (pos > length) pos = length;
    std::string marks(pos, ' ');
    marks.push_back('^');
    if (length > pos + 1) marks.append(length - pos - 1, '-');
    qyxTrace(2, "Express \"%s\"", pattern);
    qyxTrace(2, "Error   \"%s\"", marks.c_str());
  }

  bool Fail(const char* at) {
    if (m_pError == nullptr) m_pError = at;
    return false;
  }

  const Alias* FindAlias(const char* p) const {
    for (auto it = m_arrAliases.rbegin(); it != m_arrAliases.rend(); ++it)
      if (std::strncmp(p, it->name.c_str(), it->name.size()) == 0) return &*it;
    return nullptr;
  }

  // A plain character at p: its value and the position after it.
  bool reGetAscii(const char* p, const char** next, std::uint32_t* value) const {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0 || std::strchr("^()[]{}?+*-.$", c) != nullptr) return false;
    if (c == '/') {
      if (FindAlias(p) != nullptr) return false;
      *value = '/';
      *next = p + 1;
      return true;
    }
    if (c != '\\') {
      *value = c;
      *next = p + 1;
      return true;
    }
    const char* expansion = nullptr;
    int consumed = 0;
    if (reGetAdvanceAlias(p, &expansion, &consumed)) return false;
    const char e = p[1];
    if (e != 0 && std::strchr("^()[]{}?+*-.$/\\", e) != nullptr) {
      *value = static_cast<unsigned char>(e);
      *next = p + 2;
      return true;
    }
    static const char escapes[] = "btnvfr";
    if (e != 0) {
      if (const char* at = std::strchr(escapes, e)) {
        *value = static_cast<std::uint32_t>(8 + (at - escapes));
        *next = p + 2;
        return true;
      }
    }
    if (e == 'x' || e == 'X') {
      long long v = -1;
      const char* after = reGetDigitValue(p + 2, 16, &v);
      if (after == p + 2 || v < 0) return false;
      *value = v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
      *next = after;
      return true;
    }
    return false;
  }

  bool Enter(const char* at) {
    if (++m_nNesting > m_run.limits.nMaxNesting) return Fail(at);
    return true;
  }

  // Sequence items up to the terminator ('\0' or ')'), which stays unread.
  bool ParseSequence(re_Group<T>* group, const char*& p, char terminator) {
    if (*p == '^') {
      group->m_bNegate = true;
      ++p;
    }
    for (;;) {
      int r = TryGroupSetAlias(group, p);
      if (r == 0) r = TryBackReference(group, p, false);
      if (r == 0) r = TryTextRun(group, p, false);
      if (r < 0) return false;
      if (r == 0) break;
    }
    if (*p != terminator) return Fail(p);
    return true;
  }

  // 1: an item was parsed, 0: not this kind of item, -1: syntax error.
  int TryGroupSetAlias(re_Group<T>* parent, const char*& p) {
    if (*p == '(') return ParseGroup(parent, p) ? 1 : -1;
    if (*p == '[') return ParseSet(parent, p) ? 1 : -1;
    const char* expansion = nullptr;
    int consumed = 0;
    if (*p == '.') {
      expansion = reGetAlias::szAliasDot;
      consumed = 1;
    } else if (*p == '$') {
      expansion = reGetAlias::szAliasDollar;
      consumed = 1;
    } else if (*p == '/') {
      const Alias* alias = FindAlias(p);
      if (alias == nullptr) return 0;
      expansion = alias->expansion.c_str();
      consumed = static_cast<int>(alias->name.size());
    } else if (*p == '\\') {
      if (!reGetAdvanceAlias(p, &expansion, &consumed)) return 0;
    } else {
      return 0;
    }
    return ParseAlias(parent, p, expansion, consumed) ? 1 : -1;
  }

  bool ParseGroup(re_Group<T>* parent, const char*& p) {
    const char* open = p;
    if (!Enter(open)) return false;
    const bool capturing = !(p[1] == '?' && p[2] == ':');
    auto* group = new Sequence();
    group->m_bAliasExpansion = m_nAliasDepth > 0;
    parent->AddChildRE(group, this->m_uFlags);
    if (capturing && m_nAliasDepth == 0) m_arrCaptures.push_back(group);
    const char* q = capturing ? p + 1 : p + 3;
    if (!ParseSequence(group, q, ')')) return false;
    group->m_strSourceText.CopyTextFrom(open, static_cast<int>(q - open) + 1);
    p = q + 1;
    --m_nNesting;
    return ParseRepeat(group, p);
  }

  bool ParseSet(re_Group<T>* parent, const char*& p) {
    const char* open = p;
    if (!Enter(open)) return false;
    auto* set = new Set();
    set->m_bAliasExpansion = m_nAliasDepth > 0;
    parent->AddChildRE(set, this->m_uFlags);
    const char* q = p + 1;
    if (*q == '^') {
      set->m_bNegate = true;
      ++q;
    }
    for (;;) {
      int r = TryGroupSetAlias(set, q);
      if (r == 0) r = TryBackReference(set, q, true);
      if (r == 0) r = TryRange(set, q);
      if (r == 0) r = TryTextRun(set, q, true);
      if (r < 0) return false;
      if (r == 0) break;
    }
    if (*q != ']') return Fail(q);
    set->m_strSourceText.CopyTextFrom(open, static_cast<int>(q - open) + 1);
    p = q + 1;
    --m_nNesting;
    return ParseRepeat(set, p);
  }

  bool ParseAlias(re_Group<T>* parent, const char*& p, const char* expansion, int consumed) {
    const char* at = p;
    if (!Enter(at)) return false;
    auto* group = new Sequence();
    group->m_bAliasExpansion = true;
    parent->AddChildRE(group, this->m_uFlags);
    group->m_strSourceText.CopyTextFrom(at, consumed);
    ++m_nAliasDepth;
    const char* q = expansion;
    char terminator = '\0';
    if (*q == '(') {
      q += (q[1] == '?' && q[2] == ':') ? 3 : 1;
      terminator = ')';
    }
    const bool ok = ParseSequence(group, q, terminator);
    --m_nAliasDepth;
    if (!ok) {
      TraceSyntaxError(expansion, m_pError);
      m_pError = at;
      return false;
    }
    p = at + consumed;
    --m_nNesting;
    return ParseRepeat(group, p);
  }

  int TryBackReference(re_Group<T>* parent, const char*& p, bool inSet) {
    if (!(p[0] == '\\' && p[1] >= '0' && p[1] <= '9')) return 0;
    long long n = -1;
    const char* after = reGetDigitValue(p + 1, 10, &n);
    if (n < 1 || n > static_cast<long long>(m_arrCaptures.size())) return 0;
    re_Reference<T>* ref = inSet ? static_cast<re_Reference<T>*>(new re_RelationCase<re_Reference<T>, T>())
                                 : static_cast<re_Reference<T>*>(new re_RelationAnd<re_Reference<T>, T>());
    ref->m_pReferenced = m_arrCaptures[static_cast<std::size_t>(n - 1)];
    ref->m_strSourceText.CopyTextFrom(p, static_cast<int>(after - p));
    parent->AddChildRE(ref, this->m_uFlags);
    p = after;
    return ParseRepeat(ref, p) ? 1 : -1;
  }

  int TryRange(re_Group<T>* parent, const char*& p) {
    const char* next = nullptr;
    std::uint32_t lower = 0;
    if (!reGetAscii(p, &next, &lower) || *next != '-') return 0;
    const char* after = nullptr;
    std::uint32_t upper = 0;
    if (!reGetAscii(next + 1, &after, &upper)) return 0;
    auto* range = new re_RelationCase<re_Range<T>, T>();
    range->m_uLower = lower < upper ? lower : upper;
    range->m_uUpper = lower < upper ? upper : lower;
    range->m_strSourceText.CopyTextFrom(p, static_cast<int>(after - p));
    parent->AddChildRE(range, this->m_uFlags);
    p = after;
    return 1;
  }

  int TryTextRun(re_Group<T>* parent, const char*& p, bool inSet) {
    std::vector<T> chars;
    const char* q = p;
    for (;;) {
      const char* next = nullptr;
      std::uint32_t value = 0;
      if (!reGetAscii(q, &next, &value) || *next == '-') break;
      chars.push_back(static_cast<T>(value));
      q = next;
    }
    if (chars.empty()) return 0;
    re_Text<T>* text = inSet ? static_cast<re_Text<T>*>(new re_RelationCase<re_Text<T>, T>())
                             : static_cast<re_Text<T>*>(new re_RelationAnd<re_Text<T>, T>());
    text->m_arrChars.swap(chars);
    text->m_strSourceText.CopyTextFrom(p, static_cast<int>(q - p));
    parent->AddChildRE(text, this->m_uFlags);
    p = q;
    return ParseRepeat(text, p) ? 1 : -1;
  }

  // The quantifier after an item (none: exactly once).
  bool ParseRepeat(re_Base<T>* node, const char*& p) {
    int minimum = 1;
    int maximum = 1;
    const long long kMaxCount = 0x7FFFFFFF;
    switch (*p) {
      case '*':
        minimum = 0;
        maximum = -1;
        ++p;
        break;
      case '+':
        minimum = 1;
        maximum = -1;
        ++p;
        break;
      case '?':
        minimum = 0;
        maximum = 1;
        ++p;
        break;
      case '{': {
        const char* first = p + 1;
        long long n = -1;
        const char* q = reGetDigitValue(first, 10, &n);
        if (q == first || n < 0 || n > kMaxCount) return Fail(first);
        minimum = maximum = static_cast<int>(n);
        if (*q == ',') {
          const char* comma = q + 1;
          if (*comma == '}') {
            maximum = -1;
            q = comma;
          } else {
            long long m = -1;
            q = reGetDigitValue(comma, 10, &m);
            if (q == comma || m < n || m > kMaxCount) return Fail(comma);
            maximum = static_cast<int>(m);
          }
        }
        if (*q != '}') return Fail(q);
        p = q + 1;
        break;
      }
      default:
        node->m_nMinRepeat = 1;
        node->m_nMaxRepeat = 1;
        node->m_chRepeatMode = '-';
        return true;
    }
    node->m_nMinRepeat = minimum;
    node->m_nMaxRepeat = maximum;
    if (*p == '+' || *p == '?') {
      node->m_chRepeatMode = *p;
      ++p;
    } else {
      node->m_chRepeatMode = minimum == maximum ? '-' : ' ';
    }
    return true;
  }

  reRunState m_run;
  std::vector<Alias> m_arrAliases;
  std::vector<re_Base<T>*> m_arrCaptures;  // not owned
  bool m_bBuilt = false;
  int m_nNesting = 0;
  int m_nAliasDepth = 0;
  const char* m_pError = nullptr;
};

}  // namespace QYX_RegularExpressHelper
