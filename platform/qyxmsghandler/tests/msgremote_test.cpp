// Messages between processes: a helper program stands for the other process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

using namespace QYX_MsgQueueHelper;

namespace {

class MsgRemote : public testkit::BusTest {
 protected:
  // Puts the program path in front, so args starts with the helper's mode word. Success means the
  // process was started, not that it is ready; the tests wait for a line in its log before relying
  // on it.
  bool StartHelper(testkit::ServerProcess& p, const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv = {MSGPEER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return p.Start(argv, testkit::Real(log));
  }
};

// Copy of the last message that Record received. seen is the flag the tests pump on.
struct Got {
  bool seen = false;
  msgWParam w = 0;
  msgLParam l = 0;
  std::string extra;
  msgSender sender;
};
Got g_got;

int Record(msgObject& m) {
  g_got.seen = true;
  g_got.w = m.wParam;
  g_got.l = m.lParam;
  // Copied with its explicit size, so zero bytes inside the data are kept.
  g_got.extra.assign(m.GetExtraData(), static_cast<std::size_t>(m.GetExtraSize()));
  g_got.sender = m.GetSender();
  return 1;
}

// Clears g_got before registering, so an arrival from an earlier test cannot pass for a new one.
// The results go to the single g_got, so tests hold one Handler at a time.
struct Handler {
  explicit Handler(unsigned id) : id(id) {
    g_got = Got();
    QyxMsgHandler_RegisterMsgHandle(id, id, Record);
  }
  ~Handler() { QyxMsgHandler_UnregisterMsgHandle(id, id, Record); }
  unsigned id;
};

}  // namespace

TEST_F(MsgRemote, RunDirectoryIsPrivate) {
  struct stat st {};
  ASSERT_EQ(0, stat(qyx::RealPath(qyx::kMsgRunDir).c_str(), &st));
  // Access for the owner alone; the mask drops the file type bits from st_mode.
  EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(MsgRemote, APostArrivesWithItsDataAndSenderAndComesBack) {
  Handler h(0x5002);
  testkit::ServerProcess helper;
  ASSERT_TRUE(StartHelper(helper, {"echo", "HelperEcho", "app_Velmora"}, "/tmp/echo.log"));
  // The helper prints READY after its thread is created, so the name lookup below can succeed.
  ASSERT_TRUE(helper.WaitForLog("READY"));
  msgThread t = msgGetThreadByName("HelperEcho");
  ASSERT_NE(0u, t);
  std::string extra(300, '\0');
  // 7 is odd, so the first 256 steps produce each byte value once. Index 256 gives 1792, a
  // multiple of 256, and so a zero byte in the middle of the data.
  for (std::size_t i = 0; i < extra.size(); ++i) extra[i] = static_cast<char>(i * 7);
  extra[0] = 'Q';
  // Needs more than 32 bits: cut to 32 it would come back as 0x12345678 and fail the comparison.
  const msgLParam address = static_cast<msgLParam>(0x7ffd12345678LL);
  ASSERT_EQ(1, msgPostMsgToThreadEx(t, 0x5001, -1, address, static_cast<int>(extra.size()), extra.data()));
  ASSERT_TRUE(testkit::PumpUntil([] { return g_got.seen; }));
  EXPECT_EQ(-1, g_got.w);
  EXPECT_EQ(address, g_got.l);
  EXPECT_EQ(extra, g_got.extra);
  EXPECT_TRUE(g_got.sender.remote);
  EXPECT_EQ(helper.pid(), g_got.sender.pid);
  EXPECT_EQ(getuid(), g_got.sender.uid);
  EXPECT_EQ("HelperEcho", g_got.sender.threadName);
  // The helper knew us by name.
  EXPECT_NE(std::string::npos, helper.Log().find("from=app_Velmora remote=1"));
  // A send across processes gets the answer.
  EXPECT_EQ(42, msgSendMsgToThread(t, 0x5003, 40, 2));
  // Extra data above the bound is refused before it leaves.
  std::string big(qyx::kMsgMaxRemoteExtraSize + 1, 'x');
  // One byte more than kMsgMaxRemoteExtraSize.
  EXPECT_EQ(0, msgPostMsgToThreadEx(t, 0x5004, 0, 0, static_cast<int>(big.size()), big.data()));
}

TEST_F(MsgRemote, AMessageFromAnotherUserIsRefused) {
  Handler h(0x5010);
  // Only a (made-up) other user may deliver now: our own helper counts as
  // "another user's process".
  qyx::SetMsgAllowedPeerUid(getuid() + 4242);
  testkit::ServerProcess refused;
  ASSERT_TRUE(StartHelper(refused, {"post", "app_Velmora"}, "/tmp/refused.log"));
  // The helper prints the result of its own post, so the sender learns of the refusal too.
  ASSERT_TRUE(refused.WaitForLog("POST 0"));
  // Gives a message that slipped through the chance to reach the handler before seen is checked.
  testkit::Pump();
  EXPECT_FALSE(g_got.seen);
  EXPECT_TRUE(qyx::TraceContains("refused"));

  // The allowed user is a process-wide setting and has to be back to normal before the second
  // helper posts.
  qyx::ResetMsgAllowedPeerUid();
  testkit::ServerProcess allowed;
  ASSERT_TRUE(StartHelper(allowed, {"post", "app_Velmora"}, "/tmp/allowed.log"));
  ASSERT_TRUE(allowed.WaitForLog("POST 1"));
  ASSERT_TRUE(testkit::PumpUntil([] { return g_got.seen; }));
  // The helper sends the terminator as a sixth byte; going through c_str() leaves it out of the
  // comparison.
  EXPECT_EQ("hello", std::string(g_got.extra.c_str()));
}

TEST_F(MsgRemote, AProcessOfARealOtherUserCannotReachUs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
  Handler h(0x5010);
  // The run directory keeps a process of another user out before its
  // credentials are even read.
  testkit::ServerProcess nobody;
  ASSERT_TRUE(StartHelper(nobody, {"postas", "65534", "app_Velmora"}, "/tmp/nobody.log"));
  // The helper exits without printing a POST line when switching users fails, so this line also
  // shows that the switch worked.
  ASSERT_TRUE(nobody.WaitForLog("POST 0"));
  testkit::Pump();
  EXPECT_FALSE(g_got.seen);
}

TEST_F(MsgRemote, ASendToAProcessThatNeverAnswersEndsAfterItsTimeout) {
  testkit::ServerProcess mute;
  // In this mode the helper listens on its socket but does not accept, so nothing comes back to
  // the sender.
  ASSERT_TRUE(StartHelper(mute, {"mute", "HelperMute"}, "/tmp/mute.log"));
  ASSERT_TRUE(mute.WaitForLog("READY"));
  msgThread t = msgGetThreadByName("HelperMute");
  ASSERT_NE(0u, t);
  qyx::SetMsgSendTimeout(300);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kMsgSendFailed, msgSendMsgToThread(t, 0x5003, 1, 1));
  auto took = std::chrono::steady_clock::now() - start;
  // Slightly under the 300 ms limit to allow for rounding; the upper bound leaves room for a slow
  // machine.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(0, msgPostMsgToThread(t, 0x5001, 0, 0));  // no acknowledgement either
  mute.Stop();
}
