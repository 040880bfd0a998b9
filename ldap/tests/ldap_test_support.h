#pragma once
// What the LDAP model's tests share: a receiver that records each answer
// with the thread it arrived on, a requester thread of its own (a message
// thread that runs jobs posted to it), and scripted LDAP actions made through
// the model's factory seam.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TaskAction/ldap_action.h"
#include "TaskAction/taskaction_callback.h"
#include "ldap/ldap_model.h"
#include "qyx/msgqueue.h"
#include "testkit/bus.h"

namespace ldap_test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  std::string key;
  int from = 0;
  int count = 0;
  int total = 0;
  int error = 0;
  Pairs rows;
  std::thread::id thread;
};

class Receiver : public NS_TA::CTaskActionCallbackBase {
 public:
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    auto* l = static_cast<NS_TA::CLdapAction*>(action);
    Answer a;
    a.key = l->GetNumber();
    a.from = l->GetFromIndex();
    a.count = l->GetCountToGet();
    a.total = l->GetTotalCount();
    a.error = static_cast<int>(l->GetTaskActionErrorType());
    for (const NS_TA::LDAPITEMINFO& r : l->GetDataList()) a.rows.emplace_back(r.name, r.number);
    a.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> g(m_);
    answers_.push_back(a);
  }
  std::size_t Count() const {
    std::lock_guard<std::mutex> g(m_);
    return answers_.size();
  }
  Answer Last() const {
    std::lock_guard<std::mutex> g(m_);
    return answers_.empty() ? Answer() : answers_.back();
  }

 private:
  mutable std::mutex m_;
  std::vector<Answer> answers_;
};

// A message thread of the test that runs the jobs posted to it.
class RequesterThread : public QYX_MsgQueueHelper::chThreadLocal {
 public:
  static constexpr unsigned int kJob = 0x9301;
  RequesterThread() : chThreadLocal("LdapTestRequester") {
    uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(this);
  }
  ~RequesterThread() override { uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(this); }
  int TryThreadMessage(QYX_MsgQueueHelper::msgObject& msg) override {
    if (msg.message != kJob) return 0;
    auto* job = reinterpret_cast<std::function<void()>*>(msg.lParam);
    (*job)();
    delete job;
    return 1;
  }
  // Runs fn on this thread and waits for it.
  void Run(std::function<void()> fn) {
    std::atomic<bool> done{false};
    auto* job = new std::function<void()>([&] {
      fn();
      done = true;
    });
    msgPostMsgToThread(GetThreadHandle(), kJob, 0, reinterpret_cast<QYX_MsgQueueHelper::msgLParam>(job));
    testkit::WaitUntil([&] { return done.load(); }, 10000);
  }
  std::thread::id Id() {
    std::thread::id id;
    Run([&] { id = std::this_thread::get_id(); });
    return id;
  }
};

// What the scripted actions answer; a held script makes them wait in Exec
// (on the LDAP worker) until released.
struct Script {
  std::mutex m;
  std::condition_variable cv;
  bool hold = false;
  int code = 0;
  std::list<NS_TA::LDAPITEMINFO> rows;
  std::vector<std::string> keys;                                // searched, in order
  std::map<std::string, std::list<NS_TA::LDAPITEMINFO>> byKey;  // rows of one key (else rows)
  bool blockCreate = false;  // the factory waits (on the requester's thread) until released
  bool createBlocked = false;
  std::atomic<int> running{0};
  std::atomic<int> finished{0};

  void Hold() {
    std::lock_guard<std::mutex> g(m);
    hold = true;
  }
  void ReleaseHold() {
    {
      std::lock_guard<std::mutex> g(m);
      hold = false;
      blockCreate = false;
    }
    cv.notify_all();
  }
  int Searches() {
    std::lock_guard<std::mutex> g(m);
    return static_cast<int>(keys.size());
  }
  void SetRows(const Pairs& pairs) {
    std::lock_guard<std::mutex> g(m);
    rows.clear();
    for (const auto& p : pairs) rows.push_back({p.first, p.second});
  }
};

class ScriptedAction : public NS_TA::CLdapAction {
 public:
  explicit ScriptedAction(Script* s) : s_(s) {}
  bool Exec() override {
    std::unique_lock<std::mutex> g(s_->m);
    s_->keys.push_back(GetNumber());
    ++s_->running;
    s_->cv.wait(g, [&] { return !s_->hold; });
    if (s_->code == 0) {
      auto it = s_->byKey.find(GetNumber());
      GetDataList() = it != s_->byKey.end() ? it->second : s_->rows;
      SetTaskActionErrorType(0);
    } else {
      GetDataList().clear();
      SetTaskActionErrorType(s_->code);
    }
    ++s_->finished;
    return s_->code == 0;
  }

 private:
  Script* s_;
};

class ScriptedFactory : public NS_LDAP::ILdapActionFactory {
 public:
  explicit ScriptedFactory(Script* s) : s_(s) {}
  NS_TA::CLdapAction* CreateLdapAction() override {
    std::unique_lock<std::mutex> g(s_->m);
    if (s_->blockCreate) {
      s_->createBlocked = true;
      s_->cv.wait(g, [&] { return !s_->blockCreate; });
    }
    return NS_TA::CreateObject<ScriptedAction>(s_);
  }

 private:
  Script* s_;
};

inline Pairs NumberedRows(int n, const std::string& prefix = "Name") {
  Pairs p;
  for (int i = 0; i < n; ++i) p.emplace_back(prefix + std::to_string(1000 + i), std::to_string(5550000 + i));
  return p;
}

}  // namespace ldap_test
