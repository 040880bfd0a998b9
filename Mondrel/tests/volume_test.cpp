// Volume rules: stored and sent values, suppression of repeats, the ring
// volume stepped to silence, and the type chosen by the channel.
#include "mondrel_fixture.h"

namespace {

using mondrel_test::Msg;
using Msgs = std::vector<Msg>;

const char kRingFile[] = "/phone/resource/ring/office.wav";

class VolumeTest : public mondrel_test::VoiceTest {
 protected:
  // The ring file and the hook key must be in place before voice_Init runs, and start-up's
  // messages and write log are dropped last. A test then sees only what it causes itself, while
  // the volume sent at start-up still counts as the last one.
  void SetUp() override {
    VoiceTest::SetUp();
    testkit::WriteFile(kRingFile, "ring");
    drimmel_test::SetKeyPressed(82, true);  // handset on its hook
    voice_Init();
    Received();
    kolbrin_TestClearWriteLog();
  }

  // Drops the messages of the ring's start, so later checks see only the reaction to a volume
  // change. The ASSERT leaves just this helper, not the calling test.
  void StartRing() {
    voice_PlayRing(kRingFile);
    Received();
    ASSERT_TRUE(GetVoiceManagerInstance()->IsRingPlaying());
  }

  CVolumeManager& Rules() { return GetVoiceManagerInstance()->GetVolumeManager(); }
};

TEST_F(VolumeTest, StoredAndSentValues) {
  struct Case {
    int value;
    VOLUME_TYPE type;
    const char* key;
    int stored;
    std::intptr_t sent;
  };
  // Levels are held to 0..10 first and scaled second: 12 is stored as 10 and a talk type sends 10
  // * 10 = 100, while a tone type sends 7 * 3 = 21. Neighbouring rows differ in type and in sent
  // value, so no row is swallowed as a repeat.
  const Case cases[] = {
      {12, VT_TALK_HANDSET, "VolumeTalkOutputHandset", 10, 100},
      {-3, VT_RING, "VolumeRing", 0, 0},
      {7, VT_TONE_HANDFREE, "VolumeToneHandfree", 7, 21},
      {-1, VT_TONE_HEADSET, "VolumeToneHeadset", 0, 0},
      {3, VT_COLOR_RINGBACK, "VolumeColorRingback", 3, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    voice_SetVolume(c.value, c.type, true);
    EXPECT_EQ(c.stored, kolbrin_GetConfigInt(c.key));
    EXPECT_EQ((Msgs{{0x70021, 0, c.sent}}), ReceivedIds());
    EXPECT_EQ(c.stored, voice_GetVolume(c.type));
  }
  voice_SetVolume(5, VT_TALK_HANDSET, false);  // sent, not stored
  EXPECT_EQ(10, kolbrin_GetConfigInt("VolumeTalkOutputHandset"));
  EXPECT_EQ((Msgs{{0x70021, 0, 50}}), ReceivedIds());
}

TEST_F(VolumeTest, UnchangedVolumeIsSentOnce) {
  Rules().SetVolume(false);  // same channel and value as at start-up
  Rules().SetVolume(false);
  EXPECT_TRUE(ReceivedIds().empty());
  EXPECT_TRUE(qyx::TraceContains("[VOICE] Volume is same as before!"));

  SetConfig("VolumeToneHandset", 3);
  Rules().SetVolume(false);
  Rules().SetVolume(false);
  EXPECT_EQ((Msgs{{0x70021, 0, 9}}), ReceivedIds());
}

TEST_F(VolumeTest, FirstSendAlwaysGoesOut) {
  CVolumeManager fresh;
  EXPECT_EQ(0, fresh.LastSentType());
  EXPECT_EQ(-1, fresh.LastSentValue());
  // Type 0 is what the fresh object already remembers, so only the -1, which lies outside 0..10,
  // sets this first send of level 0 apart from a repeat.
  fresh.SetVolumeToVPM(0, 0);
  EXPECT_EQ((Msgs{{0x70021, 0, 0}}), ReceivedIds());
}

TEST_F(VolumeTest, RingSteppedFromOneToZeroStopsTheRing) {
  SetConfig("VolumeRing", 1);
  StartRing();
  voice_AdjustVolume(VT_RING, -1);
  EXPECT_EQ(0, kolbrin_GetConfigInt("VolumeRing"));
  EXPECT_FALSE(GetVoiceManagerInstance()->IsRingPlaying());
  // The stop must come first, but other messages may follow it, so only got[0] is pinned. The loop
  // then rules out a volume message of 0.
  const auto got = ReceivedIds();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ((Msg{0x70007, 0, 0}), got[0]);
  for (const Msg& m : got) EXPECT_FALSE(m.id == 0x70021 && m.w == 0 && m.l == 0) << m;
}

TEST_F(VolumeTest, RingSteppedToZeroKeepsPlayingWhileEverySessionRings) {
  SetConfig("VolumeRing", 1);
  StartRing();
  // With a session present and all of them ringing, the step to 0 is stored but nothing is posted,
  // neither the stop 0x70007 nor a volume.
  velmora_test::SetResult("talkLogic_SessionExist", 1);
  velmora_test::SetResult("talkLogic_IsAllSessionRinging", 1);
  voice_AdjustVolume(VT_RING, -1);
  EXPECT_EQ(0, kolbrin_GetConfigInt("VolumeRing"));
  EXPECT_TRUE(GetVoiceManagerInstance()->IsRingPlaying());
  EXPECT_TRUE(ReceivedIds().empty());
}

TEST_F(VolumeTest, RingSetToZeroDoesNotStopTheRing) {
  SetConfig("VolumeRing", 1);
  StartRing();
  // Setting the level directly sends 0 as a plain volume and the ring goes on, whereas
  // voice_AdjustVolume stops it on the same change from 1 to 0.
  voice_SetVolume(0, VT_RING, true);
  EXPECT_EQ(0, kolbrin_GetConfigInt("VolumeRing"));
  EXPECT_TRUE(GetVoiceManagerInstance()->IsRingPlaying());
  EXPECT_EQ((Msgs{{0x70021, 0, 0}}), ReceivedIds());
}

TEST_F(VolumeTest, RingSteppedUpFromZero) {
  SetConfig("VolumeRing", 0);
  voice_AdjustVolume(VT_RING, +1);
  EXPECT_EQ(1, kolbrin_GetConfigInt("VolumeRing"));
  EXPECT_EQ((Msgs{{0x70021, 0, 10}}), ReceivedIds());
}

TEST_F(VolumeTest, AdjustClampsAndResolvesTheType) {
  SetConfig("VolumeToneHandset", 9);
  // 9 + 5 = 14 is cut to 10, then stored and sent as 10 * 3 = 30. The trace shows type 7, so
  // VT_AUTO has been resolved by then.
  voice_AdjustVolume(VT_AUTO, +5);  // idle, no tone, no headset: tone handset
  EXPECT_EQ(10, kolbrin_GetConfigInt("VolumeToneHandset"));
  EXPECT_EQ((Msgs{{0x70021, 0, 30}}), ReceivedIds());
  EXPECT_TRUE(qyx::TraceContains("[VOICE][***CVolumeManager::AdjustVolume***] eType=7 iVolume=10"));
}

TEST_F(VolumeTest, AutoAdjustSendsNothingForZero) {
  SetConfig("VolumeToneHandset", 0);
  voice_AutoAdjustVolume();
  EXPECT_TRUE(ReceivedIds().empty());
  SetConfig("VolumeToneHandset", 6);
  voice_AutoAdjustVolume();
  EXPECT_EQ((Msgs{{0x70021, 0, 18}}), ReceivedIds());
}

TEST_F(VolumeTest, TypeByChannel) {
  CVoiceManager* voice = GetVoiceManagerInstance();
  // Idle without a headset: hands-free tone while a tone plays, else handset.
  EXPECT_EQ(VT_TONE_HANDSET, Rules().GetVolumeType(false));
  voice_PlayTone(0, 0, CHANNEL_AUTO);
  EXPECT_EQ(VT_TONE_HANDFREE, Rules().GetVolumeType(false));
  EXPECT_EQ(VT_TONE_HANDFREE, Rules().GetVolumeType(true));  // talk flag not looked at
  voice_StopTone(-1);

  voice_SwitchChannel(CHANNEL_HANDFREE, true);
  EXPECT_EQ(VT_TONE_HANDFREE, Rules().GetVolumeType(false));
  EXPECT_EQ(VT_TALK_HANDFREE, Rules().GetVolumeType(true));
  voice_SwitchChannel(CHANNEL_HEADSET, true);
  EXPECT_EQ(VT_TONE_HEADSET, Rules().GetVolumeType(false));
  EXPECT_EQ(VT_TALK_HEADSET, Rules().GetVolumeType(true));
  // The argument is false as in the headset check above, which gave the tone type; the running
  // talk alone now gives the talk type. It is cleared again before the handset checks.
  velmora_test::SetTalkAndColorRingback(true, false);
  EXPECT_EQ(VT_TALK_HEADSET, Rules().GetVolumeType(false));
  velmora_test::SetTalkAndColorRingback(false, false);
  voice_SwitchChannel(CHANNEL_HANDSET, true);
  EXPECT_EQ(VT_TONE_HANDSET, Rules().GetVolumeType(false));
  EXPECT_EQ(VT_TALK_HANDSET, Rules().GetVolumeType(true));
  // No type belongs to this channel, so the handset tone is the fallback, even when the argument
  // asks for talk.
  voice_SwitchChannel(CHANNEL_VIDEO, true);
  EXPECT_EQ(VT_TONE_HANDSET, Rules().GetVolumeType(true));
  EXPECT_TRUE(qyx::TraceContains("[VOICE] GetVolumeTypeByChannel, can't get correct channel!"));
  voice_PlayRing(kRingFile);
  EXPECT_EQ(VT_RING, Rules().GetVolumeType(true));
  EXPECT_EQ(CHANNEL_RING, voice->GetCurrentChannel());
}

TEST_F(VolumeTest, ColourRingbackOnEveryChannel) {
  velmora_test::SetTalkAndColorRingback(false, true);
  SetConfig("VolumeColorRingback", 3);
  for (CHANNEL_MODE mode : {CHANNEL_IDLE, CHANNEL_HANDFREE, CHANNEL_HEADSET, CHANNEL_HANDSET}) {
    SCOPED_TRACE(mode);
    voice_SwitchChannel(mode, true);
    EXPECT_EQ(VT_COLOR_RINGBACK, Rules().GetVolumeType(false));
    EXPECT_EQ(3, voice_GetVolume(VT_AUTO));
  }
}

TEST_F(VolumeTest, KeysOfTheTypes) {
  EXPECT_STREQ("VolumeTalkOutputHeadset", CVolumeManager::OutputKey(5));
  EXPECT_STREQ("VolumeTalkInputHandfree", CVolumeManager::InputKey(3));
  EXPECT_STREQ("", CVolumeManager::OutputKey(9));
  EXPECT_STREQ("", CVolumeManager::InputKey(1));
  SetConfig("VolumeTalkInputHandset", 4);
  EXPECT_EQ(4, Rules().GetMicVolume(4));
}

TEST_F(VolumeTest, WirelessHeadsetRingTimer) {
  // Replaces real time, so the 3000 ms pass at once; it is set up before PlayRing starts the
  // headset's timer.
  testkit::ManualClock clock;
  voice_EHSInsert(2);
  CWirelessHeadset* ehs = GetVoiceManagerInstance()->GetWirelessHeadset();
  ehs->PlayRing();
  EXPECT_TRUE(ehs->IsRingPlaying());
  clock.AdvanceAndPump(3000);
  EXPECT_TRUE(ehs->OnTimer(ehs->RingTimerId()));
  EXPECT_FALSE(ehs->OnTimer(ehs->RingTimerId() + 1));
  StartRing();
  voice_StopRing(true, false);  // stops the headset's ring too
  EXPECT_FALSE(ehs->IsRingPlaying());
}

}  // namespace
