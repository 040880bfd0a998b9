/*
 * Answers directory searches from the rows of the last answer, from a search already running, or
 * by queuing a new action. SearchAsync makes that choice under m_lock. A new action reports to the
 * answer sink, which has the model collect the rows and cut a window for each waiting requester,
 * then hands the results over with no lock held. Where both locks are needed the sink's mutex is
 * taken before m_lock, and new code must keep that order. Actions and the sink are reference
 * counted, so a path that takes a reference has to give it back, failure paths included.
 */
#include "ldap/ldap_model.h"

#include <atomic>

#include "TaskAction/taskaction_api.h"
#include "kolbrin/kolbrin.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"

using QYX_MsgQueueHelper::chThreadLocal;
using QYX_MsgQueueHelper::msgObject;

namespace NS_LDAP {

namespace {

// An answer relayed to a requester whose thread is not the one the LDAP
// action came back to: a proxy message to the answer sink on that thread.
// It never leaves this library.
constexpr unsigned int kRelayAnswer = 0x8001;

class CDefaultFactory : public ILdapActionFactory {
 public:
  NS_TA::CLdapAction* CreateLdapAction() override { return TaskAction_CreateLdapAction(); }
};
CDefaultFactory g_defaultFactory;
std::atomic<ILdapActionFactory*> g_factory{nullptr};

bool SortSwitch() { return kolbrin_GetConfigInt("LdapSortSwitch") == 1; }

// Prints the snapshot without the password, so a change of the password alone gives identical old
// and new lines although it leads to a new search.
void TraceConfig(const char* what, const CLdapModel::ConfigCache& c) {
  // The password is never written to the log.
  qyxTrace(3,
           "--Ldap model: %s config: name filter[%s] number filter[%s] server[%s] base[%s] user[%s] "
           "name attr[%s] number attr[%s] display[%s] port[%d] version[%d] max hits[%d] sorted[%d]",
           what, c.m_strNameFilter.c_str(), c.m_strNumberFilter.c_str(), c.m_strServer.c_str(),
           c.m_strBase.c_str(), c.m_strUserName.c_str(), c.m_strNameAttr.c_str(), c.m_strNumberAttr.c_str(),
           c.m_strResultDisplayName.c_str(), c.m_nPort, c.m_nProtocolVersion, c.m_nMaxHits,
           c.m_bSorted ? 1 : 0);
}

}  // namespace

// The factory is not owned: nothing here deletes it, so it must stay alive until it has been
// replaced and no call is still using it.
void SetLdapActionFactory(ILdapActionFactory* factory) { g_factory = factory; }
ILdapActionFactory* GetLdapActionFactory() {
  ILdapActionFactory* f = g_factory;
  return f != nullptr ? f : &g_defaultFactory;
}

// The receiver of the model's LDAP actions and of the relayed answers. It is
// reference counted apart from the model: every action in flight and every
// relayed answer holds a reference, so a message never reaches a deleted
// sink; the model only detaches itself (under the sink's mutex) when it is
// deleted, and answers that arrive afterwards reach nobody.
class CLdapAnswerSink : public NS_TA::CTaskActionCallbackBase {
 public:
  // Carries one answer to another thread. The action's reference comes over from the delivery,
  // while the reference on sink is taken in Post.
  struct Relay {
    CLdapAnswerSink* sink = nullptr;
    NS_TA::CTaskActionCallbackBase* receiver = nullptr;
    std::uint64_t serial = 0;
    NS_TA::CLdapAction* action = nullptr;  // one reference
  };

  explicit CLdapAnswerSink(CLdapModel* model) : m_pModel(model) {}

  void Detach() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pModel = nullptr;
  }

  // Collecting needs the model and so runs under the mutex, which makes Detach wait for it.
  // Delivering needs only the sink, and this action's reference keeps that alive even if a
  // receiver releases the library during its call.
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
    if (action != nullptr && action->GetRequestType() == NS_TA::TA_REQUEST_LDAP) {
      auto* ldap = static_cast<NS_TA::CLdapAction*>(action);
      std::vector<CLdapModel::Delivery> deliveries;
      {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_pModel != nullptr) {
          deliveries = m_pModel->MyCollectAnswer(ldap);
        } else {
          qyxTrace(2, "--Ldap model: answer for [%s] after the model was released, dropped",
                   ldap->GetNumber().c_str());
        }
      }
      // Receivers run without the mutex: one may ask the library again.
      CLdapModel::MyDeliver(this, deliveries);
    }
    Release();  // the reference of this action; may delete this sink (last use)
  }

  // Runs on the requester's thread. The receiver is called only if its serial is still the one
  // noted at the request and is not 0; otherwise the answer is dropped. The relay is freed in both
  // cases, and nothing may touch the sink after that.
  int TryThreadMessage(msgObject& msg) override {
    if (msg.message != kRelayAnswer) return CTaskActionCallbackBase::TryThreadMessage(msg);
    Relay* relay = reinterpret_cast<Relay*>(msg.lParam);
    if (relay == nullptr) return 0;
    if (NS_TA::TaskActionCallbackSerial(relay->receiver) == relay->serial && relay->serial != 0) {
      relay->receiver->OnTaskActionCallback(relay->action);
    }
    FreeRelay(relay);  // may delete this sink (last use)
    return 1;
  }

  // Queues the relay on thread; false (relay freed) when it cannot go.
  static bool Post(chThreadLocal* thread, Relay* relay) {
    // Taken before the message is queued, since the other thread may handle and free the relay
    // before SendProxyMessage returns.
    relay->sink->AddRef();
    const int queued =
        thread->SendProxyMessage(kRelayAnswer, 0, reinterpret_cast<QYX_MsgQueueHelper::msgLParam>(relay),
                                 relay->sink, nullptr, [](msgObject& m) {
                                   qyxTrace(2, "--Ldap model: answer not delivered, released");
                                   FreeRelay(reinterpret_cast<Relay*>(m.lParam));
                                 });
    return queued == 1;
  }

  // Copies the sink pointer out first, because the relay is deleted before the sink's reference
  // goes. That release comes last as it may delete the sink.
  static void FreeRelay(Relay* relay) {
    CLdapAnswerSink* sink = relay->sink;
    TaskAction_DestroyLdapAction(relay->action);
    delete relay;
    sink->Release();
  }

 private:
  std::mutex m_mutex;
  CLdapModel* m_pModel;
};

// ---------------------------------------------------------------- snapshot

bool CLdapModel::ConfigCache::operator==(const ConfigCache& o) const {
  // A field left out here would let rows fetched under an old setting be served from the cache, so
  // a new field belongs in this comparison and in Read.
  return m_strNameFilter == o.m_strNameFilter && m_strNumberFilter == o.m_strNumberFilter &&
         m_strServer == o.m_strServer && m_strBase == o.m_strBase && m_strUserName == o.m_strUserName &&
         m_strPassword == o.m_strPassword && m_strNameAttr == o.m_strNameAttr &&
         m_strNumberAttr == o.m_strNumberAttr && m_strResultDisplayName == o.m_strResultDisplayName &&
         m_nPort == o.m_nPort && m_nProtocolVersion == o.m_nProtocolVersion && m_nMaxHits == o.m_nMaxHits &&
         m_bSorted == o.m_bSorted;
}

CLdapModel::ConfigCache CLdapModel::ConfigCache::Read() {
  ConfigCache c;
  c.m_strNameFilter = kolbrin_GetConfigString("LdapNameFilter");
  c.m_strNumberFilter = kolbrin_GetConfigString("LdapNumberFilter");
  c.m_strServer = kolbrin_GetConfigString("LdapServer");
  c.m_strBase = kolbrin_GetConfigString("LdapBase");
  c.m_strUserName = kolbrin_GetConfigString("LdapUserName");
  c.m_strPassword = kolbrin_GetConfigString("LdapUserPassword");
  c.m_strNameAttr = kolbrin_GetConfigString("LdapNameAttr");
  c.m_strNumberAttr = kolbrin_GetConfigString("LdapNumberAttr");
  c.m_strResultDisplayName = kolbrin_GetConfigString("LdapResultDisplayName");
  c.m_nPort = kolbrin_GetConfigInt("LdapPort");
  c.m_nProtocolVersion = kolbrin_GetConfigInt("LdapProtocolVersion");
  c.m_nMaxHits = kolbrin_GetConfigInt("LdapMaxHits");
  c.m_bSorted = kolbrin_GetConfigInt("LdapSortSwitch") == 1;
  return c;
}

// ------------------------------------------------------------------- model

CLdapModel::CLdapModel() : m_config(ConfigCache::Read()) {
  // The reference from CreateObject belongs to the model until the destructor. The last key starts
  // empty and empty keys are refused, so the first request cannot hit the cache.
  m_pSink = NS_TA::CreateObject<CLdapAnswerSink>(this);
}

// Detaching comes first and without m_lock: a callback holds the sink's mutex while it waits for
// m_lock, so taking them the other way round could deadlock. Only the model's own references are
// dropped here; an action still in flight keeps its reference on the sink.
CLdapModel::~CLdapModel() {
  // From here on no answer reaches this model (one being handled finishes first).
  m_pSink->Detach();
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& entry : m_mapCallBack) TaskAction_DestroyLdapAction(entry.first);
  m_mapCallBack.clear();
  m_pRunning = nullptr;
  m_pSink->Release();
  m_pSink = nullptr;
}

CLdapModel::LastSearchData CLdapModel::GetLastSearch() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastSearch;
}

std::size_t CLdapModel::GetCacheSize() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_listCache.size();
}

// Counts searches, not requesters: two requests waiting for one search give 1. A search superseded
// by another key counts until its answer is collected.
std::size_t CLdapModel::GetPendingCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_mapCallBack.size();
}

bool CLdapModel::SearchAsync(const std::string& key, int fromIndex, int count,
                             NS_TA::CTaskActionCallbackBase* receiver, void* thread) {
  if (key.empty() || receiver == nullptr) {
    qyxTrace(2, "--Ldap model: empty key or no receiver");
    return false;
  }
  if (kolbrin_GetConfigInt("LdapSwitch") != 1) {
    qyxTrace(2, "--Ldap model: LDAP is off");
    return false;
  }
  if (thread == nullptr)
    thread = uCSystemShareHelpergetGlobalObject()->GetLocalThreadByName(qyxmsghandler::kAppThreadName);
  if (thread == nullptr) {
    qyxTrace(1, "--Ldap model: no thread [%s] to answer on", qyxmsghandler::kAppThreadName);
    return false;
  }
  const ConfigCache fresh = ConfigCache::Read();

  Request request;
  request.receiver = receiver;
  request.serial = NS_TA::TaskActionCallbackSerial(receiver);
  request.fromIndex = fromIndex;
  request.count = count;
  request.thread = thread;

  NS_TA::CLdapAction* carrier = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    TraceConfig("old", m_config);
    TraceConfig("new", fresh);
    // Compared before m_config is overwritten; the other way round every configuration would look
    // unchanged. After a failed search neither of the first two branches takes the request, so the
    // same key is searched again.
    const bool unchanged = key == m_lastSearch.m_strKey && fresh == m_config;
    m_config = fresh;
    if (unchanged && m_lastSearch.m_nState == STATE_DONE) {
      carrier = MyMakeCarrierLocked(key, fromIndex, count);
      if (carrier == nullptr) return false;
    } else if (unchanged && m_lastSearch.m_nState == STATE_SEARCHING && m_pRunning != nullptr) {
      // Answered with the running search's answer, on its own thread.
      m_mapCallBack[m_pRunning].push_back(request);
      qyxTrace(3, "--Ldap model: [%s] is being searched, request waits", key.c_str());
      return true;
    } else {
      return MyReSearchLocked(key, request);
    }
  }
  // Cache hit: on the requester's own thread, now, without the lock.
  carrier->SetCallback(receiver);
  receiver->OnTaskActionCallback(carrier);
  TaskAction_DestroyLdapAction(carrier);
  return true;
}

// Forgets the cached rows and the previous search, then queues an action for key. An older action
// still running is not cancelled: it stays in m_mapCallBack with its requesters until it comes
// back. If no action can be made the state stays STATE_NONE, so the next request tries again.
bool CLdapModel::MyReSearchLocked(const std::string& key, const Request& request) {
  m_listCache.clear();
  m_nDeliverable = 0;
  m_lastSearch.Reset();
  m_lastSearch.m_strKey = key;
  m_pRunning = nullptr;
  NS_TA::CLdapAction* action = GetLdapActionFactory()->CreateLdapAction();
  if (action == nullptr) {
    qyxTrace(1, "--Ldap model: no LDAP action");
    return false;
  }
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(m_pSink);
  action->SetFromIndex(request.fromIndex);
  action->SetCountToGet(request.count);
  action->SetNumber(key);
  action->SetSort(SortSwitch());
  if (m_mapCallBack.count(action) != 0) {
    qyxErrorMessage(0, __FILE__, __LINE__, "--Ldap model: action entered twice");
    TaskAction_DestroyLdapAction(action);
    return false;
  }
  // Entered before the action is queued, so that its answer finds the requester. An answer that
  // comes at once waits for m_lock, which the caller holds until this method has returned.
  m_mapCallBack[action].push_back(request);
  m_lastSearch.m_nState = STATE_SEARCHING;
  m_pRunning = action;
  m_pSink->SetCallBackThread(request.thread);
  m_pSink->AddRef();  // released when this action's answer has been handled
  qyxTrace(3, "--Ldap model: new search for [%s]", key.c_str());
  // No answer will come for an action that was not queued, so the steps above are undone: the map
  // entry, the running mark, the model's reference and the one on the sink.
  if (!TaskAction_ExecAction(action)) {
    qyxTrace(1, "--Ldap model: search for [%s] could not be queued", key.c_str());
    m_mapCallBack.erase(action);
    m_pRunning = nullptr;
    m_lastSearch.m_nState = STATE_FAILED;
    TaskAction_DestroyLdapAction(action);
    m_pSink->Release();
    return false;
  }
  return true;
}

// Numbers only the rows with a name or a number and copies those whose position lies from "from"
// up to, but not including, "to". For the rows ("", 123), ("", ""), (Bob, 9), (Eve, "") the
// positions are 0, none, 1 and 2, so window 1/1 yields Bob alone with a total of 3.
NS_TA::CLdapAction* CLdapModel::MyMakeCarrierLocked(const std::string& key, int fromIndex, int count) const {
  if (key.empty()) return nullptr;
  const int deliverable = m_nDeliverable;
  int from = 0;
  int to = 0;
  // No hits is a successful, empty answer; a window past the end of
  // non-empty rows is refused.
  if (deliverable > 0 && !Ressic_GetFromAndToIndex(&from, &to, fromIndex, count, deliverable)) {
    qyxTrace(2, "--Ldap model: window %d/%d refused for %d rows", fromIndex, count, deliverable);
    return nullptr;
  }
  NS_TA::CLdapAction* carrier = GetLdapActionFactory()->CreateLdapAction();
  if (carrier == nullptr) return nullptr;
  carrier->SetNumber(key);
  carrier->SetRead(true);
  carrier->SetSync(false);
  carrier->SetFromIndex(fromIndex);
  carrier->SetCountToGet(count);
  carrier->SetSort(SortSwitch());
  carrier->SetTaskActionErrorType(0);
  int counter = -1;
  for (const NS_TA::LDAPITEMINFO& row : m_listCache) {
    if (row.name.empty() && row.number.empty()) continue;
    ++counter;
    if (counter >= to) break;  // the total is known already
    if (counter >= from) {
      NS_TA::LDAPITEMINFO copy = row;
      if (copy.name.empty()) copy.name = "Name Unknown";
      carrier->GetDataList().push_back(std::move(copy));
    }
  }
  // Every row with a name or a number.
  carrier->SetTotalCount(deliverable);
  return carrier;
}

// Called by the sink with its mutex held. On success a request gets a carrier with its own window
// of the new rows; on failure the requesters share the failed action itself.
std::vector<CLdapModel::Delivery> CLdapModel::MyCollectAnswer(NS_TA::CLdapAction* action) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Request> requests;
    auto it = m_mapCallBack.find(action);
    const bool known = it != m_mapCallBack.end();
    if (known) {
      requests = std::move(it->second);
      m_mapCallBack.erase(it);
    }
    if (action == m_pRunning) m_pRunning = nullptr;
    const bool last = action->GetNumber() == m_lastSearch.m_strKey;
    if (action->IsOperationSucceed()) {
      if (last) m_lastSearch.m_nState = STATE_DONE;
      m_listCache = action->GetDataList();
      m_nDeliverable = 0;
      for (const NS_TA::LDAPITEMINFO& row : m_listCache)
        if (!row.name.empty() || !row.number.empty()) ++m_nDeliverable;
      qyxTrace(3, "--Ldap model: [%s] answered with %zu rows", action->GetNumber().c_str(),
               m_listCache.size());
      for (const Request& r : requests) {
        NS_TA::CLdapAction* carrier = MyMakeCarrierLocked(action->GetNumber(), r.fromIndex, r.count);
        if (carrier != nullptr) deliveries.push_back({r, carrier});
      }
    } else {
      if (last) m_lastSearch.m_nState = STATE_FAILED;
      qyxTrace(2, "--Ldap model: search for [%s] failed (%d)", action->GetNumber().c_str(),
               static_cast<int>(action->GetTaskActionErrorType()));
      for (const Request& r : requests) {
        // One reference per requester, taken before the model's own is dropped below: with two
        // requesters the action gains two and loses one.
        action->AddRef();
        deliveries.push_back({r, action});
      }
    }
    // The model's own reference.
    if (known) TaskAction_DestroyLdapAction(action);
  }
  return deliveries;
}

// Uses the sink but not the model, which a receiver may have deleted by then. The reference in a
// delivery is given up here or passes to a relay.
void CLdapModel::MyDeliver(CLdapAnswerSink* sink, std::vector<Delivery>& deliveries) {
  chThreadLocal* here = msgGetCurrentThreadObject();
  for (Delivery& d : deliveries) {
    // A new carrier has no callback yet and gets its receiver; a failed action keeps the sink,
    // since several requesters may share it.
    if (d.action != nullptr && d.action->GetCallback() == nullptr) d.action->SetCallback(d.request.receiver);
    if (static_cast<chThreadLocal*>(d.request.thread) == here) {
      if (NS_TA::TaskActionCallbackSerial(d.request.receiver) == d.request.serial && d.request.serial != 0)
        d.request.receiver->OnTaskActionCallback(d.action);
      TaskAction_DestroyLdapAction(d.action);
      continue;
    }
    auto* relay = new CLdapAnswerSink::Relay;
    relay->sink = sink;
    relay->receiver = d.request.receiver;
    relay->serial = d.request.serial;
    relay->action = d.action;
    // Post takes over the relay, which may already be freed when it returns, so neither the relay
    // nor its action may be used afterwards.
    if (!CLdapAnswerSink::Post(static_cast<chThreadLocal*>(d.request.thread), relay))
      qyxTrace(1, "--Ldap model: requester thread cannot take the answer");
  }
}

}  // namespace NS_LDAP
