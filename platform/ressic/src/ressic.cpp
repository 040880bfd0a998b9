/*
 * Holds the phone's common helpers for texts, click actions, paged windows and folder listings,
 * and keeps no state between calls. The small character tests are shared: one ASCII folding serves
 * comparing, converting and suffix matching, and one identifier set serves action verbs, page-name
 * boundaries and dialled numbers. Some helpers build on others: the page-number parser first
 * unwraps a click action, and the file listing splits and trims its filter before it tests names
 * read through qyx. Outputs are written after the checks have passed, so a refused call leaves the
 * caller's list, verb or window as it was.
 */
#include "ressic/ressic.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "qyx/file.h"
#include "qyx/trace.h"

namespace {

// Locale-independent: bytes outside 'A' to 'Z', including those of UTF-8 sequences, come back
// unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain range tests also give a defined answer for bytes above 127, where char may be negative.
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
  // Must come first: the unsigned subtraction below would wrap for a suffix longer than the name.
  // For "b.PNG" and ".png" the offset is 5 - 4 = 1.
  if (suffix.size() > name.size()) return false;
  std::string::size_type off = name.size() - suffix.size();
  for (std::string::size_type i = 0; i < suffix.size(); ++i)
    if (AsciiLower(name[off + i]) != AsciiLower(suffix[i])) return false;
  return true;
}

}  // namespace

std::string Ressic_TranslateString(const std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would be found at every position without moving pos forward, so the loop would
  // never end.
  if (from.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::string::size_type pos = 0;
  for (;;) {
    std::string::size_type hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    // Continues behind the match in the source text, so neither inserted text nor overlaps are
    // searched: "aaa" with "aa" to "b" matches at 0, resumes at 2 and gives "ba".
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string Ressic_TrimString(const std::string& text, const std::string& chars, int mode) {
  if (chars.empty()) return text;
  std::string::size_type begin = 0, end = text.size();
  if (mode & RESSIC_TRIM_LEFT) {
    begin = text.find_first_not_of(chars);
    // The text holds nothing but trimmed characters. Without this return, substr would get npos as
    // its start and throw.
    if (begin == std::string::npos) return std::string();
  }
  if (mode & RESSIC_TRIM_RIGHT) {
    std::string::size_type last = text.find_last_not_of(chars);
    if (last == std::string::npos) return std::string();
    // One past the last kept character: "xyaxy" trimmed of "xy" has begin 2 and last 2, so end is
    // 3 and one character remains.
    end = last + 1;
  }
  return text.substr(begin, end - begin);
}

std::string Ressic_TrimWhitespaceFromString(const std::string& text, int mode) {
  return Ressic_TrimString(text, std::string(" \t\n\r\v\f"), mode);
}

bool Ressic_ParseStringBySeparator(std::list<std::string>& list, const std::string& text,
                                   const std::string& separator) {
  // An empty separator would match at pos forever and append pieces without end.
  if (separator.empty() || text.empty()) return false;
  std::string::size_type pos = 0;
  for (;;) {
    std::string::size_type hit = text.find(separator, pos);
    if (hit == std::string::npos) {
      // When the text ends in a separator, pos equals its size here; substr accepts that and
      // yields the final empty piece.
      list.push_back(text.substr(pos));
      return true;
    }
    list.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
}

bool Ressic_ParseStringBySeparator(std::list<std::string>* list, const std::string& text,
                                   const std::string& separator) {
  return list != nullptr && Ressic_ParseStringBySeparator(*list, text, separator);
}

int Ressic_StringCompare(const std::string& a, const std::string& b, int start, int length,
                         bool caseSensitive) {
  std::string::size_type s = start < 0 ? 0 : static_cast<std::string::size_type>(start);
  // A start past the end becomes an empty part, which sorts before any non-empty `b` and equals an
  // empty one.
  if (s > a.size()) s = a.size();
  std::string::size_type n = a.size() - s;
  if (length >= 0 && static_cast<std::string::size_type>(length) < n)
    n = static_cast<std::string::size_type>(length);
  std::string::size_type common = n < b.size() ? n : b.size();
  for (std::string::size_type i = 0; i < common; ++i) {
    char x = a[s + i], y = b[i];
    if (!caseSensitive) {
      x = AsciiLower(x);
      y = AsciiLower(y);
    }
    // Compared as unsigned bytes, so that bytes above 127 sort after ASCII whether or not char is
    // signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  // The common part is equal, so length decides: "Al" against "alice" has n = 2 and 5 characters
  // in `b`, giving -1.
  if (n == b.size()) return 0;
  return n < b.size() ? -1 : 1;
}

std::string Ressic_StringConvert(const std::string& text, int kind) {
  if (kind != RESSIC_CONVERT_LOWER) {
    qyxWarningMessage(0, __FILE__, __LINE__, "Ressic_StringConvert: unknown conversion kind");
    return text;
  }
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

namespace {

// ASCII letters, digits and '_' (IsIdentChar), and "*#+.-".
bool IsDialChar(char c) { return IsIdentChar(c) || c == '*' || c == '#' || c == '+' || c == '.' || c == '-'; }

}  // namespace

void RemoveInvalidChar(std::string& number) {
  // remove_if moves the kept characters forward in their order, and erase cuts the leftover tail;
  // "*68 100" becomes "*68100".
  number.erase(std::remove_if(number.begin(), number.end(), [](char c) { return !IsDialChar(c); }),
               number.end());
}

std::string Ressic_FormatString(const char* format, ...) {
  if (format == nullptr) return std::string();
  va_list args;
  va_start(args, format);
  // The arguments are read twice, once to measure and once to write. A va_list cannot be reused
  // after vsnprintf, so the measuring pass gets a copy.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One more byte for the terminating null that vsnprintf writes; it is not taken into the
    // result.
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    out.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

bool Ressic_ParseActionInfo(std::string* verb, std::string* argument, const std::string& action) {
  if (verb == nullptr || argument == nullptr) return false;
  std::string::size_type open = action.find('(');
  if (open == std::string::npos || open == 0 || action.size() < open + 2 || action.back() != ')')
    return false;
  // The whole verb is checked before either output is written. Ressic_ParseIdByClickAction relies
  // on this: its name must survive a failed parse.
  for (std::string::size_type i = 0; i < open; ++i)
    if (!IsIdentChar(action[i])) return false;
  *verb = action.substr(0, open);
  *argument = action.substr(open + 1, action.size() - open - 2);
  return true;
}

int Ressic_ParseIdByClickAction(const std::string& action, const std::string& pattern) {
  // The size test also refuses a bare "x", whose empty fixed part would fit in front of any
  // number.
  if (pattern.size() < 2 || pattern.back() != 'x') return -1;
  const std::string prefix = pattern.substr(0, pattern.size() - 1);
  // Preset to the whole action, so a plain page name that is no click action is examined as it
  // stands.
  std::string verb, name = action;
  Ressic_ParseActionInfo(&verb, &name, action);  // a click action: look at its argument

  std::string::size_type digits = name.size();
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  const std::string::size_type count = name.size() - digits;
  // At most nine digits, leading zeros included, so the value stays within 999999999 and stoi
  // cannot overflow an int. The last test keeps the subtraction below from wrapping.
  if (count == 0 || count > 9 || digits < prefix.size()) return -1;
  const std::string::size_type at = digits - prefix.size();
  if (name.compare(at, prefix.size(), prefix) != 0) return -1;
  // For "broadsoft_call_log_1" and "call_log_x" the fixed part is found at 10, but the '_' before
  // it shows a longer name.
  if (at > 0 && IsIdentChar(name[at - 1])) return -1;
  int n = std::stoi(name.substr(digits));
  return n >= 1 ? n - 1 : -1;
}

bool Ressic_GetFromAndToIndex(int* from, int* to, int fromIndex, int count, int total) {
  if (from == nullptr || to == nullptr || fromIndex < 0 || count < 0 || total < 0 || fromIndex >= total)
    return false;
  // Added in long long, since fromIndex + count may exceed an int; after clipping to total the end
  // fits again.
  long long end = count == 0 ? total : static_cast<long long>(fromIndex) + count;
  if (end > total) end = total;
  *from = fromIndex;
  *to = static_cast<int>(end);
  return true;
}

bool Ressic_FindFilesInDirectory(std::list<std::string>* list, const std::string& directory,
                                 const std::string& filter, bool fullPath, bool reserved) {
  if (list == nullptr || directory.empty()) return false;
  // Names are collected here first, so a folder that cannot be read adds nothing to the caller's
  // list.
  std::vector<std::string> names;
  if (!qyx::ListDirectory(directory, false, names)) {
    qyxTrace(2, "Ressic_FindFilesInDirectory: cannot read %s", directory.c_str());
    return false;
  }
  std::list<std::string> suffixes;
  // The result may be ignored: an empty filter leaves suffixes empty, which means no restriction.
  Ressic_ParseStringBySeparator(suffixes, filter, ",");
  // Stays false when the filter holds nothing but commas and blanks, and then every file is taken.
  bool any = false;
  for (std::string& s : suffixes) {
    s = Ressic_TrimWhitespaceFromString(s, RESSIC_TRIM_BOTH);
    any = any || !s.empty();
  }
  for (const std::string& name : names) {
    bool take = !any;
    // Blank entries are skipped, because an empty suffix would match every name: ".png,,.gif"
    // still selects two kinds.
    for (const std::string& s : suffixes) take = take || (!s.empty() && EndsWithNoCase(name, s));
    if (take) list->push_back(fullPath ? qyx::JoinPath(directory, name) : name);
  }
  return true;
}

bool Ressic_FindFilesInDirectory(std::list<std::string>& list, const std::string& directory,
                                 const std::string& filter, bool fullPath, bool reserved) {
  return Ressic_FindFilesInDirectory(&list, directory, filter, fullPath, reserved);
}

bool Ressic_FindDirectoryInDirectory(std::list<std::string>* list, const std::string& directory,
                                     bool fullPath) {
  if (list == nullptr || directory.empty()) return false;
  std::vector<std::string> names;
  // The flag true asks for sub-folders, where the file listing passes false. The entries keep the
  // order in which the names arrive.
  if (!qyx::ListDirectory(directory, true, names)) {
    qyxTrace(2, "Ressic_FindDirectoryInDirectory: cannot read %s", directory.c_str());
    return false;
  }
  for (const std::string& name : names) list->push_back(fullPath ? qyx::JoinPath(directory, name) : name);
  return true;
}

bool Ressic_FindDirectoryInDirectory(std::list<std::string>& list, const std::string& directory,
                                     bool fullPath) {
  return Ressic_FindDirectoryInDirectory(&list, directory, fullPath);
}
