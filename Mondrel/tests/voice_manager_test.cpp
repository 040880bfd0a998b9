// Voice manager: channel switches, tones, rings, key tones, the keyboard
// state at start-up, the ring-file check and the interface's small rules.
#include <cstdio>

#include "mondrel_fixture.h"

namespace {

using mondrel_test::Msg;
using Msgs = std::vector<Msg>;

const char kDefaultRing[] = "/phone/resource/sys-res/sound/default-ring.wav";
const char kRingFile[] = "/phone/resource/ring/office.wav";
const char kOtherRingFile[] = "/phone/resource/ring/bell.wav";

class VoiceManagerTest : public mondrel_test::VoiceTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the configuration, so it has to run before the values below are set.
    VoiceTest::SetUp();
    // Distinct volumes so every sent value names its setting.
    SetConfig("VolumeRing", 7);               // 70
    // The trailing numbers are the values as sent. Tones scale to 30, so 5 becomes 5 * 30 / 10 =
    // 15; ring and talk scale to 100, so 7 becomes 70.
    SetConfig("VolumeToneHandfree", 5);       // 15
    SetConfig("VolumeToneHandset", 4);        // 12
    SetConfig("VolumeToneHeadset", 6);        // 18
    SetConfig("VolumeTalkOutputHandset", 9);  // 90
    // The default ring is not written here, yet the ring tests still expect its path to be sent.
    testkit::WriteFile(kRingFile, "ring");
    testkit::WriteFile(kOtherRingFile, "ring");
  }

  // voice_Init on a phone with the handset on its hook and no headset.
  void InitIdle() {
    // A pressed key 82 means the handset rests on its hook.
    drimmel_test::SetKeyPressed(82, true);
    voice_Init();
    // Drops the start-up messages, so a test's first read shows its own steps.
    Received();
    velmora_test::ClearCalls();
  }

  // The ring message carries its terminating NUL, so the expected payload needs one as well.
  static std::string Path(const char* p) { return std::string(p) + '\0'; }
};

TEST_F(VoiceManagerTest, InitOpensTheIdleHandsetPath) {
  drimmel_test::SetKeyPressed(82, true);
  voice_Init();
  // Two media resets come first, then handset device 0 with the handset tone volume, 4 scaled to
  // 12.
  EXPECT_EQ((Msgs{{0x70002, -1, 0}, {0x70002, -1, 0}, {0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
  EXPECT_FALSE(voice_GetHandsetStatus());
  EXPECT_FALSE(voice_GetHeadsetStatus());
  EXPECT_TRUE(added_.empty());
}

// Key 82 is left released, which counts as lifted, while key 83 pressed counts as plugged in. The
// headset also has to be announced through the status function.
TEST_F(VoiceManagerTest, KeyboardStateAtStartUp) {
  // Handset lifted (its key released), headset jack closed.
  drimmel_test::SetKeyPressed(83, true);
  voice_Init();
  EXPECT_TRUE(voice_GetHandsetStatus());
  EXPECT_TRUE(voice_GetHeadsetStatus());
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{17, ""}}), added_);
  const auto reads = drimmel_test::CallsOf("dev_get_keyboard_keys");
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ("/dev/input/Keyboard", reads[0].args.at(0));
}

// A failed read must not pass for a released key, because a released handset key would mean the
// handset is lifted.
TEST_F(VoiceManagerTest, UnreadableKeyboardMeansNeitherHandsetNorHeadset) {
  drimmel_test::SetKeyboardOpenable(false);
  voice_Init();
  EXPECT_FALSE(voice_GetHandsetStatus());
  EXPECT_FALSE(voice_GetHeadsetStatus());
  EXPECT_TRUE(qyx::TraceContains("Fail Open Keyboad Device(/dev/input/Keyboard)"));
  EXPECT_EQ(-1, GetVoiceManagerInstance()->GetKeyState(-1));
}

TEST_F(VoiceManagerTest, HandsFreeKeyTwiceOnIdle) {
  InitIdle();
  EXPECT_TRUE(voice_OnChannelKeyPress(0x1000039));
  EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel());
  EXPECT_TRUE(voice_GetHandfreeStatus());
  EXPECT_EQ((Msgs{{0x70020, 0, 2}, {0x70021, 0, 15}}), ReceivedIds());

  // With the handset on hook and no headset there is no path to fall back to, so the channel
  // becomes automatic and nothing is sent.
  EXPECT_TRUE(voice_OnChannelKeyPress(0x1000039));
  EXPECT_EQ(CHANNEL_AUTO, voice_GetCurrentChannel());
  EXPECT_FALSE(voice_GetHandfreeStatus());
  EXPECT_TRUE(ReceivedIds().empty());
  EXPECT_GE(velmora_test::CountOf("talkUI_UpdateChannelIcon"), 2u);
}

TEST_F(VoiceManagerTest, HandsFreeOffWithHandsetLiftedOpensHandset) {
  InitIdle();
  EXPECT_TRUE(voice_OnChannelKeyPress(0x2000081));
  EXPECT_TRUE(voice_GetHandsetStatus());
  EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
  voice_OnChannelKeyPress(0x1000039);
  voice_OnChannelKeyPress(0x1000039);
  EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
  // Lifting the handset sends no volume: idle had already sent 12 for the same handset tone type,
  // and a repeat is dropped. After hands-free has sent 15, the return to the handset does send 12
  // again.
  EXPECT_EQ((Msgs{{0x70020, 0, 0}, {0x70020, 0, 2}, {0x70021, 0, 15}, {0x70020, 0, 0}, {0x70021, 0, 12}}),
            ReceivedIds());
}

// Volume 18 appears once, since the idle channel with a headset resolves to the same type and
// value. After unplugging, idle falls back to the handset and its 12.
TEST_F(VoiceManagerTest, HeadsetPluggedAndUnpluggedWhileIdle) {
  InitIdle();
  EXPECT_TRUE(voice_OnChannelKeyPress(0x2000083));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{17, ""}}), added_);
  EXPECT_TRUE(voice_GetHeadsetStatus());
  // Headset path, then the idle channel again (media reset; the headset path
  // is already open).
  EXPECT_EQ((Msgs{{0x70020, 0, 1}, {0x70021, 0, 18}, {0x70002, -1, 0}}), ReceivedIds());
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());

  EXPECT_TRUE(voice_OnChannelKeyPress(0x2000082));
  EXPECT_EQ((std::vector<int>{17}), removed_);
  EXPECT_FALSE(voice_GetHeadsetStatus());
  EXPECT_EQ((Msgs{{0x70002, -1, 0}, {0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
}

TEST_F(VoiceManagerTest, HeadsetPluggedInACallDoesNotReturnToIdle) {
  InitIdle();
  // An existing session is what keeps the channel on the headset here; the idle case above returns
  // to idle.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  voice_OnChannelKeyPress(0x2000083);
  EXPECT_EQ(CHANNEL_HEADSET, voice_GetCurrentChannel());
  EXPECT_EQ((Msgs{{0x70020, 0, 1}, {0x70021, 0, 18}}), ReceivedIds());
}

TEST_F(VoiceManagerTest, ToneOnIdleOpensTemporaryHandsFreeUntilItsEnd) {
  testkit::ManualClock clock;
  InitIdle();
  voice_PlayTone(9, 500, CHANNEL_AUTO);
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
  EXPECT_FALSE(voice_GetHandfreeStatus());
  // The tone uses the hands-free device and volume even though the reported channel stays idle.
  EXPECT_EQ((Msgs{{0x70020, 0, 2}, {0x70021, 0, 15}, {0x70006, 9, 1}}), ReceivedIds());

  // Stepping 499 ms and then 1 ms pins the end to exactly 500 ms. The idle path is then opened
  // again from its reset onwards.
  clock.AdvanceAndPump(499);
  EXPECT_TRUE(ReceivedIds().empty());
  clock.AdvanceAndPump(1);
  EXPECT_EQ((Msgs{{0x70006, 0, 0}, {0x70002, -1, 0}, {0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
  EXPECT_FALSE(GetVoiceManagerInstance()->IsTonePlaying());
}

// The second request at 300 ms moves the end from 500 to 800 ms: the tone must still play at 700
// and be over at 800. The tone message itself is sent once.
TEST_F(VoiceManagerTest, SameToneTwiceRearmsTheTimerAndSendsOnce) {
  testkit::ManualClock clock;
  InitIdle();
  voice_PlayTone(9, 500, CHANNEL_AUTO);
  clock.AdvanceAndPump(300);
  voice_PlayTone(9, 500, CHANNEL_AUTO);
  const auto first = ReceivedIds();
  std::size_t tones = 0;
  for (const Msg& m : first) tones += m.id == 0x70006 ? 1 : 0;
  EXPECT_EQ(1u, tones);
  clock.AdvanceAndPump(400);  // 700 ms after the first request
  EXPECT_TRUE(GetVoiceManagerInstance()->IsTonePlaying());
  clock.AdvanceAndPump(100);
  EXPECT_FALSE(GetVoiceManagerInstance()->IsTonePlaying());
}

TEST_F(VoiceManagerTest, RefusedTones) {
  InitIdle();
  voice_PlayTone(8, 100, CHANNEL_HANDSET);  // not the current channel
  EXPECT_TRUE(qyx::TraceContains("[VOICE] invalid channel to playtone!"));
  EXPECT_FALSE(GetVoiceManagerInstance()->IsTonePlaying());
  EXPECT_TRUE(ReceivedIds().empty());

  // The ring's own messages are drained first, so an empty read afterwards proves that the tone
  // sent nothing.
  voice_PlayRing(kRingFile);
  Received();
  voice_PlayTone(1, 0, CHANNEL_AUTO);  // ignored while a ring plays
  EXPECT_FALSE(GetVoiceManagerInstance()->IsTonePlaying());
  EXPECT_TRUE(ReceivedIds().empty());
}

TEST_F(VoiceManagerTest, ToneOnHandsFreeFromHandsetIsTemporary) {
  InitIdle();
  voice_OnChannelKeyPress(0x2000081);  // handset lifted
  Received();
  // The handset is the current channel, so hands-free is borrowed: device 2 opens without a volume
  // message, and the saved path comes back when the tone stops.
  voice_PlayTone(3, 0, CHANNEL_HANDFREE);
  EXPECT_TRUE(GetVoiceManagerInstance()->IsTemporaryChannel());
  EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
  EXPECT_EQ((Msgs{{0x70020, 0, 2}, {0x70006, 3, 1}}), ReceivedIds());
  // A stop for a tone that is not the one playing must neither end it nor restore the path.
  voice_StopTone(5);  // another tone: nothing
  EXPECT_TRUE(GetVoiceManagerInstance()->IsTonePlaying());
  voice_StopTone(3);
  EXPECT_EQ((Msgs{{0x70006, 0, 0}, {0x70020, 0, 0}}), ReceivedIds());
  EXPECT_FALSE(GetVoiceManagerInstance()->IsTemporaryChannel());
}

TEST_F(VoiceManagerTest, RingOnceMissingFileDefaultAndStop) {
  InitIdle();
  voice_PlayRing(kRingFile);
  auto got = Received();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ((Msg{0x70020, 0, 2}), (Msg{got[0].id, got[0].wParam, got[0].lParam}));
  EXPECT_EQ((Msg{0x70021, 0, 70}), (Msg{got[1].id, got[1].wParam, got[1].lParam}));
  EXPECT_EQ((Msg{0x70007, 1, 1}), (Msg{got[2].id, got[2].wParam, got[2].lParam}));
  EXPECT_EQ(Path(kRingFile), got[2].extra);
  EXPECT_EQ(CHANNEL_RING, voice_GetCurrentChannel());

  voice_PlayRing(kRingFile);  // already ringing
  EXPECT_TRUE(Received().empty());

  // The seven messages are the ring stop, the media reset, the handset path with its volume, then
  // device 2, the ring volume and the default ring. The handset steps in between come from the
  // return to idle when no session exists.
  voice_PlayRing("/phone/resource/ring/missing.wav");
  // The first ring stops (back to idle: no session), then the default ring.
  got = Received();
  ASSERT_EQ(7u, got.size());
  EXPECT_EQ((Msg{0x70007, 0, 0}), (Msg{got[0].id, got[0].wParam, got[0].lParam}));
  EXPECT_EQ((Msg{0x70002, -1, 0}), (Msg{got[1].id, got[1].wParam, got[1].lParam}));
  EXPECT_EQ((Msg{0x70020, 0, 2}), (Msg{got[4].id, got[4].wParam, got[4].lParam}));
  EXPECT_EQ((Msg{0x70007, 1, 1}), (Msg{got[6].id, got[6].wParam, got[6].lParam}));
  EXPECT_EQ(Path(kDefaultRing), got[6].extra);
  EXPECT_EQ(kDefaultRing, GetVoiceManagerInstance()->GetCurrentRingFile());

  voice_PlayRing("");  // ignored
  EXPECT_TRUE(Received().empty());
}

// While the sessions are all ringing, an ordinary stop leaves the ring on. A forced stop ends it,
// and because a session exists the channel does not go back to idle, so the stop message stands
// alone.
TEST_F(VoiceManagerTest, StopRingKeptWhileEverySessionRings) {
  InitIdle();
  voice_PlayRing(kRingFile);
  Received();
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  velmora_test::SetResult("talkLogic_IsAllSessionRinging", 1);
  voice_StopRing(false, false);
  EXPECT_TRUE(GetVoiceManagerInstance()->IsRingPlaying());
  EXPECT_TRUE(Received().empty());

  voice_StopRing(true, false);  // forced
  EXPECT_FALSE(GetVoiceManagerInstance()->IsRingPlaying());
  EXPECT_EQ((Msgs{{0x70007, 0, 0}}), ReceivedIds());
  EXPECT_EQ("", GetVoiceManagerInstance()->GetCurrentRingFile());
}

TEST_F(VoiceManagerTest, StopRingWithoutSessionReturnsToIdle) {
  InitIdle();
  voice_PlayRing(kRingFile);
  Received();
  voice_StopRing(false, false);
  EXPECT_EQ((Msgs{{0x70007, 0, 0}, {0x70002, -1, 0}, {0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
}

// Starting the ring saves the handset channel, and a stop that asks for restoring opens it again
// and sets the saved channel back to automatic. The volume is the handset tone value 12, as no
// talk state is set up here.
TEST_F(VoiceManagerTest, StopRingRestoresTheSavedTalkChannel) {
  InitIdle();
  voice_OnChannelKeyPress(0x2000081);  // handset lifted: channel 4
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  Received();
  voice_PlayRing(kRingFile);
  EXPECT_EQ(CHANNEL_HANDSET, GetVoiceManagerInstance()->GetSavedChannel());
  Received();
  voice_StopRing(false, true);
  EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
  EXPECT_EQ(CHANNEL_AUTO, GetVoiceManagerInstance()->GetSavedChannel());
  EXPECT_EQ((Msgs{{0x70007, 0, 0}, {0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
}

// During a talk the ring file is sent by itself: no path change and no ring volume that would
// disturb the conversation.
TEST_F(VoiceManagerTest, RingInATalkKeepsTheChannel) {
  InitIdle();
  velmora_test::SetResult("talkLogic_IsInTalk", 1);
  voice_PlayRing(kRingFile);
  EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
  EXPECT_EQ((Msgs{{0x70007, 1, 1}}), ReceivedIds());
}

// Needs the headset present and the switch set; the ring then opens device 1 instead of 2.
TEST_F(VoiceManagerTest, RingOnTheHeadsetWhenConfigured) {
  drimmel_test::SetKeyPressed(82, true);
  drimmel_test::SetKeyPressed(83, true);
  SetConfig("RingerHeadsetSwitch", 1);
  voice_Init();
  EXPECT_TRUE(voiceIsRingHeadset());
  Received();
  voice_PlayRing(kRingFile);
  const auto got = ReceivedIds();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ((Msg{0x70020, 0, 1}), got[0]);
}

TEST_F(VoiceManagerTest, DefaultRingFromConfiguration) {
  InitIdle();
  kolbrin_TestSetValue("CurrentRing", kOtherRingFile);
  voice_PlayDefaultRing();
  auto got = Received();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(Path(kOtherRingFile), got.back().extra);
  voice_StopRing(true, false);
  Received();
  // An empty setting falls back to the default ring. The forced stop before it ends the first
  // ring, so the last message read belongs to this request.
  kolbrin_TestSetValue("CurrentRing", "");
  voice_PlayDefaultRing();
  got = Received();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(Path(kDefaultRing), got.back().extra);
}

TEST_F(VoiceManagerTest, KeyTones) {
  InitIdle();
  bool topTalk = false;
  bool topIdle = true;
  // The callbacks refer to the two locals, so the loop below changes their answers without
  // installing them again.
  mondrel::SetTopWindowFunctions([&] { return topTalk; }, [&] { return topIdle; });

  // The button sound setting has not been set yet, and force does not override it.
  voice_PlayDTMF('x', true);  // key tones switched off: nothing, even forced
  EXPECT_TRUE(ReceivedIds().empty());

  SetConfig("VolumeButtonSoundOn", 1);
  struct KeyCase {
    const char* name;
    bool session, talkOnTop, idleOnTop, playInCall;
    int key;
    bool force;
    bool sent;
  };
  // On the idle screen a digit stays silent unless forced, while 'x' sounds. During a call a digit
  // sounds only if the talk screen is on top and the talk logic allows key tones; on another
  // screen it stays silent. The arrow key and F15 are silent without a call.
  const KeyCase cases[] = {
      {"digit on idle", false, false, true, false, '5', false, false},
      {"digit on idle forced", false, false, true, false, '5', true, true},
      {"other key on idle", false, false, true, false, 'x', false, true},
      {"digit on another screen", false, false, false, false, '5', false, true},
      {"arrow key", false, false, false, false, 0x1000012, false, false},
      {"F15", false, false, false, false, 0x100003E, false, false},
      {"call, talk screen, playing key", true, true, false, true, '5', false, true},
      {"call, talk screen, silent key", true, true, false, false, '5', false, false},
      {"call, other screen", true, false, false, true, '5', false, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    velmora_test::SetResult("talkLogic_SessionExist", c.session);
    velmora_test::SetResult("talkLogic_IsPlayKeyDTMF", c.playInCall);
    topTalk = c.talkOnTop;
    topIdle = c.idleOnTop;
    voice_PlayDTMF(c.key, c.force);
    const auto got = ReceivedIds();
    if (c.sent) {
      ASSERT_EQ(1u, got.size());
      // Checks the message id alone, because the code sent varies: 'x' goes out as 'A'.
      EXPECT_EQ(0x7000Bu, got[0].id);
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
}

TEST_F(VoiceManagerTest, KeyToneStopsAPlayingTone) {
  InitIdle();
  SetConfig("VolumeButtonSoundOn", 1);
  mondrel::SetTopWindowFunctions([] { return false; }, [] { return false; });
  voice_PlayTone(0, 0, CHANNEL_AUTO);
  Received();
  voice_PlayDTMF('7', false);
  const auto got = ReceivedIds();
  // The first and last messages are enough to check the order. Ending the borrowed tone path can
  // send channel and volume messages between them.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ((Msg{0x70006, 0, 0}), got.front());
  EXPECT_EQ((Msg{0x7000B, '7', 0}), got.back());
}

TEST_F(VoiceManagerTest, ChannelKeysAndOtherKeys) {
  InitIdle();
  SetConfig("VolumeButtonSoundOn", 1);
  mondrel::SetTopWindowFunctions([] { return false; }, [] { return false; });
  for (int key : {0x1000039, 0x100003A, 0x2000080, 0x2000081, 0x2000082, 0x2000083}) {
    EXPECT_TRUE(voice_IsChannelKey(key)) << key;
  }
  EXPECT_FALSE(voice_IsChannelKey('5'));
  // This code counts as a channel key but is not handled, so the press returns false and still
  // makes no key tone.
  EXPECT_FALSE(voice_OnChannelKeyPress(0x100003A));
  EXPECT_TRUE(ReceivedIds().empty());  // a channel key has no key tone
  // For an ordinary key false means not a channel key, yet the press has already played its key
  // tone.
  EXPECT_FALSE(voice_OnChannelKeyPress('#'));
  EXPECT_EQ((Msgs{{0x7000B, '#', 0}}), ReceivedIds());
}

// Group listening is refused while the handset is on hook. Once lifted, the first request opens
// device 3 with the hands-free volume 15, and the same request again ends it and returns to the
// handset.
TEST_F(VoiceManagerTest, GroupListening) {
  InitIdle();
  voice_SwitchChannel(CHANNEL_GROUP, true);  // handset on hook, idle
  EXPECT_TRUE(qyx::TraceContains("[VOICE] Invalid to open group!"));
  EXPECT_TRUE(ReceivedIds().empty());
  voice_OnChannelKeyPress(0x2000081);
  Received();
  voice_SwitchChannel(CHANNEL_GROUP, true);
  EXPECT_EQ(CHANNEL_GROUP, voice_GetCurrentChannel());
  EXPECT_EQ((Msgs{{0x70020, 0, 3}, {0x70021, 0, 15}}), ReceivedIds());
  voice_SwitchChannel(CHANNEL_GROUP, true);  // ends it
  EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
  EXPECT_EQ((Msgs{{0x70020, 0, 0}, {0x70021, 0, 12}}), ReceivedIds());
}

TEST_F(VoiceManagerTest, TalksAndPreview) {
  InitIdle();
  const chRect r(1, 2, 3, 4);
  // A value of -1 toggles the preview, so two calls send on and then off.
  EXPECT_TRUE(voice_PreviewVideo(-1, r));
  EXPECT_TRUE(voice_PreviewVideo(-1, r));
  EXPECT_EQ((Msgs{{0x70005, 1, 0}, {0x70005, 0, 0}}), ReceivedIds());
  // Asking for a state that already holds succeeds without a message.
  EXPECT_TRUE(voice_PreviewVideo(0, r));  // already off
  EXPECT_TRUE(ReceivedIds().empty());

  std::vector<char> block(kVoiceParamSize, 0);
  voice_OnChannelKeyPress(0x2000081);
  Received();
  voice_StartTalk(7, block.data(), true, 9);
  // The volume after the start is the handset talk setting, 9 scaled to 90, in place of the tone
  // setting used before.
  EXPECT_EQ((Msgs{{0x70001, 7, 1}, {0x70021, 0, 90}}), ReceivedIds());
  EXPECT_EQ(1u, GetVoiceManagerInstance()->ActiveTalkCount());
  // A preview is refused while a talk is active, and nothing is sent.
  EXPECT_FALSE(voice_PreviewVideo(1, r));
  EXPECT_TRUE(ReceivedIds().empty());
  voice_StopTalk(7);
  EXPECT_EQ((Msgs{{0x70002, 7, 0}}), ReceivedIds());
  EXPECT_EQ(0u, GetVoiceManagerInstance()->ActiveTalkCount());

  voice_SetConfMode(true);
  const auto conf = Received();
  ASSERT_EQ(1u, conf.size());
  EXPECT_EQ(0x7001Fu, conf[0].id);
  // Offsets 8 and 12 are the third and fourth integers of the rectangle, here its 640 by 480 size.
  EXPECT_EQ(640, mondrel_test::IntAt(conf[0].extra, 8));
  EXPECT_EQ(480, mondrel_test::IntAt(conf[0].extra, 12));
}

TEST_F(VoiceManagerTest, EchoTestExitClearsTheHeadset) {
  drimmel_test::SetKeyPressed(82, true);
  drimmel_test::SetKeyPressed(83, true);
  voice_Init();
  Received();
  voice_EnterEchoTest();
  EXPECT_EQ((Msgs{{0x70001, 0, 0}, {0x70010, 0, 70}}), ReceivedIds());
  // Leaving the test clears the headset flag even though the jack key still reads pressed, and
  // sends just the stop for talk 0.
  voice_ExitEchoTest();
  EXPECT_FALSE(voice_GetHeadsetStatus());
  EXPECT_EQ((Msgs{{0x70002, 0, 0}}), ReceivedIds());
}

TEST_F(VoiceManagerTest, InterfaceSmallRules) {
  voice_SetMute(1, 1);
  EXPECT_FALSE(voice_GetMute(1));
  EXPECT_EQ(-1, voice_GetEHSIndex());
  voice_EHSInsert(3);
  EXPECT_EQ(3, voice_GetEHSIndex());
  voice_EHSOnKeyPressed();
  EXPECT_TRUE(GetVoiceManagerInstance()->GetWirelessHeadset()->IsOpen());
  // Inserting a second headset replaces the first, so the index moves from 3 to 5.
  voice_EHSInsert(5);
  EXPECT_EQ(5, voice_GetEHSIndex());
  voice_EHSRemove(0);
  EXPECT_EQ(-1, voice_GetEHSIndex());
}

// A generated WAV header: RIFF, size, then "WAVEfmt " and the format chunk.
std::string WavHeader(std::uint32_t chunkSize, std::uint16_t format, std::uint16_t channels,
                      std::uint32_t rate, std::uint32_t byteRate, std::uint16_t align) {
  std::string h = "RIFF";
  // Writes the lowest byte first, as WAV needs: 8000 is 0x1F40 and becomes 40 1F 00 00.
  auto le = [&h](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le(1000, 4);
  h += "WAVEfmt ";
  le(chunkSize, 4);
  le(format, 2);
  le(channels, 2);
  le(rate, 4);
  le(byteRate, 4);
  le(align, 2);
  le(8, 2);  // bits per sample
  le(0, 2);  // extension size
  h += "data";
  le(4, 4);
  // Four sample bytes, matching the data length of 4 written just before.
  h += std::string(4, '\x7f');
  return h;
}

TEST_F(VoiceManagerTest, IsRingFileChecksTheWavHeader) {
  const std::string good = WavHeader(18, 7, 1, 8000, 8000, 1);
  struct WavCase {
    const char* name;
    std::string content;
    bool ring;
  };
  // The fields up to the block alignment add up to 34 bytes: 8 for RIFF and the size, 8 for the
  // tags, 4 for the chunk size and 14 of format data. A file cut at 34 therefore passes and one
  // cut at 33 fails. The rejected headers vary the chunk size, codec, channels or rate; stereo and
  // 16 kHz also adjust the dependent fields, so the header stays consistent.
  const WavCase cases[] = {
      {"8 kHz mono mu-law, 18-byte format", good, true},
      {"exactly 34 bytes", good.substr(0, 34), true},
      {"16-byte format chunk", WavHeader(16, 7, 1, 8000, 8000, 1), false},
      {"PCM", WavHeader(18, 1, 1, 8000, 8000, 1), false},
      {"a-law", WavHeader(18, 6, 1, 8000, 8000, 1), false},
      {"stereo", WavHeader(18, 7, 2, 8000, 16000, 2), false},
      {"16 kHz", WavHeader(18, 7, 1, 16000, 16000, 1), false},
      {"cut at 33 bytes", good.substr(0, 33), false},
      {"not a WAV", std::string(64, 'x'), false},
  };
  int n = 0;
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate name for each case keeps one case from reading another's content.
    const std::string path = "/phone/resource/ring/case" + std::to_string(n++) + ".wav";
    testkit::WriteFile(path, c.content);
    EXPECT_EQ(c.ring, GetVoiceManagerInstance()->IsRingFile(path.c_str()));
  }
  // A missing file and a null path both have to give false rather than fail.
  EXPECT_FALSE(GetVoiceManagerInstance()->IsRingFile("/phone/resource/ring/none.wav"));
  EXPECT_FALSE(GetVoiceManagerInstance()->IsRingFile(nullptr));
}

}  // namespace
