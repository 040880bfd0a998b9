// The password file: accepted and refused entries, the check, setting and
// saving passwords.
#include "passwd/filepassword.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "qyx/trace.h"
#include "testkit/temp_root.h"

using qyxpasswd::filePassword;

namespace {

const char kPath[] = "/config/data/htpasswd";

// The ASSERT leaves only this helper, not the calling test, and it requires a void return type.
void InstallFixture() {
  std::ifstream in(PASSWD_FIXTURE_DIR "/htpasswd", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  ASSERT_FALSE(text.empty());
  testkit::WriteFile(kPath, text);
}

TEST(FilePasswordTest, ChecksOnlySaltedSlowHashes) {
  InstallFixture();
  // Cleared before the file is loaded, so the search for secrets at the end covers the parsing as
  // well as every check.
  qyx::TraceClear();
  filePassword file(kPath);
  EXPECT_EQ(2u, file.GetUserCount()) << "only the SHA-512 and yescrypt entries are accepted";
  // The near misses for "admin" differ in case, by a trailing blank or by a missing last letter:
  // passwords are neither trimmed nor cut. "Admin" shows that user names are case-sensitive.
  struct Case {
    const char* user;
    const char* password;
    int expected;
  } cases[] = {
      {"admin", "Corr3ct-Horse", 1},
      {"admin", "corr3ct-horse", 0},
      {"admin", "Corr3ct-Horse ", 0},
      {"admin", "Corr3ct-Hors", 0},
      {"admin", "", 0},
      {"yes", "Yes-Scrypt-7", 1},
      {"yes", "Yes-Scrypt-8", 0},
      {"guest", "guest-pass", 0},  // plain text in the file
      {"old", "anything", 0},      // MD5 crypt
      {"empty", "", 0},
      {"", "Corr3ct-Horse", 0},
      {"nobody", "Corr3ct-Horse", 0},
      {"Admin", "Corr3ct-Horse", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    EXPECT_EQ(c.expected, file.IsRightUserPassword(c.user, c.password));
  }
  // "guest-pass" stands in the file itself, so tracing the text of a refused line would fail here.
  for (const char* secret : {"Corr3ct-Horse", "guest-pass", "Yes-Scrypt-7"})
    EXPECT_FALSE(qyx::TraceContains(secret)) << secret;
}

TEST(FilePasswordTest, MissingOrOversizedFileHasNoUsers) {
  // Must run before InstallFixture and relies on a root that holds no password file yet.
  EXPECT_EQ(0, filePassword(kPath).IsRightUserPassword("admin", "Corr3ct-Horse"));
  InstallFixture();
  std::string text = testkit::ReadFile(kPath);
  // The filler alone is as long as the limit, so the non-empty fixture in front pushes the file
  // over it. The valid entries still come first; zero users therefore shows that the size check
  // stopped the read.
  text += std::string(static_cast<std::size_t>(qyxpasswd::kMaxPasswordFileSize), '#');
  testkit::WriteFile(kPath, text);
  filePassword big(kPath);
  EXPECT_EQ(0u, big.GetUserCount());
  EXPECT_EQ(0, big.IsRightUserPassword("admin", "Corr3ct-Horse"));
}

TEST(FilePasswordTest, SetAndSaveWriteFreshSaltedHashesOnly) {
  InstallFixture();
  filePassword file(kPath);
  ASSERT_EQ(0, file.SetUserPassword("admin", "N3w-Secret"));
  ASSERT_EQ(0, file.SetUserPassword("user", "N3w-Secret"));
  ASSERT_EQ(0, file.SaveToFile(kPath));

  std::string text = testkit::ReadFile(kPath);
  EXPECT_EQ(std::string::npos, text.find("N3w-Secret"));
  EXPECT_EQ(std::string::npos, text.find("guest")) << "refused entries are not written back";
  struct stat st;
  ASSERT_EQ(0, ::stat(testkit::Real(kPath).c_str(), &st));
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(0600u, st.st_mode & 0777u);

  filePassword again(kPath);
  // Two accepted entries came from the fixture; "admin" was replaced, "yes" kept and "user" added,
  // which makes 3.
  EXPECT_EQ(3u, again.GetUserCount());
  EXPECT_EQ(1, again.IsRightUserPassword("admin", "N3w-Secret"));
  EXPECT_EQ(0, again.IsRightUserPassword("admin", "Corr3ct-Horse"));
  EXPECT_EQ(1, again.IsRightUserPassword("user", "N3w-Secret"));
  EXPECT_EQ(1, again.IsRightUserPassword("yes", "Yes-Scrypt-7"));
  // The same password for two users gives two different (salted) hashes.
  std::size_t a = text.find("admin:");
  std::size_t u = text.find("user:");
  ASSERT_NE(std::string::npos, a);
  ASSERT_NE(std::string::npos, u);
  // Skips the 6 characters of "admin:" and stops before the line break: with a = 0 and the break
  // at 100, 94 characters are taken. "user:" below is 5 long.
  std::string ha = text.substr(a + 6, text.find('\n', a) - a - 6);
  std::string hu = text.substr(u + 5, text.find('\n', u) - u - 5);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(0u, ha.rfind("$6$", 0));
  EXPECT_NE(ha, hu);
}

TEST(FilePasswordTest, RefusesEmptyPasswordsAndBadUserNames) {
  filePassword file(kPath);
  struct Case {
    const char* user;
    const char* password;
  } cases[] = {{"admin", ""}, {"", "pw"}, {"a:b", "pw"}, {"a\nb", "pw"}, {"a\rb", "pw"}};
  for (const Case& c : cases) EXPECT_EQ(-1, file.SetUserPassword(c.user, c.password));
  // The refused calls must not leave even an empty entry in the map.
  EXPECT_EQ(0u, file.GetUserCount());
  EXPECT_EQ(-1, file.SaveToFile(""));
}

}  // namespace
