/*
 * Supplies string code with raw memory calls, a length count for 16-bit text, bounded printing,
 * and an estimate of the room a printf-style format will take. The estimate walks the format and
 * its arguments together without printing anything, and pins its running total at
 * kMaxStringCapacity instead of overflowing. Formatting with chVsprintf is a separate pass, which
 * needs a va_list of its own.
 */
#include "qyx/refstring.h"

#include <cstdio>
#include <cstdlib>

namespace QYX_StringHelper {

const char szNULL[1] = {0};
const unsigned short szNULLW[1] = {0};

// A size below 1 returns null and leaves block allocated. A failed std::realloc does the same, so
// the caller must keep its old pointer until the result is known to be non-null.
void* dynamicAlloc::realloc(void* block, int size) {
  if (size < 1) return nullptr;
  return std::realloc(block, static_cast<std::size_t>(size));
}

void dynamicAlloc::free(void* block) { std::free(block); }

bool chIsLeadbyte(const char*) { return false; }

// Counts 16-bit units, not characters. The text must be non-null and end in a zero unit.
int wcslen(const unsigned short* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Returns the length the whole text would have, so a result of size or more means the buffer holds
// a cut-off text.
int chVsprintf(char* buffer, int size, const char* format, va_list args) {
  if (buffer == nullptr || format == nullptr || size < 1) return -1;
  return std::vsnprintf(buffer, static_cast<std::size_t>(size), format, args);
}

namespace {

int Larger(int a, int b) { return a > b ? a : b; }

// Adds without passing the largest capacity a string may have.
int AddBounded(int total, int item) {
  if (item < 0) item = 0;
  // Subtracting from the cap instead of adding first keeps the sum from overflowing.
  if (total > kMaxStringCapacity - item) return kMaxStringCapacity;
  return total + item;
}

}  // namespace

// Each conversion must take its argument with the type the format names, or a later %s would read
// a wrong pointer. The caller's va_list is indeterminate afterwards, so printing needs its own
// va_copy.
template <>
int chGetFormattedLength<char>(const char* format, va_list args) {
  if (!QYX_ASSERT(format != nullptr, "lpszFormat != NULL")) return 0;
  int total = 0;
  for (const char* p = format; *p != 0; p = chStrinc(p)) {
    // The second test also moves p past the '%', so the item code below starts at the flags.
    // "a%%b" counts 3.
    if (*p != '%' || *(p = chStrinc(p)) == '%') {
      total = AddBounded(total, chIsLeadbyte(p) ? 2 : 1);
      continue;
    }
    if (*p == 0) break;  // a lone '%' at the end
    int item = 0;
    int width = 0;
    // '0' is skipped as a flag here, so "%08d" leaves the 8 to be read as the width.
    for (; *p != 0; p = chStrinc(p)) {
      if (*p == '#')
        total = AddBounded(total, 2);
      else if (*p == '*')
        width = va_arg(args, int);
      else if (*p != '-' && *p != '+' && *p != '0' && *p != ' ')
        break;
    }
    if (width == 0) p = chStrtol(p, &width, 10);
    // Comparing before negating keeps INT_MIN from being negated, which would overflow. An
    // argument of -12 gives 12.
    if (!QYX_ASSERT(width >= 0, "nWidth >= 0"))
      width = width < -kMaxStringCapacity ? kMaxStringCapacity : -width;  // printf pads to |width|
    int precision = 0;
    // Tells "%.0s", which prints nothing, from "%s", which prints the whole string; precision is 0
    // in both.
    bool hasPrecision = false;
    if (*p == '.') {
      hasPrecision = true;
      p = chStrinc(p);
      if (*p == '*') {
        precision = va_arg(args, int);
        p = chStrinc(p);
      } else {
        p = chStrtol(p, &precision, 10);
      }
      if (!QYX_ASSERT(precision >= 0, "nPrecision >= 0")) {
        precision = 0;
        hasPrecision = false;  // printf treats it as omitted
      }
    }
    if (width > kMaxStringCapacity) width = kMaxStringCapacity;
    if (precision > kMaxStringCapacity) precision = kMaxStringCapacity;

    enum { kPlain, kNarrow, kWide, kInt64, kSizeT } size = kPlain;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      // Reported, yet still read as 64 bits so that the following arguments stay in step.
      QYX_ASSERT(false, "FALSE");
      size = kInt64;
      p += 3;
    } else if (*p == 'h') {
      // Short and char arguments are promoted to int in a variable argument list, so the integer
      // branch reads kNarrow as int.
      size = kNarrow;
      p = chStrinc(p);
      if (*p == 'h') p = chStrinc(p);
    } else if (*p == 'l') {
      size = kWide;
      p = chStrinc(p);
      if (*p == 'l') {
        size = kInt64;
        p = chStrinc(p);
      }
    } else if (*p == 'j') {
      size = kInt64;
      p = chStrinc(p);
    } else if (*p == 'z' || *p == 't') {
      size = kSizeT;  // consumed as the argument it is, so that later ones stay in step
      p = chStrinc(p);
    } else if (*p == 'F' || *p == 'L' || *p == 'N') {
      p = chStrinc(p);
    }

    bool textItem = false;
    // Each branch reads the argument as the C type the format names; two such
    // types read alike on some machines, which is no reason to merge them.
    // NOLINTBEGIN(bugprone-branch-clone)
    switch (*p) {
      case 'c':
      case 'C':
        item = 2;
        if (size == kWide || *p == 'C')
          (void)va_arg(args, unsigned int);  // wint_t
        else
          (void)va_arg(args, int);
        textItem = true;
        break;
      case 's':
      case 'S': {
        bool wide = size == kWide || (*p == 'S' && size != kNarrow);
        if (wide) {
          const unsigned short* s = va_arg(args, const unsigned short*);
          // Two bytes are allowed for each 16-bit unit. A null pointer counts 6, the length of
          // "(null)".
          item = s ? Larger(1, 2 * wcslen(s)) : 6;
        } else {
          const char* s = va_arg(args, const char*);
          item = s ? Larger(1, chStrlen(s)) : 6;
        }
        textItem = true;
        break;
      }
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (size == kInt64)
          (void)va_arg(args, long long);
        else if (size == kSizeT)
          (void)va_arg(args, std::size_t);
        else if (size == kWide)
          (void)va_arg(args, long);
        else
          (void)va_arg(args, int);
        // A 64-bit value has at most 22 octal digits, so 32 covers an item without width or
        // precision.
        item = Larger(32, AddBounded(width, precision));
        break;
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // No size value stands for 'L', so the character just before the conversion is checked
        // instead.
        if (size == kPlain && p[-1] == 'L')
          (void)va_arg(args, long double);
        else
          (void)va_arg(args, double);
        item = Larger(128, AddBounded(width, precision));
        break;
      case 'f':
        if (size == kPlain && p[-1] == 'L')
          (void)va_arg(args, long double);
        else
          (void)va_arg(args, double);
        item = AddBounded(312, precision);
        break;
      case 'p':
        (void)va_arg(args, void*);
        item = Larger(32, AddBounded(width, precision));
        break;
      case 'n':
        (void)va_arg(args, int*);
        item = 0;
        break;
      default:
        QYX_ASSERT(false, "FALSE");
        item = 0;
        // The format ended inside an item, as in "%5". Returning here keeps the loop from stepping
        // past the terminator.
        if (*p == 0) return total;
        break;
    }
    // NOLINTEND(bugprone-branch-clone)
    if (textItem) {
      // Precision cuts before width pads. "%10.3s" with "abcdef" goes from 6 to 3 and then to 10.
      if (hasPrecision && precision < item) item = precision;
      if (width > item) item = width;
    }
    total = AddBounded(total, item);
  }
  return total;
}

}  // namespace QYX_StringHelper
