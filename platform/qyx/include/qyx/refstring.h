#pragma once
// The base library's reference-counted string and its text helpers.
//
// chReferenceStringT<T> (T = char for 8-bit texts, unsigned short for 16-bit
// texts) is a single pointer to the text of a heap block:
//
//   int32 capacity | int32 m_nReferenceCount | int32 length (-1: unknown) | text
//
// The capacity is a multiple of 16 characters (at least 16 when allocated
// fresh), the text is always terminated and spare characters are zero. An
// empty string owns no block and points at the shared empty text szNULL.
// Copies share the block; every write makes the block private first.
//
// Threads: the reference count is a plain integer. A string and every string
// sharing its block are used by one thread at a time; hand a string to
// another thread only as a private copy (e.g. CopyTextFrom of its text).
//
// Checks report through qyxErrorMessage with the texts below and then go on;
// a helper that reported a null argument never reads or writes through it.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "qyx/trace.h"

// Reports a failed check (the caller has tested the condition itself).
#define QYX_REPORT(text) qyxErrorMessage(0, __FILE__, __LINE__, (text))

namespace QYX_StringHelper {

// Heap blocks of strings.
struct dynamicAlloc {
  // Allocates (block null) or resizes a block, keeping its content; null on
  // failure (the old block then stays valid) or for a size below 1.
  static void* realloc(void* block, int size);
  static void free(void* block);
};

// The shared empty texts; never written, never freed.
extern const char szNULL[1];
extern const unsigned short szNULLW[1];

template <class T>
inline const T* emptyText();
template <>
inline const char* emptyText<char>() {
  return szNULL;
}
template <>
inline const unsigned short* emptyText<unsigned short>() {
  return szNULLW;
}

// Whether the byte starts a double-byte character. The phone's texts are
// UTF-8, whose multi-byte sequences are self-synchronising and are walked
// byte by byte, so no byte is a lead byte here.
bool chIsLeadbyte(const char* p);
inline bool chIsLeadbyte(const unsigned short*) { return false; }

// Length of a zero-terminated 16-bit text.
int wcslen(const unsigned short* text);

// printf into at most size bytes, terminator included: the number of
// characters the full result has (as vsnprintf), negative on failure.
int chVsprintf(char* buffer, int size, const char* format, va_list args);

// ---- text helpers --------------------------------------------------------

template <class T>
inline int chStrlen(const T* text);
template <>
inline int chStrlen<char>(const char* text) {
  if (text == nullptr) {
    QYX_REPORT("lpszText != NULL");
    return 0;
  }
  return static_cast<int>(std::strlen(text));
}
template <>
inline int chStrlen<unsigned short>(const unsigned short* text) {
  if (text == nullptr) {
    QYX_REPORT("lpszText != NULL");
    return 0;
  }
  return wcslen(text);
}

template <class T>
inline T* chStrcpy(T* dst, const T* src) {
  if (!(src != nullptr && dst != nullptr)) {
    QYX_REPORT("lpszSrc != NULL && lpszDes != NULL");
    return dst;
  }
  if (dst == src) return dst;
  int n = chStrlen(src);
  std::memmove(dst, src, (static_cast<std::size_t>(n) + 1) * sizeof(T));
  return dst;
}

// Copies up to n characters (stopping at the source's terminator, overlap
// allowed), zero-fills up to n and always writes a terminator at dst[n].
template <class T>
inline T* chStrncpy(T* dst, const T* src, int n) {
  if (!(src != nullptr && dst != nullptr && n >= 0)) {
    QYX_REPORT("lpszSrc != NULL && lpszDes != NULL && nCount >= 0");
    return dst;
  }
  if (dst == src || n < 1) return dst;
  int len = 0;
  while (len < n && src[len] != 0) ++len;
  std::memmove(dst, src, static_cast<std::size_t>(len) * sizeof(T));
  for (int i = len; i <= n; ++i) dst[i] = 0;
  return dst;
}

template <class T>
inline const T* chStrinc(const T* p) {
  if (p == nullptr) {
    QYX_REPORT("szThis != NULL");
    return p;
  }
  if (*p == 0) return p;
  if (chIsLeadbyte(p) && p[1] != 0) return p + 2;
  return p + 1;
}
template <class T>
inline T* chStrinc(T* p) {
  return const_cast<T*>(chStrinc(static_cast<const T*>(p)));
}

// strtol: stores the value when value is not null, returns the position
// after the number. Bases 2 to 35.
template <class T>
const T* chStrtol(const T* text, int* value, int base);
template <>
inline const char* chStrtol<char>(const char* text, int* value, int base) {
  if (!(text != nullptr && base >= 2 && base < 36)) {
    QYX_REPORT("lpszText != NULL && ibase >= 2 && ibase < 36");
    return text;
  }
  char* end = nullptr;
  long v = std::strtol(text, &end, base);
  if (value) *value = static_cast<int>(v);
  return end;
}

template <class T, bool b>
struct uCTextHelper;

template <class T>
struct uCTextHelper<T, true> {
  static int chStrncmp(const T* s1, const T* s2, int n) {
    if (!(s1 != nullptr && s2 != nullptr && n >= 0)) {
      QYX_REPORT("s1 != NULL && s2 != NULL && nCount >= 0");
      return NullOrder(s1, s2);
    }
    if (s1 == s2 || n == 0) return 0;
    for (int i = 0; i < n; ++i) {
      unsigned a = static_cast<unsigned>(static_cast<typename Unsigned::type>(s1[i]));
      unsigned b = static_cast<unsigned>(static_cast<typename Unsigned::type>(s2[i]));
      if (a != b) return a < b ? -1 : 1;
      if (a == 0) return 0;
    }
    return 0;
  }

  static int chStrcmp(const T* s1, const T* s2) {
    if (!(s1 != nullptr && s2 != nullptr)) {
      QYX_REPORT("s1 != NULL && s2 != NULL");
      return NullOrder(s1, s2);
    }
    if (s1 == s2) return 0;
    for (int i = 0;; ++i) {
      unsigned a = static_cast<unsigned>(static_cast<typename Unsigned::type>(s1[i]));
      unsigned b = static_cast<unsigned>(static_cast<typename Unsigned::type>(s2[i]));
      if (a != b) return a < b ? -1 : 1;
      if (a == 0) return 0;
    }
  }

  // First position of sub in text, null when there is none.
  static const T* chFind(const T* text, const T* sub) {
    if (!(text != nullptr && sub != nullptr && sub[0] != 0)) {
      QYX_REPORT("lpszText != NULL && !textEMPTY(lpszSubText)");
      return nullptr;
    }
    if (text == sub) return text;
    int n = chStrlen(sub);
    for (const T* p = text; *p != 0; p = chStrinc(p))
      if (chStrncmp(p, sub, n) == 0) return p;
    return nullptr;
  }

 private:
  struct Unsigned {
    typedef typename std::conditional<sizeof(T) == 1, unsigned char, unsigned short>::type type;
  };
  static int NullOrder(const T* s1, const T* s2) {
    if (s1 == s2) return 0;
    return s1 == nullptr ? -1 : 1;
  }
};

// Upper bound of the length printf gives for the format and arguments; the
// arguments are consumed (pass a copy).
template <class T>
int chGetFormattedLength(const T* format, va_list args);
template <>
int chGetFormattedLength<char>(const char* format, va_list args);

// ---- the string ------------------------------------------------------------

template <class T>
struct chStringDataT {
  int32_t m_nAllocLength;     // capacity in characters, terminator excluded
  int32_t m_nReferenceCount;  // strings sharing the block
  int32_t m_nDataLength;      // characters in use, -1 until counted
  T* data() { return reinterpret_cast<T*>(this + 1); }

  // Bytes of a block of that capacity: header, text, terminator and slack
  // (capacity + 16 bytes for 8-bit texts).
  static int BlockBytes(int capacity) {
    return static_cast<int>(sizeof(chStringDataT)) + (capacity + 4) * static_cast<int>(sizeof(T));
  }
};

// Largest capacity a block may have.
constexpr int kMaxStringCapacity = 0x3FFFFFF0 / 2;

template <class T>
class chReferenceStringT {
 public:
  typedef chStringDataT<T> DataT;

  chReferenceStringT() : m_pText(const_cast<T*>(emptyText<T>())) {}
  chReferenceStringT(const T* text, int count = -1) : chReferenceStringT() { CopyTextFrom(text, count); }
  chReferenceStringT(const chReferenceStringT& other) : chReferenceStringT() { CopyFromObject(other); }
  chReferenceStringT(chReferenceStringT&& other) noexcept : m_pText(other.m_pText) {
    other.m_pText = const_cast<T*>(emptyText<T>());
  }
  ~chReferenceStringT() {
    ReleaseStringData(getStringData());
    m_pText = const_cast<T*>(emptyText<T>());
  }

  chReferenceStringT& operator=(const T* text) { return CopyTextFrom(text, -1); }
  // CopyFromObject returns at once for a self-assignment.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
  chReferenceStringT& operator=(const chReferenceStringT& other) { return CopyFromObject(other); }
  chReferenceStringT& operator=(chReferenceStringT&& other) noexcept {
    if (this != &other) {
      ReleaseStringData(getStringData());
      m_pText = other.m_pText;
      other.m_pText = const_cast<T*>(emptyText<T>());
    }
    return *this;
  }
  chReferenceStringT& operator+=(const T* text) { return AppendTextFrom(text, -1); }
  chReferenceStringT& operator+=(const T& c) {
    if (c == 0) return *this;
    int n = GetLength();
    if (!(n < kMaxStringCapacity)) {
      QYX_REPORT("pNewStringData != NULL");
      return *this;
    }
    T ch = c;  // c may live in this string's own text
    DataT* d = PrepareTextBuffer(n + 1);
    if (!d) return *this;
    d->m_nDataLength = n + 1;
    m_pText[n] = ch;
    return *this;
  }

  operator const T*() const { return m_pText; }
  const T* c_str() const { return m_pText; }

  int GetLength() const {
    DataT* d = getStringData();
    if (!d) return 0;
    if (d->m_nDataLength < 0) d->m_nDataLength = chStrlen<T>(m_pText);
    return d->m_nDataLength;
  }
  bool IsEmpty() const { return m_pText[0] == 0; }

  int Compare(const T* text) const {
    if (text == nullptr) {
      QYX_REPORT("lpszText != NULL");
      return 1;
    }
    return uCTextHelper<T, true>::chStrcmp(m_pText, text);
  }

  // Copies count characters (-1: up to the terminator). A null or empty text
  // or a count of 0 empties the string.
  chReferenceStringT& CopyTextFrom(const T* text, int count) {
    if (text == nullptr || text[0] == 0 || count == 0) {
      Clear();
      return *this;
    }
    if (text == m_pText) return *this;
    if (count < 0) count = chStrlen<T>(text);
    if (InOwnBlock(text)) {
      std::vector<T> copy = SafeCopy(text, count);
      return CopyTextFrom(copy.data(), count);
    }
    DataT* d = PrepareTextBuffer(count);
    if (!d) return *this;
    chStrncpy(m_pText, text, count);
    d->m_nDataLength = chStrlen<T>(m_pText);
    return *this;
  }

  // Appends count characters (-1: up to the terminator).
  chReferenceStringT& AppendTextFrom(const T* text, int count) {
    if (text == nullptr || text[0] == 0) return *this;
    int position = GetLength();
    if (count < 0) count = chStrlen<T>(text);
    if (count <= 0) return *this;
    if (!(count <= kMaxStringCapacity - position)) {
      QYX_REPORT("pNewStringData != NULL");
      return *this;
    }
    if (InOwnBlock(text)) {
      std::vector<T> copy = SafeCopy(text, count);
      return AppendTextFrom(copy.data(), count);
    }
    DataT* d = PrepareTextBuffer(position + count);
    if (!d) return *this;
    chStrncpy(m_pText + position, text, count);
    d->m_nDataLength = position + chStrlen<T>(m_pText + position);
    return *this;
  }

  chReferenceStringT& CopyFromObject(const chReferenceStringT& other) {
    if (this == &other || m_pText == other.m_pText) return *this;
    ReleaseStringData(getStringData());
    DataT* d = other.getStringData();
    if (d) ++d->m_nReferenceCount;
    setStringData(d);
    return *this;
  }

  // Sole owner: zero-fills and keeps the block. Shared: lets it go.
  void Clear() {
    DataT* d = getStringData();
    if (!d) return;
    if (d->m_nReferenceCount == 1) {
      int n = d->m_nDataLength < 0 ? d->m_nAllocLength : d->m_nDataLength;
      for (int i = 0; i < n; ++i) m_pText[i] = 0;
      d->m_nDataLength = 0;
    } else {
      ReleaseStringData(d);
      m_pText = const_cast<T*>(emptyText<T>());
    }
  }

  // Replaces every occurrence of oldText, left to right, without overlap.
  chReferenceStringT& Replace(const T* oldText, const T* newText) {
    if (!(oldText != nullptr && newText != nullptr)) {
      QYX_REPORT("lpszOldText != NULL && lpszNewText != NULL");
      return *this;
    }
    int oldLen = chStrlen<T>(oldText);
    if (!(oldLen > 0)) {
      QYX_REPORT("nOldTextLen > 0");
      return *this;
    }
    chReferenceStringT result;
    const T* pos = m_pText;
    for (;;) {
      const T* found = uCTextHelper<T, true>::chFind(pos, oldText);
      if (!found) break;
      if (found > pos) result.AppendTextFrom(pos, static_cast<int>(found - pos));
      result.AppendTextFrom(newText, -1);
      pos = found + oldLen;
    }
    result.AppendTextFrom(pos, -1);
    CopyFromObject(result);
    return *this;
  }

  // Removes n characters from index, clipped to the end of the text.
  chReferenceStringT& RemoveAt(int index, int n) {
    int len = GetLength();
    if (!(index >= 0 && n >= 0)) {
      QYX_REPORT("nIndex >= 0 && nCount >= 0");
      return *this;
    }
    if (index >= len || n == 0) return *this;
    if (n > len - index) n = len - index;
    DataT* d = PrepareTextBuffer(-1);
    if (!d) return *this;
    std::memmove(m_pText + index, m_pText + index + n, static_cast<std::size_t>(len - index - n) * sizeof(T));
    for (int i = len - n; i < len; ++i) m_pText[i] = 0;
    d->m_nDataLength = len - n;
    return *this;
  }

  // printf-style formatting into this string; 1 when formatted, 0 when the
  // format is null or cannot be formatted (the string is then emptied).
  int FormatV(const T* format, va_list args);
  int Format(const T* format, ...) {
    va_list args;
    va_start(args, format);
    int r = FormatV(format, args);
    va_end(args);
    return r;
  }

  // Makes the block private and able to hold count characters; the block, or
  // null when it could not be had.
  DataT* PrepareTextBuffer(int count);

  DataT* getStringData() const {
    if (m_pText == emptyText<T>()) return nullptr;
    return reinterpret_cast<DataT*>(m_pText) - 1;
  }
  void setStringData(DataT* d) { m_pText = d ? d->data() : const_cast<T*>(emptyText<T>()); }

  static void ReleaseStringData(DataT* d) {
    if (!d) return;
    QYX_ASSERT(d->m_nReferenceCount >= 1, "pStringData->m_nReferenceCount >= 1");
    if (d->m_nReferenceCount <= 1) {
      d->m_nReferenceCount = 0;
      dynamicAlloc::free(d);
    } else {
      --d->m_nReferenceCount;
    }
  }

  static void StringRepeatFill(T* p, T c, int n) {
    for (int i = 0; i < n; ++i) p[i] = c;
  }

 private:
  static int up16(int n) { return (n + 15) & ~15; }

  static DataT* AllocBlock(int capacity) {
    if (capacity < 0 || capacity > kMaxStringCapacity) return nullptr;
    DataT* d = static_cast<DataT*>(dynamicAlloc::realloc(nullptr, DataT::BlockBytes(capacity)));
    if (!d) return nullptr;
    d->m_nAllocLength = capacity;
    d->m_nReferenceCount = 1;
    d->m_nDataLength = 0;
    std::memset(d->data(), 0, (static_cast<std::size_t>(capacity) + 1) * sizeof(T));
    return d;
  }

  // Trims an owned block to count characters: zero from count on, length at
  // most count.
  static void TrimTo(DataT* d, int count) {
    T* t = d->data();
    if (d->m_nDataLength < 0) {
      for (int i = count; i < d->m_nAllocLength; ++i) t[i] = 0;
    } else if (d->m_nDataLength > count) {
      for (int i = count; i < d->m_nDataLength; ++i) t[i] = 0;
      d->m_nDataLength = count;
    }
  }

  bool InOwnBlock(const T* p) const {
    DataT* d = getStringData();
    if (!d) return false;
    auto at = reinterpret_cast<std::uintptr_t>(p);
    auto start = reinterpret_cast<std::uintptr_t>(m_pText);
    return at >= start && at <= start + static_cast<std::uintptr_t>(d->m_nAllocLength) * sizeof(T);
  }

  static std::vector<T> SafeCopy(const T* text, int count) {
    std::vector<T> copy;
    for (int i = 0; i < count && text[i] != 0; ++i) copy.push_back(text[i]);
    copy.push_back(0);
    return copy;
  }

  T* m_pText;
};

template <class T>
chStringDataT<T>* chReferenceStringT<T>::PrepareTextBuffer(int count) {
  DataT* d = getStringData();
  DataT* nd = nullptr;
  if (!d) {
    nd = AllocBlock(count < 1 ? 16 : up16(count));
  } else if (d->m_nReferenceCount != 1) {
    // Copy on write: the other owners keep the old block.
    int capacity;
    if (count > 0)
      capacity = up16(count);
    else if (count == 0)
      capacity = 16;
    else
      capacity = d->m_nDataLength < 0 ? d->m_nAllocLength : up16(d->m_nDataLength);
    nd = AllocBlock(capacity);
    if (nd) {
      if (d->m_nAllocLength < capacity) {
        std::memcpy(nd->data(), d->data(), static_cast<std::size_t>(d->m_nAllocLength) * sizeof(T));
        nd->m_nDataLength = d->m_nDataLength;
      } else {
        std::memcpy(nd->data(), d->data(), static_cast<std::size_t>(capacity) * sizeof(T));
        nd->data()[capacity] = 0;
        nd->m_nDataLength =
            d->m_nDataLength < 0 ? -1 : (d->m_nDataLength < capacity ? d->m_nDataLength : capacity);
      }
      // Keep no stale characters behind count, as a sole owner does.
      if (count >= 0) TrimTo(nd, count);
      ReleaseStringData(d);
    }
  } else {
    nd = d;
    if (count >= 0) {
      if (d->m_nAllocLength >= count) {
        TrimTo(d, count);
      } else {
        int capacity = up16(count);
        DataT* grown = capacity <= kMaxStringCapacity
                           ? static_cast<DataT*>(dynamicAlloc::realloc(d, DataT::BlockBytes(capacity)))
                           : nullptr;
        if (grown) {
          T* t = grown->data();
          for (int i = grown->m_nAllocLength + 1; i <= capacity; ++i) t[i] = 0;
          grown->m_nAllocLength = capacity;
          nd = grown;
        } else {
          nd = nullptr;
        }
      }
    }
  }
  if (!(nd != nullptr)) {
    QYX_REPORT("pNewStringData != NULL");
    return nullptr;
  }
  setStringData(nd);
  return nd;
}

template <class T>
int chReferenceStringT<T>::FormatV(const T* format, va_list args) {
  static_assert(sizeof(T) == 1, "formatting is for 8-bit strings");
  va_list estimate;
  va_copy(estimate, args);
  int n = chGetFormattedLength<T>(format, estimate);
  va_end(estimate);
  if (format == nullptr) {
    Clear();
    return 0;
  }
  // Formatted into a fresh block: an argument may point into this string.
  chReferenceStringT result;
  DataT* d = result.PrepareTextBuffer(n);
  if (!d) return 0;
  va_list pass;
  va_copy(pass, args);
  int a = chVsprintf(result.m_pText, n + 1, format, pass);
  va_end(pass);
  if (!QYX_ASSERT(a <= n && a >= 0, "nActualSize <= nMaxLen && nActualSize >= 0")) {
    if (a < 0) {
      Clear();
      return 0;
    }
    // The bound was short: format again at the full size, never truncated.
    if (!result.PrepareTextBuffer(a)) return 0;
    va_copy(pass, args);
    a = chVsprintf(result.m_pText, a + 1, format, pass);
    va_end(pass);
    if (a < 0) {
      Clear();
      return 0;
    }
  }
  d = result.PrepareTextBuffer(a);
  if (!d) return 0;
  d->m_nDataLength = a;
  CopyFromObject(result);
  return 1;
}

// A new string formatted from the variable arguments.
template <class T>
chReferenceStringT<T> fmtString(const T* format, ...) {
  chReferenceStringT<T> s;
  va_list args;
  va_start(args, format);
  s.FormatV(format, args);
  va_end(args);
  return s;
}

template <class T>
inline bool operator==(const chReferenceStringT<T>& a, const T* b) {
  return a.Compare(b) == 0;
}
template <class T>
inline bool operator==(const T* a, const chReferenceStringT<T>& b) {
  return b.Compare(a) == 0;
}
template <class T>
inline bool operator!=(const chReferenceStringT<T>& a, const T* b) {
  return !(a == b);
}
template <class T>
inline bool operator!=(const T* a, const chReferenceStringT<T>& b) {
  return !(a == b);
}
template <class T>
inline bool operator==(const chReferenceStringT<T>& a, const chReferenceStringT<T>& b) {
  int n = a.GetLength();
  if (n != b.GetLength()) return false;
  return std::memcmp(static_cast<const T*>(a), static_cast<const T*>(b),
                     static_cast<std::size_t>(n) * sizeof(T)) == 0;
}
template <class T>
inline bool operator!=(const chReferenceStringT<T>& a, const chReferenceStringT<T>& b) {
  return !(a == b);
}

// Base-library string-to-string extraction: copies the text into the target;
// non-zero.
template <class T>
inline int operator>>(const chReferenceStringT<T>& from, chReferenceStringT<T>& to) {
  to = from;
  return 1;
}

// A caller-owned buffer as an assignment target; assigning copies without a
// bound (the caller guarantees room).
template <class T>
class chRiskTextT {
 public:
  explicit chRiskTextT(T* buffer) : m_pBuffer(buffer) {}
  chRiskTextT& operator=(const T* text) {
    chStrcpy(m_pBuffer, text);
    return *this;
  }
  operator T*() const { return m_pBuffer; }

 private:
  T* m_pBuffer;
};

}  // namespace QYX_StringHelper
