// Auto-provision codes: the built-in enter code, the code file and the
// combined test the idle screen runs for each dialled prefix.
#include "Sorvel/autopcode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "ActionUR/actionurl.h"
#include "backlight/backlight.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace {

const char kFile[] = "/config/system/autop_code.cfg";
const std::string kSecret = "s3cr3tPw";

// Each value carries the section number, so section 1 has user u1, name entry1 and AES aes1. A
// value read into the wrong field or from the wrong section then shows up in a comparison.
std::string Section(int n, const std::string& code, const std::string& server = "http://prov.test/",
                    const std::string& password = kSecret) {
  return "[autoprovision" + std::to_string(n) + "]\ncode=" + code + "\nserver_address=" + server +
         "\nuser=u" + std::to_string(n) + "\npassword=" + password + "\nName=entry" + std::to_string(n) +
         "\nAES=aes" + std::to_string(n) + "\nMAC_AES=mac" + std::to_string(n) + "\n";
}

class AutoPCodeTest : public testkit::BusTest {
 protected:
  // The parser is a singleton that outlives a test, so entries and the match flag of an earlier
  // test must go first. The trace is cleared last, which keeps the lines written by this set-up
  // out of the tests' trace checks.
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    CAccountManager::GetInstance().LoadAllLineAccount();  // no accounts
    GetParserInstance().Release();
    GetParserInstance().MatchAutopEnterCode("**274**");  // flag cleared
    qyx::TraceClear();
  }
  void TearDown() override {
    GetParserInstance().Release();
    CAccountManager::GetInstance().LoadAllLineAccount();
    NS_AU::CActionUrl::ReleaseInstance();
    backlight_UnInit();
    testkit::BusTest::TearDown();
  }

  // The mode is set by chmod because the umask would alter a mode given at creation. It must be in
  // place before Init, which reads the file and looks at its permissions. A failed assertion
  // leaves only this helper; the test body goes on.
  void Load(const std::string& content, mode_t mode = 0600) {
    testkit::WriteFile(kFile, content);
    ASSERT_EQ(0, chmod(testkit::Real(kFile).c_str(), mode));
    GetParserInstance().Init();
  }

  // The settings must be written before InitializeObject reads them. The account counts as usable
  // only after the change to registered, which the last assertion confirms.
  void RegisterAccount() {
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountEnable", 0), "1");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountUserName", 0), "1001");
    kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountSIPServerHost", 0), "pbx.test");
    CAccountManager& m = CAccountManager::GetInstance();
    ASSERT_TRUE(m.InitializeObject());
    m.LineStateChange(0, LINE_STATE_REGISTERED, nullptr);
    ASSERT_EQ(1, m.GetUsableAccountCount());
  }

  // Searches the whole trace since the last clear, so call it after the matching that is to be
  // checked.
  static void ExpectNoTraceHolds(const std::vector<std::string>& needles) {
    for (const qyx::TraceRecord& r : qyx::TraceSnapshot())
      for (const std::string& n : needles) EXPECT_EQ(std::string::npos, r.text.find(n)) << r.text;
  }
};

// A result of 0 means more characters may complete a code, 1 a complete code and -1 no code at
// all. The built-in code must give the same results with and without a usable account.
TEST_F(AutoPCodeTest, EnterCodeDialledOneCharacterAtATime) {
  const std::string code = "**274**";
  // The pass without an account has to come first, since the account registered for the second
  // pass stays.
  for (bool withAccount : {false, true}) {
    SCOPED_TRACE(withAccount ? "registered account" : "no account");
    if (withAccount) RegisterAccount();
    // Covers the six proper beginnings, from "*" to "**274*". It starts at 1 because empty input
    // gives -1 rather than 0.
    for (std::size_t n = 1; n < code.size(); ++n) {
      EXPECT_EQ(0, CAutoPCodePaser::MatchAutoProvisionPrefix(code.substr(0, n))) << n;
      EXPECT_EQ(0, GetParserInstance().MatchAutopEnterCode(code.substr(0, n))) << n;
    }
    EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix(code));
    EXPECT_FALSE(GetParserInstance().IsEnterByCfgCode());
    for (const char* more : {"**274**1", "**274***", "**274**#"})
      EXPECT_EQ(-1, GetParserInstance().MatchAutopEnterCode(more)) << more;
    for (const char* other : {"", "*1", "**275**", "274"})
      EXPECT_EQ(-1, GetParserInstance().MatchAutopEnterCode(other)) << other;
  }
  ExpectNoTraceHolds({"274"});
}

TEST_F(AutoPCodeTest, FileCodesWithoutAUsableAccount) {
  Load(Section(1, "123", "http://one.test/") + Section(2, "12", "http://two.test/"));
  struct Case {
    std::string digits;
    int result;
    bool byCfg;
    const char* server;  // the matched record, null when none
  } cases[] = {
      {"1", 0, false, nullptr},
      // Section 1 decides first: 12 only begins its code.
      {"12", 0, false, nullptr},
      {"123", 1, true, "http://one.test/"},
      {"1234", -1, false, nullptr},
      {"9", -1, false, nullptr},
      {"", -1, false, nullptr},
  };
  // The order of the cases matters for the flag: "123" sets it, and "1234" right after it must
  // find it cleared again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(c.result, CAutoPCodePaser::MatchAutoProvisionPrefix(c.digits));
    EXPECT_EQ(c.byCfg, GetParserInstance().IsEnterByCfgCode());
    if (c.server) {
      autop_info* info = GetParserInstance().GetMatchedAutopData();
      ASSERT_NE(nullptr, info);
      EXPECT_STREQ(c.server, info->server_address);
      EXPECT_STREQ("u1", info->user);
      EXPECT_STREQ(kSecret.c_str(), info->password);
      EXPECT_STREQ("entry1", info->name);
      EXPECT_STREQ("aes1", info->aes);
      EXPECT_STREQ("mac1", info->mac_aes);
      // The record's fixed layout, as the provisioning process reads it.
      const char* raw = reinterpret_cast<const char*>(info);
      // The offsets fix the field sizes: user 0 to 99, password 100 to 199, server 200 to 455,
      // name 456 to 555, AES 556 to 587, then MAC_AES. Reordering or resizing a field shifts those
      // behind it and fails here, even though the checks by member name still pass.
      EXPECT_STREQ("u1", raw + 0);
      EXPECT_STREQ(kSecret.c_str(), raw + 100);
      EXPECT_STREQ(c.server, raw + 200);
      EXPECT_STREQ("entry1", raw + 456);
      EXPECT_STREQ("aes1", raw + 556);
      EXPECT_STREQ("mac1", raw + 588);
    }
  }
  // After a complete file code the built-in code clears the flag.
  ASSERT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("123"));
  // The last case of the table left the flag cleared, so it has to be set anew before the built-in
  // code can be seen to clear it.
  ASSERT_TRUE(GetParserInstance().IsEnterByCfgCode());
  EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("**274**"));
  EXPECT_FALSE(GetParserInstance().IsEnterByCfgCode());
  // Neither dialled codes, passwords nor server addresses may reach the trace.
  ExpectNoTraceHolds({"123", kSecret, "one.test"});
}

// With a usable account even the beginnings "1" and "12" give -1 instead of 0, so ordinary
// dialling is not held up waiting for a file code.
TEST_F(AutoPCodeTest, FileCodesDoNotCountWithAUsableAccount) {
  Load(Section(1, "123") + Section(2, "12"));
  RegisterAccount();
  for (const char* digits : {"1", "12", "123"}) {
    EXPECT_EQ(-1, CAutoPCodePaser::MatchAutoProvisionPrefix(digits)) << digits;
    EXPECT_FALSE(GetParserInstance().IsEnterByCfgCode());
  }
  // The parser's own file match still sees them.
  EXPECT_EQ(1, GetParserInstance().MatchAutoPCodePrefix("123"));
}

// Numbering may start at 3 and have gaps. Sections 4 and 5 have no code to match, 50 is the
// highest number read and 51 is ignored.
TEST_F(AutoPCodeTest, SectionsReadAndSkipped) {
  Load(
      "[autoprovision3]\ncode=33\nserver_address=http://three.test/\n"
      "[autoprovision4]\ncode=\nserver_address=http://empty.test/\n"
      "[autoprovision5]\nserver_address=http://nocode.test/\n"
      "[autoprovision50]\ncode=50\nserver_address=http://fifty.test/\n"
      "[autoprovision51]\ncode=51\nserver_address=http://above.test/\n");
  EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("33"));
  EXPECT_STREQ("http://three.test/", GetParserInstance().GetMatchedAutopData()->server_address);
  EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("50"));
  EXPECT_EQ(-1, CAutoPCodePaser::MatchAutoProvisionPrefix("51"));
  // Release forgets the entries and the match.
  GetParserInstance().Release();
  // The matched record does not survive Release, so a pointer to it must be fetched again after
  // each load and match.
  EXPECT_EQ(nullptr, GetParserInstance().GetMatchedAutopData());
  EXPECT_EQ(-1, CAutoPCodePaser::MatchAutoProvisionPrefix("33"));
}

// Init must cope with a missing file: it leaves no entries, so "1" begins no code.
TEST_F(AutoPCodeTest, MissingFileLeavesOnlyTheBuiltInCode) {
  GetParserInstance().Init();
  EXPECT_EQ(-1, CAutoPCodePaser::MatchAutoProvisionPrefix("1"));
  EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("**274**"));
}

TEST_F(AutoPCodeTest, LongValuesAreCutToTheirFields) {
  const std::string longCode(300, '7');
  const std::string longPassword(150, 'p');
  const std::string longServer(400, 's');
  Load(Section(1, longCode, longServer, longPassword));
  // The code is kept to 255 characters.
  EXPECT_EQ(0, CAutoPCodePaser::MatchAutoProvisionPrefix(longCode.substr(0, 254)));
  EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix(longCode.substr(0, 255)));
  autop_info* info = GetParserInstance().GetMatchedAutopData();
  ASSERT_NE(nullptr, info);
  // The password field holds 100 bytes and the server field 256, each including the closing NUL,
  // so 150 characters are cut to 99 and 400 to 255.
  EXPECT_EQ(std::string(99, 'p'), info->password);
  EXPECT_EQ(std::string(255, 's'), info->server_address);
  EXPECT_STREQ("u1", info->user);  // the neighbouring field is untouched
}

// Mode 0644 lets group and others read the file. That adds a trace line but does not stop the
// codes from being loaded.
TEST_F(AutoPCodeTest, WorldReadableFileIsReadWithAWarning) {
  struct Case {
    mode_t mode;
    bool warned;
  } cases[] = {{0600, false}, {0644, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Without this, a warning from one pass would still be found in the next.
    qyx::TraceClear();
    Load(Section(1, "123"), c.mode);
    EXPECT_EQ(c.warned, qyx::TraceContains("readable by every user"));
    EXPECT_EQ(1, CAutoPCodePaser::MatchAutoProvisionPrefix("123"));
  }
}

}  // namespace
