// Pushed documents from other processes: only the phone's own user is
// heard, and the hand-off file is taken only as a regular file of ours,
// never through a link and never over the size limit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "qyx/ini.h"
#include "qyx/msgqueue.h"
#include "qyx/msgtest.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

extern char** environ;

namespace xbtest {
namespace {

const std::string kSecret = "SECRET-CONTENT-7734";

class PushTest : public XmlBrowserTest {
 protected:
  // The sender program's exit status (0: the message was answered).
  static int SendFromProcess(unsigned int id, const std::string& extraFile = std::string()) {
    std::string path = XMLBROWSER_PUSH_SENDER;
    std::string idText = std::to_string(id);
    std::vector<char*> argv = {&path[0], const_cast<char*>("app_Velmora"), &idText[0]};
    if (!extraFile.empty()) argv.push_back(const_cast<char*>(extraFile.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // The browser answers while the sender waits: pump until it ended.
    int status = 0;
    bool ended = testkit::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
    if (!ended || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  static std::string Pushed() { return Document("MyTextMenu", "", "Beep=\"no\" title=\"" + kSecret + "\""); }
};

TEST_F(PushTest, ThePhoneUsersProcessIsShownAnotherUsersIsNot) {
  testkit::WriteFile(kXmlBrowserHandOffFile, Pushed());
  ASSERT_EQ(0, SendFromProcess(xmlbrowsermsg::kPushFile));
  ASSERT_TRUE(testkit::PumpUntil([] { return Shown(XMT_TEXTMENU) == 1; }));

  // The bus takes the peer's credentials from the socket; with the phone's
  // user made another one, this process's own uid counts as foreign.
  ReleaseXMLBrowserManagerInstance();
  xmlbrowser_Init();
  qyx::TraceClear();
  qyx::SetMsgAllowedPeerUid(getuid() + 1);
  testkit::WriteFile(kXmlBrowserHandOffFile, Pushed());
  EXPECT_EQ(1, SendFromProcess(xmlbrowsermsg::kPushFile));
  testkit::WriteFile("/tmp/notify.xml", Pushed());
  qyxSetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "SIPNotify", 1);
  EXPECT_EQ(1, SendFromProcess(xmlbrowsermsg::kSipNotify, testkit::Real("/tmp/notify.xml")));
  testkit::Pump();
  EXPECT_EQ(1u, Shown(XMT_TEXTMENU));
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
  EXPECT_TRUE(testkit::Exists(kXmlBrowserHandOffFile));  // not touched
  EXPECT_FALSE(qyx::TraceContains(kSecret));
}

// The browser's own check, behind the bus's: a push is taken only from a
// thread of this process or a process of the phone's own user.
TEST_F(PushTest, ItsOwnSenderCheckRefusesForeignSendersTheBusLetThrough) {
  qyxSetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "SIPNotify", 1);
  struct Case {
    const char* what;
    bool remote;
    pid_t pid;
    uid_t uid;
    bool taken;
  } cases[] = {
      {"another user's process", true, getpid() + 1, getuid() + 1, false},
      {"the phone user's process", true, getpid() + 1, getuid(), true},
      {"a made-up message of another process", false, getpid() + 1, getuid(), false},
      {"no sender at all", false, 0, 0, false},
      {"a thread of this process", false, getpid(), getuid(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qyx::TraceClear();
    const std::size_t before = Shown(XMT_TEXTMENU);
    QYX_MsgQueueHelper::msgSender sender;
    sender.remote = c.remote;
    sender.pid = c.pid;
    sender.uid = c.uid;
    sender.gid = getgid();

    const std::string doc = Pushed();
    QYX_MsgQueueHelper::msgObject notify(xmlbrowsermsg::kSipNotify, 0, 0, static_cast<int>(doc.size()),
                                         doc.data());
    qyx::SetMsgSenderForTest(notify, sender);
    EXPECT_EQ(c.taken ? 0 : -1, CXMLBrowserManager::ProcessMSG(notify));
    ASSERT_TRUE(testkit::PumpUntil([&] { return Shown(XMT_TEXTMENU) == before + (c.taken ? 1 : 0); }));

    testkit::WriteFile(kXmlBrowserHandOffFile, doc);
    QYX_MsgQueueHelper::msgObject push(xmlbrowsermsg::kPushFile, 0, 0);
    qyx::SetMsgSenderForTest(push, sender);
    EXPECT_EQ(0, CXMLBrowserManager::ProcessMSG(push));
    ASSERT_TRUE(testkit::PumpUntil([&] { return Shown(XMT_TEXTMENU) == before + (c.taken ? 2 : 0); }));
    testkit::Pump();
    EXPECT_EQ(before + (c.taken ? 2 : 0), Shown(XMT_TEXTMENU));
    EXPECT_EQ(!c.taken, testkit::Exists(kXmlBrowserHandOffFile));
    if (!c.taken) {
      EXPECT_TRUE(qyx::TraceContains("refused"));
    }
    EXPECT_FALSE(qyx::TraceContains(kSecret));
    std::remove(testkit::Real(kXmlBrowserHandOffFile).c_str());
  }
}

TEST_F(PushTest, AnOversizedFileIsRemovedUnparsed) {
  // 2 MiB, a document all the same.
  const std::string head = "<MyTextMenu Beep=\"no\"><!--";
  const std::string tail = "--></MyTextMenu>";
  testkit::WriteFile(kXmlBrowserHandOffFile, head + std::string(std::size_t{2} * 1048576, 'x') + tail);
  ASSERT_EQ(0, SendFromProcess(xmlbrowsermsg::kPushFile));
  ASSERT_TRUE(WaitForTips(1));
  EXPECT_EQ((std::vector<int>{XB_TIP_XML_TOO_LARGE}), Tips());
  testkit::Pump();
  EXPECT_EQ(0u, Shown(XMT_TEXTMENU));
  EXPECT_FALSE(testkit::Exists(kXmlBrowserHandOffFile));
  EXPECT_TRUE(PrivateFiles().empty());
}

TEST_F(PushTest, NeverThroughALinkNorAnythingButOneRegularFile) {
  // The file a link points to is neither parsed nor removed.
  testkit::WriteFile("/config/data/contact_list.xml", Pushed());
  const std::string target = testkit::Real("/config/data/contact_list.xml");
  struct Case {
    const char* what;
    std::function<void()> make;
    bool handOffLeft;
  } cases[] = {
      {"symbolic link", [&] { symlink(target.c_str(), testkit::Real(kXmlBrowserHandOffFile).c_str()); },
       false},
      {"hard link", [&] { link(target.c_str(), testkit::Real(kXmlBrowserHandOffFile).c_str()); }, true},
      {"folder", [&] { testkit::MakeDirs(kXmlBrowserHandOffFile); }, true},
      {"named pipe", [&] { mkfifo(testkit::Real(kXmlBrowserHandOffFile).c_str(), 0600); }, true},
  };
  testkit::MakeDirs("/tmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::ClearCalls();
    c.make();
    ASSERT_EQ(0, SendFromProcess(xmlbrowsermsg::kPushFile));
    ASSERT_TRUE(WaitForTips(1));
    EXPECT_EQ((std::vector<int>{XB_TIP_FILE_MISSING}), Tips());
    testkit::Pump();
    EXPECT_EQ(0u, Shown(XMT_TEXTMENU));
    EXPECT_TRUE(testkit::Exists("/config/data/contact_list.xml"));
    EXPECT_EQ(Pushed(), testkit::ReadFile("/config/data/contact_list.xml"));
    struct stat st;
    EXPECT_EQ(c.handOffLeft, lstat(testkit::Real(kXmlBrowserHandOffFile).c_str(), &st) == 0);
    std::remove(testkit::Real(kXmlBrowserHandOffFile).c_str());
    rmdir(testkit::Real(kXmlBrowserHandOffFile).c_str());
  }
  EXPECT_TRUE(PrivateFiles().empty());
}

}  // namespace
}  // namespace xbtest
