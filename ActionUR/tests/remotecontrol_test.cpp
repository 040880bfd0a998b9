// Remote control: the command interpreter behind message 0x30017, driven
// through the real bus (a peer thread, another process) and directly.
#include "ActionUR/remotecontrol.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "Setting/voicemail.h"
#include "backlight/backlight.h"
#include "backlight/backlight_manager.h"
#include "drimmel/drimmel_test.h"
#include "hespar/hespar_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/msgqueue.h"
#include "qyx/msgtest.h"
#include "qyx/trace.h"
#include "remotecontrol_services_double.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

extern char** environ;

namespace {

using hespar_test::KeyEvent;
using NS_AU::CActionUri;

const int kOk = 0x1000004;

// Press and release of each key, in order.
std::vector<KeyEvent> Presses(const std::vector<int>& keys) {
  std::vector<KeyEvent> out;
  for (int k : keys) {
    out.push_back({k, true});
    out.push_back({k, false});
  }
  return out;
}

std::vector<int> Digits(const std::string& s) {
  std::vector<int> out;
  for (char c : s) out.push_back(c);
  return out;
}

std::vector<std::vector<std::string>> CallsOf(const std::string& function) {
  std::vector<std::vector<std::string>> out;
  for (const standin::Call& c : velmora_test::CallsOf(function)) out.push_back(c.args);
  return out;
}

bool TalkEvent() { return BackLightManager::GetInstance()->FindItemByType(BACK_LIGHT_TALK) >= 0; }

class RemoteControlTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    drimmel_test::Reset();
    hespar_test::Reset();
    velmora_test::Reset();
    backlight_Init();
    CAccountManager::GetInstance().LoadAllLineAccount();  // no accounts
    remotecontrol_double::Install();
    ASSERT_TRUE(ActionUr_Init());
    qyx::TraceClear();
  }
  void TearDown() override {
    ActionUr_Final();
    remotecontrol_double::Remove();
    NS_AU::CActionUrl::ReleaseInstance();
    backlight_UnInit();
    testkit::BusTest::TearDown();
  }

  // Accounts 0 and 1 registered; 0 becomes the default.
  void StartAccounts(const std::vector<std::pair<std::string, std::string>>& users) {
    for (std::size_t id = 0; id < users.size(); ++id) {
      int i = static_cast<int>(id);
      ASSERT_TRUE(
          kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", i), "1")));
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", i), users[id].first);
      kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", i), users[id].second);
    }
    CAccountManager& m = CAccountManager::GetInstance();
    ASSERT_TRUE(m.InitializeObject());
    for (std::size_t id = 0; id < users.size(); ++id)
      m.LineStateChange(static_cast<int>(id), LINE_STATE_REGISTERED, nullptr);
    ASSERT_NE(nullptr, m.GetDefaultAccount());
    ASSERT_EQ(0, m.GetDefaultAccount()->GetAccountId());
    velmora_test::ClearCalls();
  }

  // Posts a request from a peer thread of this process and processes it.
  int Post(testkit::Peer& from, const std::string& text) {
    int rc = from.PostFrom(testkit::AppThreadHandle(), NS_AU::REMOTE_CONTROL_MSG, 0, 0, text);
    testkit::Pump();
    return rc;
  }

  // Posts a request from a separate process; its exit status.
  int PostFromProcess(const std::string& text) {
    std::string path = REMOTECONTROL_SENDER;
    std::vector<char*> argv = {&path[0], const_cast<char*>("app_Velmora"), const_cast<char*>(text.c_str()),
                               nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

TEST_F(RemoteControlTest, CommandWords) {
  struct Case {
    std::string text;
    bool result;
    std::vector<KeyEvent> keys;
    std::vector<std::string> services;
  } cases[] = {
      {"key=OK", true, Presses({kOk}), {}},
      {"key=123#", true, Presses(Digits("123#")), {}},
      {"key=123POUND", true, Presses(Digits("123#")), {}},
      // The scan meets the space: "12" is no command, only OK is pressed.
      {"key=12 OK", true, Presses({kOk}), {}},
      // A "~" (OK) ends a digit run; what follows it is dropped.
      {"key=12OK34", true, Presses({'1', '2', kOk}), {}},
      {"key=  F1 VOLUME_UP  ", true, Presses({0x1000030, 0x100003E}), {}},
      {"key=ANSWER HOLD CANCEL", true, Presses({0x2000100, 0x1000043, 0x100003C}), {}},
      // Only the first 32 of 40 digits.
      {"key=" + std::string(20, '1') + std::string(20, '2'),
       true,
       Presses(Digits(std::string(20, '1') + std::string(12, '2'))),
       {}},
      // Without "key=" the whole text counts, untrimmed.
      {"UP DOWN", true, Presses({0x1000013, 0x1000015}), {}},
      // Line and memory keys press the real programmable keys (see
      // ProgrammableKeys).
      // The message key goes to the settings library (see MessageKey).
      {"key=MSG", true, {}, {}},
      {"key=DNDOn", true, {}, {"DndOn(0,1)"}},
      {"key=DNDOff", true, {}, {"DndOff(0,1)"}},
      // Unknown words, lower case, operations 6/7 without a target, L5, D19.
      {"key=ok pound FOO ATrans BTrans L5 D19 D0", true, {}, {}},
      {"", false, {}, {}},
  };
  testkit::Peer mgmt("app_Mgmt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hespar_test::Reset();
    remotecontrol_double::ClearCalls();
    ASSERT_EQ(1, Post(mgmt, c.text));
    EXPECT_EQ(c.keys, hespar_test::SentKeys());
    EXPECT_EQ(c.services, remotecontrol_double::Calls());
    if (c.text.compare(0, 4, "key=") != 0) {
      EXPECT_EQ(c.result, CActionUri::GetInstance()->DoCmd(c.text));
    }
  }
}

TEST_F(RemoteControlTest, ProgrammableKeysArePressedByTheirNumbers) {
  // Speed-dial keys on line keys 1 and 4 and memory keys 1, 3 and 18; every
  // other key is unused and a press of it does nothing.
  std::string line, mem;
  for (int i = 0; i < 4; ++i)
    line += (i == 0 || i == 3) ? "<item type=\"13\"><itemdata value=\"10" + std::to_string(i) + "\"/></item>"
                               : "<item type=\"0\"><itemdata/></item>";
  for (int i = 0; i < 18; ++i)
    mem += (i == 0 || i == 2 || i == 17)
               ? "<item type=\"13\"><itemdata value=\"20" + std::to_string(i) + "\"/></item>"
               : "<item type=\"0\"><itemdata/></item>";
  testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey>" + line + "</dsskey>");
  testkit::WriteFile(kDssKeyMemKeyFile, "<dsskey>" + mem + "</dsskey>");
  CDssKeyManager* keys = GetDsskeyManagerInstance();
  keys->Init();
  testkit::Pump();
  auto pressed = [&](const std::string& command) {
    velmora_test::ClearCalls();
    testkit::Peer mgmt("app_Mgmt");
    EXPECT_EQ(1, Post(mgmt, command));
    std::vector<std::string> out;
    for (const standin::Call& c : velmora_test::CallsOf("talkLogic_CallOut(key)"))
      out.push_back(c.args.at(0));
    return out;
  };
  auto key = [&](int arrayIndex) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(keys->GetDsskeyByArrayIndex(arrayIndex)));
    return std::string(text);
  };
  // Memory keys are array indexes 0-17, line keys 18-21.
  EXPECT_EQ((std::vector<std::string>{key(18), key(21), key(0), key(2), key(17)}),
            pressed("key=L1 L4 D1 D3 D18"));
  EXPECT_TRUE(pressed("key=L2 L3 D2 D17").empty());
  EXPECT_TRUE(pressed("key=L5 D19 D0").empty());
}

TEST_F(RemoteControlTest, MessageKeyCallsTheDefaultAccountsVoiceMail) {
  // The settings library's message key: the voice mail of the first
  // registered default account, through the main program's settings screens.
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 0), "1");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", 0), "1001");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", 0), "pbx");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 1), "1");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", 1), "1002");
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", 1), "pbx");
  CAccountManager::GetInstance().LoadAllLineAccount();
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
  CAccountManager::GetInstance().GetAccountByAccountId(1)->SetAccountState(5);
  velmora_test::ClearCalls();
  testkit::Peer mgmt("app_Mgmt");
  ASSERT_EQ(1, Post(mgmt, "key=MSG"));
  const auto calls = velmora_test::CallsOf("SettingUI_VoiceMailCallOut");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(std::vector<std::string>{"1"}, calls[0].args);
  NS_SETTING::CVoiceMailController::ReleaseInstance();
}

TEST_F(RemoteControlTest, CommandWordsThroughTheBus) {
  // The same interpreter behind 0x30017: "key=" is found and trimmed here.
  testkit::Peer mgmt("app_Mgmt");
  ASSERT_EQ(1, Post(mgmt, "key=  123POUND  "));
  EXPECT_EQ(Presses(Digits("123#")), hespar_test::SentKeys());
  EXPECT_TRUE(TalkEvent());
  hespar_test::Reset();
  ASSERT_EQ(1, Post(mgmt, "x key=OK"));
  EXPECT_EQ(Presses({kOk}), hespar_test::SentKeys());
}

TEST_F(RemoteControlTest, DndSwitchesOnlyWhenTheObjectExists) {
  remotecontrol_double::SetDndExists(false);
  EXPECT_TRUE(CActionUri::GetInstance()->DoCmd("DNDOn"));
  EXPECT_TRUE(remotecontrol_double::Calls().empty());
  EXPECT_TRUE(qyx::TraceContains("DND not available"));
}

TEST_F(RemoteControlTest, Transfers) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> attended, blind;
    std::vector<KeyEvent> keys;
  } cases[] = {
      {"ATrans=2001", {{"2001"}}, {}, {}},
      {"BTrans=2001", {}, {{"2001"}}, {}},
      // The target is taken as given, "OK" included.
      {"BTrans=OK@pbx", {}, {{"OK@pbx"}}, {}},
      // No target: nothing is transferred; the words are read as usual.
      {"ATrans=", {}, {}, {}},
      // Another command before "=" is no transfer.
      {"F1=2", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    velmora_test::ClearCalls();
    hespar_test::Reset();
    EXPECT_TRUE(CActionUri::GetInstance()->DoCmd(c.text));
    EXPECT_EQ(c.attended, CallsOf("talkLogic_AttendedTransfer"));
    EXPECT_EQ(c.blind, CallsOf("talkLogic_BlindTransfer"));
    EXPECT_EQ(c.keys, hespar_test::SentKeys());
  }
  qyx::TraceClear();
  EXPECT_TRUE(CActionUri::GetInstance()->DoCmd("XTrans=2001 F2"));
  EXPECT_TRUE(qyx::TraceContains("---------------code not found"));
  EXPECT_EQ(Presses({0x1000031}), hespar_test::SentKeys());
  EXPECT_TRUE(CallsOf("talkLogic_AttendedTransfer").empty());
}

TEST_F(RemoteControlTest, NumberCalls) {
  StartAccounts({{"1001", "pbx.test"}, {"1002", "other.test"}, {"BOOK", "pbx.test"}});
  remotecontrol_double::SetContactName("555", "Alice");
  struct Case {
    std::string text;
    std::vector<std::string> call;  // number, name, account id
  } cases[] = {
      // "@pbx.test" names no account: the talk logic chooses.
      {"number=200", {"200", "", "-1"}},
      {"number=300&outgoing_uri=1001", {"300", "", "0"}},
      {"number=300&outgoing_uri=1002@other.test", {"300", "", "1"}},
      {"number=555", {"555", "Alice", "-1"}},
      // "OK" and "POUND" stay as they are in a number call.
      {"number=100&outgoing_uri=BOOK", {"100", "", "2"}},
      {"number=OK1POUND&outgoing_uri=BOOK@pbx.test", {"OK1POUND", "", "2"}},
      // Other words around the call still work.
      {"number=7&outgoing_uri=1001 OK", {"7", "", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    velmora_test::ClearCalls();
    EXPECT_TRUE(CActionUri::GetInstance()->DoCmd(c.text));
    EXPECT_EQ(std::vector<std::vector<std::string>>{c.call}, CallsOf("talkLogic_CallOut"));
  }
  EXPECT_TRUE(TalkEvent());
  // Neither the numbers nor the addresses are traced.
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot()) {
    EXPECT_EQ(std::string::npos, r.text.find("OK1POUND")) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find("BOOK@")) << r.text;
  }
  // An empty number calls nobody.
  velmora_test::ClearCalls();
  EXPECT_TRUE(CActionUri::GetInstance()->DoCmd("number=&outgoing_uri=1001"));
  EXPECT_TRUE(CallsOf("talkLogic_CallOut").empty());
}

TEST_F(RemoteControlTest, NumberCallWithoutDefaultAccountLeavesTheUriAsGiven) {
  EXPECT_TRUE(CActionUri::GetInstance()->DoCmd("number=200&outgoing_uri=1001"));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"200", "", "-1"}}), CallsOf("talkLogic_CallOut"));
}

TEST_F(RemoteControlTest, Redial) {
  struct Case {
    std::string number, server, name;
    std::vector<std::vector<std::string>> call;
  } cases[] = {
      {"", "pbx", "", {}},
      {"300", "", "", {{"300", "300", "-1"}}},
      {"300", "pbx", "", {{"300@pbx", "300", "-1"}}},
      {"555", "pbx", "Alice", {{"555@pbx", "Alice", "-1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + "@" + c.server);
    velmora_test::ClearCalls();
    kolbrin_TestSetValue("RedialNumber", c.number);
    kolbrin_TestSetValue("RedialServer", c.server);
    if (!c.name.empty()) remotecontrol_double::SetContactName(c.number, c.name);
    EXPECT_TRUE(CActionUri::GetInstance()->DoCmd("RD"));
    EXPECT_EQ(c.call, CallsOf("talkLogic_CallOut"));
  }
}

TEST_F(RemoteControlTest, RebootAndAutoProvisioningAreHandedToTheDevice) {
  testkit::Peer pentrow("Pentrow");
  testkit::Peer mgmt("app_Mgmt");
  ASSERT_EQ(1, Post(mgmt, "key=Reboot"));
  EXPECT_EQ(1, drimmel_test::RebootCount());
  ASSERT_EQ(1u, drimmel_test::CallsOf("sysreboot").size());
  EXPECT_EQ(std::vector<std::string>{"1"}, drimmel_test::CallsOf("sysreboot")[0].args);

  ASSERT_EQ(1, Post(mgmt, "key=AutoP"));
  ASSERT_TRUE(pentrow.WaitForCount(NS_AU::REMOTE_CONTROL_AUTOP_MSG, 1));
  testkit::PeerMessage m = pentrow.MessagesWithId(NS_AU::REMOTE_CONTROL_AUTOP_MSG)[0];
  EXPECT_EQ(0, m.wParam);
  EXPECT_EQ(0, m.lParam);
  EXPECT_EQ(1, drimmel_test::RebootCount());
}

TEST_F(RemoteControlTest, RequestFromAProcessOfThePhoneUserIsCarriedOut) {
  ASSERT_EQ(0, PostFromProcess("key=Reboot F1"));
  ASSERT_TRUE(testkit::PumpUntil([] { return drimmel_test::RebootCount() == 1; }));
  EXPECT_EQ(Presses({0x1000030}), hespar_test::SentKeys());
}

TEST_F(RemoteControlTest, RequestFromAnotherUserChangesNothing) {
  // The bus takes the peer's credentials from the socket; here the phone's
  // user is made another one, so this process's own uid counts as foreign.
  qyx::SetMsgAllowedPeerUid(getuid() + 1);
  EXPECT_EQ(1, PostFromProcess("key=Reboot F1 DNDOn"));
  testkit::Pump();
  EXPECT_EQ(0, drimmel_test::RebootCount());
  EXPECT_TRUE(hespar_test::SentKeys().empty());
  EXPECT_TRUE(remotecontrol_double::Calls().empty());
  EXPECT_FALSE(qyx::TraceContains("Reboot F1"));
}

// The remote control's own check, behind the bus's: a request the bus
// delivered is carried out only when it came from a thread of this process
// or from a process of the phone's own user.
TEST_F(RemoteControlTest, ItsOwnSenderCheckRefusesForeignSendersTheBusLetThrough) {
  struct Case {
    const char* what;
    bool remote;
    pid_t pid;
    uid_t uid;
    bool carriedOut;
  };
  const Case cases[] = {
      {"another user's process", true, getpid() + 1, getuid() + 1, false},
      {"root's process", true, getpid() + 1, 0, getuid() == 0},
      {"the phone user's process", true, getpid() + 1, getuid(), true},
      {"a thread of another process", false, getpid() + 1, getuid(), false},
      {"a thread of this process", false, getpid(), getuid(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drimmel_test::Reset();
    hespar_test::Reset();
    qyx::TraceClear();
    const std::string text = "key=Reboot 1234";
    QYX_MsgQueueHelper::msgObject msg(NS_AU::REMOTE_CONTROL_MSG, 0, 0, static_cast<int>(text.size()),
                                      text.data());
    QYX_MsgQueueHelper::msgSender sender;
    sender.remote = c.remote;
    sender.pid = c.pid;
    sender.uid = c.uid;
    sender.gid = getgid();
    qyx::SetMsgSenderForTest(msg, sender);
    EXPECT_EQ(c.carriedOut ? 1 : 0, CActionUri::OnMessage(msg));
    EXPECT_EQ(c.carriedOut ? 1 : 0, drimmel_test::RebootCount());
    if (!c.carriedOut) {
      EXPECT_TRUE(hespar_test::SentKeys().empty());
      EXPECT_TRUE(qyx::TraceContains("refused"));
      EXPECT_FALSE(qyx::TraceContains("1234"));
    }
  }
}

TEST_F(RemoteControlTest, MessageThatDidNotComeThroughTheBusIsRefused) {
  // A message object made up in this process carries no sender: refused,
  // and its content is not traced.
  const std::string text = "key=Reboot 1234";
  QYX_MsgQueueHelper::msgObject msg(NS_AU::REMOTE_CONTROL_MSG, 0, 0, static_cast<int>(text.size()),
                                    text.data());
  EXPECT_EQ(0, CActionUri::OnMessage(msg));
  EXPECT_EQ(0, drimmel_test::RebootCount());
  EXPECT_TRUE(hespar_test::SentKeys().empty());
  EXPECT_TRUE(qyx::TraceContains("refused"));
  EXPECT_FALSE(qyx::TraceContains("1234"));
  EXPECT_FALSE(qyx::TraceContains("Reboot"));
}

TEST_F(RemoteControlTest, LongExtraDataIsCutAtTheCommandLimit) {
  testkit::Peer mgmt("app_Mgmt");
  // "DOWN" ends at byte 260; "LEFT" lies beyond the limit. Cut there, the
  // last word is DOWN; read further it would be the unknown "DOWNLEFT".
  std::string text = "key=UP";
  text += std::string(256 - text.size(), ' ');
  text += "DOWNLEFT";
  text += std::string(2000, 'X');
  ASSERT_EQ(1, Post(mgmt, text));
  EXPECT_EQ(Presses({0x1000013, 0x1000015}), hespar_test::SentKeys());
  EXPECT_TRUE(qyx::TraceContains("cut to 260"));
}

TEST_F(RemoteControlTest, DigitsAreNotTraced) {
  testkit::Peer mgmt("app_Mgmt");
  ASSERT_EQ(1, Post(mgmt, "key=9753#"));
  EXPECT_EQ(Presses(Digits("9753#")), hespar_test::SentKeys());
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot()) {
    EXPECT_EQ(std::string::npos, r.text.find("9753")) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find(" 57")) << r.text;  // the code of '9'
  }
}

TEST_F(RemoteControlTest, OnlyWhileInitialised) {
  testkit::Peer mgmt("app_Mgmt");
  ActionUr_Final();
  Post(mgmt, "key=F1");
  EXPECT_TRUE(hespar_test::SentKeys().empty());
  QYX_MsgQueueHelper::msgObject other(0x30018, 0, 0);
  EXPECT_EQ(0, CActionUri::OnMessage(other));
  ASSERT_TRUE(ActionUr_Init());
  Post(mgmt, "key=F1");
  EXPECT_EQ(Presses({0x1000030}), hespar_test::SentKeys());
}

}  // namespace
