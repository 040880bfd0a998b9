#pragma once
// Plain-int enumerations and records of the voice channel.
#include <cstdint>

#include "shared/msgids.h"

// Audio path in use.
typedef int CHANNEL_MODE;
enum {
  CHANNEL_AUTO = 0,
  CHANNEL_IDLE = 1,
  CHANNEL_RING = 2,
  CHANNEL_VIDEO = 3,
  CHANNEL_HANDSET = 4,
  CHANNEL_HANDFREE = 5,
  CHANNEL_HEADSET = 6,
  CHANNEL_GROUP = 7,
  CHANNEL_TALK = 8,
};

// Group listening device: 0 with the handset, 1 with the headset.
typedef int GROUP_TYPE;
enum {
  GROUP_HANDSET = 0,
  GROUP_HEADSET = 1,
};

// Volume settings (0 = resolved from the channel).
typedef int VOLUME_TYPE;
enum {
  VT_AUTO = 0,
  VT_RING = 1,
  VT_COLOR_RINGBACK = 2,
  VT_TALK_HANDFREE = 3,
  VT_TALK_HANDSET = 4,
  VT_TALK_HEADSET = 5,
  VT_TONE_HANDFREE = 6,
  VT_TONE_HANDSET = 7,
  VT_TONE_HEADSET = 8,
};

// Tones 0..12 (media codes and in-talk sound files in the media handler).
typedef int TONE_TYPE;
// Not interpreted by the voice channel.
typedef int MUTE_TYPE;

// Rectangle record: four 32-bit ints, left, top, right, bottom (16 bytes).
struct chRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  chRect() = default;
  chRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
};
static_assert(sizeof(chRect) == 16, "rectangle record is 16 bytes");

// The parameter block of one talk, built by the talk logic and passed
// through unchanged; only the int at kVoiceParamExtraOffset is written here.
constexpr int kVoiceParamSize = 1564;
constexpr int kVoiceParamExtraOffset = 1560;

// Channel keys of the GUI.
constexpr int kKeyHandfree = 0x1000039;
constexpr int kKeyChannelNoAction = 0x100003A;
constexpr int kKeyHandsetOnHook = 0x2000080;
constexpr int kKeyHandsetOffHook = 0x2000081;
constexpr int kKeyHeadsetOut = 0x2000082;
constexpr int kKeyHeadsetIn = 0x2000083;

// Media-server message ids.
enum : unsigned int {
  VPM_MSG_START_TALK = 0x70001,
  VPM_MSG_STOP_TALK = 0x70002,
  VPM_MSG_MUTE_VIDEO = 0x70003,
  VPM_MSG_REMOTE_DTMF = 0x70004,
  VPM_MSG_PREVIEW_VIDEO = 0x70005,
  VPM_MSG_TONE = 0x70006,
  VPM_MSG_RING = 0x70007,
  VPM_MSG_LOCAL_DTMF = 0x7000B,
  VPM_MSG_RESIZE_VIDEO = 0x7000D,
  VPM_MSG_ECHO_TEST = 0x70010,
  VPM_MSG_MUTE_VOICE = 0x70011,
  VPM_MSG_START_CONF = 0x70016,
  VPM_MSG_STOP_CONF = 0x70017,
  VPM_MSG_RESEND_IFRAME = 0x7001C,
  VPM_MSG_SETUP_NETWORK = 0x7001D,
  VPM_MSG_SETDOWN_NETWORK = 0x7001E,
  VPM_MSG_CONF_MODE = 0x7001F,
  VPM_MSG_OPEN_CHANNEL = 0x70020,
  VPM_MSG_VOLUME = 0x70021,
};

// Name of the media server's message thread.
constexpr const char* kMediaServerThread = msgthreads::kMediaServer;
