/*
 * Checks the kolbrin configuration store from outside, by what its getters and setters return and
 * by what lands in the files on disk. Cases set up state either through setters or by writing the
 * files directly, then read it back through getters, file text, file modes, the write log or the
 * captured trace. Paths such as /config/... are logical, and testkit turns them into real ones.
 * Keys without an account go to the global file, and per-account keys to one sipAccount file for
 * each account. The fixture resets the store and clears the trace before each case, so counts and
 * log contents start from nothing.
 */
#include "kolbrin/kolbrin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "testkit/content.h"
#include "testkit/temp_root.h"

namespace {

const char kGlobal[] = "/config/system/config.ini";

class Kolbrin : public ::testing::Test {
 protected:
  void SetUp() override {
    // This drops what the store holds in memory but leaves its files alone: the restart case reads
    // its values back after the same call.
    kolbrin_TestReset();
    qyx::TraceClear();
  }
  void TearDown() override { kolbrin_Uninit(); }
};

// Gives only the permission bits, without the file type. A failed stat gives -1, which equals no
// mode, so a missing file fails the comparison with 0600 instead of passing unnoticed.
int ModeOf(const std::string& logical) {
  struct stat st;
  if (::stat(testkit::Real(logical).c_str(), &st) != 0) return -1;
  return st.st_mode & 0777;
}

TEST_F(Kolbrin, ValuesSurviveARestartOfTheStore) {
  ASSERT_EQ(kolbrin_Init(), 0);
  EXPECT_EQ(kolbrin_SetConfigInt("VolumeRing", 3), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigString("LanguageGuiLang", "German"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigFloat("FontSizeCoef", 1.25f), KOLBRIN_SET_CHANGED);
  // The helper builds the key that carries the account number. The same string must be used for
  // the later read, as the bare "AccountUserName" names no account.
  std::string user = kolbrin_GetAccountConfigName("AccountUserName", 1);
  EXPECT_EQ(kolbrin_SetConfigString(user, "alice"), KOLBRIN_SET_CHANGED);
  // Shutting down and then resetting leaves the files as the only source, so the reads after the
  // second init prove that the values were really written.
  kolbrin_Uninit();
  kolbrin_TestReset();  // forget everything held in memory

  ASSERT_EQ(kolbrin_Init(), 0);
  EXPECT_EQ(kolbrin_GetConfigInt("VolumeRing"), 3);
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "German");
  EXPECT_FLOAT_EQ(kolbrin_GetConfigFloat("FontSizeCoef"), 1.25f);
  EXPECT_EQ(kolbrin_GetConfigString(user), "alice");
  // The account's value is in the file the account manager looks for.
  EXPECT_NE(testkit::ReadFile("/config/user/voip/sipAccount1.cfg").find("AccountUserName=alice"),
            std::string::npos);
  EXPECT_NE(testkit::ReadFile(kGlobal).find("VolumeRing=3"), std::string::npos);
}

// There is no kolbrin_Init here on purpose: getters must load the file on their own.
TEST_F(Kolbrin, ReadsWorkBeforeInitAndSeeOutsideWrites) {
  // The comment line must be skipped and the carriage return before the line feed must not become
  // part of the value, so the result is "French" and not "French\r".
  testkit::WriteFile(kGlobal, "# written by provisioning\nLanguageGuiLang=French\r\n");
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "French");
  // Another process replaces the file: the next read sees it.
  testkit::WriteFile(kGlobal, "LanguageGuiLang=Italian\nDndStauts=1\n");
  // No reset comes between the two reads, so the store has to notice by itself that the file
  // changed.
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "Italian");
  EXPECT_EQ(kolbrin_GetConfigInt("DndStauts"), 1);
}

// Walks down the fallback order by adding files from the bottom up: first no file at all, then the
// factory files, then the user file.
TEST_F(Kolbrin, UserFileThenFactoryFileThenTableDefault) {
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "English");  // table
  EXPECT_FLOAT_EQ(kolbrin_GetConfigFloat("FontSizeCoef"), 1.0f);
  EXPECT_EQ(kolbrin_GetConfigInt("VolumeRing"), 8);
  testkit::WriteFile("/phone/factory/system/config.ini", "LanguageGuiLang=Spanish\nVolumeRing=5\n");
  testkit::WriteFile("/phone/factory/user/voip/sipAccount0.cfg", "AccountEnable=1\n");
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "Spanish");
  EXPECT_EQ(kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountEnable", 0)), 1);
  testkit::WriteFile(kGlobal, "VolumeRing=2\n");
  EXPECT_EQ(kolbrin_GetConfigInt("VolumeRing"), 2);
  // Fallback works key by key, not file by file. The user file now exists and gives VolumeRing=2,
  // yet it has no language line, so "Spanish" still comes from the factory file.
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "Spanish");
  // The factory file is never written.
  EXPECT_EQ(kolbrin_SetConfigString("LanguageGuiLang", "German"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(testkit::ReadFile("/phone/factory/system/config.ini"), "LanguageGuiLang=Spanish\nVolumeRing=5\n");
}

TEST_F(Kolbrin, PerAccountKeysAndGlobalAccountNumberKeysNeverCollide) {
  // "Account2UserName" is a hosted-directory source setting (global);
  // "AccountUserName" of account 2 is the SIP account's user name.
  std::string perAccount = kolbrin_GetAccountConfigName("AccountUserName", 2);
  // If the helper simply put the number into the name, both settings would share one key and the
  // second set would overwrite the first.
  EXPECT_NE(perAccount, "Account2UserName");
  EXPECT_EQ(kolbrin_SetConfigString("Account2UserName", "directory-user"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigString(perAccount, "sip-user"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigString("Account2Server", "dir.example"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigString(kolbrin_GetAccountConfigName("AccountSIPServerHost", 2), "sip.example"),
            KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_GetConfigString("Account2UserName"), "directory-user");
  EXPECT_EQ(kolbrin_GetConfigString(perAccount), "sip-user");
  EXPECT_EQ(kolbrin_GetConfigString("Account2Server"), "dir.example");
  // The whole text is compared, which also fixes the layout: the lines are sorted by key, since
  // the host was set after the user name but stands before it, and the keys carry no account
  // number because the file name already does.
  EXPECT_EQ(testkit::ReadFile("/config/user/voip/sipAccount2.cfg"),
            "AccountSIPServerHost=sip.example\nAccountUserName=sip-user\n");
  EXPECT_EQ(testkit::ReadFile(kGlobal), "Account2Server=dir.example\nAccount2UserName=directory-user\n");
  // Accounts are kept apart from each other too.
  EXPECT_EQ(kolbrin_GetConfigString(kolbrin_GetAccountConfigName("AccountUserName", 3)), "");
}

// Runs a table of sets against one store. The rows depend on their order: "same int" is unchanged
// only because the row before it stored 4, so rows can't be moved or removed alone.
TEST_F(Kolbrin, SetReportsStoredAndChanged) {
  struct Case {
    const char* what;
    int result;
    // A plain function pointer is enough because the lambdas capture nothing.
    int (*set)();
  };
  const Case cases[] = {
      {"first int", KOLBRIN_SET_CHANGED, [] { return kolbrin_SetConfigInt("HotlineDelay", 4); }},
      {"same int", KOLBRIN_SET_UNCHANGED, [] { return kolbrin_SetConfigInt("HotlineDelay", 4); }},
      {"other int", KOLBRIN_SET_CHANGED, [] { return kolbrin_SetConfigInt("HotlineDelay", 5); }},
      {"default value", KOLBRIN_SET_UNCHANGED, [] { return kolbrin_SetConfigInt("VolumeRing", 8); }},
      {"empty over default empty", KOLBRIN_SET_UNCHANGED,
       [] { return kolbrin_SetConfigString("CurrentWallpaper", ""); }},
      {"text", KOLBRIN_SET_CHANGED, [] { return kolbrin_SetConfigString("CurrentTheme", "Blue"); }},
      {"same text", KOLBRIN_SET_UNCHANGED, [] { return kolbrin_SetConfigString("CurrentTheme", "Blue"); }},
      {"float", KOLBRIN_SET_CHANGED, [] { return kolbrin_SetConfigFloat("FontSizeCoef", 0.75f); }},
      {"same float", KOLBRIN_SET_UNCHANGED, [] { return kolbrin_SetConfigFloat("FontSizeCoef", 0.75f); }},
      {"empty key", KOLBRIN_SET_BAD_KEY, [] { return kolbrin_SetConfigInt("", 1); }},
      {"null key", KOLBRIN_SET_BAD_KEY,
       [] { return kolbrin_SetConfigInt(static_cast<const char*>(nullptr), 1); }},
      {"bad name", KOLBRIN_SET_BAD_KEY, [] { return kolbrin_SetConfigInt("Volume Ring", 1); }},
      {"bad account", KOLBRIN_SET_BAD_KEY, [] { return kolbrin_SetConfigInt("AccountEnable@x", 1); }},
      {"per-account key without account", KOLBRIN_SET_BAD_KEY,
       [] { return kolbrin_SetConfigInt("AccountEnable", 1); }},
      {"PSTN line id", KOLBRIN_SET_BAD_KEY,
       [] { return kolbrin_SetConfigInt(kolbrin_GetAccountConfigName("AccountDirectIP", -2), 1); }},
      {"line break", KOLBRIN_SET_BAD_VALUE,
       [] { return kolbrin_SetConfigString("CurrentTheme", "a\nLock=1"); }},
      {"null value", KOLBRIN_SET_BAD_VALUE,
       [] { return kolbrin_SetConfigString("CurrentTheme", static_cast<const char*>(nullptr)); }},
  };
  // The row's label is printed on failure, as the line number would be the same for every row.
  for (const Case& c : cases) EXPECT_EQ(c.set(), c.result) << c.what;
  EXPECT_EQ(kolbrin_GetConfigInt("HotlineDelay"), 5);
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "Blue");
  // Guards the line break row: had "a\nLock=1" been written as it stands, the file would have
  // gained a line of its own setting Lock to 1.
  EXPECT_EQ(kolbrin_GetConfigInt("Lock"), 0);
  // Accepted and changed are separate questions. Setting VolumeRing to 8 when the default is
  // already 8 is accepted but changes nothing.
  EXPECT_TRUE(kolbrin_SetAccepted(KOLBRIN_SET_UNCHANGED));
  EXPECT_FALSE(kolbrin_SetChanged(KOLBRIN_SET_UNCHANGED));
  EXPECT_FALSE(kolbrin_SetAccepted(KOLBRIN_SET_IO_ERROR));

  // The write log holds every accepted set, in order.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"HotlineDelay", "4"},    {"HotlineDelay", "4"},    {"HotlineDelay", "5"},
      {"VolumeRing", "8"},      {"CurrentWallpaper", ""}, {"CurrentTheme", "Blue"},
      {"CurrentTheme", "Blue"}, {"FontSizeCoef", "0.75"}, {"FontSizeCoef", "0.75"}};
  // Unchanged sets are logged too, while the eight refused rows leave no entry. Numbers appear as
  // text, so 0.75f is logged as "0.75".
  EXPECT_EQ(kolbrin_TestWriteLog(), expected);
}

TEST_F(Kolbrin, NumbersReadFromText) {
  testkit::WriteFile(kGlobal, "HotlineDelay=08\nAutoRedialTimes=abc\nVolumeRing=\nLdapPort=99999999999\n");
  // The leading zero must not switch to octal, where 08 would be no valid number.
  EXPECT_EQ(kolbrin_GetConfigInt("HotlineDelay"), 8);
  // The comparison is by number, so 8 equals the stored "08". The string read at the end still
  // gives "08", which shows that an unchanged set leaves the stored text alone.
  EXPECT_EQ(kolbrin_SetConfigInt("HotlineDelay", 8), KOLBRIN_SET_UNCHANGED);
  EXPECT_EQ(kolbrin_GetConfigInt("AutoRedialTimes"), 0);  // not a number: the default
  // An empty value counts as no number, so the table default 8 applies and not 0.
  EXPECT_EQ(kolbrin_GetConfigInt("VolumeRing"), 8);
  EXPECT_EQ(kolbrin_GetConfigInt("LdapPort"), 389);  // out of range: the default
  EXPECT_EQ(kolbrin_GetConfigString("HotlineDelay"), "08");
}

TEST_F(Kolbrin, InterruptedWriteLeavesTheOldFileIntact) {
  ASSERT_EQ(kolbrin_SetConfigString("CurrentTheme", "Blue"), KOLBRIN_SET_CHANGED);
  std::string before = testkit::ReadFile(kGlobal);
  // Makes one write fail after the temporary file exists but before it replaces the real one. Only
  // the next write is affected, since the later set of "Red" succeeds.
  kolbrin_TestFailNextWriteBeforeRename();
  EXPECT_EQ(kolbrin_SetConfigString("CurrentTheme", "Red"), KOLBRIN_SET_IO_ERROR);
  EXPECT_TRUE(testkit::SameContent(testkit::ReadFile(kGlobal), before));
  // The failed value must not stay in memory either. The read is repeated after a reset to show
  // that memory and file agree on "Blue".
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "Blue");
  kolbrin_TestReset();
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "Blue");
  // The next write works and the leftover temporary file is no setting.
  EXPECT_EQ(kolbrin_SetConfigString("CurrentTheme", "Red"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "Red");
  EXPECT_EQ(testkit::ReadFile(kGlobal), "CurrentTheme=Red\n");
}

TEST_F(Kolbrin, FilesAreOwnerOnly) {
  ::umask(022);
  // With a umask of 022 a file created in the usual way would end up as 0644, so a mode of 0600
  // can only come from the store asking for it.
  ASSERT_EQ(kolbrin_SetConfigString("LdapUserPassword", "s3cret"), KOLBRIN_SET_CHANGED);
  ASSERT_EQ(kolbrin_SetConfigString(kolbrin_GetAccountConfigName("AccountPassword", 0), "pw0"),
            KOLBRIN_SET_CHANGED);
  EXPECT_EQ(ModeOf(kGlobal), 0600);
  EXPECT_EQ(ModeOf("/config/user/voip/sipAccount0.cfg"), 0600);
  // A file that another program left readable is rewritten owner-only.
  testkit::WriteFile("/config/user/voip/sipAccount1.cfg", "AccountEnable=1\n");
  ::chmod(testkit::Real("/config/user/voip/sipAccount1.cfg").c_str(), 0644);
  // The value goes from 1 to 0 so that the set is a real change and the file gets rewritten.
  ASSERT_EQ(kolbrin_SetConfigInt(kolbrin_GetAccountConfigName("AccountEnable", 1), 0), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(ModeOf("/config/user/voip/sipAccount1.cfg"), 0600);
}

TEST_F(Kolbrin, PasswordValuesAreNeverTraced) {
  qyx::SetTracePrintLevel(0);
  const char* secrets[] = {"LdapUserPassword", "AutoProvisionPassword", "RedirectPassword",
                           "802Dot1xPassword", "NetworkPppoePin",       "Account3Password",
                           "CallLog1Password", "AutoProvisionAESKey16"};
  for (const char* key : secrets) {
    // All secret values share the prefix "Zq9-", so one search of the trace at the end covers
    // every key. A new secret added here needs the same prefix.
    std::string value = std::string("Zq9-") + key;
    EXPECT_EQ(kolbrin_SetConfigString(key, value), KOLBRIN_SET_CHANGED) << key;
    // The repeated set takes the unchanged path, which must keep the value out of the trace as
    // well.
    EXPECT_EQ(kolbrin_SetConfigString(key, value), KOLBRIN_SET_UNCHANGED) << key;
    EXPECT_EQ(kolbrin_GetConfigString(key), value);
  }
  std::string account = kolbrin_GetAccountConfigName("AccountPassword", 4);
  EXPECT_EQ(kolbrin_SetConfigString(account, "Zq9-account"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_SetConfigString("SomeUnknownPwd", "Zq9-unknown"), KOLBRIN_SET_CHANGED);
  EXPECT_TRUE(qyx::TraceContains("LdapUserPassword"));  // the key name is traced
  EXPECT_FALSE(qyx::TraceContains("Zq9-"));
  // Ordinary values are traced, so the trace capture does work.
  EXPECT_EQ(kolbrin_SetConfigString("CurrentTheme", "Zx7-visible"), KOLBRIN_SET_CHANGED);
  EXPECT_TRUE(qyx::TraceContains("Zx7-visible"));
}

TEST_F(Kolbrin, UnknownKeyWorksAndIsTracedOnce) {
  EXPECT_EQ(kolbrin_GetConfigInt("NoSuchKeyAnywhere"), 0);
  EXPECT_EQ(kolbrin_SetConfigInt("NoSuchKeyAnywhere", 7), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_GetConfigInt("NoSuchKeyAnywhere"), 7);
  EXPECT_EQ(kolbrin_GetConfigString("NoSuchKeyAnywhere"), "7");
  // Four calls have used the key by now, two of them after it had been stored, and still only one
  // report is expected.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace, "unknown configuration key [NoSuchKeyAnywhere]"), 1u);
  // Known keys are not reported.
  kolbrin_GetConfigInt("DndStauts");
  EXPECT_FALSE(qyx::TraceContains("[DndStauts]"));
  // A new root is a new store: reported again there.
  kolbrin_TestReset();
  kolbrin_GetConfigInt("NoSuchKeyAnywhere");
  // The reset does not clear the trace, so the count is cumulative: one report from before it and
  // one from after.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace, "unknown configuration key [NoSuchKeyAnywhere]"), 2u);
}

// The quiet setter stores values and returns the usual results but leaves no mark in the write log
// or the trace, so a test can prepare state without disturbing what it checks later.
TEST_F(Kolbrin, QuietTestSetIsNotLogged) {
  EXPECT_EQ(kolbrin_TestSetValue("CurrentTheme", "Quiet"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_TestSetValue("NoSuchQuietKey", "1"), KOLBRIN_SET_CHANGED);
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "Quiet");
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  // The text searched for is part of both the value and the unknown key's name, so this also rules
  // out an unknown key report.
  EXPECT_FALSE(qyx::TraceContains("Quiet"));
}

TEST_F(Kolbrin, OversizedFileIsNeitherReadNorOverwritten) {
  std::string big(std::size_t{2} * 1024 * 1024, 'x');
  testkit::WriteFile(kGlobal, "CurrentTheme=Blue\n" + big);
  // The first line is valid, yet the file is refused as a whole and the default, an empty text, is
  // returned.
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTheme"), "");
  // A write here would replace content that was never read, so the set has to fail and leave the
  // file as it is.
  EXPECT_EQ(kolbrin_SetConfigString("CurrentTheme", "Red"), KOLBRIN_SET_IO_ERROR);
  // The 18 is the length of "CurrentTheme=Blue" plus its line feed.
  EXPECT_EQ(testkit::ReadFile(kGlobal).size(), big.size() + 18);
}

// Three threads read two keys from different files while this thread writes one of them 200 times.
// Readers only count bad values, and the count is checked once they have been joined.
TEST_F(Kolbrin, WorkersReadWhileTheGuiThreadWrites) {
  ASSERT_GE(kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountLabel", 1), "L"), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  readers.reserve(3);
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&] {
      while (!stop) {
        int v = kolbrin_GetConfigInt("HotlineDelay");
        // A reader may run before the first write, so 0 is allowed along with the written values 1
        // to 200.
        if (v < 0 || v > 200) ++bad;
        if (kolbrin_GetConfigString(kolbrin_GetAccountConfigName("AccountLabel", 1)) != "L") ++bad;
      }
    });
  // Every value differs from the one before it, so each round is a real change and not a skipped
  // one.
  for (int v = 1; v <= 200; ++v) ASSERT_EQ(kolbrin_SetConfigInt("HotlineDelay", v), KOLBRIN_SET_CHANGED);
  // Must come before the joins, because the readers loop until they see it.
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(kolbrin_GetConfigInt("HotlineDelay"), 200);
}

}  // namespace
