#pragma once
// Media handler: every audio and video action of the voice channel is a
// message to the media server's thread "app_Dulmeth". CVPMMSGHandler is the
// operation set; CVPMMSGHandlerVP maps each operation to its message.
#include <cstdint>
#include <string>

#include "Mondrel/voice_types.h"

class CVPMMSGHandler {
 public:
  CVPMMSGHandler() = default;
  virtual ~CVPMMSGHandler();
  CVPMMSGHandler(const CVPMMSGHandler&) = delete;
  CVPMMSGHandler& operator=(const CVPMMSGHandler&) = delete;

  // Timer ids are pointer-sized (the address of a timer field).
  virtual bool OnTimer(std::intptr_t id);
  virtual void OpenChannel(CHANNEL_MODE mode) = 0;
  virtual void OpenGroup(GROUP_TYPE group) = 0;
  virtual void PlayTone(TONE_TYPE tone) = 0;
  virtual void StopTone() = 0;
  virtual void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) = 0;
  virtual void StopToneInTalk(TONE_TYPE tone) = 0;
  virtual void PlayRing(const std::string& path) = 0;
  virtual void StopRing() = 0;
  virtual void PlayDTMF(int key) = 0;
  virtual void SendRemoteDTMF(int callId, int key) = 0;
  virtual void StartTalk(int callId, void* voiceParam, bool flag, int extra) = 0;
  virtual void StopTalk(int callId) = 0;
  virtual void StartConf(int count, int* callIds, int confValue, bool flag) = 0;
  virtual void StopConf(int count, int* callIds, int confValue) = 0;
  virtual void SetConfMode(bool flag, const chRect& rect) = 0;
  virtual void SetMuteVoice(int callId, bool mute) = 0;
  virtual void SetMuteVideo(int callId, bool mute) = 0;
  virtual void SetMute(MUTE_TYPE type, int value) = 0;
  virtual bool SetupNetwork(int callId, void* voiceParam) = 0;
  virtual bool SetdownNetwork(int callId) = 0;
  virtual bool ResizeVideoRect(int callId, void* voiceParam) = 0;
  virtual bool PreviewVideo(bool enable, const chRect& rect) = 0;
  virtual void ResendIFrame(int callId) = 0;
  virtual void EnterEchoTest() = 0;
  virtual void ExitEchoTest() = 0;
  virtual void ResetVPM() = 0;
  virtual void SetVolumeToVPM(VOLUME_TYPE type, int logicalVolume) = 0;
  virtual int GetMinLogicVolume() = 0;
  virtual int GetMaxLogicVolume() = 0;
  virtual const char* GetKeyboardDeviceName() = 0;
  virtual int GetHandsetCode() = 0;
  virtual int GetHeadsetCode() = 0;
};

class CVPMMSGHandlerVP : public CVPMMSGHandler {
 public:
  CVPMMSGHandlerVP();
  ~CVPMMSGHandlerVP() override;

  bool OnTimer(std::intptr_t id) override;
  void OpenChannel(CHANNEL_MODE mode) override;
  void OpenGroup(GROUP_TYPE group) override;
  void PlayTone(TONE_TYPE tone) override;
  void StopTone() override;
  void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) override;
  void StopToneInTalk(TONE_TYPE tone) override;
  void PlayRing(const std::string& path) override;
  void StopRing() override;
  void PlayDTMF(int key) override;
  void SendRemoteDTMF(int callId, int key) override;
  void StartTalk(int callId, void* voiceParam, bool flag, int extra) override;
  void StopTalk(int callId) override;
  void StartConf(int count, int* callIds, int confValue, bool flag) override;
  void StopConf(int count, int* callIds, int confValue) override;
  void SetConfMode(bool flag, const chRect& rect) override;
  void SetMuteVoice(int callId, bool mute) override;
  void SetMuteVideo(int callId, bool mute) override;
  void SetMute(MUTE_TYPE type, int value) override;
  bool SetupNetwork(int callId, void* voiceParam) override;
  bool SetdownNetwork(int callId) override;
  bool ResizeVideoRect(int callId, void* voiceParam) override;
  bool PreviewVideo(bool enable, const chRect& rect) override;
  void ResendIFrame(int callId) override;
  void EnterEchoTest() override;
  void ExitEchoTest() override;
  void ResetVPM() override;
  void SetVolumeToVPM(VOLUME_TYPE type, int logicalVolume) override;
  int GetMinLogicVolume() override;
  int GetMaxLogicVolume() override;
  const char* GetKeyboardDeviceName() override;
  int GetHandsetCode() override;
  int GetHeadsetCode() override;

  // Media tone code of a tone (-1 for a tone without one).
  static int MapToneType(TONE_TYPE tone);
  // Media volume of a logical volume of a type.
  int GetVolumeToVPM(VOLUME_TYPE type, int logicalVolume);
  // Character sent for a local key tone; 0 for a channel key (nothing sent).
  static int MapLocalDTMF(int key);
  // lParam of a remote DTMF.
  static int MapRemoteDTMF(int key);

  // Each opens the media server's thread by name, posts (or sends) and
  // closes it again; true only when the thread was found and took it.
  static bool PostAVThreadMsg(unsigned int id, std::intptr_t w, std::intptr_t l);
  static bool PostAVThreadMsgEx(unsigned int id, std::intptr_t w, std::intptr_t l, int size,
                                const void* data);
  static bool SendAVThreadMsg(unsigned int id, std::intptr_t w, std::intptr_t l);
  static bool SendAVThreadMsgEx(unsigned int id, std::intptr_t w, std::intptr_t l, int size,
                                const void* data);

  // Timer id of the tone-in-talk timer.
  std::intptr_t ToneInTalkTimerId() const;
  bool IsToneInTalkPlaying() const { return m_bToneInTalkPlaying; }

 private:
  int m_iToneInTalkTimer;
  bool m_bToneInTalkPlaying;
};
