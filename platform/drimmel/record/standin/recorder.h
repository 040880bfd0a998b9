#pragma once
// Call record shared by the recording stand-ins of the outside libraries
// (device, LED, input hook, main program). Each stand-in library owns one
// Recorder instance, so its record exists once per process. Thread-safe:
// workers and the GUI thread may call in at the same time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// One recorded call: the function's name and its arguments as text, in order.
struct Call {
  std::string function;
  std::vector<std::string> args;

  bool operator==(const Call& other) const { return function == other.function && args == other.args; }
  bool operator!=(const Call& other) const { return !(*this == other); }
};

// Text form of a recorded argument.
inline std::string Arg(const std::string& s) { return s; }
inline std::string Arg(const char* s) { return s ? std::string(s) : std::string("(null)"); }
inline std::string Arg(bool b) { return b ? "1" : "0"; }
inline std::string Arg(char c) { return std::to_string(static_cast<int>(c)); }
inline std::string Arg(unsigned char c) { return std::to_string(static_cast<unsigned>(c)); }
inline std::string Arg(char* s) { return Arg(static_cast<const char*>(s)); }
template <class T>
inline std::string Arg(T* p) {
  if (!p) return "(null)";
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(p));
  return text;
}
template <class T>
inline std::string Arg(T v) {
  return std::to_string(v);
}

// Called after a call was recorded, outside the record's lock.
using Listener = std::function<void(const Call&)>;

class Recorder {
 public:
  template <class... A>
  void Record(const char* function, A&&... args) {
    Call call{function, {Arg(std::forward<A>(args))...}};
    Listener listener;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call);
      listener = listener_;
    }
    changed_.notify_all();
    if (listener) listener(call);
  }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

  // The recorded calls of one function, in order.
  std::vector<Call> CallsOf(const std::string& function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.function == function) out.push_back(c);
    return out;
  }

  std::size_t CountOf(const std::string& function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Call& c : calls_)
      if (c.function == function) ++n;
    return n;
  }

  // Waits (bounded) until the function has been called at least `count` times.
  bool WaitForCalls(const std::string& function, std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      std::size_t n = 0;
      for (const Call& c : calls_)
        if (c.function == function) ++n;
      return n >= count;
    });
  }

  void SetListener(Listener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
  }

  // Settable integer answers by function name.
  void SetAnswer(const std::string& function, long long value) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[function] = value;
  }
  long long Answer(const std::string& function, long long fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(function);
    return it == answers_.end() ? fallback : it->second;
  }

  // Forgets the record only (answers and listener stay).
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

  // Forgets the record, the answers and the listener.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    answers_.clear();
    listener_ = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Call> calls_;
  std::map<std::string, long long> answers_;
  Listener listener_;
};

}  // namespace standin

// The record-reading part of every stand-in's test-control namespace:
// declare it in the header with STANDIN_DECLARE_RECORD_API() and define it
// in the source with STANDIN_DEFINE_RECORD_API(recorder), where recorder is
// an expression naming that stand-in's Recorder.
#define STANDIN_DECLARE_RECORD_API()                                                \
  std::vector<standin::Call> Calls();                                               \
  std::vector<standin::Call> CallsOf(const std::string& function);                  \
  std::size_t CountOf(const std::string& function);                                 \
  bool WaitForCalls(const std::string& function, std::size_t count, int timeoutMs); \
  void ClearCalls();                                                                \
  /* Called after each recorded call, outside the record's lock. */                 \
  void SetListener(standin::Listener listener)

#define STANDIN_DEFINE_RECORD_API(recorder)                                                                \
  std::vector<standin::Call> Calls() { return (recorder).Calls(); }                                        \
  std::vector<standin::Call> CallsOf(const std::string& function) { return (recorder).CallsOf(function); } \
  std::size_t CountOf(const std::string& function) { return (recorder).CountOf(function); }                \
  bool WaitForCalls(const std::string& function, std::size_t count, int timeoutMs) {                       \
    return (recorder).WaitForCalls(function, count, timeoutMs);                                            \
  }                                                                                                        \
  void ClearCalls() { (recorder).ClearCalls(); }                                                           \
  void SetListener(standin::Listener listener) { (recorder).SetListener(std::move(listener)); }
