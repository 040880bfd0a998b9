/*
 * Places feature codes as SIP calls and hangs them up later by timer, and separately answers
 * whether a number is an emergency number. SendCodeToServer records the account and a random call
 * id, then posts the invite to that account. StartTimer arms a timer whose id comes from the
 * record's pointer, and MyOnTimer finds the record by that id, posts the hang-up and drops it. A
 * record must therefore keep its address, and its timer must be killed before it is freed.
 */
#include "Sorvel/featurecode.h"

#include <sys/time.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <random>

#include "Account/accountmanager.h"
#include "kolbrin/kolbrin.h"
#include "qyx/timer.h"
#include "qyx/trace.h"

namespace {

const char kEmergencyKey[] = "EmergencyNumberList";
const char kEmergencyDefault[] = "110,119,120,999";

}  // namespace

namespace NS_CU {

int GetRandNumber() {
  // Seeded once: seeding on every call with the clock gives equal ids to
  // codes sent within the same microsecond.
  static std::mutex lock;
  static std::mt19937 generator = [] {
    timeval now{};
    gettimeofday(&now, nullptr);
    return std::mt19937(static_cast<std::mt19937::result_type>(now.tv_sec + now.tv_usec));
  }();
  std::lock_guard<std::mutex> guard(lock);
  // The range starts at 1 because GetCallIdByLineId answers 0 for "no call".
  return std::uniform_int_distribution<int>(1, INT_MAX)(generator);
}

// ------------------------------------------------------------ feature code

CFeatureCode* CFeatureCode::m_pFeatureCode = nullptr;

CFeatureCode* CFeatureCode::GetInstance() { return qyx::Singleton<CFeatureCode>::Get(); }

void CFeatureCode::ReleaseInstance() { qyx::Singleton<CFeatureCode>::Release(); }

CFeatureCode::~CFeatureCode() { MyFinal(); }

void CFeatureCode::MyFinal() {
  // A timer still armed would name a freed record.
  for (const auto& info : m_listCall) timerKillThreadTimer(timerIdOf(info.get()));
  m_listCall.clear();
}

// A lineId of -1 picks the default account. True means only that the account's thread took the
// message, not that the server answered.
bool CFeatureCode::SendCodeToServer(int lineId, const std::string& code) {
  if (code.empty()) return false;
  CAccountManager& manager = CAccountManager::GetInstance();
  CAccount* account = lineId == -1 ? manager.GetDefaultAccount() : manager.GetAccountByAccountId(lineId);
  if (!account || !account->IsAccountUsable() || account->IsSpecialAccount()) return false;

  std::string server = account->GetServerName();
  std::string uri = "sip:" + code + "@" + server;

  int callId = 0;
  do {
    // StartTimer looks records up by call id alone, so an id still on record is drawn again, even
    // if it belongs to another account.
    callId = GetRandNumber();
  } while (MyCallIdUsed(callId));
  // The record names the account the call went to, so that its hang-up
  // reaches the same line.
  CodeCallInfo info(account->GetAccountId(), callId);
  // Recorded before the post, so the call id is already known when the account's thread starts on
  // it. A failed post takes the record out again.
  MyInsert(info);

  if (!account->PostMalvekThreadMsgEx(ACCOUNT_MSG_CALL_INVITE, static_cast<unsigned>(callId), 0,
                                      static_cast<int>(uri.size()) + 1, uri.c_str())) {
    qyxTrace(1, "--Feature code: account(%d) took no call, code not sent", account->GetAccountId());
    MyRemove(info);
    return false;
  }
  return true;
}

bool CFeatureCode::StartTimer(unsigned callId) const {
  for (const auto& info : m_listCall) {
    if (static_cast<unsigned>(info->m_nCallId) == callId) {
      return timerSetThreadTimer(timerIdOf(info.get()), kHangUpDelayMs);
    }
  }
  return false;
}

// False means the timer belongs to no feature code. The timer is killed at its first tick, so one
// record gives at most one hang-up.
bool CFeatureCode::MyOnTimer(std::intptr_t timerId) {
  for (auto it = m_listCall.begin(); it != m_listCall.end(); ++it) {
    if (timerIdOf(it->get()) != timerId) continue;
    timerKillThreadTimer(timerId);
    // The account may have gone since the call was sent; the record is dropped either way.
    if (CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId((*it)->m_nAccountId)) {
      account->PostMalvekThreadMsg(ACCOUNT_MSG_CALL_HANGUP, static_cast<unsigned>((*it)->m_nCallId), 0);
    }
    m_listCall.erase(it);
    return true;
  }
  return false;
}

// Records are appended, so a line with several codes gets the id of its oldest call.
int CFeatureCode::GetCallIdByLineId(int lineId) const {
  if (lineId == -1) {
    CAccount* account = CAccountManager::GetInstance().GetDefaultAccount();
    if (!account) return 0;
    lineId = account->GetAccountId();
  }
  for (const auto& info : m_listCall)
    if (info->m_nAccountId == lineId) return info->m_nCallId;
  return 0;
}

bool CFeatureCode::MyInsert(const CodeCallInfo& info) {
  if (MyIsExists(info)) return false;
  m_listCall.push_back(std::unique_ptr<CodeCallInfo>(new CodeCallInfo(info)));
  return true;
}

bool CFeatureCode::MyRemove(const CodeCallInfo& info) {
  for (auto it = m_listCall.begin(); it != m_listCall.end(); ++it) {
    if (**it == info) {
      timerKillThreadTimer(timerIdOf(it->get()));
      m_listCall.erase(it);
      return true;
    }
  }
  return false;
}

bool CFeatureCode::MyIsExists(const CodeCallInfo& info) const {
  for (const auto& p : m_listCall)
    if (*p == info) return true;
  return false;
}

bool CFeatureCode::MyCallIdUsed(int callId) const {
  for (const auto& p : m_listCall)
    if (p->m_nCallId == callId) return true;
  return false;
}

// ------------------------------------------------------ emergency numbers

CEmergencyManager* CEmergencyManager::m_pManager = nullptr;

CEmergencyManager* CEmergencyManager::GetInstance() { return qyx::Singleton<CEmergencyManager>::Get(); }

void CEmergencyManager::ReleaseInstance() { qyx::Singleton<CEmergencyManager>::Release(); }

void CEmergencyManager::MyInit() {
  std::string text = kolbrin_GetConfigString(kEmergencyKey);
  if (text.empty()) text = kEmergencyDefault;
  // Numbers are stored when a comma is met, so the last one needs a comma too: "110,119" is read
  // as "110,119,". Characters other than digits are dropped, and MyInsert ignores empty and
  // repeated numbers.
  if (text.back() != ',') text.push_back(',');
  std::string current;
  for (char c : text) {
    if (c == ',') {
      MyInsert(current);
      current.clear();
    } else if (c >= '0' && c <= '9') {
      current.push_back(c);
    }
  }
}

bool CEmergencyManager::IsEmergencyNumber(const std::string& number, bool prefixMatch) const {
  if (number.empty()) return false;
  for (const std::string& entry : m_listNumber) {
    // With prefixMatch the entry must begin the number: for entry "110", "1105" matches but "11"
    // does not.
    if (prefixMatch ? number.compare(0, entry.size(), entry) == 0 : number == entry) return true;
  }
  return false;
}

bool CEmergencyManager::MyInsert(const std::string& number) {
  if (number.empty() || MyFind(number)) return false;
  m_listNumber.push_back(number);
  return true;
}

bool CEmergencyManager::MyRemove(const std::string& number) {
  for (auto it = m_listNumber.begin(); it != m_listNumber.end(); ++it) {
    if (*it == number) {
      m_listNumber.erase(it);
      return true;
    }
  }
  return false;
}

// The pointer leads into the list itself, so don't keep it across a change to the list.
const std::string* CEmergencyManager::MyFind(const std::string& number) const {
  for (const std::string& entry : m_listNumber)
    if (entry == number) return &entry;
  return nullptr;
}

}  // namespace NS_CU
