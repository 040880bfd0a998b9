// The voice manager.
#include "voice_manager.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Mondrel/voice_host.h"
#include "Sorvel/pathhider.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/root.h"
#include "qyx/singleton.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "velmora/velmora.h"

namespace {

// Decides which audio device the phone uses and runs tones, rings, key tones and talks over it.
// Keys, timers and the voice_ functions change shared state: device flags, the current and saved
// channel, and what tone or ring is playing. The Open methods turn that state into a message to
// the handler, then update the volume and the channel icon. Tones and rings borrow a channel, and
// StopTone and StopRing give it back, so a change to one side must be matched on the other. A ring
// outranks a tone: PlayTone does nothing during a ring, and PlayRing stops a tone first.
const char kDefaultRingFile[] = "/phone/resource/sys-res/sound/default-ring.wav";

// Size of the pressed-keys bitmap read from the keyboard device.
const unsigned int kKeyBitmapSize = 256;

// Takes a logical path and maps it with RealPath before asking the file system. A directory counts
// as missing, as does a path on which stat fails.
bool FileExists(const std::string& logical) {
  struct stat st;
  return ::stat(qyx::RealPath(logical).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Bit n%32 of the n/32-th 32-bit word of the bitmap.
bool TestBit(const unsigned char* bitmap, unsigned int size, int bit) {
  // Building each word from bytes gives the same bit on hosts of either byte order. Bit 37, for
  // example, is word 1, shift 5, which is mask 0x20 of byte 4.
  const std::size_t word = static_cast<unsigned int>(bit) / 32;
  // The whole word must lie inside the bitmap: with 256 bytes, word 63 ends exactly at 256 and
  // passes, while word 64 would end at 260 and is refused.
  if ((word + 1) * 4 > size) return false;
  return ((LittleEndian32(bitmap + word * 4) >> (bit % 32)) & 1U) != 0;
}

}  // namespace

CVoiceManager* GetVoiceManagerInstance() { return qyx::Singleton<CVoiceManager>::Get(); }

// Tests only (voice_host.h): the next call creates a fresh manager.
namespace mondrel {
void DeleteVoiceManagerForTest() { qyx::Singleton<CVoiceManager>::Release(); }
}  // namespace mondrel

// The manager owns the handler made here and the wireless headset made in EHSInsert. CHANNEL_AUTO
// as saved channel means that nothing is saved, and -1 as current tone means that none is playing.
CVoiceManager::CVoiceManager()
    : m_pWirelessHeadset(nullptr),
      m_pHandler(new CVPMMSGHandlerVP()),
      m_bHandsetOffHook(false),
      m_bHeadsetPresent(false),
      m_bHandfreeOn(false),
      m_eGroupDevice(GROUP_HANDSET),
      m_eCurrentChannel(CHANNEL_IDLE),
      m_eSavedChannel(CHANNEL_AUTO),
      m_iToneTimer(0),
      m_bTonePlaying(false),
      m_bRingPlaying(false),
      m_bTemporaryChannel(false),
      m_eCurrentTone(-1),
      m_bPreviewOn(false) {}

CVoiceManager::~CVoiceManager() {
  // The timer id is the address of a member, so the timer must be gone before that memory is
  // released.
  timerKillThreadTimer(ToneTimerId());
  delete m_pWirelessHeadset;
  delete m_pHandler;
}

std::intptr_t CVoiceManager::ToneTimerId() const { return timerIdOf(&m_iToneTimer); }

void CVoiceManager::Init() {
  ResetVPM();
  SwitchChannel(CHANNEL_IDLE, true);
  // Both flags are read from the keyboard device here; afterwards key events keep them up to date.
  m_bHandsetOffHook = GetHandsetState();
  m_bHeadsetPresent = GetHeadsetState();
  if (m_bHeadsetPresent) mondrel::AddStatus(mondrel::kHeadsetStatusId, "");
}

// Channels ---------------------------------------------------------------

void CVoiceManager::MySetCurrentChannel(CHANNEL_MODE mode) {
  // Opening a different talk channel while one is saved means the saved one is out of date, so it
  // is dropped and StopRing will not go back to it. Opening the saved channel itself keeps the
  // entry.
  if (mode >= CHANNEL_HANDSET && mode <= CHANNEL_TALK && m_eSavedChannel != CHANNEL_AUTO &&
      m_eSavedChannel != mode) {
    m_eSavedChannel = CHANNEL_AUTO;
  }
  m_eCurrentChannel = mode;
}

void CVoiceManager::OpenHandset(bool setVolume) {
  // During a temporary hands-free tone the current channel still reads as handset although the
  // speaker is open. The flag lets the reopening through in that case; without it StopTone could
  // not bring the handset back.
  if (m_eCurrentChannel == CHANNEL_HANDSET && !m_bTemporaryChannel) {
    QYX_WARNING(false, "[VOICE] current channel is already handset!");
    return;
  }
  MySetCurrentChannel(CHANNEL_HANDSET);
  m_bHandfreeOn = false;
  if (m_pHandler) m_pHandler->OpenChannel(CHANNEL_HANDSET);
  if (setVolume) m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::OpenHeadset(bool setVolume, bool) {
  if (m_eCurrentChannel == CHANNEL_HEADSET && !m_bTemporaryChannel) {
    QYX_WARNING(false, "[VOICE] current channel is already headset!");
    return;
  }
  MySetCurrentChannel(CHANNEL_HEADSET);
  m_bHandfreeOn = false;
  m_bHeadsetPresent = true;
  if (m_pHandler) m_pHandler->OpenChannel(CHANNEL_HEADSET);
  if (setVolume) m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::OpenHandfree(bool setVolume, bool temporary) {
  if (!temporary && m_eCurrentChannel == CHANNEL_HANDFREE && !m_bTemporaryChannel) {
    QYX_WARNING(false, "[VOICE] current channel is already handfree!");
    return;
  }
  // A temporary opening changes only the media server's device. The current channel and the
  // hands-free flag stay as they were, so StopTone knows what to reopen.
  if (!temporary) {
    MySetCurrentChannel(CHANNEL_HANDFREE);
    m_bHandfreeOn = true;
  }
  if (m_pHandler) m_pHandler->OpenChannel(CHANNEL_HANDFREE);
  if (setVolume) m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::OpenIdleChannel() {
  ResetVPM();
  if (m_bHeadsetPresent) {
    OpenHeadset(true, false);
  } else {
    OpenHandset(true);
  }
  // Comes after the device is opened, because OpenHeadset and OpenHandset record their own channel
  // as the current one.
  MySetCurrentChannel(CHANNEL_IDLE);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::OpenRingChannel(bool setVolume) {
  // Saves the channel only on the way into the ring. When one ring replaces another, the current
  // channel may already be CHANNEL_RING, and saving that would lose the channel to return to.
  if (!m_bRingPlaying && m_eCurrentChannel != CHANNEL_RING && talkLogic_SessionExist(false)) {
    m_eSavedChannel = m_eCurrentChannel;
  }
  if (m_pHandler) m_pHandler->OpenChannel(IsRingHeadset() ? CHANNEL_HEADSET : CHANNEL_HANDFREE);
  MySetCurrentChannel(CHANNEL_RING);
  if (setVolume) m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::OpenVideoChannel(bool setVolume) {
  MySetCurrentChannel(CHANNEL_VIDEO);
  if (m_pHandler) m_pHandler->OpenChannel(CHANNEL_HANDFREE);
  if (setVolume) m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::SetGroup(bool forceOpen) {
  // A second group request leaves the group for the device it was built on. forceOpen suppresses
  // this toggle and sends the group to the media server again.
  if (m_eCurrentChannel == CHANNEL_GROUP && !forceOpen) {
    if (m_eGroupDevice == GROUP_HEADSET) {
      OpenHeadset(true, false);
    } else {
      OpenHandset(true);
    }
  } else {
    switch (m_eCurrentChannel) {
      case CHANNEL_HANDSET:
        m_eGroupDevice = GROUP_HANDSET;
        break;
      case CHANNEL_HEADSET:
        m_eGroupDevice = GROUP_HEADSET;
        break;
      case CHANNEL_GROUP:
        break;
      default:
        // From other channels, such as idle, a group can start only with the handset off the hook;
        // otherwise nothing changes.
        if (!m_bHandsetOffHook) {
          QYX_WARNING(false, "[VOICE] Invalid to open group!");
          return;
        }
        m_eGroupDevice = GROUP_HANDSET;
        break;
    }
    if (m_pHandler) m_pHandler->OpenGroup(m_eGroupDevice);
    // Makes the next hands-free key count as switching off, which ends a handset group and returns
    // to the handset if it is off the hook.
    m_bHandfreeOn = true;
    MySetCurrentChannel(CHANNEL_GROUP);
  }
  m_objVolume.SetVolume(false);
  talkUI_UpdateChannelIcon();
}

void CVoiceManager::SwitchChannel(CHANNEL_MODE mode, bool setVolume) {
  switch (mode) {
    case CHANNEL_AUTO:
      // Recurses once at most, since CHANNEL_AUTO becomes either CHANNEL_TALK or CHANNEL_IDLE.
      SwitchChannel(talkLogic_SessionExist(false) ? CHANNEL_TALK : CHANNEL_IDLE, setVolume);
      break;
    case CHANNEL_IDLE:
      OpenIdleChannel();
      break;
    case CHANNEL_RING:
      OpenRingChannel(setVolume);
      break;
    case CHANNEL_VIDEO:
      OpenVideoChannel(setVolume);
      break;
    case CHANNEL_HANDSET:
      OpenHandset(setVolume);
      break;
    case CHANNEL_HANDFREE:
      OpenHandfree(setVolume, false);
      break;
    case CHANNEL_HEADSET:
      OpenHeadset(setVolume, false);
      break;
    case CHANNEL_GROUP:
      SetGroup(false);
      break;
    case CHANNEL_TALK:
      // The order is the priority: a playing ring, then the headset, then a lifted handset, and
      // hands-free when none of these applies.
      if (m_bRingPlaying) {
        OpenRingChannel(setVolume);
      } else if (m_bHeadsetPresent) {
        OpenHeadset(setVolume, false);
      } else if (m_bHandsetOffHook) {
        OpenHandset(setVolume);
      } else {
        OpenHandfree(setVolume, false);
      }
      break;
    default:
      break;
  }
}

bool CVoiceManager::IsChannelKey(int key) const {
  return key == kKeyHandfree || key == kKeyChannelNoAction || key == kKeyHandsetOnHook ||
         key == kKeyHandsetOffHook || key == kKeyHeadsetOut || key == kKeyHeadsetIn;
}

bool CVoiceManager::OnChannelKeyPress(int key) {
  switch (key) {
    case kKeyHandsetOffHook:
      m_bHandsetOffHook = true;
      OpenHandset(true);
      return true;
    case kKeyHandsetOnHook:
      // Only the flag changes on hanging up; the open channel stays until something else switches
      // it.
      m_bHandsetOffHook = false;
      return true;
    case kKeyHandfree:
      // SetGroup left m_bHandfreeOn true, so the toggle below would switch off. For a headset
      // group the key must move the talk to the speaker instead.
      if (m_eCurrentChannel == CHANNEL_GROUP && m_eGroupDevice == GROUP_HEADSET) {
        OpenHandfree(true, false);
        return true;
      }
      m_bHandfreeOn = !m_bHandfreeOn;
      if (m_bHandfreeOn) {
        OpenHandfree(true, false);
      } else {
        // Switching hands-free off sends nothing to the media server unless the handset is lifted;
        // otherwise only the recorded channel and the icon change.
        MySetCurrentChannel(CHANNEL_AUTO);
        if (m_bHandsetOffHook) {
          OpenHandset(true);
        } else {
          talkUI_UpdateChannelIcon();
        }
      }
      return true;
    case kKeyHeadsetIn:
      m_bHeadsetPresent = true;
      mondrel::AddStatus(mondrel::kHeadsetStatusId, "");
      // IsRingHeadset depends on the flag just set, so opening the ring channel again can move a
      // running ring to the headset.
      if (m_bRingPlaying) {
        OpenRingChannel(true);
      } else {
        OpenHeadset(true, true);
        if (!talkLogic_SessionExist(false)) SwitchChannel(CHANNEL_IDLE, true);
      }
      return true;
    case kKeyHeadsetOut:
      m_bHeadsetPresent = false;
      mondrel::RemoveStatus(mondrel::kHeadsetStatusId);
      if (m_bRingPlaying) {
        OpenRingChannel(true);
      } else if (m_eCurrentChannel == CHANNEL_HEADSET) {
        if (m_bHandsetOffHook) {
          OpenHandset(true);
        } else {
          OpenHandfree(true, false);
        }
      } else if (m_eCurrentChannel == CHANNEL_IDLE) {
        // The idle channel picks its device from m_bHeadsetPresent, now false, so opening it again
        // moves it to the handset.
        SwitchChannel(CHANNEL_IDLE, true);
      } else if (m_eCurrentChannel == CHANNEL_GROUP && m_eGroupDevice == GROUP_HEADSET) {
        OpenHandfree(true, false);
      }
      return true;
    default:
      PlayDTMF(key, false);
      return false;
  }
}

// Keyboard state ---------------------------------------------------------------

int CVoiceManager::GetKeyState(int keyCode) {
  // Results are 1 for pressed, 0 for not pressed and -1 for unknown. A code of -1 stands for a key
  // that is not available.
  if (keyCode == -1 || m_pHandler == nullptr) return -1;
  const char* device = m_pHandler->GetKeyboardDeviceName();
  unsigned char bitmap[kKeyBitmapSize];
  std::memset(bitmap, 0, sizeof bitmap);
  if (dev_get_keyboard_keys(device, bitmap, kKeyBitmapSize) != 0) {
    char text[160];
    std::snprintf(text, sizeof text, "Fail Open Keyboad Device(%s)", device ? device : "");
    QYX_WARNING(false, text);
    return -1;
  }
  // The bitmap of 256 bytes holds codes 0 to 2047.
  if (keyCode < 0 || static_cast<unsigned int>(keyCode) >= kKeyBitmapSize * 8) return -1;
  return TestBit(bitmap, kKeyBitmapSize, keyCode) ? 1 : 0;
}

bool CVoiceManager::GetHandsetState() {
  // The handset key is down while the handset rests, so 0 means lifted. A failed read gives -1 and
  // therefore counts as not lifted.
  return m_pHandler != nullptr && GetKeyState(m_pHandler->GetHandsetCode()) == 0;
}

bool CVoiceManager::GetHeadsetState() {
  return m_pHandler != nullptr && GetKeyState(m_pHandler->GetHeadsetCode()) == 1;
}

// Volumes ------------------------------------------------------------------

void CVoiceManager::AdjustVolume(VOLUME_TYPE type, int delta) { m_objVolume.AdjustVolume(type, delta); }
void CVoiceManager::AutoAdjustVolume() { m_objVolume.AutoAdjustVolume(); }
void CVoiceManager::SetVolume(int value, VOLUME_TYPE type, bool save) {
  m_objVolume.SetVolume(value, type, save);
}
int CVoiceManager::GetVolume(VOLUME_TYPE type) { return m_objVolume.GetVolume(type); }

// Tones ------------------------------------------------------------------

void CVoiceManager::PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
  if (m_bRingPlaying) return;
  bool sameTone = false;
  if (m_bTonePlaying) {
    // A repeat of the playing tone only renews its channel, timer and volume; it is not sent to
    // the media server a second time. A different tone first ends the old one through StopTone,
    // which also restores the channel.
    if (tone == m_eCurrentTone) {
      sameTone = true;
    } else {
      StopTone(-1);
    }
  }
  if (channel == CHANNEL_AUTO) {
    // An idle phone without a headset plays the tone on the speaker but stays idle on record. If
    // the ring channel is still current, the same device order as for CHANNEL_TALK applies.
    if (m_eCurrentChannel == CHANNEL_IDLE && !m_bHeadsetPresent) {
      OpenHandfree(false, true);
    } else if (m_eCurrentChannel == CHANNEL_RING) {
      if (m_bHeadsetPresent) {
        OpenHeadset(true, false);
      } else if (m_bHandsetOffHook) {
        OpenHandset(true);
      } else {
        OpenHandfree(true, false);
      }
    }
  } else if (channel != m_eCurrentChannel) {
    // Hands-free is the only channel a caller may force against the current one; other mismatches
    // are refused with a warning.
    if (channel == CHANNEL_HANDFREE) {
      OpenHandfree(false, true);
      m_bTemporaryChannel = true;
    } else {
      QYX_WARNING(false, "[VOICE] invalid channel to playtone!");
      return;
    }
  }
  m_bTonePlaying = true;
  if (durationMs > 0) timerSetThreadTimer(ToneTimerId(), durationMs);
  m_objVolume.SetVolume(false);
  if (sameTone) return;
  if (m_pHandler) m_pHandler->PlayTone(tone);
  m_eCurrentTone = tone;
}

void CVoiceManager::StopTone(TONE_TYPE tone) {
  // A tone of -1 stops whatever plays. A named tone stops only itself, so a late stop for an
  // earlier tone cannot cut off its successor.
  if (!m_bTonePlaying || (tone != -1 && tone != m_eCurrentTone)) return;
  // A timer left running would end a later tone too early, even one started without a duration.
  timerKillThreadTimer(ToneTimerId());
  if (m_pHandler) m_pHandler->StopTone();
  m_bTonePlaying = false;
  m_eCurrentTone = -1;
  // SwitchChannel would treat CHANNEL_GROUP as a request to leave the group, hence the forced
  // opening.
  if (m_eCurrentChannel == CHANNEL_GROUP) {
    SetGroup(true);
  } else {
    SwitchChannel(m_eCurrentChannel, true);
  }
  // Cleared last, because the Open methods called above need it to get past their check for an
  // already open channel.
  m_bTemporaryChannel = false;
}

void CVoiceManager::PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
  if (m_pHandler) m_pHandler->PlayToneInTalk(tone, durationMs, channel);
}

void CVoiceManager::StopToneInTalk(TONE_TYPE tone) {
  if (m_pHandler) m_pHandler->StopToneInTalk(tone);
}

// Rings ------------------------------------------------------------------

bool CVoiceManager::IsRingHeadset() {
  return kolbrin_GetConfigInt("RingerHeadsetSwitch") == 1 && m_bHeadsetPresent;
}

void CVoiceManager::PlayRing(const std::string& path) {
  if (path.empty()) return;
  if (m_bTonePlaying) StopTone(-1);
  if (m_bRingPlaying) {
    if (path == m_strRingFile) return;
    // Keeps the saved channel untouched, because another ring follows at once.
    StopRing(false, false);
  }
  // A ring during an active talk leaves the talk's channel alone. The call comes before
  // m_bRingPlaying is set, since OpenRingChannel saves the current channel only while that flag is
  // false.
  if (!talkLogic_IsInTalk()) OpenRingChannel(true);
  const std::string file = FileExists(path) ? path : std::string(kDefaultRingFile);
  m_strRingFile = file;
  m_bRingPlaying = true;
  qyxTrace(2, "[VOICE]CVoiceManager::PlayRing: strRingFile=[%s]", file.c_str());
  if (m_pHandler) m_pHandler->PlayRing(file);
}

void CVoiceManager::PlayDefaultRing() {
  std::string path = kolbrin_GetConfigString("CurrentRing");
  std::string real = Sorvel_Hide2Real(path, PH_FILE_RING);
  if (real.empty()) real = kDefaultRingFile;
  PlayRing(real);
}

void CVoiceManager::StopRing(bool force, bool restoreChannel) {
  if (!m_bRingPlaying) return;
  // Without force, the ring goes on as long as all sessions are still ringing, so ending one of
  // several incoming calls does not silence the others.
  if (!force && talkLogic_IsAllSessionRinging()) return;
  if (m_pWirelessHeadset) m_pWirelessHeadset->StopRing();
  m_bRingPlaying = false;
  if (m_pHandler) m_pHandler->StopRing();
  m_strRingFile.clear();
  // With no session left, CHANNEL_AUTO leads to idle. Otherwise the channel saved before the ring
  // returns, but only on request and once some session has stopped ringing.
  if (!talkLogic_SessionExist(false)) {
    SwitchChannel(CHANNEL_AUTO, true);
  } else if (restoreChannel && m_eSavedChannel != CHANNEL_AUTO && m_eSavedChannel != CHANNEL_IDLE &&
             !talkLogic_IsAllSessionRinging()) {
    const CHANNEL_MODE saved = m_eSavedChannel;
    SwitchChannel(saved, true);
    // Needed because MySetCurrentChannel keeps the entry when the channel being opened is the
    // saved one.
    m_eSavedChannel = CHANNEL_AUTO;
  }
}

bool CVoiceManager::IsRingFile(const char* path) const {
  if (path == nullptr || *path == '\0') return false;
  FILE* file = std::fopen(qyx::RealPath(path).c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[34];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  // The comparison reads bytes 8 to 33, so a shorter file cannot match.
  if (got < sizeof head) return false;
  static const unsigned char kExpected[26] = {
      'W',  'A',  'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0,  // format chunk size
      7,    0,                                                // mu-law
      1,    0,                                                // one channel
      0x40, 0x1F, 0,   0,                                     // 8000 samples per second
      0x40, 0x1F, 0,   0,                                     // 8000 bytes per second
      1,    0,                                                // block alignment
  };
  // The first 8 bytes, the RIFF tag and the file size, are not compared. The rest must match
  // exactly: a mu-law file with a format chunk of 16 bytes instead of 18 is refused.
  return std::memcmp(head + 8, kExpected, sizeof kExpected) == 0;
}

// Key tones ------------------------------------------------------------------

bool CVoiceManager::MyKeyPlaysTone(int key) {
  if (m_bRingPlaying) return false;
  if (key == 0x1000012 || key == 0x1000014 || key == 0x100003D || key == 0x100003E) return false;
  // During a session a key sounds only with the talk window on top and the talk logic's consent.
  // On the idle window digit keys stay silent and the others sound.
  if (talkLogic_SessionExist(false)) {
    return mondrel::IsTopWndTalk() && talkLogic_IsPlayKeyDTMF(key);
  }
  if (mondrel::IsTopWndIdle()) return !IsDigitKey(key);
  return true;
}

void CVoiceManager::PlayDTMF(int key, bool force) {
  // This setting outranks force: at 0 no key tone is played at all.
  if (kolbrin_GetConfigInt("VolumeButtonSoundOn") == 0) return;
  if (!MyKeyPlaysTone(key) && !force) return;
  if (m_bTonePlaying) StopTone(-1);
  if (m_pHandler) m_pHandler->PlayDTMF(key);
}

void CVoiceManager::SendRemoteDTMF(int callId, int key) {
  if (m_pHandler) m_pHandler->SendRemoteDTMF(callId, key);
}

// Talks ------------------------------------------------------------------

void CVoiceManager::StartTalk(int callId, void* voiceParam, bool flag, int extra) {
  qyxTrace(2, "[VOICE][******] CVoiceManager::StartTalk iCallID=[0x%x]", static_cast<unsigned>(callId));
  // The preview is switched off before the talk starts. Once the call is in m_mapTalks,
  // PreviewVideo refuses to switch it on.
  PreviewVideo(0, chRect(160, 32, 640, 400));
  if (m_pHandler) m_pHandler->StartTalk(callId, voiceParam, flag, extra);
  m_mapTalks.insert(std::make_pair(callId, voiceParam));
  m_objVolume.SetVolume(true);
}

void CVoiceManager::StopTalk(int callId) {
  qyxTrace(2, "[VOICE] CVoiceManager::StopTalk iCallID=[0x%x]", static_cast<unsigned>(callId));
  if (m_pHandler) m_pHandler->StopTalk(callId);
  m_mapTalks.erase(callId);
}

void CVoiceManager::StartConf(int count, int* callIds, int confValue, bool flag) {
  qyxTrace(2, "[VOICE] CVoiceManager::StartConf count=[%d]", count);
  if (m_pHandler) m_pHandler->StartConf(count, callIds, confValue, flag);
}

void CVoiceManager::StopConf(int count, int* callIds, int confValue) {
  qyxTrace(2, "[VOICE] CVoiceManager::StopConf count=[%d]", count);
  if (m_pHandler) m_pHandler->StopConf(count, callIds, confValue);
}

void CVoiceManager::SetConfMode(bool flag) {
  if (m_pHandler) m_pHandler->SetConfMode(flag, chRect(0, 0, 640, 480));
}

void CVoiceManager::SetMuteVoice(int callId, bool mute) {
  qyxTrace(2, "[VOICE] CVoiceManager::SetMuteVoice iCallID=[0x%x]", static_cast<unsigned>(callId));
  if (m_pHandler) m_pHandler->SetMuteVoice(callId, mute);
}

void CVoiceManager::SetMuteVideo(int callId, bool mute) {
  qyxTrace(2, "[VOICE] CVoiceManager::SetMuteVideo iCallID=[0x%x]", static_cast<unsigned>(callId));
  if (m_pHandler) m_pHandler->SetMuteVideo(callId, mute);
}

bool CVoiceManager::SetupNetwork(int callId, void* voiceParam) {
  qyxTrace(2, "[VOICE] CVoiceManager::SetupNetwork iCallID=[0x%x]", static_cast<unsigned>(callId));
  return m_pHandler != nullptr && m_pHandler->SetupNetwork(callId, voiceParam);
}

bool CVoiceManager::SetdownNetwork(int callId) {
  qyxTrace(2, "[VOICE] CVoiceManager::SetdownNetwork iCallID=[0x%x]", static_cast<unsigned>(callId));
  return m_pHandler != nullptr && m_pHandler->SetdownNetwork(callId);
}

bool CVoiceManager::ResizeVideoRect(int callId, void* voiceParam) {
  qyxTrace(2, "[VOICE] CVoiceManager::ResizeVideoRect iCallID=[0x%x]", static_cast<unsigned>(callId));
  return m_pHandler != nullptr && m_pHandler->ResizeVideoRect(callId, voiceParam);
}

void CVoiceManager::ResendIFrame(int callId) {
  qyxTrace(2, "[VOICE] CVoiceManager::ResendIFrame iCallID=[0x%x]", static_cast<unsigned>(callId));
  if (m_pHandler) m_pHandler->ResendIFrame(callId);
}

void CVoiceManager::EnterEchoTest() {
  qyxTrace(2, "[VOICE] CVoiceManager::EnterEchoTest");
  if (m_pHandler) m_pHandler->EnterEchoTest();
}

void CVoiceManager::ExitEchoTest() {
  m_bHeadsetPresent = false;
  if (m_pHandler) m_pHandler->ExitEchoTest();
}

void CVoiceManager::ResetVPM() {
  if (m_pHandler) m_pHandler->ResetVPM();
  // After a reset no talk counts as running, so the preview may be switched on again.
  m_mapTalks.clear();
}

bool CVoiceManager::PreviewVideo(int preview, const chRect& rect) {
  // During a talk only a plain 0 is let through; a toggle is refused even if it would switch the
  // preview off.
  if (!m_mapTalks.empty() && preview != 0) return false;
  if (preview == -1) {
    m_bPreviewOn = !m_bPreviewOn;
  } else {
    const bool wanted = preview != 0;
    // A preview already in the wanted state counts as success, and the new rectangle is then not
    // sent.
    if (m_bPreviewOn == wanted) return true;
    m_bPreviewOn = wanted;
  }
  return m_pHandler != nullptr && m_pHandler->PreviewVideo(m_bPreviewOn, rect);
}

// Timers ------------------------------------------------------------------

bool CVoiceManager::OnTimer(std::intptr_t id) {
  if (id == ToneTimerId()) {
    StopTone(-1);
    return true;
  }
  bool handled = false;
  // Both get the id, even when the headset has already handled it, and one taker is enough for
  // true.
  if (m_pWirelessHeadset && m_pWirelessHeadset->OnTimer(id)) handled = true;
  if (m_pHandler && m_pHandler->OnTimer(id)) handled = true;
  return handled;
}

// Wireless headset ---------------------------------------------------------------

void CVoiceManager::EHSInsert(int index) {
  // Only one wireless headset exists at a time, so inserting another replaces it; deleting null on
  // the first insertion does nothing.
  delete m_pWirelessHeadset;
  m_pWirelessHeadset = new CWirelessHeadset(index);
}

void CVoiceManager::EHSRemove(int) {
  delete m_pWirelessHeadset;
  // Null marks the headset as absent: GetEHSIndex then gives -1, and the other users skip it.
  m_pWirelessHeadset = nullptr;
}

int CVoiceManager::GetEHSIndex() const { return m_pWirelessHeadset ? m_pWirelessHeadset->GetIndex() : -1; }

void CVoiceManager::SwitchEHSStatus() {
  if (m_pWirelessHeadset) m_pWirelessHeadset->SwitchEHSStatus();
}

void CVoiceManager::EHSOnKeyPressed() {
  if (m_pWirelessHeadset) m_pWirelessHeadset->OnKeyPressed();
}

// Without effect ---------------------------------------------------------------

void CVoiceManager::PlayVideo(const std::string&) {}
void CVoiceManager::PauseVideo() {}
void CVoiceManager::StopVideo() {}
void CVoiceManager::SetMute(MUTE_TYPE, int) {}
bool CVoiceManager::GetMute(MUTE_TYPE) const { return false; }
void CVoiceManager::SetPSTNMode(bool) {}
void CVoiceManager::SetPSTNBusy(bool) {}
bool CVoiceManager::IsRingInMenu() const { return false; }
