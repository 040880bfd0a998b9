// Media handler: the messages to the media server's thread.
#include "Mondrel/vpm_msg_handler.h"

#include <cstring>
#include <vector>

#include "drimmel/drimmel.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"
#include "qyx/trace.h"

namespace {

const char kRingInCallFile[] = "/phone/resource/sys-res/sound/ring-in-call.wav";
const char kTransferFailFile[] = "/phone/resource/sys-res/sound/transfer-fail.wav";

// Keyboard device request prepared at construction.
const unsigned long kKeyboardIoctlRequest = 0x400445A3UL;
const int kKeyboardIoctlValue = 236;

// The range test relies on the four handset and headset key codes being consecutive, from handset
// on hook to headset in.
bool IsChannelKeyCode(int key) {
  return key == kKeyHandfree || key == kKeyChannelNoAction ||
         (key >= kKeyHandsetOnHook && key <= kKeyHeadsetIn);
}

// Copies raw bytes, so the offset needs no alignment. Nothing checks the range: the caller keeps
// offset + 4 inside the block.
void PutInt(std::vector<char>& block, int offset, std::int32_t value) {
  std::memcpy(block.data() + offset, &value, sizeof value);
}

// Copies a NUL-terminated text into a fixed field of room bytes.
void PutText(std::vector<char>& block, int offset, const char* text, std::size_t room) {
  // Longer text is cut to leave space for the terminator: with a room of 16, at most 15 characters
  // are copied. Room must be at least 1, since 0 would wrap around in the subtraction.
  std::size_t n = std::strlen(text);
  if (n >= room) n = room - 1;
  std::memcpy(block.data() + offset, text, n);
  block[offset + n] = '\0';
}

// Writes into the caller's own block, which therefore has to be writable and reach past
// kVoiceParamExtraOffset.
void SetExtraValue(void* voiceParam, std::int32_t value) {
  std::memcpy(static_cast<char*>(voiceParam) + kVoiceParamExtraOffset, &value, sizeof value);
}

}  // namespace

CVPMMSGHandler::~CVPMMSGHandler() = default;

// The base handler owns no timer, so it claims no expiry.
bool CVPMMSGHandler::OnTimer(std::intptr_t) { return false; }

CVPMMSGHandlerVP::CVPMMSGHandlerVP() : m_iToneInTalkTimer(-1), m_bToneInTalkPlaying(false) {
  // The keyboard device may be absent, in which case the request is simply not prepared.
  if (xDeviceFile* keyboard = get_devQuorvexKeyboard()) {
    keyboard->SetIoctlAddr(kKeyboardIoctlRequest, kKeyboardIoctlValue);
  }
  dev_SetVideoDisplayOSDTransparency(255);
  dev_set_input_volume(20);
}

// The timer id is an address inside this object, so an armed timer must not outlive it.
CVPMMSGHandlerVP::~CVPMMSGHandlerVP() { timerKillThreadTimer(ToneInTalkTimerId()); }

// Only the address matters here. The member's value of -1 is not a period; PlayToneInTalk passes
// the duration when it arms the timer.
std::intptr_t CVPMMSGHandlerVP::ToneInTalkTimerId() const { return timerIdOf(&m_iToneInTalkTimer); }

// True means the message was queued, not that the media server has acted on it. The remote is
// looked up on each call, so a server that is not running gives false.
bool CVPMMSGHandlerVP::PostAVThreadMsg(unsigned int id, std::intptr_t w, std::intptr_t l) {
  QYX_MsgQueueHelper::chThreadRemote server(kMediaServerThread);
  if (!server.IsValid()) return false;
  return server.PostThreadMsg(id, w, l) == 1;
}

// Callers pass buffers that end with their own scope, such as the block in EnterEchoTest, so the
// bytes have to be copied before this returns.
bool CVPMMSGHandlerVP::PostAVThreadMsgEx(unsigned int id, std::intptr_t w, std::intptr_t l, int size,
                                         const void* data) {
  QYX_MsgQueueHelper::chThreadRemote server(kMediaServerThread);
  if (!server.IsValid()) return false;
  return server.PostThreadMsgEx(id, w, l, size, data) == 1;
}

bool CVPMMSGHandlerVP::SendAVThreadMsg(unsigned int id, std::intptr_t w, std::intptr_t l) {
  QYX_MsgQueueHelper::chThreadRemote server(kMediaServerThread);
  if (!server.IsValid()) return false;
  // Any result other than kMsgSendFailed counts as delivered; the receiver's answer itself is
  // dropped.
  return server.SendThreadMsg(id, w, l) != QYX_MsgQueueHelper::kMsgSendFailed;
}

bool CVPMMSGHandlerVP::SendAVThreadMsgEx(unsigned int id, std::intptr_t w, std::intptr_t l, int size,
                                         const void* data) {
  QYX_MsgQueueHelper::chThreadRemote server(kMediaServerThread);
  if (!server.IsValid()) return false;
  return server.SendThreadMsgEx(id, w, l, size, data) != QYX_MsgQueueHelper::kMsgSendFailed;
}

bool CVPMMSGHandlerVP::OnTimer(std::intptr_t id) {
  if (id != ToneInTalkTimerId()) return false;
  // Killing the timer first makes it a single shot. The -1 passed next is a filler, because
  // StopToneInTalk does not look at the tone.
  timerKillThreadTimer(ToneInTalkTimerId());
  StopToneInTalk(-1);
  return true;
}

void CVPMMSGHandlerVP::OpenChannel(CHANNEL_MODE mode) {
  // Device 2 is the default, so hands-free, ring and the remaining modes share it; only handset
  // (0) and headset (1) differ.
  int device = 2;
  if (mode == CHANNEL_HANDSET) {
    device = 0;
  } else if (mode == CHANNEL_HEADSET) {
    device = 1;
  }
  PostAVThreadMsg(VPM_MSG_OPEN_CHANNEL, 0, device);
}

void CVPMMSGHandlerVP::OpenGroup(GROUP_TYPE group) {
  // Group listening uses the same message as a plain channel, with device 4 beside a headset and 3
  // otherwise.
  PostAVThreadMsg(VPM_MSG_OPEN_CHANNEL, 0, group == GROUP_HEADSET ? 4 : 3);
}

// Several tones share one media tone: 9 and 10 both become 9, while 2, 4 to 8, 11 and 12 become 8.
// A tone without a mapping gives -1.
int CVPMMSGHandlerVP::MapToneType(TONE_TYPE tone) {
  switch (tone) {
    case 0:
      return 0;
    case 1:
      return 4;
    case 3:
      return 3;
    case 9:
    case 10:
      return 9;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
      return 8;
    default:
      return -1;
  }
}

// The last argument switches the tone on with 1; StopTone sends the same message with 0.
void CVPMMSGHandlerVP::PlayTone(TONE_TYPE tone) { PostAVThreadMsg(VPM_MSG_TONE, MapToneType(tone), 1); }

void CVPMMSGHandlerVP::StopTone() { PostAVThreadMsg(VPM_MSG_TONE, 0, 0); }

// In a talk the tone is a sound file played through the ring message. Tones 4 to 7 last 300 ms
// whatever duration was asked for; 2, 11 and 12 keep the caller's. A duration of 0 or less arms no
// timer, so the sound is ended by StopToneInTalk. Other tones are ignored.
void CVPMMSGHandlerVP::PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE) {
  const char* file = nullptr;
  switch (tone) {
    case 2:
      file = kRingInCallFile;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      file = kRingInCallFile;
      durationMs = 300;
      break;
    case 11:
    case 12:
      file = kTransferFailFile;
      break;
    default:
      return;
  }
  if (durationMs > 0) timerSetThreadTimer(ToneInTalkTimerId(), durationMs);
  PlayRing(file);
  m_bToneInTalkPlaying = true;
}

void CVPMMSGHandlerVP::StopToneInTalk(TONE_TYPE) {
  // Tones in a talk and real rings share one stop message. Without this test, a call made when no
  // such tone plays would silence a ring.
  if (!m_bToneInTalkPlaying) return;
  m_bToneInTalkPlaying = false;
  StopRing();
}

void CVPMMSGHandlerVP::PlayRing(const std::string& path) {
  // The length includes the terminating NUL, so the receiver gets a complete C string.
  PostAVThreadMsgEx(VPM_MSG_RING, 1, 1, static_cast<int>(path.size() + 1), path.c_str());
}

void CVPMMSGHandlerVP::StopRing() { PostAVThreadMsg(VPM_MSG_RING, 0, 0); }

// Channel keys give 0, which PlayDTMF takes as no sound. Digits, star, hash and A to D keep their
// code, and another key such as 'x' borrows the sound of 'A'.
int CVPMMSGHandlerVP::MapLocalDTMF(int key) {
  if (IsChannelKeyCode(key)) return 0;
  if ((key >= '0' && key <= '9') || key == '*' || key == '#' || (key >= 'A' && key <= 'D')) return key;
  return 'A';
}

int CVPMMSGHandlerVP::MapRemoteDTMF(int key) {
  if (key >= '0' && key <= '9') return key;
  if (key == '*' || key == '#') return key;
  // The letters continue straight after the digits: '0' is 48, so 'A' becomes 58 and 'D' becomes
  // 61. Star and hash keep 42 and 35 and do not collide with them.
  if (key >= 'A' && key <= 'D') return '0' + 10 + (key - 'A');
  return 0;
}

void CVPMMSGHandlerVP::PlayDTMF(int key) {
  int code = MapLocalDTMF(key);
  if (code == 0) return;
  PostAVThreadMsg(VPM_MSG_LOCAL_DTMF, code, 0);
}

void CVPMMSGHandlerVP::SendRemoteDTMF(int callId, int key) {
  PostAVThreadMsg(VPM_MSG_REMOTE_DTMF, callId, MapRemoteDTMF(key));
}

void CVPMMSGHandlerVP::StartTalk(int callId, void* voiceParam, bool flag, int extra) {
  if (voiceParam == nullptr) {
    QYX_WARNING(false, "Start talk fail because talk param is empty!");
    return;
  }
  // The extra value travels inside the block, so it must be written before the post; the caller's
  // copy is changed too.
  SetExtraValue(voiceParam, extra);
  PostAVThreadMsgEx(VPM_MSG_START_TALK, callId, flag ? 1 : 0, kVoiceParamSize, voiceParam);
}

void CVPMMSGHandlerVP::StopTalk(int callId) { PostAVThreadMsg(VPM_MSG_STOP_TALK, callId, 0); }

// Reset is a stop-talk message with -1 where a call id would stand; SetupNetwork refuses that id.
void CVPMMSGHandlerVP::ResetVPM() { PostAVThreadMsg(VPM_MSG_STOP_TALK, -1, 0); }

void CVPMMSGHandlerVP::StartConf(int count, int* callIds, int confValue, bool flag) {
  // A null list is accepted with a count of 0. A negative count has to be refused, because it
  // would make an invalid range for the vector below.
  if (count < 0 || (count > 0 && callIds == nullptr)) {
    QYX_WARNING(false, "Start conference fail because the call list is invalid!");
    return;
  }
  std::vector<std::int32_t> ids(callIds, callIds + count);
  // The payload is the ids alone, without a count: three calls make 12 bytes, and the number of
  // calls follows from the size.
  PostAVThreadMsgEx(VPM_MSG_START_CONF, confValue, flag ? 1 : 0,
                    static_cast<int>(ids.size() * sizeof(std::int32_t)), ids.data());
}

void CVPMMSGHandlerVP::StopConf(int, int*, int confValue) {
  PostAVThreadMsg(VPM_MSG_STOP_CONF, confValue, 0);
}

void CVPMMSGHandlerVP::SetConfMode(bool flag, const chRect& rect) {
  PostAVThreadMsgEx(VPM_MSG_CONF_MODE, 0, flag ? 1 : 0, sizeof rect, &rect);
}

void CVPMMSGHandlerVP::SetMuteVoice(int callId, bool mute) {
  PostAVThreadMsg(VPM_MSG_MUTE_VOICE, callId, mute ? 1 : 0);
}

void CVPMMSGHandlerVP::SetMuteVideo(int callId, bool mute) {
  PostAVThreadMsg(VPM_MSG_MUTE_VIDEO, callId, mute ? 1 : 0);
}

void CVPMMSGHandlerVP::SetMute(MUTE_TYPE, int) {}

bool CVPMMSGHandlerVP::SetupNetwork(int callId, void* voiceParam) {
  if (callId == -1 || voiceParam == nullptr) return false;
  // Clears the extra field, so that a value left by an earlier StartTalk on the same block does
  // not travel with this message.
  SetExtraValue(voiceParam, 0);
  return PostAVThreadMsgEx(VPM_MSG_SETUP_NETWORK, callId, 0, kVoiceParamSize, voiceParam);
}

bool CVPMMSGHandlerVP::SetdownNetwork(int callId) {
  return PostAVThreadMsg(VPM_MSG_SETDOWN_NETWORK, callId, 0);
}

bool CVPMMSGHandlerVP::ResizeVideoRect(int callId, void* voiceParam) {
  if (voiceParam == nullptr) {
    QYX_WARNING(false, "Resize video rect fail because talk param is empty!");
    return false;
  }
  SetExtraValue(voiceParam, 0);
  return PostAVThreadMsgEx(VPM_MSG_RESIZE_VIDEO, callId, 0, kVoiceParamSize, voiceParam);
}

bool CVPMMSGHandlerVP::PreviewVideo(bool enable, const chRect& rect) {
  // The rectangle is sent as raw bytes, so the memory layout of chRect is part of the message
  // format.
  return PostAVThreadMsgEx(VPM_MSG_PREVIEW_VIDEO, enable ? 1 : 0, 0, sizeof rect, &rect);
}

void CVPMMSGHandlerVP::ResendIFrame(int callId) { PostAVThreadMsg(VPM_MSG_RESEND_IFRAME, callId, 0); }

void CVPMMSGHandlerVP::EnterEchoTest() {
  // Starts from zeros, so fields not filled below read as 0. The block describes a call to the
  // phone itself: both ends use the loopback address and the same codecs. The offsets are the
  // layout the media server reads and must change together with it.
  std::vector<char> block(kVoiceParamSize, 0);
  PutText(block, 0, "127.0.0.1", 48);
  PutInt(block, 48, 7000);
  PutInt(block, 52, 8000);
  PutText(block, 64, "127.0.0.1", 48);
  PutText(block, 112, "127.0.0.1", 48);
  PutInt(block, 160, 7000);
  PutInt(block, 164, 8000);
  PutText(block, 184, "PCMU", 16);
  PutText(block, 200, "PCMU", 16);
  PutInt(block, 420, 104);
  PutInt(block, 424, 104);
  PutText(block, 428, "H264", 16);
  PutText(block, 444, "H264", 16);
  // Local and remote video windows: left, top, width, height.
  const std::int32_t windows[8] = {32, 112, 320, 320, 480, 192, 240, 240};
  // The eight values fill bytes 668 to 699, so kVoiceParamSize has to be at least 700.
  for (int i = 0; i < 8; ++i) PutInt(block, 668 + 4 * i, windows[i]);
  // The echo message follows the start of talk 0. ExitEchoTest stops that same id, so the two must
  // stay equal.
  StartTalk(0, block.data(), false, 0);
  PostAVThreadMsg(VPM_MSG_ECHO_TEST, 0, 70);
}

void CVPMMSGHandlerVP::ExitEchoTest() { StopTalk(0); }

// Scales a logical step to the media range, which ends at 30 for tones and 100 for the rest: tone
// 5 gives 30 * 5 / 10 = 15 and ring 7 gives 70. Multiplying first matters in integer arithmetic,
// as 5 / 10 would already be 0. The range test prevents a division by zero.
int CVPMMSGHandlerVP::GetVolumeToVPM(VOLUME_TYPE type, int logicalVolume) {
  const int mediaMax =
      (type == VT_TONE_HANDFREE || type == VT_TONE_HANDSET || type == VT_TONE_HEADSET) ? 30 : 100;
  const int range = GetMaxLogicVolume() - GetMinLogicVolume();
  if (range <= 0) return 0;
  return mediaMax * logicalVolume / range + 0;
}

void CVPMMSGHandlerVP::SetVolumeToVPM(VOLUME_TYPE type, int logicalVolume) {
  PostAVThreadMsg(VPM_MSG_VOLUME, 0, GetVolumeToVPM(type, logicalVolume));
}

// This range drives both the clamping in CVolumeManager and the scaling above, and stored settings
// are on the same scale. Changing it would alter how loud an existing setting sounds.
int CVPMMSGHandlerVP::GetMinLogicVolume() { return 0; }
int CVPMMSGHandlerVP::GetMaxLogicVolume() { return 10; }
const char* CVPMMSGHandlerVP::GetKeyboardDeviceName() { return "/dev/input/Keyboard"; }
int CVPMMSGHandlerVP::GetHandsetCode() { return 82; }
int CVPMMSGHandlerVP::GetHeadsetCode() { return 83; }
