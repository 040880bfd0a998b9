#pragma once
// Shared set-up of the status and call-feature tests: a fresh root and
// application thread, the stand-ins reset, the status-library singletons
// released, action URLs recorded by event, accounts written under the root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "Sorvel/callforward.h"
#include "Sorvel/dnd.h"
#include "Sorvel/featurecode.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "backlight/backlight_manager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "prelvin/prelvin_test.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/menu/menu_controller.h"
#include "syncserver_double.h"
#include "testkit/bus.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

namespace sorveltest {

// Action-URL events as the requests reached the sender, in order.
inline std::vector<int>& SentEvents() {
  static std::vector<int> events;
  return events;
}

inline bool RecordUrl(const std::string& url) {
  const std::string prefix = "http://au.test/ev";
  SentEvents().push_back(url.compare(0, prefix.size(), prefix) == 0 ? std::atoi(url.c_str() + prefix.size())
                                                                    : -1);
  return true;
}

// Number of 609 notifications since the last clear.
inline std::size_t TopListNotes() { return qyxmsghandler::NotificationCount(PHONESTATE_TOP_LIST_CHANGED); }

// The status list as the GUI reads it, newest first: {id, text}.
struct Shown {
  int id;
  std::string text;
  bool operator==(const Shown& o) const { return id == o.id && text == o.text; }
};
inline void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.id << ", \"" << s.text << "\"}"; }

inline std::vector<Shown> ShownStatuses() {
  TopPhoneStateList list;
  list.m_nCount = 20;
  std::vector<Shown> out;
  if (!NS_CU::CStatusManager::GetInstance()->GetTopStateList(&list)) return out;
  for (const PhoneStateData& d : list.m_data) {
    if (d.m_nId == 0) break;
    out.push_back({d.m_nId, d.m_strText});
  }
  return out;
}

inline bool BacklightNetworkOn() {
  return BackLightManager::GetInstance()->FindItemByType(BACK_LIGHT_NETWORK) >= 0;
}

inline QYX_MsgQueueHelper::msgObject ConfigMsg(unsigned int wParam, int lParam = -1) {
  return QYX_MsgQueueHelper::msgObject(0x10007, wParam, lParam);
}

inline void ReleaseStatusLibrary() {
  NS_CU::CForward::ReleaseInstance();
  NS_CU::CDND::ReleaseInstance();
  NS_CU::CFeatureCode::ReleaseInstance();
  NS_CU::CEmergencyManager::ReleaseInstance();
  NS_CU::CStatusManager::ReleaseInstance();
}

// Forget what the stand-ins, the bus and the doubles recorded so far.
inline void ClearRecords() {
  SentEvents().clear();
  syncserver_double::Reset();
  NS_MENU::CMenuController::ReleaseInstance();
  prelvin_test::Reset();
  qyxmsghandler::NotificationClear();
  tuvane_test::ClearCalls();
  velmora_test::ClearCalls();
}

class SorvelTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    ReleaseStatusLibrary();
    kolbrin_TestReset();
    drimmel_test::Reset();
    tuvane_test::Reset();
    velmora_test::Reset();
    syncserver_double::Install();
    const struct {
      int event;
      const char* key;
    } templates[] = {{18, "AUOpenDnd"},
                     {19, "AUCloseDnd"},
                     {20, "AUOpenAlwaysForward"},
                     {21, "AUCloseAlwaysForward"},
                     {22, "AUOpenBusyForward"},
                     {23, "AUCloseBusyForward"},
                     {24, "AUOpenNoAnswerForward"},
                     {25, "AUCloseNoAnswerForward"},
                     {38, "AUIpChanged"}};
    for (const auto& t : templates)
      kolbrin_TestSetValue(t.key, "http://au.test/ev" + std::to_string(t.event));
    NS_AU::CActionUrl::SetRequestSender(&RecordUrl);
    NS_AU::CActionUrl::GetInstance();
    // No account files under this root: the manager forgets earlier tests'.
    CAccountManager::GetInstance().LoadAllLineAccount();
    ClearRecords();
    qyx::TraceClear();
  }

  void TearDown() override {
    syncserver_double::Remove();
    ReleaseStatusLibrary();
    NS_AU::CActionUrl::ReleaseInstance();
    NS_AU::CActionUrl::SetRequestSender(nullptr);
    backlight_UnInit();
    testkit::BusTest::TearDown();
  }

  // Accounts {id, server}, registered (usable), the first the default; each
  // SIP client thread is a peer recording what it receives (Line(id)).
  void UseAccounts(const std::vector<std::pair<int, std::string>>& accounts) {
    for (const auto& a : accounts) {
      int id = a.first;
      auto set = [&](const char* key, const std::string& value) {
        kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value);
      };
      set("AccountEnable", "1");
      set("AccountDirectIP", "0");
      set("AccountUserName", "user" + std::to_string(id));
      set("AccountSIPServerHost", a.second);
      lines_[id] = std::make_unique<testkit::Peer>("app_Malvek" + std::to_string(id));
    }
    CAccountManager::GetInstance().InitializeObject();
    for (const auto& a : accounts)
      CAccountManager::GetInstance().LineStateChange(a.first, LINE_STATE_REGISTERED, nullptr);
    if (!accounts.empty()) CAccountManager::GetInstance().SetDefaultAccount(accounts.front().first);
    testkit::Pump();
    for (auto& l : lines_) {
      l.second->RunOnPeer([] {});
      l.second->Clear();
    }
    ClearRecords();
  }
  testkit::Peer& UseAccount(int id, const std::string& server) {
    UseAccounts({{id, server}});
    return Line(id);
  }
  testkit::Peer& Line(int id) { return *lines_.at(id); }

  // The short calls (0x40003) a line received since the last clear, as URIs.
  static std::vector<std::string> Invites(testkit::Peer& line) {
    line.RunOnPeer([] {});  // everything posted before is recorded now
    std::vector<std::string> out;
    for (const testkit::PeerMessage& m : line.MessagesWithId(0x40003)) {
      std::string uri = m.extra;
      EXPECT_FALSE(uri.empty());
      if (!uri.empty()) {
        EXPECT_EQ('\0', uri.back()) << "the URI travels with its NUL";
        uri.pop_back();
      }
      out.push_back(uri);
    }
    return out;
  }

  std::map<int, std::unique_ptr<testkit::Peer>> lines_;
};

}  // namespace sorveltest
