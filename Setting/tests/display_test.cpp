// Display, sound, IP-camera and video pages over the real configuration,
// status library (media folders in the test root) and voice channel (the
// media server a recording peer).
#include "Setting/display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Mondrel/voice_host.h"
#include "Mondrel/vpm_msg_handler.h"
#include "Setting/ipcamera.h"
#include "Setting/setting_api.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/pathhider.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

using NS_SETTING::CDisplayController;
using NS_SETTING::CIPCameraController;
using NS_SETTING::CSoundController;
using NS_SETTING::CVideoController;

// Marks the end of a batch of media messages. It must differ from the ids the tests look for,
// because Media() filters it out.
constexpr unsigned kSentinel = 0x7FFFF;

// Keeps id and lParam of each notification in snapshot order, for comparing whole sequences; the
// text is read with NoteText() instead.
std::vector<std::pair<unsigned, long>> Notes() {
  std::vector<std::pair<unsigned, long>> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    out.emplace_back(n.id, static_cast<long>(n.lParam));
  return out;
}

std::string NoteText(unsigned id) {
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == id) return n.extra.empty() ? std::string() : std::string(n.extra.c_str());
  return "<none>";
}

// Gives each test fresh controllers and media managers over a small set of files in the test root,
// with a peer standing in for the media server thread. Tests change the files and the
// configuration through the controllers and then look at the stored keys, the notifications, the
// files on disk and the messages the peer received.
class DisplayTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    drimmel_test::Reset();
    qyx::TraceClear();
    qyxmsghandler::NotificationClear();
    mondrel::TestResetVoice();
    // Managers left from an earlier test would keep their old file lists, so they are dropped
    // before the folders below are filled.
    ReleaseMedia();
    // The peer takes the media server's thread name, so messages posted to that thread arrive here
    // and can be inspected.
    media_ = std::make_unique<testkit::Peer>(kMediaServerThread);
    // The "Resource:" folder is listed as read-only and "Config:" as writable. The tests delete
    // and select files in the writable one, /data/userdata/wallpaper.
    testkit::WriteFile("/phone/resource/mediafile/wallpaper_file_list.xml",
                       "<RootWallpaper><Folder filter=\".jpg\">"
                       "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                       "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder></RootWallpaper>");
    testkit::WriteFile("/phone/resource/sysdata/wallpaper/sea.jpg", "s");
    testkit::WriteFile("/data/userdata/wallpaper/w1.jpg", "w");
    testkit::WriteFile("/phone/resource/mediafile/ring_file_list.xml",
                       "<RootRing><Folder filter=\".wav\">"
                       "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                       "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder></RootRing>");
    testkit::WriteFile("/phone/resource/sysdata/sound/Ring1.wav", "r1");
    testkit::WriteFile("/data/userdata/sound/mine.wav", "m");
    testkit::WriteFile("/phone/resource/sys-res/sound/default-ring.wav", "d");
    testkit::WriteFile("/phone/resource/mediafile/photo_file_list.xml",
                       "<RootPhoto><Folder><Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder></RootPhoto>");
    testkit::WriteFile("/data/userdata/ePhoto/p.jpg", "p");
    testkit::WriteFile("/phone/resource/sysdata/AD/a.mp4", "a");
    testkit::WriteFile("/phone/resource/sysdata/AD/b.mp4", "b");
    // Lies just outside the media folders. The tests with ".." in a path aim at it and expect it
    // to survive.
    testkit::WriteFile("/data/secret.txt", "keep");
  }
  void TearDown() override {
    CDisplayController::ReleaseInstance();
    CSoundController::ReleaseInstance();
    // Releasing this controller rewrites the camera file, so it has to happen while the test root
    // is still in place, before the base class tears down.
    CIPCameraController::ReleaseInstance();
    CVideoController::ReleaseInstance();
    ReleaseMedia();
    // The flag is global; left on, it would make the atomic writes of later tests fail.
    qyx::SetAtomicWriteInterruptForTest(false);
    mondrel::TestResetVoice();
    media_.reset();
    testkit::BusTest::TearDown();
  }
  static void ReleaseMedia() {
    NS_CU::CRingFileManager::ReleaseInstance();
    NS_CU::CPhotoFileManager::ReleaseInstance();
    NS_CU::CWallpaperManager::ReleaseInstance();
  }
  // Returns what the media server received since the last call. The sentinel is posted behind the
  // earlier messages, so once it has arrived they have too, and no sleep is needed. It is then
  // left out of the result, and the peer is cleared so that the next call starts empty.
  std::vector<testkit::PeerMessage> Media() {
    EXPECT_TRUE(CVPMMSGHandlerVP::PostAVThreadMsg(kSentinel, 0, 0));
    EXPECT_TRUE(media_->WaitForCount(kSentinel, 1));
    std::vector<testkit::PeerMessage> out;
    for (const auto& m : media_->Messages())
      if (m.id != kSentinel) out.push_back(m);
    media_->Clear();
    return out;
  }
  std::unique_ptr<testkit::Peer> media_;
};

TEST_F(DisplayTest, NotificationsAndClamping) {
  CDisplayController* d = CDisplayController::GetInstance();
  d->SetCurrentWallpaper("/data/userdata/wallpaper/w1.jpg");
  // Choosing the same wallpaper again is not a change, so the count below stays at 1.
  d->SetCurrentWallpaper("/data/userdata/wallpaper/w1.jpg");
  EXPECT_EQ(qyxmsghandler::NotificationCount(1319), 1u);
  EXPECT_EQ(NoteText(1319), "/data/userdata/wallpaper/w1.jpg");
  // A file in a known folder is stored in short form: /data/userdata/wallpaper/w1.jpg becomes
  // "Config:w1.jpg". The notification and the getter still give the full path.
  EXPECT_EQ(kolbrin_GetConfigString("CurrentWallpaper"), "Config:w1.jpg");
  EXPECT_EQ(Setting_GetCurrentWallpaper(), "/data/userdata/wallpaper/w1.jpg");
  d->SetCurrentWallpaper("/tmp/elsewhere.jpg");
  // This path is in none of the listed folders, so it is stored unshortened.
  EXPECT_EQ(kolbrin_GetConfigString("CurrentWallpaper"), "/tmp/elsewhere.jpg");
  d->SetCurrentTheme("Dark");
  d->SetCurrentTheme("Dark");
  EXPECT_EQ(qyxmsghandler::NotificationCount(1321), 1u);
  EXPECT_EQ(Setting_GetCurrentTheme(), "Dark");

  qyxmsghandler::NotificationClear();
  // The backlight time is held within 0 to 1800, so 5000 becomes 1800 and -3 becomes 0. The pair
  // 60, 60 is there because this setter notifies even without a change: four rows give four
  // notifications.
  const struct { int in, out; } times[] = {{60, 60}, {60, 60}, {5000, 1800}, {-3, 0}};
  for (const auto& t : times) {
    NS_SETTING::DisplayGeneralData g;
    g.m_nActiveLevel = 8;
    g.m_nInactiveLevel = 1;
    g.m_nBackLightTime = t.in;
    d->SetGeneralData(g);
    EXPECT_EQ(kolbrin_GetConfigInt("BacklightTime"), t.out);
    // Listeners receive the clamped value, not the one passed in.
    EXPECT_EQ(Notes().back(), std::make_pair(1315u, static_cast<long>(t.out)));
  }
  EXPECT_EQ(qyxmsghandler::NotificationCount(1315), 4u);

  qyxmsghandler::NotificationClear();
  kolbrin_TestSetValue("ScreenSaverType", "1");
  // The stored type keeps its 1 although the record starts with 3. The time 2000 is cut to 1800,
  // and that is the one value notified; the timeout is stored silently.
  d->SetScreenSaverData({3, 2000, 10});
  EXPECT_EQ(kolbrin_GetConfigInt("ScreenSaverType"), 1);
  EXPECT_EQ(kolbrin_GetConfigInt("ScreenSaverTime"), 1800);
  EXPECT_EQ(kolbrin_GetConfigInt("ScreenSaverTimeout"), 10);
  EXPECT_EQ(Notes(), (std::vector<std::pair<unsigned, long>>{{1317, 1800}}));
}

TEST_F(DisplayTest, VideoListAndDeletions) {
  CDisplayController* d = CDisplayController::GetInstance();
  // An entry that is not in the list answers 2 and raises nothing, whether given as a path or a
  // bare name.
  EXPECT_EQ(d->RemoveVideo("/phone/resource/sysdata/AD/zzz.mp4"), 2);
  EXPECT_EQ(d->RemoveVideo("c.mp4"), 2);
  EXPECT_EQ(qyxmsghandler::NotificationCount(1323), 0u);
  EXPECT_EQ(d->RemoveVideo("a.mp4"), 0);
  EXPECT_EQ(qyxmsghandler::NotificationCount(1323), 1u);
  // The first removal took the entry out of the list, so the same name is now unknown. The file
  // itself stays on disk, as the next check shows.
  EXPECT_EQ(d->RemoveVideo("a.mp4"), 2);
  EXPECT_TRUE(testkit::Exists("/phone/resource/sysdata/AD/a.mp4"));
  NS_SETTING::VideoListData v;
  EXPECT_FALSE(d->GetVideoListData(&v));
  EXPECT_FALSE(d->GetVideoListData(nullptr));

  // Paths that escape their folder delete nothing.
  EXPECT_NE(d->RemoveWallpaper("/data/userdata/wallpaper/../secret.txt"), 0);
  EXPECT_NE(d->RemovePhoto("/data/userdata/ePhoto/../secret.txt"), 0);
  EXPECT_NE(CSoundController::GetInstance()->RemoveStringByPath("/data/userdata/sound/../secret.txt"), 0);
  EXPECT_TRUE(testkit::Exists("/data/secret.txt"));
  // Unlike a video, a wallpaper in the writable folder is really deleted from disk.
  EXPECT_EQ(d->RemoveWallpaper("/data/userdata/wallpaper/w1.jpg"), 0);
  EXPECT_FALSE(testkit::Exists("/data/userdata/wallpaper/w1.jpg"));
}

TEST_F(DisplayTest, SoundRingsAndVolume) {
  CSoundController* s = CSoundController::GetInstance();
  RingFileListData rings;
  ASSERT_TRUE(s->GetRingFileList(&rings));
  // Only a lower bound is checked, for the two ring files of the setup. What matters is the next
  // line: the default ring comes first.
  ASSERT_GE(rings.m_listPath.size(), 2u);
  EXPECT_EQ(rings.m_listPath.front(), Sorvel_GetDefaultRingPath());
  s->SetCurrentRingPath("/data/userdata/sound/mine.wav");
  EXPECT_EQ(kolbrin_GetConfigString("CurrentRing"), "Config:mine.wav");
  EXPECT_EQ(Setting_GetCurrentRing(), "/data/userdata/sound/mine.wav");

  kolbrin_TestSetValue("VolumeButtonSoundOn", "2");
  NS_SETTING::SoundGeneralData g;
  // Preset to true so that the read has to change it; a stored "2" does not count as on.
  g.m_bKeypressSound = true;
  ASSERT_TRUE(s->GetGeneralData(&g));
  EXPECT_FALSE(g.m_bKeypressSound);

  // Drains earlier messages, so that the batch read after the volume change holds nothing older.
  Media();
  kolbrin_TestClearWriteLog();
  s->SetVolumeData({6});
  const auto sent = Media();
  ASSERT_FALSE(sent.empty());
  // The volume goes to the media server as the last message of the batch, and nothing is written
  // to the configuration.
  EXPECT_EQ(sent.back().id, 0x70021u);
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
}

// ---- IP cameras -------------------------------------------------------------

const char kCameraFile[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<IPCamera>\n"
    "  <item id_name=\"IPCamera1\" display_name=\"Door\" phone_number=\"301\" access_pin=\"4711\" "
    "account=\"1\" full_screen=\"2\" vendor=\"x\"/>\n"
    "  <note>keep me</note>\n"
    "  <item id_name=\"IPCamera3\" device_model=\"5\" display_name=\"Yard\" full_screen=\"1\"/>\n"
    "</IPCamera>\n";

TEST_F(DisplayTest, CamerasByIdName) {
  testkit::WriteFile(NS_SETTING::IPCameraFilePath(), kCameraFile);
  CIPCameraController* c = CIPCameraController::GetInstance();
  NS_SETTING::IPCameraData d;
  EXPECT_EQ(d.m_nDeviceModel, -1);
  // The number in the action is one higher than the camera's: setting_4 means IPCamera3 and
  // setting_2 means IPCamera1.
  ASSERT_TRUE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_4)"));
  EXPECT_EQ(d.m_strDisplayName, "Yard");
  EXPECT_EQ(d.m_nDeviceModel, 5);
  EXPECT_TRUE(d.m_bFullScreen);
  ASSERT_TRUE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_2)"));
  EXPECT_EQ(d.m_strAccessPin, "4711");
  EXPECT_FALSE(d.m_bFullScreen);  // 2 is not on
  // The record still held 5 from the camera read before. IPCamera1 has no device_model, and the
  // field becomes 0 instead of keeping the old value or the initial -1.
  EXPECT_EQ(d.m_nDeviceModel, 0);
  // This asks for IPCamera2, which the file lacks. Yard is the second item, so a lookup by
  // position would wrongly find it.
  EXPECT_FALSE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_3)"));
  EXPECT_FALSE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting)"));

  // Renaming through the action for 3 ("setting_4").
  NS_SETTING::IPCameraData renamed;
  renamed.m_strIdName = "IPCamera9";
  renamed.m_strDisplayName = "Gate";
  // The action picks the entry to replace, and the record brings the new name. IPCamera3 becomes
  // IPCamera9, so setting_4 finds nothing afterwards and setting_10 does.
  c->SetIPCameraDataByClickAction(renamed, "OpenSubPage(setting_4)");
  EXPECT_FALSE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_4)"));
  ASSERT_TRUE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_10)"));
  EXPECT_EQ(d.m_strDisplayName, "Gate");
  struct stat st {};
  ASSERT_EQ(::stat(qyx::RealPath(NS_SETTING::IPCameraFilePath()).c_str(), &st), 0);
  // The file holds access PINs, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No number, no such entry: nothing changes.
  const std::string before = testkit::ReadFile(NS_SETTING::IPCameraFilePath());
  c->SetIPCameraDataByClickAction(renamed, "OpenSubPage(setting)");
  // The number 5 leads to IPCamera4, which does not exist. A save changes existing entries and
  // never adds one, so the file stays the same byte for byte.
  c->SetIPCameraDataByClickAction(renamed, "OpenSubPage(setting_5)");
  EXPECT_EQ(testkit::ReadFile(NS_SETTING::IPCameraFilePath()), before);
  // The PIN of the first camera must not turn up in any trace.
  for (const auto& r : qyx::TraceSnapshot()) EXPECT_EQ(r.text.find("4711"), std::string::npos) << r.text;
}

TEST_F(DisplayTest, ReleaseRewritesKeepingForeignContent) {
  testkit::WriteFile(NS_SETTING::IPCameraFilePath(), kCameraFile);
  ::chmod(qyx::RealPath(NS_SETTING::IPCameraFilePath()).c_str(), 0644);
  // Creating and releasing the controller is enough to rewrite the file; no setter is called.
  CIPCameraController::GetInstance();
  CIPCameraController::ReleaseInstance();
  const std::string text = testkit::ReadFile(NS_SETTING::IPCameraFilePath());
  EXPECT_NE(text.find("vendor=\"x\""), std::string::npos) << text;
  EXPECT_NE(text.find("<note>keep me</note>"), std::string::npos) << text;
  // Known attributes come out in a fixed order with defaults filled in: the absent device_model
  // and not_send flags become 0, and full_screen "2", which reads as off, is written as 0. The
  // unknown vendor attribute is kept.
  EXPECT_NE(text.find("id_name=\"IPCamera1\" device_model=\"0\" display_name=\"Door\" phone_number=\"301\" "
                      "account=\"1\" access_pin=\"4711\" not_send_audio=\"0\" not_send_video=\"0\" "
                      "full_screen=\"0\""),
            std::string::npos)
      << text;
  // Foreign elements keep their place between the items instead of being moved to the end.
  EXPECT_LT(text.find("IPCamera1"), text.find("keep me"));
  EXPECT_LT(text.find("keep me"), text.find("IPCamera3"));
  struct stat st {};
  ASSERT_EQ(::stat(qyx::RealPath(NS_SETTING::IPCameraFilePath()).c_str(), &st), 0);
  // The file was set to 0644 above, so the rewrite must tighten the mode and not copy it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An interrupted write leaves the old file as it was.
  CIPCameraController* c = CIPCameraController::GetInstance();
  NS_SETTING::IPCameraData d;
  ASSERT_TRUE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_2)"));
  d.m_strDisplayName = "Changed";
  // Stays on until TearDown() has released the controller, so the rewrite on release is
  // interrupted as well.
  qyx::SetAtomicWriteInterruptForTest(true);
  c->SetIPCameraDataByClickAction(d, "OpenSubPage(setting_2)");
  EXPECT_EQ(testkit::ReadFile(NS_SETTING::IPCameraFilePath()), text);
}

TEST_F(DisplayTest, MissingOrBrokenCameraFile) {
  for (const char* content :
       {"", "<IPCamera><item id_name=\"IPCamera1\"", "<Other><item id_name=\"IPCamera1\"/></Other>"}) {
    // Released before the new content is written, because a release can itself rewrite the file
    // and because the next controller must read it afresh.
    CIPCameraController::ReleaseInstance();
    // The empty string stands for no file at all; the other two are a truncated document and one
    // with a foreign root. All three give a model without cameras.
    if (*content) testkit::WriteFile(NS_SETTING::IPCameraFilePath(), content);
    CIPCameraController* c = CIPCameraController::GetInstance();
    EXPECT_EQ(c->Model()->Count(), 0u) << content;
    NS_SETTING::IPCameraData d;
    EXPECT_FALSE(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_2)"));
  }
}

// ---- Video ------------------------------------------------------------------

TEST_F(DisplayTest, TvValuesAndLines) {
  CVideoController* v = CVideoController::GetInstance();
  const struct {
    const char* output;
    int type;
  } outputs[] = {{"0", 2}, {"1", 1}, {"2", 0}, {"7", 0}};
  for (const auto& o : outputs) {
    kolbrin_TestSetValue("AccountTvOutputSwitch", o.output);
    kolbrin_TestSetValue("AccountTvOutputFormat", "5");
    NS_SETTING::VideoTVData tv;
    // The stored format is 5, yet the read leaves the caller's 42 in place, so a caller has to
    // fill this field beforehand.
    tv.m_nOutputFormat = 42;
    ASSERT_TRUE(v->GetTvData(&tv));
    EXPECT_EQ(tv.m_nOutputType, o.type) << o.output;
    EXPECT_EQ(tv.m_nOutputFormat, 42);
  }
  qyxmsghandler::NotificationClear();
  v->SetTvData({2, 0});
  EXPECT_EQ(kolbrin_GetConfigInt("AccountTvOutputSwitch"), 2);
  // Both values are notified, in this order.
  EXPECT_EQ(Notes(), (std::vector<std::pair<unsigned, long>>{{1416, 2}, {1417, 0}}));

  NS_SETTING::VideoLineData line{1, 2, 384, 30, true};
  // Lines in the action count from 1 and accounts from 0, so line_2 writes the keys of account 1.
  // Local video on is stored as 1.
  v->SetVideoDataByClickAction("OpenSubPage(line_2)", line);
  EXPECT_EQ(kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountBandwidth", 1)), 384);
  EXPECT_EQ(kolbrin_GetConfigInt(kolbrin_GetAccountConfigName("AccountActiveCamera", 1)), 1);
  kolbrin_TestClearWriteLog();
  // Without a line number in the action there is no account to write to, so the save is dropped
  // completely.
  v->SetVideoDataByClickAction("", line);
  v->SetVideoDataByClickAction("OpenSubPage(line)", line);
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  kolbrin_TestSetValue(kolbrin_GetAccountConfigName("AccountActiveCamera", 1), "2");
  NS_SETTING::VideoLineData read;
  ASSERT_TRUE(v->GetVideoDataByClickAction(&read, "OpenSubPage(line_2)"));
  // Only 1 means local video is on, so a stored "2" reads as off. The frame rate of 30 comes from
  // the save above.
  EXPECT_FALSE(read.m_bLocalVideo);
  EXPECT_EQ(read.m_nFrameRate, 30);
  EXPECT_FALSE(v->GetVideoDataByClickAction(&read, ""));
}

}  // namespace
