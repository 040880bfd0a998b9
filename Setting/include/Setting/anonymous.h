#pragma once
// Anonymous calling and its rejection per line, kept in step with the
// server by feature codes, and auto answer per line with the auto-answer
// icon (status 3) following the default account. A line number is an
// account id. GUI thread only.
#include <string>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// The on and off feature codes of a service: at most 99 characters each.
struct CodeInfo {
  char m_szOnCode[100];
  char m_szOffCode[100];
  CodeInfo() { Reset(); }
  void Reset();
};

struct AnonymousCallData {
  bool m_bAnonymousOn = false;
  bool m_bRejectionOn = false;
  CodeInfo m_anonymousCode;
  CodeInfo m_rejectionCode;
  void Reset() { *this = AnonymousCallData(); }
};

class CAnonymousCallModel {
 public:
  bool IsAnonymousOn(int line) const;
  void SetAnonymousStatus(int line, bool on);
  std::string GetAnonymousOnCode(int line) const;
  void SetAnonymousOnCode(int line, const std::string& code);
  std::string GetAnonymousOffCode(int line) const;
  void SetAnonymousOffCode(int line, const std::string& code);
  bool IsRejectionOn(int line) const;
  void SetRejectionStatus(int line, bool on);
  std::string GetRejectionOnCode(int line) const;
  void SetRejectionOnCode(int line, const std::string& code);
  std::string GetRejectionOffCode(int line) const;
  void SetRejectionOffCode(int line, const std::string& code);
};

class CAnonymousCallController {
 public:
  static CAnonymousCallController* GetInstance() { return qyx::Singleton<CAnonymousCallController>::Get(); }
  static CAnonymousCallController* Peek() { return qyx::Singleton<CAnonymousCallController>::Peek(); }
  static void ReleaseInstance() { qyx::Singleton<CAnonymousCallController>::Release(); }

  bool GetAnonymousCallDataByLineId(AnonymousCallData* data, int line) const;
  // Writes the line and dials the matching code of each service; then
  // broadcasts and notifies 0x10007 (3, line). On every save.
  void SetAnonymousCallDataByLineId(int line, const AnonymousCallData& data);
  bool GetAnonymousCallDataByClickAction(AnonymousCallData* data, const std::string& action) const;
  void SetAnonymousCallDataByClickAction(const std::string& action, const AnonymousCallData& data);
  // 0x849: a line that became usable dials its codes.
  bool MyHandleAccountStatusMessage(QYX_MsgQueueHelper::msgObject& msg);
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  bool MyInit();
  bool MyFinal();

 private:
  friend class qyx::Singleton<CAnonymousCallController>;
  CAnonymousCallController() = default;
  ~CAnonymousCallController() = default;

  void MySendCodes(int line, const AnonymousCallData& data) const;

  CAnonymousCallModel* m_pModel = nullptr;
};

struct AutoAnswerData {
  bool m_bState[4] = {false, false, false, false};
  int m_nCurrentLine = -1;
  void Reset() { *this = AutoAnswerData(); }
  bool operator==(const AutoAnswerData& o) const {
    for (int i = 0; i < 4; ++i)
      if (m_bState[i] != o.m_bState[i]) return false;
    return m_nCurrentLine == o.m_nCurrentLine;
  }
};

constexpr int kAutoAnswerStatusId = 3;
constexpr unsigned int kConfigClassAutoAnswer = 14;

class CAutoAnswerModel {
 public:
  bool GetStatusByLineId(int line) const;
  // Icon for the default account's line, then the key.
  void SetStatusByLineId(int line, bool on);
  // Status 3 while the default account has auto answer on.
  void RefreshStatusIcon() const;
};

class CAutoAnswerController {
 public:
  static CAutoAnswerController* GetInstance() { return qyx::Singleton<CAutoAnswerController>::Get(); }
  static CAutoAnswerController* Peek() { return qyx::Singleton<CAutoAnswerController>::Peek(); }
  static void ReleaseInstance() { qyx::Singleton<CAutoAnswerController>::Release(); }

  // 0x848, and 0x10007 with wParam 14: refresh the icon, true; else false.
  bool OnMyMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool GetAutoAnswerDataByClickAction(AutoAnswerData* data, const std::string& action);
  void SetAutoAnswerDataByClickAction(const std::string& action, const AutoAnswerData& data);
  // No behaviour: true, record unchanged / nothing.
  bool GetAutoAnswerData(AutoAnswerData* data);
  void SetAutoAnswerData(const AutoAnswerData& data);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CAutoAnswerController>;
  CAutoAnswerController();
  ~CAutoAnswerController();

  CAutoAnswerModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
