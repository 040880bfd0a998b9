#pragma once
// The URL key (17), which checks its URL on a general worker and shows the
// verdict on its label for five seconds; the zero-touch key (41), which
// opens the zero-touch setup page; the ACD (42) and hot-desking (34) keys,
// which only show a label. Their creators are registered with the factory
// by the library. GUI thread only.
#include <set>
#include <string>

#include "DssKey/dsskey_key.h"
#include "TaskAction/taskaction_callback.h"

// URL (17). A press sends a check request for the value ("http://" put in
// front unless it begins with "http://" or "https://", in any case) and
// answers whether it was started; the key dialog stays open. The verdict
// shows "Net available" (body "OK"), "Net unavailable" ("NOK") or "Net
// unknow" (another body, another status, no answer, time-out) for 5000 ms by
// the key's own thread timer, then the normal label again.
//
// Each press starts its own request. The key holds one reference to each
// request until its result; a key destroyed before (its key file read
// again) kills its timer and releases them, and the results, which the task
// actions then drop undelivered, never reach it.
class CDssKeyURL : public CDssKey, public NS_TA::CTaskActionCallbackBase {
 public:
  // Longest request URL the check carries; a longer one is refused.
  static constexpr std::size_t kMaxRequestUrl = 260;
  static constexpr const char* kRequestFile = "/tmp/DsskeyURL.txt";

  CDssKeyURL() : CDssKey(DT_URL) {}
  ~CDssKeyURL() override;
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False for an empty value, a request URL over kMaxRequestUrl characters
  // (nothing sent), no action or a refused start.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // The key's own timer: the normal label again, true; other ids false.
  bool OnTimer(unsigned timerId) override;
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // Shows text as the label (unmarked) and (re)starts the 5000 ms timer.
  void SetURLState(const char* text);
  // The URL a press requests for the value.
  static std::string RequestUrl(const std::string& value);
  const std::string& GetValue() const { return m_strValue; }
  // Requests sent and not answered yet.
  std::size_t PendingRequests() const { return m_pending.size(); }

 private:
  std::string m_strValue;
  int m_iStatePeriod = 5000;  // its address is the key's thread-timer id
  std::set<NS_TA::CTaskAction*> m_pending;
};

// Zero-touch setup (41): page 111 when no call session exists, answering
// the page's result; false during a call. The key dialog stays open.
class CDssKeyZero : public CDssKey {
 public:
  CDssKeyZero() : CDssKey(DT_ZERO) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
};

// ACD (42): "line" is the account id itself (-1 until a file sets it); the
// record carries it. The value stays with the key. A press does nothing and
// answers true.
class CDssKeyACD : public CDssKey {
 public:
  CDssKeyACD() : CDssKey(DT_ACD) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override { return true; }
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  int GetAccount() const { return m_iAccount; }
  const std::string& GetValue() const { return m_strValue; }

 private:
  int m_iAccount = -1;
  std::string m_strValue;
};

// Hot desking (34): the value stays with the key; a press does nothing and
// answers true.
class CDssKeyHotDesking : public CDssKey {
 public:
  CDssKeyHotDesking() : CDssKey(DT_HOTDESKING) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  bool OnKeyPress() override { return true; }
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  const std::string& GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
};
