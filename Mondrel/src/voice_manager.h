/*
 * Holds the state that decides where sound goes: the open channel, the hook, jack and hands-free
 * flags, and the tone, ring and talk in progress. Keys, timer expiries and playback requests come
 * in through the public methods, and the private Open functions switch the path. Messages for the
 * media server go out through the CVPMMSGHandler pointer. Volumes go through the embedded
 * CVolumeManager, which reads the channel and flags back through GetVoiceManagerInstance, so a
 * change to either shifts which volume setting applies.
 */
#pragma once
// The voice manager: which audio path is open, the handset, headset and
// hands-free state, and which path a tone, a ring, a key tone or a talk uses.
// GUI thread only.
#include <cstdint>
#include <map>
#include <string>

#include "Mondrel/voice_types.h"
#include "Mondrel/vpm_msg_handler.h"
#include "volume_manager.h"

class CVoiceManager {
 public:
  CVoiceManager();
  ~CVoiceManager();
  // Copying is off because the object holds raw pointers to its handler and wireless headset, and
  // other code reaches the one instance by address.
  CVoiceManager(const CVoiceManager&) = delete;
  CVoiceManager& operator=(const CVoiceManager&) = delete;

  void Init();
  bool OnTimer(std::intptr_t id);
  bool OnChannelKeyPress(int key);
  bool IsChannelKey(int key) const;

  void SwitchChannel(CHANNEL_MODE mode, bool setVolume);
  // While a tone borrows another path this still gives the earlier channel, so it can differ from
  // the device that was opened last.
  CHANNEL_MODE GetCurrentChannel() const { return m_eCurrentChannel; }
  bool GetHandsetStatus() const { return m_bHandsetOffHook; }
  bool GetHeadsetStatus() const { return m_bHeadsetPresent; }
  bool GetHandfreeStatus() const { return m_bHandfreeOn; }

  void AdjustVolume(VOLUME_TYPE type, int delta);
  void AutoAdjustVolume();
  void SetVolume(int value, VOLUME_TYPE type, bool save);
  int GetVolume(VOLUME_TYPE type);

  void PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
  void StopTone(TONE_TYPE tone);
  void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
  void StopToneInTalk(TONE_TYPE tone);

  void PlayRing(const std::string& path);
  void PlayDefaultRing();
  void StopRing(bool force, bool restoreChannel);
  bool IsRingHeadset();

  void PlayDTMF(int key, bool force);
  void SendRemoteDTMF(int callId, int key);

  void StartTalk(int callId, void* voiceParam, bool flag, int extra);
  void StopTalk(int callId);
  void StartConf(int count, int* callIds, int confValue, bool flag);
  void StopConf(int count, int* callIds, int confValue);
  void SetConfMode(bool flag);
  void SetMuteVoice(int callId, bool mute);
  void SetMuteVideo(int callId, bool mute);
  bool SetupNetwork(int callId, void* voiceParam);
  bool SetdownNetwork(int callId);
  bool ResizeVideoRect(int callId, void* voiceParam);
  bool PreviewVideo(int preview, const chRect& rect);
  void ResendIFrame(int callId);
  void EnterEchoTest();
  void ExitEchoTest();
  void ResetVPM();

  void EHSInsert(int index);
  void EHSRemove(int index);
  int GetEHSIndex() const;
  void SwitchEHSStatus();
  void EHSOnKeyPressed();

  void PlayVideo(const std::string& path);
  void PauseVideo();
  void StopVideo();
  void SetMute(MUTE_TYPE type, int value);
  bool GetMute(MUTE_TYPE type) const;
  void SetPSTNMode(bool on);
  void SetPSTNBusy(bool busy);
  bool IsRingInMenu() const;

  // A ring file: 8 kHz mono mu-law WAV with an 18-byte format chunk.
  bool IsRingFile(const char* path) const;

  // Read by the volume rules and tests.
  CVPMMSGHandler* GetHandler() const { return m_pHandler; }
  // Hands out the embedded member by reference, so it must not be kept longer than the manager.
  CVolumeManager& GetVolumeManager() { return m_objVolume; }
  CWirelessHeadset* GetWirelessHeadset() const { return m_pWirelessHeadset; }
  bool IsTonePlaying() const { return m_bTonePlaying; }
  bool IsRingPlaying() const { return m_bRingPlaying; }
  bool IsTemporaryChannel() const { return m_bTemporaryChannel; }
  TONE_TYPE GetCurrentTone() const { return m_eCurrentTone; }
  // Refers to the live member, so copy it before starting or stopping a ring; the tests expect it
  // to be empty after a stop.
  const std::string& GetCurrentRingFile() const { return m_strRingFile; }
  CHANNEL_MODE GetSavedChannel() const { return m_eSavedChannel; }
  GROUP_TYPE GetGroupDevice() const { return m_eGroupDevice; }
  bool IsPreviewOn() const { return m_bPreviewOn; }
  std::size_t ActiveTalkCount() const { return m_mapTalks.size(); }
  std::intptr_t ToneTimerId() const;

  // Key state at start-up: 1 pressed, 0 released, -1 unknown.
  int GetKeyState(int keyCode);
  // The two keys read in opposite senses: the tests treat a pressed handset key as on hook but a
  // pressed headset key as plugged in. An unreadable keyboard must give false for both.
  bool GetHandsetState();
  bool GetHeadsetState();

 private:
  void OpenHandset(bool setVolume);
  void OpenHeadset(bool setVolume, bool unused);
  void OpenHandfree(bool setVolume, bool temporary);
  void OpenIdleChannel();
  void OpenRingChannel(bool setVolume);
  void OpenVideoChannel(bool setVolume);
  void SetGroup(bool forceOpen);
  void MySetCurrentChannel(CHANNEL_MODE mode);
  bool MyKeyPlaysTone(int key);

  // Its constructor just sets two integers. Its other methods call back into this manager, so they
  // can run only once the manager exists.
  CVolumeManager m_objVolume;
  CWirelessHeadset* m_pWirelessHeadset;
  // The volume rules test this for null: without a handler they neither clamp a value nor send
  // one.
  CVPMMSGHandler* m_pHandler;
  bool m_bHandsetOffHook;
  bool m_bHeadsetPresent;
  bool m_bHandfreeOn;
  GROUP_TYPE m_eGroupDevice;
  CHANNEL_MODE m_eCurrentChannel;
  CHANNEL_MODE m_eSavedChannel;
  int m_iToneTimer;
  bool m_bTonePlaying;
  bool m_bRingPlaying;
  bool m_bTemporaryChannel;
  TONE_TYPE m_eCurrentTone;
  std::string m_strRingFile;
  bool m_bPreviewOn;
  std::map<int, void*> m_mapTalks;
};

// The one voice manager, created on first use.
CVoiceManager* GetVoiceManagerInstance();
