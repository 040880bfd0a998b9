#pragma once
// Traces of the base library.
//
//   qyxTrace(level, format, ...)   level 1 (important) to 3 (detail)
//   qyxWarningMessage(cond, file, line, text)   a rejected operation
//   qyxErrorMessage(cond, file, line, expr)     a failed assertion
//
// The two reports do something only when the condition is 0; the caller goes
// on either way. Every trace text passes through RedactUrl first, so the
// user-info of a URL ("user:password@") never reaches a log, and through
// RedactSecrets, so neither does a registered secret query value.
//
// Traces are printed to standard error up to the level set in the environment
// variable PHONE_TRACE_LEVEL (0, the default, prints nothing) and are always
// kept in a bounded in-memory capture that tests read back.
#include <cstddef>
#include <string>
#include <vector>

void qyxTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int qyxWarningMessage(int condition, const char* file, int line, const char* text);
int qyxErrorMessage(int condition, const char* file, int line, const char* expression);

#define QYX_WARNING(cond, text) qyxWarningMessage((cond) ? 1 : 0, __FILE__, __LINE__, (text))
#define QYX_ASSERT(cond, text) qyxErrorMessage((cond) ? 1 : 0, __FILE__, __LINE__, (text))

namespace qyx {

enum class TraceKind { Trace, Warning, Error };

struct TraceRecord {
  TraceKind kind = TraceKind::Trace;
  int level = 0;     // trace level; 0 for warnings and errors
  std::string text;  // formatted, redacted text
  std::string file;  // warnings and errors: the reporting source file
  int line = 0;
};

// The highest level printed to standard error (0 prints nothing).
void SetTracePrintLevel(int level);

// Read back what was traced since the last clear (oldest first). The capture
// keeps the newest records only, up to its bound.
std::vector<TraceRecord> TraceSnapshot();
void TraceClear();
// True when any captured record's text contains the needle.
bool TraceContains(const std::string& needle);
// Number of captured records of a kind whose text contains the needle.
std::size_t TraceCount(TraceKind kind, const std::string& needle);

// Replace the user-info of every URL in the text ("scheme://user:pw@host"
// becomes "scheme://***@host"). Text without URLs comes back unchanged.
std::string RedactUrl(const std::string& text);

// Registers a secret sent as a URL query value (as it stands in the URL,
// percent-encoded): from now on, wherever a traced URL's query holds a
// parameter whose whole value equals it, the value is written as "***".
// The last kMaxTraceSecrets secrets are kept; an empty one is ignored.
constexpr std::size_t kMaxTraceSecrets = 64;
void AddTraceSecret(const std::string& queryValue);
// The text with every registered secret query value of its URLs masked.
std::string RedactSecrets(const std::string& text);

}  // namespace qyx
