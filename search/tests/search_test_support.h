/*
 * Drives the search engine directly, without the controller, and records what it delivers. A test
 * writes the sources file, Engine() creates the engine on first use and loads that file into it,
 * and Queue fills in a request and hands it to the worker. The receiver copies pages under a mutex
 * while Search pumps messages until something new has arrived and the engine is idle. A reference
 * count of 1 is the sign of idleness used throughout, since it leaves just the fixture's own
 * reference.
 */
#pragma once
// Shared by the unified search's tests and benchmark: the sources file, a
// receiver that records every page (or the engine itself) with its thread,
// and a fixture with the real book, call history and LDAP model (scripted
// LDAP actions through the model's factory seam).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CallLog/calllog_api.h"
#include "TaskAction/taskaction_api.h"
#include "calllog_test_support.h"
#include "kolbrin/kolbrin_test.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_model.h"
#include "ldap_test_support.h"
#include "search/supersearch_action.h"
#include "search/supersearch_api.h"
#include "search/supersearch_model.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace search_test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Source {
  std::string id;
  std::string enable;    // "" leaves the attribute out
  std::string priority;  // "" leaves the attribute out
};

// Values go into the XML unescaped, so an id must not hold quotes, ampersands or angle brackets.
// The display name is the id followed by " shown", which tests compare against.
inline void WriteSources(const std::vector<Source>& items) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_super_search>\n";
  for (const Source& s : items) {
    xml += "  <item id_name=\"" + s.id + "\" display_name=\"" + s.id + " shown\"";
    if (!s.enable.empty()) xml += " enable=\"" + s.enable + "\"";
    if (!s.priority.empty()) xml += " priority=\"" + s.priority + "\"";
    xml += "/>\n";
  }
  xml += "</root_super_search>\n";
  testkit::WriteFile("/config/data/super_search.xml", xml);
}

// Enabled sources in this order.
inline void WriteOrder(const std::vector<std::string>& ids) {
  std::vector<Source> items;
  items.reserve(ids.size());
  // Priorities count up from 1, so two ids get 1 and 2 and the model's sort keeps the order given.
  int p = 1;
  for (const std::string& id : ids) items.push_back({id, "1", std::to_string(p++)});
  WriteSources(items);
}

struct Page {
  int type = 0;  // 7 a carrier, 6 the engine itself
  std::string key;
  int from = 0;
  int count = 0;
  int total = 0;
  Pairs rows;
  std::thread::id thread;
};

class PageReceiver : public NS_TA::CTaskActionCallbackBase {
 public:
  // The request type picks the cast, because carriers and the engine arrive through the same
  // callback. The page is copied out here, so the record does not depend on the action staying
  // alive. Any other type is recorded with an empty list.
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    Page p;
    p.type = action->GetRequestType();
    SuperSearchListData list;
    if (p.type == NS_TA::TA_REQUEST_SUPER_SEARCH_CB_DATA)
      list = static_cast<NS_SS::CSuperSearchCBData*>(action)->GetResultList();
    else if (p.type == NS_TA::TA_REQUEST_SUPER_SEARCH)
      list = static_cast<NS_SS::CSuperSearchAction*>(action)->GetResultData();
    p.key = list.m_strKey;
    p.from = list.m_nIndexFrom;
    p.count = list.m_nSearchCount;
    p.total = list.m_nTotalCount;
    for (const SuperSearchItemData& r : list.m_listData)
      p.rows.emplace_back(r.m_strDisplayName, r.m_strNumber);
    p.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> g(m_);
    pages_.push_back(p);
  }
  std::vector<Page> Pages() const {
    std::lock_guard<std::mutex> g(m_);
    return pages_;
  }
  std::vector<Page> Carriers() const {
    std::vector<Page> out;
    // Works on the copy from Pages(). Holding m_ here and calling Pages() would lock a
    // non-recursive mutex twice.
    for (const Page& p : Pages())
      if (p.type == NS_TA::TA_REQUEST_SUPER_SEARCH_CB_DATA) out.push_back(p);
    return out;
  }
  std::size_t Count() const {
    std::lock_guard<std::mutex> g(m_);
    return pages_.size();
  }
  std::size_t CarrierCount() const { return Carriers().size(); }
  Page LastCarrier() const {
    auto c = Carriers();
    // Gives a default Page while no carrier has come, so a wait can poll this from the start.
    return c.empty() ? Page() : c.back();
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_);
    pages_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<Page> pages_;
};

class SearchTest : public calllog_test::CallLogTest {
 protected:
  void SetUp() override {
    calllog_test::CallLogTest::SetUp();
    // Made with the fixture, maybe before the application thread existed.
    receiver_.SetCallBackThread(msgGetCurrentThreadObject());
    kolbrin_TestSetValue("LdapSwitch", "1");
    NS_LDAP::SetLdapActionFactory(&factory_);
    CallLog_RegisterMessage();
  }
  void TearDown() override {
    // Held LDAP actions are let go first, or the waits below could sit until their timeouts.
    script_.ReleaseHold();
    if (engine_ != nullptr) {
      NS_TA::CTaskAction* task = engine_;
      // Waits for the worker to drop its reference before the engine is stopped and released.
      testkit::WaitUntil([&] { return task->GetReferCount() == 1; }, 10000);
      engine_->Stop();
      SuperSearch_DestroySearchAction(engine_);
      engine_ = nullptr;
    }
    Ldap_Final();
    // The scripted actions that started must finish before the factory is taken away and script_
    // is destroyed.
    testkit::PumpUntil([&] { return script_.finished.load() == script_.running.load(); });
    NS_LDAP::SetLdapActionFactory(nullptr);
    calllog_test::CallLogTest::TearDown();
  }

  // The engine over the sources file as it is now.
  NS_SS::CSuperSearchAction* Engine() {
    if (engine_ == nullptr) {
      // Must be assigned before Reload(), which calls Engine() again; with a null pointer there
      // the two would recurse without end.
      engine_ = SuperSearch_CreateSearchAction();
      Reload();
    }
    return engine_;
  }
  void Reload() {
    // The model reads the file in its constructor, so a test can rewrite the sources and call
    // Reload to apply them.
    NS_SS::CSuperSearchModel model;
    NS_SS::SuperSearchCfgListData list;
    model.GetEnableCfgList(&list);
    Engine()->SetSourceList(list);
  }
  // Queues one pass the way the controller does.
  bool Queue(const std::string& key, int from = 0, int count = 0,
             NS_TA::CTaskActionCallbackBase* r = nullptr) {
    NS_SS::CSuperSearchAction* e = Engine();
    NS_TA::CTaskAction* task = e;
    task->SetSync(false);
    task->SetRead(true);
    e->SetReceiver(r != nullptr ? r : &receiver_);
    e->SetFromIndex(from);
    e->SetSearchCount(count);
    e->SetKey(key);
    return TaskAction_ExecAction(task);
  }
  // Queues a pass and waits until it has delivered something and the worker
  // is done with it.
  Page Search(const std::string& key, int from = 0, int count = 0) {
    // Counted before queueing, so pages from earlier searches cannot satisfy the wait.
    const std::size_t before = receiver_.Count();
    EXPECT_TRUE(Queue(key, from, count)) << key;
    NS_TA::CTaskAction* task = Engine();
    EXPECT_TRUE(testkit::PumpUntil([&] { return receiver_.Count() > before && task->GetReferCount() == 1; }))
        << key;
    testkit::Pump();
    return receiver_.Carriers().empty() ? Page() : receiver_.LastCarrier();
  }
  void AddCall(int type, int born, const std::string& number, const std::string& name) {
    const CallLogAddItemData d = calllog_test::Call(type, born, number, name);
    // A fatal assertion in a helper returns from the helper alone; the test goes on with the
    // failure recorded.
    ASSERT_EQ(0, CallLog_AddLog(&d));
  }

  ldap_test::Script script_;
  // Points at script_, which is declared before it and is therefore destroyed after it.
  ldap_test::ScriptedFactory factory_{&script_};
  PageReceiver receiver_;
  NS_SS::CSuperSearchAction* engine_ = nullptr;
};

}  // namespace search_test
