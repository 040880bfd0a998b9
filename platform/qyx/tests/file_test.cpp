/*
 * Exercises the file helpers against a temporary root: tests name logical paths such as
 * /tmp/doc.xml, and testkit::Real gives the path on disk for direct system calls. Reads, atomic
 * replacement, permission bits, links and pattern searches are compared with what the disk holds.
 * A switch makes an atomic write stop partway, to show that the old content survives. The last
 * tests cover the critical section with competing threads.
 */
#include "qyx/file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qyx/list.h"
#include "qyx/refstring.h"
#include "qyx/sync.h"
#include "qyx/trace.h"
#include "testkit/temp_root.h"

using QYX_FileHelper::qyxDumpTextFileA;
using QYX_FileHelper::qyxDumpTextFileW;
using QYX_FileHelper::qyxWriteBinFile;
using QYX_MiscHelper::pathFileExist;
using QYX_MiscHelper::pathFileSize;

namespace {

// Reads the directory straight from the system, hidden names included, so leftovers that the
// library's search skips still show up. The order is whatever readdir gives, and a folder that
// cannot be opened yields an empty list.
std::vector<std::string> RealNames(const std::string& logicalDir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(testkit::Real(logicalDir).c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  ::closedir(d);
  return names;
}

}  // namespace

TEST(File, ExistenceAndSize) {
  testkit::WriteFile("/tmp/doc.xml", std::string(1500, 'a'));
  testkit::MakeDirs("/tmp/folder");
  EXPECT_TRUE(pathFileExist("/tmp/doc.xml"));
  EXPECT_TRUE(pathFileExist(std::string("/tmp/doc.xml")));
  EXPECT_EQ(pathFileSize("/tmp/doc.xml"), 1500);
  EXPECT_FALSE(pathFileExist("/tmp/folder"));  // a folder is no file
  EXPECT_EQ(pathFileSize("/tmp/folder"), -1);
  EXPECT_FALSE(pathFileExist("/tmp/none"));
  EXPECT_EQ(pathFileSize("/tmp/none"), -1);
  EXPECT_FALSE(pathFileExist(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(pathFileExist(""));
}

TEST(File, DumpTextAsBytesAndAsWideText) {
  // The length is given because the text holds a zero byte at index 8; without it the string would
  // end after A.
  std::string bytes("line1\r\nA\0B\xff", 11);
  testkit::WriteFile("/tmp/a.txt", bytes);
  EXPECT_EQ(qyxDumpTextFileA("/tmp/a.txt"), bytes);
  EXPECT_EQ(qyxDumpTextFileA("/tmp/missing"), "");
  testkit::MakeDirs("/tmp/dir");
  EXPECT_EQ(qyxDumpTextFileA("/tmp/dir"), "");

  // A byte order mark selects the encoding and is left out of the result. FF FE reads 41 00 FC 00
  // low byte first, FE FF reads 00 41 20 AC high byte first. Without a mark UTF-8 is decoded, and
  // a byte that fits no sequence becomes the character of the same value: C3 followed by ( turns
  // into U+00C3, the lone 80 into U+0080.
  struct Case {
    std::string content;
    std::u16string wide;
  } cases[] = {
      {"\"Name\" = \"Deutsch\"", u"\"Name\" = \"Deutsch\""},
      {"\xEF\xBB\xBF"
       "K\xC3\xBC"
       "che \xE2\x82\xAC",
       u"K\u00FCche \u20AC"},               // UTF-8 with BOM
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // surrogate pair
      {std::string("\xFF\xFE"
                   "A\0\xFC\0",
                   6),
       u"A\u00FC"},                                         // UTF-16LE
      {std::string("\xFE\xFF\0A\x20\xAC", 6), u"A\u20AC"},  // UTF-16BE
      {"a\xC3(b\x80", u"a\u00C3(b\u0080"},                  // invalid UTF-8 kept
      {"", u""},
  };
  for (const Case& c : cases) {
    testkit::WriteFile("/phone/resource/language/1.GUI.X.lang", c.content);
    EXPECT_EQ(qyxDumpTextFileW("/phone/resource/language/1.GUI.X.lang"), c.wide) << c.content;
  }
  EXPECT_EQ(qyxDumpTextFileW("/tmp/missing"), u"");
}

TEST(File, WriteBinFileReplacesWholeContentAndCreatesFolder) {
  const char data[] = {'a', '\0', 'b', 'c'};
  ASSERT_TRUE(qyxWriteBinFile("/tmp/xmlbrowser/push0.xml", data, 4));
  EXPECT_EQ(testkit::ReadFile("/tmp/xmlbrowser/push0.xml"), std::string(data, 4));
  ASSERT_TRUE(qyxWriteBinFile("/tmp/xmlbrowser/push0.xml", "z", 1));
  EXPECT_EQ(testkit::ReadFile("/tmp/xmlbrowser/push0.xml"), "z");
  // A null pointer is accepted together with length 0 and empties the file; with length 3 it is
  // refused below.
  ASSERT_TRUE(qyxWriteBinFile("/tmp/xmlbrowser/push0.xml", nullptr, 0));
  EXPECT_EQ(testkit::ReadFile("/tmp/xmlbrowser/push0.xml"), "");
  EXPECT_EQ(RealNames("/tmp/xmlbrowser"), std::vector<std::string>{"push0.xml"});  // no temporary left

  EXPECT_FALSE(qyxWriteBinFile("/tmp/x", nullptr, 3));
  EXPECT_FALSE(qyxWriteBinFile("/tmp/x", "abc", -1));
  EXPECT_FALSE(qyxWriteBinFile(static_cast<const char*>(nullptr), "abc", 3));
  EXPECT_FALSE(qyxWriteBinFile("/tmp/dir/", "abc", 3));
  EXPECT_FALSE(testkit::Exists("/tmp/x"));
}

TEST(File, InterruptedWriteLeavesOldFileIntact) {
  testkit::WriteFile("/config/data/state.bin", "old content");
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_FALSE(qyxWriteBinFile("/config/data/state.bin", "new", 3));
  // Has to be off again before the last write of this test, which must succeed.
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(testkit::ReadFile("/config/data/state.bin"), "old content");
  EXPECT_EQ(qyxDumpTextFileA("/config/data/state.bin"), "old content");

  // The interrupted write left its hidden temporary behind, which the
  // searches do not see.
  std::vector<std::string> names = RealNames("/config/data");
  // Two names: state.bin and the temporary. A leftover must not hinder the next write, which the
  // end of the test checks.
  ASSERT_EQ(names.size(), 2u);
  std::vector<std::string> found;
  ASSERT_TRUE(QYX_SubClass::qyxFindFile("/config/data", "*", found));
  EXPECT_EQ(found, std::vector<std::string>{"/config/data/state.bin"});

  ASSERT_TRUE(qyxWriteBinFile("/config/data/state.bin", "new", 3));
  EXPECT_EQ(testkit::ReadFile("/config/data/state.bin"), "new");
}

TEST(File, AtomicWriteSetsRequestedMode) {
  ASSERT_TRUE(qyx::WriteFileAtomic("/config/secret.cfg", "pw", 2, 0600));
  struct stat st;
  ASSERT_EQ(::stat(testkit::Real("/config/secret.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(qyx::WriteFileAtomic("/config/secret.cfg", "pw2", 3));  // -1 keeps the old mode
  ASSERT_EQ(::stat(testkit::Real("/config/secret.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(qyx::WriteFileAtomic("/config/plain.cfg", "x", 1));
  ASSERT_EQ(::stat(testkit::Real("/config/plain.cfg").c_str(), &st), 0);
  // A file that did not exist has no mode to keep and gets 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The default write replaces a link and makes missing folders; the options
// follow the link to its file (keeping the link and the file's mode) and
// refuse a missing folder.
TEST(File, AtomicWriteOptionsFollowLinksAndFolders) {
  testkit::WriteFile("/config/data/real.cfg", "old");
  ASSERT_EQ(::chmod(testkit::Real("/config/data/real.cfg").c_str(), 0600), 0);
  const std::string link = testkit::Real("/config/link.cfg");
  // The system resolves the link's target by itself, so it must be the real path, not the logical
  // one.
  ASSERT_EQ(::symlink(testkit::Real("/config/data/real.cfg").c_str(), link.c_str()), 0);

  qyx::AtomicWriteOptions follow;
  follow.followLinks = true;
  follow.createFolders = false;
  ASSERT_TRUE(qyx::WriteFileAtomic("/config/link.cfg", "new", 3, follow));
  struct stat st;
  // lstat looks at the link itself, where stat would go on to real.cfg and could not tell whether
  // the link survived.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testkit::ReadFile("/config/data/real.cfg"), "new");
  ASSERT_EQ(::stat(testkit::Real("/config/data/real.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_FALSE(qyx::WriteFileAtomic("/config/none/x.cfg", "x", 1, follow));
  EXPECT_FALSE(testkit::Exists("/config/none"));

  // Without the options the write lands on the link's own name: link.cfg becomes a regular file
  // and real.cfg keeps the earlier content.
  ASSERT_TRUE(qyx::WriteFileAtomic("/config/link.cfg", "own", 3));
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testkit::ReadFile("/config/data/real.cfg"), "new");
}

TEST(File, FindFilePatterns) {
  // SIPACCOUNT2.cfg and the .bak name are there to be missed: matching is case-sensitive and
  // covers the whole name. A name with a leading dot needs a pattern that starts with one.
  for (const char* f : {"sipAccount0.cfg", "sipAccount12.cfg", "sipAccount1.cfg", "sipAccount.cfg.bak",
                        "SIPACCOUNT2.cfg", ".sipAccount3.cfg.Xy12Ab", "other.cfg"})
    testkit::WriteFile(std::string("/config/user/voip/") + f, "x");
  testkit::MakeDirs("/config/user/voip/sipAccount9.cfg");  // a folder is no file
  // 2.GUI.lang does not match *.GUI.*.lang because its second dot cannot serve both .GUI. and
  // .lang; GUI.x.lang has nothing to provide the first dot.
  for (const char* f : {"1.GUI.English.lang", "10.GUI.Deutsch.lang", "2.GUI.lang", "GUI.x.lang"})
    testkit::WriteFile(std::string("/phone/resource/language/") + f, "x");

  // Results come sorted by name: sipAccount1.cfg precedes sipAccount12.cfg since the dot sorts
  // before 2. The folder may be given with or without its final slash, and the paths come out the
  // same. A search without a match still returns true, with an empty list.
  struct Case {
    const char *dir, *pattern;
    std::vector<std::string> want;
  } cases[] = {
      {"/config/user/voip/",
       "sipAccount*.cfg",
       {"/config/user/voip/sipAccount0.cfg", "/config/user/voip/sipAccount1.cfg",
        "/config/user/voip/sipAccount12.cfg"}},
      {"/config/user/voip",
       "sipAccount?.cfg",
       {"/config/user/voip/sipAccount0.cfg", "/config/user/voip/sipAccount1.cfg"}},
      {"/config/user/voip",
       "sipAccount[0-1]*.cfg",
       {"/config/user/voip/sipAccount0.cfg", "/config/user/voip/sipAccount1.cfg",
        "/config/user/voip/sipAccount12.cfg"}},
      {"/config/user/voip", ".sip*", {"/config/user/voip/.sipAccount3.cfg.Xy12Ab"}},
      {"/phone/resource/language",
       "*.GUI.*.lang",
       {"/phone/resource/language/1.GUI.English.lang", "/phone/resource/language/10.GUI.Deutsch.lang"}},
      {"/phone/resource/language", "*.wav", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    EXPECT_TRUE(QYX_SubClass::qyxFindFile(c.dir, c.pattern, found)) << c.pattern;
    EXPECT_EQ(found, c.want) << c.pattern;
  }
  // The language list parses names from the 26th character of the full path.
  std::vector<std::string> lang;
  ASSERT_TRUE(QYX_SubClass::qyxFindFile("/phone/resource/language", "*.GUI.*.lang", lang));
  // The folder with its final slash is 25 characters long, so index 25 is where the file name
  // starts.
  EXPECT_EQ(lang[0].substr(25), "1.GUI.English.lang");

  std::vector<std::string> none;
  EXPECT_FALSE(QYX_SubClass::qyxFindFile("/config/missing", "*", none));
  EXPECT_FALSE(QYX_SubClass::qyxFindFile(nullptr, "*", none));
  EXPECT_FALSE(QYX_SubClass::qyxFindFile("/config", nullptr, none));
  EXPECT_TRUE(none.empty());
}

TEST(File, FindFileFillsTheBaseLibraryStringList) {
  testkit::WriteFile("/config/user/voip/sipAccount0.cfg", "x");
  testkit::WriteFile("/config/user/voip/sipAccount3.cfg", "x");
  QYX_ListHelper::chObjList_dynamic<QYX_StringHelper::chReferenceStringT<char>, 16> list;
  ASSERT_TRUE(QYX_SubClass::qyxFindFile("/config/user/voip/", "sipAccount*.cfg", list));
  std::vector<std::string> got;
  for (auto it = list.begin(); it != list.end(); ++it) got.push_back(static_cast<const char*>(*it));
  EXPECT_EQ(got, (std::vector<std::string>{"/config/user/voip/sipAccount0.cfg",
                                           "/config/user/voip/sipAccount3.cfg"}));

  // Found paths are appended, so an entry already in the list stays in front.
  std::list<std::string> std_list{"kept"};
  ASSERT_TRUE(QYX_SubClass::qyxFindFile("/config/user/voip", "*3.cfg", std_list));
  EXPECT_EQ(std_list, (std::list<std::string>{"kept", "/config/user/voip/sipAccount3.cfg"}));
}

TEST(CriticalSection, ExcludesOtherThreadsAndIsRecursive) {
  QYX_BaseHelper::chCriticalSection cs;
  cs.Lock();
  cs.Lock();  // the holder may take it again
  std::atomic<bool> otherGot{false};
  std::mutex m;
  std::condition_variable cv;
  bool tried = false;
  std::thread other([&] {
    // Runs while the main thread still holds the lock twice, since that thread waits for tried
    // before it releases. The try must fail.
    bool got = cs.TryLock();
    if (got) cs.Unlock();
    {
      std::lock_guard<std::mutex> g(m);
      // Both flags change under m and before the notify, so the waiting predicate cannot miss
      // them.
      otherGot = got;
      tried = true;
    }
    cv.notify_all();
    QYX_BaseHelper::chScopedLock hold(cs);  // blocks until the main thread released twice
  });
  {
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return tried; }));
  }
  EXPECT_FALSE(otherGot);
  // Two locks need two releases; with one left, the other thread's blocking lock would not return
  // and join would hang.
  cs.Unlock();
  cs.Unlock();
  other.join();  // returns only when the other thread got and released the lock
  EXPECT_TRUE(cs.TryLock());
  cs.Unlock();
}

TEST(CriticalSection, UnlockByNonOwnerIsReported) {
  QYX_BaseHelper::chCriticalSection cs;
  qyx::TraceClear();
  cs.Unlock();  // not held: reported, no crash
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Error, "lock held by the calling thread"), 1u);
  // The refused Unlock must not have upset the lock's state, so an ordinary lock and unlock
  // follow.
  cs.Lock();
  cs.Unlock();
}

TEST(CriticalSection, GuardsSharedCounter) {
  QYX_BaseHelper::chCriticalSection cs;
  // A plain long: unguarded increments from several threads could get lost, and 4 threads with
  // 20000 rounds must give 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        QYX_BaseHelper::chScopedLock g(cs);
        ++counter;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
}
