/*
 * Keeps do-not-disturb, call forwarding and agent state in step with a server through small CSTA
 * XML documents. Incoming messages reach the live manager through a static handler; it parses the
 * document, lets the factory pick a process object by element name, and that object applies the
 * event. In the other direction PostSyncMessageToServer chooses the accounts, builds a process
 * object by sync type and posts its XML to the account's thread. Both directions need the sync
 * setting to be 1, and sending also needs the subscription result stored on the account, so a
 * successful subscription has to come first.
 */
#include "Sorvel/featuresync.h"

#include <cctype>
#include <cstdlib>
#include <list>
#include <memory>

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Sorvel/callforward.h"
#include "Sorvel/dnd.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace {

const char kSyncKey[] = "BroadsoftFeatureKeySync";
const char kSyncAllKey[] = "BroadsoftSyncToAllAccout";
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const unsigned int kClassFeatureSync = msgids::kConfigClassFeatureSync;

// Only the value 1 counts as on. The setting is read afresh on each call, so a change takes effect
// with the next message.
bool IsSyncOn() { return kolbrin_GetConfigInt(kSyncKey) == 1; }

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// 1 "true", 0 "false" (any case), -1 anything else.
int ParseBool(const std::string& text) {
  std::string s = Lower(text);
  if (s == "true") return 1;
  if (s == "false") return 0;
  return -1;
}

std::string Text(const QYX_FileHelper::xmlString& s) {
  const char* p = s.c_str();
  // The xmlString may hold a null pointer, which std::string must not be built from, so that case
  // becomes an empty string.
  return p ? std::string(p, static_cast<std::size_t>(s.GetLength())) : std::string();
}

// Read in both directions: name to type for server events, type to name for outgoing documents.
// MyGetForwardTypeFromXml uses 0 for "unknown", so a row must not have type 0.
const struct {
  unsigned type;
  const char* name;
} kForwardNames[] = {
    {FORWARD_TYPE_ALWAYS, "forwardImmediate"},
    {FORWARD_TYPE_BUSY, "forwardBusy"},
    {FORWARD_TYPE_NO_ANSWER, "forwardNoAns"},
};

// Not ready and logged on share one state, so the application cannot tell these two events apart.
// The factory and CSyncAcdProcess both search this table, so a new row is accepted by both.
const struct {
  const char* name;
  int state;
} kAgentEvents[] = {
    {"AgentLoggedOnEvent", SORVEL_AGENT_LOGGED_ON},
    {"AgentReadyEvent", SORVEL_AGENT_READY},
    {"AgentNotReadyEvent", SORVEL_AGENT_LOGGED_ON},
    {"AgentLoggedOffEvent", SORVEL_AGENT_LOGGED_OFF},
};

}  // namespace

namespace NS_CU {

const char kCstaNamespace[] = "http://www.ecma-international.org/standards/ecma-323/csta/ed3";

// ---------------------------------------------------------------- base

std::string CSyncProcessBase::GetXmlSyncData() const {
  std::unique_ptr<QYX_FileHelper::xmlDocument> document(new QYX_FileHelper::xmlDocument());
  // An empty result means there is nothing to send; MySyncAccount relies on that and posts
  // nothing.
  if (!AddSyncDataToXml(document.get())) return std::string();
  std::string text = Text(document->ExportToText());
  std::string out = kDeclaration;
  out.reserve(out.size() + text.size());
  // Line feeds are dropped throughout the text, so one inside a value is lost as well as those
  // between elements.
  for (char c : text)
    if (c != '\n') out += c;
  return out;
}

// A missing child reads as an empty string, the same as a child without a value.
std::string CSyncProcessBase::GetChildElementContent(const QYX_FileHelper::xmlElement* element,
                                                     const char* name) {
  std::string out;
  return GetChildElementContent(element, name, &out);
}

// When the child is missing, out keeps what it held and that is returned, so a caller can preload
// a default: with "5" in out and no such child, the result is "5". A child that exists overwrites
// it, even with an empty value.
std::string CSyncProcessBase::GetChildElementContent(const QYX_FileHelper::xmlElement* element,
                                                     const char* name, std::string* out) {
  if (!out) return std::string();
  if (element && name) {
    const QYX_FileHelper::xmlElement* child = element->FindChildElement(name);
    if (child) *out = Text(child->GetValue());
  }
  return *out;
}

// ---------------------------------------------------------------- DND

bool CSyncDndProcess::isDndForbidden() const { return !CDND::GetInstance()->IsAllowed(); }

void CSyncDndProcess::SyncDnd(bool on) const {
  if (on) {
    CDND::GetInstance()->TurnOn(false, false);
  } else {
    CDND::GetInstance()->TurnOff(false, false);
  }
}

// Returns true only when the event was applied. The checks come before the first change, so a
// refused event leaves both the DND state and the account status as they were.
bool CSyncDndProcess::ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) {
  if (!element) return false;
  if (isDndForbidden()) {
    qyxTrace(2, "Feature sync: DND event ignored, DND is forbidden");
    return false;
  }
  int on = ParseBool(GetChildElementContent(element, "doNotDisturbOn"));
  // A missing doNotDisturbOn ends here too: it reads as empty text, for which ParseBool gives -1.
  if (on < 0) {
    qyxTrace(2, "Feature sync: DND event without a valid doNotDisturbOn, ignored");
    return false;
  }
  qyxTrace(2, "Feature sync: DND %s from the server on account %d", on ? "on" : "off", accountId);
  // The switch is made on the one CDND instance without naming an account; only the status flag
  // set below is kept per account.
  SyncDnd(on == 1);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
  if (account) account->SetDNDSyncAndOnStatus(on == 1);
  return true;
}

bool CSyncDndProcess::AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const {
  if (!document) return false;
  QYX_FileHelper::xmlElement* root = document->AddChildElement("SetDoNotDisturb");
  root->SetAttribute("xmlns", kCstaNamespace);
  // While DND is forbidden the server is told "false", whatever CDND itself says.
  bool on = !isDndForbidden() && CDND::GetInstance()->IsOn();
  root->AddChildElement("doNotDisturbOn")->SetValue(on ? "true" : "false");
  return true;
}

// ---------------------------------------------------------------- forward

bool CSyncForwardProcess::MyIsForwardForbidden() const { return !CForward::GetInstance()->IsAllowed(); }

int CSyncForwardProcess::MyGetForwardStatusFromXml(const QYX_FileHelper::xmlElement* element) const {
  return ParseBool(GetChildElementContent(element, "forwardStatus"));
}

// Names must match exactly, including case, unlike the true and false values that go through
// ParseBool. An unknown or missing name gives 0, which ProcessXmlInfo refuses.
unsigned CSyncForwardProcess::MyGetForwardTypeFromXml(const QYX_FileHelper::xmlElement* element) const {
  std::string name = GetChildElementContent(element, "forwardingType");
  for (const auto& f : kForwardNames)
    if (name == f.name) return f.type;
  return 0;
}

// A missing count gives 0, and so does text that doesn't start with a number, by the rules of
// atoi.
int CSyncForwardProcess::MyGetForwardTimeFromXml(const QYX_FileHelper::xmlElement* element) const {
  std::string count = GetChildElementContent(element, "ringCount");
  return count.empty() ? 0 : std::atoi(count.c_str());
}

void CSyncForwardProcess::MySyncForward(unsigned type, bool on, const std::string& target, int delay,
                                        int accountId) const {
  CForward* forward = CForward::GetInstance();
  // Target and delay are stored before the switch, so that forwarding is not turned on with the
  // previous values. An "off" event passes its target on too, which is empty if the event had no
  // forwardTo.
  forward->SetForwardTargetByType(type, target);
  if (type == FORWARD_TYPE_NO_ANSWER) forward->SetNoAnswerForwardDelayTime(delay);
  if (on) {
    forward->TurnOn(type, false, false);
  } else {
    forward->TurnOff(type, false, false);
  }
  // The account status flag follows unconditional forwarding only; busy and no-answer events leave
  // it alone.
  if (type == FORWARD_TYPE_ALWAYS) {
    CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
    if (account) account->SetFASyncAndOnStatus(on && !target.empty());
  }
}

bool CSyncForwardProcess::MyGetForwardStatusFromConfigFile(unsigned type) const {
  return CForward::GetInstance()->IsTypeOn(type);
}

std::string CSyncForwardProcess::MyGetForwardTypeByEnum(unsigned type) const {
  for (const auto& f : kForwardNames)
    if (type == f.type) return f.name;
  return std::string();
}

// Status, type and target are all checked before the first change, so a refused event alters
// nothing. A target is demanded only for "on", because turning off works without one.
bool CSyncForwardProcess::ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) {
  if (!element) return false;
  if (MyIsForwardForbidden()) {
    qyxTrace(2, "Feature sync: forwarding event ignored, forwarding is forbidden");
    return false;
  }
  int on = MyGetForwardStatusFromXml(element);
  unsigned type = MyGetForwardTypeFromXml(element);
  if (on < 0 || type == 0) {
    qyxTrace(2, "Feature sync: forwarding event without a valid status or type, ignored");
    return false;
  }
  std::string target = GetChildElementContent(element, "forwardTo");
  if (on == 1 && target.empty()) {
    qyxTrace(2, "Feature sync: forwarding on without a target, ignored");
    return false;
  }
  // ringCount is read only for no-answer forwarding; for the other types the delay is 0 and
  // MySyncForward doesn't store it.
  int delay = type == FORWARD_TYPE_NO_ANSWER ? MyGetForwardTimeFromXml(element) : 0;
  // The factory builds the same class for each ForwardingEvent, so the type the object started
  // with says nothing about the event. From here on it carries the type the server named.
  SetForwardType(type);
  qyxTrace(2, "Feature sync: forward type %u %s from the server on account %d", type, on ? "on" : "off",
           accountId);
  MySyncForward(type, on == 1, target, delay, accountId);
  return true;
}

bool CSyncForwardProcess::AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const {
  if (!document) return false;
  unsigned type = GetForwardType();
  std::string typeName = MyGetForwardTypeByEnum(type);
  // Checked before the first element is added, so an unknown type leaves the document empty and
  // GetXmlSyncData returns an empty string.
  if (typeName.empty()) return false;
  CForward* forward = CForward::GetInstance();
  // For no-answer forwarding the finished children read forwardingType, activateForward,
  // forwardDN, ringCount. A new child has to be added at the point that gives it the right place
  // in this order.
  QYX_FileHelper::xmlElement* root = document->AddChildElement("SetForwarding");
  root->SetAttribute("xmlns", kCstaNamespace);
  // Each child goes first: the document lists them in the reverse order.
  if (type == FORWARD_TYPE_NO_ANSWER)
    root->AddFirstChildElement("ringCount")
        ->SetValue(std::to_string(forward->GetNoAnswerForwardDelayTime()).c_str());
  // The forwardDN element is present even when no target is set; it then has no value.
  QYX_FileHelper::xmlElement* target = root->AddFirstChildElement("forwardDN");
  std::string dn = forward->GetForwardTargetByType(type);
  if (!dn.empty()) target->SetValue(dn.c_str());
  // As with DND, a forbidden feature is reported as off even if its own setting is on.
  bool on = !MyIsForwardForbidden() && MyGetForwardStatusFromConfigFile(type);
  root->AddFirstChildElement("activateForward")->SetValue(on ? "true" : "false");
  root->AddFirstChildElement("forwardingType")->SetValue(typeName.c_str());
  return true;
}

// ---------------------------------------------------------------- agent

bool CSyncAcdProcess::ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) {
  if (!element) return false;
  // GetName can return null, and a std::string must not be built from that.
  std::string name = element->GetName() ? element->GetName() : "";
  for (const auto& a : kAgentEvents) {
    if (name == a.name) {
      qyxTrace(2, "Feature sync: agent state %d", a.state);
      // The notice carries the state but not the account: wParam is a fixed -1, and accountId is
      // not passed on.
      QyxMsgHandler_NotifyApp(false, SORVEL_MSG_AGENT_STATE, static_cast<QYX_MsgQueueHelper::msgWParam>(-1),
                              a.state);
      return true;
    }
  }
  return false;
}

// Adds nothing, as agent state travels only from the server to the phone: ConstructByEume has no
// case that builds this class for sending.
bool CSyncAcdProcess::AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const { return true; }

// ---------------------------------------------------------------- factory

CSyncProcessBase* CSyncProcessFactory::ConstructByEume(int syncType) {
  switch (syncType) {
    case SORVEL_SYNC_DND:
      return new CSyncDndProcess();
    case SORVEL_SYNC_FORWARD_ALWAYS:
      return new CSyncForwardAlwaysProcess();
    case SORVEL_SYNC_FORWARD_BUSY:
      return new CSyncForwardBusyProcess();
    case SORVEL_SYNC_FORWARD_NO_ANSWER:
      return new CSyncForwardNoAnswerProcess();
    default:
      return nullptr;
  }
}

CSyncProcessBase* CSyncProcessFactory::ConstructByString(const std::string& elementName) {
  if (elementName == "DoNotDisturbEvent") return new CSyncDndProcess();
  // The element name doesn't tell which kind of forwarding is meant, so one class serves them all;
  // ProcessXmlInfo sets the real type from the forwardingType child.
  if (elementName == "ForwardingEvent") return new CSyncForwardAlwaysProcess();
  if (MyIsAcdNodeName(elementName)) return new CSyncAcdProcess();
  return nullptr;
}

void CSyncProcessFactory::Destruct(CSyncProcessBase* process) { delete process; }

bool CSyncProcessFactory::MyIsAcdNodeName(const std::string& name) {
  for (const auto& a : kAgentEvents)
    if (name == a.name) return true;
  return false;
}

// ---------------------------------------------------------------- manager

CFeatureSyncManager* CFeatureSyncManager::m_pManager = nullptr;

CFeatureSyncManager* CFeatureSyncManager::GetInstance() { return qyx::Singleton<CFeatureSyncManager>::Get(); }

void CFeatureSyncManager::ReleaseInstance() { qyx::Singleton<CFeatureSyncManager>::Release(); }

// Both messages share one static handler, and OnSipMessage tells them apart by id. MyFinal has to
// unregister the same pairs, so a message added here must be added there too.
void CFeatureSyncManager::MyInit() {
  QyxMsgHandler_RegisterMsgHandle(SORVEL_MSG_SYNC_SUBSCRIBE_RESULT, SORVEL_MSG_SYNC_SUBSCRIBE_RESULT,
                                  &CFeatureSyncManager::ProcessSyncMSG);
  QyxMsgHandler_RegisterMsgHandle(SORVEL_MSG_SYNC_FEATURE_EVENT, SORVEL_MSG_SYNC_FEATURE_EVENT,
                                  &CFeatureSyncManager::ProcessSyncMSG);
}

void CFeatureSyncManager::MyFinal() {
  QyxMsgHandler_UnregisterMsgHandle(SORVEL_MSG_SYNC_SUBSCRIBE_RESULT, SORVEL_MSG_SYNC_SUBSCRIBE_RESULT,
                                    &CFeatureSyncManager::ProcessSyncMSG);
  QyxMsgHandler_UnregisterMsgHandle(SORVEL_MSG_SYNC_FEATURE_EVENT, SORVEL_MSG_SYNC_FEATURE_EVENT,
                                    &CFeatureSyncManager::ProcessSyncMSG);
}

int CFeatureSyncManager::ProcessSyncMSG(QYX_MsgQueueHelper::msgObject& msg) {
  // Only a live manager handles the message; none is created for it.
  return m_pManager ? m_pManager->OnSipMessage(msg) : 0;
}

int CFeatureSyncManager::OnSipMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message == SORVEL_MSG_SYNC_SUBSCRIBE_RESULT) {
    if (!IsSyncOn()) return 0;
    // For both messages wParam is the account id. In a subscription result lParam 1 means success
    // and other values failure; the stored flag later decides whether MySyncAccount may send.
    int accountId = static_cast<int>(msg.wParam);
    CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
    if (account && account->IsAccountEnable() && account->IsAccountUsable()) {
      qyxTrace(2, "Feature sync: account %d subscription %s", accountId,
               msg.lParam == 1 ? "succeeded" : "failed");
      account->SetSyncSubscribeResult(msg.lParam == 1);
    }
  } else if (msg.message == SORVEL_MSG_SYNC_FEATURE_EVENT) {
    MyParseSyncFromXmlData(msg);
  }
  return 0;
}

void CFeatureSyncManager::MyParseSyncFromXmlData(QYX_MsgQueueHelper::msgObject& msg) {
  int accountId = static_cast<int>(msg.wParam);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(accountId);
  // An event for an unknown, disabled or unusable account is dropped before its document is looked
  // at.
  if (!account || !IsSyncOn() || !account->IsAccountEnable() || !account->IsAccountUsable()) return;
  int size = msg.GetExtraSize();
  if (size <= 0) {
    qyxTrace(2, "Feature sync: event without a document on account %d", accountId);
    return;
  }
  // The size is checked before the parser sees the data, which bounds the work one event can
  // cause. A document of exactly kMaxSyncDocumentSize bytes is still accepted.
  if (size > kMaxSyncDocumentSize) {
    qyxTrace(1, "Feature sync: event document of %d bytes refused (limit %d)", size, kMaxSyncDocumentSize);
    return;
  }
  std::unique_ptr<QYX_FileHelper::xmlDocument> document(new QYX_FileHelper::xmlDocument());
  if (!document->ParseDocument(msg.GetExtraData(), size)) {
    qyxTrace(2, "Feature sync: event document on account %d does not parse", accountId);
    return;
  }
  // One document may hold several events side by side. Nodes that are not elements and elements
  // with unknown names are skipped without ending the walk.
  for (QYX_FileHelper::xmlBaseNode* node = document->get_pFirstChild(); node; node = node->get_pNext()) {
    QYX_FileHelper::xmlElement* element = node->ToElement();
    if (!element) continue;
    CSyncProcessBase* process =
        CSyncProcessFactory::ConstructByString(element->GetName() ? element->GetName() : "");
    if (!process) continue;
    // The result is not used, so an event that is refused doesn't keep the next one from being
    // applied.
    process->ProcessXmlInfo(element, accountId);
    CSyncProcessFactory::Destruct(process);
  }
}

int CFeatureSyncManager::OnConfigChange(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kConfigChanged || static_cast<unsigned>(msg.wParam) != kClassFeatureSync)
    return 0;
  // Only switching the feature off needs work here. The cleared subscription flags make
  // MySyncAccount refuse until a new success arrives, and the server's DND and forwarding status
  // no longer stands on the accounts.
  if (kolbrin_GetConfigInt(kSyncKey) != 0) return 0;
  CAccountManager& manager = CAccountManager::GetInstance();
  int count = manager.GetAccountNum(true);
  // Account ids are taken to run from 0 to count - 1; an id without an account is skipped.
  for (int id = 0; id < count; ++id) {
    CAccount* account = manager.GetAccountByAccountId(id);
    if (!account) continue;
    account->SetSyncSubscribeResult(false);
    account->SetDNDSyncAndOnStatus(false);
    account->SetFASyncAndOnStatus(false);
  }
  return 0;
}

bool CFeatureSyncManager::PostSyncMessageToServer(int syncType) {
  if (!IsSyncOn()) return false;
  if (kolbrin_GetConfigInt(kSyncAllKey) == 1) {
    std::list<CAccount> accounts;
    CAccountManager::GetInstance().GetAccountList(accounts, true);
    bool all = true;
    // Each account is tried even after one has failed, and a single failure makes the result
    // false. An empty list gives true. The list holds account objects by value, so only their ids
    // are used and the live account is fetched by id.
    for (const CAccount& a : accounts) {
      if (!MySyncAccountById(a.GetAccountId(), syncType)) all = false;
    }
    return all;
  }
  return MySyncAccountById(-1, syncType);
}

// An accountId of -1 stands for the default account, which PostSyncMessageToServer uses when
// syncing to all accounts is off.
bool CFeatureSyncManager::MySyncAccountById(int accountId, int syncType) {
  CAccountManager& manager = CAccountManager::GetInstance();
  CAccount* account =
      accountId == -1 ? manager.GetDefaultAccount() : manager.GetAccountByAccountId(accountId);
  if (!account) return false;
  return MySyncAccount(account, syncType);
}

bool CFeatureSyncManager::MySyncAccount(CAccount* account, int syncType) {
  // An account whose subscription failed, is still open or was cleared by OnConfigChange gets
  // nothing.
  if (!account || !account->GetSyncSubscribeResult()) return false;
  CSyncProcessBase* process = CSyncProcessFactory::ConstructByEume(syncType);
  if (!process) return false;
  std::string text = process->GetXmlSyncData();
  CSyncProcessFactory::Destruct(process);
  if (text.empty()) return false;
  int id = account->GetAccountId();
  // The length leaves out a terminating zero, so the receiver has to go by the size and not look
  // for an end mark. It is passed twice, as lParam and as the size of the extra data.
  bool posted = account->PostMalvekThreadMsgEx(SORVEL_MSG_SYNC_TO_SERVER, static_cast<unsigned>(id),
                                               static_cast<int>(text.size()), static_cast<int>(text.size()),
                                               text.data());
  if (!posted) qyxTrace(1, "Feature sync: type %d could not be posted to account %d", syncType, id);
  return posted;
}

}  // namespace NS_CU
