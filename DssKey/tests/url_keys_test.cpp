// The URL, zero-touch, ACD and hot-desking keys through the real manager and
// key files: URL checks against loopback HTTP and HTTPS servers (test CA)
// on a general worker, the state text on the manual clock, the zero-touch
// page through the menu double.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_manager.h"
#include "DssKey/dsskey_url_keys.h"
#include "TaskAction/http_client.h"
#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "download/download.h"
#include "kolbrin/kolbrin_test.h"
#include "menu_double/menu_double.h"
#include "testkit/bus.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

const char* const kPython = "/usr/bin/python3";

std::string Script(const std::string& name) { return std::string(DOWNLOAD_TEST_SERVER_DIR) + "/" + name; }

std::string Item(int type, const std::string& attrs = "") {
  return "<item type=\"" + std::to_string(type) + "\"><itemdata " + attrs + "/></item>";
}

// The last label drawn for each memory key.
std::map<int, std::string> g_labels;

class UrlKeysTest : public testkit::BusTest {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/dsskey-url-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    ASSERT_TRUE(http_.Start({kPython, Script("http_server.py"), "--dir", dir_}, dir_ + "/http.log"));
    ASSERT_TRUE(testkit::MakeTestCa(dir_, "DNS:localhost", &ca_));
    ASSERT_TRUE(https_.Start(
        {kPython, Script("http_server.py"), "--dir", dir_, "--cert", ca_.serverCert, "--key", ca_.serverKey},
        dir_ + "/https.log"));
    ASSERT_TRUE(http_.WaitForLog("READY ")) << http_.Log();
    ASSERT_TRUE(https_.WaitForLog("READY ")) << https_.Log();
  }
  static void TearDownTestSuite() {
    http_.Stop();
    https_.Stop();
    NS_TA::Load_URL::SetDefaultTimeouts(NS_TA::LoadUrlTimeouts());
  }
  void SetUp() override {
    testkit::BusTest::SetUp();
    static bool registered = false;
    if (!registered) {
      registered = true;
      dsskey_Init();  // the handlers (timer expiries among them), once as in the program
    }
    kolbrin_TestReset();
    velmora_test::Reset();
    menu_double::Reset();
    g_labels.clear();
    velmora_test::SetListener([](const standin::Call& c) {
      if (c.function != "dsskeyUI_RefreshDsskey" || c.args.at(1) != "1") return;
      void* p = nullptr;
      if (std::sscanf(c.args.at(0).c_str(), "%p", &p) != 1 || p == nullptr) return;
      const auto* r = static_cast<const DssKeyLogicData*>(p);
      g_labels[r->m_iIndex] = r->m_strLabel;
    });
    testkit::WriteFile("/config/certs/test-ca.pem", testkit::ReadText(ca_.caCert));
    download_set_ca_file("/config/certs/test-ca.pem");
    NS_TA::LoadUrlTimeouts fast;
    fast.connectMs = 1000;
    fast.connectAttempts = 1;
    NS_TA::Load_URL::SetDefaultTimeouts(fast);
  }
  void TearDown() override {
    download_set_ca_file(nullptr);
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  static std::string Http(const std::string& path) {
    return "127.0.0.1:" + std::to_string(http_.ReadyPort()) + path;
  }
  static std::string Https(const std::string& path) {
    return "localhost:" + std::to_string(https_.ReadyPort()) + path;
  }
  // Memory keys from the items given (the rest N/A).
  static void Load(const std::vector<std::string>& items) {
    std::string mem = "<dsskey>";
    for (std::size_t i = 0; i < 18; ++i) mem += i < items.size() ? items[i] : Item(0);
    testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
    testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey></dsskey>");
    GetDsskeyManagerInstance()->Init();
    testkit::Pump();
    g_labels.clear();
  }
  template <class T>
  static T* Key(int i) {
    return dynamic_cast<T*>(GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(i));
  }
  // Presses URL key i and waits for its results.
  static bool PressAndWait(int i) {
    if (!dsskey_OnMemkeyClick(i)) return false;
    CDssKeyURL* key = Key<CDssKeyURL>(i);
    return testkit::PumpUntil([&] { return key->PendingRequests() == 0; }, 20000);
  }
  static std::string Label(int i) { return g_labels.count(i) ? g_labels[i] : "(not drawn)"; }

  static std::string dir_;
  static testkit::TestCa ca_;
  static testkit::ServerProcess http_, https_;
};

std::string UrlKeysTest::dir_;
testkit::TestCa UrlKeysTest::ca_;
testkit::ServerProcess UrlKeysTest::http_;
testkit::ServerProcess UrlKeysTest::https_;

TEST_F(UrlKeysTest, RequestUrlTakesTheHttpPrefixOnlyWithoutAWebScheme) {
  const struct {
    const char* value;
    const char* url;
  } table[] = {
      {"phone.test/check", "http://phone.test/check"},     {"http://phone.test/a", "http://phone.test/a"},
      {"HTTPS://phone.test/a", "HTTPS://phone.test/a"},    {"Http://phone.test/a", "Http://phone.test/a"},
      {"ftp://phone.test/a", "http://ftp://phone.test/a"}, {"httpsx", "http://httpsx"}};
  for (const auto& row : table) EXPECT_EQ(row.url, CDssKeyURL::RequestUrl(row.value)) << row.value;
}

// Each verdict for 5000 ms, then the normal label; the module offers every
// expiry to each key until its owner answers.
TEST_F(UrlKeysTest, VerdictsShowForFiveSecondsThenTheLabel) {
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(testkit::FreeTcpPort()) + "/x";
  Load({Item(17, "value=\"" + Http("/body/OK?k0") + "\""),
        Item(17, "value=\"http://" + Http("/body/NOK") + "\" label=\"Mine\""),
        Item(17, "value=\"http://" + Http("/body/OK-nl") + "\""),
        Item(17, "value=\"HTTP://" + Http("/status/404") + "\""), Item(17, "value=\"" + unreachable + "\""),
        Item(17, "value=\"HTTPS://" + Https("/body/OK?k5") + "\""),
        Item(17, "value=\"https://" + Https("/body/OK?unknown-ca") + "\"")});
  testkit::ManualClock clock;
  const struct {
    int key;
    const char* text;
    const char* label;
  } table[] = {{0, "Net available", nullptr}, {1, "Net unavailable", "Mine"}, {2, "Net unknow", nullptr},
               {3, "Net unknow", nullptr},    {4, "Net unknow", nullptr},     {5, "Net available", nullptr}};
  for (const auto& row : table) {
    ASSERT_TRUE(PressAndWait(row.key)) << row.key;
    EXPECT_EQ(row.text, Label(row.key)) << row.key;
  }
  EXPECT_TRUE(http_.WaitForLog("REQ GET /body/OK?k0"));  // "http://" went in front
  EXPECT_TRUE(https_.WaitForLog("REQ GET /body/OK?k5"));

  // A server of an unknown CA: no verdict of its own, no plain request.
  download_set_ca_file(nullptr);
  ASSERT_TRUE(PressAndWait(6));
  EXPECT_EQ("Net unknow", Label(6));
  ASSERT_TRUE(PressAndWait(0));  // everything sent before is logged
  EXPECT_EQ(std::string::npos, https_.Log().find("unknown-ca"));
  EXPECT_EQ(std::string::npos, http_.Log().find("unknown-ca"));

  g_labels.clear();
  clock.AdvanceAndPump(4999);
  EXPECT_TRUE(g_labels.empty());
  clock.AdvanceAndPump(1);
  for (const auto& row : table) {
    EXPECT_EQ(row.label ? std::string(row.label) : AddTranslateFlag("URL"), Label(row.key)) << row.key;
  }
  g_labels.clear();
  clock.AdvanceAndPump(10000);
  EXPECT_TRUE(g_labels.empty());
  // Another key's id is not this key's.
  EXPECT_FALSE(Key<CDssKeyURL>(0)->OnTimer(12345u));
}

// A second result replaces the text and sets the timer again; the time-out
// and an unknown error type through an action double.
TEST_F(UrlKeysTest, SecondResultReplacesTheTextAndRearmsTheTimer) {
  Load({Item(17, "value=\"" + Http("/body/OK") + "\"")});
  testkit::ManualClock clock;
  CDssKeyURL* key = Key<CDssKeyURL>(0);
  ASSERT_TRUE(PressAndWait(0));
  EXPECT_EQ("Net available", Label(0));
  clock.AdvanceAndPump(3000);
  auto deliver = [&](int type) {
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction("/tmp/x", "http://x/");
    action->SetTaskActionErrorType(type);
    key->OnTaskActionCallback(action);
    EXPECT_EQ(0, TaskAction_DestroyNetworkFileAction(action));  // not the key's to release
  };
  deliver(NS_TA::TA_URL_TIMEOUT);
  EXPECT_EQ("Net unknow", Label(0));
  clock.AdvanceAndPump(4999);
  EXPECT_EQ("Net unknow", Label(0));
  clock.AdvanceAndPump(1);
  EXPECT_EQ(AddTranslateFlag("URL"), Label(0));
  g_labels.clear();
  deliver(NS_TA::TA_OTHER_ERROR);  // no verdict: nothing shown
  EXPECT_TRUE(g_labels.empty());
}

// Each press its own request; refused presses send nothing.
TEST_F(UrlKeysTest, PressesRequestsAndRefusals) {
  std::string longUrl = "http://" + Http("/body/OK?long=");
  longUrl += std::string(261 - longUrl.size(), 'a');
  Load({Item(17, "value=\"" + Http("/body/OK?twice") + "\""), Item(17, "value=\"\""),
        Item(17, "value=\"" + longUrl + "\"")});
  CDssKeyURL* key = Key<CDssKeyURL>(0);
  ASSERT_TRUE(dsskey_OnMemkeyClick(0));
  ASSERT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ(2u, key->PendingRequests());
  ASSERT_TRUE(testkit::PumpUntil([&] { return key->PendingRequests() == 0; }, 20000));
  EXPECT_TRUE(http_.WaitForLog("REQ GET /body/OK?twice"));
  EXPECT_EQ(2u, testkit::CountLines(http_.Log(), "REQ GET /body/OK?twice"));

  g_labels.clear();
  EXPECT_FALSE(dsskey_OnMemkeyClick(1));
  EXPECT_FALSE(dsskey_OnMemkeyClick(2));
  EXPECT_EQ(0u, Key<CDssKeyURL>(2)->PendingRequests());
  EXPECT_TRUE(g_labels.empty());
  ASSERT_TRUE(PressAndWait(0));  // everything sent before is logged
  EXPECT_EQ(std::string::npos, http_.Log().find("long="));
  // The key dialog stays open.
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
}

// A key file read again while requests run: the results reach no destroyed
// key (ASan), each action is released once (LSan).
TEST_F(UrlKeysTest, ReloadDuringARequest) {
  Load({Item(17, "value=\"" + Http("/body/OK?reload") + "\"")});
  testkit::ManualClock clock;
  ASSERT_TRUE(dsskey_OnMemkeyClick(0));
  ASSERT_TRUE(dsskey_OnMemkeyClick(0));
  Load({Item(17, "value=\"" + Http("/body/NOK?after") + "\"")});
  ASSERT_TRUE(http_.WaitForLog("REQ GET /body/OK?reload"));
  ASSERT_TRUE(PressAndWait(0));
  EXPECT_EQ("Net unavailable", Label(0));
  // And destroyed while its text is shown: the timer goes with it.
  Load({Item(0)});
  clock.AdvanceAndPump(6000);
  EXPECT_TRUE(g_labels.empty());
}

TEST_F(UrlKeysTest, ZeroTouchAcdAndHotDesking) {
  Load({Item(41), Item(42, "line=\"3\" value=\"q1\""), Item(34, "value=\"hd\""), Item(42, "value=\"\""),
        Item(41, "label=\"Setup\"")});
  // Zero touch: page 111 on idle, its answer; nothing during a call.
  EXPECT_TRUE(dsskey_OnMemkeyClick(0));
  EXPECT_EQ((std::vector<menu_double::Page>{{111, 0}}), menu_double::Pages());
  EXPECT_EQ(0u, velmora_test::CountOf("dsskeyUI_DestroyDsskeyDlg"));
  menu_double::SetAbsent(true);
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  menu_double::Reset();
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  EXPECT_FALSE(dsskey_OnMemkeyClick(0));
  EXPECT_TRUE(menu_double::Pages().empty());

  // ACD and hot desking: true, nothing else happens, in any call state.
  for (int i : {1, 2}) {
    for (int call : {1, 0}) {
      velmora_test::SetResult("talkLogic_SessionExist", call);
      velmora_test::ClearCalls();
      EXPECT_TRUE(dsskey_OnMemkeyClick(i));
      for (const auto& c : velmora_test::Calls()) EXPECT_EQ("talkLogic_SessionExist", c.function) << i;
      EXPECT_TRUE(menu_double::Pages().empty());
    }
  }
  const std::list<DssKeyLogicData> shown = dsskey_GetMemkeyDataList();
  const std::vector<DssKeyLogicData> records(shown.begin(), shown.end());
  EXPECT_EQ(AddTranslateFlag("Olvane"), records[0].m_strLabel);
  EXPECT_EQ("Setup", records[4].m_strLabel);
  EXPECT_EQ(AddTranslateFlag("ACD"), records[1].m_strLabel);
  EXPECT_EQ(3, records[1].m_iAccount);
  EXPECT_TRUE(records[1].m_strValue.empty());
  EXPECT_EQ(0, records[3].m_iAccount);  // no "line": 0, as the file gives it
  EXPECT_EQ(AddTranslateFlag("Hot Desking"), records[2].m_strLabel);
  EXPECT_TRUE(records[2].m_strValue.empty());
  EXPECT_EQ("hd", Key<CDssKeyHotDesking>(2)->GetValue());
  EXPECT_EQ("q1", Key<CDssKeyACD>(1)->GetValue());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(-1, records[i].m_iStatus) << i;
  EXPECT_TRUE(dsskey_GetDsskeyDataByIndex(1, false).m_strLabel.empty());
}

}  // namespace
