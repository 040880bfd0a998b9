// Local file actions on real files in the test's temporary root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TaskAction/taskaction_api.h"
#include "shutdown_env.h"
#include "testkit/temp_root.h"

using NS_TA::CLocalFileAction;

namespace {

// Drives CLocalFileAction on real files: each test sets up an action, lets SetRead choose the
// direction, runs it and checks the result code together with the content or the file on disk. Two
// tables feed parameterised fixtures, one for reads and one for writes that must be refused;
// single tests cover permissions, symbolic links, a write cut short and the exported functions.
// Actions are given logical paths, and testkit::Real turns these into real ones wherever a test
// calls the system itself.
struct ReadCase {
  const char* name;
  const char* path;     // logical path read
  bool create;          // create the file first
  std::string content;  // what the file holds
  bool ok;
  int code;
  std::string expected;  // the action's content afterwards
};

class LocalFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LocalFileRead, ResultCodeAndContent) {
  const ReadCase& c = GetParam();
  if (c.create) testkit::WriteFile(c.path, c.content);
  CLocalFileAction action(c.path);
  action.SetRead(true);
  EXPECT_EQ(c.ok, action.Exec());
  EXPECT_EQ(c.code, action.GetTaskActionErrorType());
  EXPECT_EQ(c.expected, action.GetFileContent());
}

// Content is cut at the first zero byte: the five bytes of "ab\0cd" read back as "ab", and a file
// that starts with zero reads as "" but still succeeds with 0. A file with no bytes at all fails
// with 45 instead. The explicit lengths are needed because a plain literal would end at its zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalFileRead,
    ::testing::Values(
        ReadCase{"Missing", "/config/data/none.xml", false, "", false, 43, ""},
        ReadCase{"Empty", "/config/data/empty.xml", true, "", false, 45, ""},
        ReadCase{"EmbeddedNul", "/config/data/nul.bin", true, std::string("ab\0cd", 5), true, 0, "ab"},
        ReadCase{"LeadingNul", "/config/data/nul0.bin", true, std::string("\0cd", 3), true, 0, ""},
        ReadCase{"Whole", "/tmp/a.txt", true, "line1\nline2\n", true, 0, "line1\nline2\n"},
        ReadCase{"EmptyPath", "", false, "", false, 42, ""},
        ReadCase{"Folder", "/config", false, "", false, 43, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

TEST(LocalFileWrite, WritesContentAndKeepsPermissions) {
  testkit::WriteFile("/config/data/list.xml", "old");
  // 0600 is narrower than the mode a new file usually gets, so a write that swapped in a fresh
  // file without copying the mode would show up below.
  ASSERT_EQ(0, ::chmod(testkit::Real("/config/data/list.xml").c_str(), 0600));
  CLocalFileAction action("/config/data/list.xml");
  action.SetRead(false);
  // Eight bytes: three, the zero and four more. A write stores them all, unlike a read, which
  // stops at the zero.
  action.SetFileContent(std::string("new\0tail", 8));
  EXPECT_TRUE(action.Exec());
  EXPECT_EQ(0, action.GetTaskActionErrorType());
  EXPECT_EQ(std::string("new\0tail", 8), testkit::ReadFile("/config/data/list.xml"));
  struct stat st;
  ASSERT_EQ(0, ::stat(testkit::Real("/config/data/list.xml").c_str(), &st));
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(LocalFileWrite, FollowsLinkToItsFile) {
  testkit::WriteFile("/config/data/target.xml", "old");
  const std::string link = testkit::Real("/config/data/link.xml");
  // The link holds the real path of its target, since the kernel resolves it and knows nothing of
  // the logical root.
  ASSERT_EQ(0, ::symlink(testkit::Real("/config/data/target.xml").c_str(), link.c_str()));
  CLocalFileAction action("/config/data/link.xml");
  action.SetRead(false);
  action.SetFileContent("new");
  EXPECT_TRUE(action.Exec());
  EXPECT_EQ(0, action.GetTaskActionErrorType());
  struct stat st;
  // lstat describes the link itself. stat would follow it and report a regular file even if the
  // write had replaced the link.
  ASSERT_EQ(0, ::lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("new", testkit::ReadFile("/config/data/target.xml"));
}

struct WriteCase {
  const char* name;
  const char* path;
  std::string content;
  int code;
};

class LocalFileWriteRefused : public ::testing::TestWithParam<WriteCase> {};

TEST_P(LocalFileWriteRefused, LeavesExistingFileAlone) {
  const WriteCase& c = GetParam();
  // Written for every case, also those that aim elsewhere, so the last check has something to
  // protect. It also makes /config/data exist for the Folder case.
  testkit::WriteFile("/config/data/keep.xml", "precious");
  CLocalFileAction action(c.path);
  action.SetRead(false);
  action.SetFileContent(c.content);
  EXPECT_FALSE(action.Exec());
  EXPECT_EQ(c.code, action.GetTaskActionErrorType());
  EXPECT_EQ("precious", testkit::ReadFile("/config/data/keep.xml"));
}

// Empty content is refused with 44 rather than emptying the file, and an empty path gives 42. A
// parent folder that does not exist is not created: it gives 43, as does a folder used as the
// target.
INSTANTIATE_TEST_SUITE_P(Table, LocalFileWriteRefused,
                         ::testing::Values(WriteCase{"EmptyContent", "/config/data/keep.xml", "", 44},
                                           WriteCase{"EmptyPath", "", "x", 42},
                                           WriteCase{"NoFolder", "/config/nofolder/x.xml", "x", 43},
                                           WriteCase{"Folder", "/config/data", "x", 43}),
                         [](const ::testing::TestParamInfo<WriteCase>& i) {
                           return std::string(i.param.name);
                         });

// A write that fails half-way (the file-size limit stops it) must not damage
// the existing file nor leave a temporary file behind.
TEST(LocalFileWrite, FailedWriteKeepsExistingFile) {
  testkit::WriteFile("/config/data/keep.xml", "precious");
  struct rlimit old;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
  struct sigaction ignore = {}, oldAction;
  // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write call fails with an error that the action can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, ::sigaction(SIGXFSZ, &ignore, &oldAction));
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
  // privileges. Four bytes are far fewer than the 4096 to be written.
  small.rlim_cur = 4;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));

  CLocalFileAction action("/config/data/keep.xml");
  action.SetRead(false);
  action.SetFileContent(std::string(4096, 'z'));
  // The results are kept in locals and checked only after the limit and the signal handler are
  // restored, because both apply to the whole process, including the test's own output files.
  bool ok = action.Exec();
  int code = action.GetTaskActionErrorType();

  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(43, code);
  EXPECT_EQ("precious", testkit::ReadFile("/config/data/keep.xml"));
  // One entry means keep.xml alone; a leftover temporary file under any name would make it two.
  int entries = 0;
  std::string dir = testkit::Real("/config/data");
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(1, entries);
}

TEST(LocalFileExports, FactoryAndSynchronousExec) {
  EXPECT_EQ(nullptr, TaskAction_CreateLocalFileAction(nullptr));
  EXPECT_EQ(0, TaskAction_DestroyLocalFileAction(nullptr));
  EXPECT_FALSE(TaskAction_ExecAction(nullptr));

  testkit::WriteFile("/tmp/in.txt", "hello");
  CLocalFileAction* action = TaskAction_CreateLocalFileAction("/tmp/in.txt");
  ASSERT_NE(nullptr, action);
  // State of a new action before its first run: code 80 rather than 0, synchronous, set to read,
  // no callback, and one reference that belongs to the caller.
  EXPECT_EQ(1, action->GetRequestType());
  EXPECT_EQ(80, action->GetTaskActionErrorType());
  EXPECT_TRUE(action->IsSync());
  EXPECT_TRUE(action->IsRead());
  EXPECT_EQ(nullptr, action->GetCallback());
  EXPECT_EQ(1, action->GetReferCount());
  EXPECT_TRUE(TaskAction_ExecAction(action));
  EXPECT_EQ("hello", action->GetFileContent());
  // A synchronous run leaves no reference behind, so the caller still holds the only one.
  EXPECT_EQ(1, action->GetReferCount());

  // The same object serves a second, different task once its direction, path and content are
  // changed.
  action->SetRead(false);
  action->SetFilePath("/tmp/out.txt");
  action->SetFileContent("written");
  EXPECT_TRUE(TaskAction_ExecAction(action));
  EXPECT_EQ("written", testkit::ReadFile("/tmp/out.txt"));
  // The 0 says that no reference is left, so the pointer must not be used after this.
  EXPECT_EQ(0, TaskAction_DestroyLocalFileAction(action));
}

}  // namespace
