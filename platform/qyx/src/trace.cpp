/*
 * Records trace messages and failed checks in a bounded list in memory, and prints them to stderr
 * depending on the print level. qyxTrace and Report pass their text through RedactUrl and then
 * RedactSecrets before Record stores or prints it, so both places get the masked form. The
 * snapshot, search and count functions read the same list. The records and the secrets have
 * separate locks, and the second is released before the first is taken.
 */
#include "qyx/trace.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace qyx {
namespace {

// Beyond this many records the oldest are dropped, so searches and counts cover only the most
// recent ones.
constexpr std::size_t kCaptureBound = 20000;

struct TraceState {
  std::mutex lock;
  std::deque<TraceRecord> records;
  int printLevel = -1;  // -1: not read from the environment yet
};

TraceState& State() {
  static TraceState* state = new TraceState;  // outlives static destructors
  return *state;
}

// The caller must hold s.lock. A missing variable, or one without a number, gives 0.
int PrintLevelLocked(TraceState& s) {
  if (s.printLevel < 0) {
    const char* env = std::getenv("PHONE_TRACE_LEVEL");
    s.printLevel = env ? std::atoi(env) : 0;
  }
  return s.printLevel;
}

void Record(TraceRecord rec) {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Level 0 still prints traces of level 0 or below but no warnings or errors; from level 1 on,
  // those are printed too.
  bool print = rec.kind == TraceKind::Trace ? rec.level <= PrintLevelLocked(s) : PrintLevelLocked(s) > 0;
  if (print) {
    if (rec.kind == TraceKind::Trace)
      std::fprintf(stderr, "[%d] %s\n", rec.level, rec.text.c_str());
    else
      std::fprintf(stderr, "%s %s:%d: %s\n", rec.kind == TraceKind::Warning ? "warning" : "error",
                   rec.file.c_str(), rec.line, rec.text.c_str());
  }
  // Stored even when it was not printed. The move has to come after the printing, which still
  // reads rec.
  s.records.push_back(std::move(rec));
  while (s.records.size() > kCaptureBound) s.records.pop_front();
}

struct SecretState {
  std::mutex lock;
  std::deque<std::string> values;
};

SecretState& Secrets() {
  static SecretState* state = new SecretState;  // outlives static destructors
  return *state;
}

// Where a URL ends inside a trace text.
bool EndsUrl(char c) {
  // The cast matters because isspace is undefined for negative values, which bytes above 127 have
  // where char is signed.
  return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' ||
         c == ']' || c == ')' || c == '#';
}

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

void SetTracePrintLevel(int level) {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Negative levels become 0 because -1 means the environment has not been read. After this call
  // the variable is no longer consulted.
  s.printLevel = level < 0 ? 0 : level;
}

// Returns a copy, so the caller can walk it without the lock while new records arrive.
std::vector<TraceRecord> TraceSnapshot() {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return std::vector<TraceRecord>(s.records.begin(), s.records.end());
}

void TraceClear() {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.records.clear();
}

bool TraceContains(const std::string& needle) {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& r : s.records)
    if (r.text.find(needle) != std::string::npos) return true;
  return false;
}

std::size_t TraceCount(TraceKind kind, const std::string& needle) {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::size_t n = 0;
  for (const auto& r : s.records)
    if (r.kind == kind && r.text.find(needle) != std::string::npos) ++n;
  return n;
}

std::string RedactUrl(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t sep = text.find("://", i);
    if (sep == std::string::npos) break;
    // Copy up to and including "://".
    out.append(text, i, sep + 3 - i);
    std::size_t authStart = sep + 3;
    // The authority runs to the first '/', '?', '#' or white space.
    std::size_t authEnd = authStart;
    while (authEnd < text.size()) {
      char c = text[authEnd];
      if (c == '/' || c == '?' || c == '#' || std::isspace(static_cast<unsigned char>(c)) || c == '"' ||
          c == '\'' || c == '<' || c == '>')
        break;
      ++authEnd;
    }
    // The last '@' counts, so a password containing one is masked whole: "u:p@q@h" gives "***@h".
    // The search can run back past this URL, hence the comparison with authStart below.
    std::size_t at = text.rfind('@', authEnd == 0 ? 0 : authEnd - 1);
    bool hasScheme = sep > 0 && IsSchemeChar(text[sep - 1]);
    if (hasScheme && at != std::string::npos && at >= authStart && at < authEnd) {
      out.append("***");
      out.append(text, at, authEnd - at);
    } else {
      out.append(text, authStart, authEnd - authStart);
    }
    // Continues right after the authority, so a further URL inside the path or query is examined
    // too.
    i = authEnd;
  }
  if (i < text.size()) out.append(text, i, std::string::npos);
  return out;
}

// Values are compared exactly, so pass the spelling used in the URL, including any percent
// escapes. A repeated value keeps its old place, and the oldest is dropped once there are more
// than kMaxTraceSecrets.
void AddTraceSecret(const std::string& queryValue) {
  if (queryValue.empty()) return;
  SecretState& s = Secrets();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const std::string& known : s.values)
    if (known == queryValue) return;
  s.values.push_back(queryValue);
  while (s.values.size() > kMaxTraceSecrets) s.values.pop_front();
}

std::string RedactSecrets(const std::string& text) {
  SecretState& s = Secrets();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.values.empty() || text.find("://") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t sep = text.find("://", i);
    if (sep == std::string::npos) break;
    std::size_t end = sep + 3;
    while (end < text.size() && !EndsUrl(text[end])) ++end;
    // The search runs over the whole text, so a '?' found at or after end belongs to something
    // else.
    const std::size_t query = text.find('?', sep + 3);
    if (query == std::string::npos || query >= end) {
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    out.append(text, i, query + 1 - i);
    // Each name=value pair of the query; a value equal to a secret masked.
    std::size_t pair = query + 1;
    while (pair <= end) {
      std::size_t next = text.find('&', pair);
      // The last pair ends at end, which makes pair end + 1 below and stops the loop.
      if (next == std::string::npos || next > end) next = end;
      const std::size_t equals = text.find('=', pair);
      bool masked = false;
      if (equals != std::string::npos && equals < next) {
        const std::string value = text.substr(equals + 1, next - equals - 1);
        for (const std::string& secret : s.values)
          if (value == secret) masked = true;
        if (masked) out.append(text, pair, equals + 1 - pair).append("***");
      }
      if (!masked) out.append(text, pair, next - pair);
      if (next < end) out += '&';
      pair = next + 1;
    }
    i = end;
  }
  if (i < text.size()) out.append(text, i, std::string::npos);
  return out;
}

}  // namespace qyx

void qyxTrace(int level, const char* format, ...) {
  if (format == nullptr) return;
  char stackBuf[1024];
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, and a long message needs a second pass over the same
  // arguments.
  va_list copy;
  va_copy(copy, args);
  // n is the full length even when the text was cut. At exactly 1024 the terminator no longer fits
  // in stackBuf, so the second pass runs.
  int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
  va_end(args);
  std::string text;
  if (n < 0) {
    text = format;
  } else if (static_cast<std::size_t>(n) < sizeof stackBuf) {
    text.assign(stackBuf, static_cast<std::size_t>(n));
  } else {
    // vsnprintf writes a terminating NUL, which gets one extra byte here and is cut off again
    // afterwards.
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&text[0], text.size(), format, copy);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);
  qyx::TraceRecord rec;
  rec.kind = qyx::TraceKind::Trace;
  rec.level = level;
  rec.text = qyx::RedactSecrets(qyx::RedactUrl(text));
  qyx::Record(std::move(rec));
}

namespace {
// A nonzero condition passes straight through and records nothing. The condition is returned in
// both cases, so a caller can test it in the same expression.
int Report(qyx::TraceKind kind, int condition, const char* file, int line, const char* text) {
  if (condition != 0) return condition;
  qyx::TraceRecord rec;
  rec.kind = kind;
  rec.text = qyx::RedactSecrets(qyx::RedactUrl(text ? text : ""));
  rec.file = file ? file : "";
  rec.line = line;
  qyx::Record(std::move(rec));
  return condition;
}
}  // namespace

int qyxWarningMessage(int condition, const char* file, int line, const char* text) {
  return Report(qyx::TraceKind::Warning, condition, file, line, text);
}

// Differs from qyxWarningMessage only in the kind stored, which TraceCount can select by.
int qyxErrorMessage(int condition, const char* file, int line, const char* expression) {
  return Report(qyx::TraceKind::Error, condition, file, line, expression);
}
