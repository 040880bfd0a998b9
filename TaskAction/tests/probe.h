#pragma once
// Test actions and receivers shared by the task-action thread tests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TaskAction/taskaction_callback.h"
#include "qyx/msgqueue.h"
#include "shutdown_env.h"

namespace probe {

// The test's own thread as a message thread (adopted once per process);
// receivers built on it get their results when the test pumps it.
inline QYX_MsgQueueHelper::chThreadLocal* AppThread() {
  static QYX_MsgQueueHelper::chThreadLocal* thread = [] {
    auto* t = new QYX_MsgQueueHelper::chThreadLocal("TaskActionTestApp");
    uCSystemShareHelpergetGlobalObject()->CreateLocalThread(*t);
    return t;
  }();
  return thread;
}

inline int Pump() { return AppThread()->ProcessThreadMessageOnce(); }

// Wait for cond (bounded real time), pumping the test's thread or not.
inline bool WaitFor(const std::function<bool()>& cond, bool pump, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return cond();
    if (!pump || Pump() == 0) std::this_thread::yield();
  }
  return true;
}
inline bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
  return WaitFor(cond, true, timeoutMs);
}
inline bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
  return WaitFor(cond, false, timeoutMs);
}

// A one-shot gate that an action waits on (bounded, so a broken test ends).
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> g(m_);
    open_ = true;
    cv_.notify_all();
  }
  bool Wait(int ms = 10000) {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

inline std::string CurrentThreadName() {
  QYX_MsgQueueHelper::chThreadLocal* t = msgGetCurrentThreadObject();
  return t ? t->GetThreadNameString() : std::string();
}

// Records where it ran; optionally holds its worker until a gate opens.
class ProbeAction : public NS_TA::CTaskAction {
 public:
  explicit ProbeAction(int type, Gate* hold = nullptr, std::atomic<int>* destroyed = nullptr)
      : hold_(hold), destroyed_(destroyed) {
    SetRequestType(type);
  }
  ~ProbeAction() override {
    if (destroyed_) ++*destroyed_;
  }
  bool Exec() override {
    {
      std::lock_guard<std::mutex> g(m_);
      thread_ = CurrentThreadName();
    }
    started.store(true);
    if (hold_) hold_->Wait();
    SetTaskActionErrorType(NS_TA::TA_NO_ERROR);
    ++execs;
    return true;
  }
  std::string ThreadName() {
    std::lock_guard<std::mutex> g(m_);
    return thread_;
  }
  std::atomic<bool> started{false};
  std::atomic<int> execs{0};

 private:
  Gate* hold_;
  std::atomic<int>* destroyed_;
  std::mutex m_;
  std::string thread_;
};

struct Delivery {
  NS_TA::CTaskAction* action;
  QYX_MsgQueueHelper::chThreadLocal* thread;
  int referCount;   // the action's count during the call
  int destroyedAt;  // the destroyed counter during the call
};

class Receiver : public NS_TA::CTaskActionCallbackBase {
 public:
  explicit Receiver(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    std::lock_guard<std::mutex> g(m_);
    deliveries_.push_back(
        {action, msgGetCurrentThreadObject(), action->GetReferCount(), destroyed_ ? destroyed_->load() : 0});
  }
  std::vector<Delivery> Deliveries() {
    std::lock_guard<std::mutex> g(m_);
    return deliveries_;
  }
  std::size_t Count() { return Deliveries().size(); }
  bool Got(NS_TA::CTaskAction* a) {
    for (const Delivery& d : Deliveries())
      if (d.action == a) return true;
    return false;
  }

 private:
  std::atomic<int>* destroyed_;
  std::mutex m_;
  std::vector<Delivery> deliveries_;
};

}  // namespace probe
