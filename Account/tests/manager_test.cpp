// The account manager: loading the account files, the default account, the
// line-state, network, configuration, voice-mail and state-query messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "account_testkit.h"
#include "backlight/backlight_manager.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/ini.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/temp_root.h"
#include "tuvane/tuvane_test.h"

using account_testkit::AccountSpec;
using account_testkit::AccountTest;
using account_testkit::SentUrl;
using account_testkit::Url;
using account_testkit::WriteAccount;

namespace {

// One notification reduced to the three values the tests compare: message id, wParam and lParam.
struct Note {
  unsigned id;
  long w;
  long l;
  bool operator==(const Note& o) const { return id == o.id && w == o.w && l == o.l; }
};
// GoogleTest finds this by argument type and uses it in failure messages. The switch back to
// std::dec keeps the parameters, and later output on the stream, out of hex.
void PrintTo(const Note& n, std::ostream* os) {
  *os << std::hex << "0x" << n.id << std::dec << "(" << n.w << "," << n.l << ")";
}

// The account notifications (0x848, 0x849) since the last call.
std::vector<Note> TakeAccountNotes() {
  // The order of arrival is kept, since the tests compare sequences. The clear drops notifications
  // with other ids too, so a test interested in those must read them before calling this.
  std::vector<Note> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == 0x848 || n.id == 0x849)
      out.push_back({n.id, static_cast<long>(n.wParam), static_cast<long>(n.lParam)});
  qyxmsghandler::NotificationClear();
  return out;
}

// The second value is the state the account leaves, not the one it enters. An account going 4, 2,
// 5 therefore yields Status(id, 4) and then Status(id, 2).
Note Status(int id, int old) { return {0x849, id, old}; }
// The message carries no account id, so the tests ask the manager through DefaultId who the
// default is now. It is also sent when the default is lost.
const Note kDefault = {0x848, 0, 0};

// Gives -1 when there is no default, so a test table can hold that case as a plain number.
int DefaultId() {
  CAccount* d = CAccountManager::GetInstance().GetDefaultAccount();
  return d ? d->GetAccountId() : -1;
}

bool BacklightAccountEvent() {
  return BackLightManager::GetInstance()->FindItemByType(BACK_LIGHT_ACCOUNT) >= 0;
}

}  // namespace

class AccountManagerTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The peer is created after the base SetUp and destroyed before the base TearDown, so it lives
    // only while the bus test environment exists.
    sip_ = std::make_unique<testkit::Peer>("app_Korvast");
  }
  void TearDown() override {
    sip_.reset();
    AccountTest::TearDown();
  }

  CAccountManager& Mgr() { return CAccountManager::GetInstance(); }

  // The files and the saved default must be written before InitializeObject, which reads them.
  // Only the listed accounts are written: a file left by an earlier Start in the same test stays
  // and would be loaded again. The final pump and clears remove the notifications and URLs of the
  // start itself, so each test sees just what its own messages cause.
  void Start(const std::vector<AccountSpec>& accounts, int savedDefault) {
    for (const AccountSpec& a : accounts) WriteAccount(a);
    ASSERT_TRUE(qyxSetRegistryInt("/config/user/user.ini", "Account", "nDefaultAccount", savedDefault));
    ASSERT_TRUE(Mgr().InitializeObject());
    testkit::Pump();
    qyxmsghandler::NotificationClear();
    account_testkit::ClearActionUrls();
  }

  // Posts a message to the application thread as the SIP side does and
  // processes it there.
  void Deliver(unsigned id, long w, long l, const std::string& extra = std::string()) {
    ASSERT_EQ(1, sip_->PostFrom(testkit::AppThreadHandle(), id, w, l, extra));
    testkit::Pump();
  }

  // A synchronous send from the SIP side, answered on the application thread.
  long Query(unsigned id, long w) {
    // The send blocks until the application thread answers, and the test itself runs that thread's
    // messages. The send therefore goes to another thread while this one pumps; sent from here, it
    // would wait for an answer that nobody could give.
    auto reply =
        std::async(std::launch::async, [&] { return sip_->SendFrom(testkit::AppThreadHandle(), id, w, 0); });
    EXPECT_TRUE(testkit::PumpUntil(
        [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    return static_cast<long>(reply.get());
  }

  std::unique_ptr<testkit::Peer> sip_;
};

// The limit of five applies in search order, where sipAccount12 comes before sipAccount3, while
// the resulting list is sorted by id. With direct IP allowed, 0, 1, 12, 3 and 5 fill the list and
// 6 and 7 are left out. With it refused, 3 takes no place and 6 moves in. Account 1 is disabled
// and account 3 is direct IP, so neither is asked for its state.
TEST_F(AccountManagerTest, KeepsAtMostFiveRecordsInIdOrderAndAsksUsableOnesForTheirState) {
  struct Case {
    int allowDirectIP;
    std::vector<int> kept;
    std::vector<int> asked;  // got 0x40002
  } cases[] = {
      // Search order sipAccount0, 1, 12, 3, 5, 6, 7: the first five loadable.
      {1, {0, 1, 3, 5, 12}, {0, 5, 12}},
      // The direct-IP account is refused and does not count.
      {0, {0, 1, 5, 6, 12}, {0, 5, 6, 12}},
  };
  const std::vector<int> ids = {0, 1, 3, 5, 6, 7, 12};
  for (const Case& c : cases) {
    SCOPED_TRACE("EnableDirectIPCall " + std::to_string(c.allowDirectIP));
    // The peers must exist before Start, because the state requests are posted during the load.
    // The map is rebuilt for each case, so messages of the first case cannot be counted in the
    // second.
    std::map<int, std::unique_ptr<testkit::Peer>> lines;
    for (int id : ids) lines[id] = std::make_unique<testkit::Peer>("app_Malvek" + std::to_string(id));
    kolbrin_TestSetValue("EnableDirectIPCall", std::to_string(c.allowDirectIP));
    Start({{0, "a0", "pbx"},
           {1, "a1", "pbx", 0},
           {3, "ip", "", 1, 1},
           {5, "a5", "pbx"},
           {6, "a6", "pbx"},
           {7, "a7", "pbx"},
           {12, "a12", "pbx"}},
          0);

    std::list<CAccount> all;
    Mgr().GetAccountList(all, false);
    std::vector<int> got;
    for (const CAccount& a : all) got.push_back(a.GetAccountId());
    EXPECT_EQ(c.kept, got);

    // The loop covers the accounts that were not loaded as well, to show that their lines receive
    // no request.
    for (int id : ids) {
      lines[id]->RunOnPeer([] {});  // everything posted before is recorded now
      bool asked = std::find(c.asked.begin(), c.asked.end(), id) != c.asked.end();
      std::vector<testkit::PeerMessage> m = lines[id]->MessagesWithId(0x40002);
      ASSERT_EQ(asked ? 1u : 0u, m.size()) << "account " << id;
      if (asked) {
        EXPECT_EQ(id, m[0].wParam);
        EXPECT_EQ(0, m[0].lParam);
      }
    }
  }
}

TEST_F(AccountManagerTest, NoAccountFilesWarnsAndKeepsTheListEmpty) {
  // InitializeObject succeeds even with nothing to load, so the empty list shows only in the
  // count, the null account and the trace.
  ASSERT_TRUE(Mgr().InitializeObject());
  EXPECT_EQ(0, Mgr().GetAccountNum(false));
  EXPECT_EQ(nullptr, Mgr().GetUsableAccount(false));
  EXPECT_TRUE(qyx::TraceContains("Can't find any account file, please check it!"));
}

TEST_F(AccountManagerTest, LineStateScenarios) {
  enum Kind { Report, Unplug, Plug, Network };
  // The first three members are the action, with id and state used by Report alone. The others are
  // what must hold after it: the notifications in order, the default account and the action URLs.
  struct Step {
    Kind kind;
    int id;
    int state;
    std::vector<Note> notes;
    int defaultId;
    std::vector<SentUrl> urls;
  };
  struct Scenario {
    const char* name;
    int savedDefault;
    std::vector<Step> steps;
  };
  // Event 2 goes with a successful registration and event 4 with a failed one, as the reports of
  // state 2 and 3 below show.
  const SentUrl on0 = Url(2, "a0", "pbx0"), on1 = Url(2, "a1", "pbx1");
  const SentUrl failed0 = Url(4, "a0", "pbx0"), failed1 = Url(4, "a1", "pbx1");
  // In the tables an enabled account starts in state 4, is 2 when registered, 3 when failed and 5
  // when it is the default. A takeover shows all moves: in the second scenario account 1 goes 3 to
  // 2, account 0 drops from 5 to 2, account 1 rises from 2 to 5, and then the default change is
  // announced. A report for the unknown id 9 changes nothing. With the cable out, even a report of
  // 2 counts as a failure: the state becomes 3 and event 4 is sent.
  const Scenario scenarios[] = {
      {"saved default registers first and stays default",
       1,
       {{Report, 1, 2, {Status(1, 4), Status(1, 2), kDefault}, 1, {on1}},
        {Report, 0, 2, {Status(0, 4)}, 1, {on0}}}},
      {"saved default fails while another is default",
       1,
       {{Report, 0, 2, {Status(0, 4), Status(0, 2), kDefault}, 0, {on0}},
        {Report, 1, 3, {Status(1, 4)}, 0, {failed1}},
        // The saved default registers: it takes over.
        {Report, 1, 2, {Status(1, 3), Status(0, 5), Status(1, 2), kDefault}, 1, {on1}}}},
      {"default fails, the next usable account takes over",
       0,
       {{Report, 0, 2, {Status(0, 4), Status(0, 2), kDefault}, 0, {on0}},
        {Report, 1, 2, {Status(1, 4)}, 0, {on1}},
        {Report, 0, 3, {Status(0, 5), Status(1, 2), kDefault}, 1, {failed0}},
        {Report, 9, 2, {}, 1, {}}}},
      {"cable unplugged",
       0,
       {{Unplug, 0, 0, {}, -1, {}},
        {Report, 0, 2, {Status(0, 4)}, -1, {failed0}},
        {Plug, 0, 0, {}, -1, {}},
        {Report, 0, 2, {Status(0, 3), Status(0, 2), kDefault}, 0, {on0}},
        {Unplug, 0, 0, {}, 0, {}},
        {Network, 0, 0, {Status(0, 5), Status(1, 4), kDefault}, -1, {}}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Puts the cable back to its reset state, so a scenario that unplugs it cannot affect the next
    // one. Start then initializes the same manager instance again.
    drimmel_test::Reset();
    Start({{0, "a0", "pbx0"}, {1, "a1", "pbx1"}}, s.savedDefault);
    int n = 0;
    for (const Step& step : s.steps) {
      SCOPED_TRACE("step " + std::to_string(++n));
      switch (step.kind) {
        case Report:
          Deliver(0x10006, step.id, step.state);
          break;
        case Unplug:
          // Changing the cable sends no message by itself. The manager keeps its default until the
          // Network step delivers 0x2001, which is why the unplug step in the last scenario still
          // expects account 0.
          drimmel_test::SetCableConnected(false);
          break;
        case Plug:
          drimmel_test::SetCableConnected(true);
          break;
        case Network:
          Deliver(0x2001, 0, 0);
          break;
      }
      EXPECT_EQ(step.notes, TakeAccountNotes());
      EXPECT_EQ(step.defaultId, DefaultId());
      // URLs are cleared after every step, so each row lists only its own. The loss of the network
      // moves the states but reports no URL.
      EXPECT_EQ(step.urls, account_testkit::ActionUrls());
      account_testkit::ClearActionUrls();
      if (step.kind == Report || step.kind == Network) {
        // Lamp and backlight event: on exactly while no account is usable.
        bool none = Mgr().GetUsableAccount(false) == nullptr;
        EXPECT_EQ(none, tuvane_test::EventOn(7));
        EXPECT_EQ(none, BacklightAccountEvent());
      }
    }
  }
}

TEST_F(AccountManagerTest, StatesFileAndStateQuery) {
  Start({{0, "a0", "pbx"}, {1, "a1", "pbx"}}, 0);
  Deliver(0x10006, 0, 2);
  Deliver(0x10006, 1, 3);
  Deliver(0x30005, 0, 0);
  // The states are joined in id order: account 0 is registered and default (5), account 1 has
  // failed (3).
  EXPECT_EQ("5,3", qyxGetProfileString("/tmp/tmpAllAccountState", "Account", "strAllState", "none"));
  EXPECT_EQ(5, Query(0x30006, 0));
  EXPECT_EQ(3, Query(0x30006, 1));
  // An id without a record answers -1, which is not one of the account states.
  EXPECT_EQ(-1, Query(0x30006, 7));

  // Records 0 and 2: the record with id 2 lies beyond n = 2.
  std::remove(testkit::Real("/config/user/voip/sipAccount1.cfg").c_str());
  Start({{0, "a0", "pbx"}, {2, "a2", "pbx"}}, 0);
  Deliver(0x10006, 0, 2);
  Deliver(0x30005, 0, 0);
  // The file has one place for each id from 0 up to the number of records. With two records these
  // are ids 0 and 1: id 1 has no record and leaves its place empty, and id 2 gets none. The query
  // below goes by id, so it still finds account 2.
  EXPECT_EQ("5,", qyxGetProfileString("/tmp/tmpAllAccountState", "Account", "strAllState", "none"));
  EXPECT_EQ(4, Query(0x30006, 2));
  EXPECT_EQ(-1, Query(0x30006, 1));
}

TEST_F(AccountManagerTest, ReloadedDefaultStaysTheDefault) {
  testkit::Peer line0("app_Malvek0");
  Start({{0, "a0", "pbx"}, {1, "a1", "pbx"}}, 0);
  Deliver(0x10006, 0, 2);
  ASSERT_EQ(0, DefaultId());
  // Waits until the peer has recorded the request sent by Start, so that Clear removes it and the
  // wait further down can only be met by the reload.
  line0.RunOnPeer([] {});
  line0.Clear();
  TakeAccountNotes();

  // The configuration of the default account changes: its record is
  // replaced and asked for its state.
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", 0), "renamed");
  // The first parameter, 3, selects the account configuration and the second is the account id.
  Deliver(0x10007, 3, 0);
  ASSERT_TRUE(line0.WaitForCount(0x40002, 1));
  CAccount* reloaded = Mgr().GetDefaultAccount();
  ASSERT_NE(nullptr, reloaded);
  EXPECT_EQ("renamed", reloaded->GetUserName());
  // The new record starts again at 4 although it is still the default. Its next registration
  // therefore counts as a fresh log-on and sends event 2.
  EXPECT_EQ(4, reloaded->GetAccountState());

  account_testkit::ClearActionUrls();
  Deliver(0x10006, 0, 2);
  EXPECT_EQ(0, DefaultId());
  EXPECT_EQ(5, Mgr().GetAccountByAccountId(0)->GetAccountState());
  // The reload's initial state, then registered, then default; no change of
  // default is announced.
  std::vector<Note> want = {Status(0, 4), Status(0, 4), Status(0, 2)};
  EXPECT_EQ(want, TakeAccountNotes());
  std::vector<SentUrl> urls = {Url(2, "renamed", "pbx")};
  EXPECT_EQ(urls, account_testkit::ActionUrls());

  // The default's file is removed: the reload leaves no default.
  std::remove(testkit::Real("/config/user/voip/sipAccount0.cfg").c_str());
  kolbrin_TestReset();
  // With its file gone the record is dropped and the loss is announced once, without another
  // account taking over: account 1 has not registered yet.
  Deliver(0x10007, 3, 0);
  EXPECT_EQ(nullptr, Mgr().GetAccountByAccountId(0));
  EXPECT_EQ(-1, DefaultId());
  EXPECT_EQ(std::vector<Note>{kDefault}, TakeAccountNotes());
  // Account 1 becomes the default although the saved id is still 0, because there is no default to
  // keep.
  Deliver(0x10006, 1, 2);
  EXPECT_EQ(1, DefaultId());
}

TEST_F(AccountManagerTest, DirectIPAccountSkippedAtStartLoadsOnConfigChange) {
  Start({{0, "a0", "pbx"}, {4, "ip", "", 1, 1}}, 0);
  EXPECT_EQ(nullptr, Mgr().GetAccountByAccountId(4));
  // A change message for a single account loads the direct-IP record even while such calls are
  // switched off. The switch is checked again in GetDirectIPAccount at each call, so turning it on
  // is enough and no reload is needed.
  Deliver(0x10007, 3, 4);
  ASSERT_NE(nullptr, Mgr().GetAccountByAccountId(4));
  EXPECT_EQ(nullptr, Mgr().GetDirectIPAccount());  // direct-IP calls are not allowed
  kolbrin_TestSetValue("EnableDirectIPCall", "1");
  EXPECT_EQ(4, Mgr().GetDirectIPAccount()->GetAccountId());
  // Other configuration classes are not the accounts'.
  Deliver(0x10007, 9, 0);
  EXPECT_NE(nullptr, Mgr().GetAccountByAccountId(0));
}

TEST_F(AccountManagerTest, VoiceMailCounts) {
  Start({{0, "a0", "pbx"}, {1, "a1", "pbx"}}, 0);
  // Collects the wParam of the voice-mail notifications. It is neither the account id nor the
  // count: account 1 gives 1 with two unread messages and 0 with none.
  auto voiceMail = [] {
    std::vector<long> out;
    for (const auto& n : qyxmsghandler::NotificationSnapshot())
      if (n.id == 0x84A) out.push_back(static_cast<long>(n.wParam));
    qyxmsghandler::NotificationClear();
    return out;
  };
  // The unread count comes from lParam, so the -1 in the first int must show up nowhere.
  int counts[2] = {-1, 6};  // the read count is the int at byte offset 4
  Deliver(0xA000F, 1, 2, std::string(reinterpret_cast<const char*>(counts), sizeof counts));
  EXPECT_EQ(2u, Mgr().GetAccountByAccountId(1)->GetUnReadVoiceMailCount());
  EXPECT_EQ(6u, Mgr().GetAccountByAccountId(1)->GetReadedVoiceMailCount());
  EXPECT_EQ(std::vector<long>{1}, voiceMail());
  // A message without extra data sets the read count back to 0 instead of keeping the earlier 6.
  Deliver(0xA000F, 1, 0);
  EXPECT_EQ(0u, Mgr().GetAccountByAccountId(1)->GetReadedVoiceMailCount());
  EXPECT_EQ(std::vector<long>{0}, voiceMail());
  // Account 8 does not exist, so no notification may follow.
  Deliver(0xA000F, 8, 3);
  EXPECT_TRUE(voiceMail().empty());
}

TEST_F(AccountManagerTest, SaveDefaultAccount) {
  Start({{0, "a0", "pbx"}, {1, "a1", "pbx"}}, 0);
  // Both accounts register, which leaves account 0 as default in state 5 and account 1 in state 2.
  Deliver(0x10006, 0, 2);
  Deliver(0x10006, 1, 2);
  TakeAccountNotes();
  Mgr().SaveDefaultAccount(0);  // the saved id: written, nothing else
  EXPECT_EQ(0, qyxGetRegistryInt("/config/user/user.ini", "Account", "nDefaultAccount", -1));
  EXPECT_TRUE(TakeAccountNotes().empty());
  Mgr().SaveDefaultAccount(1);
  EXPECT_EQ(1, qyxGetRegistryInt("/config/user/user.ini", "Account", "nDefaultAccount", -1));
  EXPECT_EQ(1, DefaultId());
  // The old default steps down before the new one rises: account 0 leaves 5, account 1 leaves 2,
  // then the change is announced.
  std::vector<Note> want = {Status(0, 5), Status(1, 2), kDefault};
  EXPECT_EQ(want, TakeAccountNotes());
  // The former default is still registered, so it returns to 2 and stays usable.
  EXPECT_EQ(2, Mgr().GetAccountByAccountId(0)->GetAccountState());
}

TEST_F(AccountManagerTest, LookupsByNames) {
  Start({{0, "a0", "pbx0"}, {1, "a1", "pbx1"}}, 0);
  EXPECT_EQ(1, Mgr().GetAccountByServerName("pbx1")->GetAccountId());
  EXPECT_EQ(0, Mgr().GetAccountBySIPName("a0")->GetAccountId());
  EXPECT_EQ(1, Mgr().GetAccountByFullName("a1@pbx1")->GetAccountId());
  // User and server must belong to the same record; a name mixed from two accounts finds none.
  EXPECT_EQ(nullptr, Mgr().GetAccountByFullName("a1@pbx0"));
  // The lookup reads the user name at byte 100 and the server at byte 200. The zero fill ends both
  // strings and leaves the first 100 bytes empty.
  char info[300] = {0};
  std::strcpy(info + 100, "a1");
  std::strcpy(info + 200, "pbx1");
  EXPECT_EQ(1, Mgr().GetAccountByUserInfo(reinterpret_cast<sipua_user_info_t*>(info))->GetAccountId());
  EXPECT_EQ(nullptr, Mgr().GetAccountByUserInfo(nullptr));
}
