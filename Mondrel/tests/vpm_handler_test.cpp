// Media-server messages: ids, wParam, lParam and extra-data bytes.
#include <functional>

#include "mondrel_fixture.h"

namespace {

using mondrel_test::IntAt;
using mondrel_test::Msg;

class VpmHandlerTest : public mondrel_test::VoiceTest {
 protected:
  // Built anew for each test and called directly, without going through the voice_ functions.
  CVPMMSGHandlerVP handler_;
};

struct Case {
  const char* name;
  std::function<void(CVPMMSGHandlerVP&)> call;
  unsigned int id;
  std::intptr_t w;
  std::intptr_t l;
  // Holds raw bytes, zeros included. The ring row gives its length explicitly, 8 characters plus
  // the terminator = 9, because a string built from a plain literal would end before the zero.
  std::string extra;
};

std::string RectBytes(int l, int t, int r, int b) {
  const std::int32_t v[4] = {l, t, r, b};
  return mondrel_test::Bytes(v, sizeof v);
}

TEST_F(VpmHandlerTest, EachOperationPostsItsMessage) {
  // Static, so the lambdas below can use it without a capture and stay valid wherever they are
  // stored.
  static int confIds[2] = {3, 4};
  const std::int32_t confBytes[2] = {3, 4};
  // Many arguments are translated on the way. Tones 1, 2 and 10 become 4, 8 and 9, and 13 becomes
  // -1. A remote 'B' is sent as 0x3B but a local one as its character code 0x42; an unknown key
  // gives 0x41 locally and 0 remotely. Tone volumes are tripled (7 to 21), talk and ring volumes
  // multiplied by 10 (7 to 70). Channels 5 and 2 share the value 2. ResetVPM, StopTalk and
  // ExitEchoTest share 0x70002 and differ only in wParam: -1, the given id, or 0.
  const std::vector<Case> cases = {
      {"tone 0", [](CVPMMSGHandlerVP& h) { h.PlayTone(0); }, 0x70006, 0, 1, ""},
      {"tone 1", [](CVPMMSGHandlerVP& h) { h.PlayTone(1); }, 0x70006, 4, 1, ""},
      {"tone 2", [](CVPMMSGHandlerVP& h) { h.PlayTone(2); }, 0x70006, 8, 1, ""},
      {"tone 3", [](CVPMMSGHandlerVP& h) { h.PlayTone(3); }, 0x70006, 3, 1, ""},
      {"tone 9", [](CVPMMSGHandlerVP& h) { h.PlayTone(9); }, 0x70006, 9, 1, ""},
      {"tone 10", [](CVPMMSGHandlerVP& h) { h.PlayTone(10); }, 0x70006, 9, 1, ""},
      {"tone 12", [](CVPMMSGHandlerVP& h) { h.PlayTone(12); }, 0x70006, 8, 1, ""},
      {"tone 13", [](CVPMMSGHandlerVP& h) { h.PlayTone(13); }, 0x70006, -1, 1, ""},
      {"stop tone", [](CVPMMSGHandlerVP& h) { h.StopTone(); }, 0x70006, 0, 0, ""},
      {"local B", [](CVPMMSGHandlerVP& h) { h.PlayDTMF('B'); }, 0x7000B, 0x42, 0, ""},
      {"local #", [](CVPMMSGHandlerVP& h) { h.PlayDTMF('#'); }, 0x7000B, '#', 0, ""},
      {"local x", [](CVPMMSGHandlerVP& h) { h.PlayDTMF('x'); }, 0x7000B, 0x41, 0, ""},
      {"remote B", [](CVPMMSGHandlerVP& h) { h.SendRemoteDTMF(5, 'B'); }, 0x70004, 5, 0x3B, ""},
      {"remote D", [](CVPMMSGHandlerVP& h) { h.SendRemoteDTMF(5, 'D'); }, 0x70004, 5, 0x3D, ""},
      {"remote *", [](CVPMMSGHandlerVP& h) { h.SendRemoteDTMF(2, '*'); }, 0x70004, 2, 0x2A, ""},
      {"remote 7", [](CVPMMSGHandlerVP& h) { h.SendRemoteDTMF(2, '7'); }, 0x70004, 2, 0x37, ""},
      {"remote x", [](CVPMMSGHandlerVP& h) { h.SendRemoteDTMF(2, 'x'); }, 0x70004, 2, 0, ""},
      {"volume tone", [](CVPMMSGHandlerVP& h) { h.SetVolumeToVPM(6, 7); }, 0x70021, 0, 21, ""},
      {"volume talk", [](CVPMMSGHandlerVP& h) { h.SetVolumeToVPM(3, 7); }, 0x70021, 0, 70, ""},
      {"volume tone max", [](CVPMMSGHandlerVP& h) { h.SetVolumeToVPM(8, 10); }, 0x70021, 0, 30, ""},
      {"volume ring", [](CVPMMSGHandlerVP& h) { h.SetVolumeToVPM(1, 1); }, 0x70021, 0, 10, ""},
      {"handset", [](CVPMMSGHandlerVP& h) { h.OpenChannel(4); }, 0x70020, 0, 0, ""},
      {"headset", [](CVPMMSGHandlerVP& h) { h.OpenChannel(6); }, 0x70020, 0, 1, ""},
      {"hands-free", [](CVPMMSGHandlerVP& h) { h.OpenChannel(5); }, 0x70020, 0, 2, ""},
      {"ring path", [](CVPMMSGHandlerVP& h) { h.OpenChannel(2); }, 0x70020, 0, 2, ""},
      {"group headset", [](CVPMMSGHandlerVP& h) { h.OpenGroup(1); }, 0x70020, 0, 4, ""},
      {"group handset", [](CVPMMSGHandlerVP& h) { h.OpenGroup(0); }, 0x70020, 0, 3, ""},
      {"stop talk", [](CVPMMSGHandlerVP& h) { h.StopTalk(7); }, 0x70002, 7, 0, ""},
      {"reset", [](CVPMMSGHandlerVP& h) { h.ResetVPM(); }, 0x70002, -1, 0, ""},
      {"exit echo", [](CVPMMSGHandlerVP& h) { h.ExitEchoTest(); }, 0x70002, 0, 0, ""},
      {"mute video", [](CVPMMSGHandlerVP& h) { h.SetMuteVideo(4, true); }, 0x70003, 4, 1, ""},
      {"mute voice", [](CVPMMSGHandlerVP& h) { h.SetMuteVoice(4, false); }, 0x70011, 4, 0, ""},
      {"preview", [](CVPMMSGHandlerVP& h) { h.PreviewVideo(true, chRect(1, 2, 3, 4)); }, 0x70005, 1, 0,
       RectBytes(1, 2, 3, 4)},
      {"conf mode", [](CVPMMSGHandlerVP& h) { h.SetConfMode(true, chRect(0, 0, 640, 480)); }, 0x7001F, 0, 1,
       RectBytes(0, 0, 640, 480)},
      {"ring", [](CVPMMSGHandlerVP& h) { h.PlayRing("/a/b.wav"); }, 0x70007, 1, 1,
       std::string("/a/b.wav\0", 9)},
      {"stop ring", [](CVPMMSGHandlerVP& h) { h.StopRing(); }, 0x70007, 0, 0, ""},
      {"start conf", [](CVPMMSGHandlerVP& h) { h.StartConf(2, confIds, 9, true); }, 0x70016, 9, 1,
       mondrel_test::Bytes(confBytes, sizeof confBytes)},
      {"stop conf", [](CVPMMSGHandlerVP& h) { h.StopConf(2, confIds, 9); }, 0x70017, 9, 0, ""},
      {"iframe", [](CVPMMSGHandlerVP& h) { h.ResendIFrame(6); }, 0x7001C, 6, 0, ""},
      {"setdown", [](CVPMMSGHandlerVP& h) { EXPECT_TRUE(h.SetdownNetwork(6)); }, 0x7001E, 6, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(handler_);
    const auto got = Received();
    // Received empties the queue, so the count belongs to this row alone. It must hold before
    // got[0] is read.
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(c.id, got[0].id);
    EXPECT_EQ(c.w, got[0].wParam);
    EXPECT_EQ(c.l, got[0].lParam);
    EXPECT_EQ(c.extra, got[0].extra);
  }
}

TEST_F(VpmHandlerTest, OperationsWithoutMessage) {
  handler_.PlayDTMF(0x1000039);
  handler_.PlayDTMF(0x2000083);
  handler_.SetMute(1, 1);
  handler_.StopToneInTalk(-1);         // nothing playing
  handler_.PlayToneInTalk(3, 100, 0);  // no sound file for this tone
  int* none = nullptr;
  handler_.StartConf(2, none, 1, false);
  EXPECT_TRUE(Received().empty());
  EXPECT_STREQ("/dev/input/Keyboard", handler_.GetKeyboardDeviceName());
  EXPECT_EQ(82, handler_.GetHandsetCode());
  EXPECT_EQ(83, handler_.GetHeadsetCode());
  // The same limits that clamp stored volumes, where 12 becomes 10 and -3 becomes 0.
  EXPECT_EQ(0, handler_.GetMinLogicVolume());
  EXPECT_EQ(10, handler_.GetMaxLogicVolume());
}

TEST_F(VpmHandlerTest, StartTalkSendsTheWholeBlockWithTheExtraValue) {
  std::vector<unsigned char> block(kVoiceParamSize);
  // The pattern repeats only after 256 bytes, so a shifted or shortened copy shows up. At offset
  // 1560 it starts with 168 (1560 * 7 modulo 256), so the 9 found there later can only come from
  // StartTalk.
  for (int i = 0; i < kVoiceParamSize; ++i) block[i] = static_cast<unsigned char>(i * 7);
  handler_.StartTalk(7, block.data(), true, 9);
  std::int32_t stored = 0;
  std::memcpy(&stored, block.data() + kVoiceParamExtraOffset, 4);
  EXPECT_EQ(9, stored);  // left in the caller's block
  const auto got = Received();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(0x70001u, got[0].id);
  EXPECT_EQ(7, got[0].wParam);
  EXPECT_EQ(1, got[0].lParam);
  // Compared with the block as it is after the call: the extra value is part of both, and all
  // other bytes must be unchanged.
  EXPECT_EQ(mondrel_test::Bytes(block.data(), block.size()), got[0].extra);
  EXPECT_EQ(9, IntAt(got[0].extra, 1560));

  // Network setup and video resize carry the block with 0 at the end.
  EXPECT_TRUE(handler_.SetupNetwork(3, block.data()));
  // Reuses the block in which StartTalk left its 9, so the 0 found at offset 1560 in both messages
  // shows that the old value is not carried along.
  EXPECT_TRUE(handler_.ResizeVideoRect(4, block.data()));
  const auto net = Received();
  ASSERT_EQ(2u, net.size());
  EXPECT_EQ(0x7001Du, net[0].id);
  EXPECT_EQ(3, net[0].wParam);
  EXPECT_EQ(kVoiceParamSize, static_cast<int>(net[0].extra.size()));
  EXPECT_EQ(0, IntAt(net[0].extra, 1560));
  EXPECT_EQ(0x7000Du, net[1].id);
  EXPECT_EQ(4, net[1].wParam);
  EXPECT_EQ(0, IntAt(net[1].extra, 1560));
  // Byte 100 is 700 modulo 256 = 188. Where char is signed it would read as -68, so the cast is
  // needed for the comparison.
  EXPECT_EQ(block[100], static_cast<unsigned char>(net[1].extra[100]));
}

TEST_F(VpmHandlerTest, RefusedTalkRequestsSendNothing) {
  std::vector<char> block(kVoiceParamSize, 0);
  handler_.StartTalk(1, nullptr, false, 0);
  EXPECT_FALSE(handler_.ResizeVideoRect(1, nullptr));
  // Here the block is valid and the id alone causes the refusal; the next call turns this round,
  // with a good id and no block.
  EXPECT_FALSE(handler_.SetupNetwork(-1, block.data()));
  EXPECT_FALSE(handler_.SetupNetwork(2, nullptr));
  EXPECT_TRUE(Received().empty());
  EXPECT_TRUE(qyx::TraceContains("Start talk fail because talk param is empty!"));
  EXPECT_TRUE(qyx::TraceContains("Resize video rect fail because talk param is empty!"));
}

TEST_F(VpmHandlerTest, EchoTestBlockLayout) {
  handler_.EnterEchoTest();
  const auto got = Received();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(0x70001u, got[0].id);
  EXPECT_EQ(0, got[0].wParam);
  EXPECT_EQ(0, got[0].lParam);
  EXPECT_EQ(0x70010u, got[1].id);
  EXPECT_EQ(0, got[1].wParam);
  EXPECT_EQ(70, got[1].lParam);

  // The expected block, built from the layout: everything else zero.
  std::string expected(kVoiceParamSize, '\0');
  // Writes no terminator, since the zeros already there end the text. It replaces as many bytes as
  // it inserts, so the block keeps its size and later offsets stay right.
  auto text = [&](std::size_t at, const char* s) { expected.replace(at, std::strlen(s), s); };
  auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(&expected[at], &v, 4); };
  text(0, "127.0.0.1");
  put(48, 7000);
  put(52, 8000);
  text(64, "127.0.0.1");
  text(112, "127.0.0.1");
  put(160, 7000);
  put(164, 8000);
  text(184, "PCMU");
  text(200, "PCMU");
  put(420, 104);
  put(424, 104);
  text(428, "H264");
  text(444, "H264");
  const int windows[8] = {32, 112, 320, 320, 480, 192, 240, 240};
  // Eight 32-bit values in a row, from offset 668 to 696. Index 2 lands at 676 and index 7 at 696,
  // the two offsets read back below.
  for (int i = 0; i < 8; ++i) put(668 + 4 * i, windows[i]);
  EXPECT_EQ(expected, got[0].extra);
  EXPECT_EQ(std::string("PCMU"), got[0].extra.substr(184, 4));
  EXPECT_EQ(320, IntAt(got[0].extra, 676));
  EXPECT_EQ(240, IntAt(got[0].extra, 696));
}

TEST_F(VpmHandlerTest, NoMediaServerMeansFailedPosts) {
  // Takes the receiver away. The ids and the block are valid, so the false results come from the
  // failed post and not from the argument checks.
  media_.reset();
  std::vector<char> block(kVoiceParamSize, 0);
  EXPECT_FALSE(handler_.SetdownNetwork(1));
  EXPECT_FALSE(handler_.SetupNetwork(1, block.data()));
  EXPECT_FALSE(handler_.PreviewVideo(true, chRect()));
  EXPECT_FALSE(CVPMMSGHandlerVP::PostAVThreadMsg(0x70006, 0, 0));
}

TEST_F(VpmHandlerTest, ConstructionPreparesTheDevice) {
  // The fixture has already built handler_, so its device calls are wiped first; otherwise the
  // single expected ioctl call would not be the one made by fresh.
  drimmel_test::Reset();
  CVPMMSGHandlerVP fresh;
  EXPECT_EQ(255, drimmel_test::OverlayTransparency());
  EXPECT_EQ(20, drimmel_test::InputVolume());
  const auto calls = drimmel_test::CallsOf("xDeviceFile::SetIoctlAddr");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ((std::vector<std::string>{"/dev/input/Keyboard", std::to_string(0x400445A3UL), "236"}),
            calls[0].args);
}

// Tones in a talk are sound files played as rings, stopped by their timer.
TEST_F(VpmHandlerTest, ToneInTalkFilesAndDuration) {
  testkit::ManualClock clock;
  voice_Init();
  Received();
  const std::string ringInCall("/phone/resource/sys-res/sound/ring-in-call.wav");

  // The duration of 0 is replaced for this tone: nothing happens at 299 ms, and one more
  // millisecond brings the stop.
  voice_PlayToneInTalk(5, 0, 0);  // forced to 300 ms
  auto got = Received();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ((Msg{0x70007, 1, 1}), (Msg{got[0].id, got[0].wParam, got[0].lParam}));
  EXPECT_EQ(ringInCall + '\0', got[0].extra);
  clock.AdvanceAndPump(299);
  EXPECT_TRUE(ReceivedIds().empty());
  clock.AdvanceAndPump(1);
  EXPECT_EQ((std::vector<Msg>{{0x70007, 0, 0}}), ReceivedIds());

  // For tone 2 the same 0 starts no timer, so 10000 ms pass in silence. The first stop then posts
  // the message and the second finds nothing to end.
  voice_PlayToneInTalk(2, 0, 0);  // plays until stopped
  got = Received();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(ringInCall + '\0', got[0].extra);
  clock.AdvanceAndPump(10000);
  EXPECT_TRUE(ReceivedIds().empty());
  voice_StopToneInTalk(2);
  voice_StopToneInTalk(2);
  EXPECT_EQ((std::vector<Msg>{{0x70007, 0, 0}}), ReceivedIds());

  // A duration above zero is used as given, so the stop is due at 50 ms and not at 300.
  voice_PlayToneInTalk(12, 50, 0);
  got = Received();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(std::string("/phone/resource/sys-res/sound/transfer-fail.wav") + '\0', got[0].extra);
  clock.AdvanceAndPump(50);
  EXPECT_EQ((std::vector<Msg>{{0x70007, 0, 0}}), ReceivedIds());
}

}  // namespace
