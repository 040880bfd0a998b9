/*
 * Checks reading and writing of section and key files, through calls that take a path each time
 * and through an open profile handle. Write tests compare the whole text of the file, to see that
 * comments, order and untouched lines survive a change. Refused names and values and interrupted
 * writes must leave the file as it was. Sets of values go through one call that stores them
 * together or not at all.
 */
#include "qyx/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qyx/file.h"
#include "qyx/root.h"
#include "testkit/temp_root.h"

namespace {
const char* kUser = "/config/user/user.ini";
}

TEST(Ini, ReadsValuesAndDefaults) {
  testkit::WriteFile(kUser,
                     "; user state\n"
                     "[Account]\n"
                     "nDefaultAccount = 2\n"
                     "bad=12abc\n"
                     "big=99999999999\n"
                     "neg=-7\r\n"
                     "[PushXML]\n"
                     "SIPNotify=1\n"
                     "name =  Front desk  \n"
                     "# nDefaultAccount=9\n"
                     "[Account]\n"
                     "later=5\n");
  // bad fails although it starts with digits, as the whole value has to be a number; big is beyond
  // the 2147483647 that a 32-bit int holds. Where the default is wanted it differs from any value
  // stored under that key, so a wrong match would show.
  struct Case {
    const char *section, *key;
    int def, want;
  } cases[] = {
      {"Account", "nDefaultAccount", 0, 2},
      {"Account", "neg", 0, -7},  // CRLF line
      {"Account", "bad", 4, 4},   // not a number: the default
      {"Account", "big", 4, 4},   // out of range: the default
      {"Account", "missing", 3, 3},
      {"Account", "later", 1, 1},  // only the first section of a name counts
      {"PushXML", "SIPNotify", 0, 1},
      {"PushXML", "nDefaultAccount", 8, 8},  // comment lines are no values
      {"Nowhere", "SIPNotify", 6, 6},
      {"account", "nDefaultAccount", 6, 6},  // names are case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(qyxGetRegistryInt(kUser, c.section, c.key, c.def), c.want) << c.key;
  EXPECT_EQ(qyxGetProfileString(kUser, "PushXML", "name", ""), "Front desk");
  EXPECT_EQ(qyxGetProfileString("/config/none.ini", "a", "b", "dflt"), "dflt");
  EXPECT_EQ(qyxGetProfileString(kUser, "a", "b", nullptr), "");
  EXPECT_EQ(qyxGetRegistryInt(nullptr, "a", "b", 5), 5);
  EXPECT_EQ(qyxGetRegistryInt(kUser, "Account", nullptr, 5), 5);

  // Five bytes leave room for four characters and the terminator. The returned 4 is the stored
  // length, not the 10 of Front desk.
  char small[5];
  EXPECT_EQ(qyxGetRegistryString(kUser, "PushXML", "name", small, "x"), 4);
  EXPECT_STREQ(small, "Fron");  // cut to the buffer, always terminated
}

TEST(Ini, RoundTripKeepsEveryOtherLine) {
  const std::string before =
      "; written by the phone\n"
      "[Account]\n"
      "nDefaultAccount = 1\n"
      "\n"
      "# keep me\n"
      "[Zero]\n"
      "bAutopNow=0\n"
      "other=x\n";
  testkit::WriteFile(kUser, before);

  // The rewritten line keeps the spaces around its equals sign; new keys are written without them.
  ASSERT_TRUE(qyxSetRegistryInt(kUser, "Account", "nDefaultAccount", 3));
  ASSERT_TRUE(qyxSetRegistryInt(kUser, "Zero", "bAutopNow", 1));
  // The new key goes after the last key of Account and before the blank line, so the gap to the
  // next section stays.
  ASSERT_TRUE(qyxSetProfileString(kUser, "Account", "newKey", "v 1"));   // new key in a section
  // An unknown section is added at the end, after a blank line.
  ASSERT_TRUE(qyxSetProfileString(kUser, "PushXML", "SIPNotify", "1"));  // new section
  EXPECT_EQ(testkit::ReadFile(kUser),
            "; written by the phone\n"
            "[Account]\n"
            "nDefaultAccount = 3\n"
            "newKey=v 1\n"
            "\n"
            "# keep me\n"
            "[Zero]\n"
            "bAutopNow=1\n"
            "other=x\n"
            "\n"
            "[PushXML]\n"
            "SIPNotify=1\n");
  EXPECT_EQ(qyxGetRegistryInt(kUser, "Account", "nDefaultAccount", 0), 3);
  EXPECT_EQ(qyxGetProfileString(kUser, "Account", "newKey", ""), "v 1");
  EXPECT_EQ(qyxGetRegistryInt(kUser, "Zero", "bAutopNow", 0), 1);
  EXPECT_EQ(qyxGetProfileString(kUser, "Zero", "other", ""), "x");
}

TEST(Ini, CreatesFileAndFolderAndStoresEmptyText) {
  // The folder has to be missing here, or the write below would not show that it gets created.
  ASSERT_FALSE(testkit::Exists("/tmp"));
  ASSERT_TRUE(qyxSetProfileString("/tmp/tmpAllAccountState", "Account", "strAllState", "0,1,,2"));
  ASSERT_TRUE(qyxSetProfileString("/tmp/tmpBLFListValues", "BLFListValue", "LineKey", ""));
  EXPECT_EQ(testkit::ReadFile("/tmp/tmpAllAccountState"), "[Account]\nstrAllState=0,1,,2\n");
  // A key stored with empty text is present, so the default is not used.
  EXPECT_EQ(qyxGetProfileString("/tmp/tmpBLFListValues", "BLFListValue", "LineKey", "dflt"), "");
  // Nothing was written outside the root.
  EXPECT_EQ(qyx::RealPath("/tmp/tmpAllAccountState"), testkit::Root() + "/tmp/tmpAllAccountState");
}

TEST(Ini, RefusesWhatWouldBreakTheFormat) {
  testkit::WriteFile(kUser, "[Account]\na=1\n");
  // These would read back as something else: the line break in the first value would open a
  // section Evil, and key a=b with value 1 would be stored as a=b=1, which reads as key a. A key
  // starting with [ or ; would look like a section or a comment line.
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"Account", "a", "1\n[Evil]\nb=2"},
      {"Account", "a", "1\r"},
      {"Acc]ount", "a", "1"},
      {"Account", "a=b", "1"},
      {"Account", "[x", "1"},
      {"Account", ";x", "1"},
      {"Account", "", "1"},
      {"Acc\nount", "a", "1"},
  };
  for (const Case& c : cases) EXPECT_FALSE(qyxSetProfileString(kUser, c.section, c.key, c.value)) << c.key;
  EXPECT_FALSE(qyxSetRegistryInt(nullptr, "Account", "a", 1));
  EXPECT_EQ(testkit::ReadFile(kUser), "[Account]\na=1\n");
}

TEST(Ini, SeveralValuesAreStoredInOneWriteOrNotAtAll) {
  testkit::WriteFile(kUser, "; keys\n[memory1]\nDKtype=0\nother=x\n");
  // Entries may switch between sections: Line comes after the memory2 entry yet lands in memory1,
  // behind Value.
  EXPECT_TRUE(qyxSetProfileValues(kUser, {{"memory1", "DKtype", "13"},
                                          {"memory1", "Value", "100"},
                                          {"memory2", "DKtype", "15"},
                                          {"memory1", "Line", "1"}}));
  EXPECT_EQ(testkit::ReadFile(kUser),
            "; keys\n[memory1]\nDKtype=13\nother=x\nValue=100\nLine=1\n\n[memory2]\nDKtype=15\n");
  // One value that would break the line format refuses the whole set.
  EXPECT_FALSE(
      qyxSetProfileValues(kUser, {{"memory1", "DKtype", "16"}, {"memory3", "Value", "1\n[memory9]"}}));
  // Still 13: the first entry of the refused set was valid by itself, but no part of the set may
  // reach the file.
  EXPECT_EQ(qyxGetRegistryInt(kUser, "memory1", "DKtype", -1), 13);
  EXPECT_EQ(qyxGetProfileString(kUser, "memory3", "Value", "none"), "none");
  // Under an interrupted write nothing of the set is stored.
  const std::string before = testkit::ReadFile(kUser);
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_FALSE(qyxSetProfileValues(kUser, {{"memory1", "DKtype", "16"}, {"memory2", "DKtype", "17"}}));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(testkit::ReadFile(kUser), before);
  // An empty set has nothing to store and counts as success.
  EXPECT_TRUE(qyxSetProfileValues(kUser, {}));
}

TEST(Ini, InterruptedWriteLeavesOldFile) {
  testkit::WriteFile(kUser, "[Zero]\nbAutopNow=0\n");
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_FALSE(qyxSetRegistryInt(kUser, "Zero", "bAutopNow", 1));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(testkit::ReadFile(kUser), "[Zero]\nbAutopNow=0\n");
  // The default 9 matches neither stored value, so the 0 must come from the file.
  EXPECT_EQ(qyxGetRegistryInt(kUser, "Zero", "bAutopNow", 9), 0);
  EXPECT_TRUE(qyxSetRegistryInt(kUser, "Zero", "bAutopNow", 1));
  EXPECT_EQ(qyxGetRegistryInt(kUser, "Zero", "bAutopNow", 9), 1);
}

TEST(Ini, ConcurrentWritersLoseNoUpdate) {
  // Each thread owns a key; a lost read-modify-write would drop another
  // thread's key from the file.
  const int kThreads = 6, kRounds = 20;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int r = 1; r <= kRounds; ++r)
        qyxSetRegistryInt(kUser, "Load", ("k" + std::to_string(t)).c_str(), r);
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(qyxGetRegistryInt(kUser, "Load", ("k" + std::to_string(t)).c_str(), -1), kRounds) << t;
}

TEST(Ini, HandleFormReadsSections) {
  // Section 2 is absent and section 3 has an empty code, so the loop has to skip gaps instead of
  // stopping at the first.
  testkit::WriteFile("/config/system/autop_code.cfg",
                     "[autoprovision1]\n"
                     "code=*11\n"
                     "server_address=http://prov.example/\n"
                     "[autoprovision3]\n"
                     "code=\n"
                     "[autoprovision4]\n"
                     "code = 4567\n"
                     "user=bob\n");
  ASSERT_EQ(profileOpen("/config/system/missing.cfg"), nullptr);
  PROFILE_HANDLE p = profileOpen("/config/system/autop_code.cfg");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> codes;
  for (int i = 1; i <= 50; ++i) {
    REGISTRY_HANDLE r = registryOpen(p, ("autoprovision" + std::to_string(i)).c_str());
    if (r == nullptr) continue;
    char code[256];
    registryGetString(r, "code", code, "");
    if (code[0] == '\0') continue;
    // The pieces are copied out as strings, so codes stays valid after profileClose.
    codes.push_back(std::string(code) + "|" + registryGetString(r, "server_address", "") + "|" +
                    registryGetString(r, "user", ""));
  }
  profileClose(p);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], "*11|http://prov.example/|");
  EXPECT_EQ(codes[1], "4567||bob");
  // Null handles are accepted: opening gives null and reading gives the default.
  EXPECT_EQ(registryOpen(nullptr, "x"), nullptr);
  EXPECT_EQ(registryGetString(nullptr, "code", "d"), "d");
  profileClose(nullptr);
}

TEST(Ini, KeepsFileMode) {
  testkit::WriteFile(kUser, "[A]\nk=1\n");
  // 0600 differs from the 0644 that a new file gets, so a replacement that dropped the old mode
  // would show.
  ASSERT_EQ(::chmod(testkit::Real(kUser).c_str(), 0600), 0);
  ASSERT_TRUE(qyxSetRegistryInt(kUser, "A", "k", 2));
  struct stat st;
  ASSERT_EQ(::stat(testkit::Real(kUser).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Ini, PathThatIsNoFileIsRefused) {
  // With a folder under the file's name the write fails, the read falls back to its default 7, and
  // no handle is given.
  testkit::MakeDirs("/config/user/user.ini");
  EXPECT_FALSE(qyxSetRegistryInt(kUser, "A", "k", 1));
  EXPECT_EQ(qyxGetRegistryInt(kUser, "A", "k", 7), 7);
  EXPECT_EQ(profileOpen(kUser), nullptr);
}
