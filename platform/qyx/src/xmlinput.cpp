#include "qyx/xmlinput.h"

#include <cstring>

#include "qyx/trace.h"

namespace qyx {

namespace {

// Classes of a byte in a tag, one table look-up each.
enum : unsigned char { kTagSpace = 1, kNameStart = 2, kNameChar = 4 };

struct ByteClasses {
  unsigned char of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) {
      unsigned char k = 0;
      // Only these four separate the parts of a tag for every parser of the
      // system (TinyXML also skips vertical tab and form feed, RapidXml
      // does not).
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kTagSpace;
      // A name starts where TinyXML starts an element: a letter, '_' or any
      // byte from 0x7F up. RapidXml reads the same names up to the same end,
      // since the character after a name must be a tag space, '=', '/' or '>'.
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x7F)
        k |= kNameStart | kNameChar;
      if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':') k |= kNameChar;
      of[c] = k;
    }
  }
};
constexpr ByteClasses kByteClasses;

bool IsTagSpace(unsigned char c) { return (kByteClasses.of[c] & kTagSpace) != 0; }
bool IsNameStart(unsigned char c) { return (kByteClasses.of[c] & kNameStart) != 0; }
bool IsNameChar(unsigned char c) { return (kByteClasses.of[c] & kNameChar) != 0; }

// The first byte from p on that is not a name character (or end).
inline const char* SkipNameChars(const char* p, const char* end) {
  auto name = [](const char* q) { return IsNameChar(static_cast<unsigned char>(*q)); };
  while (end - p >= 4 && name(p) && name(p + 1) && name(p + 2) && name(p + 3)) p += 4;
  while (p < end && name(p)) ++p;
  return p;
}

const char* FindText(const char* from, const char* end, const char* what) {
  const std::size_t n = std::strlen(what);
  if (static_cast<std::size_t>(end - from) < n) return nullptr;
  for (const char* q = from; q + n <= end; ++q) {
    q = static_cast<const char*>(std::memchr(q, what[0], static_cast<std::size_t>(end - q)));
    if (q == nullptr || q + n > end) return nullptr;
    if (std::memcmp(q, what, n) == 0) return q;
  }
  return nullptr;
}

bool StartsWith(const char* p, const char* end, const char* what) {
  const std::size_t n = std::strlen(what);
  return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, what, n) == 0;
}

// Length of the valid UTF-8 sequence at p, 0 when none starts there.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // no overlong forms
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < n) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return n;
}

bool EqualNoCase(const char* p, const char* end, const char* what) {
  const std::size_t n = std::strlen(what);
  if (static_cast<std::size_t>(end - p) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = p[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != what[i]) return false;
  }
  return true;
}

// The white space TinyXML skips before its first node.
bool IsLeadingSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

XmlMarkupResult CheckXmlMarkup(const char* text, std::size_t size, int maxDepth, int* depthOut,
                               const char** why, bool* markupInElements) {
  const char* reason = nullptr;
  bool inner = false;
  int depth = 0;
  int deepest = 0;
  XmlMarkupResult result = XML_MARKUP_OK;
  const char* p = text;
  const char* end = text == nullptr ? text : text + size;
  if (text != nullptr) {
    const void* nul = std::memchr(text, 0, size);
    if (nul != nullptr) end = static_cast<const char*>(nul);
  }
  auto refuse = [&](XmlMarkupResult r, const char* what) {
    result = r;
    reason = what;
  };
  auto u = [](const char* q) { return static_cast<unsigned char>(*q); };

  while (result == XML_MARKUP_OK && p < end) {
    // Tags often follow each other directly: look at the next byte before
    // searching.
    if (*p != '<') p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    // The byte after '<' tells which kind of markup may start here.
    const char next = p + 1 < end ? p[1] : '\0';
    if (next != '!' && next != '?' && next != '/') {
      // A start tag (or a '<' that starts nothing): the common case first.
      const char* q = p + 1;
      if (q >= end || !IsNameStart(u(q))) {
        refuse(XML_MARKUP_AMBIGUOUS, "'<' not followed by a name");
        break;
      }
      q = SkipNameChars(q, end);
      if (depth + 1 > deepest) deepest = depth + 1;
      if (deepest > maxDepth) {
        refuse(XML_MARKUP_TOO_DEEP, "elements nested too deep");
        break;
      }
      // Most start tags end right after their name.
      bool done = q < end && *q == '>';
      if (done) {
        ++depth;
        p = q + 1;
      }
      while (!done && result == XML_MARKUP_OK) {
        while (q < end && IsTagSpace(u(q))) ++q;
        if (q >= end) {
          refuse(XML_MARKUP_AMBIGUOUS, "tag without its end");
        } else if (*q == '>') {
          ++depth;
          p = q + 1;
          done = true;
        } else if (*q == '/') {
          if (q + 1 >= end || q[1] != '>') {
            refuse(XML_MARKUP_AMBIGUOUS, "malformed empty-element tag");
          } else {
            p = q + 2;
            done = true;
          }
        } else if (!IsNameStart(u(q))) {
          refuse(XML_MARKUP_AMBIGUOUS, "malformed attribute");
        } else {
          q = SkipNameChars(q, end);
          while (q < end && IsTagSpace(u(q))) ++q;
          if (q >= end || *q != '=') {
            refuse(XML_MARKUP_AMBIGUOUS, "attribute without '='");
            break;
          }
          ++q;
          while (q < end && IsTagSpace(u(q))) ++q;
          if (q >= end || (*q != '"' && *q != '\'')) {
            refuse(XML_MARKUP_AMBIGUOUS, "unquoted attribute value");
            break;
          }
          const char quote = *q++;
          while (q < end && *q != quote && *q != '<') ++q;
          if (q >= end || *q != quote) {
            refuse(XML_MARKUP_AMBIGUOUS, "attribute value with '<' or without its end");
            break;
          }
          ++q;
        }
      }
    } else if (next == '/') {
      const char* q = p + 2;
      if (q >= end || !IsNameStart(u(q))) {
        refuse(XML_MARKUP_AMBIGUOUS, "end tag without a name");
        break;
      }
      q = SkipNameChars(q, end);
      while (q < end && IsTagSpace(u(q))) ++q;
      if (q >= end || *q != '>') {
        refuse(XML_MARKUP_AMBIGUOUS, "malformed end tag");
        break;
      }
      if (depth == 0) {
        refuse(XML_MARKUP_AMBIGUOUS, "end tag without its start tag");
        break;
      }
      --depth;
      p = q + 1;
    } else {
      // Other markup: inside an element it can split the element's text.
      if (depth > 0) inner = true;
      if (StartsWith(p, end, "<!--")) {
        const char* q = FindText(p + 4, end, "-->");
        if (q == nullptr) {
          refuse(XML_MARKUP_AMBIGUOUS, "comment without its end");
          break;
        }
        p = q + 3;
      } else if (StartsWith(p, end, "<![CDATA[")) {
        const char* q = FindText(p + 9, end, "]]>");
        if (q == nullptr) {
          refuse(XML_MARKUP_AMBIGUOUS, "CDATA section without its end");
          break;
        }
        p = q + 3;
      } else if (StartsWith(p, end, "<!")) {
        // A declaration such as DOCTYPE ends at its first '>' for every
        // parser only when it holds no internal subset and no '<'.
        const char* q = p + 2;
        while (q < end && *q != '>' && *q != '<' && *q != '[') ++q;
        if (q >= end || *q != '>') {
          refuse(XML_MARKUP_AMBIGUOUS, "declaration with '[' or '<' or without its end");
          break;
        }
        p = q + 1;
      } else if (StartsWith(p, end, "<?")) {
        // TinyXML ends a processing instruction at its first '>', RapidXml
        // at "?>": both agree when the first '>' is the one of "?>".
        const char* q = FindText(p + 2, end, "?>");
        if (q == nullptr || std::memchr(p + 2, '>', static_cast<std::size_t>(q - (p + 2))) != nullptr) {
          refuse(XML_MARKUP_AMBIGUOUS, "processing instruction with '>' or without its end");
          break;
        }
        p = q + 2;
      }
    }
  }
  if (depthOut != nullptr) *depthOut = deepest;
  if (why != nullptr) *why = reason;
  if (markupInElements != nullptr) *markupInElements = inner;
  return result;
}

bool IsValidUtf8(const char* text, std::size_t size) {
  if (text == nullptr) return size == 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + size;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t n = SequenceLength(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

std::size_t RepairUtf8(std::string* text) {
  if (text == nullptr || IsValidUtf8(*text)) return 0;
  std::string out;
  out.reserve(text->size() + 16);
  std::size_t replaced = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text->data());
  const auto* end = p + text->size();
  while (p < end) {
    const std::size_t n = SequenceLength(p, end);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++replaced;
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  }
  text->swap(out);
  return replaced;
}

std::string ValidUtf8(const std::string& text) {
  std::string copy(text);
  RepairUtf8(&copy);
  return copy;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

XmlTextEncoding DetectXmlEncoding(const char* text, std::size_t size) {
  if (text == nullptr) return XML_TEXT_UNDECLARED;
  const char* p = text;
  const char* end = text + size;
  const void* nul = std::memchr(text, 0, size);
  if (nul != nullptr) end = static_cast<const char*>(nul);
  if (StartsWith(p, end, "\xEF\xBB\xBF")) return XML_TEXT_UTF8;
  while (p < end && IsLeadingSpace(static_cast<unsigned char>(*p))) ++p;
  if (!EqualNoCase(p, end, "<?xml")) return XML_TEXT_UNDECLARED;
  p += 5;
  // Only a declaration of plain form is taken as declaring another
  // encoding: pseudo-attributes version, encoding and standalone, each
  // quoted, without entities, then "?>". Anything else is read as UTF-8,
  // which is the safe side (the text is then checked as UTF-8).
  std::string encoding;
  bool sawEncoding = false;
  for (;;) {
    const char* before = p;
    while (p < end && IsTagSpace(static_cast<unsigned char>(*p))) ++p;
    if (StartsWith(p, end, "?>")) break;
    if (p == before) return XML_TEXT_UTF8;  // a pseudo-attribute must follow a space
    const char* name = p;
    while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) ++p;
    const std::string key(name, static_cast<std::size_t>(p - name));
    std::string lower;
    for (char c : key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != "version" && lower != "encoding" && lower != "standalone") return XML_TEXT_UTF8;
    while (p < end && IsTagSpace(static_cast<unsigned char>(*p))) ++p;
    if (p >= end || *p != '=') return XML_TEXT_UTF8;
    ++p;
    while (p < end && IsTagSpace(static_cast<unsigned char>(*p))) ++p;
    if (p >= end || (*p != '"' && *p != '\'')) return XML_TEXT_UTF8;
    const char quote = *p++;
    const char* value = p;
    while (p < end && *p != quote && *p != '&' && *p != '<' && *p != '>') ++p;
    if (p >= end || *p != quote) return XML_TEXT_UTF8;
    if (lower == "encoding") {
      if (sawEncoding) return XML_TEXT_UTF8;
      sawEncoding = true;
      encoding.assign(value, static_cast<std::size_t>(p - value));
    }
    ++p;
  }
  if (!sawEncoding || encoding.empty()) return XML_TEXT_UTF8;
  const char* e = encoding.c_str();
  const char* eEnd = e + encoding.size();
  if (EqualNoCase(e, eEnd, "utf-8") || EqualNoCase(e, eEnd, "utf8")) return XML_TEXT_UTF8;
  return XML_TEXT_OTHER;
}

bool PrepareXmlText(std::string* text, const char* what, int maxDepth, std::size_t* repairs) {
  if (repairs != nullptr) *repairs = 0;
  if (text == nullptr) return false;
  if (what == nullptr) what = "XML text";
  const std::string::size_type nul = text->find('\0');
  if (nul != std::string::npos) text->resize(nul);
  std::size_t fixed = 0;
  switch (DetectXmlEncoding(text->data(), text->size())) {
    case XML_TEXT_UNDECLARED:
      if (!IsValidUtf8(*text)) {
        for (unsigned char c : *text) fixed += c >= 0x80 ? 1 : 0;
        *text = Latin1ToUtf8(*text);
        qyxTrace(2, "XML input: [%s] has no declaration and is not UTF-8, read as ISO-8859-1", what);
      }
      break;
    case XML_TEXT_UTF8:
      fixed = RepairUtf8(text);
      if (fixed != 0) qyxTrace(1, "XML input: [%s] had %zu bytes of invalid UTF-8, replaced", what, fixed);
      break;
    case XML_TEXT_OTHER:
      break;  // read byte by byte
  }
  if (repairs != nullptr) *repairs = fixed;
  int depth = 0;
  const char* why = nullptr;
  const XmlMarkupResult r = CheckXmlMarkup(text->data(), text->size(), maxDepth, &depth, &why);
  if (r == XML_MARKUP_TOO_DEEP) {
    qyxTrace(1, "XML input: [%s] refused, nesting depth over the limit of %d", what, maxDepth);
    return false;
  }
  if (r != XML_MARKUP_OK) {
    qyxTrace(1, "XML input: [%s] refused: %s", what, why ? why : "malformed markup");
    return false;
  }
  return true;
}

}  // namespace qyx
