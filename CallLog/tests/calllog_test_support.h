#pragma once
// Shared set-up of the call-history tests: a fresh root with the real
// configuration store, accounts, status library, backlight, LED stand-in and
// directory (with a contact file), and the save timer's expiries handed to
// the model under test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_controller.h"
#include "CallLog/calllog_model.h"
#include "CallLog/calllog_search.h"
#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "backlight/backlight_manager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

namespace calllog_test {

using NS_CALLLOG::CCallLogModel;

inline CallLogAddItemData Call(int type, int born, const std::string& number, const std::string& name = "",
                               const std::string& localUser = "1001",
                               const std::string& localServer = "pbx") {
  CallLogAddItemData d;
  d.m_nType = type;
  d.m_nBornTick = born;
  d.m_nDuration = 10;
  d.m_strLocalSipName = localUser;
  d.m_strLocalSipServer = localServer;
  d.m_strRemoteSipName = number;
  d.m_strRemoteSipServer = "far";
  d.m_strRemoteDisplayName = name;
  return d;
}

struct Contact {
  std::string name;
  std::string office;
  std::string mobile;
};

// The local book's contact file (written before the directory is first used).
inline void WriteContacts(const std::vector<Contact>& contacts) {
  std::string xml = "<root_contact>";
  for (const Contact& c : contacts)
    xml += "<contact display_name=\"" + c.name + "\" office_number=\"" + c.office + "\" mobile_number=\"" +
           c.mobile + "\" group_id_name=\"2\"/>";
  xml += "</root_contact>";
  testkit::WriteFile("/config/data/contact_list.xml", xml);
}

// An account file and a reload of the account list.
inline void WriteAccount(int id, const std::string& user, const std::string& server, int missCallLog = 1) {
  auto set = [id](const char* key, const std::string& value) {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value);
  };
  set("AccountEnable", "1");
  set("AccountUserName", user);
  set("AccountSIPServerHost", server);
  set("AccountMissCallLog", std::to_string(missCallLog));
}
inline void LoadAccounts() { CAccountManager::GetInstance().LoadAllLineAccount(); }
inline void SetAccountState(int id, int state) {
  CAccount* a = CAccountManager::GetInstance().GetAccountByAccountId(id);
  ASSERT_NE(a, nullptr);
  a->SetAccountState(state);
}

// The text of a raised status, "" when it is not raised; raised tells which.
inline std::string StatusText(int id, bool* raised = nullptr) {
  TopPhoneStateList list;
  list.m_nCount = TopPhoneStateList::kMaxEntries;
  Sorvel_GetTopStateList(&list);
  for (const PhoneStateData& d : list.m_data)
    if (d.m_nId == id) {
      if (raised) *raised = true;
      return d.m_strText;
    }
  if (raised) *raised = false;
  return "";
}
inline bool StatusRaised(int id) {
  bool raised = false;
  StatusText(id, &raised);
  return raised;
}
inline bool BacklightLighten() {
  return BackLightManager::GetInstance()->FindItemByType(BACK_LIGHT_LIGHTEN) >= 0;
}

// The model whose save timer the test's 0x8113 handler serves.
inline CCallLogModel*& TimerModel() {
  static CCallLogModel* model = nullptr;
  return model;
}
inline int OnTestTimer(QYX_MsgQueueHelper::msgObject& msg) {
  return TimerModel() ? TimerModel()->HandleTimeoutMessage(msg) : 0;
}

class CallLogTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    tuvane_test::Reset();
    drimmel_test::Reset();
    qyx::TraceClear();
    kolbrin_TestSetValue("HistorySavedSwitch", "1");
    LoadAccounts();
    backlight_Init();
    QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &OnTestTimer);
  }
  void TearDown() override {
    DropModel();
    QyxMsgHandler_UnregisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &OnTestTimer);
    qyx::SetAtomicWriteInterruptForTest(false);
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
    // The book's call-history default may have made the controller.
    NS_CALLLOG::CCallLogController::ReleaseInstance();
    NS_CALLLOG::CBSCallLogController::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    backlight_UnInit();
    testkit::BusTest::TearDown();
  }

  // The model, made and loaded on first use.
  CCallLogModel& Log() {
    if (!model_) {
      model_.reset(new CCallLogModel());
      model_->Init();
      TimerModel() = model_.get();
    }
    return *model_;
  }
  void DropModel() {
    TimerModel() = nullptr;
    model_.reset();
  }
  // A new model over the saved file (the old one goes first).
  CCallLogModel& Reload() {
    DropModel();
    return Log();
  }

  std::vector<CallLogSimpleData> List(int type, int from = 0, int count = 0, int* total = nullptr,
                                      int* result = nullptr) {
    CallLogSimpleListData list;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = count;
    int r = Log().GetLogListByType(&list, type);
    if (result) *result = r;
    if (total) *total = list.m_nTotalCount;
    return std::vector<CallLogSimpleData>(list.m_listData.begin(), list.m_listData.end());
  }
  std::vector<std::string> Names(int type) {
    std::vector<std::string> out;
    for (const auto& r : List(type)) out.push_back(r.m_strDisplayName);
    return out;
  }

  std::unique_ptr<CCallLogModel> model_;
};

}  // namespace calllog_test
