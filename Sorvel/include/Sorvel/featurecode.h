#pragma once
// Feature codes and emergency numbers.
//
// CFeatureCode sends a feature code (a short dial string that switches a
// server-side feature) as a short call to "sip:<code>@<server>" on one
// account, remembers the call by its call id and hangs it up 1500 ms after
// the host starts its timer. The host routes the timer expiry (0x8113,
// wParam the timer id) to MyOnTimer; this library registers no handler for
// it.
//
// CEmergencyManager holds the emergency numbers of "EmergencyNumberList"
// (read once) and tells whether a dialled number is one of them.
//
// GUI thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "qyx/singleton.h"

// One feature-code call: the account it was sent on (the resolved account,
// also when the code was sent for the default account) and its call id.
struct CodeCallInfo {
  int m_nAccountId;
  int m_nCallId;

  CodeCallInfo() { Reset(); }
  CodeCallInfo(int accountId, int callId) : m_nAccountId(accountId), m_nCallId(callId) {}
  CodeCallInfo(const CodeCallInfo& other) = default;
  void Reset() {
    m_nAccountId = -1;
    m_nCallId = -1;
  }
  CodeCallInfo& operator=(const CodeCallInfo& other) {
    if (this != &other) {
      m_nAccountId = other.m_nAccountId;
      m_nCallId = other.m_nCallId;
    }
    return *this;
  }
  bool operator==(const CodeCallInfo& other) const {
    return m_nAccountId == other.m_nAccountId && m_nCallId == other.m_nCallId;
  }
};

namespace NS_CU {

// A call id: positive, from one generator seeded once per process.
int GetRandNumber();

class CFeatureCode {
 public:
  enum { kHangUpDelayMs = 1500 };

  static CFeatureCode* GetInstance();
  static void ReleaseInstance();

  // Sends code on account lineId (-1: the default account). False, with no
  // record kept, for an empty code, no such account, an account that is not
  // usable or a special one, or when the line's thread took no message.
  bool SendCodeToServer(int lineId, const std::string& code);
  // Arms the hang-up timer of the call; false when no record has that id.
  bool StartTimer(unsigned callId) const;
  // Timer expiry (timer id = wParam of 0x8113): hangs the call up and drops
  // its record. False when the id is no record's timer.
  bool MyOnTimer(std::intptr_t timerId);
  // Call id of the first record of the line (-1: the current default
  // account); 0 when none.
  int GetCallIdByLineId(int lineId) const;

 private:
  CFeatureCode() = default;
  ~CFeatureCode();
  CFeatureCode(const CFeatureCode&) = delete;
  CFeatureCode& operator=(const CFeatureCode&) = delete;

  void MyInit() {}
  void MyFinal();
  bool MyInsert(const CodeCallInfo& info);
  bool MyRemove(const CodeCallInfo& info);
  bool MyIsExists(const CodeCallInfo& info) const;
  bool MyCallIdUsed(int callId) const;

  static CFeatureCode* m_pFeatureCode;
  friend class qyx::Singleton<CFeatureCode>;
  static constexpr auto kSingletonMirror = &m_pFeatureCode;

  std::list<std::unique_ptr<CodeCallInfo>> m_listCall;  // oldest first
};

class CEmergencyManager {
 public:
  static CEmergencyManager* GetInstance();
  static void ReleaseInstance();

  // prefixMatch: the number begins with an entry; otherwise equals one.
  bool IsEmergencyNumber(const std::string& number, bool prefixMatch) const;
  // The entries in configuration order.
  const std::list<std::string>& GetList() const { return m_listNumber; }

 private:
  CEmergencyManager() = default;
  ~CEmergencyManager() = default;
  CEmergencyManager(const CEmergencyManager&) = delete;
  CEmergencyManager& operator=(const CEmergencyManager&) = delete;

  void MyInit();
  void MyFinal() { m_listNumber.clear(); }
  bool MyInsert(const std::string& number);
  bool MyRemove(const std::string& number);
  const std::string* MyFind(const std::string& number) const;

  static CEmergencyManager* m_pManager;
  friend class qyx::Singleton<CEmergencyManager>;
  static constexpr auto kSingletonMirror = &m_pManager;

  std::list<std::string> m_listNumber;
};

}  // namespace NS_CU
