// Volume rules and the wireless headset placeholder.
#include "volume_manager.h"

#include "kolbrin/kolbrin.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "velmora/velmora.h"
#include "voice_manager.h"

namespace {

// Configuration names for one volume type; an empty input name means the type has no microphone
// setting.
struct VolumeKeys {
  const char* output;
  const char* input;
};

// Indexed directly by the VOLUME_TYPE value, so the rows must keep the order of the enum. Row 0
// belongs to the automatic type and only fills the slot, since both lookups refuse 0. A new type
// needs a row here and a wider range test in OutputKey and InputKey.
const VolumeKeys kKeys[] = {
    {"", ""},
    {"VolumeRing", ""},
    {"VolumeColorRingback", ""},
    {"VolumeTalkOutputHandfree", "VolumeTalkInputHandfree"},
    {"VolumeTalkOutputHandset", "VolumeTalkInputHandset"},
    {"VolumeTalkOutputHeadset", "VolumeTalkInputHeadset"},
    {"VolumeToneHandfree", ""},
    {"VolumeToneHandset", ""},
    {"VolumeToneHeadset", ""},
};

}  // namespace

// A last value of -1 lies below the handler's range, so the first validated volume cannot be taken
// for a repeat and dropped.
CVolumeManager::CVolumeManager() : m_iLastType(0), m_iLastValue(-1) {}

CVolumeManager::~CVolumeManager() {}

const char* CVolumeManager::OutputKey(VOLUME_TYPE type) {
  return (type >= 1 && type <= 8) ? kKeys[type].output : "";
}

const char* CVolumeManager::InputKey(VOLUME_TYPE type) {
  return (type >= 1 && type <= 8) ? kKeys[type].input : "";
}

int CVolumeManager::GetSpkVolume(VOLUME_TYPE type) { return kolbrin_GetConfigInt(OutputKey(type)); }

void CVolumeManager::SetSpkVolume(VOLUME_TYPE type, int value) {
  kolbrin_SetConfigInt(OutputKey(type), value);
}

int CVolumeManager::GetMicVolume(VOLUME_TYPE type) { return kolbrin_GetConfigInt(InputKey(type)); }

// Clamps in place to the handler's range. With a range of 0 to 10, 12 becomes 10 and -3 becomes 0.
// allowZero matters when the minimum is above 0: with a minimum of 1, a ring keeps 0 while other
// types are raised to 1. Without a handler the value stays as it was.
void CVolumeManager::ValidLogicVolume(int& value, bool allowZero) {
  CVPMMSGHandler* handler = GetVoiceManagerInstance()->GetHandler();
  if (handler == nullptr) return;
  const int minimum = handler->GetMinLogicVolume();
  const int maximum = handler->GetMaxLogicVolume();
  if (value < minimum) {
    value = (value <= 0 && allowZero) ? 0 : minimum;
  } else if (value > maximum) {
    value = maximum;
  }
}

VOLUME_TYPE CVolumeManager::GetVolumeType(bool talk) {
  bool inTalk = false;
  bool colorRingback = false;
  talkLogic_GetTalkAndColorRingbackStatus(inTalk, colorRingback);
  // The argument can only force the talk state on; passing false leaves the answer of the talk
  // logic in place.
  if (talk) inTalk = true;
  return GetVolumeTypeByChannel(inTalk, colorRingback);
}

VOLUME_TYPE CVolumeManager::GetVolumeTypeByChannel(bool talk, bool colorRingback) {
  // Color ringback wins over the channel, so its own volume applies on whichever path is open.
  if (colorRingback) return VT_COLOR_RINGBACK;
  CVoiceManager* voice = GetVoiceManagerInstance();
  switch (voice->GetCurrentChannel()) {
    // No path is fixed here, so the flags choose: headset first, then a lifted handset, then
    // hands-free.
    case CHANNEL_AUTO:
      if (voice->GetHeadsetStatus()) return talk ? VT_TALK_HEADSET : VT_TONE_HEADSET;
      if (voice->GetHandsetStatus()) return talk ? VT_TALK_HANDSET : VT_TONE_HANDSET;
      return talk ? VT_TALK_HANDFREE : VT_TONE_HANDFREE;
    // The talk argument has no effect on idle. A tone played on idle borrows the hands-free path,
    // hence the hands-free tone volume while one is playing.
    case CHANNEL_IDLE:
      if (voice->GetHeadsetStatus()) return VT_TONE_HEADSET;
      return voice->IsTonePlaying() ? VT_TONE_HANDFREE : VT_TONE_HANDSET;
    case CHANNEL_RING:
      return VT_RING;
    case CHANNEL_HANDSET:
      return talk ? VT_TALK_HANDSET : VT_TONE_HANDSET;
    // Group listening has no settings of its own and shares those of hands-free.
    case CHANNEL_HANDFREE:
    case CHANNEL_GROUP:
      return talk ? VT_TALK_HANDFREE : VT_TONE_HANDFREE;
    case CHANNEL_HEADSET:
      return talk ? VT_TALK_HEADSET : VT_TONE_HEADSET;
    default:
      QYX_WARNING(false, "[VOICE] GetVolumeTypeByChannel, can't get correct channel!");
      return VT_TONE_HANDSET;
  }
}

void CVolumeManager::SetVolumeToVPM(VOLUME_TYPE type, int logicalVolume) {
  // Both type and value must match to count as a repeat: 4 for the handset tone followed by 4 for
  // the hands-free tone is sent twice, as the two can scale or sound differently.
  if (type == m_iLastType && logicalVolume == m_iLastValue) {
    QYX_WARNING(false, "[VOICE] Volume is same as before!");
    return;
  }
  m_iLastType = type;
  m_iLastValue = logicalVolume;
  qyxTrace(2, "[VOICE][***CVolumeManager::SetVolumeToVPM***] eType=%d, Logic Volume=%d", type, logicalVolume);
  if (CVPMMSGHandler* handler = GetVoiceManagerInstance()->GetHandler()) {
    handler->SetVolumeToVPM(type, logicalVolume);
  }
}

void CVolumeManager::SetVolume(bool talk) {
  VOLUME_TYPE type = GetVolumeType(talk);
  int value = GetSpkVolume(type);
  ValidLogicVolume(value, type == VT_RING);
  SetVolumeToVPM(type, value);
}

int CVolumeManager::GetVolume(VOLUME_TYPE type) {
  if (type == VT_AUTO) type = GetVolumeType(false);
  int value = GetSpkVolume(type);
  ValidLogicVolume(value, type == VT_RING);
  return value;
}

// With save false the change lasts only until the stored setting is next sent, because
// SetVolume(bool) reads the configuration again.
void CVolumeManager::SetVolume(int value, VOLUME_TYPE type, bool save) {
  if (type == VT_AUTO) type = GetVolumeType(false);
  ValidLogicVolume(value, type == VT_RING);
  if (save) SetSpkVolume(type, value);
  SetVolumeToVPM(type, value);
}

void CVolumeManager::AdjustVolume(VOLUME_TYPE type, int delta) {
  if (type == VT_AUTO) type = GetVolumeType(false);
  // The step starts from the stored value and not from the last one sent. A stored 9 with a delta
  // of 3 gives 12, which is clamped, stored and sent as 10.
  const int oldValue = GetSpkVolume(type);
  int newValue = oldValue + delta;
  ValidLogicVolume(newValue, type == VT_RING);
  qyxTrace(2, "[VOICE][***CVolumeManager::AdjustVolume***] eType=%d iVolume=%d", type, newValue);
  SetSpkVolume(type, newValue);
  if (type == VT_RING && newValue == 0) {
    // A ring stepped down to silence is stopped rather than sent volume 0.
    if (oldValue == 1) GetVoiceManagerInstance()->StopRing(false, false);
    // The 0 is already stored by now; leaving here keeps it from reaching SetVolumeToVPM whether
    // or not a ring was stopped.
    return;
  }
  SetVolumeToVPM(type, newValue);
}

void CVolumeManager::AutoAdjustVolume() {
  VOLUME_TYPE type = GetVolumeType(false);
  int value = GetSpkVolume(type);
  // A stored 0 is not sent, so the media server keeps the volume it had.
  if (value != 0) SetVolumeToVPM(type, value);
}

// Wireless headset ------------------------------------------------------

CWirelessHeadset::CWirelessHeadset(int index)
    : m_bOpen(false), m_bRingPlaying(false), m_iRingTimer(3000), m_iIndex(index) {}

// A ring timer left armed would deliver its expiry to whatever object
// later lives at this address.
CWirelessHeadset::~CWirelessHeadset() { timerKillThreadTimer(RingTimerId()); }

std::intptr_t CWirelessHeadset::RingTimerId() const { return timerIdOf(&m_iRingTimer); }

void CWirelessHeadset::InitStatus() {}

void CWirelessHeadset::SwitchEHSStatus() {
  CVoiceManager* voice = GetVoiceManagerInstance();
  const CHANNEL_MODE channel = voice->GetCurrentChannel();
  if (channel == CHANNEL_HEADSET || (channel == CHANNEL_IDLE && voice->GetHeadsetStatus())) {
    Open(false);
  }
}

void CWirelessHeadset::Open(bool force) {
  if (!force && m_bOpen) qyxTrace(2, "[VOICE] EHS is already opened");
}

void CWirelessHeadset::Close(bool force) {
  if (!force && !m_bOpen) qyxTrace(2, "[VOICE] EHS is already closed");
}

// Sends the first ring message at once, then lets the timer repeat it at the period held in
// m_iRingTimer. The flag keeps a second call from restarting that period.
void CWirelessHeadset::PlayRing() {
  if (m_bRingPlaying) return;
  m_bRingPlaying = true;
  SendRingMsgToDev();
  timerSetThreadTimer(RingTimerId(), m_iRingTimer);
}

void CWirelessHeadset::SendRingMsgToDev() {}

void CWirelessHeadset::StopRing() {
  if (!m_bRingPlaying) return;
  m_bRingPlaying = false;
  timerKillThreadTimer(RingTimerId());
  if (m_bOpen) {
    // Puts the link back to the state it had before the ring. Force is passed because m_bOpen
    // already matches that state, and an unforced call would merely trace it.
    Open(true);
  } else {
    Close(true);
  }
}

bool CWirelessHeadset::OnTimer(std::intptr_t id) {
  // The id is the address of m_iRingTimer, so false tells the caller that the expiry belongs to
  // another timer.
  if (id != RingTimerId()) return false;
  SendRingMsgToDev();
  return true;
}

void CWirelessHeadset::OnKeyPressed() { m_bOpen = !m_bOpen; }
